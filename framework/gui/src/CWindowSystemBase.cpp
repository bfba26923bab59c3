/*
 * Keeps factories by name and passes worker calls on to CWorkerManager, with m_lock guarding both.
 * The listening managers have a lock of their own, m_managersLock. Lookups end in findFactory,
 * which gives the first factory of a name. Of the calls passed to CWorkerManager only getInterval
 * skips m_lock, so two managers calling each other do not wait on each other's locks.
 */
#include "orvo/gui/CWindowSystemBase.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"

#include <vector>

namespace orvo::gui {

CWindowSystemBase::CWindowSystemBase() : m_lock(createMutex()), m_managersLock(createMutex()) {}

CWindowSystemBase::~CWindowSystemBase() = default;

void CWindowSystemBase::registerFactory(const String& name, IBase* factory)
{
    CMutexLock lock(m_lock);
    m_factories.add(name, factory);
}

bool CWindowSystemBase::unregisterFactory(const String& name, IBase* factory)
{
    CMutexLock lock(m_lock);
    return m_factories.remove(name, factory);
}

P<IBase> CWindowSystemBase::getCoreWindowFactory(const String& name)
{
    P<IBase> factory = findFactory(name);
    if (!factory) {
        // An unknown name ends in an exception with the name in place of %TYPE%, so callers need
        // no null check.
        String text = localizeText("orvo.gui.CWindowSystemBase.noCoreWindowFactoryOfThisType",
                                   "No core window factory of type %TYPE% was found.");
        throw CNoSuchObjectError(text.replace("%TYPE%", name));
    }
    return factory;
}

P<IBase> CWindowSystemBase::findFactory(const String& name)
{
    CMutexLock lock(m_lock);
    P<IEnum> factories = m_factories.getEnum(name);
    // Several factories may share a name; the first one enumerated is used, and null means there
    // is none.
    return factories->hasNext() ? factories->nextMutable() : P<IBase>();
}

P<IEnum> CWindowSystemBase::getFactories(const String& name)
{
    CMutexLock lock(m_lock);
    return m_factories.getEnum(name);
}

void CWindowSystemBase::work()
{
    CMutexLock lock(m_lock);
    CWorkerManager::work();
}

std::int64_t CWindowSystemBase::getLastWorkTime()
{
    CMutexLock lock(m_lock);
    return CWorkerManager::getLastWorkTime();
}

std::int32_t CWindowSystemBase::getInterval()
{
    // Without our lock: a manager above asks while it holds its own, and we
    // tell it of changes while we hold ours.
    return CWorkerManager::getInterval();
}

void CWindowSystemBase::addManager(IWorkerManager* manager)
{
    CMutexLock lock(m_managersLock);
    m_managers.addWeak(manager);
}

bool CWindowSystemBase::removeManager(IWorkerManager* manager)
{
    CMutexLock lock(m_managersLock);
    return m_managers.removeListener(manager);
}

void CWindowSystemBase::tellManagers()
{
    // The list is copied under m_managersLock and the managers are called after its release, so a
    // manager may add or remove managers from workersChanged without waiting on that lock.
    std::vector<PFrail<IWorkerManager>> managers;
    {
        CMutexLock lock(m_managersLock);
        for (std::int32_t n = m_managers.getCount() - 1; n >= 0; --n) {
            managers.push_back(m_managers.get(n));
        }
    }
    for (const PFrail<IWorkerManager>& manager : managers) {
        // An entry can be null by the time it is reached, and is then skipped.
        if (manager) {
            manager->workersChanged(this);
        }
    }
}

void CWindowSystemBase::addWorker(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::addWorker(worker);
}

void CWindowSystemBase::addOwnedWorker(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::addOwnedWorker(worker);
}

void CWindowSystemBase::removeWorker(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::removeWorker(worker);
}

void CWindowSystemBase::workersChanged(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::workersChanged(worker);
}

} // namespace orvo::gui
