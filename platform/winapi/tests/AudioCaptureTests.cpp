// The capture switch: a child process plays a tone through the null device
// with VELMORA_AUDIO_CAPTURE set, pausing in the middle; the WAV it leaves
// holds the tone after the volume, with the pause as silence.
#include "winapi/kernel32.h"
#include "winapi/winmm.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace winapi;

namespace {

// The tone is about 26460 frames long. The pause must start well inside it: 250 of 600 ms leaves
// some 350 ms to play afterwards, and so two loud stretches to find.
constexpr DWORD kRate = 44100;
constexpr double kToneSeconds = 0.6;
constexpr int kAmplitude = 12000;
constexpr int kPlayBeforePauseMs = 250;
constexpr int kPauseMs = 400;

struct Wav {
    unsigned rate = 0, channels = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads a little-endian number of up to 4 bytes; the caller makes sure they exist. The cast
// through uint8_t stops bytes above 0x7F from spreading their sign: 44 AC gives 0xAC44, 44100.
std::uint32_t little(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// Expects the plain 44-byte header, with the format chunk first and the data size at offset 40.
// Anything else returns a Wav of zeros.
Wav readWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0)
        return wav;
    wav.channels = little(bytes, 22, 2);
    wav.rate = little(bytes, 24, 4);
    wav.bits = little(bytes, 34, 2);
    const std::uint32_t data = little(bytes, 40, 4);
    EXPECT_EQ(std::size_t(data) + 44, bytes.size()) << "the header counts every byte written";
    // Takes the smaller of the announced and the real size, so a wrong header fails the
    // expectation above without the copy running past the end.
    wav.samples.resize(std::min<std::size_t>(data, bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    return wav;
}

// Runs of frames louder than a tenth of the amplitude (a run goes on across
// a quiet stretch shorter than 5 ms, the zero crossings of the tone).
struct LoudRun {
    // Frame numbers, not sample numbers; both frames are loud themselves.
    std::size_t first, last;
    int peak;
};
std::vector<LoudRun> loudRuns(const Wav& wav)
{
    std::vector<LoudRun> runs;
    // Samples are interleaved, and only the first channel of each frame is looked at.
    const std::size_t frames = wav.samples.size() / wav.channels;
    // 220 frames at 44100 Hz. The 440 Hz tone crosses zero about every 50 frames, so it never
    // splits a run, while the pause of 400 ms does.
    const std::size_t bridge = wav.rate / 200;
    for (std::size_t i = 0; i < frames; ++i) {
        const int level = std::abs(int(wav.samples[i * wav.channels]));
        // 600, a tenth of the 6000 that the tone's peak has after the half volume.
        if (level < kAmplitude / 20)
            continue;
        // The gap is counted from the last loud frame, not from the start of the run, so a run can
        // be of any length.
        if (runs.empty() || i - runs.back().last > bridge)
            runs.push_back({i, i, level});
        runs.back().last = i;
        runs.back().peak = std::max(runs.back().peak, level);
    }
    return runs;
}

double ms(std::size_t frames)
{
    return frames * 1000.0 / kRate;
}

} // namespace

// Plays the tone in the child and prints one line with the bounds of the pause. It exits with 10
// when the device doesn't open, 11 when it doesn't close, and 0 otherwise, which the parent
// requires.
TESTSUPPORT_CHILD_ROLE(capture_player)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    // Two channels of 2 bytes make a frame of 4, so a second takes 176400 bytes.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 4 * kRate;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return 10;
    // Half the volume on both channels.
    waveOutSetVolume(device, 0x80008000);
    std::vector<std::int16_t> tone(std::size_t(kToneSeconds * kRate) * 2);
    for (std::size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = std::int16_t(kAmplitude * std::sin(2 * M_PI * 440 * i / kRate));
    // The header points into `tone` and isn't a copy, so both must stay alive until the device has
    // finished with them.
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(tone.data());
    header.dwBufferLength = DWORD(tone.size() * 2);
    waveOutPrepareHeader(device, &header, sizeof header);
    waveOutWrite(device, &header, sizeof header);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPlayBeforePauseMs));
    // The pause as it really was: a loaded machine oversleeps. The parent
    // gets the shortest and the longest it can have been.
    const auto beforePause = std::chrono::steady_clock::now();
    waveOutPause(device);
    const auto paused = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    const auto beforeRestart = std::chrono::steady_clock::now();
    waveOutRestart(device);
    const auto restarted = std::chrono::steady_clock::now();
    const auto msBetween = [](auto from, auto to) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    };
    // The pause lasted at least from the return of waveOutPause to just before the restart, and at
    // most from before the pause call to after the restart call.
    std::printf("%lld %lld\n", static_cast<long long>(msBetween(paused, beforeRestart)),
                static_cast<long long>(msBetween(beforePause, restarted)));
    // Output to a pipe is buffered in full; without the flush the parent would get the line only
    // at exit.
    std::fflush(stdout);
    // Bounds the wait, so a device that never finishes fails the test instead of hanging it.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The device's thread sets the flag (atomically): read the same way.
    while (!(std::atomic_ref<DWORD>(header.dwFlags).load() & WHDR_DONE) &&
           std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waveOutUnprepareHeader(device, &header, sizeof header);
    // Closing is refused while a buffer is still queued, so 11 also reports a tone that didn't end
    // in time.
    return waveOutClose(device) == MMSYSERR_NOERROR ? 0 : 11;
}

TEST(AudioCaptureTest, WritesWhatPlaysAfterTheVolumeWithPausesAsSilence)
{
    const testsupport::TempDir dir;
    const std::string path = dir.file("capture.wav");
    testsupport::ChildOptions options;
    // The null device needs no sound hardware, and the settings reach only the child, not the
    // other tests in this process.
    options.environment = {"VELMORA_AUDIO_DEVICE=null", "VELMORA_AUDIO_CAPTURE=" + path};
    options.pipeOutput = true;
    testsupport::ChildProcess child = testsupport::ChildProcess::role("capture_player", {}, options);
    long long shortestPause = 0;
    long long longestPause = 0;
    const std::string pause = child.readLine();
    ASSERT_EQ(std::sscanf(pause.c_str(), "%lld %lld", &shortestPause, &longestPause), 2) << pause;
    // The capture is read only after the child has ended, when its header and samples are
    // complete.
    ASSERT_EQ(child.wait(), 0);

    const Wav wav = readWav(path);
    EXPECT_EQ(wav.rate, kRate);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.bits, 16u);
    const std::vector<LoudRun> runs = loudRuns(wav);
    ASSERT_EQ(runs.size(), 2u) << "the tone, the pause, the rest of the tone";
    // Adds up the two stretches without the pause. Lost or repeated audio would move the sum away
    // from 600 ms; the 10 ms allow for the quiet edges of the runs.
    const std::size_t played = (runs[0].last - runs[0].first) + (runs[1].last - runs[1].first);
    EXPECT_NEAR(ms(played), kToneSeconds * 1000, 10) << "every frame once";
    // Compared with the measured bounds, not with the 400 ms asked for. Bounds of 400 and 402
    // accept 340 to 462 ms.
    const double silence = ms(runs[1].first - runs[0].last);
    EXPECT_GE(silence, double(shortestPause) - 60) << "the pause as long as it took";
    EXPECT_LE(silence, double(longestPause) + 60) << "the pause as long as it took";
    // Half of 12000, give or take 240; a capture taken before the volume would show 12000.
    for (const LoudRun& run : runs)
        EXPECT_NEAR(run.peak, kAmplitude / 2, kAmplitude / 50) << "after the volume";
}
