/*
 * Provides an element that starts without the selectable flag and keeps its size at or above a
 * minimum.
 */
#include "graphics/GraphicDummy.h"

#include <algorithm>

namespace graphics {

CGraphicDummy::CGraphicDummy()
{
    setFlags(getFlags() & ~std::uint32_t(kFlagDefault | kFlagSelectable));
}

orvo::P<CGraphicElement> CGraphicDummy::create()
{
    return orvo::P<CGraphicElement>(new CGraphicDummy(), orvo::takeOver);
}

void CGraphicDummy::setSize(const CDoubleSize& size)
{
    // Each side is limited on its own: 5x50 with minimum 10x10 becomes 10x50.
    CGraphicBase::setSize(
        CDoubleSize(std::max(size.width, m_minimumSize.width), std::max(size.height, m_minimumSize.height)));
}

orvo::P<CGraphicElement> CGraphicDummy::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

} // namespace graphics
