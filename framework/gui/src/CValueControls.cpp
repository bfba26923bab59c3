/*
 * Backs a progress bar, a slider and a date and time picker with core objects that may not exist
 * yet. A setter stores its value in the control first and then forwards it if a core is there, so
 * it can be called before any core has been made. makeCoreWindow looks up a factory, creates the
 * core with the control as an argument, registers it through setCoreWindow and finishes with
 * placeNewCore. The picker also keeps its listeners in a list of its own besides passing them to
 * the core.
 */
#include "orvo/gui/CValueControls.h"

#include "CoreFactoryLookup.h"
#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

// ---- CProgressBar ----

ICoreProgressBar* CProgressBar::core()
{
    // Null when there is no core window or when it is of another type; the setters test for this
    // and then just keep the stored value.
    return dynamicCast<ICoreProgressBar>(coreWindow().get());
}

void CProgressBar::setHeightInLines(double lines)
{
    m_heightInLines = lines;
    if (ICoreProgressBar* bar = core()) {
        bar->setHeightInLines(lines);
    }
}

void CProgressBar::setValue(double value)
{
    m_value = value;
    if (ICoreProgressBar* bar = core()) {
        bar->setValue(value);
    }
}

void CProgressBar::setMaximum(double maximum)
{
    m_maximum = maximum;
    if (ICoreProgressBar* bar = core()) {
        bar->setMaximum(maximum);
    }
}

void CProgressBar::makeCoreWindow()
{
    auto* factory = detail::coreFactoryOf<ICoreProgressBarFactory>(this, factory::kCoreProgressBar);
    // Without a factory the control simply stays without a core, and the values set so far remain
    // in its members.
    if (!factory) {
        return;
    }
    P<ICoreProgressBar> made = factory->create(this, nullptr, false);
    // Registered before the value is sent and before placement, so core() already finds the new
    // object if either step calls back into the control.
    setCoreWindow(made.get());
    // The bar shows nothing until it is told a value.
    made->setValue(m_value);
    detail::placeNewCore(this, made.get());
}

// ---- CSliderBar ----

ICoreSliderBar* CSliderBar::core()
{
    return dynamicCast<ICoreSliderBar>(coreWindow().get());
}

void CSliderBar::setOrientation(std::int32_t orientation)
{
    m_orientation = orientation;
    if (ICoreSliderBar* slider = core()) {
        slider->setOrientation(orientation);
    }
}

void CSliderBar::setHeightInLines(double lines)
{
    m_heightInLines = lines;
    if (ICoreSliderBar* slider = core()) {
        slider->setHeightInLines(lines);
    }
}

void CSliderBar::setValue(double value)
{
    m_value = value;
    if (ICoreSliderBar* slider = core()) {
        slider->setValue(value);
    }
}

void CSliderBar::setMaximum(double maximum)
{
    m_maximum = maximum;
    if (ICoreSliderBar* slider = core()) {
        slider->setMaximum(maximum);
    }
}

void CSliderBar::setStepSize(double step)
{
    m_stepSize = step;
    if (ICoreSliderBar* slider = core()) {
        slider->setStepSize(step);
    }
}

void CSliderBar::setTickInterval(double interval)
{
    m_tickInterval = interval;
    if (ICoreSliderBar* slider = core()) {
        slider->setTickInterval(interval);
    }
}

void CSliderBar::makeCoreWindow()
{
    auto* factory = detail::coreFactoryOf<ICoreSliderBarFactory>(this, factory::kCoreSliderBar);
    if (!factory) {
        return;
    }
    P<ICoreSliderBar> made = factory->create(this, nullptr, false);
    // The control must know its core before placeNewCore runs, which is why placement comes last.
    setCoreWindow(made.get());
    detail::placeNewCore(this, made.get());
}

// ---- CDateTimePicker ----

ICoreDateTimePicker* CDateTimePicker::core()
{
    return dynamicCast<ICoreDateTimePicker>(coreWindow().get());
}

// Asks the picker first because the user may have changed the date there. The fallback m_value
// holds what setDateTime last stored; the picker's answer is not copied back into it.
DateParts CDateTimePicker::getDateTime()
{
    if (ICoreDateTimePicker* picker = core()) {
        return picker->getDateTime();
    }
    return m_value;
}

void CDateTimePicker::setDateTime(const DateParts& parts)
{
    m_value = parts;
    // Tells a value that was really set from the initial m_value; makeCoreWindow reads this flag.
    m_hasValue = true;
    if (ICoreDateTimePicker* picker = core()) {
        picker->setDateTime(parts);
    }
}

void CDateTimePicker::setFormat(const String& format)
{
    m_format = format;
    if (ICoreDateTimePicker* picker = core()) {
        picker->setFormat(format);
    }
}

void CDateTimePicker::addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener)
{
    m_listeners.addWeak(listener);
    if (ICoreDateTimePicker* picker = core()) {
        picker->addDateTimeChangeListener(listener);
    }
}

void CDateTimePicker::addOwnedDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener)
{
    // Strong here and weak in addDateTimeChangeListener; the core is told the same difference
    // through its own pair of methods.
    m_listeners.addStrong(listener);
    if (ICoreDateTimePicker* picker = core()) {
        picker->addOwnedDateTimeChangeListener(listener);
    }
}

bool CDateTimePicker::removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener)
{
    if (ICoreDateTimePicker* picker = core()) {
        picker->removeDateTimeChangeListener(listener);
    }
    // The result reflects the control's own list, whatever the core's list held.
    return m_listeners.removeListener(listener);
}

void CDateTimePicker::makeCoreWindow()
{
    auto* factory = detail::coreFactoryOf<ICoreDateTimePickerFactory>(this, factory::kCoreDateTimePicker);
    if (!factory) {
        return;
    }
    // m_isDate goes in at creation, while format and value are sent afterwards.
    P<ICoreDateTimePicker> made = factory->create(this, nullptr, false, m_isDate);
    setCoreWindow(made.get());
    // An empty format is not sent, so the picker keeps the one it was created with.
    if (!m_format->isEmpty()) {
        made->setFormat(m_format);
    }
    // Without this test a picker nobody has set would be given the initial m_value instead of
    // keeping its own starting date.
    if (m_hasValue) {
        made->setDateTime(m_value);
    }
    detail::placeNewCore(this, made.get());
}

} // namespace orvo::gui
