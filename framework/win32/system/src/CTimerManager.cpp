/*
 * Runs any number of timers on a single Windows timer. Running timers sit in a schedule sorted by
 * due time, and the system timer is armed for the first entry. When WM_TIMER reaches the message
 * window, processDueTimers fires what is due, puts repeating timers back and arms again for the
 * new front. Nothing here is locked, so timers and manager belong on the window's thread.
 */
#include "orvo/win32/CTimerManager.h"

#include "orvo/TimeManager.h"
#include "orvo/win32/CWindowTimer.h"

#include <algorithm>

namespace orvo::win32 {

using namespace winapi;

CTimer::CTimer(CTimerManager* manager) : m_manager(manager) {}

CTimer::~CTimer()
{
    if (m_running) {
        // The schedule holds plain pointers, so a running timer must leave it before it is
        // destroyed.
        m_manager->unschedule(this);
    }
}

void CTimer::setInterval(std::int32_t milliseconds)
{
    m_interval = milliseconds;
    if (m_running) {
        // The new interval counts from now; time already waited is lost.
        m_manager->reschedule(this);
    }
}

void CTimer::startOnce()
{
    m_once = true;
    // For a timer that is already running only the mode changes, and its due time stays.
    if (!m_running) {
        m_running = true;
        m_manager->schedule(this);
    }
}

void CTimer::startRepeating()
{
    m_once = false;
    if (!m_running) {
        m_running = true;
        m_manager->schedule(this);
    }
}

void CTimer::stop()
{
    if (m_running) {
        m_manager->unschedule(this);
    }
    m_running = false;
}

void CTimer::fire()
{
    if (m_once) {
        // Cleared before the callbacks run, so that a callback can start the timer again.
        m_running = false;
    }
    m_callbacks.callAll(this);
}

CTimerManager::CTimerManager(Clock clock) : m_clock(clock), m_window(createObject<CMessageWindow>(nullptr))
{
    m_window->addMessageListener(this);
}

CTimerManager::~CTimerManager()
{
    if (m_armedId) {
        KillTimer(m_window->getHandle(), m_armedId);
    }
    m_window->removeMessageListener(this);
}

std::int64_t CTimerManager::now() const
{
    return m_clock ? m_clock() : getTimeManager()->nowMillis();
}

P<ITimer> CTimerManager::createTimer()
{
    return createObject<CTimer>(this);
}

bool CTimerManager::insert(Entry entry)
{
    // Looks for the first later entry, so equal due times keep their order of insertion. With 100
    // and 200 scheduled, another 100 goes second and returns false, while 50 goes first and
    // returns true, telling the caller to arm again.
    auto position = std::find_if(m_schedule.begin(), m_schedule.end(),
                                 [&](const Entry& other) { return other.due > entry.due; });
    bool first = position == m_schedule.begin();
    m_schedule.insert(position, entry);
    return first;
}

CTimerManager::Schedule::iterator CTimerManager::find(const CTimer* timer)
{
    return std::find_if(m_schedule.begin(), m_schedule.end(),
                        [&](const Entry& entry) { return entry.timer == timer; });
}

std::int64_t CTimerManager::getDueTime(const CTimer* timer) const
{
    auto entry = std::find_if(m_schedule.begin(), m_schedule.end(),
                              [&](const Entry& candidate) { return candidate.timer == timer; });
    return entry == m_schedule.end() ? -1 : entry->due;
}

void CTimerManager::schedule(CTimer* timer)
{
    if (insert(Entry{now() + timer->getInterval(), timer})) {
        rearm();
    }
}

void CTimerManager::reschedule(CTimer* timer)
{
    auto entry = find(timer);
    if (entry == m_schedule.end()) {
        schedule(timer);
        return;
    }
    // The system timer must be set anew both when this timer was the next one due and when it has
    // become so.
    bool wasFirst = entry == m_schedule.begin();
    m_schedule.erase(entry);
    bool isFirst = insert(Entry{now() + timer->getInterval(), timer});
    if (wasFirst || isFirst) {
        rearm();
    }
}

void CTimerManager::unschedule(CTimer* timer)
{
    auto entry = find(timer);
    if (entry != m_schedule.end()) {
        // The system timer stays armed. If it then comes too early, the pass finds nothing due and
        // arms for the next entry.
        m_schedule.erase(entry);
    }
}

void CTimerManager::rearm()
{
    HWND window = m_window->getHandle();
    if (m_armedId) {
        KillTimer(window, m_armedId);
        m_armedId = 0;
    }
    if (m_schedule.empty()) {
        return;
    }
    // An overdue entry would give a negative delay, so the minimum applies; the upper limit keeps
    // the value within 32 bits for SetTimer.
    std::int64_t delay = std::max(m_schedule.front().due - now(), kMinimumDelayMillis);
    delay = std::min<std::int64_t>(delay, 0x7FFFFFFF);
    m_armedDelay = delay;
    m_armedId = SetTimer(window, CWindowTimer::kTimerId, static_cast<UINT>(delay), nullptr);
}

void CTimerManager::onMessage(std::uint32_t message, WPARAM, LPARAM)
{
    if (message == WM_TIMER && m_armedId) {
        processDueTimers();
    }
}

void CTimerManager::processDueTimers()
{
    // Keeps the manager alive when a callback drops the last timer.
    P<CTimerManager> keep(this);
    // Taken once, so all entries in a pass are measured against the same moment, however long the
    // callbacks take.
    std::int64_t passStart = now();
    P<CTimer> current;
    while (!m_schedule.empty() && m_schedule.front().due - passStart <= kDueWindowMillis) {
        Entry entry = m_schedule.front();
        m_schedule.pop_front();
        current = entry.timer;
        if (!entry.timer->isOnce()) {
            // An interval of 0 or less counts as 1 ms, so that the entry
            // leaves the window and the pass ends.
            std::int64_t interval = std::max<std::int32_t>(entry.timer->getInterval(), 1);
            // Counted from the old due time rather than from now, so small delays in handling do
            // not add up.
            entry.due += interval;
            if (entry.due <= passStart + kDueWindowMillis) {
                entry.due = passStart + kDueWindowMillis;
            }
            insert(entry);
        }
        // Called after the schedule is up to date, so a callback that stops its timer or changes
        // the interval finds the new entry.
        current->fire();
    }
    rearm();
}

} // namespace orvo::win32
