#pragma once

// The framework mutex interface. Only the operations the scoped lock needs
// are declared here; the platform layer supplies the implementations.

#include "orvo/Object.h"

namespace orvo {

class IMutex : public virtual IBase {
public:
    // Blocks until the calling thread holds the mutex; recursive.
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

} // namespace orvo
