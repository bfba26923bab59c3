#pragma once

namespace wxutil::detail {

struct IsoLanguageRow {
    const char* codes;     // "abk", or "ger/deu", or the range "qaa-qtz"
    const char* twoLetter; // "" when the standard has none
    const char* name;
};

struct IsoCountryRow {
    const char* code;
    const char* name;
};

extern const IsoLanguageRow kIsoLanguages[];
extern const int kIsoLanguageCount;
extern const IsoCountryRow kIsoCountries[];
extern const int kIsoCountryCount;

} // namespace wxutil::detail
