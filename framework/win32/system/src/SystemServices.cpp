// The creators and accessors of the services of this library; each
// singleton is made on first use, on the calling thread, which then owns its
// windows.

#include "orvo/ISystem.h"
#include "orvo/KeyboardManager.h"
#include "orvo/Singleton.h"
#include "orvo/SystemInformation.h"
#include "orvo/Timer.h"
#include "orvo/win32/CKeyboardManager.h"
#include "orvo/win32/CSystem.h"
#include "orvo/win32/CSystemInformation.h"
#include "orvo/win32/CTimerManager.h"
#include "orvo/win32/PlatformBinding.h"

namespace orvo {

namespace {

P<ISystem> createSystem()
{
    return win32::newSystem();
}
P<ITimerManager> createTimerManager()
{
    return win32::newTimerManager();
}
P<ISystemInformation> createSystemInformation()
{
    return win32::newSystemInformation();
}
P<IKeyboardManager> createKeyboardManager()
{
    return win32::newKeyboardManager();
}

} // namespace

ORVO_DEFINE_SINGLETON_ACCESSOR(ISystem, getSystem, &createSystem)
ORVO_DEFINE_SINGLETON_ACCESSOR(ITimerManager, getTimerManager, &createTimerManager)
ORVO_DEFINE_SINGLETON_ACCESSOR(ISystemInformation, getSystemInformation, &createSystemInformation)
ORVO_DEFINE_SINGLETON_ACCESSOR(IKeyboardManager, getKeyboardManager, &createKeyboardManager)

namespace gui::win32 {

const P<IKeyboardManager>& getKeyboardManager()
{
    return ::orvo::getKeyboardManager();
}

} // namespace gui::win32

} // namespace orvo

namespace orvo::win32 {

P<CSystem> newSystem()
{
    return createObject<CSystem>();
}
P<CSystemInformation> newSystemInformation()
{
    return createObject<CSystemInformation>();
}
P<CTimerManager> newTimerManager()
{
    return createObject<CTimerManager>();
}
P<CKeyboardManager> newKeyboardManager()
{
    return createObject<CKeyboardManager>();
}

} // namespace orvo::win32
