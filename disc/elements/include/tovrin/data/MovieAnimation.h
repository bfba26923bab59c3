#pragma once

// The moving picture of a disc movie: an animation whose frames come from the
// disc-authoring plug-in's animation extractor, which renders the movie's
// show description. Until the extractor is there, and whenever the animation
// is not running, it shows the movie's poster.
//
// Getting an extractor and closing one take long, so both run on detached
// worker threads. The GUI thread calls the animation operations; the worker
// hands the extractor over under the animation's lock. Frames arrive as the
// plug-in's B, G, R, A pixels and become a 32-bit wxBitmap on the GUI thread
// only. A stop reaches a pending extraction: its extractor is then closed at
// once and never restarts the animation. Worker threads hold a small link
// object, never the animation, so they outlive it safely.

#include "tovrin/data/Movie.h"

#include "graphics/animation/Animation.h"
#include "vantel/Animation.h"
#include "vantel/Context.h"

#include "orvo/Object.h"
#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/thread.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovrin::data {

// What the animations ask of the plug-in; the binding by default. Called from
// the GUI thread and from worker threads.
class IExtractorSource : public virtual orvo::IBase {
public:
    // Throws the binding's error when the plug-in gives none.
    virtual orvo::P<vantel::IContext> createContext(std::int32_t kind) = 0;
    virtual orvo::P<vantel::IMessage> createMessage(std::int32_t kind) = 0;
    // None or an error when the plug-in cannot render the show.
    virtual orvo::P<vantel::IAnimationExtractor> getAnimationExtractor(const SExtractorSettings* settings,
                                                                       vantel::IContext* context,
                                                                       std::int32_t flag1,
                                                                       std::int32_t flag2) = 0;
};

// Replaces the source for every animation (tests); null restores the binding.
void setExtractorSource(IExtractorSource* source);
orvo::P<IExtractorSource> getExtractorSource();

// A copy of an extractor settings record that owns its texts.
class CExtractorSettingsCopy {
public:
    CExtractorSettingsCopy();
    explicit CExtractorSettingsCopy(const SExtractorSettings& settings);
    CExtractorSettingsCopy(const CExtractorSettingsCopy& other);
    CExtractorSettingsCopy& operator=(const CExtractorSettingsCopy& other);

    const SExtractorSettings& get() const { return m_record; }

private:
    void point();

    SExtractorSettings m_record;
    std::string m_infile;
    std::string m_baseUri;
    std::string m_filterFolder;
    std::string m_animationFolder;
    std::string m_themeFolder;
};

// A detached thread that deletes itself when it ends, with a stop signal.
class CWorkerThread : public wxThread {
public:
    CWorkerThread();
    ~CWorkerThread() override;

    void resetStop() { m_stop->reset(); }
    bool isStopRequested() const { return m_stop->isSet(); }
    const orvo::P<orvo::ISignal>& getStopSignal() const { return m_stop; }

    // Worker threads that have not ended yet, in the whole process.
    static int getRunningCount();
    // Waits until none runs; false after the time-out (milliseconds).
    static bool waitForAll(int timeoutMillis);

protected:
    // Runs the thread; deletes it when it cannot start.
    void launch();

private:
    orvo::P<orvo::ISignal> m_stop;
};

class CAnimationExtractorThread : public CWorkerThread {
public:
    class IListener : public virtual orvo::IBase {
    public:
        // On the worker thread: the new extractor, or none when getting it
        // failed.
        virtual void onExtractorReady(vantel::IAnimationExtractor* extractor) = 0;
    };

    // Gets an extractor for the settings and context (flags passed on),
    // moves it to the start time when that is above 0, and hands it to the
    // listener unless a stop was asked for; then it is closed here instead.
    void startExtraction(vantel::IContext* context, const CExtractorSettingsCopy& settings,
                         std::int32_t flag1, std::int32_t flag2, double startTime, IListener* listener);
    // Closes the extractor.
    void startRelease(vantel::IAnimationExtractor* extractor);

protected:
    ExitCode Entry() override;

private:
    void extract();
    void release();

    orvo::P<vantel::IContext> m_context;
    orvo::P<vantel::IAnimationExtractor> m_extractor;
    CExtractorSettingsCopy m_settings;
    orvo::P<IListener> m_listener;
    std::int32_t m_flag1 = 1;
    std::int32_t m_flag2 = 0;
    double m_startTime = 0;
    std::int32_t m_mode = 0;
};

class CMovieAnimation : public orvo::CObject,
                        public graphics::animation::IAnimation,
                        public CAnimationExtractorThread::IListener {
public:
    // Max width 400, no poster, not file-based, settings of zeros, no
    // infile, screen type 1, size 0 x 0, start 0, fit mode 0.
    CMovieAnimation();
    CMovieAnimation(std::int32_t maxWidth, const wxBitmap& poster, bool fileBased,
                    const SExtractorSettings& settings, vantel::infilexml::CInfile* infile,
                    std::int32_t screenType, std::int32_t width, std::int32_t height, double startTime,
                    std::int32_t fitMode);
    // Stops: a running extractor goes to a release thread.
    ~CMovieAnimation() override;

    void rewind() override;
    bool nextFrame() override;
    const wxBitmap* getFirstFrame() const override;
    // Under the lock; none while not running.
    const wxBitmap* getCurrentFrame() const override;
    void setLoop(bool) override {}
    bool isLoop() const override { return false; }
    // The measured delay, 40 ms until there is one.
    std::int32_t getDelay() const override;
    void clear() override {}
    bool isEmpty() const override { return false; }
    // -1 while there is no extractor.
    std::int32_t getWidth() const override;
    std::int32_t getHeight() const override;
    // "max-width".
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    // Makes the plug-in context (throws the binding's error) and starts the
    // extraction thread; a run before is stopped first.
    void start() override;
    bool isRunning() const override;
    void stop() override;
    // The current frame while running, else the poster, by the fit mode.
    void paint(graphics::TEffectGraphicsContext& context, const graphics::CDoubleRect& rect) override;
    // A default animation, not a copy.
    orvo::P<graphics::animation::IAnimation> newInstance() const override;
    wxString getTypeName() const override { return "movie"; }

    // Installs the extractor on the worker thread (none stops the animation).
    void onExtractorReady(vantel::IAnimationExtractor* extractor) override;
    // Posts a new message of kind 1 to the extractor.
    virtual void renewMessage();

    std::int32_t getMaxWidth() const { return m_maxWidth; }
    std::int32_t getScreenType() const { return m_screenType; }
    std::int32_t getFitMode() const { return m_fitMode; }
    double getStartTime() const { return m_startTime; }
    bool isFileBased() const { return m_fileBased; }
    const SExtractorSettings& getSettings() const { return m_settings.get(); }
    // Whether an extraction thread has not reported yet.
    bool isExtracting() const;

private:
    class CLink;

    // Copies the extractor's frame into the pixel buffer; false on an error
    // (the caller then stops).
    bool copyFrame();
    void deliver(CLink* link, vantel::IAnimationExtractor* extractor);

    orvo::P<vantel::IAnimationExtractor> m_extractor;
    mutable std::recursive_mutex m_lock;
    double m_frameDelay = -1;
    double m_lastFrameTime = -1;
    double m_startTime = 0;
    std::int32_t m_maxWidth = 400;
    std::int32_t m_frameWidth = 0;
    std::int32_t m_frameHeight = 0;
    orvo::P<CLink> m_link;
    // B, G, R, A rows of the last frame; the bitmap is made of them on the
    // GUI thread when it is asked for.
    std::vector<std::uint8_t> m_pixels;
    mutable bool m_bitmapStale = true;
    mutable std::unique_ptr<wxBitmap> m_frame;
    wxBitmap m_poster;
    bool m_fileBased = false;
    std::int32_t m_screenType = 1;
    CExtractorSettingsCopy m_settings;
    orvo::P<vantel::infilexml::CInfile> m_infile;
    std::int32_t m_fitMode = 0;
};

// A 32-bit bitmap of B, G, R, A rows (straight alpha). GUI thread only.
wxBitmap bitmapOfBGRA(const std::uint8_t* pixels, int width, int height, std::size_t stride);
// The same rows into a 32-bit bitmap of their size through its raw pixels
// (R, G, B, A on GTK: swizzled once); false without raw access.
bool fillBitmapFromBGRA(wxBitmap& bitmap, const std::uint8_t* pixels, std::size_t stride);

} // namespace tovrin::data
