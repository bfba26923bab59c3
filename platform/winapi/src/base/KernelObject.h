#pragma once
// Internal: the handle table and the wait protocol shared by every kernel object
// of the stand-in. Not part of the public headers.

#include "winapi/base.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>

namespace winapi::detail {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Enters an object in the handle table and returns its new handle, below
// 2^31 and never INVALID_HANDLE_VALUE; null (ERROR_NOT_ENOUGH_MEMORY) only
// when four million handles are open. A closed handle's slot comes back
// under a new generation after thousands of others, so stale handles fail.
HANDLE registerHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null when the handle is not open.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template <class T> std::shared_ptr<T> lookupHandleAs(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = lookupHandle(handle);
    if constexpr (std::is_final_v<T>) {
        // A final class is its exact type: cheaper than a cast (drawing calls
        // look up their context and objects on every call).
        if (!object || typeid(*object) != typeid(T))
            return nullptr;
        return std::static_pointer_cast<T>(std::move(object));
    } else {
        return std::dynamic_pointer_cast<T>(std::move(object));
    }
}
// Removes a handle from the table; false when it was not open.
bool unregisterHandle(HANDLE handle);
// How many handles have been closed so far (unregisterHandle counts them).
// While it stays the same, every handle that was open still names the object
// it named.
inline std::atomic<std::uint64_t> closedHandles{0};
inline std::uint64_t closedHandleCount()
{
    return closedHandles.load(std::memory_order_acquire);
}

// One thread's last lookup of a T, answered again without the table's lock
// while no handle has been closed since. It keeps the object until the next
// lookup misses or the handle is forgotten: whoever closes such a handle
// calls forget on the closing thread. Use it thread_local.
template <class T> class HandleCache {
public:
    std::shared_ptr<T> lookup(HANDLE handle) { return peek(handle); }
    // The same without a copy: valid until this thread's next use of the cache.
    const std::shared_ptr<T>& peek(HANDLE handle)
    {
        const std::uint64_t closed = closedHandleCount();
        if (handle != m_handle || closed != m_closed || !m_object) {
            m_object = lookupHandleAs<T>(handle);
            m_handle = handle;
            m_closed = closed;
        }
        return m_object;
    }
    void forget(HANDLE handle)
    {
        if (handle == m_handle) {
            m_object.reset();
            m_handle = nullptr;
        }
    }

private:
    HANDLE m_handle = nullptr;
    std::uint64_t m_closed = 0;
    std::shared_ptr<T> m_object;
};

// The calling thread's id as Windows reports it (the kernel thread id).
DWORD currentThreadId();

// Waitable objects. All state that decides whether an object is signalled is
// read and changed under waitMutex(); whoever changes it calls notifyWaiters().
class Waitable : public KernelObject {
public:
    // Under waitMutex(): can a wait by thread `tid` be satisfied now?
    virtual bool isSignaled(DWORD tid) = 0;
    // Under waitMutex(), after isSignaled was true: takes the object (mutex
    // ownership, auto-reset). Returns WAIT_OBJECT_0 or WAIT_ABANDONED.
    virtual DWORD acquire(DWORD tid) { return 0; }
    // True for objects whose state changes outside this process (file locks);
    // waiters then re-check them every few milliseconds.
    virtual bool needsPolling() const { return false; }

    static std::mutex& waitMutex();
    static void notifyWaiters();
    static std::condition_variable& waitCondition();
};

// Objects that ReadFile, WriteFile and FlushFileBuffers work on: files, pipe
// ends. Each reports failures through SetLastError, as the Windows functions do.
class IoObject : public KernelObject {
public:
    virtual BOOL read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
    virtual BOOL write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
    virtual BOOL flush() { return TRUE; }
};

// Throws nothing; sets the last error and returns false when `handle` is no
// waitable object.
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds);

} // namespace winapi::detail
