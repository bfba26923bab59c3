#pragma once

// The native date or time field ("SysDateTimePick32"), fixed at creation as a
// date picker (short date format) or a time picker. Values pass as date parts
// exactly as the control shows them; user changes reach the listeners (last
// added first) and then the portable picker's callbacks.

#include "orvo/FrailArray.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/ValueControls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreDateTimePicker : public CCoreWindow, public virtual ICoreDateTimePicker {
public:
    // The measured sample of the default size: a short date of 13 characters.
    static const char16_t* const kSampleDate;

    // The window must be an IDateTimePicker.
    static P<CCoreDateTimePicker> create(IWindow* window, IWin32WindowSystem* windowSystem,
                                         IValueList* options, bool skipResources, bool isDate);

    CCoreDateTimePicker(IDateTimePicker* window, IWin32WindowSystem* windowSystem, winapi::HWND handle,
                        bool isDate);

    void setDateTime(const DateParts& parts) override;
    DateParts getDateTime() override;
    void setFormat(const String& format) override;
    void addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override
    {
        m_listeners.addWeak(listener);
    }
    void addOwnedDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override
    {
        m_listeners.addStrong(listener);
    }
    bool removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override
    {
        return m_listeners.removeListener(listener);
    }

protected:
    bool handleNotify(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::NMHDR* header) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    CSize contentToWindowSizeImpl(CSize size) override;
    bool onDestroy(winapi::LRESULT* result) override;

private:
    DateParts partsOf(const winapi::SYSTEMTIME& time) const;

    IDateTimePicker* m_portablePicker;
    TFrailArray<IDateTimePickerDateTimeChangeListener> m_listeners;
    bool m_isDate;
    // Null once the native window is gone: the value operations send nothing.
    winapi::HWND m_nativeWindow;
};

} // namespace orvo::gui::win32
