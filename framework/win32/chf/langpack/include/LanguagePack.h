#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace langpack {

struct Entry {
    std::u16string key;  // a message key such as "orvo.CFileNotFoundError.Desc"
    std::u16string text; // the translated text
};

// The content of a language pack ("*.kvoLang" resource file).
struct LanguagePack {
    std::u16string code;                   // "lang": the language code, e.g. "de-de"
    std::u16string textC;                  // "lang": second text (header text C)
    std::u16string textD;                  // "lang": third text (header text D)
    std::u16string module;                 // "apid": first text (header text A), the module name
    std::u16string application;            // "apid": second text
    std::optional<std::u16string> comment; // "cmnt" (header text B)
    std::vector<std::pair<std::u16string, std::u16string>> extras; // "xdid" key/value pairs
    std::optional<int32_t> version;                                // "vers"
    std::vector<Entry> entries;                                    // the string table
};

// A fault in a language-pack source; the text names the line.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the UTF-8 source format described in README.md. Throws SourceError.
LanguagePack parseLanguagePackSource(std::string_view source);

// The resource file: signature "URESFILE"; top-level chunks "lang", "apid",
// then "cmnt", "xdid" and "vers" when present, then one "STMP" holding one
// "data" string table (per entry: int32 value 0, key, text, two absent texts).
std::string writeLanguagePack(const LanguagePack& pack);

} // namespace langpack
