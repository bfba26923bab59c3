/*
 * Builds the window system and its registry and defines the singleton accessors that hand them
 * out. makeWindowSystem is the maker behind getWindowSystem: it fills in the factories, then
 * enters the object in the registry as "default". getMessageBoxFactory asks that window system for
 * a factory by name and casts the result.
 */
#include "orvo/Singleton.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/MessageBox.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "orvo/win32/PlatformBinding.h"

namespace orvo::win32 {

P<gui::win32::CWindowSystem> newWindowSystem()
{
    return createObject<gui::win32::CWindowSystem>();
}

P<gui::CWindowSystemRegistry> newWindowSystemRegistry()
{
    return createObject<gui::CWindowSystemRegistry>();
}

P<gui::IWindowSystem> makeWindowSystem()
{
    P<gui::win32::CWindowSystem> windowSystem = newWindowSystem();
    // The factories come first, so whoever finds the system in the registry can already create
    // windows with it.
    windowSystem->registerFactories();
    // The registry's holder is made here, before the window system's, so it
    // is released after it at exit.
    gui::getWindowSystemRegistry()->registerWindowSystem("default", windowSystem.get());
    return windowSystem;
}

} // namespace orvo::win32

namespace orvo::gui {

ORVO_DEFINE_SINGLETON_ACCESSOR(CWindowSystemRegistry, getWindowSystemRegistry,
                               &::orvo::win32::newWindowSystemRegistry)
ORVO_DEFINE_SINGLETON_ACCESSOR(IWindowSystem, getWindowSystem, &::orvo::win32::makeWindowSystem)

P<IMessageBoxFactory> getMessageBoxFactory()
{
    P<IBase> factory = getWindowSystem()->getCoreWindowFactory("orvo.gui.MessageBoxFactory");
    return dynamicCast<IMessageBoxFactory>(factory.get());
}

} // namespace orvo::gui
