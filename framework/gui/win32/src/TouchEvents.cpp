/*
 * Touches are kept twice: in a list that sortTouches orders by ascending id, and in a map that
 * getTouchById searches, returning null for an unknown id.
 */
#include "orvo/gui/win32/TouchEvents.h"

#include <algorithm>

namespace orvo::gui::win32 {

P<ITouch> CTouchEvent::getTouchById(std::int32_t id)
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

void CTouchEvent::addTouch(ITouch* touch)
{
    m_touches.push_back(P<ITouch>(touch));
    // A repeated id replaces the map entry, while the list keeps both touches.
    m_byId[touch->getId()] = P<ITouch>(touch);
}

void CTouchEvent::sortTouches()
{
    std::stable_sort(m_touches.begin(), m_touches.end(),
                     [](const P<ITouch>& a, const P<ITouch>& b) { return a->getId() < b->getId(); });
}

} // namespace orvo::gui::win32
