/*
 * Connects the service interfaces to their Windows classes. On first use an accessor's singleton
 * holder calls its creator, which calls the matching new function and converts the concrete
 * pointer to the interface; later calls return the same service. The new functions themselves make
 * a separate object on each call, so code that needs the shared service must go through the
 * accessor.
 */
#include "orvo/win32/PlatformBinding.h"

#include "orvo/Singleton.h"

namespace orvo {

namespace {

P<ISignalFactory> createSignalFactory()
{
    return win32::newSignalFactory();
}
P<IThreadManager> createThreadManager()
{
    return win32::newThreadManager();
}
P<ITimeManager> createTimeManager()
{
    return win32::newTimeManager();
}
P<ISimpleThreadLocalStorageFactory> createSimpleThreadLocalStorageFactory()
{
    return win32::newSimpleThreadLocalStorageFactory();
}
P<CThreadLocalStorageManager> createThreadLocalStorageManager()
{
    return createObject<CThreadLocalStorageManager>();
}
P<CThreadLocalStorage> createExceptionTextStorage()
{
    return createObject<CThreadLocalStorage>();
}

} // namespace

// Has external linkage, unlike the creators above, because the header offers it to other source
// files.
P<IMutexFactory> createMutexFactory()
{
    return win32::newMutexFactory();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(ISignalFactory, getSignalFactory, &createSignalFactory)
ORVO_DEFINE_SINGLETON_ACCESSOR(IThreadManager, getThreadManager, &createThreadManager)
ORVO_DEFINE_SINGLETON_ACCESSOR(ITimeManager, getTimeManager, &createTimeManager)
ORVO_DEFINE_SINGLETON_ACCESSOR(ISimpleThreadLocalStorageFactory, getSimpleThreadLocalStorageFactory,
                               &createSimpleThreadLocalStorageFactory)
ORVO_DEFINE_SINGLETON_ACCESSOR(CThreadLocalStorageManager, getThreadLocalStorageManager,
                               &createThreadLocalStorageManager)

namespace {
// Kept local to this file, so other code reaches the storage only through getExceptionTextStorage.
ORVO_DEFINE_SINGLETON_ACCESSOR(CThreadLocalStorage, exceptionTextStorage, &createExceptionTextStorage)
} // namespace

IThreadLocalStorage* getExceptionTextStorage()
{
    // The pointer is borrowed: the holder keeps the reference, so callers must not release it or
    // use it after the holder is released at exit.
    return exceptionTextStorage().get();
}

P<ISignal> createSignal()
{
    // The factory is shared, but each call makes a new signal.
    return getSignalFactory()->createSignal();
}

} // namespace orvo

namespace orvo::win32 {

P<CMutexFactory> newMutexFactory()
{
    return createObject<CMutexFactory>();
}
P<CSignalFactory> newSignalFactory()
{
    return createObject<CSignalFactory>();
}
P<CSignalImpl> newSignalImpl()
{
    return createObject<CSignalImpl>();
}
P<CThreadManager> newThreadManager()
{
    return createObject<CThreadManager>();
}
P<CTimeManager> newTimeManager()
{
    return createObject<CTimeManager>();
}
P<CSimpleThreadLocalStorageFactory> newSimpleThreadLocalStorageFactory()
{
    return createObject<CSimpleThreadLocalStorageFactory>();
}
P<CSimpleThreadLocalStorage> newSimpleThreadLocalStorage()
{
    // Each object takes a TLS index of its own, so this throws CError when none is left.
    return createObject<CSimpleThreadLocalStorage>();
}

} // namespace orvo::win32
