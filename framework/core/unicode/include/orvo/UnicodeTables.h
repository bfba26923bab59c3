#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvo {

// One run-length coded part of the packed case tables.
//
// The stream is a sequence of groups over entries of a fixed width (1 byte
// for page-table entries, 2 bytes big-endian for pool entries):
//   0xxxxxxx            one entry whose value starts with this byte
//   11xxxxxx value      a run of xxxxxx + 1 copies (1 to 64)
//   10xxxxxx b value    a run of ((xxxxxx << 8) | b) + 65 copies (65 to 16448)
struct PackedTablePart {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0; // in bytes
};

// The packed form of both case tables: one shared pool of delta pages and a
// page table per mapping whose entries are page numbers in the pool.
struct PackedCaseTables {
    PackedTablePart pool;       // 2-byte entries, 15-bit signed deltas
    PackedTablePart lowerPages; // 1-byte entries
    PackedTablePart upperPages; // 1-byte entries
};

// The simple lower- and upper-case mappings of the Unicode Character
// Database 4.0, as deltas in pages of 512 code points.
//
// The process-wide tables (get()) are built on first use and, at the latest,
// by a static initialiser at start-up; they are released at process exit,
// after which every mapping is the identity. Read-only in between: any thread
// may look up at any time.
class CUnicodeTables {
public:
    static constexpr int kRange = 0x2FA1E; // U+0000 up to U+2FA1D
    static constexpr int kPageBits = 9;
    static constexpr int kPageSize = 1 << kPageBits;
    static constexpr int kPageCount = 382;
    static constexpr int kPoolPageCount = 18;

    // The process-wide tables, built from the program's packed data. Callers
    // mapping many code points keep the reference: each lookup is then the
    // range test and two array lookups.
    static const CUnicodeTables& get() noexcept;

    // Builds tables from packed data; when any part fails to unpack (or a
    // page number lies outside the pool) the range is 0 and every mapping
    // is the identity.
    explicit CUnicodeTables(const PackedCaseTables& packed) noexcept;
    ~CUnicodeTables();

    CUnicodeTables(const CUnicodeTables&) = delete;
    CUnicodeTables& operator=(const CUnicodeTables&) = delete;

    // Number of code points covered: kRange, or 0 when building failed or
    // after release().
    int getRange() const noexcept { return m_range; }

    // Code points outside [0, range), negative ones included, map to
    // themselves.
    int toLower(int c) const noexcept { return map(m_lowerPages.get(), c); }
    int toUpper(int c) const noexcept { return map(m_upperPages.get(), c); }

    // Frees the pool and the page tables; every mapping becomes the identity.
    void release() noexcept;

    // Unpacks one part into count entries of the given width (1 or 2 bytes).
    // Returns null when a group header or value runs past the packed length,
    // a run would exceed count entries, or the bytes end before count
    // entries were produced.
    static std::unique_ptr<std::uint16_t[]> unpack(const PackedTablePart& part, int width,
                                                   std::size_t count) noexcept;

private:
    int map(const std::int16_t* const* pages, int c) const noexcept
    {
        if (static_cast<unsigned>(c) >= static_cast<unsigned>(m_range)) {
            return c;
        }
        return c + pages[c >> kPageBits][c & (kPageSize - 1)];
    }

    int m_range = 0;
    std::unique_ptr<std::int16_t[]> m_pool;
    std::unique_ptr<const std::int16_t*[]> m_lowerPages;
    std::unique_ptr<const std::int16_t*[]> m_upperPages;
};

} // namespace orvo
