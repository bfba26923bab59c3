/*
 * Finds, for each element of a container, the nearest other element to the left, right, above and
 * below. The constructor works out all the neighbours once and stores them in four maps, and the
 * getters only look them up. Elements moved, added or removed later are therefore not noticed
 * until a new locator is made.
 */
#include "graphics/GraphicElementRelativeLocator.h"

#include "graphics/GraphicContainer.h"

#include <cmath>
#include <numbers>

namespace graphics {

// Without a container the maps stay empty and the getters return null. Otherwise each element is
// compared with all the others in four directions, so the cost grows with the square of the count.
CGraphicElementRelativeLocator::CGraphicElementRelativeLocator(CGraphicContainer* container)
    : m_container(container)
{
    if (!m_container) {
        return;
    }
    const std::int32_t count = m_container->getElementCount();
    for (std::int32_t i = 0; i < count; ++i) {
        orvo::P<CGraphicElement> element = m_container->getElement(i);
        // Holding a reference keeps the element alive, so the raw pointers used as map keys stay
        // valid as long as the locator.
        m_members[element.get()] = element;
    }
    // Unit vectors, with y growing downwards.
    const std::pair<Neighbours*, CDoublePoint> directions[] = {
        {&m_left, {-1, 0}}, {&m_right, {1, 0}}, {&m_up, {0, -1}}, {&m_down, {0, 1}}};
    for (std::int32_t i = 0; i < count; ++i) {
        orvo::P<CGraphicElement> element = m_container->getElement(i);
        for (const auto& [map, direction] : directions) {
            if (orvo::P<CGraphicElement> found = findNearestInDirection(element.get(), direction)) {
                (*map)[element.get()] = found;
            }
        }
    }
}

CGraphicElementRelativeLocator::~CGraphicElementRelativeLocator()
{
    m_left.clear();
    m_right.clear();
    m_up.clear();
    m_down.clear();
    m_members.clear();
}

orvo::P<CGraphicElement>
CGraphicElementRelativeLocator::findNearestInDirection(const CGraphicElement* element,
                                                       const CDoublePoint& direction) const
{
    if (!m_container || !element) {
        return nullptr;
    }
    const CDoublePoint centre = element->getBoundingRect().getCenter();
    double bestDistance = 99999999.0;
    orvo::P<CGraphicElement> best;
    const std::int32_t count = m_container->getElementCount();
    for (std::int32_t i = 0; i < count; ++i) {
        orvo::P<CGraphicElement> other = m_container->getElement(i);
        if (other.get() == element) {
            continue;
        }
        // The angle between the line joining the centres and the direction must be under 45
        // degrees. An offset of (30, 10) is about 18 degrees from right and 72 from down, so it
        // counts only as right.
        const CDoublePoint v = other->getBoundingRect().getCenter() - centre;
        const CDoublePoint u = v.normalized();
        const double angle = std::acos(u.x * direction.x + u.y * direction.y);
        const double length = v.length();
        // Strictly less, so of two equally distant elements the first in container order wins. The
        // relation need not be mutual: an element's right neighbour may have a nearer one on its
        // left.
        if (angle < std::numbers::pi / 4 && length < bestDistance) {
            best = other;
            bestDistance = length;
        }
    }
    return best;
}

orvo::P<CGraphicElement> CGraphicElementRelativeLocator::lookUp(const Neighbours& map,
                                                                const CGraphicElement* element)
{
    auto found = map.find(element);
    return found != map.end() ? found->second : nullptr;
}

orvo::P<CGraphicElement>
CGraphicElementRelativeLocator::getLeftNeighbour(const CGraphicElement* element) const
{
    return lookUp(m_left, element);
}

orvo::P<CGraphicElement>
CGraphicElementRelativeLocator::getRightNeighbour(const CGraphicElement* element) const
{
    return lookUp(m_right, element);
}

orvo::P<CGraphicElement>
CGraphicElementRelativeLocator::getUpperNeighbour(const CGraphicElement* element) const
{
    return lookUp(m_up, element);
}

orvo::P<CGraphicElement>
CGraphicElementRelativeLocator::getLowerNeighbour(const CGraphicElement* element) const
{
    return lookUp(m_down, element);
}

} // namespace graphics
