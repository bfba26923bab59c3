#pragma once

// The Windows timer manager: any number of timers multiplexed on one window
// timer of its own message window, in order of due time. Single-threaded:
// the manager and its timers belong to the thread that created the manager.

#include "orvo/Timer.h"
#include "orvo/win32/CMessageWindow.h"

#include <cstdint>
#include <list>

namespace orvo::win32 {

class CTimerManager;

class CTimer : public CObject, public virtual ITimer {
public:
    explicit CTimer(CTimerManager* manager);
    // Unschedules a running timer and frees the callback list.
    ~CTimer() override;

    void setInterval(std::int32_t milliseconds) override;
    std::int32_t getInterval() override { return m_interval; }
    TimerCallbackList& getCallbacks() override { return m_callbacks; }
    void startOnce() override;
    void startRepeating() override;
    void stop() override;
    bool isRunning() override { return m_running; }

    bool isOnce() const noexcept { return m_once; }
    // A once timer stops first; then the callbacks run from the head.
    void fire();

private:
    P<CTimerManager> m_manager;
    std::int32_t m_interval = 100;
    bool m_once = false;
    bool m_running = false;
    TimerCallbackList m_callbacks;
};

class CTimerManager : public CObject,
                      public virtual ITimerManager,
                      public virtual CMessageWindow::IMessageListener {
public:
    // Framework milliseconds (since 1900-01-01 UTC).
    using Clock = std::int64_t (*)();

    // Timers due at most this long after a pass begins fire in that pass.
    static constexpr std::int64_t kDueWindowMillis = 5;
    // The shortest delay the window timer is armed with.
    static constexpr std::int64_t kMinimumDelayMillis = 10;

    // A null clock reads the time manager.
    explicit CTimerManager(Clock clock = nullptr);
    ~CTimerManager() override;

    P<ITimer> createTimer() override;
    // A WM_TIMER while the window timer is armed runs a pass over the due timers.
    void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

    void schedule(CTimer* timer);
    void reschedule(CTimer* timer);
    void unschedule(CTimer* timer);

    // The due time of a scheduled timer; -1 when it is not scheduled.
    std::int64_t getDueTime(const CTimer* timer) const;
    // The delay the window timer was last armed with; -1 when not armed.
    std::int64_t getArmedDelay() const noexcept { return m_armedId ? m_armedDelay : -1; }
    CMessageWindow* getWindow() const noexcept { return m_window.get(); }

private:
    struct Entry {
        std::int64_t due;
        CTimer* timer; // no reference: a timer unschedules itself when it goes
    };
    using Schedule = std::list<Entry>;

    std::int64_t now() const;
    // Inserts after every entry due at the same time or earlier; true when
    // the entry became the first.
    bool insert(Entry entry);
    Schedule::iterator find(const CTimer* timer);
    void rearm();
    void processDueTimers();

    Clock m_clock;
    Schedule m_schedule;
    winapi::UINT_PTR m_armedId = 0;
    std::int64_t m_armedDelay = 0;
    P<CMessageWindow> m_window;
};

} // namespace orvo::win32
