/*
 * Hands callers the skin button factory through its general interface, hiding the class.
 */
#include "halv/SkinElementFactory.h"

#include "graphics/skin/SkinButton.h"

namespace halv {

orvo::P<graphics::IGraphicElementFactory> createSkinElementFactory()
{
    return orvo::createObject<graphics::skin::CGraphicElementSkinFactory>();
}

} // namespace halv
