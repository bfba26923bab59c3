// The reader's pictures at 25 a second from clips at other rates: every
// output time shows the source picture on screen then, and a request at a
// time gives what reading the whole clip gives there.

#include "VideoTestSupport.h"

#include "JuxTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace videotest;
using halv::CJUXVideo;

namespace {

class FrameRateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (haveFfmpeg())
            paths = new std::vector<std::string>(juxtest::makeRateClips(folder().path().string(), 64, 48));
    }
    static void TearDownTestSuite()
    {
        delete paths;
        paths = nullptr;
    }
    void SetUp() override
    {
        if (!paths)
            GTEST_SKIP() << "the ffmpeg tool is needed to make the clips";
    }
    static testsupport::TempDir& folder()
    {
        static testsupport::TempDir dir;
        return dir;
    }

    static std::vector<std::string>* paths;
    FakeServices services;
};

std::vector<std::string>* FrameRateTest::paths = nullptr;

struct Played {
    double time;
    int number;
};

// The first picture of play at or after a time; null past the last.
const Played* playedAt(const std::vector<Played>& played, double time)
{
    for (const Played& p : played)
        if (p.time >= time - juxtest::kOnScreenTolerance)
            return &p;
    return nullptr;
}

bool isEndFrame(const wxBitmap& frame)
{
    int r = 0, g = 0, b = 0;
    pixel(frame, frame.GetWidth() / 2, frame.GetHeight() / 2, r, g, b);
    return frame.GetSize() == wxSize(720, 397) && r + g + b == 0;
}

} // namespace

// Play is one range over the whole clip. Each of twenty targets is asked as a
// single frame or as a range of a tenth of a second from it (a backward or
// short step rebuilds the graph, a longer forward one skips ahead in it).
TEST_F(FrameRateTest, FramesAndRangesShowThePictureOnScreenAsPlayDoes)
{
    std::ostringstream table;
    table << "video reader at 25/s; an output time shows the source picture that starts at or before it\n"
          << "clip          start  played  off rule  frames  ranges  rebuilt  skipped\n";
    for (std::size_t c = 0; c < paths->size(); ++c) {
        const juxtest::RateClip& rc = juxtest::rateClips()[c];
        SCOPED_TRACE(rc.label);
        ASSERT_FALSE((*paths)[c].empty());
        auto video = orvo::createObject<CJUXVideo>(wxFileName((*paths)[c]), 3);

        std::vector<Played> played;
        for (const auto& record : video->getBitmapRange(0.0, 100.0, nullptr))
            played.push_back({record->getTime(), frameNumber(*record->getBitmap())});
        const double end = rc.pictures() / rc.fps;
        std::size_t slots = 0;
        while (double(slots) / 25 < end - juxtest::kOnScreenTolerance)
            ++slots;
        EXPECT_EQ(played.size(), slots);
        int offRule = 0;
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_NEAR(played[i].time, double(i) / 25, 1e-9);
            const int want = juxtest::pictureOnScreen(played[i].time, rc.fps) % 100;
            if (played[i].number != want) {
                ++offRule;
                ADD_FAILURE() << "played at " << played[i].time << ": picture " << played[i].number
                              << ", on screen " << want;
            }
        }

        // Frames and ranges take turns, the other way round in the next clip.
        int frames = 0, ranges = 0, rebuilt = 0, skipped = 0;
        const std::vector<double> targets = juxtest::rateSeekTargets(rc);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const double t = targets[i];
            const std::uint32_t graphs = video->getStatistics().graphsBuilt;
            if ((i + c) % 2 == 0) {
                const Played* want = playedAt(played, t);
                wxBitmap* frame = video->getFrameAt(t);
                ASSERT_NE(frame, nullptr) << t;
                if (want ? frameNumber(*frame) == want->number : isEndFrame(*frame))
                    ++frames;
                else
                    ADD_FAILURE() << "frame at " << t << ": picture " << frameNumber(*frame) << ", played "
                                  << (want ? std::to_string(want->number) : std::string("none"));
            } else {
                const CJUXVideo::RangeResult& range = video->getBitmapRange(t, t + 0.1, nullptr);
                std::vector<Played> expected;
                for (const Played& p : played)
                    if (p.time >= t - juxtest::kOnScreenTolerance &&
                        p.time <= t + 0.1 + juxtest::kOnScreenTolerance)
                        expected.push_back(p);
                bool same = range.size() == expected.size();
                for (std::size_t k = 0; same && k < range.size(); ++k)
                    same = std::fabs(range[k]->getTime() - expected[k].time) < 1e-9 &&
                           frameNumber(*range[k]->getBitmap()) == expected[k].number;
                if (same)
                    ++ranges;
                else
                    ADD_FAILURE() << "range from " << t << ": " << range.size() << " pictures from "
                                  << (range.empty() ? -1.0 : range.front()->getTime()) << ", played "
                                  << expected.size() << " from "
                                  << (expected.empty() ? -1.0 : expected.front().time);
            }
            (video->getStatistics().graphsBuilt != graphs ? rebuilt : skipped) += 1;
        }
        EXPECT_GT(rebuilt, 0);
        EXPECT_GT(skipped, 0);
        char row[160];
        std::snprintf(row, sizeof row, "%-12s %6.3f %7zu %9d %5d/%zu %5d/%zu %8d %8d\n", rc.label,
                      video->getStreamStart(), played.size(), offRule, frames, targets.size() / 2, ranges,
                      targets.size() / 2, rebuilt, skipped);
        table << row;
    }
    std::cout << table.str();
}

// A target or a range end exactly on an output time counts even where the
// time from the stream start comes out a rounding error below it (the reader
// takes 1e-6 s as equal).
TEST_F(FrameRateTest, TargetsAndRangeEndsOnAnOutputTimeCountDespiteRounding)
{
    const std::string& path = (*paths)[1];
    ASSERT_EQ(std::string(juxtest::rateClips()[1].label), "25fps.mpg");
    ASSERT_FALSE(path.empty());
    auto video = orvo::createObject<CJUXVideo>(wxFileName(path), 3);
    ASSERT_NE(video->getFrameAt(0.0), nullptr);
    const double start = video->getStreamStart();
    std::vector<int> below; // output times k / 25 that come out below themselves
    for (int k = 1; k < 100; ++k)
        if ((start + double(k) / 25) - start < double(k) / 25)
            below.push_back(k);
    ASSERT_GE(below.size(), 2u) << "stream start " << start;
    for (std::size_t i = 0; i + 1 < below.size() && i < 4; ++i) {
        const int from = below[i], to = below[i + 1];
        SCOPED_TRACE(::testing::Message() << from << "/25 to " << to << "/25");
        wxBitmap* frame = video->getFrameAt(double(from) / 25);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frameNumber(*frame), from);
        const CJUXVideo::RangeResult& range =
            video->getBitmapRange(double(from) / 25, double(to) / 25, nullptr);
        ASSERT_EQ(range.size(), std::size_t(to - from + 1));
        EXPECT_EQ(frameNumber(*range.front()->getBitmap()), from);
        EXPECT_EQ(frameNumber(*range.back()->getBitmap()), to);
        EXPECT_LT(range.front()->getTime(), double(from) / 25);
    }
}
