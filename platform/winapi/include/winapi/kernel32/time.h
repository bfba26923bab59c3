#pragma once
// Windows stand-in: KERNEL32 time. Covers FILETIME/SYSTEMTIME conversion
// (proleptic Gregorian, years 1601-30827), the system clock, the current time
// zone read from the C library's TZ data, and short date and time texts in the
// user's LC_TIME locale, and the user's country code. No other time zones by
// name, no calendars, no other locale information.

#include "winapi/base.h"

namespace winapi {

// FALSE with ERROR_INVALID_PARAMETER for values at or above 2^63.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// FALSE with ERROR_INVALID_PARAMETER when a field is out of range; the day of
// week is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
void GetSystemTimeAsFileTime(FILETIME* fileTime);

struct TIME_ZONE_INFORMATION {
    LONG Bias; // minutes, UTC = local + Bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate; // day-in-month rule: wYear 0, wDay = occurrence 1-5 (5 = last)
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate; // wMonth 0 when the zone has no daylight time
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// The zone of TZ (or /etc/localtime). The transition rules are those of the
// current year, read back from the zone data; the result says whether daylight
// time applies now.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone);
// With a null zone the conversion uses the full zone data (every year's own
// rules); with a zone record it applies that record's rules.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime);
// The system clock (or the harness's fixed wall time) in the current zone,
// as SystemTimeToTzSpecificLocalTime with a null zone converts it.
void GetLocalTime(SYSTEMTIME* localTime);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     SYSTEMTIME* universalTime);

// Locales and date/time texts.
using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;
constexpr DWORD DATE_SHORTDATE = 0x1;
constexpr DWORD TIME_NOSECONDS = 0x2;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;

// With size 0 the result is the length the text needs, terminator included;
// otherwise the text is copied and its length with terminator returned, or 0
// with ERROR_INSUFFICIENT_BUFFER. A null time means now (local). Only the
// locale's own formats are supported: `format` must be null.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);

constexpr DWORD LOCALE_ICOUNTRY = 0x5;
constexpr DWORD LOCALE_RETURN_NUMBER = 0x20000000;

// Only LOCALE_USER_DEFAULT with LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER
// (else ERROR_INVALID_PARAMETER / ERROR_INVALID_FLAGS): the country code
// Windows reports for the territory of LC_ALL, else LC_MEASUREMENT, else
// LANG ("es_MX.UTF-8" -> 52), written as a 32-bit value into the buffer of 2
// units; returns 2 (also for size 0). No territory, "C"/"POSIX" or an
// unknown one: 0 with ERROR_INVALID_PARAMETER; a buffer below 2 units: 0
// with ERROR_INSUFFICIENT_BUFFER.
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR buffer, int size);

} // namespace winapi
