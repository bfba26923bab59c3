#pragma once

// The preview window, as far as the main frame, the music dialogs and the
// editing tools drive it. This stand-in keeps what it is given, reports its
// state and shows the frame of the loaded show at its position, rendered
// through the disc-authoring plug-in's picture extractor. Playing steps the
// position on a timer (25 steps a second) and tells the player listener; it
// plays no sound and has no player thread. GUI thread only.

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>

class wxDC;

namespace orvo {
class IURI;
}

namespace vantel::wx::preview {

class CwxPreviewPanel;

// Implemented by the panel's owner.
class IWXMoviePlayerListener {
public:
    virtual ~IWXMoviePlayerListener() = default;
    // The playing position and the show's duration, in seconds.
    virtual void onPosition(CwxPreviewPanel* panel, double position, double duration) = 0;
    // Play was asked for while nothing is loaded; true when the owner loaded
    // something.
    virtual bool needsMovie(CwxPreviewPanel* panel) = 0;
    // Never called by the panel.
    virtual void onPlayerMessage(CwxPreviewPanel* panel) { (void)panel; }
};

// Paints over every shown frame; `rect` is the picture area in the context's
// coordinates.
class IOverlayPainterListener {
public:
    virtual ~IOverlayPainterListener() = default;
    virtual void paint(wxDC& dc, const wxRect& rect, bool fromPaintHandler) = 0;
};

class CwxPreviewPanel : public wxWindow {
public:
    CwxPreviewPanel(wxWindow* parent, wxWindowID id);
    ~CwxPreviewPanel() override;
    CwxPreviewPanel(const CwxPreviewPanel&) = delete;
    CwxPreviewPanel& operator=(const CwxPreviewPanel&) = delete;

    // Stops; the thread flag is kept for callers (there is no thread).
    virtual void close(bool keepThread);
    // Not owned.
    virtual void setPlayerListener(IWXMoviePlayerListener* listener);
    virtual void setOverlayPainterListener(IOverlayPainterListener* listener);
    // Paused: resumes. Stopped: asks the player listener for a movie (whose
    // load starts playing); without a listener plays what is loaded.
    virtual void play();
    virtual void pause();
    // Back to the start, showing its first frame; the timer stops.
    virtual void stop();
    // Clamped to 0..duration; shows the frame there.
    virtual void seek(double position);
    virtual void setVolume(double volume);
    virtual double getVolume() const;

    void setBufferCapacity(int capacity);
    void setAspectRatio(double aspect);
    void setBorderWidth(int pixels);
    void setFrameDropEnabled(bool enabled);

    // Replaces the show with the two infile texts (each a whole "infile"
    // document or its bare track list) and plays from `start` when it lies
    // inside the show. Folders: filters, animations, a third (unused).
    // A text the renderer refuses leaves the panel stopped with nothing
    // loaded and throws CwxPreviewError (kVantelError) with its reason.
    void loadFromInfileXml(const wxString& videoInfile, const wxString& audioInfile, const wxSize& renderSize,
                           const wxString& filterFolder, const wxString& animationsFolder,
                           const wxString& thirdFolder, double start);
    // A show of one sound file of that length (no picture), ready to play.
    void loadFromInfileNode(const orvo::IURI& soundFile, double duration);

    bool isPlaying() const { return m_state == State::playing; }
    bool isPaused() const { return m_state == State::paused; }
    bool isStopped() const { return m_state == State::stopped; }

    // What the panel was given, for its owners' tests.
    const wxString& getVideoInfileText() const { return m_videoText; }
    const wxString& getAudioInfileText() const { return m_audioText; }
    const wxString& getFilterFolder() const { return m_filterFolder; }
    const wxString& getAnimationsFolder() const { return m_animationsFolder; }
    const wxSize& getRenderSize() const { return m_renderSize; }
    double getStartPosition() const { return m_startPosition; }
    int getBorderWidth() const { return m_borderWidth; }
    int getBufferCapacity() const { return m_bufferCapacity; }
    double getAspectRatio() const { return m_aspectRatio; }
    bool isFrameDropEnabled() const { return m_frameDrop; }
    IWXMoviePlayerListener* getPlayerListener() const { return m_playerListener; }
    IOverlayPainterListener* getOverlayPainterListener() const { return m_overlayPainter; }
    const wxString& getStatusText() const { return m_statusText; }

    double getPosition() const { return m_position; }
    double getDuration() const { return m_duration; }
    bool hasMovie() const { return m_hasMovie; }
    // The last frame shown (invalid before one was rendered).
    const wxBitmap& getFrame() const { return m_frame; }
    // The last render failure, empty after a good frame or a load.
    const wxString& getLastError() const { return m_lastError; }
    bool isTimerRunning() const { return m_timer.IsRunning(); }
    // One timer step, as the timer does it.
    void step();

protected:
    virtual void notifyPosition();
    virtual void drawOverlay(wxDC& dc, const wxRect& rect);

private:
    enum class State { stopped, playing, paused };
    struct Renderer;

    void unload();
    void startPlaying();
    void renderAt(double position);
    wxRect pictureArea() const;
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onTimer(wxTimerEvent& event);

    State m_state = State::stopped;
    wxString m_statusText;
    int m_borderWidth = 8;
    int m_bufferCapacity = 100;
    double m_aspectRatio = 0.75;
    bool m_frameDrop = false;
    double m_volume = 0.7;
    wxString m_videoText;
    wxString m_audioText;
    wxString m_filterFolder;
    wxString m_animationsFolder;
    wxString m_thirdFolder;
    wxSize m_renderSize;
    double m_startPosition = 0;
    double m_position = 0;
    double m_duration = 0;
    bool m_hasMovie = false;
    bool m_inNeedsMovie = false;
    std::unique_ptr<Renderer> m_renderer;
    wxBitmap m_frame;
    wxString m_lastError;
    wxTimer m_timer;
    IWXMoviePlayerListener* m_playerListener = nullptr;
    IOverlayPainterListener* m_overlayPainter = nullptr;
};

// Controls over the picture: always shown, or fading with the pointer.
class CwxOverlayPreviewPanel : public CwxPreviewPanel {
public:
    CwxOverlayPreviewPanel(wxWindow* parent, wxWindowID id);

    virtual void setOverlayAlwaysShown(bool shown);
    bool isOverlayAlwaysShown() const { return m_alwaysShown; }

private:
    bool m_alwaysShown = true;
};

// The preview with player controls; the control flags' bits choose them
// (0 timeline, 1 time display, 2 volume, 3 big play button, 4 play and
// pause, 5 stop, 6 bottom strip). The owner calls createControls once.
class CVideoPlayerPreviewPanel : public CwxOverlayPreviewPanel {
public:
    CVideoPlayerPreviewPanel(wxWindow* parent, wxWindowID id, int controlFlags);

    // Builds the play, pause and stop controls and stops playback.
    void createControls(bool keepThread);
    void close(bool keepThread) override;
    void play() override;
    void pause() override;
    void stop() override;

    int getControlFlags() const { return m_controlFlags; }
    // The controls, null until createControls (absent when their bit is clear).
    wxWindow* getPlayButton() const { return m_playButton; }
    wxWindow* getPauseButton() const { return m_pauseButton; }
    wxWindow* getStopButton() const { return m_stopButton; }

private:
    void updateButtons();

    int m_controlFlags;
    wxWindow* m_playButton = nullptr;
    wxWindow* m_pauseButton = nullptr;
    wxWindow* m_stopButton = nullptr;
};

} // namespace vantel::wx::preview
