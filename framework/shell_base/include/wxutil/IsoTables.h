#pragma once

// English names of the parts of a language code: the ISO 639-2 language list
// and the ISO 3166-1 country list, built in as constant tables. Names are
// UTF-8.

namespace wxutil {

// The first row whose codes match: two letters against the row's ISO 639-1
// code, three letters against its three-letter codes (a row may hold a
// bibliographic and a terminology code, "ger/deu"), without regard to case.
// -1 for any other length or when no row matches.
int findIsoLanguage(const char* code);
const char* isoLanguageName(int row);
int findIsoCountry(const char* code);
const char* isoCountryName(int row);

// The rows themselves, for the language dialog and tests.
int isoLanguageCount();
const char* isoLanguageCodes(int row);
const char* isoLanguageTwoLetterCode(int row);
int isoCountryCount();
const char* isoCountryCode(int row);

} // namespace wxutil
