// The movie animation against a fake plug-in extractor on its worker thread
// (delay, frames, stop, failure, the late extractor, destruction during an
// extraction) and against the real plug-in rendering a slideshow.

#include "ElementTestSupport.h"

#include "tovrin/data/ModelLog.h"
#include "tovrin/data/MovieAnimation.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/Volume.h"

#include "ShowFixtures.h"
#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/XmlValues.h"
#include "testsupport/TempDir.h"
#include "wxutil/LogManager.h"

#include <wx/dcmemory.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace tovrin::data;
using disctest::CFakeSource;
using disctest::near;
using disctest::pixel;
using disctest::waitUntil;

const wxColour kRed(255, 0, 0);

// Keeps the entries the model logs.
class CRecordingLog : public orvo::CObject, public wxutil::ILogManager {
public:
    // Entries can come from the worker thread while the test reads them, so writing and reading
    // both take the lock. The category is put in front of the text, which the failure test
    // compares as a whole.
    void logInfo(const wxString& category, const wxString& text) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        lines.push_back(category + ": " + text);
    }
    void logError(const wxString& category, const wxString& text) override { logInfo(category, text); }
    void log(const wxString& category, const wxString& text) override { logInfo(category, text); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }

    std::mutex lock;
    std::vector<wxString> lines;
};

// Zeroing the record first gives every field not set here a defined value. The infile text is
// passed as a pointer, so it should outlive the record; the caller below uses a string literal.
SExtractorSettings recordOf(const char* infile)
{
    SExtractorSettings settings;
    std::memset(&settings, 0, sizeof settings);
    settings.width = 32;
    settings.height = 18;
    settings.infile = infile;
    settings.frameRateNumerator = 25;
    settings.frameRateDenominator = 1;
    return settings;
}

// The animation's picture painted into a 64 x 36 rectangle.
wxImage painted(CMovieAnimation& animation)
{
    wxBitmap bitmap(64, 36, 32);
    {
        wxMemoryDC memory(bitmap);
        graphics::CMemoryGCEffectDC dc(memory);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const orvo::P<graphics::TEffectGraphicsContext> gc = graphics::TEffectGraphicsContext::create(dc);
        animation.paint(*gc, graphics::CDoubleRect(0, 0, 64, 36));
        // Graphics contexts may buffer their drawing. The flush and the end of the block make sure
        // that it has reached the bitmap before the conversion reads it.
        gc->getGraphicsContext()->Flush();
    }
    return bitmap.ConvertToImage();
}

// Runs each test against the fake source with one infile holding a nested one. The animation is a
// member so that TearDown can release it before waiting for the workers.
class MovieAnimation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, but TearDown still runs and has to cope with
        // members that were never set.
        REQUIRE_DISPLAY();
        source = orvo::createObject<CFakeSource>();
        infile = vantel::infilexml::newInfile();
        const orvo::P<vantel::infilexml::CInfile> sub = vantel::infilexml::newInfile();
        // The animation passes nested infiles to the context by id, and the worker test looks for
        // this one.
        sub->setId("movie42");
        infile->addInfile(sub.get());
    }
    void TearDown() override
    {
        // The order matters: the animation is released first, then all workers are awaited, and
        // only then is the source removed, because a running worker may still be using it.
        animation = nullptr;
        EXPECT_TRUE(CWorkerThread::waitForAll(10000));
        setExtractorSource(nullptr);
    }

    // Each call replaces the previous animation. The poster is solid green, so a painted green
    // pixel means that no frame is showing, while the extractor's frames are red.
    orvo::P<CMovieAnimation> make(bool fileBased = false, double start = 0, std::int32_t fit = 0)
    {
        animation = orvo::createObject<CMovieAnimation>(
            320, disctest::solidBitmap(16, 9, wxColour(0, 160, 0)), fileBased, recordOf("<infile/>"),
            infile.get(), 0, 1280, 720, start, fit);
        return animation;
    }

    orvo::P<CFakeSource> source;
    orvo::P<vantel::infilexml::CInfile> infile;
    orvo::P<CMovieAnimation> animation;
};

TEST_F(MovieAnimation, NewAnimationShowsItsPosterAndIsNotRunning)
{
    make();
    // 40 is the delay in milliseconds before any frame has been read, the same as the fake's 0.04
    // s between frames.
    EXPECT_EQ(animation->getDelay(), 40);
    EXPECT_FALSE(animation->isRunning());
    // Without an extractor there is no frame size to report, so both sides are -1 and nextFrame
    // returns false.
    EXPECT_EQ(animation->getWidth(), -1);
    EXPECT_EQ(animation->getHeight(), -1);
    EXPECT_FALSE(animation->getCurrentFrame());
    EXPECT_FALSE(animation->nextFrame());
    EXPECT_EQ(animation->getTypeName(), "movie");
    EXPECT_FALSE(animation->isEmpty());
    EXPECT_TRUE(near(pixel(painted(*animation), 32, 18), wxColour(0, 160, 0)));

    // Fit modes outside 0 .. 2 paint nothing.
    for (std::int32_t fit : {-1, 3}) {
        make(false, 0, fit);
        // Tolerance 0 against the white background shows that not even a trace of the poster was
        // painted.
        EXPECT_TRUE(near(pixel(painted(*animation), 32, 18), wxColour(255, 255, 255), 0)) << fit;
    }

    // A clone is a default animation, not a copy.
    const orvo::P<graphics::animation::IAnimation> instance = animation->newInstance();
    auto* clone = orvo::dynamicCast<CMovieAnimation>(instance.get());
    ASSERT_TRUE(clone);
    // The original was made with a maximum width of 320 and a poster; the new instance has 400 and
    // no first frame.
    EXPECT_EQ(clone->getMaxWidth(), 400);
    EXPECT_EQ(clone->getScreenType(), 1);
    EXPECT_FALSE(clone->getFirstFrame());

    wxXmlNode node(wxXML_ELEMENT_NODE, "animation");
    animation->writeXml(&node, nullptr);
    EXPECT_EQ(node.GetAttribute("max-width"), "320");
    // AddAttribute only appends, and a lookup returns the first match, so the old value has to go
    // before the new one can be read.
    node.DeleteAttribute("max-width");
    node.AddAttribute("max-width", "77");
    clone->readXml(&node, nullptr);
    EXPECT_EQ(clone->getMaxWidth(), 77);
}

TEST_F(MovieAnimation, StartsOnAWorkerAndDeliversSwizzledFrames)
{
    // File-based here, unlike the other tests; the frame drop of 0.5 checked below is 0 in the
    // start time test, which passes false.
    make(true);
    animation->start();
    // start() returns before the worker has its extractor, so the values recorded by the source
    // may only be read after this wait.
    ASSERT_TRUE(waitUntil([&] { return animation->isRunning(); }));
    EXPECT_EQ(source->contextKind, 2);
    // The context holds the nested infile's XML under its id, while the settings carry the main
    // infile text unchanged.
    EXPECT_EQ(source->entries.count("movie42"), 1u);
    EXPECT_NE(source->entries["movie42"].find("<infile"), std::string::npos);
    EXPECT_TRUE(source->contextFlag);
    EXPECT_EQ(source->flag1, 1);
    EXPECT_EQ(source->flag2, 0);
    EXPECT_EQ(source->infile, "<infile/>");
    // By the time the animation counts as running, the extractor has received one message and has
    // been started exactly once.
    EXPECT_EQ(source->extractor->messages, 1);
    EXPECT_EQ(source->extractor->starts, 1);
    EXPECT_EQ(source->extractor->frameDrop, 0.5);
    EXPECT_EQ(animation->getWidth(), 32);
    EXPECT_EQ(animation->getHeight(), 18);

    // The first frame never sets the delay; two frames 0.04 s apart do.
    EXPECT_TRUE(animation->nextFrame());
    EXPECT_EQ(animation->getDelay(), 40);
    EXPECT_TRUE(animation->nextFrame());
    EXPECT_EQ(animation->getDelay(), 40);
    // The fake ignores rewind and its time simply runs on to 0.08, yet the delay must stay at 40.
    animation->rewind();
    EXPECT_TRUE(animation->nextFrame());
    EXPECT_EQ(animation->getDelay(), 40);

    // The fake's frames are pure red in B, G, R, A.
    const wxBitmap* frame = animation->getCurrentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetDepth(), 32);
    // Red survives with tolerance 0 only if the copy turns B, G, R, A into the bitmap's channel
    // order; swapped channels would show blue.
    EXPECT_TRUE(near(pixel(frame->ConvertToImage(), 5, 5), kRed, 0));
    EXPECT_TRUE(near(pixel(painted(*animation), 32, 18), kRed, 2));

    // Stopping drops the frame at once and brings the poster back, but the extractor may be closed
    // a little later, so that check is a wait.
    animation->stop();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_FALSE(animation->getCurrentFrame());
    EXPECT_TRUE(waitUntil([&] { return source->extractor->closes == 1; }));
    EXPECT_TRUE(near(pixel(painted(*animation), 32, 18), wxColour(0, 160, 0)));
}

TEST_F(MovieAnimation, StartTimeMovesTheExtractorFirst)
{
    make(false, 7.5);
    animation->start();
    ASSERT_TRUE(waitUntil([&] { return animation->isRunning(); }));
    // seekedTo starts at -1, so 7.5 proves the seek. The extractor is started twice here, against
    // once in the test without a start time.
    EXPECT_EQ(source->extractor->seekedTo, 7.5);
    EXPECT_EQ(source->extractor->starts, 2);
    EXPECT_EQ(source->extractor->frameDrop, 0);
}

TEST_F(MovieAnimation, FailingExtractionLeavesThePosterAndLogsTheError)
{
    const orvo::P<CRecordingLog> log = orvo::createObject<CRecordingLog>();
    setModelLog(log.get());
    source->fail = true;
    make();
    animation->start();
    // Both parts are needed: the request is counted before the source throws, so the count alone
    // could be reached while the worker is still busy.
    ASSERT_TRUE(waitUntil([&] { return source->requests == 1 && !animation->isExtracting(); }));
    EXPECT_FALSE(animation->isRunning());
    EXPECT_TRUE(near(pixel(painted(*animation), 32, 18), wxColour(0, 160, 0)));
    // The worker has to be finished before the log is read, so that the entry it writes is certain
    // to be there.
    EXPECT_TRUE(CWorkerThread::waitForAll(10000));
    {
        const std::lock_guard<std::mutex> guard(log->lock);
        ASSERT_EQ(log->lines.size(), 1u);
        // The exception thrown by the fake source does not leave the worker but ends up as this
        // one log entry.
        EXPECT_EQ(log->lines[0], "tovrin: movie animation: std::exception pErr->what(): no extractor today");
    }
    // The model must let go of the log before the local pointer ends with the test.
    setModelLog(nullptr);

    // A frame that cannot be copied stops the animation as well.
    source->fail = false;
    // The same animation is started again, which shows that a failed extraction does not block a
    // later one.
    animation->start();
    ASSERT_TRUE(waitUntil([&] { return animation->isRunning(); }));
    source->extractor->failLock = true;
    // lockFrame now throws; nextFrame must turn that into false and stop the animation instead of
    // passing the exception on.
    EXPECT_FALSE(animation->nextFrame());
    EXPECT_FALSE(animation->isRunning());
    EXPECT_TRUE(waitUntil([&] { return source->extractor->closes == 1; }));
}

TEST_F(MovieAnimation, StopBeforeTheExtractorArrivesKeepsItStopped)
{
    // The worker sleeps 300 ms inside the request, so the stop below comes before the extractor
    // has been returned.
    source->delayMillis = 300;
    make();
    animation->start();
    EXPECT_TRUE(animation->isExtracting());
    animation->stop();
    EXPECT_TRUE(CWorkerThread::waitForAll(10000));
    EXPECT_EQ(source->requests, 1);
    EXPECT_FALSE(animation->isRunning());
    // An extractor that arrives after the stop is closed without ever being started; otherwise it
    // would stay open with nobody left to stop it.
    EXPECT_EQ(source->extractor->closes, 1);
    EXPECT_EQ(source->extractor->starts, 0);
}

TEST_F(MovieAnimation, DestructionDuringAnExtractionIsSafe)
{
    source->delayMillis = 300;
    make();
    animation->start();
    // Drops the fixture's reference while the worker is still waiting in the source. The worker
    // must complete without the animation and close the extractor it receives.
    animation = nullptr;
    EXPECT_TRUE(CWorkerThread::waitForAll(10000));
    EXPECT_EQ(source->requests, 1);
    EXPECT_EQ(source->extractor->closes, 1);
    EXPECT_EQ(source->extractor->starts, 0);
}

// Against the real plug-in: a slideshow of a red and a blue picture.
class RealPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        // The path manager is shared by the whole process, so the folders set here for the plug-in
        // are reset to empty ones in TearDown.
        const orvo::P<CPathManager>& paths = getPathManager();
        paths->setFirstFolder(wxFileName::DirName(wxString::FromUTF8(vantel::test::filterFolder())));
        paths->setSecondFolder(wxFileName::DirName(wxString::FromUTF8(vantel::test::animationFolder())));
        paths->setThemeFolder(wxFileName::DirName(wxString::FromUTF8(vantel::test::themeFolder())));
    }
    void TearDown() override
    {
        // The workers have to end before the folders are cleared, as a running extraction may
        // still need them.
        EXPECT_TRUE(CWorkerThread::waitForAll(20000));
        getPathManager()->setFirstFolder(wxFileName());
        getPathManager()->setSecondFolder(wxFileName());
        getPathManager()->setThemeFolder(wxFileName());
    }

    // As a fixture member the folder is destroyed only after TearDown has waited for the workers
    // that read the pictures.
    testsupport::TempDir dir;
};

TEST_F(RealPlugin, SlideshowRendersMovingFramesInTheirColours)
{
    const std::string red = dir.file("red.png");
    const std::string blue = dir.file("blue.png");
    ASSERT_TRUE(vantel::test::writePng(
        red, 320, 180,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 0, g = 0, r = 255; }));
    ASSERT_TRUE(vantel::test::writePng(
        blue, 320, 180,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 255, g = 0, r = 0; }));
    // Red is placed at 0 and blue at 2, each 2 long, which together fill the show's duration of 4.
    // The colours over time therefore tell whether the frames really advance.
    const std::string text = vantel::test::InfileText()
                                 .picture(-100000, 0, 2, vantel::test::uriOf(red), "#000000")
                                 .picture(-99999, 2, 2, vantel::test::uriOf(blue), "#000000")
                                 .text(4);
    const orvo::P<CSlideshow> show = newSlideshow();
    show->vantelXml = wxString::FromUTF8("<vantel-xml>\n" + text + "\n</vantel-xml>\n");
    show->duration = 4;
    show->width = 1280;
    show->height = 720;
    // The infile is built from the XML and the sizes set above, so it comes after them and before
    // the image uses the show.
    ASSERT_TRUE(show->makeInfile(0));
    const orvo::P<CGraphicMovieImage> image = newMovieImage(show.get());
    const orvo::P<graphics::animation::IAnimation> animation = image->ensureAnimation(320, 180);
    animation->start();
    // A polled wait with a generous deadline; the first frame is expected
    // within 5 s on an idle machine.
    ASSERT_TRUE(waitUntil([&] { return animation->isRunning(); }, 60000));
    EXPECT_EQ(animation->getWidth(), 320);
    EXPECT_EQ(animation->getHeight(), 180);
    std::vector<wxColour> colours;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Only a call that delivers a new frame adds a sample, taken at the centre of the 320
            // x 180 picture. Eighty samples have to reach past the change at 2 s; at 25 frames a
            // second they would cover 3.2 s.
            if (animation->nextFrame()) {
                colours.push_back(pixel(animation->getCurrentFrame()->ConvertToImage(), 160, 90));
            }
            return colours.size() >= 80;
        },
        60000));
    // Only the first and last samples are compared, so whatever the change between the pictures
    // looks like does not matter. The tolerance of 30 leaves room for small colour shifts in
    // rendering.
    EXPECT_TRUE(near(colours.front(), kRed, 30));
    EXPECT_TRUE(near(colours.back(), wxColour(0, 0, 255), 30));
    disctest::saveScreenshot(animation->getCurrentFrame()->ConvertToImage(),
                             "disc_movie_animation_frame.png");
    // Stopped here so that the wait in TearDown does not meet an animation that is still running.
    animation->stop();
}

} // namespace
