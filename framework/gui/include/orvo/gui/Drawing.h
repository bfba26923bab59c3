#pragma once

// Drawing targets of the toolkit. Only what the window system hands out is
// declared so far: an offscreen drawing over an image.

#include "orvo/Object.h"

namespace orvo::gui {

class IImageDraw : public virtual IBase {};

} // namespace orvo::gui
