#pragma once

// The settings records a graph builder's build takes, one entry per stream;
// the builders read only the first entry of each list.

#include "vantel/juxstatus/ProcessListener.h"

#include "orvo/SmartPointers.h"

#include <cstdint>

namespace wem {

// Texts belong to whoever filled the entry and must outlive the build call.
struct VideoEncoderInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitrate = 0;    // bit/s
    std::int32_t minBitrate = 0; // not read by the builders
    std::int32_t maxBitrate = 0; // "bitrate.max"
    std::int32_t vbvBufferSize = 0; // 0 or less: 1835008
    std::int32_t bFrameCount = 0;   // 0 or less: no B-frames
    std::int32_t gopSize = 0;       // 0 or less: 12
    std::int32_t bitrateTolerance = 0; // single pass only, when above 0
    std::int32_t frameRateNum = 0;
    std::int32_t frameRateDen = 0;
    const char* infile = nullptr;  // the picture stream's infile XML (Latin-1)
    const char* baseUri = nullptr; // what relative references resolve against
    orvo::P<vantel::juxstatus::IProcessListener> listener; // positions and pictures; may be null
    const char* filterBaseUri = nullptr;    // UTF-8 folder URI or null
    const char* animationBaseUri = nullptr; // UTF-8 folder URI or null
    const char* themeBaseUri = nullptr;     // UTF-8 folder URI or null
    std::int32_t pixelAspectNum = 1;
    std::int32_t pixelAspectDen = 1;
};

struct AudioEncoderInfo {
    std::int32_t bitrate = 0; // kbit/s
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int32_t pcmFramesPerPacket = 0;
    const char* infile = nullptr;  // the sound infile XML (Latin-1)
    const char* baseUri = nullptr;
};

} // namespace wem
