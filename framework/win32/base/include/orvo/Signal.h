#pragma once

// Signals: manual-reset events that stay set until reset and release every
// waiter when set.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

class ISignal : public virtual IBase {
public:
    virtual void set() = 0;
    virtual void reset() = 0;
    // A wait with time-out 0; does not change the state.
    virtual bool isSet() = 0;
    // True when the signal was set within the time-out (-1: without limit);
    // false on time-out or failure.
    virtual bool wait(std::int64_t timeoutMillis) = 0;
};

class ISignalFactory : public virtual IBase {
public:
    // A new signal, not set.
    virtual P<ISignal> createSignal() = 0;
};

const P<ISignalFactory>& getSignalFactory();

// A new signal from the signal factory.
P<ISignal> createSignal();

} // namespace orvo
