#pragma once

// The shape of the toolkit's shaped-frame tests and demo: an ellipse inset
// 10 pixels left, right and bottom and 30 at the top, with a 60 x 20 tab
// rising from it at (30, 10), made again for every new window size.

#include "orvo/gui/FrameWindow.h"

#include <cstdint>
#include <vector>

namespace guitest {

class CEllipseTabMask : public orvo::CObject, public virtual orvo::gui::IShapeMask {
public:
    orvo::gui::CSize getMaskSize() const override { return m_size; }
    const std::uint8_t* getMaskData() const override { return m_bytes.data(); }
    bool update(orvo::gui::CSize size) override
    {
        if (size == m_size) {
            return false;
        }
        m_size = size;
        m_bytes.assign(
            std::size_t(size.width > 0 ? size.width : 0) * std::size_t(size.height > 0 ? size.height : 0), 0);
        const double rx = (size.width - 20) / 2.0;
        const double ry = (size.height - 40) / 2.0;
        for (std::int32_t y = 0; y < size.height; ++y) {
            for (std::int32_t x = 0; x < size.width; ++x) {
                const double dx = (x + 0.5 - 10 - rx) / rx;
                const double dy = (y + 0.5 - 30 - ry) / ry;
                const bool inEllipse = rx > 0 && ry > 0 && dx * dx + dy * dy <= 1.0;
                const bool inTab = x >= 30 && x < 90 && y >= 10 && y < 30;
                m_bytes[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] =
                    inEllipse || inTab ? 1 : 0;
            }
        }
        return true;
    }
    // The set pixels' bounding box for a size of at least 100 x 60.
    static orvo::CRect boundsFor(orvo::gui::CSize size)
    {
        return {10, 10, size.width - 20, size.height - 20};
    }

private:
    orvo::gui::CSize m_size{0, 0};
    std::vector<std::uint8_t> m_bytes;
};

} // namespace guitest
