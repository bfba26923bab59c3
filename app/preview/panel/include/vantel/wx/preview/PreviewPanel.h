#pragma once

// The window in which a show is watched before it is produced. It owns a
// picture extractor, a sound extractor, the default wave-out device and the
// player thread, which pulls the frames, keeps the device fed, paces the
// pictures against the device's played position and hands every frame to
// the window. The GUI thread drives it through play, pause, stop, seek,
// volume and close; the owner learns the position and is asked for a movie
// through IWXMoviePlayerListener and may paint over each frame through
// IOverlayPainterListener.
//
// Threads: every public operation, the event handlers and the paint run on
// the GUI thread. The player thread keeps the timing (feeding the sound,
// the next frame, scaling it into the panel's own B,G,R,A buffer, pacing,
// buffering, the quality drop) and never touches a window or a wx bitmap:
// it publishes the frame under the bitmap lock and asks the GUI thread for
// one coalesced repaint, whose paint handler composes the picture. It calls
// notifyPosition and onMovieEnd itself (and, at the end of the stream,
// stop); the owner's onPosition arrives on the GUI thread. Locks: the player
// lock (the player thread's work of an iteration, never its sleeps; seek and
// resizeRenderTarget take it) before the bitmap lock and the frame-rectangle
// lock; derived panels take their overlay lock after the player lock.
// The player thread never waits for the GUI thread, which joins it.

#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class wxDC;

namespace orvo {
class IURI;
}
namespace orvo::media {
class CAudioFormat;
class IAudioOutDevice;
} // namespace orvo::media
namespace vantel {
class IAnimationExtractor;
class IAudioExtractor;
} // namespace vantel
namespace vantel::infilexml {
class CInfile;
}

namespace vantel::wx::preview {

class CwxPreviewPanel;
class CBufferedExtractorListener;
class CVantelHandler;

// Implemented by the panel's owner.
class IWXMoviePlayerListener {
public:
    virtual ~IWXMoviePlayerListener() = default;
    // The playing position and the show's duration, in seconds, at most
    // every 500 ms while the panel's sound is open. GUI thread.
    virtual void onPosition(CwxPreviewPanel* panel, double position, double duration) = 0;
    // Play was asked for while stopped: the owner loads a movie, whose load
    // plays. The answer (whether something was loaded) is the owner's; the
    // panel ignores it.
    virtual bool needsMovie(CwxPreviewPanel* panel) = 0;
    // Never called by the panel.
    virtual void onPlayerMessage(CwxPreviewPanel* panel) { (void)panel; }
};

// Paints over the picture. `rect` is the picture area in the context's
// coordinates; `fromPaintHandler` is false when the picture is a frame of
// the show and true for the window's plain paint (stopped). GUI thread.
class IOverlayPainterListener {
public:
    virtual ~IOverlayPainterListener() = default;
    virtual void paint(wxDC& dc, const wxRect& rect, bool fromPaintHandler) = 0;
};

class CwxPreviewPanel : public wxWindow {
public:
    static constexpr int kIdleTimerId = 19000;
    static constexpr int kIdleMilliseconds = 2000;
    static constexpr std::int64_t kAudioQueueBytes = 2097152;

    // How the frames of a run were painted against their due time on the
    // sound clock: on time (within 40 ms), late, or dropped (skipped, or
    // replaced before a paint showed it).
    struct FrameCounts {
        std::int64_t frames = 0;
        std::int64_t onTime = 0;
        std::int64_t late = 0;
        std::int64_t dropped = 0;
    };

    // The duration 1.0, border 8, display aspect 0.75, analyzer margin 100,
    // frame drop off, bilinear scaling on, the buffering notice, the skins
    // "background.png" and "borderbackground.png", the media system's
    // default audio device and the preview application object's handler.
    // A fresh panel is neither stopped nor paused and has no thread: play
    // does nothing on it until stop, close or a load.
    CwxPreviewPanel(wxWindow* parent, wxWindowID id);
    // Ends the player thread first.
    ~CwxPreviewPanel() override;
    CwxPreviewPanel(const CwxPreviewPanel&) = delete;
    CwxPreviewPanel& operator=(const CwxPreviewPanel&) = delete;

    // stop; unless keepThread, also ends the player thread and closes the
    // sound.
    virtual void close(bool keepThread);
    // Not owned.
    virtual void setPlayerListener(IWXMoviePlayerListener* listener);
    virtual void setOverlayPainterListener(IOverlayPainterListener* listener);
    // Paused: resumes. Playing: nothing. Stopped: asks the player listener
    // for a movie (outside needsMovie), else starts a new player thread.
    // Errors of the sound device reach the caller; the panel stays stopped.
    virtual void play();
    // Pauses the sound and sets the paused signal.
    virtual void pause();
    // Stops and rewinds; the thread is restarted and draws the background.
    virtual void stop();
    // While playing: the position clamped to 0 .. duration - 2; the sound is
    // reset and the extractors moved there, buffering again.
    virtual void seek(double position);
    // 0 .. 1, on the sound device while it is open.
    virtual void setVolume(double volume);
    // The louder channel, 0 while the sound is closed.
    virtual double getVolume();

    // Plain stores, before a movie is loaded. The buffer capacity is the
    // audio analyzer's bottom margin in pixels.
    void setBufferCapacity(int pixels);
    void setAspectRatio(double aspect);
    void setBorderWidth(int pixels);
    void setFrameDropEnabled(bool enabled);

    bool isPaused() const;
    bool isStopped() const;
    bool isPlaying() const { return !isPaused() && !isStopped(); }
    // False while stopped or paused; ends buffering (resuming the sound)
    // once the frame buffer is filled above three quarters, or once no
    // buffer report came for 2 s. GUI or player thread.
    bool isBuffering();

    // --- Loading (GUI thread; each replaces the movie and ends with the
    // panel playing or asking its listener). Folders: the filter folder, the
    // animations folder, a third (the themes folder or empty), each handed
    // to the renderer in UTF-8.

    // loadFromInfileXml from 0.
    void loadMovie(const wxString& videoTracklist, const wxString& audioTracklist, const wxSize& renderSize,
                   const wxString& folder1, const wxString& folder2, const wxString& folder3);
    // An infile of the "videotracklist" of the first text and the
    // "audiotracklist" of the second. CwxPreviewError "VantelError" when the
    // renderer refuses either part; the panel is then stopped, without a
    // thread.
    void loadFromInfileXml(const wxString& videoTracklist, const wxString& audioTracklist,
                           const wxSize& renderSize, const wxString& folder1, const wxString& folder2,
                           const wxString& folder3, double start);
    // One sound file of that length, with the audio analyzer as its picture
    // and the file's name as the status text; CwxPreviewError "Could not
    // create AudioExtractor" when the renderer gives no sound for it.
    void loadFromInfileNode(const orvo::IURI& soundFile, double duration);
    // The common step: the extractors of the infile, or the ones given
    // (either may be none); a missing picture becomes the audio analyzer, a
    // missing sound a silent track as long as the pictures; the duration is
    // the shorter of the two; then start, play and the seek to `start` when
    // it lies inside.
    void createExtractors(vantel::infilexml::CInfile* infile, vantel::IAnimationExtractor* video,
                          vantel::IAudioExtractor* audio, const wxSize& renderSize, const wxString& folder1,
                          const wxString& folder2, const wxString& folder3, double start,
                          bool listenerEnabled);
    // findAudioFormat of 44100 Hz.
    orvo::P<orvo::media::CAudioFormat> getPreferredAudioFormat();

    // --- State, for the owners and the tests.

    double getPosition() const { return m_position; }
    double getDuration() const { return m_duration; }
    double getClockOffset() const { return m_clockOffset; }
    double getFrameDropRatio() const { return m_frameDropRatio; }
    bool isBilinearScaling() const { return m_bilinear; }
    bool isFrameDropEnabled() const { return m_frameDropAllowed; }
    bool isAnalyzerActive() const { return m_analyzerActive; }
    bool hasAudio() const { return !m_noAudio; }
    int getBorderWidth() const { return m_borderWidth; }
    int getBufferCapacity() const { return m_analyzerMargin; }
    double getAspectRatio() const { return m_aspectRatio; }
    const wxString& getStatusText() const { return m_statusText; }
    wxRect getFrameRect() const;
    // A movie is loaded: some extractor is set.
    bool hasMovie() const;
    const orvo::P<vantel::IAnimationExtractor>& getVideoExtractor() const { return m_video; }
    const orvo::P<vantel::IAudioExtractor>& getAudioExtractor() const { return m_audio; }
    const orvo::P<orvo::media::IAudioOutDevice>& getAudioDevice() const { return m_device; }
    const orvo::P<CBufferedExtractorListener>& getFrameBufferListener() const { return m_bufferListener; }
    IWXMoviePlayerListener* getPlayerListener() const { return m_playerListener.load(); }
    IOverlayPainterListener* getOverlayPainterListener() const { return m_overlayPainter; }
    // The texts of the last load as the renderer got them (UTF-8).
    const std::string& getVideoInfileText() const { return m_videoText; }
    const std::string& getAudioInfileText() const { return m_audioText; }
    const std::string& getFolder(int index) const { return m_folders[index]; }
    // What the last infile load was given.
    const wxSize& getRenderSize() const { return m_renderSize; }
    double getStartPosition() const { return m_startPosition; }
    bool hasPlayerThread() const { return m_thread != nullptr; }
    bool isIdleTimerRunning() const { return m_idleTimer.IsRunning(); }
    int getIdleTimerInterval() const { return m_idleTimer.GetInterval(); }
    // Since the last start of the player thread while playing.
    FrameCounts getFrameCounts() const;

    // Test seam: with manual stepping the player thread is made but not
    // run; stepPlayerThread runs one iteration of its loop on the caller
    // (false without a thread, or once the loop has ended).
    void setManualPlayerThread(bool manual) { m_manualThread = manual; }
    bool stepPlayerThread();

    class PlayerThread;

protected:
    // Tells the player listener the position, at most every 500 ms and only
    // while the sound is open. Player thread.
    virtual void notifyPosition();
    // The status text in white at (border + 8, border + 8), on the window's
    // plain paint. GUI thread.
    virtual void drawStatusText(wxDC& dc, const wxRect& rect);
    // Over every frame, in the picture's coordinates (origin at its top
    // left); nothing here. GUI thread.
    virtual void drawOverlay(wxDC& dc, const wxRect& rect);
    virtual void resizeRenderTarget(wxSizeEvent& event);
    // Stopped: entering starts the idle player thread, leaving starts the
    // idle timer (2000 ms). Errors are shown as the status text and logged.
    virtual void onMouseEnterLeave(wxMouseEvent& event);
    // The picture stream ended. Player thread; nothing here.
    virtual void onMovieEnd();

    // Joins the player thread (when there is one) and then lets go of the
    // extractors' run: the end message, the sound closed, the clock offset
    // 0. Derived destructors call it first. GUI thread.
    void endPlayerThread();
    // The error as the status text (and the log); for the handlers that let
    // nothing escape. GUI thread.
    void showError(std::exception_ptr error);
    // Guards what the player thread and the GUI thread share.
    std::mutex& getPlayerLock() { return m_playerLock; }
    const wxSize& getLastSize() const { return m_size; }

private:
    struct Picture {
        std::vector<std::uint8_t> pixels; // B,G,R,A, width * 4 a row
        int width = 0;
        int height = 0;
        bool empty() const { return pixels.empty(); }
    };
    enum class Shown { nothing, background, frame };

    void startPlayerThread();
    // When a player thread exists: ends it and refreshes the window.
    void endThreadAndRefresh();
    void rewindExtractors();
    void openAudioOutput();
    orvo::P<orvo::media::CAudioFormat> findAudioFormat(std::int32_t sampleRate);
    void notifyExtractors();
    void playerFailed(std::uint64_t thread, const wxString& message, std::exception_ptr error);
    void handleFailure(std::uint64_t thread, const wxString& message, std::exception_ptr error);

    // Player thread.
    void runIteration(PlayerThread& thread);
    void feedAudio();
    void render(bool keep);
    bool blitFrame(Picture& target, const wxSize& area);
    bool paceFrame(PlayerThread& thread, std::uint64_t generation, double frameTime, double& lateness);
    void lowerQuality();
    bool checkBuffering();
    void startBuffering();
    void publish(Shown kind, Picture picture, bool counted, double lateness);
    void requestRepaint();
    wxSize pictureArea() const;

    // GUI thread.
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onEnterLeave(wxMouseEvent& event);
    void onIdleTimer(wxTimerEvent& event);
    void drawBorder(wxDC& dc, const wxSize& size);
    void drawBackground(wxDC& dc, const wxSize& area);
    void countPainted();

    // Texts the renderer got, kept as long as its extractors.
    std::string m_videoText;
    std::string m_audioText;
    std::string m_folders[3];
    wxSize m_renderSize{-1, -1};
    double m_startPosition = 0;

    wxString m_statusText;
    int m_borderWidth = 8;
    bool m_frameDropAllowed = false;
    double m_frameDropRatio = 0;
    bool m_bilinear = true;
    std::uint32_t m_lastQualityChange = 0;
    std::atomic<bool> m_buffering{false};
    std::atomic<std::uint32_t> m_bufferingSince{0};
    std::atomic<bool> m_silentRendererTold{false};
    int m_analyzerMargin = 100;
    double m_aspectRatio = 0.75;
    wxSize m_size{1, 1};
    std::atomic<double> m_position{0};
    std::atomic<double> m_duration{1.0};
    std::atomic<double> m_clockOffset{0};
    double m_previousFrameTime = 0;
    bool m_noAudio = false;
    bool m_analyzerActive = false;
    bool m_forceRepaint = true;
    bool m_mouseInside = false;
    bool m_inNeedsMovie = false;
    std::atomic<std::uint32_t> m_lastNotification{0};
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    std::atomic<std::uint64_t> m_seekGeneration{0}; // changed under the player lock
    std::atomic<std::uint32_t> m_seenReports{0};

    mutable std::mutex m_frameRectLock;
    wxRect m_frameRect{0, 0, 1, 1};

    // Player thread only: the frame kept for pauses and buffering.
    Picture m_kept;

    // The bitmap lock: what the player thread handed over last.
    mutable std::mutex m_bitmapLock;
    Shown m_shown = Shown::nothing;
    Picture m_shownPicture;
    std::uint64_t m_shownSerial = 0;
    bool m_shownBuffering = false;
    bool m_shownCounted = false;
    bool m_shownPainted = true;
    double m_shownLateness = 0;
    std::uint32_t m_shownTick = 0;
    FrameCounts m_counts;
    double m_lastCountedTime = -1;
    std::atomic<bool> m_repaintPending{false};

    // GUI thread only.
    wxBitmap* m_backgroundSkin = nullptr;
    wxBitmap* m_borderSkin = nullptr;
    wxBitmap m_scaledBackground;
    wxBitmap m_scaledBorder;
    wxBitmap m_bufferingBitmap;

    orvo::P<CVantelHandler> m_handler;
    orvo::P<CBufferedExtractorListener> m_bufferListener;
    orvo::P<vantel::IAnimationExtractor> m_video;
    orvo::P<vantel::IAudioExtractor> m_audio;
    orvo::P<orvo::media::IAudioOutDevice> m_device;
    orvo::P<orvo::ISignal> m_paused;
    orvo::P<orvo::ISignal> m_stopped;
    orvo::P<orvo::ISignal> m_threadEnded;
    std::unique_ptr<PlayerThread> m_thread;
    std::uint64_t m_threadSerial = 0;
    bool m_manualThread = false;
    wxTimer m_idleTimer;
    std::mutex m_playerLock;
    std::atomic<IWXMoviePlayerListener*> m_playerListener{nullptr};
    IOverlayPainterListener* m_overlayPainter = nullptr;
};

} // namespace vantel::wx::preview
