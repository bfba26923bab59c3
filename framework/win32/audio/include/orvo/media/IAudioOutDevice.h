#pragma once
// An audio output device fed with PCM bytes.
#include "orvo/Exceptions.h"
#include "orvo/String.h"
#include "orvo/media/CAudioFormat.h"
#include <cstdint>

namespace orvo::media {

class IAudioOutDevice : public virtual IBase {
public:
    virtual String getName() = 0;
    virtual std::int32_t getFormatCount() = 0;
    // The index must be below getFormatCount.
    virtual P<CAudioFormat> getFormat(std::int32_t index) = 0;
    // The richest supported format, null without formats.
    virtual P<CAudioFormat> getBestFormat() = 0;
    virtual P<CAudioFormat> findFormat(std::int32_t sampleRate, std::int32_t bits, std::int32_t channels) = 0;
    // Drops the buffered bytes and returns every queued block.
    virtual void reset() = 0;
    virtual bool isOpen() = 0;
    // Opening with another format closes first; with the open one, nothing.
    virtual void open(const P<CAudioFormat>& format) = 0;
    // Ends playback and the playback thread. Call it on the thread that made
    // the device, which receives the returned blocks.
    virtual void close() = 0;
    virtual bool isPaused() = 0;
    virtual void pause() = 0;
    virtual void unpause() = 0;
    virtual bool isPlaying() = 0;
    // Copies PCM bytes of the open format to the end of the buffer.
    virtual void addData(const void* data, std::int32_t count) = 0;
    virtual std::int64_t getBufferedByteCount() = 0;
    // Seconds played since the open (or the last reset).
    virtual double getPosition() = 0;
    // 1 separate left/right volume, 2 volume, 4 sample-accurate position.
    virtual bool hasCapability(std::int32_t flag) = 0;
    // 0 to 1.
    virtual double getVolume() = 0;
    virtual void setVolume(double level) = 0;
    // The last error of the playback thread's refill, cleared by the call;
    // null when there was none.
    virtual P<CException> takeRefillError() = 0;
};

} // namespace orvo::media
