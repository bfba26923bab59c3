/*
 * Turns the ticks of a Win32 window timer into onTimer() calls on its listeners. restart() arms
 * the timer with the stored interval and keeps its id, and handleMessage() compares WM_TIMER
 * messages with that id before it notifies. setInterval() re-arms a timer that is running;
 * otherwise the new interval waits for restart().
 */
#include "orvo/win32/CWindowTimer.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"

#include <typeinfo>

namespace orvo::win32 {

using namespace winapi;

CWindowTimer::CWindowTimer(HWND parent, std::int32_t intervalMillis) : CMessageWindow(parent)
{
    if (intervalMillis != 0) {
        setInterval(intervalMillis);
    }
}

void CWindowTimer::setInterval(std::int32_t intervalMillis)
{
    if (intervalMillis < 1) {
        throw CInvalidArgError(
            localizeText("orvo.win32.CWindowTimer.IntervalGEZero", "window timer intervals have to be >=0"),
            "setInterval", nullptr, &typeid(CWindowTimer));
    }
    m_interval = intervalMillis;
    if (isRunning()) {
        restart();
    }
}

void CWindowTimer::restart()
{
    HWND window = getHandle();
    if (m_timerId) {
        KillTimer(window, m_timerId);
    }
    MSG msg{};
    // KillTimer leaves WM_TIMER messages that are already queued, so they are drained here; a
    // leftover tick would otherwise pass for one of the new timer.
    while (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    m_timerId = SetTimer(window, kTimerId, static_cast<UINT>(m_interval), nullptr);
}

void CWindowTimer::addListener(ITimerListener* listener)
{
    m_timerListeners.addWeak(listener);
}

bool CWindowTimer::removeListener(ITimerListener* listener)
{
    return m_timerListeners.removeListener(listener);
}

LRESULT CWindowTimer::handleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && m_timerId != 0 && wParam == m_timerId) {
        MSG msg{};
        // Ticks still queued are merged into this one notification.
        while (PeekMessageW(&msg, getHandle(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
        }
        notifyListeners(m_timerListeners, [&](ITimerListener* listener) { listener->onTimer(this); });
    }
    return CMessageWindow::handleMessage(message, wParam, lParam);
}

} // namespace orvo::win32
