#pragma once

// The borderless start-up picture. showSplash fades it in (where the window
// system can make windows translucent; without a compositor it is shown
// opaque at once) and keeps the start-up waiting two seconds while events
// are dispatched. GUI thread.

#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>

namespace common::dialog::wx {

class CSplashFrame : public wxFrame {
public:
    static constexpr int kTimerId = 6699;
    static constexpr std::int64_t kWaitMillis = 2000;

    // The bitmap is the caller's and must outlive the frame.
    CSplashFrame(const wxBitmap* bitmap, wxWindow* parent);
    ~CSplashFrame() override;

    // Shows the frame, optionally with the pre-release badge the offset
    // above the bottom edge, and returns after the wait.
    void showSplash(bool showBadge, int badgeOffset);

    int getOpacity() const { return m_opacity; }
    bool hasBadgeBitmap() const { return m_badge != nullptr; }

private:
    void onPaint(wxPaintEvent& event);
    void onTimer(wxTimerEvent& event);

    const wxBitmap* m_bitmap;
    std::unique_ptr<wxTimer> m_timer;
    int m_opacity = 0;
    bool m_showBadge = false;
    int m_badgeOffset = 0;
    std::unique_ptr<wxBitmap> m_badge;
    bool m_translucent = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace common::dialog::wx
