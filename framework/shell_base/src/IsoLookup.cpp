/*
 * Finds rows of the ISO language and country tables by code and hands out their columns by row
 * number. Both searches scan from the first row, ignore the case of ASCII letters and give -1 when
 * nothing matches. The column getters index the tables without a range check, so a row must come
 * from a successful search or lie below the table's count.
 */
#include "IsoTableRows.h"
#include "wxutil/IsoTables.h"

#include <cstring>

namespace wxutil {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One of the "/"-separated codes of the column equals the code.
bool columnHolds(const char* column, const char* code, std::size_t length)
{
    const char* start = column;
    // For "deu" in "ger/deu" the first pass stops at once and start moves behind the slash, where
    // all three letters match. "qaa" does not match "qaa-qtz", because "-" follows the letters
    // instead of "/" or the end.
    while (*start) {
        std::size_t i = 0;
        while (i < length && start[i] && lower(start[i]) == lower(code[i]))
            ++i;
        if (i == length && (start[i] == '\0' || start[i] == '/'))
            return true;
        const char* slash = std::strchr(start, '/');
        if (!slash)
            break;
        start = slash + 1;
    }
    return false;
}

} // namespace

int findIsoLanguage(const char* code)
{
    if (!code)
        return -1;
    const std::size_t length = std::strlen(code);
    if (length != 2 && length != 3)
        return -1;
    for (int row = 0; row < detail::kIsoLanguageCount; ++row) {
        const auto& entry = detail::kIsoLanguages[row];
        // A language without a two-letter code has an empty column, for which columnHolds gives
        // false.
        if (columnHolds(length == 2 ? entry.twoLetter : entry.codes, code, length))
            return row;
    }
    return -1;
}

const char* isoLanguageName(int row)
{
    return detail::kIsoLanguages[row].name;
}

int findIsoCountry(const char* code)
{
    if (!code || !*code)
        return -1;
    const std::size_t length = std::strlen(code);
    for (int row = 0; row < detail::kIsoCountryCount; ++row) {
        const char* candidate = detail::kIsoCountries[row].code;
        // Equal lengths make the code match the whole column.
        if (std::strlen(candidate) == length && columnHolds(candidate, code, length))
            return row;
    }
    return -1;
}

const char* isoCountryName(int row)
{
    return detail::kIsoCountries[row].name;
}

int isoLanguageCount()
{
    return detail::kIsoLanguageCount;
}
const char* isoLanguageCodes(int row)
{
    return detail::kIsoLanguages[row].codes;
}
const char* isoLanguageTwoLetterCode(int row)
{
    return detail::kIsoLanguages[row].twoLetter;
}
int isoCountryCount()
{
    return detail::kIsoCountryCount;
}
const char* isoCountryCode(int row)
{
    return detail::kIsoCountries[row].code;
}

} // namespace wxutil
