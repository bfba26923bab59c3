#include "winmm/AudioBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace winapi;
using namespace winapi::detail;

namespace {

std::vector<BYTE> samples16(std::initializer_list<std::int16_t> values)
{
    std::vector<BYTE> bytes;
    for (std::int16_t v : values) {
        bytes.push_back(static_cast<BYTE>(v & 0xFF));
        bytes.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    }
    return bytes;
}

TEST(WinmmVolumeTest, GainScalesEachChannel)
{
    struct Case {
        PcmFormat format;
        DWORD volume;
        std::vector<BYTE> in;
        std::vector<BYTE> out;
    };
    const Case cases[] = {
        {{44100, 2, 16}, 0xFFFFFFFF, samples16({1000, -1000}), samples16({1000, -1000})},
        {{44100, 2, 16},
         0xFFFF0000,
         samples16({1000, -1000, 32767, -32768}),
         samples16({0, -1000, 0, -32768})},
        {{44100, 2, 16}, 0x00008000, samples16({30000, 30000}), samples16({15000, 0})},
        {{44100, 1, 16}, 0x0000FFFF, samples16({-32768, 12}), samples16({-32768, 12})},
        {{44100, 1, 16}, 0xFFFF0000, samples16({-32768, 12}), samples16({0, 0})}, // mono: left level
        {{11025, 1, 8}, 0x00000000, {0, 255, 128}, {128, 128, 128}},
        {{11025, 2, 8}, 0xFFFF8000, {0, 0, 255, 255}, {64, 0, 191, 255}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> data = c.in;
        applyVolume(data.data(), data.size(), c.format, c.volume);
        EXPECT_EQ(data, c.out) << std::hex << c.volume;
    }
}

TEST(WinmmNullBackendTest, ResetEndsABlockedWriteAndRestartsTheCount)
{
    auto backend = openNullBackend({8000, 1, 8});
    std::vector<BYTE> minute(8000 * 60, 0x80);
    std::thread writer([&] { backend->write(minute.data(), minute.size(), backend->generation()); });
    while (backend->playedBytes() == 0)
        std::this_thread::yield();
    backend->reset();
    writer.join(); // would take a minute without the reset
    EXPECT_LT(backend->playedBytes(), 8000u);
    backend->write(minute.data(), 16, backend->generation() + 1); // a stale generation is dropped
    EXPECT_EQ(backend->playedBytes(), 0u);
}

TEST(WinmmAlsaBackendTest, PlaysThroughAnAlsaPcm)
{
    if (!alsaAvailable("null"))
        GTEST_SKIP() << "ALSA's \"null\" PCM does not open here";
    auto backend = openAlsaBackend("null", {44100, 2, 16});
    ASSERT_NE(backend, nullptr);
    std::vector<BYTE> data(44100 * 4 / 10, 0);
    backend->write(data.data(), data.size(), backend->generation());
    EXPECT_LE(backend->playedBytes(), data.size());
    backend->pause();
    backend->resume();
    backend->reset();
    EXPECT_EQ(backend->playedBytes(), 0u);
    backend->interrupt();
    backend->write(data.data(), data.size(), backend->generation()); // returns at once
}

} // namespace
