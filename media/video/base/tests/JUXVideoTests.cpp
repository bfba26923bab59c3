// Frames and ranges of clips made with the FFmpeg tool whose frame n is
// coloured with frame number n: frame exactness after conversion to 25
// pictures a second, the size kinds, the reopen rules, priming, the pixel
// order, bad clips and a missing media information.

#include "VideoTestSupport.h"

#include "JuxTestSupport.h"
#include "halv/Error.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>

using namespace videotest;
using halv::CJUXVideo;

namespace {

// The rate stands here as a number besides the text in spec, because ffmpeg is given the fraction
// 30000/1001 while expectedFrame needs its value.
struct ClipCase {
    const char* label;
    ClipSpec spec;
    double rate; // source pictures a second
};

// An empty codec leaves the codec arguments ClipSpec starts with; it does not clear them.
ClipSpec spec(const char* name, const char* rate, std::vector<std::string> codec = {},
              std::string filter = {})
{
    ClipSpec s;
    s.name = name;
    s.rate = rate;
    if (!codec.empty())
        s.codecArgs = std::move(codec);
    s.extraFilter = std::move(filter);
    return s;
}

// Tests below pick entries by index: 0 is the plain clip and 4 the one whose stream starts at 5 s.
// Add new cases at the end. The labels become test names, so they may hold only letters, digits
// and underscores.
const ClipCase clipCases[] = {
    {"mpeg4_25", spec("25fps.mp4", "25"), 25.0},
    {"mpeg4_30", spec("30fps.mp4", "30"), 30.0},
    {"mpeg4_2997", spec("2997fps.mp4", "30000/1001"), 30000.0 / 1001.0},
    {"h264_bframes",
     spec("h264.mp4", "25", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-bf", "2"}), 25.0},
    {"start_at_5s",
     spec("offset.mkv", "25", {"-c:v", "mpeg4", "-q:v", "2", "-g", "25", "-output_ts_offset", "5"}), 25.0},
    {"non_square_pixels", spec("sar.mp4", "25", {}, "setsar=4/3"), 25.0},
};

// The source frame shown at the first 25-a-second output time at or after t:
// the one on screen then.
int expectedFrame(double t, double rate)
{
    // At 30 pictures a second, t = 3.52 is slot 88, and 3.52 * 30 = 105.6 puts picture 105 on
    // screen, which is coloured as 5. A time between slots moves up: 9.9 * 25 = 247.5 gives slot
    // 248, or 9.92 s. The 1e-6 absorbs rounding errors for times that lie on a slot.
    const double slot = std::ceil(t * 25.0 - 1e-6) / 25.0;
    return juxtest::pictureOnScreen(slot, rate) % 100;
}

ClipSpec plainClip()
{
    return clipCases[0].spec;
}

// Turns a hang into a failed run. The future of std::async waits in its destructor for f to end,
// so leaving by a return or an exception would hang as well; _Exit skips the destructors. The
// final get passes on an exception thrown by f.
template <class F> void bounded(F f)
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "did not return";
        std::_Exit(1);
    }
    done.get();
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveFfmpeg())
            GTEST_SKIP() << "the ffmpeg tool is needed to make the clips";
    }
    // The fixture is made anew for each test, so a test may change the media information or the
    // decoder name without touching the next one.
    FakeServices services;
};

class ClipTest : public VideoTest, public ::testing::WithParamInterface<ClipCase> {};

} // namespace

TEST(SizeKinds, FollowTheTable)
{
    // The heights of kinds 0 and 1 follow the aspect: 720 / 1.81 = 397.8 gives 398, and 96 / 1.81
    // = 53.04 gives 53. Kinds 2 and 3 come out as 90 x 50 and 50 x 28 at both aspects. Kind 7
    // stands for an unknown kind and takes the display width as kind 0 does.
    struct Case {
        std::int32_t kind, displayWidth;
        double aspect;
        int width, height;
    } cases[] = {
        {0, 1024, 16.0 / 9.0, 1024, 576}, {1, 1024, 16.0 / 9.0, 96, 54}, {2, 1024, 16.0 / 9.0, 90, 50},
        {3, 1024, 16.0 / 9.0, 50, 28},    {0, 720, 1.81, 720, 398},      {1, 720, 1.81, 96, 53},
        {2, 720, 1.81, 90, 50},           {3, 720, 1.81, 50, 28},        {7, 640, 4.0 / 3.0, 640, 480},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CJUXVideo::frameSizeForKind(c.kind, c.displayWidth, c.aspect), wxSize(c.width, c.height))
            << "kind " << c.kind << " display " << c.displayWidth << " aspect " << c.aspect;
    }
}

TEST_P(ClipTest, FramesAreExactForEverySizeKind)
{
    const std::string& path = clip(GetParam().spec);
    ASSERT_FALSE(path.empty());
    // The order mixes steps forward and backward, so both skipping ahead in a graph and building a
    // new one must land on the exact picture. The repeated times must give the same picture from
    // either direction.
    const double times[] = {0.0, 3.52, 9.9, 3.52, 0.0, 9.9};
    for (std::int32_t kind : {0, 1, 2, 3}) {
        auto video = orvo::createObject<CJUXVideo>(wxFileName(path), kind);
        // 720 and 1.81 must match the display width and aspect the reader works with, or the size
        // check of kind 0 fails.
        const wxSize size = CJUXVideo::frameSizeForKind(kind, 720, 1.81);
        for (double t : times) {
            wxBitmap* frame = video->getFrameAt(t);
            ASSERT_NE(frame, nullptr) << "kind " << kind << " at " << t;
            EXPECT_EQ(frame->GetSize(), size) << "kind " << kind << " at " << t;
            EXPECT_EQ(frame->GetDepth(), 32);
            EXPECT_EQ(frameNumber(*frame), expectedFrame(t, GetParam().rate))
                << "kind " << kind << " at " << t;
        }
        // The backward steps above rebuild the graph, yet priming is done once in a reader's life.
        // The frame rate is that of the output, 25, whatever the clip's own rate is.
        EXPECT_EQ(video->getStatistics().primings, 1u);
        EXPECT_EQ(video->getFrameRate(), 25.0);
    }
    // The image form (worker threads) gives the same pictures.
    auto video = orvo::createObject<CJUXVideo>(wxFileName(path), 2);
    for (double t : times) {
        const wxImage image = video->getFrameImageAt(t);
        ASSERT_TRUE(image.IsOk()) << "at " << t;
        EXPECT_EQ(image.GetSize(), CJUXVideo::frameSizeForKind(2, 720, 1.81));
        // The image is turned into a 32-bit bitmap only because frameNumber reads bitmaps.
        EXPECT_EQ(frameNumber(wxBitmap(image, 32)), expectedFrame(t, GetParam().rate)) << "at " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTest, ::testing::ValuesIn(clipCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(VideoTest, OnlyBackwardOrShortForwardSeeksReopen)
{
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(plainClip())), 3);
    // The steps build on each other, so their order matters. A target before the last picture, or
    // less than a second past it, needs a new graph; one further ahead is skipped to in the graph
    // at hand. The distance counts from the picture given, not from the time asked: 0.5 s gives
    // the picture at 0.52 s. The skip time is the target less one second.
    struct Step {
        double time;
        std::uint32_t graphs; // built so far, after the request
        double skipTime;      // "presentationtime" sent
    } steps[] = {
        {0.0, 1, 0.0},   // the first open
        {3.52, 1, 2.52}, // 3.52 s ahead
        {4.0, 2, 3.0},   // less than a second ahead
        {5.2, 2, 4.2},   // 1.2 s ahead
        {2.0, 3, 1.0},   // backward
        {9.9, 3, 8.9},   // ahead
        {0.5, 4, 0.0},   // backward; below one second: 0
        {1.49, 5, 0.49}, // 0.97 s past the last picture (0.52)
        {2.6, 5, 1.6},   // 1.08 s past the last picture (1.52)
    };
    for (const Step& s : steps) {
        wxBitmap* frame = video->getFrameAt(s.time);
        ASSERT_NE(frame, nullptr) << s.time;
        EXPECT_EQ(frameNumber(*frame), expectedFrame(s.time, 25.0)) << s.time;
        const CJUXVideo::Statistics st = video->getStatistics();
        EXPECT_EQ(st.graphsBuilt, s.graphs) << "after " << s.time;
        EXPECT_NEAR(st.lastSkipTime, s.skipTime, 1e-9) << "after " << s.time;
        EXPECT_EQ(st.primings, 1u);
    }
}

TEST_F(VideoTest, SkipTimeIsInSourceTime)
{
    // This stream starts at 5 s, so a target of 0.5 s is 5 + 0.5 - 1 = 4.5 in source time. The
    // second of lead is taken off after the stream start is added; limiting 0.5 - 1 to zero first
    // would give 5.0 instead. The later target is 5 + 3.52 - 1 = 7.52.
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(clipCases[4].spec)), 2);
    ASSERT_NE(video->getFrameAt(0.5), nullptr);
    EXPECT_NEAR(video->getStreamStart(), 5.0, 1e-6);
    EXPECT_NEAR(video->getStatistics().lastSkipTime, 4.5, 1e-6);
    ASSERT_NE(video->getFrameAt(3.52), nullptr);
    EXPECT_NEAR(video->getStatistics().lastSkipTime, 7.52, 1e-6);
}

TEST_F(VideoTest, ReopenAfterCloseKeepsTheStreamStartAndTheFrames)
{
    // One clip starts at zero and one at 5 s, since a lost stream start would go unnoticed with
    // the first alone.
    for (const ClipCase& c : {clipCases[0], clipCases[4]}) {
        auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(c.spec)), 2);
        ASSERT_NE(video->getFrameAt(3.52), nullptr);
        const int before = frameNumber(*video->getFrameAt(3.52));
        const double start = video->getStreamStart();
        video->close();
        EXPECT_FALSE(video->isOpen());
        video->close(); // closed: nothing
        wxBitmap* again = video->getFrameAt(3.52);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(frameNumber(*again), before) << c.label;
        EXPECT_EQ(before, expectedFrame(3.52, 25.0)) << c.label;
        // Compared exactly, not within a tolerance: the start found at the first open is kept, and
        // the single priming below shows that it is not worked out anew.
        EXPECT_EQ(video->getStreamStart(), start) << c.label;
        EXPECT_EQ(video->getStatistics().primings, 1u) << c.label;
    }
}

TEST_F(VideoTest, RedStaysRed)
{
    ClipSpec red = plainClip();
    red.name = "red.mp4";
    red.seconds = 1.0;
    // The box covers the whole picture, number colours included, so frameNumber is of no use here.
    // Swapped red and blue channels would show up as a high b. The wide limits leave room for
    // losses in coding and colour conversion.
    red.extraFilter = "drawbox=x=0:y=0:w=iw:h=ih:color=red:t=fill";
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(red)), 1);
    wxBitmap* frame = video->getFrameAt(0.2);
    ASSERT_NE(frame, nullptr);
    int r = 0, g = 0, b = 0;
    pixel(*frame, 48, 26, r, g, b);
    EXPECT_GT(r, 200);
    EXPECT_LT(g, 40);
    EXPECT_LT(b, 40);
}

TEST_F(VideoTest, PixelAspectCropsTheSidesEvenly)
{
    // White side bars of a tenth of the width: at 4:3 pixels the crop takes
    // an eighth a side, so the bars are gone; with square pixels they stay.
    const std::string bars = "drawbox=x=0:y=0:w=16:h=ih:color=white:t=fill,"
                             "drawbox=x=iw-16:y=0:w=16:h=ih:color=white:t=fill";
    // Bars of 16 pixels are a tenth of the width, so the source is 160 wide and an eighth of it is
    // 20 pixels a side, more than a bar. Uncropped, a bar fills about 9 of the 90 output columns,
    // so columns 1 and 88 lie well inside the bars.
    struct Case {
        const char* name;
        const char* sar;
        bool barsShow;
    } cases[] = {{"bars-square.mp4", "1/1", true}, {"bars-wide.mp4", "4/3", false}};
    for (const Case& c : cases) {
        ClipSpec s = plainClip();
        s.name = c.name;
        s.seconds = 1.0;
        s.extraFilter = bars + ",setsar=" + c.sar;
        auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(s)), 2);
        wxBitmap* frame = video->getFrameAt(0.4);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetSize(), wxSize(90, 50));
        for (int x : {1, 88}) {
            int r = 0, g = 0, b = 0;
            pixel(*frame, x, 25, r, g, b);
            const bool white = r > 220 && g > 220 && b > 220;
            EXPECT_EQ(white, c.barsShow) << c.name << " column " << x;
        }
        // The picture number must still be readable after the crop: 0.4 s is picture 10.
        EXPECT_EQ(frameNumber(*frame), 10) << c.name;
    }
}

TEST_F(VideoTest, RangeIncludesItsEndAndTheNextFrameEndsIt)
{
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(plainClip())), 3);
    const CJUXVideo::RangeResult& range = video->getBitmapRange(1.0, 2.0, nullptr);
    // Both ends count: output times 25/25 to 50/25 are 26 pictures, numbered 25 to 50.
    ASSERT_EQ(range.size(), 26u);
    for (std::size_t i = 0; i < range.size(); ++i) {
        EXPECT_NEAR(range[i]->getTime(), 1.0 + double(i) / 25.0, 1e-6);
        EXPECT_EQ(frameNumber(*range[i]->getBitmap()), int(25 + i) % 100);
        EXPECT_EQ(range[i]->getBitmap()->GetSize(), wxSize(50, 28));
    }
    // A frame request after a range gives single frames again.
    wxBitmap* frame = video->getFrameAt(7.0);
    ASSERT_NE(frame, nullptr);
    // Picture 175, whose number wraps at 100.
    EXPECT_EQ(frameNumber(*frame), 75);
}

TEST_F(VideoTest, ARangeFromWhereTheLastEndedGoesOnWithoutASeek)
{
    // Copies times and numbers out of the result, so two readers can be compared without holding
    // on to the records of either.
    auto times = [](const CJUXVideo::RangeResult& range) {
        std::vector<std::pair<double, int>> out;
        for (const auto& record : range)
            out.emplace_back(record->getTime(), frameNumber(*record->getBitmap()));
        return out;
    };
    const std::string path = clip(plainClip());
    // Each row starts from the state the row before left. A range goes on without a seek when it
    // begins at or after the last end and less than a second ahead of it; resumes says whether
    // that is expected.
    struct Case {
        double from;
        double to;
        bool resumes;
    } const cases[] = {
        {1.0, 2.0, false},   // the first range seeks
        {2.0, 3.0, true},    // shares its first picture with the last range's end
        {3.5, 3.7, true},    // ahead by less than a second
        {3.7, 3.7, true},    // the held picture only
        {3.74, 3.9, true},   // the one past the last end first
        {6.0, 6.5, false},   // more than a second ahead
        {6.52, 6.52, true},  // the picture held past the last end alone
        {2.0, 2.4, false},   // backward
        {9.9, 12.0, false},  // runs into the end of the stream
        {10.0, 10.5, false}, // nothing to go on from after the end
    };
    auto video = orvo::createObject<CJUXVideo>(wxFileName(path), 3);
    std::uint32_t resumes = 0;
    for (const Case& c : cases) {
        const auto got = times(video->getBitmapRange(c.from, c.to, nullptr));
        // A new reader has nothing to go on from and has to seek, so its answer is the reference:
        // going on must change neither the times nor the pictures.
        auto fresh = orvo::createObject<CJUXVideo>(wxFileName(path), 3);
        EXPECT_EQ(got, times(fresh->getBitmapRange(c.from, c.to, nullptr))) << c.from << " " << c.to;
        // The statistic adds up over the reader's life, so the flag is added as 0 or 1; it stands
        // at 5 after the last row.
        resumes += c.resumes;
        EXPECT_EQ(video->getStatistics().resumes, resumes) << c.from << " " << c.to;
    }
    EXPECT_EQ(video->getStatistics().primings, 1u);

    // A frame request or a close in between: the next range seeks.
    ASSERT_NE(video->getFrameAt(4.0), nullptr);
    // Starts right where the frame request was, but only a range leaves a place to go on from. The
    // next range, from 4.2 s, follows this one and does resume.
    video->getBitmapRange(4.0, 4.2, nullptr);
    EXPECT_EQ(video->getStatistics().resumes, resumes);
    video->getBitmapRange(4.2, 4.4, nullptr);
    EXPECT_EQ(video->getStatistics().resumes, ++resumes);
    video->close();
    // After the close the count stays as it was, although 4.4 s is exactly where the last range
    // ended.
    EXPECT_EQ(times(video->getBitmapRange(4.4, 4.6, nullptr)),
              times(orvo::createObject<CJUXVideo>(wxFileName(path), 3)->getBitmapRange(4.4, 4.6, nullptr)));
    EXPECT_EQ(video->getStatistics().resumes, resumes);
}

TEST_F(VideoTest, RangeListenerRejectsStopsAndKeepsBitmaps)
{
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(plainClip())), 3);
    struct Listener : CJUXVideo::IBitmapRangeListener {
        int seen = 0;
        int stopAfter = 1000;
        // The return value decides whether the picture is kept, while stop ends the range after
        // it. The two are independent: the picture at which stop is set is still judged by the
        // return value.
        bool onBitmap(CJUXVideo::CRangeFrame& frame, bool& stop) override
        {
            EXPECT_FALSE(stop);
            ++seen;
            if (seen >= stopAfter)
                stop = true;
            return frameNumber(*frame.getBitmap()) % 2 == 0; // odd frames are rejected
        }
    } listener;
    const CJUXVideo::RangeResult& evens = video->getBitmapRange(2.0, 3.0, &listener);
    EXPECT_EQ(listener.seen, 26);
    // Pictures 50 to 75 are shown to the listener, and the even ones from 50 to 74 are kept.
    ASSERT_EQ(evens.size(), 13u);
    for (const auto& record : evens)
        EXPECT_EQ(frameNumber(*record->getBitmap()) % 2, 0);

    // The caller keeps one bitmap past the next range.
    evens.front()->setOwnsBitmap(0);
    std::unique_ptr<wxBitmap> kept(evens.front()->getBitmap());

    listener.seen = 0;
    listener.stopAfter = 5;
    const CJUXVideo::RangeResult& stopped = video->getBitmapRange(4.0, 8.0, &listener);
    EXPECT_EQ(listener.seen, 5);
    EXPECT_EQ(stopped.size(), 3u); // frames 100, 102, 104 (0, 2, 4)
    // The kept bitmap is read after another range has been made, to show that the new request left
    // it alone.
    EXPECT_EQ(frameNumber(*kept), 50);
    EXPECT_EQ(kept->GetSize(), wxSize(50, 28));
}

TEST_F(VideoTest, MissingMediaInformationIsAClearError)
{
    const std::string path = clip(plainClip());
    // None at all, and one without a decoder name.
    for (bool hasMedia : {false, true}) {
        services.hasMedia = hasMedia;
        services.media.decoderName = hasMedia ? "" : "kvo.avdecoder";
        // Made outside the try on purpose: a reader without media information can be made, and the
        // error belongs to its first request.
        auto video = orvo::createObject<CJUXVideo>(wxFileName(path), 0);
        try {
            video->getFrameAt(1.0);
            ADD_FAILURE() << "no error";
        } catch (const halv::CError& e) {
            EXPECT_EQ(e.getCode(), 9);
            EXPECT_STREQ(e.getWhat(), "unknown");
            EXPECT_EQ(std::string(e.getString()), "CJUXVideo: no media information for " + path);
        }
        EXPECT_FALSE(video->isOpen());
    }
}

TEST_F(VideoTest, MediaInformationIsAskedForTheStoredText)
{
    ClipSpec s = plainClip();
    // The space makes the name one whose URI text needs care; the services must be asked with the
    // same text that fileUri gives.
    s.name = "clip with space.mp4";
    s.seconds = 1.0;
    const std::string path = clip(s);
    auto video = orvo::createObject<CJUXVideo>(wxFileName(path), 1);
    // The question is put when the reader is made, before any request.
    ASSERT_EQ(services.askedFor().size(), 1u);
    EXPECT_EQ(services.askedFor()[0].ToStdString(), juxtest::fileUri(path));
    ASSERT_NE(video->getFrameAt(0.0), nullptr);
}

TEST_F(VideoTest, UnknownDecoderFailsTheOpenAndLeavesNothing)
{
    services.media.decoderName = "no.such.decoder";
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(plainClip())), 2);
    // Repeated because a failed open must leave no half-built graph that the next attempt would
    // take for an open reader; each attempt has to fail with the same message.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            video->open();
            ADD_FAILURE() << "no error";
        } catch (const halv::CError& e) {
            EXPECT_EQ(e.getCode(), 9);
            EXPECT_STREQ(e.getString(), "CJUXVideo: could not build JUX Graph with decoder: no.such.decoder");
        }
        EXPECT_FALSE(video->isOpen());
    }
}

namespace {

// What a bad clip may give: a kind-9 error, a frame, the black end frame
// (720 x 397) or the grey placeholder.
enum class Outcome { Error, Frame, EndFrame, Placeholder, Null };

// Tells the outcomes apart by size. The end frame is 720 x 397 while a normal picture of kind 0 is
// 720 x 398, so one row decides between them. Errors of a code other than 9 fail the test here.
// number is written only for a normal picture, so callers set it to an impossible value such as -1
// first.
Outcome ask(CJUXVideo& video, double t, int* number = nullptr)
{
    try {
        wxBitmap* frame = video.getFrameAt(t);
        if (!frame)
            return Outcome::Null;
        if (frame->GetSize() == wxSize(100, 100)) {
            // Two samples check the placeholder: the grey ground at the left, and something darker
            // in the middle.
            int r = 0, g = 0, b = 0;
            pixel(*frame, 10, 50, r, g, b);
            EXPECT_EQ(r, 128);
            pixel(*frame, 50, 50, r, g, b);
            EXPECT_LT(r, 100);
            return Outcome::Placeholder;
        }
        if (frame->GetSize() == wxSize(720, 397)) {
            int r = 0, g = 0, b = 0;
            pixel(*frame, 360, 200, r, g, b);
            EXPECT_EQ(r + g + b, 0);
            return Outcome::EndFrame;
        }
        if (number)
            *number = frameNumber(*frame);
        return Outcome::Frame;
    } catch (const halv::CError& e) {
        EXPECT_EQ(e.getCode(), 9) << e.getString();
        return Outcome::Error;
    }
}

std::string readAll(const std::string& path)
{
    // Binary mode keeps the byte count exact for cutting the file in half. A file that can't be
    // opened gives an empty string, which the size check on the transport stream catches.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(VideoTest, BadClipsGiveAClearErrorOrAnEndFrame)
{
    // A transport stream has no index that playing depends on, so its first half still plays. The
    // MP4 made below loses its index when cut and can't be opened at all.
    ClipSpec ts = plainClip();
    ts.name = "clip.ts";
    ts.codecArgs = {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-f", "mpegts"};
    const std::string whole = readAll(clip(ts));
    const std::string mp4 = readAll(clip(plainClip()));
    ASSERT_GT(whole.size(), 1000u);

    // Written empty only to get a path in the test folder; ffmpeg then overwrites it because of
    // -y.
    std::string audio = writeFile("audio-only.mp4", "");
    ASSERT_EQ(juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=d=2",
                                "-c:a", "aac", audio})
                  .rc,
              0);

    struct Case {
        const char* label;
        std::string path;
    } errors[] = {
        {"zero bytes", writeFile("empty.mp4", "")},
        {"text", writeFile("notes.mp4", "This is no video.\nJust some words.\n")},
        {"audio only", audio},
        {"mp4 cut before its index", writeFile("cut.mp4", mp4.substr(0, mp4.size() / 2))},
    };
    for (const Case& c : errors) {
        bounded([&] {
            auto video = orvo::createObject<CJUXVideo>(wxFileName(c.path), 0);
            EXPECT_EQ(ask(*video, 1.0), Outcome::Error) << c.label;
            // Asked again because the first failure must not leave the reader in a state where the
            // second request hangs or returns a picture.
            EXPECT_EQ(ask(*video, 1.0), Outcome::Error) << c.label << ", again";
        });
    }

    // A stream cut in the middle: right frames up to the cut, then the end.
    const std::string cut = writeFile("cut.ts", whole.substr(0, whole.size() / 2));
    bounded([&] {
        auto video = orvo::createObject<CJUXVideo>(wxFileName(cut), 0);
        int number = -1;
        // 2.0 s lies well before the cut in the middle, 9.5 s well after it.
        EXPECT_EQ(ask(*video, 2.0, &number), Outcome::Frame);
        EXPECT_EQ(number, 50);
        const Outcome late = ask(*video, 9.5);
        EXPECT_TRUE(late == Outcome::EndFrame || late == Outcome::Placeholder) << int(late);
        const CJUXVideo::RangeResult& range = video->getBitmapRange(3.0, 9.9, nullptr);
        EXPECT_GT(range.size(), 0u);
        // The whole clip would give 173 pictures here, numbers 75 to 247. About half of the stream
        // is left, so the range has to end early, and 100 leaves room for where the cut falls.
        EXPECT_LT(range.size(), 100u);
    });
}

TEST_F(VideoTest, VideoThatEndsLongBeforeTheFileIsBounded)
{
    // One second of pictures, then a minute of sound: past the pictures the
    // requests end with the end frame (or, at the step limit, the
    // placeholder), and never wait for ever.
    ClipSpec s = plainClip();
    s.name = "short-video.mp4";
    s.seconds = 1.0;
    s.extraInputs = {"-f", "lavfi", "-i", "sine=d=60"};
    // Added to the arguments already there, so the pictures keep the codec of the plain clip.
    s.codecArgs.insert(s.codecArgs.end(), {"-c:a", "aac"});
    const std::string path = clip(s);
    ASSERT_FALSE(path.empty());
    bounded([&] {
        auto video = orvo::createObject<CJUXVideo>(wxFileName(path), 3);
        const CJUXVideo::RangeResult& range = video->getBitmapRange(0.5, 50.0, nullptr);
        // Output times 13/25 to 24/25 remain from 0.5 s on, which makes 12. The assertion leaves
        // only this lambda, and it guards the call of back on an empty range below.
        ASSERT_EQ(range.size(), 12u);
        EXPECT_EQ(frameNumber(*range.back()->getBitmap()), 24);
        // The list may be empty; if the step limit was reached, its message is the only one
        // allowed.
        for (const wxString& error : services.errors())
            EXPECT_TRUE(error.Contains("without a picture")) << error;
        const Outcome late = ask(*video, 50.0);
        EXPECT_TRUE(late == Outcome::EndFrame || late == Outcome::Placeholder) << int(late);
    });
}

// A plain TEST without the fixture, because the fixture's FakeServices would supply services. The
// error comes while the reader is being made, so the file need not exist.
TEST(Services, NoneRegisteredIsAnInternalError)
{
    try {
        orvo::createObject<CJUXVideo>(wxFileName("/tmp/x.mp4"), 0);
        ADD_FAILURE() << "no error";
    } catch (const halv::CError& e) {
        EXPECT_EQ(e.getCode(), 2);
    }
}
