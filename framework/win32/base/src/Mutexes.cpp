/*
 * Implements the in-process mutex over a critical section and the named one over a kernel mutex
 * handle, with a factory that hands out both behind the same interface. The kernel mutex has a
 * timed wait of its own and sends its locking through one helper that deals with abandonment; the
 * critical section has none, so its timed lock polls.
 */
#include "orvo/win32/Mutexes.h"

#include "orvo/Exceptions.h"
#include "orvo/win32/WideText.h"

#include <chrono>

namespace orvo::win32 {

namespace {

winapi::DWORD toWaitTimeout(std::int32_t timeoutMillis)
{
    // Mapping all negative values matters: a plain cast would make only -1 infinite, and -5 a
    // finite wait of 4294967291 ms.
    return timeoutMillis < 0 ? winapi::INFINITE : static_cast<winapi::DWORD>(timeoutMillis);
}

} // namespace

CMutexImpl::CMutexImpl()
{
    winapi::InitializeCriticalSection(&m_section);
}

CMutexImpl::~CMutexImpl()
{
    winapi::DeleteCriticalSection(&m_section);
}

void CMutexImpl::lock()
{
    winapi::EnterCriticalSection(&m_section);
}

void CMutexImpl::unlock()
{
    winapi::LeaveCriticalSection(&m_section);
}

bool CMutexImpl::tryLock(std::int32_t timeoutMillis)
{
    if (winapi::TryEnterCriticalSection(&m_section)) {
        return true;
    }
    if (timeoutMillis == 0) {
        return false;
    }
    if (timeoutMillis < 0) {
        winapi::EnterCriticalSection(&m_section);
        return true;
    }
    // A critical section has no timed wait: poll it until the deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    // The steady clock keeps the deadline unaffected by changes to the system time. Each sleep is
    // followed by an attempt, even if the deadline passed meanwhile.
    while (std::chrono::steady_clock::now() < deadline) {
        winapi::Sleep(1);
        if (winapi::TryEnterCriticalSection(&m_section)) {
            return true;
        }
    }
    return false;
}

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : m_name(name)
{
    WideText wideName(name);
    // An existing mutex of this name is opened rather than made anew, and FALSE leaves it unowned.
    // A null name gives an unnamed mutex.
    m_handle = winapi::CreateMutexW(nullptr, winapi::FALSE, wideName.get());
    if (!m_handle) {
        throw CException(String("Error createing global mutex ") + name, String(null));
    }
}

CGlobalMutexImpl::~CGlobalMutexImpl()
{
    winapi::CloseHandle(m_handle);
}

std::uint32_t CGlobalMutexImpl::waitOwned(winapi::DWORD timeout)
{
    winapi::DWORD result = winapi::WaitForSingleObject(m_handle, timeout);
    if (result == winapi::WAIT_ABANDONED) {
        // The wait made this thread the owner of the abandoned mutex: give
        // that ownership back and take it the normal way, so the caller
        // owns it once.
        winapi::ReleaseMutex(m_handle);
        // Another thread may take the mutex after the release, so only this second result tells
        // whether the caller owns it.
        result = winapi::WaitForSingleObject(m_handle, timeout);
    }
    return result;
}

void CGlobalMutexImpl::lock()
{
    if (waitOwned(winapi::INFINITE) != winapi::WAIT_OBJECT_0) {
        throw CException(String("Error locking global mutex ") + m_name, String(null));
    }
}

void CGlobalMutexImpl::unlock()
{
    winapi::ReleaseMutex(m_handle);
}

bool CGlobalMutexImpl::tryLock(std::int32_t timeoutMillis)
{
    return waitOwned(toWaitTimeout(timeoutMillis)) == winapi::WAIT_OBJECT_0;
}

P<IMutex> CMutexFactory::createMutex()
{
    return P<IMutex>(new CMutexImpl(), takeOver);
}

P<IMutex> CMutexFactory::createGlobalMutex(const String& name)
{
    return P<IMutex>(new CGlobalMutexImpl(name), takeOver);
}

} // namespace orvo::win32
