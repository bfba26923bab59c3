/*
 * Provides an in-process IMutex on top of a recursive timed mutex, so a thread may lock again
 * while holding it and must unlock once per successful lock.
 */
#include "orvo/detail/LocalMutex.h"

#include <chrono>
#include <mutex>

namespace orvo::detail {

namespace {

class CLocalMutex : public CObject, public virtual IMutex {
public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }
    bool tryLock(std::int32_t timeoutMillis) override
    {
        // Negative means wait without limit; zero tries once without waiting.
        if (timeoutMillis < 0) {
            m_mutex.lock();
            return true;
        }
        return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMillis));
    }

private:
    std::recursive_timed_mutex m_mutex;
};

} // namespace

P<IMutex> createLocalMutex()
{
    return P<IMutex>(new CLocalMutex(), takeOver);
}

} // namespace orvo::detail
