/*
 * Makes sound for tests, stores it as WAV, describes it in track list texts and measures the
 * result. tone() fills a Pcm, click() can then mark a moment in it, and writeWav() turns it into a
 * file whose path can serve as an item's source. rms() and peakTime() work on the same interleaved
 * layout, so they can check the level and timing of samples held in a Pcm.
 */
#include "SoundFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vantel::test {

Pcm tone(std::int32_t rate, std::int32_t channels, double seconds, double frequency, double amplitude)
{
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // Rounding gives whole frames: 1.5 s at 44100 Hz is 66150 frames, or 132300 samples in stereo.
    const auto frames = std::int64_t(std::llround(seconds * rate));
    pcm.samples.resize(std::size_t(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        // `amplitude` is in sample units and must stay within 32767 to fit.
        const auto v =
            std::int16_t(std::lrint(amplitude * std::sin(2 * M_PI * frequency * double(i) / rate)));
        for (int c = 0; c < channels; ++c)
            pcm.samples[std::size_t(i * channels + c)] = v;
    }
    return pcm;
}

// `at` must round to an existing frame, as the samples are indexed directly. In 44100 Hz stereo,
// 0.5 s is frame 22050, samples 44100 and 44101.
void click(Pcm& pcm, double at, std::int16_t value)
{
    const auto frame = std::int64_t(std::llround(at * pcm.rate));
    for (int c = 0; c < pcm.channels; ++c)
        pcm.samples[std::size_t(frame * pcm.channels + c)] = value;
}

namespace {

// Writes the low byte first, as WAV requires, whatever the host's byte order. `bytes` may be at
// most 4, the width of `value`.
void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string writeWav(const std::string& path, const Pcm& pcm)
{
    const auto dataBytes = std::uint32_t(pcm.samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, std::uint32_t(pcm.channels), 2);
    put(out, std::uint32_t(pcm.rate), 4);
    put(out, std::uint32_t(pcm.rate * pcm.channels * 2), 4);
    put(out, std::uint32_t(pcm.channels * 2), 2);
    put(out, 16, 2);
    out += "data";
    put(out, dataBytes, 4);
    for (std::int16_t s : pcm.samples)
        put(out, std::uint16_t(s), 2);
    // The temporary stream closes at the end of this statement, so the file can be opened as soon
    // as the path is returned.
    std::ofstream(path, std::ios::binary) << out;
    return path;
}

std::string audioInfile(double duration, const std::vector<AudioItem>& items)
{
    std::ostringstream xml;
    xml << "<infile>\n\t<audiotracklist duration=\"" << number(duration) << "\" id=\"audiotrack0\">\n";
    int index = 0;
    for (const AudioItem& item : items) {
        xml << "\t\t<track duration=\"" << number(item.duration) << "\" start=\"" << number(item.start)
            << "\" index=\"" << index++ << "\">\n";
        // A looped item has its own length inside the longer track: with duration 10 and
        // itemLength 3, the track says 10 and the audio element 3.
        const double length = item.looped ? item.itemLength : item.duration;
        std::ostringstream audio;
        audio << "<audio duration=\"" << number(length) << "\" starttime=\"" << number(item.sourceStart)
              << "\"";
        if (item.fadeIn != 0)
            audio << " fade-in=\"" << number(item.fadeIn) << "\"";
        if (item.fadeOut != 0)
            audio << " fade-out=\"" << number(item.fadeOut) << "\"";
        audio << " src=\"" << item.src << "\" />";
        if (item.looped)
            xml << "\t\t\t<loop>" << audio.str() << "</loop>\n";
        else
            xml << "\t\t\t" << audio.str() << "\n";
        xml << "\t\t</track>\n";
    }
    xml << "\t</audiotracklist>\n</infile>\n";
    return xml.str();
}

double rms(const Pcm& pcm, double from, double to, int channel)
{
    const auto a = std::clamp<std::int64_t>(std::llround(from * pcm.rate), 0, pcm.frames());
    // Using `a` as the lower bound turns a reversed range into an empty one, which yields 0
    // instead of a division by zero.
    const auto b = std::clamp<std::int64_t>(std::llround(to * pcm.rate), a, pcm.frames());
    if (b == a)
        return 0;
    double sum = 0;
    for (std::int64_t i = a; i < b; ++i) {
        const double v = pcm.samples[std::size_t(i * pcm.channels + channel)];
        sum += v * v;
    }
    return std::sqrt(sum / double(b - a));
}

double peakTime(const Pcm& pcm, double from, double to)
{
    const auto a = std::clamp<std::int64_t>(std::llround(from * pcm.rate), 0, pcm.frames());
    const auto b = std::clamp<std::int64_t>(std::llround(to * pcm.rate), a, pcm.frames());
    std::int64_t best = a;
    // Starting below zero lets the first frame win even in silence, and the strict comparison
    // keeps the earliest of equal peaks. An empty range returns its clamped start.
    int magnitude = -1;
    for (std::int64_t i = a; i < b; ++i) {
        const int v = std::abs(int(pcm.samples[std::size_t(i * pcm.channels)]));
        if (v > magnitude) {
            magnitude = v;
            best = i;
        }
    }
    return double(best) / pcm.rate;
}

} // namespace vantel::test
