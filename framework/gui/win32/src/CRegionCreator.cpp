/*
 * Turns a mask into a GDI region that covers the same pixels. collect breaks the mask into
 * rectangles and tells whether a region is needed at all; buildRegion then creates regions from
 * blocks of rectangles and merges them. If GDI refuses a block, buildRegionByRects starts again
 * with one region per rectangle. The caller receives the finished handle, and partial results are
 * deleted on failure.
 */
#include "orvo/gui/win32/CRegionCreator.h"

#include "winapi/user32.h"

#include <algorithm>
#include <cstring>

namespace orvo::gui::win32 {

namespace wa = winapi;

bool CRegionCreator::createRegion(wa::HRGN& region, const IMask& mask)
{
    region = nullptr;
    P<CRegionCreator> creator = createObject<CRegionCreator>();
    // A true result with a null region means that the mask fills its whole area, so no clipping is
    // needed.
    if (!creator->collect(mask)) {
        return true;
    }
    region = creator->buildRegion();
    return region != nullptr;
}

bool CRegionCreator::collect(const IMask& mask)
{
    m_rects.clear();
    m_maskToRects.clear();
    m_maskToRects.compute(mask);
    const std::int32_t count = m_maskToRects.getRectCount();
    m_rects.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const CRect r = m_maskToRects.getRect(i);
        // RECT edges on the right and bottom are exclusive: x 10 with width 5 gives right 15,
        // covering 10 to 14.
        m_rects.push_back(wa::RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    }
    const CSize size = mask.getMaskSize();
    return !(m_rects.size() == 1 && m_rects[0].left == 0 && m_rects[0].top == 0 &&
             m_rects[0].right == size.width && m_rects[0].bottom == size.height);
}

wa::HRGN CRegionCreator::buildRegion()
{
    wa::HRGN result = nullptr;
    std::vector<unsigned char> block;
    // With more than kBlockSize rectangles, each pass takes the next block and the last takes the
    // remainder.
    for (std::size_t start = 0; start < m_rects.size(); start += kBlockSize) {
        const std::size_t count = std::min(kBlockSize, m_rects.size() - start);
        block.assign(sizeof(wa::RGNDATAHEADER) + count * sizeof(wa::RECT), 0);
        wa::RGNDATAHEADER header{};
        header.dwSize = sizeof(wa::RGNDATAHEADER);
        header.iType = wa::RDH_RECTANGLES;
        header.nCount = wa::DWORD(count);
        header.nRgnSize = wa::DWORD(count * sizeof(wa::RECT));
        // The bound starts as the block's first rectangle and grows to enclose the others.
        header.rcBound = m_rects[start];
        for (std::size_t i = start + 1; i < start + count; ++i) {
            wa::RECT bound = header.rcBound;
            wa::UnionRect(&header.rcBound, &bound, &m_rects[i]);
        }
        std::memcpy(block.data(), &header, sizeof header);
        std::memcpy(block.data() + sizeof header, &m_rects[start], count * sizeof(wa::RECT));
        wa::HRGN chunk = wa::ExtCreateRegion(nullptr, wa::DWORD(block.size()),
                                             reinterpret_cast<const wa::RGNDATA*>(block.data()));
        if (!chunk) {
            if (result) {
                wa::DeleteObject(result);
            }
            // The merged part has been dropped, so the fallback goes through all of m_rects, not
            // just the blocks still to come.
            return buildRegionByRects();
        }
        if (!result) {
            result = chunk;
            continue;
        }
        // CombineRgn may write into one of its sources, and it does not take over the chunk, which
        // is deleted whatever the outcome.
        const int combined = wa::CombineRgn(result, result, chunk, wa::RGN_OR);
        wa::DeleteObject(chunk);
        if (combined == 0) {
            wa::DeleteObject(result);
            return nullptr;
        }
    }
    return result;
}

wa::HRGN CRegionCreator::buildRegionByRects()
{
    wa::HRGN result = nullptr;
    for (const wa::RECT& r : m_rects) {
        wa::HRGN single = wa::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        if (!single) {
            if (result) {
                wa::DeleteObject(result);
            }
            return nullptr;
        }
        // The first region becomes the result itself; later ones are merged into it and deleted.
        if (!result) {
            result = single;
            continue;
        }
        const int combined = wa::CombineRgn(result, result, single, wa::RGN_OR);
        wa::DeleteObject(single);
        if (combined == 0) {
            wa::DeleteObject(result);
            return nullptr;
        }
    }
    return result;
}

} // namespace orvo::gui::win32
