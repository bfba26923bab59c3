/*
 * Tests the conversion of capabilities into devices and then real playback through the default
 * device, with the audio environment variable set to "null". The fixture makes a new system and
 * device for each test and closes the device afterwards. Playback tests open the device, append
 * bytes with addSilence and call refill, which queues them in whole blocks. Finished blocks come
 * back through window messages, so a test that waits for them has to dispatch messages with
 * pumpUntil.
 */
#include "orvo/media/win32/CAudioOutDevice.h"
#include "orvo/media/win32/CSystem.h"
#include "orvo/win32/CSystem.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace orvo::test {
namespace {

using media::CAudioFormat;
using media::IAudioOutDevice;
using media::win32::CAudioOutDevice;

using testsupport::utf8;

winapi::WAVEOUTCAPSW capsWith(winapi::DWORD formats, winapi::DWORD support)
{
    // Zero-initialisation also terminates the name: after the 'T' below comes a zero, so
    // makeDevice reads a length of 1.
    winapi::WAVEOUTCAPSW caps{};
    caps.szPname[0] = u'T';
    caps.dwFormats = formats;
    caps.dwSupport = support;
    return caps;
}

class AudioTest : public ::testing::Test {
protected:
    // Runs once, before the first test makes a device; the last argument replaces a value already
    // present in the environment.
    static void SetUpTestSuite() { ::setenv("VELMORA_AUDIO_DEVICE", "null", 1); }

    void SetUp() override
    {
        system = orvo::win32::newMediaSystem();
        P<IAudioOutDevice> any = system->getDefaultDevice();
        ASSERT_TRUE(any);
        device = P<CAudioOutDevice>(dynamicCast<CAudioOutDevice>(any.get()));
        ASSERT_TRUE(device);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, and one test drops the device
        // itself, so it can be null here.
        if (device) {
            device->close();
        }
    }

    // Lets the window receive what the device returned, until the condition
    // holds (or a generous guard runs out).
    template <class Condition> bool pumpUntil(Condition condition)
    {
        auto* facade = dynamicCast<orvo::win32::CSystem>(getSystem().get());
        // The sleep happens only when no message was waiting, so an idle wait lasts at least 10
        // seconds before giving up, while waiting messages are dispatched without delay.
        for (int round = 0; round < 10000 && !condition(); ++round) {
            if (!facade->processPendingMessage()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Asked once more because the last round may have made the condition true.
        return condition();
    }

    // The count is in bytes, not samples: 4 bytes are one frame of 16-bit stereo. The data is only
    // appended here; the tests call refill to get it queued.
    void addSilence(std::int32_t count)
    {
        std::vector<char> bytes(static_cast<std::size_t>(count), 0);
        device->addData(bytes.data(), count);
    }

    P<media::win32::CSystem> system;
    P<CAudioOutDevice> device;
};

TEST_F(AudioTest, FormatsAndFlagsFromCapabilities)
{
    // 0x800 is the single bit for 44100 Hz, 16 bits, stereo, so exactly one format must come out.
    P<IAudioOutDevice> only = media::win32::CSystem::makeDevice(0, capsWith(0x800, winapi::WAVECAPS_VOLUME));
    ASSERT_EQ(only->getFormatCount(), 1);
    EXPECT_EQ(only->getFormat(0)->getSampleRate(), 44100);
    EXPECT_EQ(only->getFormat(0)->getBitsPerSample(), 16);
    EXPECT_EQ(only->getFormat(0)->getChannels(), 2);
    EXPECT_FALSE(only->findFormat(22050, 16, 2));
    // Flag 2 comes from WAVECAPS_VOLUME; flag 1 needs WAVECAPS_LRVOLUME, which was not passed.
    EXPECT_TRUE(only->hasCapability(2));
    EXPECT_FALSE(only->hasCapability(1));
    EXPECT_EQ(utf8(only->getName()), "T");

    // 0xFFF sets the bits of all twelve table entries.
    P<IAudioOutDevice> all = media::win32::CSystem::makeDevice(
        0, capsWith(0xFFF, winapi::WAVECAPS_LRVOLUME | winapi::WAVECAPS_SAMPLEACCURATE));
    ASSERT_EQ(all->getFormatCount(), 12);
    EXPECT_EQ(all->getFormat(1)->getBitsPerSample(), 16); // 0x4 comes second
    P<CAudioFormat> best = all->getBestFormat();
    EXPECT_EQ(best->getSampleRate(), 44100);
    EXPECT_EQ(best->getBitsPerSample(), 16);
    EXPECT_EQ(best->getChannels(), 2);
    EXPECT_TRUE(all->hasCapability(1));
    EXPECT_TRUE(all->hasCapability(4));

    // Without format bits the list is empty and there is no best format, the case in which
    // hasAudioOutput(true) answers false.
    EXPECT_FALSE(media::win32::CSystem::makeDevice(0, capsWith(0, 0))->getBestFormat());
}

TEST_F(AudioTest, DevicesOfTheSystem)
{
    EXPECT_GE(system->getDeviceCount(), 1);
    // Valid indices end at the count minus one, so the count itself is the first bad one and must
    // give null, not an exception.
    EXPECT_FALSE(system->getDevice(system->getDeviceCount()));
    EXPECT_TRUE(system->hasAudioOutput(false));
    EXPECT_TRUE(system->hasAudioOutput(true));
}

TEST_F(AudioTest, ClosedDeviceRefusesDataAndIgnoresControls)
{
    try {
        addSilence(4);
        // Reached only when addData accepted the bytes; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "nothing thrown";
    } catch (const CException& error) {
        EXPECT_EQ(utf8(error.getText()), "Could not add to buffer");
    }
    device->pause();
    EXPECT_FALSE(device->isPaused());
    device->unpause();
    device->setVolume(0.5);
    // The 0.5 set while closed is dropped, not kept for a later open.
    EXPECT_EQ(device->getVolume(), 0);
    EXPECT_FALSE(device->isPlaying());
}

TEST_F(AudioTest, VolumeIsClamped)
{
    device->open(device->findFormat(44100, 16, 2));
    // The device works in 16-bit steps: 0.5 * 65535 is 32767.5, cut to 32767, so the level read
    // back is slightly below one half.
    for (auto [level, expected] :
         std::vector<std::pair<double, double>>{{1.5, 1.0}, {-1, 0.0}, {0.5, 32767 / 65535.0}}) {
        device->setVolume(level);
        EXPECT_DOUBLE_EQ(device->getVolume(), expected) << level;
    }
}

TEST_F(AudioTest, OnlyWholeBlocksArePlayed)
{
    device->open(device->findFormat(44100, 16, 2));
    // 10000 bytes are less than one block of 16384, so refill leaves them in the buffer; the 6384
    // added later complete the block exactly and bring the buffer to 0.
    addSilence(10000);
    device->refill();
    EXPECT_FALSE(device->isPlaying());
    EXPECT_EQ(device->getBufferedByteCount(), 10000);
    addSilence(6384);
    device->refill();
    EXPECT_TRUE(device->isPlaying());
    EXPECT_EQ(device->getBufferedByteCount(), 0);
    EXPECT_FALSE(device->takeRefillError());
}

TEST_F(AudioTest, PositionAdvancesAtTheFormatRateAndPauseHoldsIt)
{
    P<CAudioFormat> format = device->findFormat(44100, 16, 2);
    auto opened = std::chrono::steady_clock::now();
    device->open(format);
    // About 0.93 s: still playing when the pause comes, also on a slow machine.
    addSilence(CAudioOutDevice::kBlockSize * 10);
    device->refill();
    // Waits until playback is under way, so that the comparison with the clock and the pause below
    // act on a moving position.
    ASSERT_TRUE(pumpUntil([&] { return device->getPosition() > 0.05; }));
    // Played time can lag the clock but never run ahead of it: the position
    // first, then the clock.
    const double position = device->getPosition();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    // The clock was started before open, so it covers the whole playing time; 0.05 s is tolerance.
    EXPECT_LE(position, seconds + 0.05);

    device->pause();
    EXPECT_TRUE(device->isPaused());
    double held = device->getPosition();
    // At 176400 bytes per second, 60 ms would move the position by about 0.06 s if the pause did
    // not hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_DOUBLE_EQ(device->getPosition(), held);
    device->unpause();
    EXPECT_FALSE(device->isPaused());
    // Strictly greater than the held position: playback has to go on from there, not merely report
    // that it is unpaused.
    EXPECT_TRUE(pumpUntil([&] { return device->getPosition() > held; }));
}

TEST_F(AudioTest, ResetReturnsEveryHeader)
{
    device->open(device->findFormat(44100, 16, 2));
    // More data than the headers can carry, so every header is in use after refill and the rest
    // stays in the buffer.
    addSilence(CAudioOutDevice::kBlockSize * 12 + 100);
    device->refill();
    EXPECT_EQ(device->getQueuedHeaderCount(), CAudioOutDevice::kHeaderCount);
    device->reset();
    EXPECT_EQ(device->getBufferedByteCount(), 0);
    // The buffer is empty as soon as reset returns, but the headers are counted as queued until
    // their messages are dispatched, hence the pumping.
    EXPECT_TRUE(pumpUntil([&] { return device->getQueuedHeaderCount() == 0; }));
    EXPECT_FALSE(device->isPlaying());
    // The returned headers are used again.
    addSilence(CAudioOutDevice::kBlockSize);
    device->refill();
    EXPECT_TRUE(device->isPlaying());
}

TEST_F(AudioTest, CloseWhilePlayingReturnsWithinItsLimit)
{
    device->open(device->findFormat(44100, 16, 2));
    addSilence(CAudioOutDevice::kBlockSize * 8);
    device->refill();
    auto start = std::chrono::steady_clock::now();
    device->close();
    auto took = std::chrono::steady_clock::now() - start;
    // The stop limit bounds the wait for the thread; the extra 2000 ms allow for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(CAudioOutDevice::kThreadStopLimit + 2000));
    EXPECT_FALSE(device->isOpen());
    // No message is pumped between close and this check, so close itself must have brought all
    // headers back.
    EXPECT_EQ(device->getFreeHeaderCount(), CAudioOutDevice::kHeaderCount);
    EXPECT_EQ(device->getBufferedByteCount(), 0);
}

TEST_F(AudioTest, OpenWithAnotherFormatReopens)
{
    P<CAudioFormat> first = device->findFormat(44100, 16, 2);
    P<CAudioFormat> second = device->findFormat(22050, 8, 1);
    device->open(first);
    device->open(first); // already open with it: nothing happens
    EXPECT_TRUE(device->isOpen());
    // A different format has to close and open again within this one call, leaving the device
    // open.
    device->open(second);
    EXPECT_TRUE(device->isOpen());
    addSilence(CAudioOutDevice::kBlockSize);
    device->refill();
    // A position above 0 shows that the reopened device really plays; one block at 22050 bytes per
    // second lasts about 0.74 s.
    EXPECT_TRUE(pumpUntil([&] { return device->getPosition() > 0; }));
}

// The threads of this process (the device's playback thread and the
// wave-out thread come and go with an open device).
std::size_t threadCount()
{
    std::size_t count = 0;
    // Linux lists one directory per thread here, so the number of entries is the number of threads
    // at that moment.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

TEST_F(AudioTest, DeviceDroppedWhileOpenClosesItself)
{
    // Taken before open, so that the playback threads show up as an increase.
    const std::size_t before = threadCount();
    device->open(device->findFormat(44100, 16, 2));
    addSilence(CAudioOutDevice::kBlockSize * 2);
    device->refill();
    EXPECT_GT(threadCount(), before);
    // Gives up the fixture's reference without calling close, which leaves the closing to the
    // device's destruction.
    device = nullptr;

    // Its threads end (a thread that was told to stop may take a moment to
    // leave the kernel, longer on a loaded machine; a thread of an earlier
    // test may end meanwhile too), and what was still queued for its window
    // is dispatched without reaching the freed device.
    for (int round = 0; round < 10000 && threadCount() > before; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LE(threadCount(), before);
    auto* facade = dynamicCast<orvo::win32::CSystem>(getSystem().get());
    // There is no condition to wait for, so a fixed number of rounds is used; the test passes if
    // dispatching the leftover messages does no harm.
    for (int round = 0; round < 50; ++round) {
        if (!facade->processPendingMessage()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

} // namespace
} // namespace orvo::test
