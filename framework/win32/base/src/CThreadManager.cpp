/*
 * Runs a callback on a new Windows thread and keeps the thread object alive by reference count
 * while either side needs it. The constructor starts the thread at once; its entry procedure
 * passes to run, which calls the callback, removes the thread's local storage and gives up the
 * thread's own reference. The manager hands out these objects and also covers sleeping, yielding
 * and the current thread's id.
 */
#include "orvo/win32/CThreadManager.h"

#include "orvo/Exceptions.h"
#include "orvo/Singleton.h"
#include "orvo/ThreadLocalStorage.h"
#include "orvo/win32/SystemError.h"

#include <exception>
#include <string>

namespace orvo::win32 {

namespace {

// An exception that escaped a thread's function: logged, never rethrown.
void logEscapedException(const char* what)
{
    std::string text = "orvo: uncaught exception in a framework thread: ";
    text += what ? what : "unknown exception";
    text += "\n";
    winapi::OutputDebugStringA(text.c_str());
}

} // namespace

CThreadImpl::CThreadImpl(const gui::MemberCallback& callback)
{
    getGlobalLock();
    // Must be set before the thread starts, since run may read it before _beginthreadex returns.
    m_callback = callback;
    // The thread's own reference, released by the thread when it ends.
    addRef();
    // Clears any stale code, so that a non-zero value after a failure comes from this call and can
    // go into the message.
    winapi::SetLastError(0);
    unsigned threadId = 0;
    std::uintptr_t handle =
        winapi::_beginthreadex(nullptr, 0, &CThreadImpl::threadProcedure, this, 0, &threadId);
    if (handle == 0) {
        winapi::DWORD error = winapi::GetLastError();
        m_callback.clear();
        // Drop the self-reference without destroying the half-built object.
        CReferencable::release();
        if (error != 0) {
            throwLastError(error, String("Error creating thread (%ERRORDESC%)."), nullptr);
        }
        throw CError(String("Error creating thread."), String(null));
    }
    m_handle = reinterpret_cast<winapi::HANDLE>(handle);
    m_threadId = threadId;
}

CThreadImpl::~CThreadImpl()
{
    if (m_handle) {
        winapi::CloseHandle(m_handle);
    }
}

unsigned CThreadImpl::threadProcedure(void* argument)
{
    static_cast<CThreadImpl*>(argument)->run();
    return 0;
}

void CThreadImpl::run()
{
    // The boundary of the thread: nothing may escape into the C run-time.
    try {
        m_callback();
    } catch (const std::exception& error) {
        logEscapedException(error.what());
    } catch (...) {
        logEscapedException(nullptr);
    }
    // This has its own try block so that the clean-up also follows a failed callback, and a failed
    // clean-up still leads to release.
    try {
        getThreadLocalStorageManager()->removeThread(CThreadLocalStorageManager::kCallingThread);
    } catch (const std::exception& error) {
        logEscapedException(error.what());
    } catch (...) {
        logEscapedException(nullptr);
    }
    // Must stay last: without other references this destroys the object and closes its handle.
    release();
}

void CThreadImpl::wait()
{
    winapi::WaitForSingleObject(m_handle, winapi::INFINITE);
}

int CThreadImpl::toWindowsPriority(std::int32_t priority)
{
    static constexpr int kPriorities[] = {
        winapi::THREAD_PRIORITY_IDLE,          winapi::THREAD_PRIORITY_LOWEST,
        winapi::THREAD_PRIORITY_BELOW_NORMAL,  winapi::THREAD_PRIORITY_NORMAL,
        winapi::THREAD_PRIORITY_ABOVE_NORMAL,  winapi::THREAD_PRIORITY_HIGHEST,
        winapi::THREAD_PRIORITY_TIME_CRITICAL,
    };
    // Values run from 0 (idle) over 3 (normal) to 6 (time critical); anything else, such as -1 or
    // 7, counts as normal.
    if (priority < 0 || priority > 6) {
        return winapi::THREAD_PRIORITY_NORMAL;
    }
    return kPriorities[priority];
}

void CThreadImpl::setPriority(std::int32_t priority)
{
    if (!winapi::SetThreadPriority(m_handle, toWindowsPriority(priority))) {
        throw CError(String("Error setting thread priority"), String(null));
    }
}

P<IThread> CThreadManager::createThread(const gui::MemberCallback& callback)
{
    return P<IThread>(new CThreadImpl(callback), takeOver);
}

void CThreadManager::yield(bool sleepOneMillisecond)
{
    winapi::SleepEx(sleepOneMillisecond ? 1 : 0, winapi::FALSE);
}

void CThreadManager::sleep(std::int32_t milliseconds)
{
    // The cast turns -1 into INFINITE, which sleeps without end.
    winapi::SleepEx(static_cast<winapi::DWORD>(milliseconds), winapi::FALSE);
}

std::int64_t CThreadManager::getCurrentThreadId()
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(winapi::GetCurrentThreadId()));
}

} // namespace orvo::win32
