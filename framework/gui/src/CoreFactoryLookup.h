#pragma once

// How the portable controls make their core windows: the factory of their
// kind from the window's effective window system, and the new core window
// given the portable window's hints and bounds.

#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Window.h"
#include "orvo/gui/WindowSystem.h"

namespace orvo::gui::detail {

// Null without a window system; the window system keeps the factory alive.
template <class Factory> Factory* coreFactoryOf(IWindow* window, const char16_t* name)
{
    P<IWindowSystem> system = window->getWindowSystem();
    if (!system) {
        return nullptr;
    }
    P<IBase> factory = system->getCoreWindowFactory(name);
    return checkedCast<Factory>(factory.get());
}

inline void placeNewCore(IWindow* window, ICoreWindow* core)
{
    core->setLayoutHints(window->getLayoutHints());
    if (window->getParentWindow()) {
        core->setBounds(window->getBounds());
    }
}

} // namespace orvo::gui::detail
