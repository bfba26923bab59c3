/*
 * Blocks threads until kernel objects are signalled, and provides the event object with its
 * Windows functions. Both wait functions go through waitForObjects, which resolves the handles and
 * then tests, takes or sleeps in a loop under one process-wide mutex and condition variable. An
 * event changes its flag under the same mutex and wakes the sleepers, which then test their own
 * objects again.
 */
#include "base/KernelObject.h"

#include "winapi/kernel32.h"

#include <chrono>
#include <vector>

namespace winapi {
namespace detail {

std::mutex& Waitable::waitMutex()
{
    // Never destroyed, so a thread still waiting while static objects are torn down at exit does
    // not lose its mutex.
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& Waitable::waitCondition()
{
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

void Waitable::notifyWaiters()
{
    // Wakes all, because threads waiting for different objects share this condition; waking a
    // single one could pick a thread that has no use for the change.
    waitCondition().notify_all();
}

DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive for the whole wait, even when another thread closes
    // a handle meanwhile.
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(count);
    bool polling = false;
    for (DWORD i = 0; i < count; ++i) {
        auto w = lookupHandleAs<Waitable>(handles[i]);
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        polling = polling || w->needsPolling();
        objects.push_back(std::move(w));
    }

    const DWORD tid = currentThreadId();
    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    // Fixed once, so early wake-ups do not lengthen the wait. A timeout of 0 still tests the
    // objects once, since the loop looks at the clock after them.
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);

    std::unique_lock lock(Waitable::waitMutex());
    for (;;) {
        if (waitAll) {
            // Nothing is taken until every object is signalled; testing and taking under one hold
            // of the lock rules out a partial take.
            bool all = true;
            for (auto& o : objects)
                all = all && o->isSignaled(tid);
            if (all) {
                DWORD result = WAIT_OBJECT_0;
                for (auto& o : objects)
                    if (o->acquire(tid) == WAIT_ABANDONED)
                        result = WAIT_ABANDONED_0;
                return result;
            }
        } else {
            // The lowest signalled index wins and is the one object taken; the third gives
            // WAIT_OBJECT_0 + 2.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->isSignaled(tid)) {
                    DWORD r = objects[i]->acquire(tid);
                    return (r == WAIT_ABANDONED ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                }
            }
        }
        if (!forever && Clock::now() >= deadline)
            return WAIT_TIMEOUT;
        auto until = forever ? Clock::now() + std::chrono::hours(1) : deadline;
        if (polling)
            until = std::min(until, Clock::now() + std::chrono::milliseconds(5));
        // Releases the mutex while asleep and holds it again on return, so a change made under it
        // cannot slip in between the test and the sleep.
        Waitable::waitCondition().wait_until(lock, until);
    }
}

namespace {

class Event : public Waitable {
public:
    Event(bool manualReset, bool signaled) : m_manualReset(manualReset), m_signaled(signaled) {}
    bool isSignaled(DWORD) override { return m_signaled; }
    DWORD acquire(DWORD) override
    {
        // An auto-reset event is used up by the first wait it satisfies; a manual-reset one stays
        // signalled until ResetEvent.
        if (!m_manualReset)
            m_signaled = false;
        return WAIT_OBJECT_0;
    }
    void set(bool signaled)
    {
        {
            std::lock_guard lock(waitMutex());
            m_signaled = signaled;
        }
        // Clearing the flag can satisfy no wait, so a reset wakes nobody.
        if (signaled)
            notifyWaiters();
    }

private:
    bool m_manualReset;
    bool m_signaled;
};

} // namespace
} // namespace detail

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // Named events are not used across processes by any caller; a name is accepted
    // and ignored.
    (void)name;
    return detail::registerHandle(
        std::make_shared<detail::Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event)
{
    auto e = detail::lookupHandleAs<detail::Event>(event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->set(true);
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto e = detail::lookupHandleAs<detail::Event>(event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->set(false);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return detail::waitForObjects(1, &handle, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return detail::waitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

} // namespace winapi
