/*
 * Provides the base behaviour of controls that live in graphic coordinates, and the container that
 * finds the one under a point. The container asks its controls in turn, and each maps the point
 * back through the paint matrix before testing its bounds. Dragging, clicking and painting do
 * nothing until a subclass overrides them.
 */
#include "graphics/components/GraphicControl.h"

namespace graphics::components {

CGraphicControl::CGraphicControl() = default;

CGraphicControl::~CGraphicControl() = default;

bool CGraphicControl::hitTest(double x, double y, graphics::CPaintContext& context)
{
    const graphics::CTransformMatrix inverse = graphics::CTransformMatrix::inverse(context.matrix);
    // The bounds are untransformed, so the point is brought to them: at scale 2, (50, 30) is
    // tested as (25, 15).
    const graphics::CDoublePoint point =
        graphics::CTransformMatrix::transformPoint(inverse, graphics::CDoublePoint(x, y));
    return getBoundingRect().containsPoint(point);
}

orvo::P<CDragController> CGraphicControl::createDragController(CDragInfos*, double, double,
                                                               const graphics::CTransformMatrix&)
{
    return nullptr;
}

void CGraphicControl::onClick(wxWindow*) {}

void CGraphicControl::paint(graphics::CPaintContext&) {}

CGraphicHotspot::CGraphicHotspot(const graphics::CDoubleRect& rect)
{
    m_flags |= kFlagHitTestable | kFlagEnabled | kFlagContextEntry;
    setSize(rect.getSize());
    setCenter(rect.getCenter());
}

orvo::P<CGraphicControls> CGraphicControls::create()
{
    return orvo::createObject<CGraphicControls>();
}

void CGraphicControls::addControl(CGraphicControl* control)
{
    addElement(orvo::P<graphics::CGraphicElement>(control));
}

orvo::P<CGraphicControl> CGraphicControls::getControl(std::int32_t index) const
{
    const orvo::P<graphics::CGraphicElement> element = getElement(index);
    return orvo::checkedCast<CGraphicControl>(element.get());
}

orvo::P<CGraphicControl> CGraphicControls::hitTest(double x, double y, graphics::CPaintContext& context,
                                                   std::uint32_t mask)
{
    // Runs backwards, so of two overlapping controls the one added later wins. A control needs at
    // least one flag of the mask, so mask 0 finds nothing; elements of other types are skipped.
    for (std::int32_t i = getElementCount(); i-- > 0;) {
        const orvo::P<graphics::CGraphicElement> element = getElement(i);
        auto* control = orvo::dynamicCast<CGraphicControl>(element.get());
        if (control && control->isVisible() && (control->getFlags() & mask) != 0 &&
            control->hitTest(x, y, context)) {
            return control;
        }
    }
    return nullptr;
}

} // namespace graphics::components
