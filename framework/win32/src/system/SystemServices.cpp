// The accessors of the services of this library; each singleton is made on
// first use, on the calling thread, which then owns its windows.

#include "orvo/ISystem.h"
#include "orvo/KeyboardManager.h"
#include "orvo/Singleton.h"
#include "orvo/SystemInformation.h"
#include "orvo/Timer.h"
#include "orvo/win32/CKeyboardManager.h"
#include "orvo/win32/CSystem.h"
#include "orvo/win32/CSystemInformation.h"
#include "orvo/win32/CTimerManager.h"

namespace orvo {

namespace {

P<ISystem> createSystem()
{
    return createObject<win32::CSystem>();
}
P<ITimerManager> createTimerManager()
{
    return createObject<win32::CTimerManager>();
}
P<ISystemInformation> createSystemInformation()
{
    return createObject<win32::CSystemInformation>();
}
P<IKeyboardManager> createKeyboardManager()
{
    return createObject<win32::CKeyboardManager>();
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
