/*
 * Implements a framework signal over a manual-reset Win32 event that starts unset, so one set()
 * lets waiters through until reset() is called.
 */
#include "orvo/win32/Signals.h"

#include "orvo/win32/PlatformBinding.h"
#include "orvo/win32/SystemError.h"

namespace orvo::win32 {

CSignalImpl::CSignalImpl()
{
    m_event = winapi::CreateEventW(nullptr, winapi::TRUE, winapi::FALSE, nullptr);
    if (!m_event) {
        throwLastError(winapi::GetLastError(), String("Error creating event (%ERRORDESC%)."), nullptr);
    }
}

CSignalImpl::~CSignalImpl()
{
    winapi::CloseHandle(m_event);
}

void CSignalImpl::set()
{
    winapi::SetEvent(m_event);
}

void CSignalImpl::reset()
{
    winapi::ResetEvent(m_event);
}

bool CSignalImpl::isSet()
{
    return wait(0);
}

bool CSignalImpl::wait(std::int64_t timeoutMillis)
{
    // Win32 receives just the low 32 bits: -1 becomes 0xFFFFFFFF, an unlimited wait, while
    // 0x100000000 becomes 0 and merely polls the state.
    auto timeout = static_cast<winapi::DWORD>(static_cast<std::uint64_t>(timeoutMillis) & 0xFFFFFFFFu);
    return winapi::WaitForSingleObject(m_event, timeout) == winapi::WAIT_OBJECT_0;
}

P<ISignal> CSignalFactory::createSignal()
{
    return newSignalImpl();
}

} // namespace orvo::win32
