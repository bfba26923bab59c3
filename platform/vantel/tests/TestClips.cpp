/*
 * Generates a set of small clips with ffmpeg and hands out their folder and expected properties.
 * The table drives both sides: make() takes names, sizes and colours from it, and tests read the
 * same entries through clips(). The first clipFolder() call does the encoding, and later calls
 * return the stored path. Entries are picked by position in make(), so reordering the table or
 * adding to it means changing the commands too.
 */
#include "TestClips.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace vantel::test {
namespace {

// Colours the clips are filled with (hex RRGGBB for ffmpeg).
constexpr Clip kClips[] = {
    {"h264-aac.mp4", true, true, false, 320, 180, 320, 180, 2.0, "16:9", 0xc0, 0x60, 0x30},
    {"mpeg2.mpg", true, true, false, 768, 576, 720, 576, 2.0, "4:3", 0x30, 0xc0, 0x60},
    {"clip.wmv", true, true, false, 320, 240, 320, 240, 2.0, "4:3", 0x60, 0x30, 0xc0},
    {"offset5.mp4", true, true, false, 256, 144, 256, 144, 1.6, "16:9", 0x20, 0x80, 0xe0},
    {"tone.mp3", false, true, false, 0, 0, 0, 0, 3.0, "", 0, 0, 0},
    {"tone.wav", false, true, false, 0, 0, 0, 0, 1.5, "", 0, 0, 0},
    {"picture.jpg", true, false, true, 640, 480, 0, 0, 0, "", 0x40, 0xa0, 0xd0},
    {"picture.png", true, false, true, 300, 500, 0, 0, 0, "", 0xd0, 0x40, 0x90},
};

// Clip stores blue first while ffmpeg wants red first, so the order is turned round: 0xc0, 0x60,
// 0x30 in the table becomes "0x3060c0".
std::string hexColour(const Clip& clip)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x%02x%02x", clip.r, clip.g, clip.b);
    return text;
}

// The stored size wins over the display size where there is one: the MPEG-2 clip is made at
// 720x576, though it displays as 768x576. Pictures have zeros there and use their display size.
std::string colourSource(const Clip& clip, const char* rate, double duration)
{
    return "color=c=" + hexColour(clip) +
           ":s=" + std::to_string(clip.decodeWidth > 0 ? clip.decodeWidth : clip.width) + "x" +
           std::to_string(clip.decodeHeight > 0 ? clip.decodeHeight : clip.height) + ":r=" + rate +
           ":d=" + std::to_string(duration);
}

std::string toneSource(double duration)
{
    return "sine=f=440:sample_rate=44100:d=" + std::to_string(duration);
}

void make(const std::string& folder)
{
    const std::string out = folder + "/";
    const std::vector<std::string> quiet = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    // ASSERT_TRUE leaves just this lambda, so the remaining clips are still made after a failure.
    // The output path must stay the last argument, since the message prints it.
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), quiet.begin(), quiet.end());
        ASSERT_TRUE(runFfmpeg(arguments)) << arguments.back();
    };
    const Clip* c = kClips;
    run({"-f", "lavfi", "-i", colourSource(c[0], "25", 2), "-f", "lavfi", "-i", toneSource(2), "-c:v",
         "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", out + c[0].name});
    // The 4:3 aspect flag makes the pixels wider than high: 720 columns display as 768, matching
    // the table.
    run({"-f", "lavfi", "-i", colourSource(c[1], "25", 2), "-f", "lavfi", "-i", toneSource(2), "-c:v",
         "mpeg2video", "-aspect", "4:3", "-c:a", "mp2", "-shortest", "-f", "mpeg", out + c[1].name});
    run({"-f", "lavfi", "-i", colourSource(c[2], "25", 2), "-f", "lavfi", "-i", toneSource(2), "-c:v", "wmv2",
         "-c:a", "wmav2", "-shortest", out + c[2].name});
    // The timestamp offset moves the clip's start to 5 s without adding content, so its duration
    // stays 1.6 s.
    run({"-f", "lavfi", "-i", colourSource(c[3], "25", 1.6), "-f", "lavfi", "-i", toneSource(1.6), "-c:v",
         "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-output_ts_offset", "5",
         out + c[3].name});
    run({"-f", "lavfi", "-i", toneSource(3), "-c:a", "libmp3lame", "-b:a", "128k", out + c[4].name});
    run({"-f", "lavfi", "-i", toneSource(1.5), "-c:a", "pcm_s16le", out + c[5].name});
    // One second at one frame per second supplies the single frame a still picture needs.
    run({"-f", "lavfi", "-i", colourSource(c[6], "1", 1), "-frames:v", "1", "-q:v", "2", out + c[6].name});
    run({"-f", "lavfi", "-i", colourSource(c[7], "1", 1), "-frames:v", "1", out + c[7].name});
}

} // namespace

const Clip* clips(int& count)
{
    count = static_cast<int>(std::size(kClips));
    return kClips;
}

bool runFfmpeg(const std::vector<std::string>& arguments)
{
    testsupport::ChildProcess child("/usr/bin/ffmpeg", arguments);
    return child.wait() == 0;
}

const std::string& clipFolder()
{
    // A name with a space and a non-ASCII letter, so that paths and URIs
    // are tested with escapes.
    static const testsupport::TempDir root;
    // Initialised once, after `root`, which it needs. A failed ffmpeg run does not cause another
    // attempt on later calls.
    static const std::string folder = [] {
        const std::filesystem::path path = root.path() / "clips \xc3\xa9";
        std::filesystem::create_directories(path);
        make(path.string());
        return path.string();
    }();
    return folder;
}

std::string fileUri(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        // Spelled-out ASCII ranges keep the result independent of the locale, so bytes of
        // non-ASCII letters are escaped one by one: the folder name ends in "clips%20%C3%A9".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

} // namespace vantel::test
