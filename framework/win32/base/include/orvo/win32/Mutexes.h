#pragma once

// The Windows mutexes: in-process ones over a critical section, named
// system-wide ones over a Windows mutex object. Both are recursive for the
// owning thread; every lock or successful tryLock needs its own unlock.

#include "orvo/MutexFactory.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

class CMutexImpl : public CObject, public virtual IMutex {
public:
    CMutexImpl();
    ~CMutexImpl() override;

    void lock() override;
    void unlock() override;
    // Waits up to the time-out (negative: without limit).
    bool tryLock(std::int32_t timeoutMillis) override;

private:
    winapi::CRITICAL_SECTION m_section;
};

class CGlobalMutexImpl : public CObject, public virtual IMutex {
public:
    // Throws CException when the system mutex cannot be made.
    explicit CGlobalMutexImpl(const String& name);
    ~CGlobalMutexImpl() override;

    // Throws CException when the wait fails.
    void lock() override;
    void unlock() override;
    // A mutex abandoned by a thread that ended while owning it counts as
    // free: the caller then owns it once.
    bool tryLock(std::int32_t timeoutMillis) override;

    const String& getName() const noexcept { return m_name; }

private:
    std::uint32_t waitOwned(winapi::DWORD timeout);

    winapi::HANDLE m_handle;
    String m_name;
};

class CMutexFactory : public CObject, public virtual IMutexFactory {
public:
    P<IMutex> createMutex() override;
    P<IMutex> createGlobalMutex(const String& name) override;
};

} // namespace orvo::win32
