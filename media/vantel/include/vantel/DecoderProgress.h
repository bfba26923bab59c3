#pragma once

// Told which decoder and port a media probe works on; may be called from any
// thread.

#include <cstdint>

namespace vantel {

class IDecoderProgress {
public:
    static constexpr std::int32_t kContinue = 0;
    static constexpr std::int32_t kStop = -1;

    // `progress` 0 to 100; texts UTF-8. kStop ends the probe.
    virtual std::int32_t onDecoderProgress(std::int32_t progress, const char* decoder, const char* port) = 0;

protected:
    ~IDecoderProgress() = default;
};

} // namespace vantel
