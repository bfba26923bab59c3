/*
 * Turns a byte mask, in which any nonzero byte is a set pixel, into rectangles that cover exactly
 * the set pixels and do not overlap. compute hands the whole mask to splitColumns, which cuts it
 * into vertical bands: full ones become rectangles, empty ones are dropped and mixed ones go to
 * splitRows. The columns of a mixed band are alike, so its rows are either full or empty and can
 * be merged into rectangles. The mask data is borrowed and used only while compute runs.
 */
#include "orvo/gui/CMaskToRects.h"

#include <algorithm>
#include <cstring>

namespace orvo::gui {

namespace {

bool byRowThenColumn(const CRect& a, const CRect& b)
{
    // Rectangles that do not overlap cannot share a top left corner, so this order leaves no ties.
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

} // namespace

void CMaskToRects::clear()
{
    m_rects.clear();
}

void CMaskToRects::compute(const IMask& mask)
{
    m_rects.clear();
    const CSize size = mask.getMaskSize();
    m_data = mask.getMaskData();
    m_width = size.width;
    // An empty mask or one without data gives no rectangles. Rows are read m_width bytes apart, so
    // the data must have no padding between them.
    if (size.width > 0 && size.height > 0 && m_data) {
        splitColumns(CRect(0, 0, size.width, size.height));
    }
    // The pointer belongs to the mask and must not outlive this call.
    m_data = nullptr;
    m_width = 0;
    sortRects();
}

std::int32_t CMaskToRects::getRectCount() const
{
    return std::int32_t(m_rects.size());
}

CRect CMaskToRects::getRect(std::int32_t index) const
{
    // A negative index turns into a huge unsigned one, so at() throws for it as for one past the
    // end.
    return m_rects.at(std::size_t(index));
}

// Column statistics are gathered row by row, so the mask is read in memory
// order: the set pixels of each column and whether it differs from the one
// before. A row equal byte for byte to the one before only adds its count
// again, which makes large uniform bands cheap.
void CMaskToRects::splitColumns(const CRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0) {
        return;
    }
    std::vector<std::int32_t> counts(std::size_t(rect.width), 0);
    std::vector<std::int32_t> rowCounts(std::size_t(rect.width), 0);
    std::vector<char> differs(std::size_t(rect.width), 0);
    // Steps by the width of the whole mask, not of the rectangle, and starts at the rectangle's
    // left edge.
    auto rowAt = [&](std::int32_t y) { return m_data + std::ptrdiff_t(y) * m_width + rect.x; };
    std::int32_t repeat = 0;
    // Adds the latest distinct row as often as it occurred. It must run before rowCounts is
    // overwritten and once more after the last row, or that row would be missing from the counts.
    auto addRepeated = [&] {
        for (std::int32_t i = 0; i < rect.width; ++i) {
            counts[std::size_t(i)] += rowCounts[std::size_t(i)] * repeat;
        }
        repeat = 0;
    };
    for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        const std::uint8_t* row = rowAt(y);
        if (y > rect.y && std::memcmp(row, rowAt(y - 1), std::size_t(rect.width)) == 0) {
            ++repeat;
            continue;
        }
        addRepeated();
        rowCounts[0] = row[0] != 0;
        for (std::int32_t i = 1; i < rect.width; ++i) {
            const bool set = row[i] != 0;
            rowCounts[std::size_t(i)] = set;
            // Collected over all rows, so one differing row is enough to separate two columns.
            // Column 0 has no left neighbour and simply starts the first band.
            differs[std::size_t(i)] |= set != (row[i - 1] != 0);
        }
        repeat = 1;
    }
    addRepeated();
    std::int32_t i = 0;
    while (i < rect.width) {
        const std::int32_t count = counts[std::size_t(i)];
        std::int32_t end = i + 1;
        // With a count of zero or the full height, equal counts mean equal columns. Any other
        // count says nothing about where the pixels are, so there differs decides. The rows 1 1 0
        // and 1 0 0 give the counts 2, 1, 0: column 0 becomes one rectangle of height 2, column 1
        // goes to splitRows and column 2 is dropped.
        if (count == 0 || count == rect.height) {
            while (end < rect.width && counts[std::size_t(end)] == count) {
                ++end;
            }
            if (count == rect.height) {
                m_rects.emplace_back(rect.x + i, rect.y, end - i, rect.height);
            }
        } else {
            while (end < rect.width && !differs[std::size_t(end)]) {
                ++end;
            }
            splitRows(CRect(rect.x + i, rect.y, end - i, rect.height));
        }
        i = end;
    }
}

void CMaskToRects::splitRows(const CRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0) {
        return;
    }
    auto rowAt = [&](std::int32_t index) {
        return m_data + std::ptrdiff_t(rect.y + index) * m_width + rect.x;
    };
    std::int32_t countedIndex = -1;
    std::int32_t countedValue = 0;
    // Remembers the last row counted, so a run of identical rows is compared rather than counted
    // again.
    auto countRow = [&](std::int32_t index) {
        const std::uint8_t* row = rowAt(index);
        if (countedIndex >= 0 && std::memcmp(row, rowAt(countedIndex), std::size_t(rect.width)) == 0) {
            countedIndex = index;
            return countedValue;
        }
        std::int32_t count = 0;
        for (std::int32_t x = 0; x < rect.width; ++x) {
            count += row[x] != 0;
        }
        countedIndex = index;
        countedValue = count;
        return count;
    };
    auto sameRows = [&](std::int32_t a, std::int32_t b) {
        const std::uint8_t* first = rowAt(a);
        const std::uint8_t* second = rowAt(b);
        if (std::memcmp(first, second, std::size_t(rect.width)) == 0) {
            return true;
        }
        for (std::int32_t x = 0; x < rect.width; ++x) {
            if ((first[x] != 0) != (second[x] != 0)) {
                return false;
            }
        }
        return true;
    };
    std::int32_t i = 0;
    std::int32_t count = countRow(0);
    while (i < rect.height) {
        std::int32_t end = i + 1;
        // Past the last row the zero is only a filler, as the loops test end first.
        std::int32_t nextCount = end < rect.height ? countRow(end) : 0;
        if (count == 0 || count == rect.width) {
            // Merges neighbouring rows that are all full or all empty. Full, full, empty, full
            // gives one rectangle of height 2 and one of height 1.
            while (end < rect.height && nextCount == count) {
                ++end;
                nextCount = end < rect.height ? countRow(end) : 0;
            }
            if (count == rect.width) {
                m_rects.emplace_back(rect.x, rect.y + i, rect.width, end - i);
            }
        } else {
            while (end < rect.height && sameRows(end - 1, end)) {
                ++end;
            }
            nextCount = end < rect.height ? countRow(end) : 0;
            splitColumns(CRect(rect.x, rect.y + i, rect.width, end - i));
        }
        i = end;
        // The row at end is already counted and starts the next run.
        count = nextCount;
    }
}

// A heap sort: in place, no allocation, and the order does not depend on the
// order the split produced.
void CMaskToRects::sortRects()
{
    std::make_heap(m_rects.begin(), m_rects.end(), byRowThenColumn);
    std::sort_heap(m_rects.begin(), m_rects.end(), byRowThenColumn);
}

} // namespace orvo::gui
