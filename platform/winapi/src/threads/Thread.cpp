/*
 * Runs Windows threads on detached pthreads. startThread hands a heap-allocated Start to
 * threadEntry, waits until the new thread has published its id, then registers the shared Thread
 * object as the handle that both creation calls return. Because that object is shared, its exit
 * code and signalled state outlive the pthread itself. Threads exchange this state under
 * Waitable::waitMutex(), with notifyWaiters after the start and after the exit.
 */
#include "threads/MutexOwnership.h"

#include "base/KernelObject.h"
#include "posix/Retry.h"
#include "winapi/kernel32.h"

#include <cerrno>
#include <ctime>
#include <memory>

#include <limits.h>
#include <pthread.h>
#include <sched.h>

namespace winapi {
namespace detail {
namespace {

// Signalled when the thread's routine has returned. Fields under waitMutex().
class Thread : public Waitable {
public:
    bool isSignaled(DWORD) override { return exited; }

    bool started = false;
    bool exited = false;
    DWORD id = 0;
    // Holds STILL_ACTIVE until the routine's result replaces it, so a routine that returns that
    // same value looks as if it were still running to GetExitCodeThread.
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
};

// Carries everything through pthread_create's single pointer. The shared_ptr gives the running
// thread its own share of the Thread object, which therefore lasts until threadEntry is done even
// if the handle is closed earlier.
struct Start {
    std::shared_ptr<Thread> thread;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

void* threadEntry(void* argument)
{
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    {
        std::lock_guard lock(Waitable::waitMutex());
        // Id and flag change under one lock, so the creator that wakes on `started` reads a valid
        // id.
        start->thread->id = currentThreadId();
        start->thread->started = true;
    }
    Waitable::notifyWaiters();

    const DWORD code = start->routine(start->parameter);

    // Has to run on the ending thread, as it works on the current thread's mutexes.
    abandonMutexesOfCurrentThread(); // before the handle is signalled
    {
        std::lock_guard lock(Waitable::waitMutex());
        // Set together with `exited`, so whoever sees the thread signalled also sees its final
        // code.
        start->thread->exitCode = code;
        start->thread->exited = true;
    }
    Waitable::notifyWaiters();
    return nullptr;
}

// The new thread's handle, or null with `error` set to the errno value.
HANDLE startThread(SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD* threadId,
                   int& error)
{
    auto thread = std::make_shared<Thread>();
    auto start = std::make_unique<Start>(Start{thread, routine, parameter});

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads; their end is observed through Thread::exited instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) {
        const SIZE_T page = 4096;
        // Raises small requests to the pthread minimum, which setstacksize would refuse otherwise,
        // and rounds up to whole pages: 1000000 becomes 245 * 4096 = 1003520. Zero skips this and
        // keeps the default size.
        const auto minimum = static_cast<SIZE_T>(PTHREAD_STACK_MIN);
        SIZE_T bytes = stackSize < minimum ? minimum : stackSize;
        bytes = (bytes + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, bytes);
    }
    pthread_t pthread;
    error = pthread_create(&pthread, &attributes, threadEntry, start.get());
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return nullptr;
    // Only after success: on the error return above, the unique_ptr still owns Start and frees it.
    start.release(); // owned by the new thread

    // The id is known once the thread runs; Windows hands it out at creation.
    {
        std::unique_lock lock(Waitable::waitMutex());
        // The predicate covers a thread that started before this wait began, and wake-ups meant
        // for other waitable objects.
        Waitable::waitCondition().wait(lock, [&] { return thread->started; });
        if (threadId)
            *threadId = thread->id;
    }
    return registerHandle(thread);
}

} // namespace
} // namespace detail

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start || (flags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int error = 0;
    HANDLE handle = detail::startThread(stackSize, start, parameter, threadId, error);
    if (!handle)
        SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return handle;
}

// Failures show in errno as well as in the last error, and the result is 0.
std::uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned flags, unsigned* threadId)
{
    if (!start || (flags & CREATE_SUSPENDED)) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int error = 0;
    DWORD id = 0;
    HANDLE handle = detail::startThread(stackSize, start, argument, &id, error);
    if (!handle) {
        errno = error;
        SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (threadId)
        *threadId = id;
    return reinterpret_cast<std::uintptr_t>(handle);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    auto thread = detail::lookupHandleAs<detail::Thread>(handle);
    if (!thread || !exitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(detail::Waitable::waitMutex());
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return detail::currentThreadId();
}

BOOL SetThreadPriority(HANDLE handle, int priority)
{
    auto thread = detail::lookupHandleAs<detail::Thread>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Only the named levels pass; 3, between HIGHEST (2) and TIME_CRITICAL (15), is refused.
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(detail::Waitable::waitMutex());
    thread->priority = priority;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    if (milliseconds == 0) {
        sched_yield();
        return 0;
    }
    for (;;) {
        // INFINITE sleeps a day at a time, for ever.
        const DWORD chunk = milliseconds == INFINITE ? 86400000u : milliseconds;
        // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the unslept time back into
        // `rest`, so a retry after a signal sleeps only the remainder.
        timespec rest{static_cast<time_t>(chunk / 1000), static_cast<long>(chunk % 1000) * 1000000L};
        posix::retryOnSignal(-1, ::nanosleep, &rest, &rest);
        if (milliseconds != INFINITE)
            return 0;
    }
}

} // namespace winapi
