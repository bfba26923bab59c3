#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::unicode_gen {

// Case deltas (target minus source) for every code point of the page
// tables' span, zero outside the mapped range.
struct CaseDeltas {
    std::vector<int> lower;
    std::vector<int> upper;
};

// The unpacked layout: a shared pool of 512-entry pages of 15-bit deltas and
// one page table per mapping.
struct CaseTableLayout {
    std::vector<std::uint16_t> pool;
    std::vector<std::uint16_t> lowerPages;
    std::vector<std::uint16_t> upperPages;
};

// Reads the simple lower- and upper-case fields of UnicodeData.txt, keeping a
// mapping only when both its source and its target were assigned by the
// given version (major, minor) according to DerivedAge.txt. Throws
// std::runtime_error naming the file and line on unreadable input.
CaseDeltas readCaseDeltas(const std::string& unicodeDataPath, const std::string& derivedAgePath, int major,
                          int minor);

// Number of code points the deltas change.
int countChanges(const std::vector<int>& deltas);

// Pages per mapping, identical blocks of one mapping sharing a page; the
// pool holds the lower-case pages followed by the upper-case pages.
CaseTableLayout layoutPages(const CaseDeltas& deltas);

// Run-length packs entries of the given width (1 or 2 bytes) in the form the
// case tables unpack.
std::vector<std::uint8_t> packEntries(const std::vector<std::uint16_t>& entries, int width);

// The C++ source of the packed data.
std::string writeCaseDataSource(const CaseTableLayout& layout);

} // namespace orvo::unicode_gen
