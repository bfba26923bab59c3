#pragma once

// The creators of the Windows binding: each makes one object of a concrete
// class (count 1) and hands it over. The service accessors (getThreadManager,
// getTimeManager, ...) are declared with their interfaces and give these
// creators to their singleton holders.

#include "orvo/MutexFactory.h"
#include "orvo/Signal.h"
#include "orvo/Thread.h"
#include "orvo/ThreadLocalStorage.h"
#include "orvo/TimeManager.h"
#include "orvo/win32/CSimpleThreadLocalStorage.h"
#include "orvo/win32/CThreadManager.h"
#include "orvo/win32/CTimeManager.h"
#include "orvo/win32/Mutexes.h"
#include "orvo/win32/Signals.h"

namespace orvo {

// The mutex factory as its interface (used by getMutexFactory).
P<IMutexFactory> createMutexFactory();

} // namespace orvo

namespace orvo::win32 {

P<CMutexFactory> newMutexFactory();
P<CSignalFactory> newSignalFactory();
P<CSignalImpl> newSignalImpl();
P<CThreadManager> newThreadManager();
P<CTimeManager> newTimeManager();
P<CSimpleThreadLocalStorageFactory> newSimpleThreadLocalStorageFactory();
P<CSimpleThreadLocalStorage> newSimpleThreadLocalStorage();

// Services whose classes are not built yet join here with their creators,
// as their modules land: the system facade (newSystem, getSystem and the
// uriToPath/pathToURI forwarders), system information, the timer manager,
// the stream manager with its disk stream factory, the keyboard manager, the
// pipe manager, the media system, the paths, the networking managers, the
// image-scan converter manager and the window system with its registry.

} // namespace orvo::win32
