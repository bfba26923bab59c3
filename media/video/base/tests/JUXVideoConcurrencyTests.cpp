// The GUI thread and two workers ask frames and ranges of their own readers
// while cleanup passes close idle ones; run under ThreadSanitizer too.

#include "VideoTestSupport.h"

#include "JuxTestSupport.h"

#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace videotest;
using halv::CJUXVideo;

namespace {

// The manager counts in 32-bit seconds, so the fake milliseconds are divided first: 3'000'000'000
// ms becomes 3'000'000 s, which fits.
std::int32_t fakeSeconds()
{
    return static_cast<std::int32_t>(testsupport::FakeClock::millis() / 1000);
}

ClipSpec clipAt(const char* name, const char* rate)
{
    // Four seconds cover the requests below: the last slot drawn is 95 / 25 = 3.8 s and the last
    // range ends at 2.4 s.
    ClipSpec s;
    s.name = name;
    s.rate = rate;
    s.seconds = 4.0;
    return s;
}

// The source frame on screen at the first 25-a-second output time at or after t.
int expectedFrame(double t, double rate)
{
    // The 1e-6 keeps a product that comes out a hair above a whole slot, such as
    // 7.000000000000001, from being rounded up to the next one.
    const double slot = std::ceil(t * 25.0 - 1e-6) / 25.0;
    return juxtest::pictureOnScreen(slot, rate) % 100;
}

// Frame requests at times drawn from a fixed seed, each checked.
void askFrames(CJUXVideo& video, double rate, unsigned seed, std::atomic<int>& wrong)
{
    // A fixed seed asks the same times in each run, so only the timing between the threads varies.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> slot(0, 95);
    for (int i = 0; i < 12; ++i) {
        const double t = slot(random) / 25.0;
        wxBitmap* frame = video.getFrameAt(t);
        if (!frame || frameNumber(*frame) != expectedFrame(t, rate))
            ++wrong;
        std::this_thread::sleep_for(std::chrono::milliseconds(3)); // idle: a pass may close it
    }
}

} // namespace

TEST(Concurrency, ReadersOnThreeThreadsWhileCleanupPassesRun)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clips";
    const std::string at25 = clip(clipAt("c25.mp4", "25"));
    const std::string at30 = clip(clipAt("c30.mp4", "30"));
    ASSERT_FALSE(at25.empty());
    ASSERT_FALSE(at30.empty());

    testsupport::FakeClock clock{3'000'000'000};
    FakeServices services{fakeSeconds};
    halv::CJUXVideoManager& manager = *services.manager;
    // One thread asks each reader; the cleanup passes are what reach all three from outside.
    auto gui = orvo::createObject<CJUXVideo>(wxFileName(at25), 0);
    auto thumbnails = orvo::createObject<CJUXVideo>(wxFileName(at30), 2);
    auto cuts = orvo::createObject<CJUXVideo>(wxFileName(at25), 3);

    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    // Its own first pass comes after about ten seconds of sleeps, so the loop below supplies the
    // frequent passes.
    manager.startCleanupThread();
    std::thread cleanup([&] {
        while (!done) {
            clock.advance(31'000); // everyone is idle now
            manager.closeIdleVideos();
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    std::atomic<int> wrong{0};
    std::thread thumbnailWorker([&] { askFrames(*thumbnails, 30.0, 7, wrong); });
    std::thread cutWorker([&] {
        for (int i = 0; i < 6; ++i) {
            const double from = 0.4 * i;
            // The pictures are read after the request has returned, when a pass may already be
            // closing the reader, so they must outlast a close. Both ends count: 0.4 s is ten
            // steps of 1/25 s, hence 11 pictures.
            const CJUXVideo::RangeResult& range = cuts->getBitmapRange(from, from + 0.4, nullptr);
            if (range.size() != 11u)
                ++wrong;
            for (std::size_t k = 0; k < range.size(); ++k)
                if (frameNumber(*range[k]->getBitmap()) != int(std::lround(from * 25)) + int(k))
                    ++wrong;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    askFrames(*gui, 25.0, 11, wrong);
    thumbnailWorker.join();
    cutWorker.join();
    // Set only after both workers have ended, so passes run during all their requests; the join
    // below would wait for ever without it.
    done = true;
    cleanup.join();
    manager.stopCleanupThread();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(passes.load(), 0);
    const unsigned built = gui->getStatistics().graphsBuilt + thumbnails->getStatistics().graphsBuilt +
                           cuts->getStatistics().graphsBuilt;
    RecordProperty("graphs_built", int(built));
    // Closing and reopening must not prime a reader again.
    for (CJUXVideo* video : {gui.get(), thumbnails.get(), cuts.get()})
        EXPECT_EQ(video->getStatistics().primings, 1u);
}
