/*
 * Pins the language and country tables behind the code lookups. A lookup turns a code into a row
 * number, or -1, and the row then gives the name and the codes. The row counts are fixed numbers,
 * so a row added or dropped shows up here.
 */
#include "wxutil/IsoTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using namespace wxutil;

TEST(IsoTablesTest, LanguageLookups)
{
    struct Case {
        const char* code;
        const char* name; // null: no row
    };
    // A language is found by its two-letter code or by either three-letter one, in upper case too:
    // de, ger and DEU all reach German. The whole code has to match, so d and deut find nothing,
    // and qaa is not found although a qaa-qtz row exists.
    const Case cases[] = {
        {"de", "German"},     {"ger", "German"},   {"DEU", "German"},
        {"sqi", "Albanian"},  {"ALB", "Albanian"}, {"en", "English"},
        {"abk", "Abkhazian"}, {"ace", "Achinese"}, {"zxx", "No linguistic content; Not applicable"},
        {"d", nullptr},       {"deut", nullptr},   {"qaa", nullptr},
        {"", nullptr},        {"xx", nullptr},
    };
    for (const Case& c : cases) {
        const int row = findIsoLanguage(c.code);
        if (!c.name) {
            EXPECT_EQ(row, -1) << c.code;
            continue;
        }
        // Stops the test here, so that -1 is not used as a row below.
        ASSERT_GE(row, 0) << c.code;
        EXPECT_STREQ(isoLanguageName(row), c.name) << c.code;
    }
    EXPECT_EQ(findIsoLanguage(nullptr), -1);
}

TEST(IsoTablesTest, LanguageRowsOfTheEdition)
{
    ASSERT_EQ(isoLanguageCount(), 485);
    int twoLetter = 0;
    int pairs = 0;
    int ranges = 0;
    for (int row = 0; row < isoLanguageCount(); ++row) {
        // A row without a two-letter code gives an empty string, not null, as the result is
        // dereferenced unchecked.
        twoLetter += *isoLanguageTwoLetterCode(row) != '\0';
        pairs += std::strchr(isoLanguageCodes(row), '/') != nullptr;
        ranges += std::strcmp(isoLanguageCodes(row), "qaa-qtz") == 0;
    }
    EXPECT_EQ(twoLetter, 184);
    EXPECT_EQ(pairs, 20);
    EXPECT_EQ(ranges, 1);
    EXPECT_STREQ(isoLanguageName(0), "Afar");
    EXPECT_STREQ(isoLanguageCodes(isoLanguageCount() - 1), "zza");
    EXPECT_STREQ(isoLanguageCodes(findIsoLanguage("de")), "ger/deu");
    EXPECT_STREQ(isoLanguageCodes(findIsoLanguage("cym")), "wel/cym");
    EXPECT_STREQ(isoLanguageName(findIsoLanguage("nb")), "Bokm\u00e5l, Norwegian; Norwegian Bokm\u00e5l");
}

TEST(IsoTablesTest, CountryRowsOfTheEdition)
{
    ASSERT_EQ(isoCountryCount(), 246);
    struct Case {
        const char* code;
        const char* name;
    };
    // The comparison is exact, so the expected names keep the table's capitals, as in "And", "Of"
    // and "People'S".
    const Case cases[] = {
        {"de", "Germany"},
        {"gb", "United Kingdom"},
        {"AG", "Antigua And Barbuda"},
        {"BO", "Bolivia, Plurinational State Of"},
        {"TW", "Taiwan, Province Of China"},
        {"US", "United States"},
        {"KP", "Korea, Democratic People'S Republic Of"},
        {"CI", "C\u00f4te D'Ivoire"},
        {"AN", "Netherlands Antilles"},
    };
    for (const Case& c : cases) {
        const int row = findIsoCountry(c.code);
        ASSERT_GE(row, 0) << c.code;
        EXPECT_STREQ(isoCountryName(row), c.name);
    }
    // AN is still a row, so BQ, CW and SX, which came after it, must be absent.
    for (const char* later : {"BQ", "CW", "SS", "SX", "", "G", "GBR"})
        EXPECT_EQ(findIsoCountry(later), -1) << later;
    EXPECT_STREQ(isoCountryName(0), "Afghanistan");
    EXPECT_STREQ(isoCountryName(1), "\u00c5land Islands");
    EXPECT_STREQ(isoCountryName(2), "Albania");
    EXPECT_STREQ(isoCountryName(isoCountryCount() - 1), "Zimbabwe");
    // A set drops duplicates, so 246 entries from 246 rows mean that no code occurs twice.
    std::set<std::string> codes;
    for (int row = 0; row < isoCountryCount(); ++row)
        codes.insert(isoCountryCode(row));
    EXPECT_EQ(codes.size(), 246u);
}

} // namespace
