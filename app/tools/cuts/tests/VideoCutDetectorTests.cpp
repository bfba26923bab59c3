/*
 * Tests the cut detector on three levels: single comparisons of plain pictures, the search over
 * windows of made-up pictures, and the search over real clips. For the middle level FakeDetector
 * replaces the decoding, so run() still chooses the windows and judges the pictures while the test
 * sets the scene and reads back which windows were asked for. The clip tests use the real reader
 * on files from cutclips; they share one folder and one four-scene clip, made on first use, and
 * are skipped without the FFmpeg tool.
 */
#include "CutClips.h"
#include "VideoTestSupport.h"
#include "halv/Error.h"
#include "halv/VideoCutDetector.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using halv::CJUXVideo;
using halv::CVideoCutDetector;

// Matches the rate of the clips and of FakeDetector, so expected times can be given in pictures.
constexpr double kFrame = 1.0 / 25;

wxImage solid(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height, false);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

// Equal channels give the same difference in red, green and blue, so tests may look at just one of
// them.
wxImage grey(unsigned char level)
{
    return solid(8, 6, level, level, level);
}

// The search over pictures made from the time, each window fed through the
// detector's range listener as the reader does.
class FakeDetector : public CVideoCutDetector {
public:
    // By default the scene changes at 3.0: that picture is the first of the new scene and the one
    // at 2.96 the last of the old.
    std::function<wxImage(double)> picture = [](double t) { return grey(t < 3.0 ? 40 : 200); };
    // So late that the file has no end unless a test sets one.
    double fileEnd = 1e9;
    // Runs after the window is recorded but before run() gets it back, so a test can abort between
    // decoding and comparing.
    std::function<void()> afterWindow;
    struct Window {
        double from;
        double to;
        // Pictures the range listener accepted, which can be fewer than the window spans.
        std::size_t pictures;
    };
    std::vector<Window> windows;

protected:
    // Answers true when the window gave no picture, which ends the search.
    bool decodeWindow(const wxFileName&, CutImages& images, double t1, double t2) override
    {
        images.clear();
        // k is the picture number. The small tolerances keep a picture that lies on an edge
        // despite rounding, and both edges count: [0.6, 2.6] gives pictures 15 to 65, which is 51.
        // Windows that meet therefore both hold the picture at the shared edge.
        for (int k = int(std::ceil(t1 * 25 - 1e-6)); k * kFrame <= t2 + 1e-6 && k * kFrame <= fileEnd; ++k) {
            CJUXVideo::CRangeFrame frame(k * kFrame, picture(k * kFrame));
            bool stop = false;
            // The listener decides whether a picture is kept and, separately, whether the range
            // goes on, so both answers are obeyed.
            if (onBitmap(frame, stop))
                images.push_back(orvo::createObject<CCutImage>(frame.getTime(), frame.getImage()));
            if (stop)
                break;
        }
        windows.push_back({t1, t2, images.size()});
        if (afterWindow)
            afterWindow();
        return images.empty();
    }
};

// The file name is only a filler here, as FakeDetector ignores it.
double forward(FakeDetector& detector, double position, double from, double to,
               const CVideoCutDetector::CutList& cuts = {})
{
    return detector.run(wxFileName("clip.mp4"), cuts, position, from, to, 1);
}

double backward(FakeDetector& detector, double position, double from, double to,
                const CVideoCutDetector::CutList& cuts = {})
{
    return detector.run(wxFileName("clip.mp4"), cuts, position, from, to, -1);
}

TEST(CutDetectorCompare, AJumpIsACutOnlyOnceTheHistoryHoldsSixEntries)
{
    // k identical pairs, then one that differs: the average includes the
    // current vector, so the sixth comparison is the first that can be a cut.
    for (int k = 0; k <= 7; ++k) {
        auto detector = orvo::createObject<CVideoCutDetector>();
        for (int i = 0; i < k; ++i)
            EXPECT_FALSE(detector->compareFrames(grey(90), grey(90))) << "identical pictures, " << i;
        // With k zeros and one jump d the average is d / (k + 1), and d must exceed five times
        // that. For k = 4 this is d against d, no cut; for k = 5 it is d against 5d / 6, a cut.
        // The size of the jump does not matter, so one level is enough.
        EXPECT_EQ(detector->compareFrames(grey(90), grey(91)), k >= 5) << k << " identical pairs before";
    }
}

TEST(CutDetectorCompare, TheJumpMustExceedFiveTimesTheAverageStrictly)
{
    // Nine pairs differing by 3 levels, then 26 or 28: (10 - 5) x current
    // against 5 x 27 levels.
    for (const auto& [jump, cut] : std::vector<std::pair<int, bool>>{{26, false}, {28, true}}) {
        auto detector = orvo::createObject<CVideoCutDetector>();
        for (int i = 0; i < 9; ++i)
            ASSERT_FALSE(detector->compareFrames(grey(100), grey(103)));
        // The ten entries sum to 27 + 26 = 53, so five times the average is 26.5 and 26 falls
        // short. With 28 the sum is 55 and the bar 27.5, which 28 passes.
        EXPECT_EQ(detector->compareFrames(grey(100), grey(100 + jump)), cut) << jump;
    }
}

TEST(CutDetectorCompare, OneChannelIsEnoughAndEachIsNormalised)
{
    auto detector = orvo::createObject<CVideoCutDetector>();
    for (int i = 0; i < 6; ++i)
        detector->compareFrames(grey(10), grey(10));
    // Six equal pairs fill the history first; without them even this jump could not count as a
    // cut.
    EXPECT_TRUE(detector->compareFrames(solid(8, 6, 0, 0, 0), solid(8, 6, 0, 0, 255)));
    const CVideoCutDetector::Difference last = detector->getHistory().back();
    EXPECT_DOUBLE_EQ(last.red, 0.0);
    EXPECT_DOUBLE_EQ(last.green, 0.0);
    // A full step of 255 in every pixel gives 1.0, whatever the picture's size.
    EXPECT_DOUBLE_EQ(last.blue, 1.0);
}

TEST(CutDetectorCompare, TheTwentyFirstComparisonDropsTheFirstVector)
{
    auto detector = orvo::createObject<CVideoCutDetector>();
    for (int i = 1; i <= 20; ++i)
        detector->compareFrames(grey(0), grey(static_cast<unsigned char>(i)));
    ASSERT_EQ(detector->getHistory().size(), 20u);
    // Comparison i differs by i levels, so each entry tells which comparison it came from.
    EXPECT_DOUBLE_EQ(detector->getHistory().front().red, 1.0 / 255);
    detector->compareFrames(grey(0), grey(21));
    ASSERT_EQ(detector->getHistory().size(), 20u);
    // The history stays at 20 entries: the newest goes in at the back and the oldest, 1 / 255,
    // leaves at the front.
    EXPECT_DOUBLE_EQ(detector->getHistory().front().red, 2.0 / 255);
    EXPECT_DOUBLE_EQ(detector->getHistory().back().red, 21.0 / 255);
}

TEST(CutDetectorCompare, DifferentSizesCompareTheCommonPartAndAnEmptyPictureIsNoDifference)
{
    auto detector = orvo::createObject<CVideoCutDetector>();
    // The larger first picture's extra area is never read against the second.
    wxImage large = solid(16, 12, 0, 0, 0);
    // The white starts diagonally outside the common 4 x 3 corner, so a difference of zero means
    // that no white pixel was counted, whichever picture comes first.
    large.SetRGB(wxRect(4, 3, 12, 9), 255, 255, 255);
    detector->compareFrames(large, solid(4, 3, 0, 0, 0));
    EXPECT_DOUBLE_EQ(detector->getHistory().back().green, 0.0);
    detector->compareFrames(solid(4, 3, 0, 0, 0), large);
    EXPECT_DOUBLE_EQ(detector->getHistory().back().green, 0.0);
    // Each picture is the smaller one in one direction, so width and height must be limited
    // separately.
    detector->compareFrames(solid(2, 12, 0, 0, 0), solid(16, 2, 255, 255, 255));
    EXPECT_DOUBLE_EQ(detector->getHistory().back().red, 1.0) << "2 x 2 in common";

    for (int i = 0; i < 6; ++i)
        detector->compareFrames(grey(5), grey(5));
    EXPECT_FALSE(detector->compareFrames(wxImage(), grey(255)));
    EXPECT_FALSE(detector->compareFrames(grey(255), wxImage()));
    EXPECT_DOUBLE_EQ(detector->getHistory().back().blue, 0.0);
    // Three comparisons of different sizes, six equal pairs and two with an empty picture make 11.
    EXPECT_EQ(detector->getHistory().size(), 11u) << "N = 0 still counts as a comparison";
}

TEST(CutDetectorSearch, ForwardGivesThePictureAfterTheChangeBackwardTheOneBefore)
{
    auto next = orvo::createObject<FakeDetector>();
    // The search starts 0.1 s past the position and takes windows of 2 s. The first ends at 2.6,
    // before the change, so the second one, from 2.6, finds it.
    EXPECT_NEAR(forward(*next, 0.5, 0, 12), 3.0, 1e-9);
    ASSERT_EQ(next->windows.size(), 2u);
    EXPECT_NEAR(next->windows[0].from, 0.6, 1e-9);
    EXPECT_NEAR(next->windows[0].to, 2.6, 1e-9);
    EXPECT_NEAR(next->windows[1].from, 2.6, 1e-9) << "windows meet end to start";

    auto previous = orvo::createObject<FakeDetector>();
    // The mirror image: the first window ends 0.1 s before the position and reaches back to 3.4,
    // still wholly in the new scene. The second finds the change and gives the last picture of the
    // old scene, 2.96.
    EXPECT_NEAR(backward(*previous, 5.5, 0, 12), 3.0 - kFrame, 1e-9);
    ASSERT_EQ(previous->windows.size(), 2u);
    EXPECT_NEAR(previous->windows[0].from, 3.4, 1e-9);
    EXPECT_NEAR(previous->windows[0].to, 5.4, 1e-9);
}

TEST(CutDetectorSearch, CutAreasStopTheSearchAtTheirEdges)
{
    const CVideoCutDetector::CutList cuts = {{1.0, 2.0}, {6.5, 7.5}, {10.0, 10.5}};
    auto steady = [](double) { return grey(77); };

    auto next = orvo::createObject<FakeDetector>();
    next->picture = steady;
    // Of the three areas only the next one ahead counts. The search stops at its begin, 6.5, and
    // the result lies 0.01 s past its end, so that the new position is outside the area.
    EXPECT_NEAR(forward(*next, 4.0, 0, 12, cuts), 7.51, 1e-9);
    EXPECT_NEAR(next->windows.back().to, 6.5, 1e-9) << "the area's begin is the limit";

    auto previous = orvo::createObject<FakeDetector>();
    previous->picture = steady;
    // Backward the same area is met at its end, 7.5, and the result is 0.01 s before its begin.
    EXPECT_NEAR(backward(*previous, 9.0, 0, 12, cuts), 6.49, 1e-9);
    EXPECT_NEAR(previous->windows.back().from, 7.5, 1e-9);

    // Without an area in the way: the limits.
    auto plain = orvo::createObject<FakeDetector>();
    plain->picture = steady;
    // A limit is returned as it is, without the 0.01 s step used for areas.
    EXPECT_NEAR(forward(*plain, 4.0, 0, 9), 9.0, 1e-9);
    EXPECT_NEAR(backward(*plain, 4.0, 1.5, 9), 1.5, 1e-9);

    // A scene change before the area wins.
    auto change = orvo::createObject<FakeDetector>();
    EXPECT_NEAR(forward(*change, 0.5, 0, 12, {{6.5, 7.5}}), 3.0, 1e-9);
}

TEST(CutDetectorSearch, AStartAtOrBeyondTheLimitRunsNoWindow)
{
    // The step of 0.1 s from the position already passes the limit in cases such as 11.95 (12.05
    // against 12) and 0.05, so the limit is the answer.
    struct Case {
        double position, from, to;
        int direction;
        double expected;
    } const cases[] = {
        {12.0, 0, 12, 1, 12.0},
        {11.95, 0, 12, 1, 12.0},
        {20.0, 0, 12, 1, 12.0},
        {0.0, 0, 12, -1, 0.0},
        {0.05, 0, 12, -1, 0.0},
        {-3.0, 0, 12, -1, 0.0},
        // Beyond the limit in the other direction: A clamps to the far edge.
        {-3.0, 0, 12, 1, 12.0},
    };
    for (const Case& c : cases) {
        auto detector = orvo::createObject<FakeDetector>();
        const double result =
            detector->run(wxFileName("clip.mp4"), {}, c.position, c.from, c.to, c.direction);
        EXPECT_NEAR(result, c.expected, 1e-9) << c.position << " " << c.direction;
        // That no window was opened is checked just for positions inside the range; for 20.0 and
        // -3.0 the result alone counts.
        if (c.position >= c.from && c.position <= c.to) {
            EXPECT_TRUE(detector->windows.empty()) << c.position;
        }
    }
}

TEST(CutDetectorSearch, AnEmptyWindowEndsTheSearchWithTheFallback)
{
    auto detector = orvo::createObject<FakeDetector>();
    detector->picture = [](double) { return grey(9); };
    detector->fileEnd = 4.0;
    // The windows are [0.6, 2.6], [2.6, 4.6], which holds pictures up to 4.0, and [4.6, 6.6],
    // which holds none. The search then gives the limit, 100, instead of trying window after
    // window up to it.
    EXPECT_NEAR(forward(*detector, 0.5, 0, 100), 100.0, 1e-9);
    ASSERT_EQ(detector->windows.size(), 3u);
    EXPECT_EQ(detector->windows[2].pictures, 0u);
}

class RecordingProgress : public halv::IVideoCutDetectorProgressListener {
public:
    void onCutDetectionProgress(CVideoCutDetector*, double time, const wxImage& picture) override
    {
        times.push_back(time);
        sizes.push_back(picture.GetSize());
        if (onCall)
            onCall();
    }
    std::vector<double> times;
    std::vector<wxSize> sizes;
    // Called from within the progress report, so a test can act in the middle of decoding a
    // window.
    std::function<void()> onCall;
};

TEST(CutDetectorSearch, EveryFifthPictureIsReportedAcrossWindows)
{
    auto detector = orvo::createObject<FakeDetector>();
    detector->picture = [](double) { return grey(9); };
    RecordingProgress progress;
    detector->setProgressListener(&progress);
    forward(*detector, 0.5, 0, 4.6);
    // Windows [0.6, 2.6] and [2.6, 4.6]: 51 + 51 pictures.
    EXPECT_EQ(detector->getFrameCounter(), 102);
    // Reports fall on counts 0, 5, 10 up to 100, which makes 21; the first window has 11 of them,
    // counts 0 to 50.
    ASSERT_EQ(progress.times.size(), 21u);
    EXPECT_NEAR(progress.times[0], 0.6, 1e-9);
    EXPECT_NEAR(progress.times[1], 0.8, 1e-9);
    // The counter carries over: 51 pictures in the first window, so the
    // second reports its fifth picture first.
    EXPECT_NEAR(progress.times[11], 2.76, 1e-9);
    EXPECT_EQ(progress.sizes[0], wxSize(8, 6));
}

TEST(CutDetectorSearch, AnAbortBetweenComparisonsGivesTheStartPosition)
{
    auto detector = orvo::createObject<FakeDetector>();
    const orvo::P<orvo::ISignal> abort = orvo::createSignal();
    detector->setAbortSignal(abort.get());
    detector->afterWindow = [&] { abort->set(); };
    // The window was decoded in full, yet the result is the exact start position and not the
    // limit, so an aborted search leaves the caller where it was.
    EXPECT_DOUBLE_EQ(forward(*detector, 0.5, 0, 12), 0.5);
    EXPECT_EQ(detector->windows.size(), 1u);
    EXPECT_TRUE(detector->getHistory().empty()) << "no comparison after the abort";

    auto back = orvo::createObject<FakeDetector>();
    back->setAbortSignal(abort.get());
    // The signal is still set from the first half and would abort the backward search from the
    // outset.
    abort->reset();
    back->afterWindow = [&] { abort->set(); };
    EXPECT_DOUBLE_EQ(backward(*back, 5.5, 0, 12), 5.5);
}

TEST(CutDetectorSearch, AnAbortWhileDecodingEndsThatWindow)
{
    auto detector = orvo::createObject<FakeDetector>();
    const orvo::P<orvo::ISignal> abort = orvo::createSignal();
    detector->setAbortSignal(abort.get());
    RecordingProgress progress;
    // The first picture is reported at count 0, so the abort is set while that picture is being
    // handled.
    progress.onCall = [&] { abort->set(); };
    detector->setProgressListener(&progress);
    // The first picture is kept, the second stops the range; no further
    // window is opened and the search ends where it started.
    EXPECT_DOUBLE_EQ(forward(*detector, 0.5, 0, 12), 0.5);
    ASSERT_EQ(detector->windows.size(), 1u);
    EXPECT_EQ(detector->windows[0].pictures, 1u);
    EXPECT_EQ(detector->getFrameCounter(), 1) << "aborted pictures are not counted";
}

// The real reader over clips made by the FFmpeg tool.
class CutDetectorClips : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running, so no clip is asked for without the
        // tool.
        if (!cutclips::haveFfmpeg())
            GTEST_SKIP() << "no ffmpeg tool";
        services.display = {720, 16.0 / 9.0};
    }
    const std::string& scenes()
    {
        // Encoded once per process, on the first call. If that fails, the first caller reports it
        // and later tests get the path all the same.
        static const std::string path = [this] {
            const std::string p = folder().file("scenes.mp4");
            std::string error;
            EXPECT_TRUE(cutclips::makeScenes(p, {3, 3, 3, 3}, 160, 90, false, &error)) << error;
            return p;
        }();
        return path;
    }
    static testsupport::TempDir& folder()
    {
        // Static because every test gets a new fixture object, while the clip in the folder must
        // outlast them.
        static testsupport::TempDir dir;
        return dir;
    }
    videotest::FakeServices services;
};

TEST_F(CutDetectorClips, FindsTheHardCutsOfARealClipBothWays)
{
    const wxFileName file(scenes());
    struct Case {
        double position;
        int direction;
        double expected;
    } const cases[] = {
        {0.5, 1, 3.0},  {3.1, 1, 6.0},           {6.2, 1, 9.0},
        {9.5, 1, 12.0}, {8.5, -1, 6.0 - kFrame}, {4.0, -1, 3.0 - kFrame},
    };
    for (const Case& c : cases) {
        auto detector = orvo::createObject<CVideoCutDetector>();
        RecordingProgress progress;
        detector->setProgressListener(&progress);
        // Half a picture of tolerance, 0.02 s, absorbs rounding in the clip's times but not a
        // result that is one picture off. From 9.5 no cut is left, so the limit 12 is expected.
        EXPECT_NEAR(detector->run(file, {}, c.position, 0, 12, c.direction), c.expected, 0.5 * kFrame)
            << c.position << " " << c.direction;
        ASSERT_FALSE(progress.sizes.empty());
        EXPECT_EQ(progress.sizes.front(), CJUXVideo::frameSizeForKind(3, 720, 16.0 / 9.0));
    }
}

TEST_F(CutDetectorClips, SearchesOverAKeptReaderFindTheSameCutsAndGoOnDecoding)
{
    const wxFileName file(scenes());
    // One reader serves all the searches below, so its position and statistics carry over from one
    // to the next.
    auto reader = orvo::createObject<CJUXVideo>(file, CVideoCutDetector::kReaderSizeKind);
    struct Case {
        double position;
        int direction;
    } const cases[] = {{0.5, 1}, {3.0, 1}, {6.0, 1}, {9.0, 1}, {8.5, -1}, {4.0, -1}, {1.0, 1}};
    for (const Case& c : cases) {
        auto own = orvo::createObject<CVideoCutDetector>();
        RecordingProgress ownProgress;
        own->setProgressListener(&ownProgress);
        auto kept = orvo::createObject<CVideoCutDetector>();
        RecordingProgress keptProgress;
        kept->setProgressListener(&keptProgress);
        kept->setReader(reader.get());
        // Compared exactly, without a tolerance: a kept reader must deliver the very pictures that
        // a fresh one does, wherever the search before it stopped.
        EXPECT_EQ(kept->run(file, {}, c.position, 0, 12, c.direction),
                  own->run(file, {}, c.position, 0, 12, c.direction))
            << c.position << " " << c.direction;
        EXPECT_EQ(keptProgress.times, ownProgress.times) << c.position << " " << c.direction;
    }
    // Each forward search after a cut goes on from the picture it stopped at.
    EXPECT_GE(reader->getStatistics().resumes, 3u);

    // A forward window decodes up to its cut only: [0.6, 2.6] whole, then
    // [2.6, 4.6] up to the picture at 3.0; the progress up to there stays.
    auto detector = orvo::createObject<CVideoCutDetector>();
    RecordingProgress progress;
    detector->setProgressListener(&progress);
    EXPECT_NEAR(detector->run(file, {}, 0.5, 0, 12, 1), 3.0, 0.5 * kFrame);
    // From 2.6 to 3.0 there are 11 pictures, numbers 65 to 75, with both ends counted.
    EXPECT_EQ(detector->getFrameCounter(), 51 + 11);
    // Counts 0 to 60 in steps of five make 13 reports; count 60 is the tenth picture of the second
    // window, at 2.6 + 9 x 0.04 = 2.96.
    ASSERT_EQ(progress.times.size(), 13u);
    EXPECT_NEAR(progress.times.back(), 2.96, 1e-6);
    // The detector just above was given no reader, so this number still belongs to the seven
    // searches before it, backward ones included.
    EXPECT_EQ(reader->getStatistics().primings, 1u);

    // A reader of another file is not used.
    auto other = orvo::createObject<CJUXVideo>(wxFileName(folder().file("other.mp4")), 3);
    auto elsewhere = orvo::createObject<CVideoCutDetector>();
    elsewhere->setReader(other.get());
    EXPECT_NEAR(elsewhere->run(file, {}, 0.5, 0, 12, 1), 3.0, 0.5 * kFrame);
    // The search found its cut without this reader, which was not even opened; other.mp4 need not
    // exist for that.
    EXPECT_FALSE(other->isOpen());
}

TEST_F(CutDetectorClips, ACutAreaOfARealClipIsSkipped)
{
    const wxFileName file(scenes());
    auto detector = orvo::createObject<CVideoCutDetector>();
    // 6.1 lies just past the cut at 6.0, so nothing but grain is left before the area. The result
    // is worked out from the area's edge and not from a picture's time, hence the tight tolerance.
    EXPECT_NEAR(detector->run(file, {{6.5, 7.5}}, 6.1, 0, 12, 1), 7.51, 1e-9);
    auto back = orvo::createObject<CVideoCutDetector>();
    EXPECT_NEAR(back->run(file, {{6.5, 7.5}}, 8.0, 0, 12, -1), 6.49, 1e-9);
}

TEST_F(CutDetectorClips, ASteadyClipHasNoCutAndAMissingFileIsTheReadersError)
{
    const std::string path = folder().file("steady.mp4");
    std::string error;
    ASSERT_TRUE(cutclips::makeSteady(path, 6, 160, 90, &error)) << error;
    auto detector = orvo::createObject<CVideoCutDetector>();
    // The grain changes every picture by a similar amount, so no difference stands out from the
    // average and the search runs to the limit.
    EXPECT_NEAR(detector->run(wxFileName(path), {}, 0, 0, 6, 1), 6.0, 1e-9);

    auto missing = orvo::createObject<CVideoCutDetector>();
    // Set after the steady search, which runs with the media present. The reader's error must then
    // leave run() as an exception; a quiet result of 6.0 would look like a clip without cuts.
    services.hasMedia = false;
    EXPECT_THROW(missing->run(wxFileName(folder().file("none.mp4")), {}, 0, 0, 6, 1), halv::CError);
}

} // namespace
