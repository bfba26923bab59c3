#pragma once

// Lazily created process-wide singletons and the global lock that guards
// their creation.
//
// An accessor keeps one TSingleton in static storage and asks it for the
// value on every call. The first call creates the value under the global
// lock; later calls cost two comparisons of the marker words. At process exit
// the holders are released in the reverse order of their creation, through
// the C run-time's exit list.

#include "orvo/Exceptions.h"
#include "orvo/Mutex.h"
#include "orvo/MutexLock.h"
#include "orvo/SmartPointers.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

namespace orvo {

// Holder of the one process-wide recursive mutex of singleton creation.
class CGlobalLock {
public:
    explicit CGlobalLock(P<IMutex> mutex) : m_mutex(std::move(mutex)) {}
    IMutex* get() const noexcept { return m_mutex.get(); }
    // So that a CMutexLock can be made on the holder directly.
    operator IMutex*() const noexcept { return m_mutex.get(); }

private:
    P<IMutex> m_mutex;
};

// The global lock, made on first use (thread-safe) and released at exit,
// after every singleton made after it.
CGlobalLock& getGlobalLock();

namespace detail {
// Registers routine(argument) with the C run-time's exit list.
void registerAtExit(void (*routine)(void*), void* argument);
[[noreturn]] void throwRecursiveSingletonCreation();
} // namespace detail

template <class T> class TSingleton {
public:
    static constexpr std::uint32_t kFirstMarker = 0x3d92a405;
    static constexpr std::uint32_t kSecondMarker = 0x73df5089;

    // Returns the address of the holder's run-once flag, a zero-initialised
    // static of its own.
    using RunOnceFlagFunction = bool* (*)();
    // Makes the value (count 1, taken over by the holder).
    using Creator = P<T> (*)();

    // Constant-initialised, so a holder in static storage needs no guard.
    constexpr TSingleton(RunOnceFlagFunction runOnceFlag, Creator creator) noexcept
        : m_runOnceFlag(runOnceFlag), m_creator(creator)
    {
    }
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    bool isReady() const noexcept
    {
        return m_first.load(std::memory_order_acquire) == kFirstMarker &&
               m_second.load(std::memory_order_acquire) == kSecondMarker;
    }

    // The value, created on the first call. A creator's exception reaches the
    // caller that triggered the creation; the holder stays without value and
    // the next caller runs the creator again. Threads that arrive during a
    // creation wait on the global lock until it has finished.
    const P<T>& get()
    {
        if (!isReady()) {
            create();
        }
        return value();
    }

    // Exit routine: clears the markers, then releases the value. A later
    // call of the accessor makes a new value.
    void releaseAtExit() noexcept
    {
        m_first.store(0, std::memory_order_release);
        m_second.store(0, std::memory_order_release);
        *m_runOnceFlag() = false;
        if (m_constructed) {
            value().release();
        }
    }

private:
    void create()
    {
        {
            CMutexLock lock(getGlobalLock());
            bool* runOnce = m_runOnceFlag();
            bool wasRun = *runOnce;
            *runOnce = true;
            if (!wasRun) {
                m_first.store(0, std::memory_order_relaxed);
                m_second.store(0, std::memory_order_relaxed);
                try {
                    P<T> created = m_creator();
                    if (m_constructed) {
                        value() = std::move(created);
                    } else {
                        new (m_storage) P<T>(std::move(created));
                        m_constructed = true;
                    }
                } catch (...) {
                    *runOnce = false;
                    throw;
                }
                m_first.store(kFirstMarker, std::memory_order_release);
                m_second.store(kSecondMarker, std::memory_order_release);
                detail::registerAtExit(&TSingleton::exitRoutine, this);
            }
        }
        // Another thread's creation ends before this thread gets the lock, so
        // a holder still not ready is being created further up this thread's
        // own stack: its creator asked for itself.
        if (!isReady()) {
            detail::throwRecursiveSingletonCreation();
        }
    }

    static void exitRoutine(void* holder) { static_cast<TSingleton*>(holder)->releaseAtExit(); }

    P<T>& value() noexcept { return *std::launder(reinterpret_cast<P<T>*>(m_storage)); }

    // The value lives in raw storage, made on the first creation and never
    // destroyed, so that the holder is trivially destructible: no static
    // destructor runs for it, only its exit routine.
    alignas(P<T>) unsigned char m_storage[sizeof(P<T>)] = {};
    bool m_constructed = false;
    std::atomic<std::uint32_t> m_first{0};
    std::atomic<std::uint32_t> m_second{0};
    RunOnceFlagFunction m_runOnceFlag;
    Creator m_creator;
};

} // namespace orvo

// Defines the accessor `function` of a singleton of interface T made by
// `creator`: `const orvo::P<T>& function()`.
#define ORVO_DEFINE_SINGLETON_ACCESSOR(T, function, creator)                                                 \
    const ::orvo::P<T>& function()                                                                           \
    {                                                                                                        \
        static constinit bool runOnce = false;                                                               \
        static constinit ::orvo::TSingleton<T> holder([]() -> bool* { return &runOnce; }, (creator));        \
        return holder.get();                                                                                 \
    }
