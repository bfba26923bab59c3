#pragma once

// A child window that plays a frame animation on a timer, drawn centred at
// its preferred size (or over the whole window). GUI thread only.

#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace graphics::animation {
class IAnimation;
}

namespace graphics::components {

class CAnimationControl : public wxWindow {
public:
    static constexpr int kTimerId = 6499;

    explicit CAnimationControl(wxWindow* parent);
    ~CAnimationControl() override;

    // The control adds its own reference; a running control plays the new
    // animation from its first frame, a stopped one stays stopped.
    void setAnimation(const orvo::P<animation::IAnimation>& animation);
    orvo::P<animation::IAnimation> getAnimation() const;
    // Starts the timer at the animation's delay; nothing without frames.
    void start();
    // A new frame animation of the pictures (handed over) in place of the
    // current one.
    void setFrames(std::vector<std::unique_ptr<wxBitmap>> frames, std::int32_t delay, bool keyFrame);
    void setRepeat(bool repeat) { m_repeat = repeat; }
    void setPreferredSize(const wxSize& size) { m_preferredSize = size; }

    bool isPlaying() const { return m_timer->IsRunning(); }
    // The rectangle the animation is drawn into.
    wxRect getDrawingRect() const;

private:
    void onPaint(wxPaintEvent& event);
    void onTimer(wxTimerEvent& event);

    std::unique_ptr<wxTimer> m_timer;
    orvo::P<animation::IAnimation> m_animation;
    bool m_repeat = true;
    std::unique_ptr<wxBitmap> m_buffer;
    wxSize m_preferredSize = wxSize(-1, -1);
};

} // namespace graphics::components
