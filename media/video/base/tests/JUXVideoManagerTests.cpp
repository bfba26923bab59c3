// The register of readers, the 30-second rule with an injected clock, and
// the cleanup thread's start and stop.

#include "VideoTestSupport.h"

#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using namespace videotest;
using halv::CJUXVideo;
using halv::CJUXVideoManager;

namespace {

std::int32_t fakeSeconds()
{
    return static_cast<std::int32_t>(testsupport::FakeClock::millis() / 1000);
}

ClipSpec shortClip()
{
    ClipSpec spec;
    spec.name = "short.mp4";
    spec.seconds = 2.0;
    return spec;
}

// Runs f on another thread and fails the run when it does not return within
// a minute (the test bounds itself against hanging; it times nothing).
template <class F> void bounded(F f)
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "did not return";
        std::_Exit(1);
    }
    done.get();
}

class ManagerTest : public ::testing::Test {
protected:
    testsupport::FakeClock clock{1'000'000'000};
    FakeServices services{fakeSeconds};
    CJUXVideoManager& manager = *services.manager;
};

} // namespace

TEST_F(ManagerTest, ClosesOnlyReadersUsedMoreThanThirtySecondsAgo)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    const std::string path = clip(shortClip());
    auto early = orvo::createObject<CJUXVideo>(wxFileName(path), 2);
    auto late = orvo::createObject<CJUXVideo>(wxFileName(path), 2);
    EXPECT_FALSE(manager.isRegistered(early.get())) << "made readers are not registered";
    early->open();
    clock.advance(1000);
    late->open();
    ASSERT_TRUE(manager.isRegistered(early.get()));
    ASSERT_TRUE(manager.isRegistered(late.get()));

    clock.advance(30'000); // early: 31 s ago, late: exactly 30 s ago
    manager.closeIdleVideos();
    EXPECT_FALSE(early->isOpen());
    EXPECT_FALSE(manager.isRegistered(early.get()));
    EXPECT_TRUE(late->isOpen());
    EXPECT_TRUE(manager.isRegistered(late.get()));

    // The closed reader reopens at its next request and is registered again.
    wxBitmap* frame = early->getFrameAt(1.0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frameNumber(*frame), 25);
    EXPECT_TRUE(early->isOpen());
    EXPECT_TRUE(manager.isRegistered(early.get()));
    EXPECT_EQ(early->getStatistics().primings, 1u);
}

TEST_F(ManagerTest, DestroyedReaderIsNeverVisited)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    {
        auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(shortClip())), 3);
        video->open();
        EXPECT_EQ(manager.getRegisteredCount(), 1u);
    }
    EXPECT_EQ(manager.getRegisteredCount(), 0u);
    clock.advance(60'000);
    manager.closeIdleVideos(); // would touch freed memory (ASan) if it were still registered
    EXPECT_EQ(manager.getRegisteredCount(), 0u);
}

TEST_F(ManagerTest, BusyReaderIsLeftForALaterPass)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(shortClip())), 3);
    video->open();
    clock.advance(40'000);

    // Inside the request (which touched the reader) time passes and the
    // pass runs on another thread while this one holds the reader.
    struct PassInside : CJUXVideo::IBitmapRangeListener {
        testsupport::FakeClock* clock;
        CJUXVideoManager* manager;
        bool onBitmap(CJUXVideo::CRangeFrame&, bool& stop) override
        {
            clock->advance(40'000);
            std::thread([this] { manager->closeIdleVideos(); }).join();
            stop = true;
            return true;
        }
    } listener;
    listener.clock = &clock;
    listener.manager = &manager;
    bounded([&] { EXPECT_EQ(video->getBitmapRange(0.0, 1.0, &listener).size(), 1u); });
    EXPECT_TRUE(video->isOpen()) << "a reader inside a request is in use";
    EXPECT_TRUE(manager.isRegistered(video.get()));
    manager.closeIdleVideos();
    EXPECT_FALSE(video->isOpen());
}
