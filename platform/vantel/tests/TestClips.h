#pragma once
// Small media files for the plug-in's tests, made with the ffmpeg tool into
// a temporary folder once per test program.

#include <cstdint>
#include <string>
#include <vector>

namespace vantel::test {

struct Clip {
    const char* name; // file name in the folder
    bool hasVideo, hasAudio, isPicture;
    int width, height; // display size
    int decodeWidth, decodeHeight;
    double duration;      // seconds; 0 for pictures
    const char* aspect;   // aspect text of the decoder entry; "" without video
    std::uint8_t b, g, r; // the picture's colour
};

// The clips: H.264/AAC MP4, MPEG-2 program stream (4:3 anamorphic), WMV, an
// MP4 whose time starts at 5 s, MP3, WAV, JPEG and PNG.
const Clip* clips(int& count);

// The folder with every clip, made on the first call (fails the test when
// ffmpeg fails).
const std::string& clipFolder();

// `path` as an escaped "file://" URI.
std::string fileUri(const std::string& path);

// Runs ffmpeg with the arguments; true when it succeeded.
bool runFfmpeg(const std::vector<std::string>& arguments);

} // namespace vantel::test
