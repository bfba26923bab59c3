#pragma once

// Framework threads: each runs one member callback, keeps its own object
// alive while it runs and frees its thread-local values at its end.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/gui/MemberCallback.h"

#include <cstdint>

namespace orvo {

class IThread : public virtual IBase {
public:
    // Returns when the thread has ended. Must not be called by the thread
    // itself.
    virtual void wait() = 0;
    // 0 (idle) to 6 (time critical); any other value is normal (3).
    virtual void setPriority(std::int32_t priority) = 0;
};

class IThreadManager : public virtual IBase {
public:
    // Starts a thread that calls the callback once; it is running when this
    // returns. The thread keeps its own copy of the callback.
    virtual P<IThread> createThread(const gui::MemberCallback& callback) = 0;
    // Gives up the processor: for 1 ms when the flag is set, else only the
    // rest of the time slice.
    virtual void yield(bool sleepOneMillisecond) = 0;
    virtual void sleep(std::int32_t milliseconds) = 0;
    // The calling thread's identity across the framework.
    virtual std::int64_t getCurrentThreadId() = 0;
};

const P<IThreadManager>& getThreadManager();

} // namespace orvo
