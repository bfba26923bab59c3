#pragma once

// The element factories of the drawing layer that the application registers
// at start-up, in this order: the animation element factory, the disc
// model's factory, the skin element factory.

#include "graphics/GraphicElement.h"

namespace halv {

// The factory of "skin-button" elements.
orvo::P<graphics::IGraphicElementFactory> createSkinElementFactory();

} // namespace halv
