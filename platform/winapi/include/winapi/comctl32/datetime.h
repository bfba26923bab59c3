#pragma once
// "SysDateTimePick32": a date or time shown as fields of a format. A click
// or Left/Right selects a field, Up/Down step it (days wrap within the
// month, months and years keep the day within the month, hours, minutes and
// seconds wrap), digits type into it (two, four for a year), Space toggles
// the DTS_SHOWNONE check box. Each committed change sends
// DTN_DATETIMECHANGE; DTM_ messages send nothing. Date styles have a drop
// button (and F4) that sends DTN_DROPDOWN and opens the month calendar
// popup; a day clicked there sets the date, sends DTN_DATETIMECHANGE and
// DTN_CLOSEUP and closes it; Escape closes it unchanged.
//
// Formats: "d", "dd", "ddd", "dddd", "M", "MM", "MMM", "MMMM", "y", "yy",
// "yyyy", "h", "hh", "H", "HH", "m", "mm", "s", "ss", "t", "tt" and 'quoted'
// literals, English day and month names. The default short date and time
// formats follow the locale's short texts (GetDateFormatW, GetTimeFormatW);
// the long date is "dddd, MMMM d, yyyy".

#include "winapi/comctl32/common.h"
#include "winapi/kernel32/time.h"

namespace winapi {

constexpr const char16_t* DATETIMEPICK_CLASSW = u"SysDateTimePick32";
constexpr const char16_t* MONTHCAL_CLASSW = u"SysMonthCal32";

constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_UPDOWN = 0x0001;   // up-down arrows instead of the drop button
constexpr DWORD DTS_SHOWNONE = 0x0002; // a check box; unchecked is GDT_NONE
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009; // with up-down arrows

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1; // GDT_VALID with *lParam, or GDT_NONE
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2; // wParam GDT_VALID or GDT_NONE; FALSE for an invalid time
constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;      // lParam SYSTEMTIME[2]; the GDTR_ flags set
constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;      // wParam GDTR_ flags, lParam SYSTEMTIME[2]
constexpr UINT DTM_GETMONTHCAL = DTM_FIRST + 8;   // the open popup, or NULL
constexpr UINT DTM_SETFORMATW = DTM_FIRST + 50;   // lParam the format, NULL for the style's

constexpr LRESULT GDT_ERROR = -1;
constexpr LRESULT GDT_VALID = 0;
constexpr LRESULT GDT_NONE = 1;
constexpr WPARAM GDTR_MIN = 0x0001;
constexpr WPARAM GDTR_MAX = 0x0002;

constexpr UINT DTN_FIRST2 = 0U - 753U;
constexpr UINT DTN_CLOSEUP = DTN_FIRST2;
constexpr UINT DTN_DROPDOWN = DTN_FIRST2 - 1;
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags; // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};

// The month calendar popup's grid, in its client coordinates: a title row
// with the previous and next arrows, a row of weekdays from Monday, then six
// weeks of cells.
constexpr int MONTHCAL_MARGIN = 4;
constexpr int MONTHCAL_TITLE_HEIGHT = 24;
constexpr int MONTHCAL_WEEKDAY_HEIGHT = 20;
constexpr int MONTHCAL_CELL_WIDTH = 30;
constexpr int MONTHCAL_CELL_HEIGHT = 20;

} // namespace winapi
