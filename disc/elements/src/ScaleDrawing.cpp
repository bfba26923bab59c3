/*
 * Draws a bitmap into a rectangle, either scaled and centred over a black background or cropped
 * about its centre to fill the area. Invalid bitmaps, empty sizes and modes other than the three
 * handled here draw nothing.
 */
#include "tovrin/data/ScaleDrawing.h"

#include "tovrin/data/ModelValues.h"

#include "graphics/EffectGraphicsContext.h"

#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

namespace tovrin::data {

void drawScaledBitmap(graphics::TEffectGraphicsContext& gc, const graphics::CDoubleRect& rect,
                      const wxBitmap& bitmap, std::int32_t mode)
{
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || rect.width <= 0 ||
        rect.height <= 0) {
        return;
    }
    const double bw = bitmap.GetWidth();
    const double bh = bitmap.GetHeight();
    if (mode == kScaleWidth || mode == kScaleHeight) {
        // For a 200 x 100 bitmap in a 100 x 100 rectangle, kScaleWidth takes the smaller ratio,
        // 0.5, while kScaleHeight looks at the height alone and takes 1.
        const double factor =
            mode == kScaleWidth ? std::min(rect.width / bw, rect.height / bh) : rect.height / bh;
        const double sw = bw * factor;
        const double sh = bh * factor;
        gc.setPen(*wxBLACK_PEN);
        gc.setBrush(*wxBLACK_BRUSH);
        gc.drawRectangle(rect.x, rect.y, rect.width, rect.height);
        gc.DrawBitmap(bitmap, rect.x + rect.width / 2 - sw / 2, rect.y + rect.height / 2 - sh / 2, sw, sh);
        return;
    }
    if (mode != kScaleFitting) {
        return;
    }
    const double factor = std::max(rect.width / bw, rect.height / bh);
    const double excessX = (bw * factor - rect.width) / factor;
    const double excessY = (bh * factor - rect.height) / factor;
    // The excess is in bitmap pixels because it was divided by the factor. For 200 x 100 into 100
    // x 100 the factor is 1, excessX is 100 and mx is 50, which leaves the middle 100 columns.
    // Truncation can leave just under two pixels too many, and the draw squeezes them in.
    const int mx = std::max(0, static_cast<int>(std::trunc(excessX / 2)));
    const int my = std::max(0, static_cast<int>(std::trunc(excessY / 2)));
    const wxRect part(mx, my, bitmap.GetWidth() - 2 * mx, bitmap.GetHeight() - 2 * my);
    if (part.width <= 0 || part.height <= 0) {
        return;
    }
    if (part.x == 0 && part.y == 0 && part.width == bitmap.GetWidth() && part.height == bitmap.GetHeight()) {
        gc.DrawBitmap(bitmap, rect.x, rect.y, rect.width, rect.height);
    } else {
        gc.DrawBitmap(bitmap.GetSubBitmap(part), rect.x, rect.y, rect.width, rect.height);
    }
}

} // namespace tovrin::data
