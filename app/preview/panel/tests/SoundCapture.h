#pragma once

// What the sound tests of the preview share: the null wave-out device with
// the capture switch, started by the test program itself before any device
// opens, so that it knows where the capture's clock begins; the GUI
// thread's framework messages (the device's returned blocks) pumped by wx;
// waits that let the toolkit work; and measures of the capture.

#include "SoundFiles.h"

#include "orvo/wxglue/GuiThreadGlue.h"
#include "winapi/winmm.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace soundcapture {

using Clock = std::chrono::steady_clock;

struct Capture {
    Clock::time_point origin;
    std::string path;
};
inline Capture capture;

// Registered by the test program: the capture `<test output>/<name>`.
class CaptureEnvironment : public ::testing::Environment {
public:
    explicit CaptureEnvironment(std::string name) : m_name(std::move(name)) {}
    void SetUp() override
    {
        ::setenv("VELMORA_AUDIO_DEVICE", "null", 1);
        capture.path = std::string(testsupport::testOutputFolder().utf8_str().data()) + "/" + m_name;
        ::setenv("VELMORA_AUDIO_CAPTURE", capture.path.c_str(), 1);
        winapi::WAVEFORMATEX format{};
        format.wFormatTag = winapi::WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 44100;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 44100 * 4;
        winapi::HWAVEOUT device = nullptr;
        const Clock::time_point before = Clock::now();
        ASSERT_EQ(winapi::waveOutOpen(&device, winapi::WAVE_MAPPER, &format, 0, 0, winapi::CALLBACK_NULL),
                  winapi::MMSYSERR_NOERROR);
        capture.origin = before + (Clock::now() - before) / 2;
        winapi::waveOutClose(device);
        orvo::wxglue::installGuiThreadGlue();
    }

private:
    std::string m_name;
};

// Lets wx and the framework's messages run until the condition holds or the
// failure guard runs out.
inline bool waitFor(const std::function<bool()>& condition, double seconds = 30)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (!condition() && Clock::now() < end)
        testsupport::letToolkitWork(1);
    return condition();
}

inline void runFor(double seconds)
{
    waitFor([] { return false; }, seconds);
}

// Seconds of the capture at that time.
inline double sinceOrigin(Clock::time_point at)
{
    return std::chrono::duration<double>(at - capture.origin).count();
}

// The process's capture as it stands.
inline vantel::test::Pcm readCapture()
{
    std::ifstream in(capture.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vantel::test::Pcm pcm;
    if (bytes.size() < 44)
        return pcm;
    pcm.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(pcm.samples.data(), bytes.data() + 44, pcm.samples.size() * 2);
    return pcm;
}

inline double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

// Frequency of channel 0 over [from, to) from its rising zero crossings.
inline double frequency(const vantel::test::Pcm& pcm, double from, double to)
{
    const auto a = std::int64_t(from * pcm.rate);
    const auto b = std::min<std::int64_t>(std::int64_t(to * pcm.rate), pcm.frames());
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::int64_t i = a + 1; i < b; ++i) {
        const int s0 = pcm.samples[std::size_t(i - 1) * 2];
        const int s1 = pcm.samples[std::size_t(i) * 2];
        if (s0 < 0 && s1 >= 0) {
            const double at = double(i - 1) + double(-s0) / double(s1 - s0);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * pcm.rate / (last - first) : 0;
}

// The median of `measure` over ten equal windows of [from, to). The capture
// places each piece by the wall clock, so a stall of the machine can misplace
// one; the median is what most of the stretch sounded like.
inline double medianOfWindows(double from, double to, const std::function<double(double, double)>& measure)
{
    constexpr int kWindows = 10;
    std::vector<double> values;
    const double step = (to - from) / kWindows;
    for (int i = 0; i < kWindows; ++i)
        values.push_back(measure(from + i * step, from + (i + 1) * step));
    std::nth_element(values.begin(), values.begin() + kWindows / 2, values.end());
    return values[kWindows / 2];
}

// Seconds of channel 0 within [from, to) where nothing louder than `level`
// sounds for at least 10 ms: the longest such stretch.
inline double longestSilence(const vantel::test::Pcm& pcm, double from, double to, int level = 300)
{
    const auto a = std::max<std::int64_t>(0, std::int64_t(from * pcm.rate));
    const auto b = std::min<std::int64_t>(std::int64_t(to * pcm.rate), pcm.frames());
    std::int64_t longest = 0;
    std::int64_t run = 0;
    for (std::int64_t i = a; i < b; ++i) {
        run = std::abs(int(pcm.samples[std::size_t(i) * 2])) <= level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) / pcm.rate;
}

// The last time within [from, to) at which channel 0 is louder than `level`.
inline double lastSound(const vantel::test::Pcm& pcm, double from, double to, int level = 300)
{
    const auto a = std::max<std::int64_t>(0, std::int64_t(from * pcm.rate));
    const auto b = std::min<std::int64_t>(std::int64_t(to * pcm.rate), pcm.frames());
    for (std::int64_t i = b - 1; i >= a; --i)
        if (std::abs(int(pcm.samples[std::size_t(i) * 2])) > level)
            return double(i) / pcm.rate;
    return -1;
}

} // namespace soundcapture
