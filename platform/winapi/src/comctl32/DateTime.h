#pragma once
// Internal: what the date-time picker and its month calendar popup share.

#include "comctl32/Common.h"

#include <string>

namespace winapi::detail {

// English names, Sunday first and January first.
extern const char16_t* const kDayNames[7];
extern const char16_t* const kMonthNames[12];

// The date's fields set and its weekday computed; false when not a date.
bool normaliseDate(SYSTEMTIME& date);
// Days since 1970-01-01 of a date and back (the time of day kept).
long long dayNumber(const SYSTEMTIME& date);
SYSTEMTIME dateOfDay(long long day, const SYSTEMTIME& timeOfDay);

// The popup of `picker`, opened below it showing `date`.
HWND openMonthCalendar(HWND picker, const SYSTEMTIME& date);
// The popup's answer: a date, or null when it closed unchanged. The picker
// closes the popup, takes the date and sends DTN_CLOSEUP.
void monthCalendarClosed(HWND picker, const SYSTEMTIME* date);
// Keys the picker passes on while its popup is open; true when used.
bool monthCalendarKey(HWND popup, WPARAM key);

LRESULT dateTimePickerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT monthCalendarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winapi::detail
