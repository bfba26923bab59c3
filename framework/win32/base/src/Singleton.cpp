#include "orvo/Singleton.h"

#include "orvo/MutexFactory.h"
#include "orvo/win32/PlatformBinding.h"

#include <cxxabi.h>

extern "C" void* __dso_handle;

namespace orvo {

P<IMutexFactory>& getMutexFactory()
{
    // A function-local static: its thread-safe initialisation makes the
    // first use safe from any thread, and its release is registered with
    // the exit list right after it is filled.
    static P<IMutexFactory> factory = createMutexFactory();
    return factory;
}

P<IMutex> createMutex()
{
    return getMutexFactory()->createMutex();
}

CGlobalLock& getGlobalLock()
{
    static CGlobalLock lock(createMutex());
    return lock;
}

namespace detail {

void registerAtExit(void (*routine)(void*), void* argument)
{
    // The exit list that atexit and static destructors share, with an
    // argument per entry.
    abi::__cxa_atexit(routine, argument, &__dso_handle);
}

void throwRecursiveSingletonCreation()
{
    throw CError(String("A singleton was asked for during its own creation."));
}

} // namespace detail

} // namespace orvo
