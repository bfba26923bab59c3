/*
 * Drives a CVideoPlayerPreviewPanel in a real wx frame through loading, playing, pausing, seeking,
 * stopping and failing, and checks its state, frames and listener calls. The fixture builds frame
 * and panel for each test, and its helpers make a three-second show of two coloured pictures whose
 * pixels tell which one is on view. The panel calls back into Listener, which records positions
 * and may load the show from within play(). Timer steps arrive only while letToolkitWork runs
 * events, so waiting tests loop over it with a bound.
 */
#include "vantel/wx/preview/PreviewPanel.h"

#include "vantel/wx/preview/PreviewError.h"

#include "ShowFixtures.h"
#include "orvo/URI.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using vantel::wx::preview::CVideoPlayerPreviewPanel;
using vantel::wx::preview::CwxPreviewError;
using vantel::wx::preview::CwxPreviewPanel;

// Records what the panel reports. The load hook stands for the owner: it runs inside needsMovie,
// so a test can load a show in the middle of play().
struct Listener : vantel::wx::preview::IWXMoviePlayerListener {
    std::vector<double> positions;
    double duration = -1;
    int asked = 0;
    bool throwOnPosition = false;
    std::function<bool(CwxPreviewPanel*)> load;

    void onPosition(CwxPreviewPanel*, double position, double length) override
    {
        // Stored before the throw below, so a test can count the calls that failed as well.
        positions.push_back(position);
        duration = length;
        if (throwOnPosition)
            throw std::runtime_error("listener failed");
    }
    bool needsMovie(CwxPreviewPanel* panel) override
    {
        ++asked;
        // Without a hook the answer is false, meaning that no movie was supplied.
        return load ? load(panel) : false;
    }
};

struct Painter : vantel::wx::preview::IOverlayPainterListener {
    int painted = 0;
    // The bool adds 0 or 1, so paints made outside a paint handler are not counted.
    void paint(wxDC&, const wxRect&, bool fromPaintHandler) override { painted += fromPaintHandler; }
};

class PreviewPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "preview", wxDefaultPosition, wxSize(400, 300));
        // In two's complement -10 ends in 11110110, so bits 4 and 5, whose buttons the first test
        // looks for, are set while bits 0 and 3 are clear.
        panel = new CVideoPlayerPreviewPanel(frame, wxID_ANY, -10);
        panel->createControls(true);
        // The first test reads this border and the frame drop setting back, so a change here must
        // be made there too.
        panel->setBorderWidth(0);
        panel->setFrameDropEnabled(false);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(panel, 1, wxEXPAND);
        frame->SetSizer(row);
        frame->Show();
        frame->Layout();
        // Lets the show and layout events be handled before the test body touches the panel.
        testsupport::letToolkitWork();
    }
    void TearDown() override
    {
        // The panel goes with its parent frame. wx puts off deleting a top-level window until
        // events are processed, hence the toolkit turns that follow.
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }

    // Writes a PNG of one colour and returns its URI. The channels come in the order blue, green,
    // red. 64 x 36 has the same 16:9 shape as the 320 x 180 render size used by load().
    std::string picture(const char* name, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(vantel::test::writePng(
            path, 64, 36,
            [=](int, int, std::uint8_t& pb, std::uint8_t& pg, std::uint8_t& pr) { pb = b, pg = g, pr = r; }));
        return vantel::test::uriOf(path);
    }
    // Blue for 0..2 s, red for 1..3 s, crossfaded between 1 s and 2 s.
    wxString twoPictures()
    {
        // The second and third arguments are start and length in seconds: the red picture starts
        // at 1 and lasts 2, so the show ends at 3, the duration the tests expect.
        return wxString::FromUTF8(vantel::test::InfileText()
                                      .picture(-100000, 0, 2, picture("a.png", 200, 40, 40), "#000000")
                                      .picture(-99999, 1, 2, picture("b.png", 40, 40, 200), "#000000")
                                      .filter(0, 1, 1, "crossfade/crossfade.render")
                                      .text(3));
    }
    // Loads the show with an empty audio track list. The panel is playing when this returns, so
    // tests that need a still position pause it; a refused text comes out as an exception.
    void load(const wxString& video, double start = 0)
    {
        panel->loadFromInfileXml(video, "<infile><audiotracklist/></infile>", wxSize(320, 180),
                                 wxString::FromUTF8(vantel::test::filterFolder()),
                                 wxString::FromUTF8(vantel::test::animationFolder()), "", start);
    }

    // Destroyed only after TearDown has run, so the folder object outlasts the panel that shows
    // its pictures.
    testsupport::TempDir dir;
    wxFrame* frame = nullptr;
    CVideoPlayerPreviewPanel* panel = nullptr;
};

// The limits leave room around the painted values 200 and 40 for small rendering changes. Halfway
// through the crossfade both channels would be near 120, which passes neither this check nor
// reddish().
bool blueish(const wxColour& c)
{
    return c.Blue() > 150 && c.Red() < 90;
}
bool reddish(const wxColour& c)
{
    return c.Red() > 150 && c.Blue() < 90;
}
// Samples halfway across but a third of the way down: pixel (160, 60) of a 320 x 180 frame. The
// image must be valid, so callers check IsOk first.
wxColour centre(const wxImage& image)
{
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 3;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(PreviewPanel, KeepsItsSetUpAndStartsStopped)
{
    Listener listener;
    Painter painter;
    panel->setPlayerListener(&listener);
    panel->setOverlayPainterListener(&painter);
    panel->setBufferCapacity(8);
    panel->setAspectRatio(16.0 / 9.0);
    panel->setOverlayAlwaysShown(false);
    EXPECT_EQ(panel->getControlFlags(), -10);
    EXPECT_EQ(panel->getPlayerListener(), &listener);
    EXPECT_EQ(panel->getOverlayPainterListener(), &painter);
    EXPECT_EQ(panel->getBufferCapacity(), 8);
    EXPECT_DOUBLE_EQ(panel->getAspectRatio(), 16.0 / 9.0);
    EXPECT_EQ(panel->getBorderWidth(), 0);
    EXPECT_FALSE(panel->isFrameDropEnabled());
    EXPECT_FALSE(panel->isOverlayAlwaysShown());
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_FALSE(panel->isPaused());
    // Flags -10: play and pause (bit 4) and stop (bit 5) shown.
    ASSERT_NE(panel->getStopButton(), nullptr);
    EXPECT_TRUE(panel->getStopButton()->IsShown());
    EXPECT_TRUE(panel->getPlayButton()->IsShown());
    // Refresh only marks the window as dirty; Update has the paint handled at once, which is what
    // reaches the overlay painter.
    panel->Refresh();
    panel->Update();
    testsupport::letToolkitWork(5);
    EXPECT_GT(painter.painted, 0);

    // Play with nothing loaded asks the listener once and stays stopped.
    panel->play();
    // This listener has no load hook, so needsMovie answers false and there is nothing to start a
    // timer for.
    EXPECT_EQ(listener.asked, 1);
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(panel->isTimerRunning());
}

TEST_F(PreviewPanel, ShowsTheFrameAtItsPositionAndKeepsWhatItWasGiven)
{
    const wxString video = twoPictures();
    // 2.5 s lies behind the crossfade, which ends at 2 s, so the frame is purely red.
    load(video, 2.5);
    EXPECT_EQ(panel->getVideoInfileText(), video);
    EXPECT_EQ(panel->getAudioInfileText(), "<infile><audiotracklist/></infile>");
    EXPECT_EQ(panel->getRenderSize(), wxSize(320, 180));
    EXPECT_EQ(panel->getFilterFolder(), wxString::FromUTF8(vantel::test::filterFolder()));
    EXPECT_EQ(panel->getAnimationsFolder(), wxString::FromUTF8(vantel::test::animationFolder()));
    EXPECT_DOUBLE_EQ(panel->getStartPosition(), 2.5);
    EXPECT_NEAR(panel->getDuration(), 3, 0.05);
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_TRUE(panel->getLastError().empty()) << panel->getLastError();
    // The frame and position checks below need a picture that stands still.
    panel->pause();
    EXPECT_TRUE(panel->isPaused());

    // At 2.5 s the red picture, at 0.5 s the blue one, in the frame and on
    // the screen.
    ASSERT_TRUE(panel->getFrame().IsOk());
    EXPECT_EQ(panel->getFrame().GetSize(), wxSize(320, 180));
    EXPECT_TRUE(reddish(centre(panel->getFrame().ConvertToImage())));
    // 0.5 s lies before the crossfade starts at 1 s, so no red is mixed in.
    panel->seek(0.5);
    EXPECT_DOUBLE_EQ(panel->getPosition(), 0.5);
    EXPECT_TRUE(blueish(centre(panel->getFrame().ConvertToImage())));
    const wxImage shown = testsupport::grabWindow(panel);
    ASSERT_TRUE(shown.IsOk());
    EXPECT_TRUE(blueish(centre(shown)));
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "preview_panel_frame.png");

    // Seeking is clamped to the show.
    panel->seek(-4);
    EXPECT_DOUBLE_EQ(panel->getPosition(), 0);
    panel->seek(99);
    EXPECT_NEAR(panel->getPosition(), 3, 0.05);

    // A start outside the show starts at the beginning.
    load(video, 7);
    // Differs from seek, which takes 99 to the end: a start of 7 in a show of 3 s falls back to 0.
    EXPECT_DOUBLE_EQ(panel->getPosition(), 0);
}

// Walks through the states in order: stopped, playing, paused, resumed, stopped by hand, then
// played to the end. The count of needsMovie calls shows that only play from stopped asks the
// owner.
TEST_F(PreviewPanel, PlayStepsThePositionAndTellsTheListener)
{
    Listener listener;
    panel->setPlayerListener(&listener);
    // The owner loads the show when asked, as the main frame does.
    listener.load = [&](CwxPreviewPanel*) {
        load(twoPictures());
        return true;
    };
    panel->play();
    // The hook has run by the time play() returns, so the state can be checked without a toolkit
    // turn.
    EXPECT_EQ(listener.asked, 1);
    ASSERT_TRUE(panel->isPlaying());
    EXPECT_TRUE(panel->isTimerRunning());
    EXPECT_FALSE(panel->getPlayButton()->IsShown());
    EXPECT_TRUE(panel->getPauseButton()->IsShown());

    // The timer steps the position forward.
    for (int i = 0; i < 500 && listener.positions.size() < 3; ++i)
        testsupport::letToolkitWork(1);
    // The wait above also ends after 500 turns without enough reports, so the count has to be
    // asserted before the positions are compared.
    ASSERT_GE(listener.positions.size(), 3u);
    for (std::size_t i = 1; i < listener.positions.size(); ++i)
        EXPECT_GT(listener.positions[i], listener.positions[i - 1]);
    EXPECT_NEAR(listener.duration, 3, 0.05);

    panel->pause();
    EXPECT_TRUE(panel->isPaused());
    EXPECT_FALSE(panel->isTimerRunning());
    const double paused = panel->getPosition();
    // A step while paused must leave the position alone.
    panel->step();
    EXPECT_DOUBLE_EQ(panel->getPosition(), paused);
    // Resuming asks nothing.
    panel->play();
    EXPECT_EQ(listener.asked, 1);
    EXPECT_TRUE(panel->isPlaying());

    panel->stop();
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(panel->isTimerRunning());
    EXPECT_DOUBLE_EQ(panel->getPosition(), 0);
    // Stopping reports the return to 0 to the listener too.
    EXPECT_DOUBLE_EQ(listener.positions.back(), 0);
    EXPECT_TRUE(panel->getPlayButton()->IsShown());
    EXPECT_FALSE(panel->getPauseButton()->IsShown());

    // Play from stopped asks the owner again; steps up to the end stop.
    listener.load = [&](CwxPreviewPanel*) {
        load(twoPictures(), 2.9);
        return true;
    };
    panel->play();
    EXPECT_EQ(listener.asked, 2);
    // Steps are made by hand from 2.9 s, so only about 0.1 s is left; ten steps without reaching
    // the end fail the test.
    for (int i = 0; i < 10 && !panel->isStopped(); ++i)
        panel->step();
    EXPECT_TRUE(panel->isStopped());
    // Running out reports the end as the last position, whereas stop() above reported 0.
    EXPECT_NEAR(listener.positions.back(), 3, 0.05);
}

TEST_F(PreviewPanel, FailuresAreReportedAndTheTimerLives)
{
    // A text the renderer refuses: a clear error, nothing loaded.
    try {
        load("<infile><videotracklist");
        // FAIL leaves the test function, so the checks below run only after the expected
        // exception.
        FAIL() << "a broken infile was taken";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), CwxPreviewError::kVantelError);
        EXPECT_FALSE(std::string(error.what()).empty());
    }
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(panel->hasMovie());
    // The refused text is still kept as the panel's infile text.
    EXPECT_EQ(panel->getVideoInfileText(), "<infile><videotracklist");

    // A listener that throws on every step: reported, the timer keeps going.
    Listener listener;
    load(twoPictures());
    // Set after loading, so the listener hears only what follows.
    panel->setPlayerListener(&listener);
    listener.throwOnPosition = true;
    for (int i = 0; i < 500 && listener.positions.size() < 2; ++i)
        testsupport::letToolkitWork(1);
    // A second report proves that the timer survived the first exception.
    EXPECT_GE(listener.positions.size(), 2u);
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_TRUE(panel->isTimerRunning());
    EXPECT_EQ(panel->getLastError(), "listener failed");
    // The panel is still playing, so the local listener is detached before it goes out of scope.
    panel->setPlayerListener(nullptr);
}

TEST_F(PreviewPanel, ASoundFileShowsItsNameAndPlays)
{
    const orvo::CURI uri(orvo::String(u"file:///music/Song%20One.mp3"));
    panel->loadFromInfileNode(uri, 95.7);
    // The name is the last part of the URI's path with %20 decoded to a space.
    EXPECT_EQ(panel->getStatusText(), "Song One.mp3");
    EXPECT_DOUBLE_EQ(panel->getDuration(), 95.7);
    EXPECT_TRUE(panel->getVideoInfileText().empty());
    EXPECT_TRUE(panel->isPlaying());
    panel->step();
    EXPECT_GT(panel->getPosition(), 0);
    panel->stop();
    EXPECT_TRUE(panel->isStopped());
}

} // namespace
