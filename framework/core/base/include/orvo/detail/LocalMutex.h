#pragma once

// A recursive mutex of the standard library for the core's own libraries:
// the framework's mutex factory lives in the platform services, which the
// core must not use. Internal to the core; not for use outside it.

#include "orvo/Mutex.h"
#include "orvo/SmartPointers.h"

namespace orvo::detail {

// A new recursive mutex, not locked.
P<IMutex> createLocalMutex();

} // namespace orvo::detail
