#pragma once

// The factories of the progress bar, the slider, the date-time picker and the
// tab view. Each holds the window system without a reference (the window
// system holds the factory) and passes it to its class's create.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"

namespace orvo::gui::win32 {

class CCoreProgressBarFactory : public CObject, public virtual ICoreProgressBarFactory {
public:
    explicit CCoreProgressBarFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreProgressBar> create(IWindow* window, IValueList* options, bool skipResources) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

class CCoreSliderBarFactory : public CObject, public virtual ICoreSliderBarFactory {
public:
    explicit CCoreSliderBarFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreSliderBar> create(IWindow* window, IValueList* options, bool skipResources) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

class CCoreDateTimePickerFactory : public CObject, public virtual ICoreDateTimePickerFactory {
public:
    explicit CCoreDateTimePickerFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreDateTimePicker> create(IWindow* window, IValueList* options, bool skipResources,
                                  bool isDate) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

class CCoreTabViewFactory : public CObject, public virtual ICoreTabViewFactory {
public:
    explicit CCoreTabViewFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreTabView> create(IWindow* window, IValueList* options, bool skipResources) override;

private:
    IWin32WindowSystem* m_windowSystem;
};

} // namespace orvo::gui::win32
