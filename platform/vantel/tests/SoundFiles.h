#pragma once
// Sound fixtures for the plug-in's tests: WAV files written in the test,
// audio track lists as the track list's writers write them, and measures of
// interleaved 16-bit PCM.

#include <cstdint>
#include <string>
#include <vector>

namespace vantel::test {

// Interleaved 16-bit samples with their layout.
struct Pcm {
    std::int32_t rate = 44100;
    std::int32_t channels = 2;
    std::vector<std::int16_t> samples;
    std::int64_t frames() const { return std::int64_t(samples.size()) / channels; }
    double seconds() const { return double(frames()) / rate; }
};

// `seconds` of a sine of `frequency` Hz and `amplitude` on every channel.
Pcm tone(std::int32_t rate, std::int32_t channels, double seconds, double frequency, double amplitude);
// Sets one frame (every channel) to `value`: a click.
void click(Pcm& pcm, double at, std::int16_t value);
// Writes a PCM WAV file; returns the path.
std::string writeWav(const std::string& path, const Pcm& pcm);

struct AudioItem {
    double start;    // the track's start on the timeline
    double duration; // the track's and the item's
    std::string src; // "silent", a path or a URI
    double sourceStart = 0;
    double fadeIn = 0;
    double fadeOut = 0;
    bool looped = false; // wrapped in a "loop" whose item lasts `itemLength`
    double itemLength = 0;
};
// An infile text holding only the audio track list.
std::string audioInfile(double duration, const std::vector<AudioItem>& items);

// Root mean square of channel `channel` over [from, to) seconds.
double rms(const Pcm& pcm, double from, double to, int channel = 0);
// The time of the largest magnitude of channel 0 within [from, to) seconds.
double peakTime(const Pcm& pcm, double from, double to);

} // namespace vantel::test
