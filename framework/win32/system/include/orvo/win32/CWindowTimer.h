#pragma once

// A message window that is one periodic timer of its own, with listeners.
// The system facade drives its work step with one.

#include "orvo/win32/CMessageWindow.h"

namespace orvo::win32 {

class CWindowTimer : public CMessageWindow {
public:
    class ITimerListener : public virtual IBase {
    public:
        virtual void onTimer(CWindowTimer* timer) = 0;
    };

    // The id of the window's timer.
    static constexpr winapi::UINT_PTR kTimerId = 17;

    // Stopped; a non-zero interval is stored (as setInterval) without starting.
    CWindowTimer(winapi::HWND parent, std::int32_t intervalMillis);

    // Values below 1 throw CInvalidArgError. A running timer restarts.
    void setInterval(std::int32_t intervalMillis);
    std::int32_t getInterval() const noexcept { return m_interval; }
    bool isRunning() const noexcept { return m_timerId != 0; }
    // (Re)starts the timer with the stored interval, dropping pending expiries.
    void restart();

    // Adds without a reference: remove the listener before it goes.
    void addListener(ITimerListener* listener);
    bool removeListener(ITimerListener* listener);

    // An expiry of the running timer removes further pending expiries, then
    // calls the timer listeners, last added first.
    winapi::LRESULT handleMessage(std::uint32_t message, winapi::WPARAM wParam,
                                  winapi::LPARAM lParam) override;

private:
    std::int32_t m_interval = 0;
    winapi::UINT_PTR m_timerId = 0;
    TFrailArray<ITimerListener> m_timerListeners;
};

} // namespace orvo::win32
