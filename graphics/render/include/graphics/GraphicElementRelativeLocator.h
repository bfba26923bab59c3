#pragma once

// For every element of a container, its nearest neighbour to the left, to
// the right, above and below: the element with the nearest centre inside
// the 90-degree cone around the direction (y downwards), the earlier one in
// the container among equal distances. Computed once at construction; later
// changes to the container are not seen.

#include "graphics/Geometry.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <map>

namespace graphics {

class CGraphicContainer;
class CGraphicElement;

class CGraphicElementRelativeLocator : public orvo::CObject {
public:
    explicit CGraphicElementRelativeLocator(CGraphicContainer* container);
    ~CGraphicElementRelativeLocator() override;

    // Null when there is none or the element was not in the container.
    orvo::P<CGraphicElement> getLeftNeighbour(const CGraphicElement* element) const;
    orvo::P<CGraphicElement> getRightNeighbour(const CGraphicElement* element) const;
    orvo::P<CGraphicElement> getUpperNeighbour(const CGraphicElement* element) const;
    orvo::P<CGraphicElement> getLowerNeighbour(const CGraphicElement* element) const;

    // The neighbour of element in the unit direction, or null.
    orvo::P<CGraphicElement> findNearestInDirection(const CGraphicElement* element,
                                                    const CDoublePoint& direction) const;

private:
    using Neighbours = std::map<const CGraphicElement*, orvo::P<CGraphicElement>>;
    static orvo::P<CGraphicElement> lookUp(const Neighbours& map, const CGraphicElement* element);

    orvo::P<CGraphicContainer> m_container;
    // Keys stay alive through the references in m_members.
    std::map<const CGraphicElement*, orvo::P<CGraphicElement>> m_members;
    Neighbours m_left;
    Neighbours m_right;
    Neighbours m_up;
    Neighbours m_down;
};

} // namespace graphics
