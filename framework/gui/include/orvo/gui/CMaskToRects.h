#pragma once

// Splits a mask of one byte per pixel (non-zero: inside) into disjoint
// rectangles that together cover exactly its set pixels, by slabs of
// identical columns and rows, sorted by y, then x.

#include "orvo/Object.h"
#include "orvo/Rect.h"
#include "orvo/gui/Geometry.h"

#include <vector>

namespace orvo::gui {

// A shape mask: width x height bytes, row after row.
class IMask : public virtual IBase {
public:
    virtual CSize getMaskSize() const = 0;
    virtual const std::uint8_t* getMaskData() const = 0;
};

class CMaskToRects : public CObject {
public:
    void clear();
    // Replaces the rectangles by those of the mask.
    void compute(const IMask& mask);
    std::int32_t getRectCount() const;
    CRect getRect(std::int32_t index) const;

private:
    void splitColumns(const CRect& rect);
    void splitRows(const CRect& rect);
    void sortRects();

    std::vector<CRect> m_rects;
    const std::uint8_t* m_data = nullptr;
    std::int32_t m_width = 0;
};

} // namespace orvo::gui
