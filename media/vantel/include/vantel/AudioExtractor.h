#pragma once

// The sound side of the disc-authoring plug-in seen from C++: the sound
// extractor and its blocks of 16-bit PCM.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstddef>
#include <cstdint>

namespace vantel {

class IMessage;

// Interleaved signed 16-bit samples.
class IAudioChunk : public virtual orvo::IBase {
public:
    virtual const void* getData() const = 0;
    // Bytes.
    virtual std::size_t getSize() const = 0;
    virtual std::int32_t getChannelCount() const = 0;
    virtual std::int32_t getBitsPerSample() const = 0;
    virtual const std::int16_t* getSamples() const = 0;
    // All channels together.
    virtual std::int32_t getSampleCount() const = 0;
};

// 16-bit stereo at the requested rate.
class IAudioExtractor : public virtual orvo::IBase {
public:
    // None at the end.
    virtual orvo::P<IAudioChunk> nextChunk() = 0;
    virtual void postMessage(IMessage* message) = 0;
    virtual void start() = 0;
    virtual void halt() = 0;
    virtual bool hasMore() const = 0;
    virtual void rewind() = 0;
    virtual void seek(double time) = 0;
    // End time of the block delivered last, seconds.
    virtual double getTime() const = 0;
    virtual std::int32_t getSampleRate() const = 0;
    virtual double getDuration() const = 0;
};

} // namespace vantel
