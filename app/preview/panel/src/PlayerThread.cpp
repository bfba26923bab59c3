// The player thread's side of the preview panel: the loop, the sound feed,
// the frames scaled into the panel's own buffer, pacing against the sound
// clock, buffering and the quality drop.
#include "PlayerThread.h"

#include "graphics/PixelScaling.h"
#include "orvo/Exceptions.h"
#include "orvo/media/IAudioOutDevice.h"
#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"
#include "vantel/wx/preview/BufferedExtractorListener.h"
#include "vantel/wx/preview/TickCount.h"
#include "winapi/kernel32.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace vantel::wx::preview {

namespace {

constexpr std::uint32_t kIdleSleep = 40;
// The longest pacing sleep before the sound clock is read again.
constexpr std::uint32_t kPaceSlice = 40;
// Seconds the sound may be ahead of a frame before paceFrame reports a lag; the intervals below
// are milliseconds.
constexpr double kLagLimit = 0.2;
constexpr std::uint32_t kFrameDropInterval = 4000;
constexpr std::uint32_t kNotifyInterval = 500;
constexpr std::uint32_t kSilentRendererLimit = 2000;

// The player's diagnostics: the debugger output (standard error) under the
// program's trace switch, else the log at debug level.
void trace(const char* text)
{
    const char* trace = std::getenv("VELMORA_TRACE");
    if (trace && *trace && std::strcmp(trace, "0") != 0)
        winapi::OutputDebugStringA(text);
    else
        wxLogDebug("%s", wxString::FromUTF8(text).Trim());
}

wxString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return wxString::FromUTF8(e.what());
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// --- The thread

void CwxPreviewPanel::PlayerThread::start()
{
    m_thread = std::thread([this] { Entry(); });
}

void CwxPreviewPanel::PlayerThread::end()
{
    // The flag goes up before the join, or the loop would have no reason to leave. A thread that
    // was not started or is joined already is not joinable, so a second call does nothing.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

int CwxPreviewPanel::PlayerThread::Entry()
{
    while (!TestDestroy() && step()) {
    }
    m_panel.m_threadEnded->set();
    return 0;
}

bool CwxPreviewPanel::PlayerThread::step()
{
    if (m_ended)
        return false;
    // An exception leaving a std::thread's function ends the process, so failures are caught here
    // and travel to the GUI thread as an exception_ptr.
    try {
        m_panel.runIteration(*this);
        return true;
    } catch (...) {
        // A device, renderer or cast failure: the panel stops and shows it.
        m_ended = true;
        const std::exception_ptr error = std::current_exception();
        m_panel.playerFailed(m_serial, failureText(error), error);
        // Set here as well as in Entry, since stepPlayerThread calls step without Entry around it.
        m_panel.m_threadEnded->set();
        return false;
    }
}

// --- One iteration

void CwxPreviewPanel::runIteration(PlayerThread& thread)
{
    notifyPosition();
    if (isPaused()) {
        {
            const std::lock_guard<std::mutex> lock(m_playerLock);
            // The first pass after a pause decodes one frame and keeps it; later passes publish
            // the kept one again, scaled anew if the panel was resized.
            render(!thread.pausedDrawn);
            thread.pausedDrawn = true;
        }
        sleepMilliseconds(kIdleSleep);
        return;
    }
    if (isStopped()) {
        {
            const std::lock_guard<std::mutex> lock(m_playerLock);
            render(false);
        }
        sleepMilliseconds(kIdleSleep);
        return;
    }
    if (isBuffering()) {
        {
            const std::lock_guard<std::mutex> lock(m_playerLock);
            if (!thread.bufferingDrawn) {
                render(true);
                thread.bufferingDrawn = true;
            }
            render(false);
        }
        sleepMilliseconds(kIdleSleep);
        return;
    }

    std::unique_lock<std::mutex> lock(m_playerLock);
    if (!m_video) {
        // Nothing loaded: nothing to play.
        lock.unlock();
        sleepMilliseconds(kIdleSleep);
        return;
    }
    feedAudio();
    Picture picture;
    if (!blitFrame(picture, pictureArea()))
        return;
    const double frameTime = m_video->getFrameTime() - m_video->getTimeOffset();
    const double frameDuration = m_video->getFrameDuration();
    // Copied under the lock that seek holds when it raises the counter, so a different value after
    // the sleep proves a seek in between.
    const std::uint64_t generation = m_seekGeneration;
    lock.unlock();

    // The frame is shown when it is due: the sleep is taken outside the
    // lock, so seek and resize wait for one slice at most.
    double lateness = 0;
    const bool lagging = paceFrame(thread, generation, frameTime, lateness);

    lock.lock();
    if (generation != m_seekGeneration || isStopped())
        return; // a seek or a stop came: the frame is of the past
    if (isPaused()) {
        // Paused while it waited: it is the frame the pause shows.
        m_kept = picture;
        publish(Shown::frame, std::move(picture), false, 0);
        // The next paused pass then repeats this frame instead of decoding another.
        thread.pausedDrawn = true;
        return;
    }
    // checkBuffering stands on the left because it has to run whether or not the frame lags: it
    // pauses the device and starts the buffering state.
    if (checkBuffering() || lagging)
        lowerQuality();
    {
        const std::lock_guard<std::mutex> shown(m_bitmapLock);
        // Frames the renderer skipped count as dropped.
        if (m_lastCountedTime >= 0 && frameDuration > 0) {
            // Last counted frame at 1.00 s, this one at 1.12 s, 0.04 s apiece: three steps, so two
            // were skipped. Neighbouring frames give 0 and a time that ran backwards gives less;
            // neither is counted.
            const auto skipped = std::llround((frameTime - m_lastCountedTime) / frameDuration) - 1;
            if (skipped > 0) {
                m_counts.frames += skipped;
                m_counts.dropped += skipped;
            }
        }
        m_lastCountedTime = frameTime;
    }
    publish(Shown::frame, std::move(picture), true, lateness);
    thread.pausedDrawn = false;
    thread.bufferingDrawn = false;
}

void CwxPreviewPanel::feedAudio()
{
    if (!m_audio || !m_device || !m_device->isOpen())
        return;
    // Tops the queue up to kAudioQueueBytes; the last chunk may carry it past that. A null chunk
    // ends the pass like the end of the sound.
    while (m_device->getBufferedByteCount() < kAudioQueueBytes) {
        if (!m_audio->hasMore())
            break;
        const orvo::P<vantel::IAudioChunk> chunk = m_audio->nextChunk();
        if (!chunk)
            break;
        m_device->addData(chunk->getData(), static_cast<std::int32_t>(chunk->getSize()));
        if (m_analyzerActive) {
            // With the analyzer active m_video has to be one; another type throws, and step turns
            // that into a player failure.
            auto* analyzer = orvo::dynamicCast<CAudioAnalyzerAnimationExtractor>(m_video.get());
            if (!analyzer)
                throw orvo::CCastError(m_video.get(), typeid(CAudioAnalyzerAnimationExtractor));
            analyzer->enqueue(m_audio->getTime(), chunk.get());
        }
    }
}

wxSize CwxPreviewPanel::pictureArea() const
{
    // A border wider than half the panel gives 1 instead of a negative size, which the pixel
    // buffer could not take.
    const wxSize size(std::max(1, m_size.x), std::max(1, m_size.y));
    return wxSize(std::max(1, size.x - 2 * m_borderWidth), std::max(1, size.y - 2 * m_borderWidth));
}

// Stopped publishes the background; playing, or keep, decodes a new frame; paused or buffering
// without keep repeats m_kept. Callers hold m_playerLock, which covers the extractors and m_kept
// while the thread runs.
void CwxPreviewPanel::render(bool keep)
{
    const wxSize area = pictureArea();
    if (isStopped()) {
        publish(Shown::background, Picture(), false, 0);
        return;
    }
    if ((!isPaused() && !isBuffering()) || keep) {
        Picture picture;
        if (!blitFrame(picture, area))
            return;
        if (keep)
            m_kept = picture;
        publish(Shown::frame, std::move(picture), false, 0);
        return;
    }
    if (m_kept.empty())
        return;
    Picture copy;
    if (m_kept.width == area.x && m_kept.height == area.y) {
        copy = m_kept;
    } else {
        copy.width = area.x;
        copy.height = area.y;
        copy.pixels.resize(std::size_t(area.x) * std::size_t(area.y) * 4);
        freeimage::copyScaledRows(m_kept.pixels.data(), m_kept.width, m_kept.height,
                                  std::ptrdiff_t(m_kept.width) * 4, copy.pixels.data(), 0, 0, area.x, area.y,
                                  std::ptrdiff_t(area.x) * 4);
    }
    publish(Shown::frame, std::move(copy), false, 0);
}

// False when there is no movie or it has just ended; true otherwise, even if no pixels could be
// read, in which case target is plain black.
bool CwxPreviewPanel::blitFrame(Picture& target, const wxSize& area)
{
    if (!m_video)
        return false;
    // A frame at or past the movie's end ends it like a missing one.
    if (!m_video->nextFrame() || m_video->getFrameTime() - m_video->getTimeOffset() >= m_duration) {
        // Set before stop is called: the base stop returns at once on a stopped panel. Otherwise
        // it would join the player thread from that thread itself, with m_playerLock held.
        m_stopped->set();
        m_video->rewind();
        if (m_audio)
            m_audio->rewind();
        // Nothing queued plays on after the picture.
        if (m_device && m_device->isOpen())
            m_device->reset();
        stop();
        onMovieEnd();
        return false;
    }

    const int width = m_video->getWidth();
    const int height = m_video->getHeight();
    wxRect fitted(0, 0, area.x, area.y);
    if (width > 0 && height > 0) {
        // The smaller ratio keeps the whole picture in view: 640 by 480 in 1280 by 720 gives
        // min(2, 1.5), so 960 by 720 at x 160, with black bars at the sides.
        const double scale = std::min(double(area.x) / width, double(area.y) / height);
        const int w = static_cast<int>(width * scale);
        const int h = static_cast<int>(height * scale);
        fitted = wxRect((area.x - w) / 2, (area.y - h) / 2, w, h);
        const std::lock_guard<std::mutex> rect(m_frameRectLock);
        m_frameRect = fitted;
    }

    target.width = area.x;
    target.height = area.y;
    target.pixels.assign(std::size_t(area.x) * std::size_t(area.y) * 4, 0);
    for (std::size_t i = 3; i < target.pixels.size(); i += 4)
        target.pixels[i] = 255;

    const std::uint8_t* pixels = nullptr;
    std::int32_t stride = 0;
    const bool locked = m_video->lockFrame(pixels, stride);
    // unlockFrame follows every lockFrame, with or without a frame.
    struct Unlock {
        vantel::IAnimationExtractor& video;
        ~Unlock() { video.unlockFrame(); }
    } unlock{*m_video};
    // Cutting to whole pixels can leave nothing to draw: a 1000 by 1 picture in 300 by 300 gets
    // height 0.
    if (!locked || !pixels || width <= 0 || height <= 0 || fitted.width <= 0 || fitted.height <= 0)
        return true;
    const std::ptrdiff_t pitch = std::ptrdiff_t(area.x) * 4;
    if (fitted.width == width && fitted.height == height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(target.pixels.data() + std::ptrdiff_t(fitted.y + y) * pitch +
                            std::ptrdiff_t(fitted.x) * 4,
                        pixels + std::ptrdiff_t(y) * stride, std::size_t(width) * 4);
    } else if (m_bilinear) {
        graphics::resampleBilinear(pixels, width, height, stride, target.pixels.data(), fitted.x, fitted.y,
                                   fitted.width, fitted.height, pitch);
    } else {
        freeimage::copyScaledRows(pixels, width, height, stride, target.pixels.data(), fitted.x, fitted.y,
                                  fitted.width, fitted.height, pitch);
    }
    return true;
}

// Waits until the sound clock reaches frameTime and returns whether the frame was already more
// than kLagLimit behind on entry; lateness gets how far the clock is past it at the end. Called
// without m_playerLock.
bool CwxPreviewPanel::paceFrame(PlayerThread& thread, std::uint64_t generation, double frameTime,
                                double& lateness)
{
    lateness = 0;
    const auto interrupted = [&] {
        return thread.TestDestroy() || generation != m_seekGeneration || !isPlaying();
    };
    if (m_noAudio) {
        const double delta = frameTime - m_previousFrameTime;
        m_previousFrameTime = frameTime;
        if (delta > 0 && delta < 0.04)
            sleepMilliseconds(static_cast<std::uint32_t>((0.04 - delta) * 1000));
        return false;
    }
    // The device is there: without one openAudioOutput throws before the thread is made.
    // m_clockOffset turns its position into movie time; after a seek to 30 s, a device position of
    // 1.5 s means 31.5.
    double position = m_device->getPosition() + m_clockOffset;
    m_position = position;
    // Taken before the wait: clock 10.25 s against a frame of 10.0 s gives 0.25, above 0.2, so the
    // frame lags. An early frame gives a negative value.
    const double diff = position - frameTime;
    // An early picture waits for the sound, in slices with the clock read
    // again each time: a clock that stalls keeps the panel answering.
    while (frameTime > position && !interrupted()) {
        // A frame 100 ms early sleeps about 40, 40 and 20 ms. Less than a millisecond is cut to 0
        // and counts as due.
        const auto wait = static_cast<std::uint32_t>((frameTime - position) * 1000);
        if (wait == 0)
            break;
        sleepMilliseconds(std::min(wait, kPaceSlice));
        position = m_device->getPosition() + m_clockOffset;
    }
    lateness = std::max(0.0, position - frameTime);
    return diff > kLagLimit;
}

void CwxPreviewPanel::lowerQuality()
{
    const std::uint32_t now = getTickCount();
    // Bilinear scaling is given up first and at once; frame dropping waits until more than 4 s
    // after the last change.
    if (m_bilinear) {
        m_bilinear = false;
        trace("disabling bilinear resize\n");
        m_lastQualityChange = now;
        return;
    }
    // The ratio is tested before the step, so 0.5 still goes up to 0.6, and no further.
    if (m_frameDropAllowed && m_frameDropRatio <= 0.5 && now - m_lastQualityChange > kFrameDropInterval) {
        m_frameDropRatio += 0.1;
        m_lastQualityChange = now;
        if (m_video)
            m_video->setFrameDrop(m_frameDropRatio);
        char text[256];
        std::snprintf(text, sizeof text, "increasing framedrop to %2.2f\n", m_frameDropRatio);
        trace(text);
    }
}

// --- Buffering

void CwxPreviewPanel::startBuffering()
{
    // Count and time are taken before the flag goes up; isBuffering on the player thread could
    // otherwise measure this wait against the last one's values.
    m_seenReports = m_bufferListener->getReportCount();
    m_bufferingSince = getTickCount();
    m_buffering = true;
}

bool CwxPreviewPanel::checkBuffering()
{
    std::int32_t filled = 0;
    std::int32_t capacity = 0;
    m_bufferListener->getBufferLevel(filled, capacity);
    // One frame or none left in a buffer of 3 or more starts buffering: 1 of 8 does, 1 of 2 does
    // not.
    if (filled > 1 || capacity < 3)
        return false;
    if (m_device)
        m_device->pause();
    startBuffering();
    trace("buffering...\n");
    return true;
}

// Not a plain query: it also ends the buffering state and lets the sound go on. Starting needs a
// nearly empty buffer, ending one above three quarters, so the state does not flicker around one
// level: with capacity 8 the bound is 6, and 7 frames end it.
bool CwxPreviewPanel::isBuffering()
{
    if (isStopped() || isPaused())
        return false;
    std::int32_t filled = 0;
    std::int32_t capacity = 0;
    m_bufferListener->getBufferLevel(filled, capacity);
    if (filled <= capacity * 3 / 4) {
        if (!m_buffering)
            return false;
        const std::uint32_t now = getTickCount();
        const std::uint32_t reports = m_bufferListener->getReportCount();
        // A changed count shows that the renderer still reports, and the 2 s start again; exchange
        // stores the count for the next comparison.
        if (reports != m_seenReports.exchange(reports)) {
            m_bufferingSince = now;
            return true;
        }
        if (now - m_bufferingSince < kSilentRendererLimit)
            return true;
        // A renderer that never reports must not keep the notice up.
        if (!m_silentRendererTold.exchange(true))
            trace("no frame buffer report for 2 s: buffering ended\n");
    }
    m_buffering = false;
    if (m_device && !isPaused())
        m_device->unpause();
    return false;
}

// --- Handing over

void CwxPreviewPanel::publish(Shown kind, Picture picture, bool counted, double lateness)
{
    {
        const std::lock_guard<std::mutex> shown(m_bitmapLock);
        // A counted frame that is replaced unpainted is dropped; this has to be asked before the
        // fields below are overwritten.
        if (m_shown == Shown::frame && m_shownCounted && !m_shownPainted)
            ++m_counts.dropped;
        if (counted)
            ++m_counts.frames;
        m_shown = kind;
        m_shownPicture = std::move(picture);
        ++m_shownSerial;
        m_shownBuffering = m_buffering;
        m_shownCounted = counted;
        m_shownPainted = false;
        m_shownLateness = lateness;
        m_shownTick = getTickCount();
    }
    requestRepaint();
}

void CwxPreviewPanel::notifyPosition()
{
    if (!m_device || !m_device->isOpen() || !m_playerListener.load())
        return;
    const std::uint32_t now = getTickCount();
    if (now - m_lastNotification <= kNotifyInterval)
        return;
    m_lastNotification = now;
    // Copied into the call, so the listener gets the values of this moment; the listener pointer
    // is read again there, as it may have been cleared or replaced by then.
    const double position = m_position;
    const double duration = m_duration;
    // The owner hears it on the GUI thread; a call that finds the panel gone
    // is dropped with it.
    CallAfter([this, position, duration] {
        if (IWXMoviePlayerListener* listener = m_playerListener.load())
            listener->onPosition(this, position, duration);
    });
}

} // namespace vantel::wx::preview
