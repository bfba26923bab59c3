/*
 * Gives the list box an item that stands for a transition: only its right edge resizes and it
 * cannot be dragged. It holds the effect by reference and a composed result made from it, which
 * m_cacheLock guards wherever it is dropped here. assign() copies effect, flags and duration from
 * another item of the same type, and acceptsItem() makes the same type check beforehand.
 * setTransition() ends in invalidateCache(), so a result composed from the old effect is not kept.
 */
#include "halv/TrackListBoxVideoTransitionItem.h"

#include "halv/PluginItem.h"

namespace halv {

CTrackListBoxVideoTransitionItem::CTrackListBoxVideoTransitionItem(IDynamicRowListBoxRow* row, double start,
                                                                   double end)
    : CTrackListBoxCommonItem(row, start, end)
{
    setVisible(true);
    setEnabled(true);
    setResizable(true);
    setResizeEdges(kRightEdge);
    setDraggable(false);
    setHitPriority(-10);
}

CTrackListBoxVideoTransitionItem::~CTrackListBoxVideoTransitionItem()
{
    wxCriticalSectionLocker lock(m_cacheLock);
    m_composed.reset();
}

bool CTrackListBoxVideoTransitionItem::acceptsItem(CDynamicRowListBoxRowItem* other) const
{
    return orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(other) != nullptr;
}

void CTrackListBoxVideoTransitionItem::assign(CDynamicRowListBoxRowItem* other)
{
    auto* transition = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(other);
    if (!transition) {
        return;
    }
    // Read before writing: the other item may be this one.
    const orvo::P<CAnimationItem> effect = transition->getTransition();
    const bool autoResizable = transition->isAutoResizable();
    const bool manual = transition->isManualTransition();
    const double duration = transition->getDuration();
    setTransition(effect.get());
    setAutoResizable(autoResizable);
    setManualTransition(manual);
    // Only the length is taken over: an item starting at 10 that receives a duration of 2 ends at
    // 12.
    setEnd(getStart() + duration);
}

void CTrackListBoxVideoTransitionItem::invalidateCache()
{
    wxCriticalSectionLocker lock(m_cacheLock);
    m_composed.reset();
}

orvo::P<CAnimationItem> CTrackListBoxVideoTransitionItem::getTransition() const
{
    return m_transition;
}

void CTrackListBoxVideoTransitionItem::setTransition(CAnimationItem* transition)
{
    m_transition = transition;
    invalidateCache();
}

} // namespace halv
