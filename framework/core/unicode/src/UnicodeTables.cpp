/*
 * Expands the run-length coded case data into one pool of signed deltas and two tables of pointers
 * into that pool, which the inline lookups index. The constructor unpacks each part, resolves page
 * numbers to pointers and sets the range last, so a failure at any step leaves a range of 0 and
 * lookups return before they touch a table. The process-wide instance is built once through get(),
 * which also registers its release at exit.
 */
#include "orvo/UnicodeTables.h"

#include "UnicodeCaseData.h"

#include <cstdlib>
#include <new>

namespace orvo {

namespace {

// 18 pages of 512 deltas, 9216 entries.
constexpr std::size_t kPoolEntries =
    static_cast<std::size_t>(CUnicodeTables::kPoolPageCount) * CUnicodeTables::kPageSize;

// Bit 14 is the sign and bit 15 is ignored: 0x7FE0 becomes 32736 - 32768 = -32, while 0x0020 stays
// 32.
std::int16_t signExtend15(std::uint16_t value)
{
    const int bits = value & 0x7FFF;
    return static_cast<std::int16_t>((bits & 0x4000) != 0 ? bits - 0x8000 : bits);
}

using PageTable = std::unique_ptr<const std::int16_t*[]>;

// Page numbers to pool pages; null when an entry lies outside the pool.
PageTable makePageTable(const std::uint16_t* entries, const std::int16_t* pool)
{
    PageTable pages(new (std::nothrow) const std::int16_t*[CUnicodeTables::kPageCount]);
    if (!pages) {
        return nullptr;
    }
    for (int i = 0; i < CUnicodeTables::kPageCount; ++i) {
        if (entries[i] >= CUnicodeTables::kPoolPageCount) {
            return nullptr;
        }
        // The table borrows from the pool, so the pool must live at least as long as the table.
        pages[i] = pool + static_cast<std::size_t>(entries[i]) * CUnicodeTables::kPageSize;
    }
    return pages;
}

void releaseProcessTables()
{
    // The object behind get() was created non-const, so casting the const away to modify it is
    // well defined.
    const_cast<CUnicodeTables&>(CUnicodeTables::get()).release();
}

// Builds the tables at start-up at the latest; earlier users build them
// through get() themselves.
[[maybe_unused]] const CUnicodeTables& g_startupTables = CUnicodeTables::get();

} // namespace

const CUnicodeTables& CUnicodeTables::get() noexcept
{
    // Constructed in static storage and never destroyed, so that destructors
    // running after the exit-time release still find (identity) tables.
    alignas(CUnicodeTables) static unsigned char storage[sizeof(CUnicodeTables)];
    // The initialiser of a local static runs once even when threads race to it, so the tables are
    // built and the exit handler is registered a single time.
    static CUnicodeTables* const tables = [] {
        auto* built = ::new (storage) CUnicodeTables(unicode_data::packedCaseTables());
        std::atexit(releaseProcessTables);
        return built;
    }();
    return *tables;
}

CUnicodeTables::CUnicodeTables(const PackedCaseTables& packed) noexcept
{
    const auto poolEntries = unpack(packed.pool, 2, kPoolEntries);
    if (!poolEntries) {
        return;
    }
    m_pool.reset(new (std::nothrow) std::int16_t[kPoolEntries]);
    if (!m_pool) {
        return;
    }
    for (std::size_t i = 0; i < kPoolEntries; ++i) {
        m_pool[i] = signExtend15(poolEntries[i]);
    }

    const auto lowerEntries = unpack(packed.lowerPages, 1, kPageCount);
    const auto upperEntries = unpack(packed.upperPages, 1, kPageCount);
    if (lowerEntries && upperEntries) {
        m_lowerPages = makePageTable(lowerEntries.get(), m_pool.get());
        m_upperPages = makePageTable(upperEntries.get(), m_pool.get());
    }
    // One of the two tables may have been built; release() drops it together with the pool.
    if (!m_lowerPages || !m_upperPages) {
        release();
        return;
    }
    m_range = kRange;
}

CUnicodeTables::~CUnicodeTables() = default;

void CUnicodeTables::release() noexcept
{
    // With a range of 0, map() returns before it reads the null page tables. Calling this again
    // only resets empty pointers.
    m_range = 0;
    m_lowerPages.reset();
    m_upperPages.reset();
    m_pool.reset();
}

std::unique_ptr<std::uint16_t[]> CUnicodeTables::unpack(const PackedTablePart& part, int width,
                                                        std::size_t count) noexcept
{
    // A null pointer is accepted with length 0, as an empty stream.
    if ((width != 1 && width != 2) || (part.bytes == nullptr && part.length != 0)) {
        return nullptr;
    }
    std::unique_ptr<std::uint16_t[]> entries(new (std::nothrow) std::uint16_t[count + 1]());
    if (!entries) {
        return nullptr;
    }
    const std::uint8_t* bytes = part.bytes;
    const std::size_t length = part.length;
    std::size_t pos = 0;
    std::size_t produced = 0;
    while (pos < length) {
        const std::uint8_t head = bytes[pos];
        std::size_t run = 1;
        std::uint16_t value = 0;
        if (head < 0x80) {
            // The header byte is the value's first byte.
            if (length - pos < static_cast<std::size_t>(width)) {
                return nullptr;
            }
            value = head;
            if (width == 2) {
                value = static_cast<std::uint16_t>((value << 8) | bytes[pos + 1]);
            }
            pos += width;
        } else {
            if ((head & 0xC0) == 0xC0) {
                // 0xC2 gives a run of 3.
                run = (head & 0x3F) + 1u;
                pos += 1;
            } else {
                if (length - pos < 2) {
                    return nullptr;
                }
                // Long runs start where short ones end: 0x80 0x00 is 65 copies, 0xBF 0xFF is 16383
                // + 65 = 16448.
                run = ((static_cast<std::size_t>(head & 0x3F) << 8) | bytes[pos + 1]) + 65u;
                pos += 2;
            }
            if (length - pos < static_cast<std::size_t>(width)) {
                return nullptr;
            }
            value = bytes[pos];
            if (width == 2) {
                value = static_cast<std::uint16_t>((value << 8) | bytes[pos + 1]);
            }
            pos += width;
        }
        // produced never exceeds count, so the subtraction cannot wrap. Bytes left over once count
        // is reached also fail here, because a run is at least 1.
        if (run > count - produced) {
            return nullptr;
        }
        for (std::size_t i = 0; i < run; ++i) {
            entries[produced++] = value;
        }
    }
    if (produced != count) {
        return nullptr;
    }
    return entries;
}

} // namespace orvo
