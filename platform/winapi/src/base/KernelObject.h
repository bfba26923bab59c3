#pragma once
// Internal: the handle table and the wait protocol shared by every kernel object
// of the stand-in. Not part of the public headers.

#include "winapi/base.h"

#include <condition_variable>
#include <memory>
#include <mutex>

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
    return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}
// Removes a handle from the table; false when it was not open.
bool unregisterHandle(HANDLE handle);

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
