#pragma once

// The framework mutex interface; the platform layer supplies the
// implementations.

#include "orvo/Object.h"

#include <cstdint>

namespace orvo {

class IMutex : public virtual IBase {
public:
    // Blocks until the calling thread holds the mutex; recursive.
    virtual void lock() = 0;
    // Gives up one level of ownership.
    virtual void unlock() = 0;
    // Waits up to the time-out (negative: without limit) for the mutex; true
    // when the calling thread now holds it.
    virtual bool tryLock(std::int32_t timeoutMillis) = 0;
};

} // namespace orvo
