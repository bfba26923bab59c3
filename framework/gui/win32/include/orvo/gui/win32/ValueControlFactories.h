#pragma once

// The factories of the progress bar, the slider, the date-time picker and the
// tab view.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreDateTimePicker.h"
#include "orvo/gui/win32/CCoreProgressBar.h"
#include "orvo/gui/win32/CCoreSliderBar.h"
#include "orvo/gui/win32/CCoreTabView.h"
#include "orvo/gui/win32/NativeControl.h"

namespace orvo::gui::win32 {

class CCoreProgressBarFactory
    : public TCoreWindowFactory<ICoreProgressBarFactory, ICoreProgressBar, CCoreProgressBar> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

class CCoreSliderBarFactory
    : public TCoreWindowFactory<ICoreSliderBarFactory, ICoreSliderBar, CCoreSliderBar> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

class CCoreTabViewFactory : public TCoreWindowFactory<ICoreTabViewFactory, ICoreTabView, CCoreTabView> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

// Its create has a fourth argument: a date picker (true) or a time picker.
class CCoreDateTimePickerFactory : public CObject, public virtual ICoreDateTimePickerFactory {
public:
    explicit CCoreDateTimePickerFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreDateTimePicker> create(IWindow* window, IValueList* options, bool skipResources,
                                  bool isDate) override
    {
        return CCoreDateTimePicker::create(window, m_windowSystem, options, skipResources, isDate);
    }

private:
    IWin32WindowSystem* m_windowSystem;
};

} // namespace orvo::gui::win32
