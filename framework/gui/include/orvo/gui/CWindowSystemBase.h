#pragma once

// The platform-free half of a window system: the factory table and the
// re-entrant lock that guards it and every worker operation.

#include "orvo/Mutex.h"
#include "orvo/PartitionedBucket.h"
#include "orvo/gui/WindowSystem.h"

namespace orvo::gui {

class CWindowSystemBase : public CWorkerManager, public virtual IWindowSystem {
public:
    CWindowSystemBase();
    ~CWindowSystemBase() override;

    void registerFactory(const String& name, IBase* factory) override;
    bool unregisterFactory(const String& name, IBase* factory) override;
    P<IBase> getCoreWindowFactory(const String& name) override;
    P<IBase> findFactory(const String& name) override;
    P<IEnum> getFactories(const String& name) override;

    // The worker manager's operations, each under the lock; the managers
    // above are kept under a lock of their own and told outside it, so that
    // a manager may call in while it holds its lock.
    void work() override;
    std::int64_t getLastWorkTime() override;
    std::int32_t getInterval() override;
    void addManager(IWorkerManager* manager) override;
    bool removeManager(IWorkerManager* manager) override;
    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void workersChanged(IWorker* worker) override;

    // Re-entrant: a brush's last release takes it and then removes the brush
    // from the cache under it again.
    const P<IMutex>& getLock() const { return m_lock; }

protected:
    void tellManagers() override;

private:
    CPartitionedBucket m_factories;
    P<IMutex> m_lock;
    P<IMutex> m_managersLock;
    TFrailArray<IWorkerManager> m_managers;
};

} // namespace orvo::gui
