#pragma once

// The Windows binding: which class stands behind each service and how it is
// put together. Every creator makes one object (count 1) and hands it over;
// every accessor gives its creator to a lazy singleton holder, so the service
// is made on first use, under the global lock, and released at exit.
//
// This header declares every creator and accessor of the binding. The
// accessors are also declared with their interfaces, for callers that need
// only the service. Creators and accessors of the other libraries are only
// declared here: this library does not call them (those libraries link this
// one, not the other way round). Call one through its class's header, which
// includes this one.

#include "orvo/MutexFactory.h"
#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"
#include "orvo/Thread.h"
#include "orvo/ThreadLocalStorage.h"
#include "orvo/TimeManager.h"
#include "orvo/win32/CSimpleThreadLocalStorage.h"
#include "orvo/win32/CThreadManager.h"
#include "orvo/win32/CTimeManager.h"
#include "orvo/win32/Mutexes.h"
#include "orvo/win32/Signals.h"

namespace orvo {

class ISystem;
class ISystemInformation;
class ITimerManager;
class IKeyboardManager;
class IStreamManager;
class CStreamManager;
class IPathes;
class IPipeManager;
class IURI;

namespace win32 {
class CSystem;
class CSystemInformation;
class CTimerManager;
class CKeyboardManager;
class CDiskStreamFactory;
class CPathes;
class CPipeManager;
} // namespace win32

namespace media::win32 {
class CSystem;
} // namespace media::win32

namespace gui {
class IWindowSystem;
class CWindowSystemRegistry;
class IImageScanConverterManager;
class CImageScanConverterManager;
class CRGBAImageScanConverterFactory;
namespace win32 {
class CWindowSystem;
} // namespace win32
} // namespace gui

// Accessors defined in this library (src/PlatformBinding.cpp, src/Singleton.cpp).
P<IMutexFactory>& getMutexFactory();
const P<ISignalFactory>& getSignalFactory();
const P<IThreadManager>& getThreadManager();
const P<ITimeManager>& getTimeManager();
const P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory();
const P<CThreadLocalStorageManager>& getThreadLocalStorageManager();
IThreadLocalStorage* getExceptionTextStorage();
// The mutex factory as its interface (the creator behind getMutexFactory).
P<IMutexFactory> createMutexFactory();

// Accessors defined in velmora_win32_system (src/system/SystemServices.cpp).
const P<ISystem>& getSystem();
const P<ISystemInformation>& getSystemInformation();
const P<ITimerManager>& getTimerManager();
const P<IKeyboardManager>& getKeyboardManager();
namespace gui::win32 {
const P<IKeyboardManager>& getKeyboardManager();
} // namespace gui::win32

// Accessors and path conversions defined in velmora_win32_streams
// (src/streams/StreamBinding.cpp). orvo::uriToPath (orvo/IURI.h) is the
// conversion that getPathes installs when it makes the paths service.
const P<IStreamManager>& getStreamManager();
const P<IPathes>& getPathes();
P<IURI> pathToURI(const String& path);
P<IURI> pathesPathToURI(const String& path);

// Defined in velmora_win32_pipes (src/pipes/CPipeManager.cpp).
const P<IPipeManager>& getPipeManager();

// Defined in velmora_gui_win32 (src/WindowSystemBinding.cpp): the window
// system's holder is released at exit before the registry's.
namespace gui {
const P<IWindowSystem>& getWindowSystem();
const P<CWindowSystemRegistry>& getWindowSystemRegistry();
} // namespace gui

// Defined in velmora_gui (src/ImageScanConverterBinding.cpp).
namespace gui {
const P<IImageScanConverterManager>& getImageScanConverterManager();
} // namespace gui

} // namespace orvo

namespace orvo::win32 {

// Defined in this library (src/PlatformBinding.cpp).
P<CMutexFactory> newMutexFactory();
P<CSignalFactory> newSignalFactory();
P<CSignalImpl> newSignalImpl();
P<CThreadManager> newThreadManager();
P<CTimeManager> newTimeManager();
P<CSimpleThreadLocalStorageFactory> newSimpleThreadLocalStorageFactory();
P<CSimpleThreadLocalStorage> newSimpleThreadLocalStorage();

// Defined in velmora_win32_system (src/system/SystemServices.cpp).
P<CSystem> newSystem();
P<CSystemInformation> newSystemInformation();
P<CTimerManager> newTimerManager();
P<CKeyboardManager> newKeyboardManager();

// Defined in velmora_win32_streams (src/streams/StreamBinding.cpp).
P<CStreamManager> newStreamManager();
P<CDiskStreamFactory> newDiskStreamFactory();
// A new stream manager with a new disk stream factory registered.
P<IStreamManager> makeStreamManager();
P<CPathes> newPathes();

// Defined in velmora_win32_pipes (src/pipes/CPipeManager.cpp).
P<CPipeManager> newPipeManager();

// Defined in velmora_win32_audio (src/audio/CSystem.cpp); the media system
// has no accessor yet.
P<media::win32::CSystem> newMediaSystem();

// Defined in velmora_gui_win32 (src/WindowSystemBinding.cpp).
P<gui::win32::CWindowSystem> newWindowSystem();
P<gui::CWindowSystemRegistry> newWindowSystemRegistry();
// A new window system with its factories, registered as "default".
P<gui::IWindowSystem> makeWindowSystem();

// The socket layer's creators (connections with the TCP connection factory,
// proxies) are in velmora_net_win32 (orvo/net/win32/NetBinding.h).

// Defined in velmora_gui (src/ImageScanConverterBinding.cpp).
P<gui::CImageScanConverterManager> newImageScanConverterManager();
P<gui::CRGBAImageScanConverterFactory> newRGBAImageScanConverterFactory();
// A new converter manager with a new RGBA converter factory registered.
P<gui::IImageScanConverterManager> makeScanConverterManager();

// Still missing, with their creators and accessors: the name resolver manager
// with the TCP/UDP and DNS resolvers.

} // namespace orvo::win32
