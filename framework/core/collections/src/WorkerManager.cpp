/*
 * Runs a group of workers together and works out one interval that suits them all. Adding or
 * removing a worker, or a workersChanged call from one, leads to updateInterval, which stores the
 * new interval and notifies the managers registered on this one. In this way a change climbs
 * through nested managers.
 */
#include "orvo/WorkerManager.h"

#include "orvo/FrameworkClock.h"

namespace orvo {

std::int32_t greatestCommonDivisor(std::int32_t a, std::int32_t b)
{
    if (a == 0 || b == 0) {
        return 1;
    }
    // For 12 and 18 the pair (a, b) goes (12, 18), (6, 12), (0, 6), giving 6.
    a %= b;
    while (a != 0) {
        std::int32_t remainder = b % a;
        b = a;
        a = remainder;
    }
    return b;
}

CWorkerManager::CWorkerManager() = default;

CWorkerManager::~CWorkerManager()
{
    for (std::int32_t n = m_workers.getCount() - 1; n >= 0; --n) {
        // removeManager may shorten the list during the loop, so the index is checked again.
        if (n >= m_workers.getCount()) {
            continue;
        }
        PFrail<IWorker> worker = m_workers.get(n);
        if (worker) {
            worker->removeManager(this);
        }
    }
    m_interval = 0;
}

void CWorkerManager::work()
{
    // Set before the workers run, so one that asks for the last work time sees the current round.
    m_lastWorkTime = frameworkNowMillis();
    notifyListeners(m_workers, [](IWorker* worker) { worker->work(); });
}

std::int64_t CWorkerManager::getLastWorkTime()
{
    return m_lastWorkTime;
}

std::int32_t CWorkerManager::getInterval()
{
    return m_interval;
}

void CWorkerManager::addManager(IWorkerManager* manager)
{
    m_managers.addWeak(manager);
}

bool CWorkerManager::removeManager(IWorkerManager* manager)
{
    return m_managers.removeListener(manager);
}

// The worker is held weakly, so the caller has to keep it alive; addOwnedWorker holds it strongly.
void CWorkerManager::addWorker(IWorker* worker)
{
    m_workers.addWeak(worker);
    updateInterval();
    worker->addManager(this);
}

void CWorkerManager::addOwnedWorker(IWorker* worker)
{
    m_workers.addStrong(worker);
    updateInterval();
    worker->addManager(this);
}

void CWorkerManager::removeWorker(IWorker* worker)
{
    // Keeps an owned worker alive until its removal is complete.
    P<IWorker> keep(worker);
    worker->removeManager(this);
    m_workers.removeListener(worker);
    updateInterval();
}

void CWorkerManager::workersChanged(IWorker*)
{
    updateInterval();
}

void CWorkerManager::updateInterval()
{
    std::int32_t interval = 0;
    for (std::int32_t n = 0; n < m_workers.getCount(); ++n) {
        PFrail<IWorker> worker = m_workers.get(n);
        std::int32_t wanted = worker ? worker->getInterval() : 0;
        // Workers that are gone or report 0 have no say; if that is all of them, the interval is
        // 0.
        if (wanted == 0) {
            continue;
        }
        // Intervals of 40 and 60 give 20, so both workers fall on a multiple of it.
        interval = interval == 0 ? wanted : greatestCommonDivisor(wanted, interval);
        // Nothing finer than 1 is possible, so the remaining workers need not be asked.
        if (interval < 2) {
            interval = 1;
            break;
        }
    }
    m_interval = interval;
    tellManagers();
}

void CWorkerManager::tellManagers()
{
    notifyListeners(m_managers, [this](IWorkerManager* manager) { manager->workersChanged(this); });
}

} // namespace orvo
