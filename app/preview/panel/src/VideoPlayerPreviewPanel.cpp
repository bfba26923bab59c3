/*
 * Lays player controls over a preview panel and keeps them in step with the playback the base
 * class does. Control events enter through onControlEvent(), which calls play(), pause(), seek(),
 * stop() or setVolume(); each of these runs the base version first and then updates the controls.
 * notifyPosition() feeds the timeline and time display. The controls don't exist until the first
 * close(), so the overrides test m_built before touching them. Control changes are made under the
 * overlay lock, because the player thread reaches the same controls.
 */
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"

#include "halv/PreviewServices.h"
#include "vantel/wx/preview/ControlEvent.h"
#include "vantel/wx/preview/ControlOverlay.h"
#include "vantel/wx/preview/HoverImageControl.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/SliderControl.h"
#include "vantel/wx/preview/StaticImageControl.h"
#include "vantel/wx/preview/TimeControl.h"

#include <algorithm>

namespace vantel::wx::preview {

namespace {

// Bit positions in the constructor's controlFlags, not masks: a value of 0x7F sets all seven, 0 to
// 6.
enum Bit { kTimeline = 0, kTime = 1, kVolume = 2, kBigPlay = 3, kPlayPause = 4, kStop = 5, kStrip = 6 };

// layoutControls() dereferences the result directly, so the skin path has to be set before the
// controls are built or laid out.
wxBitmap* skin(const char* name)
{
    return halv::previewSkinManager()->getBitmap(name);
}

} // namespace

CVideoPlayerPreviewPanel::CVideoPlayerPreviewPanel(wxWindow* parent, wxWindowID id, std::int32_t controlFlags)
    : CwxOverlayPreviewPanel(parent, id), m_flags(controlFlags)
{
    // No control is created here. The flags are just stored, and createControls() reads them
    // through shows() at the first close().
    setFrameDropEnabled(true);
    setOverlayAlwaysShown(true);
    Bind(EVT_PREVIEW_CONTROL, &CVideoPlayerPreviewPanel::onControlEvent, this, CwxControlEvent::kId);
}

CVideoPlayerPreviewPanel::~CVideoPlayerPreviewPanel()
{
    // The thread calls into the controls (notifyPosition, stop): it ends
    // before any of them goes.
    try {
        // Destructors are noexcept by default, so an exception escaping here would terminate the
        // program; it is swallowed instead.
        endPlayerThread();
    } catch (...) {
    }
}

void CVideoPlayerPreviewPanel::createControls()
{
    // Visibility is set before the overlay receives the control, so a control the flags leave out
    // is not added in a visible state.
    const auto add = [this](auto& slot, auto control, bool visible) {
        control->setVisible(visible);
        slot = control;
        getControlOverlay()->addControl(control.get());
    };
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    add(m_bottomStrip,
        orvo::createObject<CStaticImageControl>(wxRealPoint(0, 0.99), skin("bottom_strip.png"), false),
        shows(kStrip));
    add(m_playerBackground,
        orvo::createObject<CStaticImageControl>(wxRealPoint(0.5, 0.99), skin("bg_playerpanel.png"), false),
        shows(kStrip));
    add(m_bigPlay,
        orvo::createObject<CButtonControl>(wxRealPoint(0.5, 0.5), skin("big_play_button.png"),
                                           skin("big_play_button_hover.png"), false, this,
                                           CwxControlEvent::kPlay),
        shows(kBigPlay));
    // Starts hidden whatever the flags say; showStoppedButtons() brings it in. It shares its place
    // with the pause button, so one of the two has to be hidden at a time.
    add(m_smallPlay,
        orvo::createObject<CButtonControl>(wxRealPoint(100, 0.99), skin("small_play_button.png"),
                                           skin("small_play_button_hover.png"), false, this,
                                           CwxControlEvent::kPlay),
        false);
    add(m_stopButton,
        orvo::createObject<CButtonControl>(wxRealPoint(200, 0.99), skin("small_stop_button.png"),
                                           skin("small_stop_button_hover.png"), false, this,
                                           CwxControlEvent::kStop),
        shows(kStop));
    add(m_smallPause,
        orvo::createObject<CButtonControl>(wxRealPoint(100, 0.99), skin("small_pause_button.png"),
                                           skin("small_pause_button_hover.png"), false, this,
                                           CwxControlEvent::kPause),
        shows(kPlayPause));
    add(m_timeline, orvo::createObject<CTimelineSliderControl>(wxRealPoint(0, 0.99), this), shows(kTimeline));
    const orvo::P<CVolumeControl> volume = orvo::createObject<CVolumeControl>(wxRealPoint(0.99, 0.99), this);
    // The slider works in percent while the panel's volume is a ratio. The 70 is a starting value
    // that play() replaces with the real volume.
    volume->setBarWidth(65);
    volume->setValue(70);
    volume->setMaximum(100);
    add(m_volume, volume, shows(kVolume));
    add(m_time, orvo::createObject<CTimeControl>(wxRealPoint(0.7, 0.99)), shows(kTime));
    // Set last and under the lock, so layoutControls(), which reads it under the same lock, can't
    // find a half-built set.
    m_built = true;
}

void CVideoPlayerPreviewPanel::close(bool keepThread)
{
    // Built once: a later close only stops.
    if (!m_built) {
        // createControls() has to return, and so release the overlay lock, before layoutControls()
        // takes it: std::mutex is not recursive.
        createControls();
        const wxSize size = getLastSize();
        // A size of at most 1 in both directions is skipped; the next resizeRenderTarget() does
        // the layout.
        if (size.x > 1 || size.y > 1)
            layoutControls(size);
    }
    CwxOverlayPreviewPanel::close(keepThread);
}

void CVideoPlayerPreviewPanel::resizeRenderTarget(wxSizeEvent& event)
{
    CwxOverlayPreviewPanel::resizeRenderTarget(event);
    layoutControls(event.GetSize());
}

void CVideoPlayerPreviewPanel::layoutControls(const wxSize& size)
{
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    if (!m_built)
        return; // a size before the controls: nothing to lay out
    const int border = getBorderWidth();
    // Clamped to 1, so a window narrower than its borders doesn't give a zero or negative inner
    // size.
    const wxSize inner(std::max(1, size.x - 2 * border), std::max(1, size.y - 2 * border));
    const int stripHeight = skin("bottom_strip.png")->GetHeight();
    const wxSize panel = skin("bg_playerpanel.png")->GetSize();
    const int stripTop = inner.y - stripHeight;

    m_bottomStrip->setDisplaySize(wxSize(inner.x, stripHeight));
    // Centres the player background vertically in the strip. With an inner height of 196, a strip
    // of 40 and a panel of 30, stripTop is 156 and y is 5 + 156 = 161. The x stays at the 0.5
    // given at creation.
    const wxRealPoint background(0.5, (stripHeight - panel.y) / 2 + stripTop);
    m_playerBackground->setPosition(background);
    m_smallPlay->setPosition(background);
    m_smallPause->setPosition(background);
    const int stopHeight = skin("small_stop_button.png")->GetHeight();
    // Left of the centred play button with a gap of 8. For an inner width of 336, a play width of
    // 32 and a stop height of 24, x is 152 - 24 - 8 = 120.
    m_stopButton->setPosition(
        wxRealPoint((inner.x - skin("small_play_button.png")->GetWidth()) / 2 - stopHeight - 8,
                    (stripHeight - stopHeight) / 2 + stripTop));
    // The time starts 16 pixels inside the left edge of the centred background; the volume below
    // ends 16 pixels inside its right edge.
    m_time->setPosition(
        wxRealPoint((inner.x - panel.x) / 2 + 16, (stripHeight - m_time->getSize().y) / 2 + stripTop));
    const wxSize volume = m_volume->getSize();
    m_volume->setPosition(
        wxRealPoint((panel.x + inner.x) / 2 - volume.x - 16, (stripHeight - volume.y) / 2 + stripTop + 2));
    // 8 pixels are left free on both sides, hence 16 off the width and x at 8.
    m_timeline->setBarWidth(inner.x - 16);
    m_timeline->setPosition(wxRealPoint(8, inner.y - m_timeline->getSize().y - stripHeight - 8));
}

void CVideoPlayerPreviewPanel::play()
{
    CwxOverlayPreviewPanel::play();
    // The base call may leave the panel not playing; the buttons then keep their state.
    if (!isPlaying() || !m_built)
        return;
    const double volume = getVolume();
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    m_bigPlay->setVisible(false);
    m_smallPlay->setVisible(false);
    m_smallPause->setVisible(shows(kPlayPause));
    m_volume->setValue(volume * 100);
}

// Shared by pause() and stop(): both bring the play buttons back as far as the flags allow and
// take the pause button away.
void CVideoPlayerPreviewPanel::showStoppedButtons()
{
    if (!m_built)
        return;
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    m_bigPlay->setVisible(shows(kBigPlay));
    m_smallPlay->setVisible(shows(kPlayPause));
    m_smallPause->setVisible(false);
}

void CVideoPlayerPreviewPanel::pause()
{
    CwxOverlayPreviewPanel::pause();
    showStoppedButtons();
}

void CVideoPlayerPreviewPanel::stop()
{
    CwxOverlayPreviewPanel::stop();
    showStoppedButtons();
}

void CVideoPlayerPreviewPanel::seek(double position)
{
    CwxOverlayPreviewPanel::seek(position);
    if (!m_built)
        return;
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    // Moves the slider at once to the requested position instead of waiting for the next
    // notifyPosition().
    m_timeline->setValue(position);
}

void CVideoPlayerPreviewPanel::setVolume(double volume)
{
    CwxOverlayPreviewPanel::setVolume(volume);
    if (!m_built)
        return;
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    // Ratio to percent: 0.7 becomes 70. onControlEvent() does the reverse for a slider event.
    m_volume->setValue(volume * 100);
}

void CVideoPlayerPreviewPanel::notifyPosition()
{
    CwxOverlayPreviewPanel::notifyPosition();
    if (!m_built)
        return;
    // A stopped panel shows 0 of 0. The values are read before the overlay lock is taken, so the
    // lock covers just the control updates.
    const bool stopped = isStopped();
    const double position = stopped ? 0 : getPosition();
    const double duration = stopped ? 0 : getDuration();
    const std::lock_guard<std::mutex> lock(getOverlayLock());
    m_timeline->setValue(position);
    m_timeline->setMaximum(duration);
    m_time->setTime(position);
    m_time->setDuration(duration);
}

void CVideoPlayerPreviewPanel::onControlEvent(CwxControlEvent& event)
{
    // Nothing leaves the handler: a failure is the status text.
    try {
        switch (event.getCode()) {
        case CwxControlEvent::kPlay:
            play();
            break;
        case CwxControlEvent::kPause:
            pause();
            break;
        case CwxControlEvent::kSeek:
            seek(event.getValue());
            break;
        case CwxControlEvent::kStop:
            stop();
            break;
        case CwxControlEvent::kVolume:
            setVolume(event.getValue() / 100);
            break;
        default:
            // Unknown codes go on to other handlers, and the early return leaves out the Refresh()
            // below, which the handled codes and failures reach.
            event.Skip();
            return;
        }
    } catch (...) {
        showError(std::current_exception());
    }
    Refresh(false);
}

} // namespace vantel::wx::preview
