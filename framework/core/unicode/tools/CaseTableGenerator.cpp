#include "CaseTableGenerator.h"

#include "orvo/UnicodeTables.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace orvo::unicode_gen {

namespace {

constexpr int kSpan = CUnicodeTables::kPageCount * CUnicodeTables::kPageSize;
constexpr int kMaxCodePoint = 0x10FFFF;

[[noreturn]] void fail(const std::string& path, int line, const std::string& what)
{
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A hexadecimal code point; -1 when the text is not one.
int parseCodePoint(const std::string& text)
{
    const std::string digits = trim(text);
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return -1;
    }
    const int value = static_cast<int>(std::stol(digits, nullptr, 16));
    return value <= kMaxCodePoint ? value : -1;
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ';') {
        fields.emplace_back();
    }
    return fields;
}

std::ifstream openInput(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot open");
    }
    return in;
}

// Which code points were assigned by the given version.
std::vector<bool> readAssigned(const std::string& path, int major, int minor)
{
    std::vector<bool> assigned(kMaxCodePoint + 1, false);
    std::ifstream in = openInput(path);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string data = trim(line.substr(0, line.find('#')));
        if (data.empty()) {
            continue;
        }
        const auto fields = splitFields(data);
        if (fields.size() != 2) {
            fail(path, lineNumber, "expected 'range ; version'");
        }
        const std::string range = trim(fields[0]);
        const auto dots = range.find("..");
        const int first = parseCodePoint(range.substr(0, dots));
        const int last = dots == std::string::npos ? first : parseCodePoint(range.substr(dots + 2));
        int ageMajor = 0;
        int ageMinor = 0;
        if (first < 0 || last < first ||
            std::sscanf(trim(fields[1]).c_str(), "%d.%d", &ageMajor, &ageMinor) != 2) {
            fail(path, lineNumber, "bad range or version");
        }
        if (ageMajor < major || (ageMajor == major && ageMinor <= minor)) {
            std::fill(assigned.begin() + first, assigned.begin() + last + 1, true);
        }
    }
    return assigned;
}

std::string hexByte(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

void writeArray(std::ostringstream& out, const char* name, const std::vector<std::uint8_t>& bytes)
{
    out << "constexpr std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << hexByte(bytes[i]) << ",";
    }
    out << "\n};\n\n";
}

std::vector<std::uint16_t> pagesOf(const std::vector<int>& deltas, std::vector<std::uint16_t>& pool)
{
    std::map<std::vector<std::uint16_t>, std::uint16_t> known;
    std::vector<std::uint16_t> table;
    for (int block = 0; block < CUnicodeTables::kPageCount; ++block) {
        std::vector<std::uint16_t> page(CUnicodeTables::kPageSize);
        for (int i = 0; i < CUnicodeTables::kPageSize; ++i) {
            page[i] = static_cast<std::uint16_t>(deltas[block * CUnicodeTables::kPageSize + i] & 0x7FFF);
        }
        auto found = known.find(page);
        if (found == known.end()) {
            const auto number = static_cast<std::uint16_t>(pool.size() / CUnicodeTables::kPageSize);
            found = known.emplace(page, number).first;
            pool.insert(pool.end(), page.begin(), page.end());
        }
        table.push_back(found->second);
    }
    return table;
}

void appendValue(std::vector<std::uint8_t>& out, std::uint16_t value, int width)
{
    if (width == 2) {
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

} // namespace

CaseDeltas readCaseDeltas(const std::string& unicodeDataPath, const std::string& derivedAgePath, int major,
                          int minor)
{
    const std::vector<bool> assigned = readAssigned(derivedAgePath, major, minor);
    CaseDeltas deltas{std::vector<int>(kSpan, 0), std::vector<int>(kSpan, 0)};

    std::ifstream in = openInput(unicodeDataPath);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (trim(line).empty()) {
            continue;
        }
        const auto fields = splitFields(line);
        if (fields.size() < 15) {
            fail(unicodeDataPath, lineNumber, "expected 15 fields");
        }
        const int code = parseCodePoint(fields[0]);
        if (code < 0) {
            fail(unicodeDataPath, lineNumber, "bad code point");
        }
        const struct {
            const std::string& field;
            std::vector<int>& table;
        } mappings[] = {{fields[13], deltas.lower}, {fields[12], deltas.upper}};
        for (const auto& mapping : mappings) {
            if (trim(mapping.field).empty()) {
                continue;
            }
            const int target = parseCodePoint(mapping.field);
            if (target < 0) {
                fail(unicodeDataPath, lineNumber, "bad case mapping");
            }
            if (code >= CUnicodeTables::kRange || !assigned[code] || !assigned[target]) {
                continue;
            }
            const int delta = target - code;
            if (delta < -0x4000 || delta > 0x3FFF) {
                fail(unicodeDataPath, lineNumber, "case delta does not fit in 15 bits");
            }
            mapping.table[code] = delta;
        }
    }
    return deltas;
}

int countChanges(const std::vector<int>& deltas)
{
    return static_cast<int>(std::count_if(deltas.begin(), deltas.end(), [](int d) { return d != 0; }));
}

CaseTableLayout layoutPages(const CaseDeltas& deltas)
{
    CaseTableLayout layout;
    layout.lowerPages = pagesOf(deltas.lower, layout.pool);
    layout.upperPages = pagesOf(deltas.upper, layout.pool);
    return layout;
}

std::vector<std::uint8_t> packEntries(const std::vector<std::uint16_t>& entries, int width)
{
    if (width != 1 && width != 2) {
        throw std::invalid_argument("entry width must be 1 or 2");
    }
    const unsigned limit = width == 1 ? 0xFFu : 0xFFFFu;
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < entries.size()) {
        const std::uint16_t value = entries[i];
        if (value > limit) {
            throw std::invalid_argument("entry does not fit its width");
        }
        std::size_t run = 1;
        while (i + run < entries.size() && entries[i + run] == value) {
            ++run;
        }
        i += run;
        const unsigned firstByte = width == 2 ? value >> 8 : value;
        while (run > 0) {
            if (run == 1 && firstByte < 0x80) {
                appendValue(out, value, width);
                run = 0;
            } else if (run <= 64) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | (run - 1)));
                appendValue(out, value, width);
                run = 0;
            } else {
                const std::size_t chunk = std::min<std::size_t>(run, 16448);
                const std::size_t code = chunk - 65;
                out.push_back(static_cast<std::uint8_t>(0x80 | (code >> 8)));
                out.push_back(static_cast<std::uint8_t>(code & 0xFF));
                appendValue(out, value, width);
                run -= chunk;
            }
        }
    }
    return out;
}

std::string writeCaseDataSource(const CaseTableLayout& layout)
{
    std::ostringstream out;
    out << "// Generated by velmora_unicode_generator from the Unicode Character Database\n"
           "// (simple case mappings of version 4.0). Do not edit; see tools/README.md.\n"
           "// clang-format off\n\n"
           "#include \"UnicodeCaseData.h\"\n\n"
           "namespace orvo::unicode_data {\n\n"
           "namespace {\n\n";
    writeArray(out, "kPool", packEntries(layout.pool, 2));
    writeArray(out, "kLowerPages", packEntries(layout.lowerPages, 1));
    writeArray(out, "kUpperPages", packEntries(layout.upperPages, 1));
    out << "}  // namespace\n\n"
           "PackedCaseTables packedCaseTables() noexcept\n{\n"
           "    return {{kPool, sizeof kPool}, {kLowerPages, sizeof kLowerPages},\n"
           "            {kUpperPages, sizeof kUpperPages}};\n"
           "}\n\n"
           "}  // namespace orvo::unicode_data\n";
    return out.str();
}

} // namespace orvo::unicode_gen
