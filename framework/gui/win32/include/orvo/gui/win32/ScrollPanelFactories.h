#pragma once

// The factories of the scroll panel and its content and top panels. Each holds
// the window system without a reference and passes it to its class's create.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"

namespace orvo::gui::win32 {

class CCoreScrollPanelFactory : public CObject, public virtual ICoreScrollPanelFactory {
public:
    explicit CCoreScrollPanelFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreScrollPanel> create(IWindow* window, IValueList* options, bool skipResources) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

class CCoreScrollContentPanelFactory : public CObject, public virtual ICoreScrollContentPanelFactory {
public:
    explicit CCoreScrollContentPanelFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem)
    {
    }
    P<ICoreScrollContentPanel> create(IWindow* window, IValueList* options, bool skipResources) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

class CCoreScrollTopPanelFactory : public CObject, public virtual ICoreScrollTopPanelFactory {
public:
    explicit CCoreScrollTopPanelFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreScrollTopPanel> create(IWindow* window, IValueList* options, bool skipResources) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

} // namespace orvo::gui::win32
