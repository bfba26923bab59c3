#pragma once

// The factory of the framework's mutexes.

#include "orvo/Mutex.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

namespace orvo {

class IMutexFactory : public virtual IBase {
public:
    // A new in-process recursive mutex, not locked.
    virtual P<IMutex> createMutex() = 0;
    // A new object over the system-wide mutex of that name, shared with
    // other processes; not locked.
    virtual P<IMutex> createGlobalMutex(const String& name) = 0;
};

// The process's mutex factory, made on first use (thread-safe) and released
// at exit. No singleton holder: the global lock is made from it.
P<IMutexFactory>& getMutexFactory();

// A new in-process mutex from the factory.
P<IMutex> createMutex();

} // namespace orvo
