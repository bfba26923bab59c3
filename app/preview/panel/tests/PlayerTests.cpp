// The preview panels in a real window under Xvfb, driven deterministically:
// the fake clock (whose sleeps move it), the fake sound device (played while
// open, unpaused and fed, as the clock moves) and fake extractors (numbered
// frames of known colours, a tone). The player thread runs step by step on
// the test's thread, except where a test needs it on its own.

#include "PlayerFakes.h"

#include "halv/MediaSystem.h"
#include "halv/PreviewServices.h"
#include "vantel/wx/preview/BufferedExtractorListener.h"
#include "vantel/wx/preview/ControlEvent.h"
#include "vantel/wx/preview/ControlOverlay.h"
#include "vantel/wx/preview/HoverImageControl.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/SliderControl.h"
#include "vantel/wx/preview/StaticImageControl.h"
#include "vantel/wx/preview/TickCount.h"
#include "vantel/wx/preview/TimeControl.h"
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace vantel::wx::preview;
using playertest::FakeAudio;
using playertest::FakeDevice;
using playertest::FakeSystem;
using playertest::FakeVideo;

// The window of a 320 x 180 picture with the default border of 8.
const wxSize kPanelSize(336, 196);

// Stands in for the panel's owner. It keeps the positions it is told and counts how often a movie
// is asked for, so that a test can tell a play that asks from one that only resumes. It agrees to
// each request, and a test that wants a movie to arrive fills `load`, which is called inside the
// request.
struct Listener : IWXMoviePlayerListener {
    void onPosition(CwxPreviewPanel*, double position, double) override { positions.push_back(position); }
    bool needsMovie(CwxPreviewPanel* panel) override
    {
        ++asked;
        if (load)
            load(panel);
        return true;
    }
    std::vector<double> positions;
    int asked = 0;
    // While this is empty a request is only counted and the panel gets no extractors.
    std::function<void(CwxPreviewPanel*)> load;
};

// The panel's drawing steps, for the fade's alphas.
class ExposedPlayer : public CVideoPlayerPreviewPanel {
public:
    using CVideoPlayerPreviewPanel::CVideoPlayerPreviewPanel;
    using CVideoPlayerPreviewPanel::drawOverlay;
    // The player thread calls the panel's virtual functions: it ends before
    // the most derived part goes, as in the program's own panel.
    ~ExposedPlayer() override
    {
        // A destructor is noexcept by default, so an exception that left it would end the whole
        // test program. Whatever ending the thread throws is therefore dropped here.
        try {
            endPlayerThread();
        } catch (...) {
        }
    }
};

// One panel in its frame, over the fake clock and device.
class Rig {
public:
    // The clock, the sleep and the media system are replaced before the panel is built, so nothing
    // in the panel runs on the real ones. `playerFlags` counts only together with `player`;
    // otherwise the plain panel is built and the flags are ignored.
    explicit Rig(std::int32_t playerFlags = 0, bool player = false)
    {
        halv::previewSkinManager()->setSkinPath(wxFileName::DirName(VELMORA_PREVIEW_SKIN_DIR));
        // Both setters hand back what was in place before, which the destructor puts back for the
        // next test.
        m_ticks = setTickSource(&testsupport::FakeClock::millis);
        m_sleep = setSleepFunction(&playertest::fakeSleep);
        playertest::sleepingClock = &clock;
        halv::setMediaSystem(system);
        frame = new wxFrame(nullptr, wxID_ANY, "player");
        frame->SetClientSize(kPanelSize);
        if (player)
            panel = new ExposedPlayer(frame, wxID_ANY, playerFlags);
        else
            panel = new CwxPreviewPanel(frame, wxID_ANY);
        // Set before anything can play, so that the panel moves on only when `steps` is called. A
        // test that needs the real thread switches this off again.
        panel->setManualPlayerThread(true);
        frame->Show();
        resize(kPanelSize);
    }
    // A top-level window's Destroy only queues the deletion, so the toolkit gets a turn to carry
    // it out. The fakes are taken away after that, because a panel still alive would otherwise go
    // back to the real clock and sleep while it shuts down.
    ~Rig()
    {
        frame->Destroy();
        testsupport::letToolkitWork(2);
        halv::setMediaSystem(nullptr);
        playertest::sleepingClock = nullptr;
        setSleepFunction(m_sleep);
        setTickSource(m_ticks);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Valid only for a Rig built with `player` set, since the cast is not checked.
    ExposedPlayer* player() const { return static_cast<ExposedPlayer*>(panel); }
    FakeDevice& device() const { return *system->device; }

    void resize(const wxSize& size)
    {
        panel->SetSize(size);
        // The size event is sent by hand so that the layout is done when this returns, and does
        // not depend on when the toolkit delivers its own.
        wxSizeEvent event(size);
        event.SetEventObject(panel);
        panel->ProcessWindowEvent(event);
    }
    // The extractors given, played from `start`.
    void load(const orvo::P<FakeVideo>& v, const orvo::P<FakeAudio>& a, double start = 0)
    {
        // The Rig keeps its own references, so a test can still read seeks, rewinds and dropped
        // frames from the fakes after the panel has finished with them.
        video = v;
        audio = a;
        panel->createExtractors(nullptr, v.get(), a.get(), wxSize(-1, -1), "", "", "", start, true);
    }
    // Ten seconds of both, playing with a full frame buffer.
    void loadPlaying(int frames = 250, double seconds = 10)
    {
        // The pictures run at 25 a second, so the default 250 frames last as long as the 10
        // seconds of sound. Tests that want one to end first pass unequal numbers.
        load(orvo::createObject<FakeVideo>(frames), orvo::createObject<FakeAudio>(seconds));
        // A full buffer ends the buffering at once. Without this report the panel would go on
        // buffering until its two seconds are over.
        report(6, 6);
    }
    // Plays the renderer's part: `filled` of `capacity` frames are ready.
    void report(int filled, int capacity) { panel->getFrameBufferListener()->report(0, filled, capacity); }
    // Runs the loop's body on the calling thread. What the steps hand to the GUI thread is
    // delivered once, after the last step, so a test that must see the effect of each step calls
    // this with 1 in a loop of its own.
    void steps(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            panel->stepPlayerThread();
        deliver();
    }
    // What the player thread handed to the GUI thread.
    static void deliver() { wxTheApp->ProcessPendingEvents(); }
    // The event goes straight to the panel's handlers, and the events these post are delivered
    // before it returns, so the effect of a press can be checked on the next line. Points are in
    // window coordinates and so include the border of 8.
    void mouse(wxEventType type, const wxPoint& at = wxPoint(100, 100))
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(panel);
        panel->ProcessWindowEvent(event);
        deliver();
    }

    // The destructor's body has the panel deleted before these members go, so the clock, the
    // device and the listener outlive the panel that points at them.
    testsupport::FakeClock clock;
    orvo::P<FakeSystem> system = orvo::createObject<FakeSystem>();
    wxFrame* frame = nullptr;
    CwxPreviewPanel* panel = nullptr;
    orvo::P<FakeVideo> video;
    orvo::P<FakeAudio> audio;
    Listener listener;

private:
    TickSource m_ticks = nullptr;
    SleepFunction m_sleep = nullptr;
};

// Coordinates count from the window's corner, border included. A failed grab gives a colour that
// is not set.
wxColour pixelAt(wxWindow* window, int x, int y)
{
    const wxImage shot = testsupport::grabWindow(window);
    return shot.IsOk() ? wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)) : wxColour();
}

// The alpha the controls draw where only the bottom strip lies (its left
// end), on a transparent picture of the area.
int drawnAlpha(ExposedPlayer* player)
{
    wxImage blank(320, 180, true);
    blank.SetAlpha();
    // SetAlpha without data only makes room for the channel, so its 320 * 180 bytes, one a pixel,
    // have to be cleared before anything is drawn over them.
    std::memset(blank.GetAlpha(), 0, 320 * 180);
    wxBitmap target(blank, 32);
    {
        // The block ends the memory DC first: a bitmap should not be read while it is still
        // selected into one.
        wxMemoryDC dc(target);
        player->drawOverlay(dc, wxRect(0, 0, 320, 180));
    }
    return target.ConvertToImage().GetAlpha(2, 178);
}

// One row of the table. The name becomes the trace of a failure, and `run` gets a Rig of its own,
// so rows can't influence each other and their order is free.
struct Case {
    const char* name;
    std::function<void(Rig&)> run;
};

// The panel's states, its buffering, quality drop, notifications and idle
// thread, one case a row.
TEST(PreviewPlayer, StatesAndTheirEdges)
{
    const Case cases[] = {
        {"a fresh panel has neither signal and does not play before a stop",
         [](Rig& r) {
             // Play acts on a stopped or paused panel only. This one is neither, so the first play
             // does not even ask the listener; after close has stopped it, the same call asks
             // once.
             EXPECT_FALSE(r.panel->isStopped());
             EXPECT_FALSE(r.panel->isPaused());
             r.panel->setPlayerListener(&r.listener);
             r.panel->play();
             EXPECT_EQ(r.listener.asked, 0);
             EXPECT_FALSE(r.panel->hasPlayerThread());
             r.panel->close(true);
             EXPECT_TRUE(r.panel->isStopped());
             r.panel->play();
             EXPECT_EQ(r.listener.asked, 1);
         }},
        {"a seek beyond duration - 2 lands there",
         [](Rig& r) {
             r.loadPlaying();
             r.steps();
             // The show lasts 10 s, so the latest target is 10 - 2 = 8, and 20 is cut down to it.
             // Pictures and sound must get the same target, or they would run apart.
             r.panel->seek(20);
             EXPECT_DOUBLE_EQ(r.panel->getClockOffset(), 8);
             EXPECT_EQ(r.video->seeks, std::vector<double>{8});
             EXPECT_EQ(r.audio->seeks, std::vector<double>{8});
             r.report(0, 6); // the renderer's report after a seek
             EXPECT_TRUE(r.panel->isBuffering());
         }},
        {"a seek while stopped or paused does nothing",
         [](Rig& r) {
             r.loadPlaying();
             // One seek is tried paused and one stopped, and neither may reach the extractor or
             // move the clock's offset.
             r.panel->pause();
             r.panel->seek(3);
             r.panel->stop();
             r.panel->seek(3);
             EXPECT_TRUE(r.video->seeks.empty());
             EXPECT_DOUBLE_EQ(r.panel->getClockOffset(), 0);
         }},
        {"play while playing does nothing; while paused it resumes without asking",
         [](Rig& r) {
             r.loadPlaying();
             r.panel->setPlayerListener(&r.listener);
             const int opens = r.device().opens;
             r.panel->play();
             EXPECT_EQ(r.device().opens, opens);
             r.panel->pause();
             EXPECT_TRUE(r.device().isPaused());
             r.panel->play();
             EXPECT_TRUE(r.panel->isPlaying());
             EXPECT_FALSE(r.device().isPaused());
             EXPECT_EQ(r.listener.asked, 0);
         }},
        {"stop twice: the second does nothing",
         [](Rig& r) {
             r.loadPlaying();
             r.panel->stop();
             // Counted after the first stop, so only what the second one adds would show.
             const int closes = r.device().closes;
             const int rewinds = r.video->rewinds;
             r.panel->stop();
             EXPECT_EQ(r.device().closes, closes);
             EXPECT_EQ(r.video->rewinds, rewinds);
             EXPECT_TRUE(r.panel->hasPlayerThread()) << "the thread runs on, stopped";
         }},
        {"the end of the frames stops and shows the background; the next play asks again",
         [](Rig& r) {
             // Ten frames last 0.4 s while the sound has 10 s, so the pictures run out first.
             // Twelve steps cover the ten frames and the meeting with their end.
             r.loadPlaying(10, 10);
             r.steps(12);
             EXPECT_TRUE(r.panel->isStopped());
             EXPECT_EQ(r.video->rewinds, 1);
             r.steps();
             // The middle of the 336 x 196 window, (336 / 2, 196 / 2). The fake frames have red
             // 200 and green 100, so this pair of values would mean that a frame is still shown.
             const wxColour middle = pixelAt(r.panel, 168, 98);
             EXPECT_FALSE(middle.Red() == 200 && middle.Green() == 100) << "no frame is shown";
             r.panel->setPlayerListener(&r.listener);
             r.panel->play();
             EXPECT_EQ(r.listener.asked, 1);
         }},
        {"a frame of 640 x 480 in 320 x 180 is drawn as 240 x 180 at (40, 0)",
         [](Rig& r) {
             // The smaller scale wins: 320 / 640 is 0.5 and 180 / 480 is 0.375, which gives 240 x
             // 180. The 80 columns left over are shared, hence the 40 on the left.
             r.load(orvo::createObject<FakeVideo>(250, 640, 480), orvo::createObject<FakeAudio>(10));
             r.report(6, 6);
             r.steps(2);
             EXPECT_EQ(r.panel->getFrameRect(), wxRect(40, 0, 240, 180));
             // The border of 8, the bar of 40 and 2 more put this point just inside the frame's
             // left edge; the point at 8 + 20 below lies in the middle of the bar.
             const wxColour inside = pixelAt(r.panel, 8 + 40 + 2, 8 + 90);
             EXPECT_EQ(inside.Red(), 200);
             EXPECT_EQ(inside.Green(), 100);
             const wxColour bar = pixelAt(r.panel, 8 + 20, 8 + 90);
             EXPECT_EQ(bar.Red() + bar.Green() + bar.Blue(), 0) << "black beside the fitted frame";
         }},
        {"(1, 10) starts buffering and pauses the sound; (7, 10) keeps it; (8, 10) ends it",
         [](Rig& r) {
             r.loadPlaying();
             r.steps(3);
             EXPECT_FALSE(r.panel->isBuffering());
             // Starting and ending have separate limits, so a level between them, such as 7 of 10,
             // leaves the state as it is and the sound does not flicker on and off.
             r.report(1, 10);
             r.steps();
             EXPECT_TRUE(r.panel->isBuffering());
             EXPECT_TRUE(r.device().isPaused());
             r.report(7, 10);
             EXPECT_TRUE(r.panel->isBuffering());
             // No step is run between this report and the checks, so the report itself ends the
             // buffering and lets the sound go on.
             r.report(8, 10);
             EXPECT_FALSE(r.panel->isBuffering());
             EXPECT_FALSE(r.device().isPaused());
         }},
        {"without frame drop a lagging picture only switches bilinear scaling off",
         [](Rig& r) {
             r.loadPlaying();
             r.steps();
             EXPECT_TRUE(r.panel->isBilinearScaling());
             // The sound is now a second ahead of the picture, so the frames come late.
             r.device().lead = 1.0;
             for (int i = 0; i < 30; ++i) {
                 r.clock.advance(1000);
                 r.steps();
             }
             EXPECT_FALSE(r.panel->isBilinearScaling());
             EXPECT_DOUBLE_EQ(r.panel->getFrameDropRatio(), 0);
             EXPECT_TRUE(r.video->frameDrops.empty());
         }},
        {"with frame drop the ratio climbs 0.1 ... 0.6 at 4000 ms steps and no further",
         [](Rig& r) {
             r.panel->setFrameDropEnabled(true);
             r.loadPlaying();
             r.steps();
             r.device().lead = 1.0;
             std::vector<std::pair<double, std::int64_t>> changes;
             // Six changes more than 4000 ms apart fit well into these 60 rounds of a second or
             // more, and the rounds left over would show a seventh if there were one.
             for (int i = 0; i < 60; ++i) {
                 r.clock.advance(1000);
                 r.steps();
                 const double ratio = r.panel->getFrameDropRatio();
                 // The first entry is made when the ratio leaves 0, later ones only when it
                 // differs from the last one kept, so each level is listed once with the time it
                 // was first seen.
                 if (changes.empty() ? ratio > 0 : ratio != changes.back().first)
                     changes.emplace_back(ratio, r.clock.now());
             }
             ASSERT_EQ(changes.size(), 6u);
             for (std::size_t i = 0; i < changes.size(); ++i) {
                 EXPECT_NEAR(changes[i].first, 0.1 * double(i + 1), 1e-9);
                 if (i > 0) {
                     EXPECT_GT(changes[i].second - changes[i - 1].second, 4000);
                 }
             }
             EXPECT_NEAR(r.video->frameDrops.back(), 0.6, 1e-9);
         }},
        {"position notifications come at most every 500 ms and only while the sound is open",
         [](Rig& r) {
             // A stopped panel with a closed device: thirty steps pass without a single position.
             r.panel->close(true);
             r.panel->setPlayerListener(&r.listener);
             r.steps(30);
             EXPECT_FALSE(r.device().isOpen());
             EXPECT_TRUE(r.listener.positions.empty());
             // The listener is taken off while the movie is loaded, so that only positions from
             // the hundred steps below are counted.
             r.panel->setPlayerListener(nullptr);
             r.loadPlaying();
             r.panel->setPlayerListener(&r.listener);
             // A step shows one frame of 40 ms, so 100 steps make 4 s, and one notification per
             // 500 ms gives 8 at most.
             r.steps(100); // 4 s of show
             ASSERT_GE(r.listener.positions.size(), 7u);
             EXPECT_LE(r.listener.positions.size(), 8u);
             for (std::size_t i = 1; i < r.listener.positions.size(); ++i)
                 EXPECT_GT(r.listener.positions[i] - r.listener.positions[i - 1], 0.5 - 0.04);
         }},
        {"the idle thread ends 2000 ms after leaving; entering again keeps it",
         [](Rig& r) {
             r.panel->close(true);
             // Entering starts the thread although nothing plays. Leaving does not end it but
             // starts the timer, and coming back in time stops the timer and keeps the thread.
             r.mouse(wxEVT_ENTER_WINDOW);
             EXPECT_TRUE(r.panel->hasPlayerThread());
             r.mouse(wxEVT_LEAVE_WINDOW);
             EXPECT_TRUE(r.panel->isIdleTimerRunning());
             EXPECT_EQ(r.panel->getIdleTimerInterval(), 2000);
             r.mouse(wxEVT_ENTER_WINDOW);
             EXPECT_FALSE(r.panel->isIdleTimerRunning());
             EXPECT_TRUE(r.panel->hasPlayerThread());
             r.mouse(wxEVT_LEAVE_WINDOW);
             // A wxTimer runs on real time, which the fake clock can't move, so its expiry is sent
             // by hand. The event takes its id from this timer, and that id leads it to the
             // panel's handler.
             wxTimer timer(r.panel, CwxPreviewPanel::kIdleTimerId);
             timer.Start(CwxPreviewPanel::kIdleMilliseconds);
             wxTimerEvent expired(timer);
             timer.Stop();
             r.panel->ProcessWindowEvent(expired);
             EXPECT_FALSE(r.panel->hasPlayerThread());
             EXPECT_FALSE(r.panel->isIdleTimerRunning());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.run(rig);
    }
}

TEST(PreviewPlayer, PacingWaitsForTheSoundAndNeverHoldsTheLockWhileItWaits)
{
    Rig r;
    r.loadPlaying();
    // Frame 0 is due at once. Frame 1 is due at 0.04 s, and as only sleeps move the clock, a step
    // that shows it must have slept for 40 ms or more.
    r.steps(); // frame 0 at 0 s
    // An early frame waits until the played position reaches it.
    std::int64_t before = r.clock.now();
    r.steps();
    EXPECT_EQ(r.video->current(), 1);
    EXPECT_GE(r.clock.now() - before, 40);
    EXPECT_GE(r.device().getPosition(), 0.04);
    // A late one shows at once.
    r.device().lead = 1.0;
    before = r.clock.now();
    r.steps();
    EXPECT_EQ(r.clock.now(), before);
    r.device().lead = 0;

    // A clock that stands still: the frame waits in slices, and a seek is
    // answered meanwhile and ends the wait.
    r.device().stalled = true;
    const std::int64_t stalledAt = r.clock.now();
    // A join can't be given a time limit, but a future can, so the end of the step is reported
    // through one.
    std::promise<void> stepped;
    std::future<void> steppedDone = stepped.get_future();
    std::thread player([&] {
        r.panel->stepPlayerThread();
        stepped.set_value();
    });
    // Real milliseconds pass here until the waiting step has moved the fake clock by 400. The
    // count keeps a step that never sleeps from hanging the test.
    for (int i = 0; i < 10000 && r.clock.now() - stalledAt < 400; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(r.clock.now() - stalledAt, 400) << "the frame waits for the sound";
    // The seek too runs on a thread of its own, so that a seek that blocks is noticed by the limit
    // below.
    auto seeking = std::async(std::launch::async, [&] { r.panel->seek(5); });
    // Failure guards only: a lock held while waiting would never answer.
    ASSERT_EQ(seeking.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(steppedDone.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    player.join();
    EXPECT_DOUBLE_EQ(r.panel->getClockOffset(), 5);
}

TEST(PreviewPlayer, AFailingLoopStopsShowsItsTextAndPlaysAgain)
{
    Rig r;
    r.load(orvo::createObject<FakeVideo>(250), orvo::createObject<FakeAudio>(10));
    r.report(6, 6);
    // The six steps reach past this frame, so the error arises inside the loop. The panel has to
    // catch it, end its thread, close the device and keep the text for display.
    r.video->failAt = 3;
    r.steps(6);
    EXPECT_TRUE(r.panel->isStopped());
    EXPECT_FALSE(r.panel->hasPlayerThread());
    EXPECT_FALSE(r.device().isOpen());
    EXPECT_TRUE(r.panel->getStatusText().Contains("the renderer broke")) << r.panel->getStatusText();
    // Fresh extractors are given from inside the request, so the play that asked goes on with
    // them, on a newly made thread.
    r.listener.load = [&](CwxPreviewPanel*) {
        r.load(orvo::createObject<FakeVideo>(250), orvo::createObject<FakeAudio>(10));
    };
    r.panel->setPlayerListener(&r.listener);
    r.panel->play();
    EXPECT_EQ(r.listener.asked, 1);
    EXPECT_TRUE(r.panel->isPlaying());
    EXPECT_TRUE(r.panel->hasPlayerThread());
}

TEST(PreviewPlayer, AShowShorterThanTwoSecondsSeeksToItsStart)
{
    Rig r;
    // Thirty frames last 1.2 s, and 1.2 - 2 would be a target of -0.8. It is raised to 0, and the
    // seek is still carried out.
    r.loadPlaying(30, 1.2);
    r.steps();
    r.panel->seek(1);
    EXPECT_DOUBLE_EQ(r.panel->getClockOffset(), 0);
    EXPECT_EQ(r.video->seeks, std::vector<double>{0});
}

TEST(PreviewPlayer, TheShorterSoundEndsTheMovieAndNothingQueuedPlaysOn)
{
    Rig r;
    r.loadPlaying(100, 2); // 4 s of pictures, 2 s of sound
    // The duration is the shorter of the two, here the sound's 2 s.
    EXPECT_DOUBLE_EQ(r.panel->getDuration(), 2);
    int steps = 0;
    for (; steps < 200 && !r.panel->isStopped(); ++steps)
        r.steps();
    EXPECT_TRUE(r.panel->isStopped());
    // Frame 50 is due at 50 * 0.04 = 2 s. Frames 0 to 50 take 51 steps, so the limit of 52 leaves
    // one to spare.
    EXPECT_EQ(r.video->current(), 50) << "the frame at 2 s ends it";
    EXPECT_LE(steps, 52);
    // Closing in on the end is not enough: sound already queued would play on, so the device must
    // have been reset and hold no bytes.
    EXPECT_GE(r.device().resets, 1);
    EXPECT_EQ(r.device().getBufferedByteCount(), 0);
}

TEST(PreviewPlayer, ARendererThatNeverReportsEndsBufferingAfterTwoSeconds)
{
    Rig r;
    r.load(orvo::createObject<FakeVideo>(250), orvo::createObject<FakeAudio>(10));
    // No report comes, so each step only waits for 40 ms. After 49 steps 1960 ms have gone by,
    // after two more 2040, which is past the limit of 2000.
    r.steps(49); // 1960 ms
    EXPECT_TRUE(r.panel->isBuffering());
    r.steps(2);
    EXPECT_FALSE(r.panel->isBuffering());
    EXPECT_TRUE(r.panel->isPlaying());
}

TEST(PreviewPlayer, EnteringWithoutAnAudioFormatShowsTheErrorInsteadOfThrowing)
{
    Rig r;
    r.loadPlaying();
    r.panel->close(false);
    // Entering starts the player thread, and that needs an audio format. With none on offer the
    // failure has to end as status text within the mouse handler, and no thread may be left
    // behind.
    r.device().setFormats({});
    r.mouse(wxEVT_LEAVE_WINDOW);
    r.mouse(wxEVT_ENTER_WINDOW);
    EXPECT_EQ(r.panel->getStatusText(), "Could not get audio format (preferred 44100/16/2) for wave device");
    EXPECT_FALSE(r.panel->hasPlayerThread());
}

// The real thread is used here, and as its timing differs, each of the five rounds may catch it at
// another point of its loop.
TEST(PreviewPlayer, APlayingPlayerIsDestroyedAfterItsThreadEnded)
{
    for (int round = 0; round < 5; ++round) {
        Rig r(-1, true);
        r.panel->setManualPlayerThread(false);
        r.player()->close(true);
        r.load(orvo::createObject<FakeVideo>(2500), orvo::createObject<FakeAudio>(100));
        r.report(6, 6);
        EXPECT_TRUE(r.panel->hasPlayerThread());
        // This reference keeps the control alive past the panel, so a count of 1 at the end means
        // that it is the last one.
        const orvo::P<CTimeControl> time = r.player()->getTimeControl();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Destroying a child window deletes it at once, so the pointer is cleared with it. The
        // Rig's destructor works on the frame alone and doesn't need the panel.
        r.panel->Destroy();
        r.panel = nullptr;
        testsupport::letToolkitWork(2);
        // The panel and its overlay let go of the control.
        EXPECT_EQ(time->getReferenceCount(), 1);
    }
}

TEST(PreviewPlayer, ControlsAreBuiltOnceAndAPressOwnsTheMouseUntilItEnds)
{
    Rig r(-1, true);
    r.player()->close(true);
    r.player()->close(true);
    // The second close must find the controls already there; if it built them again, the count
    // would be above nine.
    EXPECT_EQ(r.player()->getControlOverlay()->getControlCount(), 9u);

    const wxRect area(0, 0, 320, 180);
    const wxRect volume = r.player()->getVolumeControl()->controlRect(area);
    // Control rectangles are measured within the picture's area, mouse events within the window,
    // so the border of 8 is added to the middle of the slider.
    const wxPoint at = volume.GetPosition() + wxPoint(volume.width / 2, volume.height / 2) + wxPoint(8, 8);
    r.mouse(wxEVT_LEFT_DOWN, at);
    EXPECT_TRUE(r.player()->getVolumeControl()->isPressed());
    EXPECT_TRUE(r.panel->HasCapture());
    // Losing the capture must end the press just as a release does, or the slider would go on
    // following the pointer.
    wxMouseCaptureLostEvent lost(r.panel->GetId());
    lost.SetEventObject(r.panel);
    r.panel->ProcessWindowEvent(lost);
    EXPECT_FALSE(r.player()->getVolumeControl()->isPressed());
    // The event was made by hand, so the toolkit may still hold the real capture. It is let go
    // before the next press takes it again.
    if (r.panel->HasCapture())
        r.panel->ReleaseMouse();
    r.mouse(wxEVT_LEFT_DOWN, at);
    // The release lies outside the window. It reaches the panel only because the press holds the
    // mouse, and it must end the press all the same.
    r.mouse(wxEVT_LEFT_UP, wxPoint(-50, -50));
    EXPECT_FALSE(r.player()->getVolumeControl()->isPressed());
    EXPECT_FALSE(r.panel->HasCapture());
}

// --- The player panel's controls

struct Shown {
    bool strip, background, bigPlay, smallPlay, stop, pause, timeline, volume, time;
};

Shown shownControls(ExposedPlayer* p)
{
    // The values are filled in by position, so their order has to match the fields of `Shown`; all
    // are bool, and a swap would compile.
    return {p->getBottomStrip()->isVisible(),   p->getPlayerBackground()->isVisible(),
            p->getBigPlayButton()->isVisible(), p->getSmallPlayButton()->isVisible(),
            p->getStopButton()->isVisible(),    p->getPauseButton()->isVisible(),
            p->getTimeline()->isVisible(),      p->getVolumeControl()->isVisible(),
            p->getTimeControl()->isVisible()};
}

TEST(PreviewPlayerPanel, TheFlagsChooseTheControls)
{
    // A set bit allows a control. 0x78 has bits 0 to 2 clear and loses timeline, volume and time.
    // -9 has only bit 3 clear and loses the big play button; -10 has bit 0 clear as well and loses
    // the timeline too. Pause is hidden in each row because the panel is stopped.
    const struct {
        std::int32_t flags;
        Shown stopped;
    } cases[] = {
        {0x78, {true, true, true, true, true, false, false, false, false}},
        {-9, {true, true, false, true, true, false, true, true, true}},   // the music dialog's
        {-10, {true, true, false, true, true, false, false, true, true}}, // the main window's
        {0x7F, {true, true, true, true, true, false, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Rig r(c.flags, true);
        r.player()->close(true);
        const Shown s = shownControls(r.player());
        const Shown e = c.stopped;
        // `Shown` has no comparison of its own, so both sides are turned into lists in the same
        // order, which also lets a failure print them.
        EXPECT_EQ(std::vector<bool>({s.strip, s.background, s.bigPlay, s.smallPlay, s.stop, s.pause,
                                     s.timeline, s.volume, s.time}),
                  std::vector<bool>({e.strip, e.background, e.bigPlay, e.smallPlay, e.stop, e.pause,
                                     e.timeline, e.volume, e.time}));
        // The timeline and the time show 0 of 0 while stopped.
        r.steps();
        EXPECT_DOUBLE_EQ(r.player()->getTimeline()->getMaximum(), 0);
        EXPECT_DOUBLE_EQ(r.player()->getTimeControl()->getDuration(), 0);
    }
}

TEST(PreviewPlayerPanel, TheBigPlayButtonPlaysAndTheVolumeSliderSetsTheDevice)
{
    // One set of flags has bit 3, the big play button's, and the other does not; playing and
    // stopping must work alike with both.
    for (const std::int32_t flags : {0x7F, -10}) {
        SCOPED_TRACE(flags);
        Rig r(flags, true);
        ExposedPlayer* p = r.player();
        p->close(true);
        r.listener.load = [&](CwxPreviewPanel*) {
            r.load(orvo::createObject<FakeVideo>(250), orvo::createObject<FakeAudio>(10));
        };
        p->setPlayerListener(&r.listener);
        // A press on the big play button posts code 1.
        p->getBigPlayButton()->setVisible(true);
        const wxRect button = p->getBigPlayButton()->controlRect(wxRect(0, 0, 320, 180));
        r.mouse(wxEVT_LEFT_DOWN, button.GetPosition() + wxPoint(button.width / 2 + 8, button.height / 2 + 8));
        r.mouse(wxEVT_LEFT_UP, button.GetPosition() + wxPoint(button.width / 2 + 8, button.height / 2 + 8));
        EXPECT_EQ(r.listener.asked, 1);
        EXPECT_TRUE(p->isPlaying());
        EXPECT_FALSE(p->getBigPlayButton()->isVisible());
        EXPECT_FALSE(p->getSmallPlayButton()->isVisible());
        EXPECT_TRUE(p->getPauseButton()->isVisible());
        EXPECT_DOUBLE_EQ(p->getVolumeControl()->getValue(), 100);

        CwxControlEvent volume(p->getVolumeControl(), CwxControlEvent::kVolume);
        // The slider counts from 0 to 100 and the device from 0 to 1, so 70 becomes 0.7.
        volume.setValue(70);
        p->ProcessWindowEvent(volume);
        EXPECT_NEAR(r.device().getVolume(), 0.7, 1e-9);
        EXPECT_NEAR(p->getVolumeControl()->getValue(), 70, 1e-9);

        CwxControlEvent seek(p->getTimeline(), CwxControlEvent::kSeek);
        // 4 s lies below the limit of 10 - 2 = 8, so it is taken as it is, and the timeline shows
        // it without waiting for a step.
        seek.setValue(4);
        p->ProcessWindowEvent(seek);
        EXPECT_DOUBLE_EQ(p->getClockOffset(), 4);
        EXPECT_DOUBLE_EQ(p->getTimeline()->getValue(), 4);

        // ProcessWindowEvent returns false when no handler keeps the event, which is how a foreign
        // code goes on to others.
        CwxControlEvent other(nullptr, 9);
        EXPECT_FALSE(p->ProcessWindowEvent(other)) << "codes outside 1 to 5 pass on";

        CwxControlEvent stop(p->getStopButton(), CwxControlEvent::kStop);
        p->ProcessWindowEvent(stop);
        EXPECT_TRUE(p->isStopped());
        EXPECT_EQ(p->getBigPlayButton()->isVisible(), (flags & 8) != 0) << "bit 3 after a stop";
        EXPECT_TRUE(p->getSmallPlayButton()->isVisible());
        EXPECT_FALSE(p->getPauseButton()->isVisible());
    }
}

TEST(PreviewPlayerPanel, TheControlsFadeWithThePointerWhilePlaying)
{
    Rig r(0x7F, true);
    ExposedPlayer* p = r.player();
    p->close(true);
    // The strip's own alpha there, which a paint at full strength keeps.
    const int full = drawnAlpha(p);
    // The strip's own alpha must be above the half-way value of 127, or the checks below could not
    // tell the middle of the fade from its end.
    EXPECT_GT(full, 127) << "always shown by default";
    p->setOverlayAlwaysShown(false);
    EXPECT_EQ(drawnAlpha(p), full) << "at full strength while stopped";
    r.loadPlaying();
    // The fade takes 200 ms of the fake clock, counted from here. After 100 ms it is at half of
    // 255, cut to 127, and after 200 ms at full strength. Leaving runs the same way down to 0.
    r.mouse(wxEVT_ENTER_WINDOW);
    r.clock.advance(100);
    EXPECT_EQ(drawnAlpha(p), 127);
    r.clock.advance(100);
    EXPECT_EQ(drawnAlpha(p), full);
    r.mouse(wxEVT_LEAVE_WINDOW);
    r.clock.advance(100);
    EXPECT_EQ(drawnAlpha(p), 127);
    r.clock.advance(100);
    EXPECT_EQ(drawnAlpha(p), 0) << "nothing while playing after the fade";
    // A stop brings the controls back at once, even with the pointer outside.
    p->stop();
    EXPECT_EQ(drawnAlpha(p), full);
}

TEST(PreviewPlayerPanel, LayoutFollowsTheSkinsPictureSizes)
{
    const orvo::P<CSkinManager>& skin = halv::previewSkinManager();
    for (const wxSize inner : {wxSize(320, 180), wxSize(640, 360)}) {
        SCOPED_TRACE(inner.x);
        Rig r(-1, true);
        ExposedPlayer* p = r.player();
        p->close(true);
        // The border of 8 on each side adds 16 to both width and height.
        r.resize(inner + wxSize(16, 16));
        skin->setSkinPath(wxFileName::DirName(VELMORA_PREVIEW_SKIN_DIR));
        const int strip = skin->getBitmap("bottom_strip.png")->GetHeight();
        const wxSize panel = skin->getBitmap("bg_playerpanel.png")->GetSize();
        const int stop = skin->getBitmap("small_stop_button.png")->GetHeight();
        const int smallPlay = skin->getBitmap("small_play_button.png")->GetWidth();
        // The upper edge of the bottom strip. Controls in the strip are centred in its height and
        // then moved down by this much. The halves are whole-number divisions, so an odd pixel is
        // dropped.
        const int top = inner.y - strip;
        EXPECT_EQ(p->getBottomStrip()->getDisplaySize(), wxSize(inner.x, strip));
        const wxRealPoint background(0.5, (strip - panel.y) / 2 + top);
        EXPECT_EQ(p->getPlayerBackground()->getPosition(), background);
        EXPECT_EQ(p->getSmallPlayButton()->getPosition(), background);
        EXPECT_EQ(p->getPauseButton()->getPosition(), background);
        EXPECT_EQ(p->getStopButton()->getPosition(),
                  wxRealPoint((inner.x - smallPlay) / 2 - stop - 8, (strip - stop) / 2 + top));
        // The time stands 16 inside the left edge of the centred background picture.
        EXPECT_EQ(
            p->getTimeControl()->getPosition(),
            wxRealPoint((inner.x - panel.x) / 2 + 16, (strip - p->getTimeControl()->getSize().y) / 2 + top));
        const wxSize volume = p->getVolumeControl()->getSize();
        EXPECT_EQ(volume.x, 65);
        // (panel.x + inner.x) / 2 is the right edge of the centred background. The slider, 65
        // wide, ends 16 before it and sits 2 lower than the middle of the strip.
        EXPECT_EQ(p->getVolumeControl()->getPosition(),
                  wxRealPoint((panel.x + inner.x) / 2 - 65 - 16, (strip - volume.y) / 2 + top + 2));
        // A margin of 8 on both sides: 304 for a width of 320, 624 for 640. The bar also keeps 8
        // above the strip.
        EXPECT_EQ(p->getTimeline()->getBarWidth(), inner.x - 16);
        EXPECT_EQ(p->getTimeline()->getPosition(),
                  wxRealPoint(8, inner.y - p->getTimeline()->getSize().y - strip - 8));
    }
}

// Saves a picture for a person to look at. It fails only when nothing could be saved; the look
// itself is not compared. The size is 640 x 360 plus the border, and the toolkit gets time to
// paint before the grab.
TEST(PreviewPlayerPanel, Screenshot)
{
    Rig r(0x7F, true);
    r.frame->SetClientSize(656, 376);
    r.resize(wxSize(656, 376));
    r.player()->close(true);
    r.steps();
    testsupport::letToolkitWork(10);
    EXPECT_FALSE(testsupport::saveWindowGrab(r.panel, "preview_player_controls.png").empty());
}

} // namespace
