#pragma once

// One-shot and repeating timers of the GUI thread, multiplexed by the
// process-wide timer manager on one window timer. Timers and their manager
// belong to the thread that created the manager; their callbacks run there
// while it pumps messages (or GLib iterates its queue).

#include "orvo/CallbackList.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

class ITimer;

// Callbacks get the timer that expired.
using TimerCallbackList = TCallbackList<ITimer*>;

class ITimer : public virtual IBase {
public:
    // Any value is accepted; a running timer is rescheduled at once.
    virtual void setInterval(std::int32_t milliseconds) = 0;
    virtual std::int32_t getInterval() = 0;
    virtual TimerCallbackList& getCallbacks() = 0;
    // Fires once after the interval; a running timer keeps its due time.
    virtual void startOnce() = 0;
    // Fires every interval; a running timer keeps its due time.
    virtual void startRepeating() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
};

class ITimerManager : public virtual IBase {
public:
    // A new timer: stopped, 100 ms, repeating.
    virtual P<ITimer> createTimer() = 0;
};

// The process-wide timer manager, made on first use; its timers run on the
// thread that made it (the GUI thread).
const P<ITimerManager>& getTimerManager();

} // namespace orvo
