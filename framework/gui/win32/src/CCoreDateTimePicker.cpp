/*
 * Backs a portable date or time picker with the common control of that name. One flag, fixed at
 * creation, decides whether the date fields or the time fields are exchanged, and both directions
 * of conversion follow it. User changes arrive as a notification, are converted by partsOf and go
 * first to the listeners, then to the portable picker's callbacks. Once the native window is
 * destroyed, setting a value or format does nothing and reading gives default parts.
 */
#include "orvo/gui/win32/CCoreDateTimePicker.h"

#include "orvo/gui/NotifySnapshot.h"
#include "orvo/gui/win32/NativeControl.h"
#include "winapi/comctl32.h"
#include "winapi/kernel32.h"

namespace orvo::gui::win32 {

const char16_t* const CCoreDateTimePicker::kSampleDate = u"12/31/2000 AD";

P<CCoreDateTimePicker> CCoreDateTimePicker::create(IWindow* window, IWin32WindowSystem* windowSystem,
                                                   IValueList*, bool, bool isDate)
{
    auto* picker = checkedCast<IDateTimePicker>(window);
    winapi::DWORD style = winapi::WS_CHILD | winapi::WS_BORDER;
    // The style must match the flag passed to the constructor, or the control would show one half
    // of the value while the other half is exchanged.
    style |= isDate ? winapi::DTS_SHORTDATEFORMAT : winapi::DTS_TIMEFORMAT;
    winapi::HWND handle = createNativeControl(window, 0, winapi::DATETIMEPICK_CLASSW, u"DateTime", style);
    return createObject<CCoreDateTimePicker>(picker, windowSystem, handle, isDate);
}

CCoreDateTimePicker::CCoreDateTimePicker(IDateTimePicker* window, IWin32WindowSystem* windowSystem,
                                         winapi::HWND handle, bool isDate)
    : CCoreWindow(window, windowSystem, handle, true), m_portablePicker(window), m_isDate(isDate),
      m_nativeWindow(handle)
{
    // Takes over the listeners already registered on the portable picker, each with the strength
    // it was added with. A null enumeration is accepted, and entries of another listener type are
    // skipped.
    P<IFrailEnum> entries = window->enumDateTimeChangeListeners();
    while (entries && entries->hasNext()) {
        FrailEntry entry = entries->next();
        if (auto* listener = dynamicCast<IDateTimePickerDateTimeChangeListener>(entry.get())) {
            if (entry.isStrong()) {
                m_listeners.addStrong(listener);
            } else {
                m_listeners.addWeak(listener);
            }
        }
    }
}

bool CCoreDateTimePicker::onDestroy(winapi::LRESULT* result)
{
    // Cleared before the base handles the destruction, because Windows may reuse the handle value
    // for another window.
    m_nativeWindow = nullptr;
    return CCoreWindow::onDestroy(result);
}

void CCoreDateTimePicker::setDateTime(const DateParts& parts)
{
    if (!m_nativeWindow) {
        return;
    }
    winapi::SYSTEMTIME time{};
    if (m_isDate) {
        time.wYear = static_cast<winapi::WORD>(parts.year);
        time.wMonth = static_cast<winapi::WORD>(parts.month);
        time.wDay = static_cast<winapi::WORD>(parts.day);
    } else {
        // The control checks the whole SYSTEMTIME, and an all-zero date is not valid. Today's date
        // is therefore filled in first and only the time overwritten: 14:30 becomes today at
        // 14:30. In date mode the zero time needs no such step, being midnight.
        winapi::GetLocalTime(&time);
        time.wHour = static_cast<winapi::WORD>(parts.hour);
        time.wMinute = static_cast<winapi::WORD>(parts.minute);
        time.wSecond = static_cast<winapi::WORD>(parts.second);
        time.wMilliseconds = static_cast<winapi::WORD>(parts.millisecond);
    }
    winapi::SendMessageW(m_nativeWindow, winapi::DTM_SETSYSTEMTIME,
                         static_cast<winapi::WPARAM>(winapi::GDT_VALID),
                         reinterpret_cast<winapi::LPARAM>(&time));
}

// The fields of the other mode keep the defaults of DateParts, so callers must not read a date
// from a time picker or the reverse.
DateParts CCoreDateTimePicker::partsOf(const winapi::SYSTEMTIME& time) const
{
    DateParts parts;
    if (m_isDate) {
        parts.year = time.wYear;
        parts.month = time.wMonth;
        parts.day = time.wDay;
    } else {
        parts.hour = time.wHour;
        parts.minute = time.wMinute;
        parts.second = time.wSecond;
        parts.millisecond = time.wMilliseconds;
    }
    return parts;
}

DateParts CCoreDateTimePicker::getDateTime()
{
    if (!m_nativeWindow) {
        return {};
    }
    winapi::SYSTEMTIME time{};
    // Any answer but GDT_VALID, such as a picker with no date set, gives the same default parts as
    // a destroyed window.
    if (winapi::SendMessageW(m_nativeWindow, winapi::DTM_GETSYSTEMTIME, 0,
                             reinterpret_cast<winapi::LPARAM>(&time)) != winapi::GDT_VALID) {
        return {};
    }
    return partsOf(time);
}

void CCoreDateTimePicker::setFormat(const String& format)
{
    if (!m_nativeWindow) {
        return;
    }
    // The local string owns the converted text, so the pointer stays good until SendMessageW
    // returns.
    const String wide = format.toUTF16();
    winapi::SendMessageW(m_nativeWindow, winapi::DTM_SETFORMATW, 0,
                         reinterpret_cast<winapi::LPARAM>(static_cast<const char16_t*>(wide->getData())));
}

// The new value is taken from the notification itself, without asking the control again. The extra
// reference keeps the portable picker alive should a listener drop it, as the callbacks after the
// loop still use it.
bool CCoreDateTimePicker::handleNotify(winapi::LRESULT*, winapi::WPARAM, winapi::NMHDR* header)
{
    if (header->code != winapi::DTN_DATETIMECHANGE) {
        return false;
    }
    const DateParts parts = partsOf(reinterpret_cast<winapi::NMDATETIMECHANGE*>(header)->st);
    P<IDateTimePicker> keep(m_portablePicker);
    notifySnapshot(m_listeners, [&](IDateTimePickerDateTimeChangeListener* listener) {
        listener->onDateTimeChange(m_portablePicker, m_isDate, parts);
    });
    m_portablePicker->getDateTimeCallbacks()->callAll(m_portablePicker, parts);
    return false;
}

LayoutHints CCoreDateTimePicker::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    // Measures a fixed sample in place of the current value, so the preferred size does not change
    // with the date. Time pickers use the same sample.
    const CSize size = contentToWindowSize(measureTextInWindowFont(String(kSampleDate)));
    return {size.width, size.height, true, true};
}

// Adds both borders plus fixed room. With an edge of 2 by 2, a text of 70 by 13 gives 98 by 23.
CSize CCoreDateTimePicker::contentToWindowSizeImpl(CSize size)
{
    return {size.width + 2 * winapi::GetSystemMetrics(winapi::SM_CXEDGE) + 24,
            size.height + 2 * winapi::GetSystemMetrics(winapi::SM_CYEDGE) + 6};
}

} // namespace orvo::gui::win32
