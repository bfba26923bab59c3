/*
 * Drives a preview panel from the GUI thread: it starts and ends the player thread, opens the
 * sound output and paints what the thread hands over. The stopped and paused signals hold the
 * playing state, which both threads read. play ends a thread left idling and starts a fresh one;
 * stop joins the thread, rewinds the extractors and starts another that shows the background. seek
 * and resizing take m_playerLock to reach the extractors the thread is using, while m_bitmapLock
 * covers the published picture and the frame counts. A failure on the player thread is posted to
 * handleFailure, which ends that thread and shows the text.
 */
#include "vantel/wx/preview/PreviewPanel.h"

#include "PlayerThread.h"

#include "graphics/BGRAPixels.h"
#include "halv/ErrorReports.h"
#include "halv/MediaSystem.h"
#include "halv/PreviewServices.h"
#include "orvo/media/IAudioOutDevice.h"
#include "orvo/media/ISystem.h"
#include "vantel/AudioExtractor.h"
#include "vantel/wx/preview/App.h"
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"
#include "vantel/wx/preview/BufferedExtractorListener.h"
#include "vantel/wx/preview/PreviewError.h"
#include "vantel/wx/preview/PreviewHelpers.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/TickCount.h"
#include "vantel/wx/preview/VantelHandler.h"
#include "wxutil/WxUtil.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace vantel::wx::preview {

CwxPreviewPanel::CwxPreviewPanel(wxWindow* parent, wxWindowID id) : m_idleTimer(this, kIdleTimerId)
{
    // wxAutoBufferedPaintDC in onPaint needs this style; with it the system does not erase the
    // background before a paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, wxASCII_STR(wxPanelNameStr));
    m_threadEnded = orvo::createSignal();
    m_bufferListener = orvo::createObject<CBufferedExtractorListener>();
    m_paused = orvo::createSignal();
    m_stopped = orvo::createSignal();

    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(32);
    m_bufferingBitmap =
        wxutil::createTextBitmap(font, 255, halv::previewApp()->getText("vantel.wx.preview.buffering"));

    m_device = halv::mediaSystem()->getDefaultDevice();
    const orvo::P<CSkinManager>& skin = halv::previewSkinManager();
    m_backgroundSkin = skin->getBitmap("background.png");
    m_borderSkin = skin->getBitmap("borderbackground.png");
    m_handler = halv::previewApp()->getVantelHandler();
    m_lastQualityChange = m_lastNotification = getTickCount();

    // Bound last, when the signals, skins and device the handlers use are in place.
    Bind(wxEVT_SIZE, &CwxPreviewPanel::onSize, this);
    Bind(wxEVT_PAINT, &CwxPreviewPanel::onPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &CwxPreviewPanel::onEnterLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &CwxPreviewPanel::onEnterLeave, this);
    Bind(wxEVT_TIMER, &CwxPreviewPanel::onIdleTimer, this, kIdleTimerId);
}

CwxPreviewPanel::~CwxPreviewPanel()
{
    // Nothing may leave a destructor: a plug-in that went away meanwhile
    // only costs the end message.
    try {
        endPlayerThread();
    } catch (...) {
    }
    m_idleTimer.Stop();
    try {
        // endPlayerThread closes the device only if there was a thread, and may have thrown before
        // that.
        if (m_device)
            m_device->close();
    } catch (...) {
    }
    m_video = nullptr;
    m_audio = nullptr;
}

// --- Driving

void CwxPreviewPanel::close(bool keepThread)
{
    // stop leaves a new idle thread behind if the panel was playing; without keepThread that one
    // is ended again.
    stop();
    if (keepThread)
        return;
    m_idleTimer.Stop();
    endThreadAndRefresh();
}

void CwxPreviewPanel::setPlayerListener(IWXMoviePlayerListener* listener)
{
    m_playerListener = listener;
}

void CwxPreviewPanel::setOverlayPainterListener(IOverlayPainterListener* listener)
{
    m_overlayPainter = listener;
}

void CwxPreviewPanel::play()
{
    if (isPaused()) {
        if (m_device)
            m_device->unpause();
        m_paused->reset();
        m_stopped->reset();
        return;
    }
    if (!isStopped())
        return;
    // The inner play call finds m_inNeedsMovie set and goes on to the start below; without the
    // flag the two would call each other without end. The guard clears it even if needsMovie
    // throws.
    if (IWXMoviePlayerListener* listener = m_playerListener; listener && !m_inNeedsMovie) {
        // The owner loads a movie there, and the load plays it.
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        } guard{m_inNeedsMovie = true};
        listener->needsMovie(this);
        return;
    }
    m_idleTimer.Stop();
    // A thread may still be idling from stop or from the pointer entering; startPlayerThread would
    // keep it and not open the output for the movie loaded now.
    endPlayerThread();
    m_stopped->reset();
    m_paused->reset();
    m_lastQualityChange = getTickCount();
    {
        const std::lock_guard<std::mutex> shown(m_bitmapLock);
        m_counts = FrameCounts();
        m_lastCountedTime = -1;
    }
    // Playing begins in the buffering state: the movie holds until the frame buffer is over three
    // quarters full or the renderer has sent no report for 2 s.
    startBuffering();
    try {
        startPlayerThread();
    } catch (...) {
        // Without its thread the panel does not play.
        m_stopped->set();
        m_buffering = false;
        throw;
    }
}

void CwxPreviewPanel::pause()
{
    // A stopped panel has nothing to pause; paused it would read as playing
    // once play resumed it.
    if (isStopped())
        return;
    if (m_device)
        m_device->pause();
    m_paused->set();
}

void CwxPreviewPanel::stop()
{
    if (isStopped())
        return;
    // Set first, so the thread shows the background instead of playing on until it is joined. The
    // extractors are rewound between the old thread and the new one, when no player thread is
    // using them.
    m_stopped->set();
    m_paused->reset();
    m_idleTimer.Stop();
    endThreadAndRefresh();
    rewindExtractors();
    startPlayerThread();
}

void CwxPreviewPanel::seek(double position)
{
    if (isStopped() || isPaused())
        return;
    const double duration = m_duration;
    if (!std::isfinite(position))
        position = 0;
    // Stays 2 s short of the end: in a movie of 60 s, 59 becomes 58. In one shorter than 2 s the
    // bound is negative and 0 is used.
    position = std::max(0.0, std::min(position, duration - 2));
    // Held to the end, so the thread meets sound, picture and clock offset of the same position.
    // m_bitmapLock is taken inside m_playerLock here as in runIteration; the reverse order could
    // deadlock.
    const std::lock_guard<std::mutex> lock(m_playerLock);
    notifyExtractors();
    // Throws away sound queued from the old position, which would otherwise play on after the
    // jump.
    if (m_device && m_device->isOpen())
        m_device->reset();
    if (m_audio) {
        m_audio->halt();
        m_audio->start();
        m_audio->seek(position);
    }
    m_clockOffset = position;
    if (m_video) {
        m_video->seek(position, 0);
        if (m_frameDropAllowed)
            m_video->setFrameDrop(m_frameDropRatio);
    }
    notifyExtractors();
    m_lastQualityChange = getTickCount();
    // Tells a thread asleep in paceFrame to discard the frame it holds.
    ++m_seekGeneration;
    {
        const std::lock_guard<std::mutex> shown(m_bitmapLock);
        // Leaves no earlier frame to compare with: a jump from 10 s to 30 s at 0.04 s a frame
        // would otherwise count 499 frames as dropped.
        m_lastCountedTime = -1;
    }
    startBuffering();
}

void CwxPreviewPanel::setVolume(double volume)
{
    // Values that are not finite become 0; that includes infinity, which is not clamped to 1.
    if (m_device)
        m_device->setVolume(std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0));
}

double CwxPreviewPanel::getVolume()
{
    return m_device ? m_device->getVolume() : 0.0;
}

void CwxPreviewPanel::setBufferCapacity(int pixels)
{
    m_analyzerMargin = pixels;
}

void CwxPreviewPanel::setAspectRatio(double aspect)
{
    m_aspectRatio = aspect;
}

void CwxPreviewPanel::setBorderWidth(int pixels)
{
    // The player thread reads it for the picture area, under the same lock.
    const std::lock_guard<std::mutex> lock(m_playerLock);
    m_borderWidth = std::max(0, pixels);
}

void CwxPreviewPanel::setFrameDropEnabled(bool enabled)
{
    // Read at the next lag or seek; a drop ratio already sent to the extractor is not taken back
    // here.
    m_frameDropAllowed = enabled;
}

bool CwxPreviewPanel::isPaused() const
{
    return m_paused->isSet();
}

bool CwxPreviewPanel::isStopped() const
{
    return m_stopped->isSet();
}

// Relative to the picture area, so the border is not in it; blitFrame writes it during a player
// iteration.
wxRect CwxPreviewPanel::getFrameRect() const
{
    const std::lock_guard<std::mutex> lock(m_frameRectLock);
    return m_frameRect;
}

bool CwxPreviewPanel::hasMovie() const
{
    return m_video || m_audio;
}

CwxPreviewPanel::FrameCounts CwxPreviewPanel::getFrameCounts() const
{
    const std::lock_guard<std::mutex> shown(m_bitmapLock);
    return m_counts;
}

// --- The thread and the sound

void CwxPreviewPanel::startPlayerThread()
{
    // Stopped even when a thread exists, or a pending idle timeout would end it.
    m_idleTimer.Stop();
    if (m_thread)
        return;
    // Throws when no format is found, and does so before m_thread exists, so a failed start leaves
    // no thread behind.
    openAudioOutput();
    notifyExtractors();
    m_threadEnded->reset();
    // A new number per thread lets handleFailure recognise a late failure of an earlier one.
    m_thread = std::make_unique<PlayerThread>(*this, ++m_threadSerial);
    if (!m_manualThread)
        m_thread->start();
}

// Not to be called with m_playerLock held: the thread may be waiting for it, and the join would
// not return. The device is closed after the join because the loop feeds it and reads its clock.
void CwxPreviewPanel::endPlayerThread()
{
    if (!m_thread)
        return;
    m_thread->end();
    m_thread.reset();
    notifyExtractors();
    if (m_device)
        m_device->close();
    m_clockOffset = 0;
}

void CwxPreviewPanel::endThreadAndRefresh()
{
    if (m_thread) {
        endPlayerThread();
        Refresh();
    }
}

void CwxPreviewPanel::rewindExtractors()
{
    if (m_audio)
        m_audio->rewind();
    if (m_video)
        m_video->rewind();
}

bool CwxPreviewPanel::stepPlayerThread()
{
    return m_thread && m_thread->step();
}

void CwxPreviewPanel::openAudioOutput()
{
    if (!m_audio) {
        m_noAudio = true;
        if (m_device)
            m_device->close();
        return;
    }
    m_noAudio = false;
    const orvo::P<orvo::media::CAudioFormat> format = findAudioFormat(m_audio->getSampleRate());
    m_device->open(format);
}

// Asks for 16 bit stereo at the given rate, then at the rate of the device's best format; a
// missing device and a missing match both throw, so the result is not null.
orvo::P<orvo::media::CAudioFormat> CwxPreviewPanel::findAudioFormat(std::int32_t sampleRate)
{
    orvo::P<orvo::media::CAudioFormat> format;
    if (m_device) {
        format = m_device->findFormat(sampleRate, 16, 2);
        if (!format) {
            if (const orvo::P<orvo::media::CAudioFormat> best = m_device->getBestFormat())
                format = m_device->findFormat(best->getSampleRate(), 16, 2);
        }
    }
    if (!format)
        throw CwxPreviewError(CwxPreviewError::kNoAudioFormat,
                              "Could not get audio format (preferred 44100/16/2) for wave device");
    return format;
}

orvo::P<orvo::media::CAudioFormat> CwxPreviewPanel::getPreferredAudioFormat()
{
    return findAudioFormat(44100);
}

void CwxPreviewPanel::notifyExtractors()
{
    if (!m_video && !m_audio)
        return;
    const orvo::P<vantel::IMessage> message = m_handler->createMessage(1);
    if (m_video)
        m_video->postMessage(message.get());
    if (m_audio)
        m_audio->postMessage(message.get());
}

void CwxPreviewPanel::playerFailed(std::uint64_t thread, const wxString& message, std::exception_ptr error)
{
    // Stopped at once; the rest is the GUI thread's.
    m_stopped->set();
    m_paused->reset();
    m_buffering = false;
    // The captured error keeps the exception alive across the threads, and the serial says whose
    // failure it is.
    CallAfter([this, thread, message, error] { handleFailure(thread, message, error); });
}

void CwxPreviewPanel::handleFailure(std::uint64_t thread, const wxString& message, std::exception_ptr error)
{
    if (!m_thread || m_thread->getSerial() != thread) {
        // A play since has ended that thread already and started another.
        halv::reportException(error);
        return;
    }
    // Set first: showError falls back on it when the report gives no text.
    m_statusText = message;
    try {
        // playerFailed has set the stopped signal, so the base stop below returns at once; ending
        // the thread and rewinding have to be done here.
        endPlayerThread();
        rewindExtractors();
        // Derived panels show their stopped controls.
        stop();
    } catch (...) {
        // The failure's own text stays shown; this one is only logged.
        halv::reportException(std::current_exception());
    }
    showError(error);
}

void CwxPreviewPanel::showError(std::exception_ptr error)
{
    const wxString text = halv::reportException(error);
    if (!text.empty())
        m_statusText = text;
    else if (m_statusText.empty())
        m_statusText = "unknown error";
    Refresh();
}

// --- Events

void CwxPreviewPanel::onSize(wxSizeEvent& event)
{
    resizeRenderTarget(event);
}

void CwxPreviewPanel::resizeRenderTarget(wxSizeEvent& event)
{
    {
        const std::lock_guard<std::mutex> lock(m_playerLock);
        if (m_analyzerActive && m_video) {
            if (auto* analyzer = orvo::dynamicCast<CAudioAnalyzerAnimationExtractor>(m_video.get())) {
                analyzer->setSize(wxSize(std::max(1, event.GetSize().x - 2 * m_borderWidth),
                                         std::max(1, event.GetSize().y - 2 * m_borderWidth)));
            }
        }
        m_size = event.GetSize();
    }
    m_forceRepaint = true;
    // With a running thread the next published picture repaints the panel.
    if (!m_thread)
        Refresh(false);
}

void CwxPreviewPanel::onEnterLeave(wxMouseEvent& event)
{
    onMouseEnterLeave(event);
    event.Skip();
}

void CwxPreviewPanel::onMouseEnterLeave(wxMouseEvent& event)
{
    // Pointing at a stopped panel starts an idle thread, with the output open if there is sound,
    // ahead of a play; leaving arms the timer that ends both.
    if (isStopped()) {
        // No format, no device: shown, never out of the handler.
        try {
            if (event.Entering()) {
                m_idleTimer.Stop();
                startPlayerThread();
            } else if (event.Leaving()) {
                m_idleTimer.Start(kIdleMilliseconds);
            }
        } catch (...) {
            showError(std::current_exception());
        }
    }
    m_mouseInside = event.Entering();
}

void CwxPreviewPanel::onIdleTimer(wxTimerEvent& event)
{
    (void)event;
    // A wxTimer repeats by default; this makes it fire once per Start.
    m_idleTimer.Stop();
    try {
        endThreadAndRefresh();
    } catch (...) {
        showError(std::current_exception());
    }
}

// blitFrame calls this inside a player iteration with m_playerLock held: an override must not take
// that lock or end the thread.
void CwxPreviewPanel::onMovieEnd() {}

void CwxPreviewPanel::drawOverlay(wxDC& dc, const wxRect& rect)
{
    (void)dc;
    (void)rect;
}

void CwxPreviewPanel::drawStatusText(wxDC& dc, const wxRect& rect)
{
    (void)rect;
    if (m_statusText.empty())
        return;
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(m_statusText, m_borderWidth + 8, m_borderWidth + 8);
}

// --- Painting (GUI thread)

void CwxPreviewPanel::requestRepaint()
{
    // At most one request in flight: frames that come meanwhile are painted
    // by it.
    if (m_repaintPending.exchange(true))
        return;
    CallAfter([this] {
        // Cleared before painting, so a frame published during the paint posts a new request.
        m_repaintPending = false;
        Refresh(false);
        Update();
    });
}

void CwxPreviewPanel::drawBorder(wxDC& dc, const wxSize& size)
{
    const int border = m_borderWidth;
    if (border <= 0 || !m_borderSkin)
        return;
    if (!m_scaledBorder.IsOk() || m_scaledBorder.GetSize() != size)
        m_scaledBorder = scaleBitmapToSize(*m_borderSkin, size);
    // At 100 by 80 with a border of 5 the right strip starts at x 95 and the bottom one at y 75.
    // Intersect keeps the cut inside the bitmap when the panel is thinner than the border.
    const wxRect strips[] = {wxRect(0, 0, border, size.y), wxRect(0, 0, size.x, border),
                             wxRect(size.x - border, 0, border, size.y),
                             wxRect(0, size.y - border, size.x, border)};
    for (const wxRect& strip : strips)
        dc.DrawBitmap(m_scaledBorder.GetSubBitmap(strip.Intersect(wxRect(size))), strip.GetPosition(), false);
}

void CwxPreviewPanel::drawBackground(wxDC& dc, const wxSize& area)
{
    if (!m_backgroundSkin)
        return;
    if (!m_scaledBackground.IsOk() || m_scaledBackground.GetSize() != area)
        m_scaledBackground = scaleBitmapToSize(*m_backgroundSkin, area);
    // The skin is drawn with its transparency, so black has to lie under it.
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(m_borderWidth, m_borderWidth, area.x, area.y);
    dc.DrawBitmap(m_scaledBackground, m_borderWidth, m_borderWidth, true);
}

void CwxPreviewPanel::countPainted()
{
    // Under the bitmap lock.
    if (m_shown != Shown::frame || !m_shownCounted || m_shownPainted)
        return;
    m_shownPainted = true;
    // Published 0.01 s late and painted 50 ms after that makes 0.06 s, which is late; 0.02 s and
    // 15 ms make 0.035 s, which is on time. Repaints of the same frame return above.
    const double lateness = m_shownLateness + (getTickCount() - m_shownTick) / 1000.0;
    if (lateness <= 0.04)
        ++m_counts.onTime;
    else
        ++m_counts.late;
}

void CwxPreviewPanel::onPaint(wxPaintEvent& event)
{
    (void)event;
    wxAutoBufferedPaintDC dc(this);
    m_forceRepaint = false;
    const wxSize size(std::max(1, GetClientSize().x), std::max(1, GetClientSize().y));
    const int border = m_borderWidth;
    const wxSize area(std::max(1, size.x - 2 * border), std::max(1, size.y - 2 * border));
    drawBorder(dc, size);

    // Held while the pixels are drawn, since publish moves a new picture in; released before the
    // overlay hooks run, so they do not hold up the player thread.
    std::unique_lock<std::mutex> lock(m_bitmapLock);
    const Shown shown = m_shown;
    const bool buffering = m_shownBuffering;
    if (shown == Shown::frame && !isStopped() && !m_shownPicture.empty()) {
        countPainted();
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        // The panel may have grown since the frame was scaled; black fills what the old picture
        // does not cover.
        if (m_shownPicture.width < area.x || m_shownPicture.height < area.y)
            dc.DrawRectangle(border, border, area.x, area.y);
        // Straight from the player's buffer: the wx edge.
        graphics::drawOpaqueBGRA(dc, m_shownPicture.pixels.data(), m_shownPicture.width,
                                 m_shownPicture.height, std::ptrdiff_t(m_shownPicture.width) * 4, border,
                                 border);
        lock.unlock();
        // What the frame's drawing adds, in the picture's coordinates.
        dc.SetDeviceOrigin(border, border);
        dc.SetClippingRegion(0, 0, area.x, area.y);
        const wxRect picture(0, 0, area.x, area.y);
        if (m_overlayPainter)
            m_overlayPainter->paint(dc, picture, false);
        drawOverlay(dc, picture);
        if (buffering && m_bufferingBitmap.IsOk())
            dc.DrawBitmap(m_bufferingBitmap, (area.x - m_bufferingBitmap.GetWidth()) / 2,
                          (area.y - m_bufferingBitmap.GetHeight()) / 2, true);
        if (!m_statusText.empty()) {
            dc.SetFont(*wxNORMAL_FONT);
            dc.SetTextForeground(*wxWHITE);
            dc.DrawText(m_statusText, 8, 8);
        }
        dc.DestroyClippingRegion();
        dc.SetDeviceOrigin(0, 0);
        return;
    }
    lock.unlock();
    drawBackground(dc, area);
    // Here the origin stays at the panel's corner, so the rect carries the border, unlike the one
    // above.
    const wxRect picture(border, border, area.x, area.y);
    dc.SetClippingRegion(picture);
    if (m_overlayPainter)
        m_overlayPainter->paint(dc, picture, true);
    drawStatusText(dc, picture);
    dc.DestroyClippingRegion();
}

} // namespace vantel::wx::preview
