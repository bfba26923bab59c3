#pragma once

// The portable progress bar, slider, date-time picker and tab view: each keeps
// its values and forwards every change to its core window.

#include "orvo/CallbackList.h"
#include "orvo/FrailArray.h"
#include "orvo/TimeManager.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

class IDateTimePickerDateTimeChangeListener;
class ISliderBar;
class IDateTimePicker;

class IProgressBar : public virtual IWindow {
public:
    // The default height as a multiple of the font's text height.
    virtual double getHeightInLines() = 0;
    virtual void setHeightInLines(double lines) = 0;
    virtual double getValue() = 0;
    virtual void setValue(double value) = 0;
    virtual double getMaximum() = 0;
    virtual void setMaximum(double maximum) = 0;
};

// Called with the slider after the user moved its thumb.
using SliderCallbackList = TCallbackList<ISliderBar*>;

class ISliderBar : public virtual IWindow {
public:
    // 1 is vertical.
    virtual std::int32_t getOrientation() = 0;
    virtual void setOrientation(std::int32_t orientation) = 0;
    virtual double getHeightInLines() = 0;
    virtual void setHeightInLines(double lines) = 0;
    virtual double getValue() = 0;
    // Also what the core window calls with the value the user chose.
    virtual void setValue(double value) = 0;
    virtual double getMaximum() = 0;
    virtual void setMaximum(double maximum) = 0;
    virtual double getStepSize() = 0;
    virtual void setStepSize(double step) = 0;
    virtual double getTickInterval() = 0;
    virtual void setTickInterval(double interval) = 0;
    virtual SliderCallbackList* getValueChangeCallbacks() = 0;
};

// Called with the picker and the parts the user chose.
using DateTimeCallbackList = TCallbackList<IDateTimePicker*, const DateParts&>;

class IDateTimePicker : public virtual IWindow {
public:
    // Fixed at construction: a date picker, or a time picker.
    virtual bool isDatePicker() = 0;
    // What the control shows while there is one, else the value last set.
    virtual DateParts getDateTime() = 0;
    virtual void setDateTime(const DateParts& parts) = 0;
    // Empty: the control's own format.
    virtual void setFormat(const String& format) = 0;
    virtual void addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual void addOwnedDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual bool removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual P<IFrailEnum> enumDateTimeChangeListeners() = 0;
    virtual DateTimeCallbackList* getDateTimeCallbacks() = 0;
};

class ITab : public virtual IBase {
public:
    virtual String getText() = 0;
    // The window shown while the tab is selected, or null.
    virtual P<IWindow> getPage() = 0;
};

class ITabView : public virtual IWindow {
public:
    virtual std::int32_t getTabCount() = 0;
    // Null outside 0 .. count - 1.
    virtual P<ITab> getTabAt(std::int32_t index) = 0;
    // -1 when the tab is not one of this view's.
    virtual std::int32_t indexOfTab(ITab* tab) = 0;
    // -1 when no tab is selected.
    virtual std::int32_t getSelectedIndex() = 0;
    // The selection, also as the user makes it: a tab and its index, or null
    // and -1.
    virtual void selectTab(ITab* tab, std::int32_t index) = 0;
    // The group the pages lie in; the core window gives it the display area.
    virtual P<ILayoutGroup> getPageGroup() = 0;
};

} // namespace orvo::gui
