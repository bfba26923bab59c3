#pragma once

// Cooperative periodic jobs on the GUI thread. A worker manager is itself a
// worker, so managers nest. Its interval is the greatest common divisor of
// its workers' non-zero intervals; each time it works it lets every worker
// work, and a worker that needs a slower rate checks the time itself. No
// locking: managers and workers live on the GUI thread.

#include "orvo/ListenerList.h"

#include <atomic>
#include <cstdint>

namespace orvo {

class IWorkerManager;

class IWorker : public virtual IBase {
public:
    virtual void work() = 0;
    // Framework milliseconds (since 1900-01-01 UTC) of the last work.
    virtual std::int64_t getLastWorkTime() = 0;
    // The period wanted in milliseconds; 0 means no periodic need.
    virtual std::int32_t getInterval() = 0;
    virtual void addManager(IWorkerManager* manager) = 0;
    // True when the manager was known.
    virtual bool removeManager(IWorkerManager* manager) = 0;
};

class IWorkerManager : public virtual IWorker {
public:
    // The manager does not keep the worker alive: remove it before it goes.
    virtual void addWorker(IWorker* worker) = 0;
    // The manager keeps the worker alive until it is removed.
    virtual void addOwnedWorker(IWorker* worker) = 0;
    virtual void removeWorker(IWorker* worker) = 0;
    // A worker's needs changed: recompute the interval.
    virtual void workersChanged(IWorker* worker) = 0;
};

class CWorkerManager : public CObject, public virtual IWorkerManager {
public:
    CWorkerManager();
    // Tells every worker, last first, that it is no longer managed here.
    // Managers above are not told: whoever registered this manager with
    // another one removes it there first.
    ~CWorkerManager() override;

    // Stores the time (frameworkNowMillis), then lets every worker work, last
    // added first. Workers removed during the walk are skipped.
    void work() override;
    std::int64_t getLastWorkTime() override;
    std::int32_t getInterval() override;
    void addManager(IWorkerManager* manager) override;
    bool removeManager(IWorkerManager* manager) override;

    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void workersChanged(IWorker* worker) override;

protected:
    // Recomputes the interval and tells the managers above, last registered
    // first.
    virtual void updateInterval();
    // The telling step of updateInterval.
    virtual void tellManagers();

    // For managers that walk their workers themselves (for example to let go
    // of a lock around each one): the workers in the order they were added,
    // and the time the last walk began.
    std::int32_t getWorkerCount() const { return m_workers.getCount(); }
    PFrail<IWorker> getWorker(std::int32_t index) const { return m_workers.get(index); }
    void setLastWorkTime(std::int64_t millis) { m_lastWorkTime = millis; }

private:
    TFrailArray<IWorker> m_workers;
    // Read without the owner's lock (see CWindowSystemBase::getInterval).
    std::atomic<std::int32_t> m_interval = 0;
    std::int64_t m_lastWorkTime = 0;
    TFrailArray<IWorkerManager> m_managers;
};

// 1 when either value is 0; otherwise Euclid's remainder loop.
std::int32_t greatestCommonDivisor(std::int32_t a, std::int32_t b);

} // namespace orvo
