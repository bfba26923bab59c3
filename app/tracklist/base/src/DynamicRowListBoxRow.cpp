/*
 * Keeps one row's items in a vector and measures, draws and hit-tests them, deriving each item's
 * context from the row's with forItemAt. The vector order matters throughout: draw relies on
 * ascending start times to skip and stop early, later items paint over earlier ones, and hitTest
 * settles ties the same way. Adding or replacing an item does not restore that order, so sortItems
 * has to follow when start times are out of sequence.
 */
#include "halv/DynamicRowListBoxRow.h"

#include <wx/dc.h>

#include <algorithm>

namespace halv {

// The index must be valid, as it is not checked. The item is held in its own handle, not by
// reference into m_items, because onRemoved may change the vector: if the hook drops entry 0, an
// item at 3 is found again at 2.
void CDynamicRowListBoxRowImpl::removeItemAt(int index)
{
    const orvo::P<CDynamicRowListBoxRowItem> item = m_items[std::size_t(index)];
    item->onRemoved();
    // The hook may have changed the row: erase the item itself.
    const int now = indexOf(item.get());
    if (now >= 0) {
        m_items.erase(m_items.begin() + now);
    }
}

double CDynamicRowListBoxRowImpl::getLength()
{
    double length = 0;
    for (const auto& item : m_items) {
        // Hidden items do not extend the row, though getTimeRange still counts them.
        if (item->isVisible()) {
            length = std::max(length, item->getEnd());
        }
    }
    return length;
}

void CDynamicRowListBoxRowImpl::getTimeRange(double from, double to, double& first, double& last)
{
    // The bounds start inverted, meaning nothing found yet. Items wholly inside widen them, while
    // a shorter item crossing an edge is ignored so that it is not split. For 0 to 100 with items
    // 10-40, 50-90 and 95-120 the result is 10-90, leaving the third for the next range.
    first = to;
    last = from;
    const double span = to - from;
    for (const auto& item : m_items) {
        const double start = item->getStart();
        const double end = item->getEnd();
        const bool reachesIn = (start <= to && to <= end) || (from <= end && end <= to);
        // An item longer than the whole span can never fit, so it must be cut: the range then
        // starts at from and runs to the item's end or to, whichever is earlier.
        if (item->getDuration() > span && reachesIn) {
            first = from;
            last = std::min(end, to);
        }
        if (start >= from && end <= to) {
            first = std::min(first, start);
            last = std::max(last, end);
        }
    }
    if (last <= first) {
        first = from;
        last = to;
    }
}

void CDynamicRowListBoxRowImpl::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    dc.SetClippingRegion(context.rowArea);
    const bool cull = context.hasVisibleRange();
    const double v0 = context.visibleStart;
    const double v1 = context.visibleEnd;

    // May start up to two items before the first visible one.
    std::size_t low = 0;
    // Binary search on start times, which needs sorted items. With starts 0, 10, 20, 30, 40, 50
    // and v0 = 35, low moves to 3 and high to 4, so drawing begins at the item starting at 30.
    if (v0 != 0) {
        std::size_t high = m_items.size();
        while (high - low > 2) {
            const std::size_t mid = low + (high - low) / 2;
            if (v0 < m_items[mid]->getStart()) {
                high = mid;
            } else {
                low = mid;
            }
        }
    }

    struct Marked {
        CDynamicRowListBoxRowItem* item;
        CDynamicRowListBoxPaintContext context;
    };
    std::vector<Marked> selected;
    CDynamicRowListBoxRowItem* hovered = nullptr;
    CDynamicRowListBoxPaintContext hoveredContext;

    for (std::size_t i = low; i < m_items.size(); ++i) {
        CDynamicRowListBoxRowItem* item = m_items[i].get();
        const double start = item->getStart();
        const double end = item->getEnd();
        if (cull) {
            // Starts ascend, so no later item can be visible either.
            if (start > v1) {
                break;
            }
            // Covers an item that starts inside the range, ends inside it, or spans it entirely.
            const bool overlaps =
                (v0 <= start && start <= v1) || (v0 < end && end <= v1) || (start <= v0 && end >= v1);
            if (!overlaps) {
                continue;
            }
        }
        CDynamicRowListBoxPaintContext itemContext = context.forItemAt(start);
        item->draw(dc, itemContext);
        if (context.hoveredItem.get() == item) {
            hovered = item;
            hoveredContext = itemContext;
        }
        // The context is moved away here, so the hovered copy above has to be taken first.
        if (context.isSelected(item)) {
            selected.push_back({item, std::move(itemContext)});
        }
    }
    // Selection marks wait until all items are drawn, otherwise a later neighbour could paint over
    // them. Selected items come last and so lie above the hovered one.
    if (hovered) {
        hovered->drawSelection(dc, hoveredContext);
    }
    for (Marked& marked : selected) {
        marked.item->drawSelection(dc, marked.context);
    }
    // wxDC intersects a new clipping region with the current one, so leaving this set would
    // restrict whatever is drawn next.
    dc.DestroyClippingRegion();
}

orvo::P<CDynamicRowListBoxRowItem>
CDynamicRowListBoxRowImpl::hitTest(const CDynamicRowListBoxPaintContext& context, int x, int y, int& dx,
                                   int& dy, int& index)
{
    int winner = -1;
    CDynamicRowListBoxPaintContext winnerContext;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        CDynamicRowListBoxRowItem* item = m_items[i].get();
        CDynamicRowListBoxPaintContext itemContext = context.forItemAt(item->getStart());
        if (!item->hitTest(x, y, itemContext)) {
            continue;
        }
        // Using >= lets the later item win equal priorities, which matches what is seen, since it
        // is drawn on top.
        if (winner < 0 || item->getHitPriority() >= m_items[std::size_t(winner)]->getHitPriority()) {
            winner = int(i);
            winnerContext = std::move(itemContext);
        }
    }
    if (winner < 0) {
        return nullptr;
    }
    const graphics::CDoublePoint corner =
        graphics::CTransformMatrix::transformPoint(winnerContext.matrix, graphics::CDoublePoint(0, 0));
    // The offset runs from the mouse to the item's corner: a corner at 100 and a mouse at 130 give
    // -30, so adding dx to the mouse position yields the corner. On a miss the outputs stay
    // unchanged.
    dx = int(corner.x) - x;
    dy = int(corner.y) - y;
    index = winner;
    return m_items[std::size_t(winner)];
}

void CDynamicRowListBoxRowImpl::invalidateItems()
{
    for (const auto& item : m_items) {
        item->invalidate();
    }
}

void CDynamicRowListBoxRowImpl::addItem(CDynamicRowListBoxRowItem* item)
{
    m_items.emplace_back(item);
}

// Compares by identity, not content, and returns -1 for an item not in the row, which the editing
// methods treat as nothing to do.
int CDynamicRowListBoxRowImpl::indexOf(const CDynamicRowListBoxRowItem* item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item) {
            return int(i);
        }
    }
    return -1;
}

// Unlike removeItemAt, this does not call onRemoved.
void CDynamicRowListBoxRowImpl::removeItem(CDynamicRowListBoxRowItem* item)
{
    const int index = indexOf(item);
    if (index >= 0) {
        m_items.erase(m_items.begin() + index);
    }
}

void CDynamicRowListBoxRowImpl::replaceItem(CDynamicRowListBoxRowItem* oldItem,
                                            CDynamicRowListBoxRowItem* newItem)
{
    const int index = indexOf(oldItem);
    if (index >= 0) {
        m_items[std::size_t(index)] = newItem;
    }
}

// A stable sort keeps items with equal starts in their existing order, which preserves their
// stacking.
void CDynamicRowListBoxRowImpl::sortItems()
{
    std::stable_sort(
        m_items.begin(), m_items.end(),
        [](const orvo::P<CDynamicRowListBoxRowItem>& a, const orvo::P<CDynamicRowListBoxRowItem>& b) {
            return a->getStart() < b->getStart();
        });
}

void CDynamicRowListBoxRowImpl::moveItemToFront(CDynamicRowListBoxRowItem* item)
{
    const int index = indexOf(item);
    // Index 0 is already in front and -1 is absent. Rotating [A, B, C, D] at index 2 gives [C, A,
    // B, D], so the item is now drawn first, beneath the others.
    if (index > 0) {
        std::rotate(m_items.begin(), m_items.begin() + index, m_items.begin() + index + 1);
    }
}

void CDynamicRowListBoxRowImpl::moveItemToBack(CDynamicRowListBoxRowItem* item)
{
    const int index = indexOf(item);
    if (index >= 0) {
        // Rotating [A, B, C, D] at index 1 gives [A, C, D, B], which draws B last. A later
        // sortItems keeps this only relative to items with the same start.
        std::rotate(m_items.begin() + index, m_items.begin() + index + 1, m_items.end());
    }
}

} // namespace halv
