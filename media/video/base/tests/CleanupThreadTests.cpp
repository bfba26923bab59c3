// The cleanup thread: start and stop (also twice, also while it sleeps) and
// its pass, with an injected clock.

#include "VideoTestSupport.h"

#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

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

ClipSpec shortClip()
{
    ClipSpec spec;
    spec.name = "short.mp4";
    spec.seconds = 2.0;
    return spec;
}

} // namespace

TEST(CleanupThread, StopsPromptlyAndTwiceHarmlessly)
{
    FakeServices services;
    CJUXVideoManager& manager = *services.manager;
    EXPECT_FALSE(manager.isCleanupThreadRunning());
    manager.stopCleanupThread(); // none runs: nothing
    manager.startCleanupThread();
    EXPECT_TRUE(manager.isCleanupThreadRunning());
    manager.startCleanupThread();                                // one runs: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(250)); // inside its sleeps
    bounded([&] { manager.stopCleanupThread(); });
    EXPECT_FALSE(manager.isCleanupThreadRunning());
    bounded([&] { manager.stopCleanupThread(); });
    // Started again after a stop, and stopped by the destructor.
    manager.startCleanupThread();
    EXPECT_TRUE(manager.isCleanupThreadRunning());
}

TEST(CleanupThread, ItsPassClosesAnIdleReader)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    testsupport::FakeClock clock{2'000'000'000};
    FakeServices services{fakeSeconds};
    CJUXVideoManager& manager = *services.manager;
    auto video = orvo::createObject<CJUXVideo>(wxFileName(clip(shortClip())), 1);
    video->open();
    clock.advance(31'000);
    manager.startCleanupThread();
    // One pass comes after about 10 s of sleeps; wait up to a minute for it.
    for (int i = 0; i < 600 && manager.isRegistered(video.get()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bounded([&] { manager.stopCleanupThread(); });
    EXPECT_FALSE(manager.isRegistered(video.get()));
    EXPECT_FALSE(video->isOpen());
}
