#pragma once

// The preview with a skinned player over the picture: a bottom strip and the
// panel behind the buttons, the big play button, the small play, pause and
// stop buttons, the timeline, the volume and the time. The control flags
// choose what shows, one bit a control:
//
//   bit 0 timeline      bit 3 big play button (stopped or paused)
//   bit 1 time          bit 4 small play and pause buttons
//   bit 2 volume        bit 5 stop button
//                       bit 6 bottom strip and player background
//
// The owner calls close once after making the panel, which builds the
// controls (a later close only stops). The controls' events (id 18999)
// become play (1), pause (2), seek to the value in seconds (3), stop (4) and
// the volume of the value / 100 (5); other codes pass on unhandled. Frame
// drop is allowed from construction; the owners switch it off after.

#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include "orvo/SmartPointers.h"

#include <atomic>
#include <cstdint>

namespace vantel::wx::preview {

class CButtonControl;
class CStaticImageControl;
class CTimeControl;
class CTimelineSliderControl;
class CVolumeControl;
class CwxControlEvent;

class CVideoPlayerPreviewPanel : public CwxOverlayPreviewPanel {
public:
    CVideoPlayerPreviewPanel(wxWindow* parent, wxWindowID id, std::int32_t controlFlags);
    // Ends the player thread before any control goes.
    ~CVideoPlayerPreviewPanel() override;

    void close(bool keepThread) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double position) override;
    void setVolume(double volume) override;

    std::int32_t getControlFlags() const { return m_flags; }
    // None until the first close.
    CStaticImageControl* getBottomStrip() const { return m_bottomStrip.get(); }
    CStaticImageControl* getPlayerBackground() const { return m_playerBackground.get(); }
    CButtonControl* getBigPlayButton() const { return m_bigPlay.get(); }
    CButtonControl* getSmallPlayButton() const { return m_smallPlay.get(); }
    CButtonControl* getStopButton() const { return m_stopButton.get(); }
    CButtonControl* getPauseButton() const { return m_smallPause.get(); }
    CTimelineSliderControl* getTimeline() const { return m_timeline.get(); }
    CVolumeControl* getVolumeControl() const { return m_volume.get(); }
    CTimeControl* getTimeControl() const { return m_time.get(); }

protected:
    void notifyPosition() override;
    void resizeRenderTarget(wxSizeEvent& event) override;

private:
    bool shows(int bit) const { return (m_flags & (1 << bit)) != 0; }
    void createControls();
    void layoutControls(const wxSize& size);
    void showStoppedButtons();
    void onControlEvent(CwxControlEvent& event);

    std::int32_t m_flags;
    // Set once the controls exist; the player thread reads it.
    std::atomic<bool> m_built{false};
    orvo::P<CStaticImageControl> m_bottomStrip;
    orvo::P<CStaticImageControl> m_playerBackground;
    orvo::P<CButtonControl> m_bigPlay;
    orvo::P<CButtonControl> m_smallPlay;
    orvo::P<CButtonControl> m_stopButton;
    orvo::P<CButtonControl> m_smallPause;
    orvo::P<CTimelineSliderControl> m_timeline;
    orvo::P<CVolumeControl> m_volume;
    orvo::P<CTimeControl> m_time;
};

} // namespace vantel::wx::preview
