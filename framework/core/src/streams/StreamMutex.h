#pragma once

// The mutex of the core's streams and stream manager. The core cannot reach
// the platform's mutex factory, so it makes a recursive mutex of its own.

#include "orvo/Mutex.h"
#include "orvo/SmartPointers.h"

namespace orvo {

// A new recursive mutex, not locked.
P<IMutex> createStreamMutex();

} // namespace orvo
