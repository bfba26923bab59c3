#pragma once

// The native halves of the progress bar, the slider, the date-time picker and
// the tab view, as their portable windows drive them.

#include "orvo/TimeManager.h"
#include "orvo/gui/CoreWindow.h"

#include <cstdint>

namespace orvo::gui {

class IDateTimePicker;
class ITab;

class ICoreProgressBar : public virtual ICoreWindow {
public:
    // Stored only: nothing is redrawn or laid out again.
    virtual void setHeightInLines(double lines) = 0;
    virtual void setValue(double value) = 0;
    virtual void setMaximum(double maximum) = 0;
};

class ICoreSliderBar : public virtual ICoreWindow {
public:
    // 1 is vertical, any other value horizontal.
    virtual void setOrientation(std::int32_t orientation) = 0;
    virtual void setHeightInLines(double lines) = 0;
    // Moves the thumb only when the value changes.
    virtual void setValue(double value) = 0;
    virtual double getValue() = 0;
    virtual void setMaximum(double maximum) = 0;
    // 0 or less: the finest fixed division.
    virtual void setStepSize(double step) = 0;
    // 0 or less: ticks at the ends only.
    virtual void setTickInterval(double interval) = 0;
};

// Told when the user changed a picker's value; isDate tells which fields of
// the parts are meant.
class IDateTimePickerDateTimeChangeListener : public virtual IBase {
public:
    virtual void onDateTimeChange(IDateTimePicker* picker, bool isDate, const DateParts& parts) = 0;
};

class ICoreDateTimePicker : public virtual ICoreWindow {
public:
    // A date picker takes year, month and day, a time picker hour, minute,
    // second and millisecond on today's date.
    virtual void setDateTime(const DateParts& parts) = 0;
    // All zero without a valid value.
    virtual DateParts getDateTime() = 0;
    virtual void setFormat(const String& format) = 0;
    virtual void addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual void addOwnedDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual bool removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
};

// What the portable tab view tells of changes to its list of tabs; the hooks
// named "-ing" come before the change and do nothing here.
class ICoreTabView : public virtual ICoreWindow {
public:
    virtual void onTabInserting(std::int32_t index, ITab* tab) = 0;
    virtual void onTabInserted(std::int32_t index, ITab* tab) = 0;
    virtual void onTabRemoving(ITab* tab, std::int32_t index) = 0;
    virtual void onTabRemoved(ITab* tab, std::int32_t index) = 0;
    virtual void onTabsClearing() = 0;
    virtual void onTabsCleared() = 0;
    virtual void onTabSelected(ITab* tab, std::int32_t index) = 0;
    virtual void onTabChanged(ITab* tab) = 0;
    virtual void reservedTabHook(std::int32_t argument) = 0;
};

} // namespace orvo::gui
