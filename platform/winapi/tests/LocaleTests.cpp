/*
 * Checks the country number GetLocaleInfoW derives from LC_ALL, LC_MEASUREMENT and LANG, and the
 * errors it gives for other requests. LocaleEnvironment sets the variables for one case and puts
 * the old values back when it goes out of scope. The environment belongs to the whole process, so
 * cases have to run one after another.
 */
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace winapi;

namespace {

// LOCALE_RETURN_NUMBER asks for a binary DWORD in the buffer in place of digits as text.
constexpr DWORD kCountryNumber = LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER;

// Sets the three variables for one case and restores them afterwards.
class LocaleEnvironment {
public:
    // Null unsets a variable, while "" sets it to an empty value. The table of cases uses both.
    LocaleEnvironment(const char* all, const char* measurement, const char* lang)
    {
        set("LC_ALL", all);
        set("LC_MEASUREMENT", measurement);
        set("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // A copy would restore the variables a second time, possibly in the middle of a later case.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied because the setenv below may invalidate the pointer from getenv.
        // An empty optional means "was not set", so the destructor can unset the variable and not
        // leave it empty.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    // The names are kept as bare pointers, which holds because the constructor passes only
    // literals.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// The country code, or -1 with the last error when the call fails.
long countryCode()
{
    // The DWORD takes two 16-bit units. They start as 0xffff so that a buffer left unwritten does
    // not pass for a country code.
    WCHAR buffer[2] = {0xffff, 0xffff};
    const int units = GetLocaleInfoW(LOCALE_USER_DEFAULT, kCountryNumber, buffer, 2);
    if (units != 2)
        return -1;
    DWORD value = 0;
    // The buffer is aligned for 16-bit units only, so the number is copied out and not read
    // through a DWORD pointer.
    std::memcpy(&value, buffer, sizeof value);
    return long(value);
}

} // namespace

TEST(GetLocaleInfo, CountryCodeOfTheTerritory)
{
    const struct {
        const char* all;
        const char* measurement;
        const char* lang;
        long code;
    } cases[] = {
        {nullptr, nullptr, "es_MX.UTF-8", 52},
        {nullptr, nullptr, "de_DE.UTF-8", 49},
        {nullptr, nullptr, "en_CA.UTF-8", 2}, // Windows' own value, not the dialling prefix 1
        {nullptr, nullptr, "ja_JP", 81},
        {nullptr, nullptr, "en_US.UTF-8", 1},
        {nullptr, nullptr, "de_AT@euro", 43},
        {nullptr, nullptr, "sr_RS.UTF-8@latin", 381},
        // LC_ALL before LC_MEASUREMENT before LANG; empty values do not count.
        {"fr_FR.UTF-8", "ja_JP.UTF-8", "es_MX.UTF-8", 33},
        {nullptr, "ja_JP.UTF-8", "es_MX.UTF-8", 81},
        {"", "", "ko_KR.UTF-8", 82},
        // No territory, C/POSIX, an unknown territory, nothing set.
        {"C", nullptr, "es_MX.UTF-8", -1},
        {nullptr, nullptr, "POSIX", -1},
        {nullptr, nullptr, "C.UTF-8", -1},
        {nullptr, nullptr, "de", -1},
        {nullptr, nullptr, "xx_QQ.UTF-8", -1},
        {nullptr, nullptr, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " / " + (c.measurement ? c.measurement : "-") +
                     " / " + (c.lang ? c.lang : "-"));
        LocaleEnvironment environment(c.all, c.measurement, c.lang);
        // Cleared so that an error left by an earlier case cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(countryCode(), c.code);
        if (c.code < 0) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
}

TEST(GetLocaleInfo, OnlyTheCountryNumberOfTheUserLocale)
{
    LocaleEnvironment environment(nullptr, nullptr, "de_DE.UTF-8");
    WCHAR buffer[8] = {};
    // Each flag alone, another type, and the right pair with one more bit set: only the exact
    // combination in kCountryNumber gets past the flag check.
    for (DWORD type :
         {DWORD(LOCALE_ICOUNTRY), DWORD(LOCALE_RETURN_NUMBER), DWORD(0x2), kCountryNumber | 0x80000000u}) {
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 8), 0) << type;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS) << type;
    }
    SetLastError(0);
    // The type is right here and the locale is not, so the error is ERROR_INVALID_PARAMETER and
    // not the one for flags.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, kCountryNumber, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Size 0 asks for the length; one unit is too short.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, kCountryNumber, nullptr, 0), 2);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, kCountryNumber, buffer, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}
