#pragma once

// The picture side of the disc-authoring plug-in seen from C++: an animation
// (a timed sequence of frames), the picture extractor that adds frame access,
// and the listener of its frame buffer. The preview's audio analyzer
// implements IAnimationExtractor as well.
//
// The disc side's words for these operations map onto this one interface:
//
//   disc side's word            operation here
//   ---------------------------------------------------------------
//   release, add a reference    release, addRef (orvo::IBase)
//   take a message              postMessage
//   prepare                     start
//   advance to the next frame   nextFrame (true when a frame came)
//   current frame time          getFrameTime
//   move to a time (flag)       seek (seconds, flag)
//   close                       stop
//   frame width, frame height   getWidth, getHeight
//   frame pixels                lockFrame (pixels, stride)
//   frame done                  unlockFrame
//   the setting that takes 0.5  setFrameDrop
//
// The plug-in's C table (vantel/vantel.h, VantelAnimationExtractorFunctions)
// has the same operations in the same order.

#include "orvo/Object.h"

#include <cstdint>

namespace vantel {

class IMessage;

class IAnimation : public virtual orvo::IBase {
public:
    // Begins producing frames from the current position.
    virtual void start() = 0;
    // Stops producing and drops prepared frames.
    virtual void stop() = 0;
    // Back to 0: the next nextFrame yields the first frame.
    virtual void rewind() = 0;
    // The next nextFrame yields the frame at or just after `time` (seconds);
    // `flag` 1 asks for that frame exactly.
    virtual void seek(double time, std::int32_t flag) = 0;
    // Advances; false at the end of the show. May block until the frame is
    // rendered.
    virtual bool nextFrame() = 0;
    virtual double getFrameTime() const = 0;
    virtual double getFrameDuration() const = 0;
    virtual double getDuration() const = 0;
    // The message stays the caller's.
    virtual void postMessage(IMessage* message) = 0;
};

class IAnimationExtractor : public IAnimation {
public:
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getHeight() const = 0;
    virtual bool hasVideo() const = 0;
    virtual bool canSeek() const = 0;
    virtual bool isSequential() const = 0;
    virtual double getFrameRate() const = 0;
    // The current frame's pixels (B, G, R, A, rows top-down) and stride,
    // valid until unlockFrame; false with null and 0 when there is none.
    virtual bool lockFrame(const std::uint8_t*& pixels, std::int32_t& stride) = 0;
    virtual void unlockFrame() = 0;
    virtual double getTimeOffset() const = 0;
    virtual std::int32_t getDroppedFrameCount() const = 0;
    virtual void setPrefetchTime(double seconds) = 0;
    // Copies the current frame into `height` rows `stride` bytes apart;
    // false when there is none or it does not fit.
    virtual bool copyFrame(std::uint8_t* pixels, std::int32_t stride, std::int32_t height) = 0;
    // Frames later than `ratio` frame durations may be skipped; 0 never.
    virtual void setFrameDrop(double ratio) = 0;
    // Answers the previous quality.
    virtual std::int32_t setQuality(std::int32_t quality) = 0;
};

// How full an extractor's frame buffer is; called from the extractor's own
// threads. The first and third operations clear and set a flag.
class IBufferedExtractorListener : public virtual orvo::IBase {
public:
    virtual void clearFlag(std::int32_t unused) = 0;
    virtual void report(std::int32_t unused, std::int32_t filled, std::int32_t capacity) = 0;
    virtual void setFlag(std::int32_t unused) = 0;
};

} // namespace vantel
