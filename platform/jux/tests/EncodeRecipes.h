// Encoding graphs built the way the media engine's graph builders build
// them, fed by the generated sources instead of the show renderer.
#pragma once

#include "JuxTestSupport.h"

namespace juxtest {

struct EncodeJob {
    std::string format; // a muxer format name, or "wmf" for the WMV encoder node
    int width = 320;    // output size
    int height = 240;
    VideoSourceSpec source; // the generated pictures (may differ in size and rate)
    int64_t bitrate = 1000 * 1024;
    int gopSize = 12;
    bool twoPass = false;
    bool audio = true;
    ToneSourceSpec tone;
    std::string output;          // file path
    std::string tempDir;         // for the first-pass stream and log
    StatusLog* status = nullptr; // what the status nodes saw (optional)
};

struct EncodeResult {
    bool ok = false;
    std::string error; // the context's last error when not ok
    int slices = 0;    // slices of the final graph
};

// Builds and runs every graph of the job in the context.
EncodeResult runEncode(JUXContext* context, const EncodeJob& job);

// The builders' stream tables.
JUXTable* videoStreamTable(const EncodeJob& job, const char* codec, int pass, const std::string& logUri);
JUXTable* audioStreamTable(const EncodeJob& job, const char* codec);

} // namespace juxtest
