#pragma once

// A picture drawn into a rectangle by a scale mode: "scale-width" fits it
// whole on black, "scale-height" fills the height on black (it may stand out
// at the sides), "scale-fitting" crops it to fill the rectangle. Other modes
// draw nothing. GUI thread only.

#include "graphics/Geometry.h"

#include <wx/bitmap.h>

#include <cstdint>

namespace graphics {
class TEffectGraphicsContext;
}

namespace tovrin::data {

void drawScaledBitmap(graphics::TEffectGraphicsContext& gc, const graphics::CDoubleRect& rect,
                      const wxBitmap& bitmap, std::int32_t mode);

} // namespace tovrin::data
