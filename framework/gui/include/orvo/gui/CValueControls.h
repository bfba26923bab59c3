/*
 * Three window classes keep a control's state in their own fields, so the inline getters answer
 * from those fields whether or not a core window exists. Each class overrides makeCoreWindow for
 * its own kind and has a private core() that gives the typed core interface. The slider and the
 * picker also own the lists through which changes are reported, so registrations belong to the
 * portable object and not to its core window.
 */
#pragma once

// Plain portable progress bar, slider and date-time picker: they keep their
// values and drive the core window of their kind while there is one.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/ValueControls.h"

namespace orvo::gui {

class CProgressBar : public CWindow, public virtual IProgressBar {
public:
    explicit CProgressBar(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem)
    {
    }

    double getHeightInLines() override { return m_heightInLines; }
    void setHeightInLines(double lines) override;
    // Returns the stored field without asking the core, so m_value must be kept current.
    double getValue() override { return m_value; }
    void setValue(double value) override;
    double getMaximum() override { return m_maximum; }
    void setMaximum(double maximum) override;

protected:
    void makeCoreWindow() override;

private:
    // A plain pointer that holds no reference; fetch it for each use instead of storing it.
    ICoreProgressBar* core();

    double m_heightInLines = 1.0;
    double m_value = 0.0;
    double m_maximum = 100.0;
};

class CSliderBar : public CWindow, public virtual ISliderBar {
public:
    explicit CSliderBar(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem)
    {
    }

    std::int32_t getOrientation() override { return m_orientation; }
    void setOrientation(std::int32_t orientation) override;
    double getHeightInLines() override { return m_heightInLines; }
    void setHeightInLines(double lines) override;
    // Reads only m_value, so a change made by the user shows here only once it has been written
    // back to that field.
    double getValue() override { return m_value; }
    void setValue(double value) override;
    double getMaximum() override { return m_maximum; }
    void setMaximum(double maximum) override;
    double getStepSize() override { return m_stepSize; }
    void setStepSize(double step) override;
    double getTickInterval() override { return m_tickInterval; }
    void setTickInterval(double interval) override;
    // Points into this object: the caller must not delete the list or use it after the slider is
    // gone.
    SliderCallbackList* getValueChangeCallbacks() override { return &m_callbacks; }

protected:
    void makeCoreWindow() override;

private:
    ICoreSliderBar* core();

    std::int32_t m_orientation = 0;
    double m_heightInLines = 1.5;
    double m_value = 0.0;
    double m_maximum = 100.0;
    double m_stepSize = 1.0;
    // With the defaults one interval spans ten steps, 10.0 / 1.0.
    double m_tickInterval = 10.0;
    SliderCallbackList m_callbacks;
};

class CDateTimePicker : public CWindow, public virtual IDateTimePicker {
public:
    // m_isDate is set after the CWindow constructor has finished, so nothing run during base
    // construction may depend on it. No setter exists, so the kind stays fixed for the object's
    // life.
    explicit CDateTimePicker(bool isDate, const IValueList* properties = nullptr,
                             IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem), m_isDate(isDate)
    {
    }

    bool isDatePicker() override { return m_isDate; }
    DateParts getDateTime() override;
    void setDateTime(const DateParts& parts) override;
    void setFormat(const String& format) override;
    void addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override;
    void addOwnedDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override;
    bool removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override;
    // Covers m_listeners only; entries in m_callbacks are a separate list and do not appear here.
    P<IFrailEnum> enumDateTimeChangeListeners() override { return m_listeners.getEnum(); }
    DateTimeCallbackList* getDateTimeCallbacks() override { return &m_callbacks; }

protected:
    void makeCoreWindow() override;

private:
    ICoreDateTimePicker* core();

    bool m_isDate;
    DateParts m_value;
    // Starts false, which tells a new picker apart from one with a value, whatever m_value holds.
    bool m_hasValue = false;
    String m_format = "";
    TFrailArray<IDateTimePickerDateTimeChangeListener> m_listeners;
    DateTimeCallbackList m_callbacks;
};

} // namespace orvo::gui
