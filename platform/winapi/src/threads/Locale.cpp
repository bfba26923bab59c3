/*
 * Answers one locale question, the user's country code as a number, from the environment.
 * GetLocaleInfoW validates the request, measurementLocale picks the locale name, territoryOf cuts
 * out the territory and findCountry looks it up in a constant table. A territory that is not in
 * the table ends in ERROR_INVALID_PARAMETER.
 */
#include "winapi/kernel32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace winapi {
namespace {

struct CountryCode {
    const char* territory;
    DWORD code;
};

constexpr CountryCode kCountryCodes[] = {
#include "threads/CountryCodes.inc"
};

// The locale name that decides LC_MEASUREMENT, as the C library picks it.
std::string measurementLocale()
{
    for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is skipped, so the next one in the list still counts.
        if (value && *value)
            return value;
    }
    return std::string();
}

// "es_MX.UTF-8" -> "MX"; empty without a territory.
std::string territoryOf(const std::string& locale)
{
    const std::size_t underscore = locale.find('_');
    if (underscore == std::string::npos)
        return std::string();
    const std::size_t end = locale.find_first_of(".@", underscore + 1);
    // For "de_DE@euro" the underscore is at 2 and the end at 5, so 5 - 2 - 1 = 2 characters are
    // taken, giving "DE".
    return locale.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
}

const CountryCode* findCountry(const std::string& territory)
{
    const auto* end = std::end(kCountryCodes);
    // The binary search needs the included rows sorted by territory in byte order.
    const auto* it = std::lower_bound(
        std::begin(kCountryCodes), end, territory,
        [](const CountryCode& row, const std::string& key) { return std::string_view(row.territory) < key; });
    return it != end && territory == it->territory ? it : nullptr;
}

} // namespace

int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR buffer, int size)
{
    if (locale != LOCALE_USER_DEFAULT || size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (type != (LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // The lookup comes before the size query below, so asking for the size also fails when the
    // country is unknown.
    const CountryCode* country = findCountry(territoryOf(measurementLocale()));
    if (!country) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    constexpr int kUnits = sizeof(DWORD) / sizeof(WCHAR);
    if (size == 0)
        return kUnits;
    if (size < kUnits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The number goes out as the raw bytes of a DWORD spread over two WCHAR units, not as digits,
    // and no terminator follows.
    std::memcpy(buffer, &country->code, sizeof(DWORD));
    return kUnits;
}

} // namespace winapi
