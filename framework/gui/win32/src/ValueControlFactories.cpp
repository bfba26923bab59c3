/*
 * These factories make progress bars, slider bars, date-time pickers and tab views. Each create
 * forwards its arguments to the control's static create and puts the factory's m_windowSystem in
 * second place. The picker's create also passes isDate through, so one factory serves both kinds
 * of picker.
 */
#include "orvo/gui/win32/ValueControlFactories.h"

#include "orvo/gui/win32/CCoreDateTimePicker.h"
#include "orvo/gui/win32/CCoreProgressBar.h"
#include "orvo/gui/win32/CCoreSliderBar.h"
#include "orvo/gui/win32/CCoreTabView.h"

namespace orvo::gui::win32 {

P<ICoreProgressBar> CCoreProgressBarFactory::create(IWindow* window, IValueList* options, bool skipResources)
{
    return CCoreProgressBar::create(window, m_windowSystem, options, skipResources);
}

P<ICoreSliderBar> CCoreSliderBarFactory::create(IWindow* window, IValueList* options, bool skipResources)
{
    return CCoreSliderBar::create(window, m_windowSystem, options, skipResources);
}

P<ICoreDateTimePicker> CCoreDateTimePickerFactory::create(IWindow* window, IValueList* options,
                                                          bool skipResources, bool isDate)
{
    return CCoreDateTimePicker::create(window, m_windowSystem, options, skipResources, isDate);
}

P<ICoreTabView> CCoreTabViewFactory::create(IWindow* window, IValueList* options, bool skipResources)
{
    return CCoreTabView::create(window, m_windowSystem, options, skipResources);
}

} // namespace orvo::gui::win32
