/*
 * Formats dates and times for the user by way of the C library's locale data. Both public
 * functions check their arguments, take the current local time when none is given, adapt the
 * locale's pattern and pass it to format. That runs strftime_l and hands the text to deliver,
 * which converts it to UTF-16 and applies the buffer rules.
 */
#include "threads/Calendar.h"

#include "base/Text.h"
#include "winapi/kernel32.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include <langinfo.h>
#include <locale.h>

namespace winapi {
namespace {

// The user's LC_TIME locale (as the environment names it now), else "C".
class TimeLocale {
public:
    TimeLocale()
    {
        // The empty name makes newlocale read the environment; the thread's and the process's own
        // locale stay as they are.
        m_locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (!m_locale)
            m_locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }
    ~TimeLocale()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    // A copy would free the same locale twice.
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    locale_t get() const { return m_locale; }

private:
    locale_t m_locale;
};

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains `from` cannot
    // loop for ever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The locale's date format with a four-digit year, as short dates show it.
std::string shortDateFormat(locale_t locale)
{
    std::string format = nl_langinfo_l(D_FMT, locale);
    if (format.empty())
        format = "%m/%d/%Y";
    // A locale format of "%m/%d/%y" becomes "%m/%d/%Y".
    replaceAll(format, "%y", "%Y");
    return format;
}

// The locale's time format without the seconds and the separator before them.
std::string timeFormat(locale_t locale, bool seconds)
{
    std::string format = nl_langinfo_l(T_FMT, locale);
    if (format.empty())
        format = "%H:%M:%S";
    // %T and %r hide the seconds inside one conversion; spelled out, they expose the %S that the
    // loop below removes.
    replaceAll(format, "%T", "%H:%M:%S");
    replaceAll(format, "%r", "%I:%M:%S %p");
    if (!seconds) {
        for (std::size_t at = format.find("%S"); at != std::string::npos; at = format.find("%S")) {
            std::size_t begin = at;
            // In "%H:%M:%S" the match is at 6 and the colon at 5 goes too, leaving "%H:%M". In
            // "%M%S" the M belongs to a conversion and stays.
            if (begin > 0 && format[begin - 1] != '%' && (begin < 2 || format[begin - 2] != '%'))
                --begin; // the separator
            format.erase(begin, at + 2 - begin);
        }
    }
    return format;
}

std::tm toTm(const SYSTEMTIME& t)
{
    std::tm parts{};
    parts.tm_year = t.wYear - 1900;
    parts.tm_mon = t.wMonth - 1;
    parts.tm_mday = t.wDay;
    parts.tm_hour = t.wHour;
    parts.tm_min = t.wMinute;
    parts.tm_sec = t.wSecond;
    const std::int64_t days = detail::daysFromCivil(t.wYear, t.wMonth, t.wDay);
    // Computed from the date, so a wrong wDayOfWeek from the caller has no effect.
    parts.tm_wday = static_cast<int>(detail::weekday(days));
    // Counts from 0: 1 March 2024 gives 60.
    parts.tm_yday = static_cast<int>(days - detail::daysFromCivil(t.wYear, 1, 1));
    return parts;
}

SYSTEMTIME localNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SYSTEMTIME universal, local;
    FileTimeToSystemTime(&now, &universal);
    // When the zone conversion fails, the time is given in UTC rather than left unset.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        local = universal;
    return local;
}

// The buffer protocol of both functions. `size` counts units with terminator.
int deliver(const std::string& utf8, LPWSTR buffer, int size)
{
    const std::u16string text = detail::toUtf16(utf8);
    // Includes the terminator: a 10-unit text needs 11. Size 0 returns that number without
    // touching the buffer, and a size of 10 fails.
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), needed * sizeof(WCHAR));
    return needed;
}

bool checkCommon(LCID locale, LPCWSTR format, LPWSTR buffer, int size)
{
    // Both accepted locale constants lead to the same environment locale. A caller's own format
    // string is refused, as is a positive size without a buffer.
    if ((locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) || format || size < 0 ||
        (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

int format(const std::string& pattern, const SYSTEMTIME& time, locale_t locale, LPWSTR buffer, int size)
{
    const std::tm parts = toTm(time);
    char text[256];
    const std::size_t length = strftime_l(text, sizeof text, pattern.c_str(), &parts, locale);
    // strftime_l returns 0 when the result does not fit into `text`; an empty pattern is the one
    // case where 0 is accepted.
    if (length == 0 && !pattern.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return deliver(std::string(text, length), buffer, size);
}

} // namespace

void GetLocalTime(SYSTEMTIME* localTime)
{
    if (localTime)
        *localTime = localNow();
}

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR pattern, LPWSTR buffer, int size)
{
    if (!checkCommon(locale, pattern, buffer, size))
        return 0;
    if (flags & ~DATE_SHORTDATE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Copied once, so the checks and the formatting see the same moment.
    const SYSTEMTIME time = date ? *date : localNow();
    if (!detail::isValidDate(time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TimeLocale timeLocale;
    return format(shortDateFormat(timeLocale.get()), time, timeLocale.get(), buffer, size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR pattern, LPWSTR buffer, int size)
{
    if (!checkCommon(locale, pattern, buffer, size))
        return 0;
    if (flags & ~TIME_NOSECONDS) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME value = time ? *time : localNow();
    if (!detail::isValidTimeOfDay(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!detail::isValidDate(value)) { // only the time of day counts
        value.wYear = 2000;
        value.wMonth = 1;
        value.wDay = 1;
    }
    TimeLocale timeLocale;
    return format(timeFormat(timeLocale.get(), !(flags & TIME_NOSECONDS)), value, timeLocale.get(), buffer,
                  size);
}

} // namespace winapi
