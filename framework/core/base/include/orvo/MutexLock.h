#pragma once

#include "orvo/Mutex.h"
#include "orvo/SmartPointers.h"

namespace orvo {

// Scoped lock: holds its own reference to the mutex and keeps it locked for
// the life of the object. The mutex must not be null. When lock() throws,
// nothing is held locked.
class CMutexLock {
public:
    explicit CMutexLock(const P<IMutex>& mutex) : m_mutex(mutex) { m_mutex->lock(); }
    explicit CMutexLock(IMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    // Unlocks, then releases the reference; the reference goes even when
    // unlocking throws.
    ~CMutexLock() noexcept(false)
    {
        P<IMutex> mutex(std::move(m_mutex));
        mutex->unlock();
    }

private:
    P<IMutex> m_mutex;
};

} // namespace orvo
