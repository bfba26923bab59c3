// The editing rules of the track list box: where dragged items land, how
// far an edge may be pulled, how subtitles stay over their pictures, what
// snaps to what, and what deleting may remove.

#include "halv/SubtitlePosition.h"
#include "halv/TrackListBox.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halv {

namespace {

constexpr double kMinimumEdgeLength = 1.0;
// Applies to right edge drags of items other than credits and outside the subtitle row; those two
// have limits of their own in updateResize.
constexpr double kLongestItemByEdge = 30.0;
constexpr double kGapAfterDrop = 1.0;

bool nearlyEqual(double a, double b)
{
    // Times are sums and differences of doubles, so an exact comparison could miss the item's own
    // start.
    return std::abs(a - b) < kTimeTolerance;
}

bool isTransition(const CDynamicRowListBoxRowItem* item)
{
    return orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item) != nullptr;
}

bool isCredits(const CDynamicRowListBoxRowItem* item)
{
    return orvo::dynamicCast<CTrackListBoxCreditsItem>(item) != nullptr;
}

} // namespace

// Snapping.

double CTrackListBox::snapToNearestStart(CDynamicRowListBoxRowImpl* row, double time, double fallback,
                                         double excluded, bool forward)
{
    // Picks the closest start at or after the time when searching forward, at or before it
    // otherwise, and the fallback if there is none. With starts 0, 6 and 12 and a time of 8,
    // forward gives 12 and backward gives 6. Disabled items, transitions and credits are no
    // targets, and a start matching the excluded time is passed over so that a dragged item does
    // not snap to itself.
    double result = fallback;
    double best = std::numeric_limits<double>::max();
    const CDynamicRowListBoxRowItem* latest = nullptr;
    double latestEnd = 0;
    for (const auto& item : row->items()) {
        if (!item->isEnabled() || isTransition(item.get()) || isCredits(item.get())) {
            continue;
        }
        if (item->getEnd() > latestEnd) {
            latest = item.get();
            latestEnd = item->getEnd();
        }
        if (nearlyEqual(item->getStart(), excluded)) {
            continue;
        }
        const double distance = forward ? item->getStart() - time : time - item->getStart();
        if (distance >= 0 && distance < best) {
            result = item->getStart();
            best = distance;
        }
    }
    // The end of the last item is a target too, but only for times at or past it. If that item
    // runs from 12 to 17, a time of 20 gives 17, since 3 is nearer than 8; a forward search also
    // ends there instead of at the fallback.
    if (latest && !nearlyEqual(latestEnd, excluded)) {
        const double beyond = time - latestEnd;
        if (beyond >= 0 && beyond < best) {
            result = latestEnd;
        }
    }
    return result;
}

double CTrackListBox::snapTime(double time, double fallback, double excluded, bool forward)
{
    // A drag takes precedence over a resize when choosing the row; with neither, row 0 is used.
    const int row = isDragging() ? getDragRowIndex() : isResizing() ? getResizing().rowIndex : 0;
    const wxMouseState keys = wxGetMouseState();
    double answer = time;
    bool snapped = true;
    // Items dragged in the item row snap without a key. In the subtitle row Ctrl selects item
    // starts, Alt subtitle starts and Shift the marker, tested in that order. Resizing in the item
    // row knows only Alt and Shift.
    if (isDragging() && row == kItemRowIndex) {
        answer = snapToNearestStart(m_itemRow.get(), time, fallback, excluded, forward);
    } else if (row == m_subtitleRowIndex) {
        if (keys.ControlDown()) {
            answer = snapToNearestStart(m_itemRow.get(), time, fallback, excluded, forward);
        } else if (keys.AltDown()) {
            answer = snapToNearestStart(m_subtitleRow.get(), time, fallback, excluded, forward);
        } else if (keys.ShiftDown()) {
            answer = getMarkerTime(1);
        } else {
            snapped = false;
        }
    } else if (isResizing() && row == kItemRowIndex) {
        if (keys.AltDown()) {
            answer = snapToNearestStart(m_subtitleRow.get(), time, fallback, excluded, forward);
        } else if (keys.ShiftDown()) {
            answer = getMarkerTime(1);
        } else {
            snapped = false;
        }
    } else {
        snapped = false;
    }
    // A snapped time is already the wanted start. An unsnapped one is where the mouse is, so a
    // drag still needs the grab offset added; a resize follows the mouse itself.
    if (!snapped && isDragging() && !isResizing()) {
        // The dragged image's left edge: the grab offset as a duration.
        const graphics::CTransformMatrix scale = graphics::CTransformMatrix::inverse(getTimeTransform(true));
        answer = time + graphics::CTransformMatrix::transformPoint(
                            scale, graphics::CDoublePoint(getDragGrabOffset().x, 0))
                            .x;
    }
    return std::max(answer, 0.0);
}

// Dropping.

void CTrackListBox::endDrag(bool cancelled)
{
    if (!cancelled && isDragging()) {
        ItemList dragged = getDraggedItems();
        // The earliest dragged item leads: its times steer the snapping, and the others follow in
        // their old order. The list must not be empty here, as its front is read without a check.
        std::stable_sort(dragged.begin(), dragged.end(),
                         [](const auto& a, const auto& b) { return a->getStart() < b->getStart(); });
        const wxPoint mouse = getMousePosition();
        // The fallback is the first dragged item's own end. Dragging the item at 0 to 5 and
        // dropping it at 3 finds no other start before 3, so the result is 5 and the item stays
        // first.
        double g = snapTime(timeAtPosition(mouse.x, mouse.y), dragged.front()->getEnd(),
                            dragged.front()->getStart(), false);
        const int row = getDragRowIndex();
        if (row == kItemRowIndex) {
            const auto isDragged = [&](const CDynamicRowListBoxRowItem* item) {
                return std::any_of(dragged.begin(), dragged.end(),
                                   [item](const auto& d) { return d.get() == item; });
            };
            ItemList order;
            std::size_t insertAt = 0;
            bool anyBefore = false;
            // Builds the row without the dragged items and remembers the place after the last item
            // that ends by the drop time. Take A at 0 to 5, B at 6 to 11 and C at 12 to 17, with C
            // dropped at 7: the time snaps to 6, only A ends by then, and the order becomes A, C,
            // B. Dragged items take part in the end test but are not copied.
            for (const auto& item : m_itemRow->items()) {
                if (!isDragged(item.get())) {
                    order.push_back(item);
                }
                if (item->getEnd() <= g) {
                    insertAt = order.size();
                    anyBefore = true;
                }
            }
            // Time 0 means the very front. Any other time that no item ends by puts the dragged
            // items last.
            if (g == 0) {
                insertAt = 0;
            } else if (!anyBefore) {
                insertAt = order.size();
            }
            order.insert(order.begin() + std::ptrdiff_t(insertAt), dragged.begin(), dragged.end());
            m_itemRow->clear();
            // The whole row is laid out afresh from 0 with a fixed gap, so earlier gaps are lost
            // while lengths stay. Lengths 5, 4 and 3 give 0 to 5, 6 to 10 and 11 to 14.
            double cursor = 0;
            for (const auto& item : order) {
                const double length = item->getDuration();
                item->setStart(cursor);
                item->setEnd(cursor + length);
                cursor = item->getEnd() + kGapAfterDrop;
                m_itemRow->addItem(item.get());
            }
            m_itemRow->sortItems();
            rebuildLines();
            updateScrollbar();
        } else if (row == m_subtitleRowIndex) {
            const CDynamicRowListBoxRowItem& first = *dragged.front();
            const double total = getTotalLength();
            // Only the first subtitle is held inside the show. With a total of 30 and a length of
            // 4, a drop at 28 becomes 26.
            if (g + first.getDuration() > total) {
                // A subtitle longer than the show starts at 0.
                g = std::max(0.0, total - first.getDuration());
            }
            // One shift for all dragged subtitles keeps the distances between them.
            const double delta = g - first.getStart();
            for (const auto& item : dragged) {
                const double start = item->getStart();
                const double end = item->getEnd();
                item->setStart(start + delta);
                item->setEnd(end + delta);
            }
            m_subtitleRow->assignLanes();
        }
    }
    // The base call comes last because everything above reads the state of the running drag.
    CDynamicRowListBox::endDrag(cancelled);
}

// Edge drags.

void CTrackListBox::beginResize()
{
    // Taken once, before any edge moves. Each updateResize applies this same record, so subtitle
    // shifts do not add up from one mouse move to the next.
    m_subtitlePositions = getSubtitlePositions();
    CDynamicRowListBox::beginResize();
}

void CTrackListBox::updateResize()
{
    const CDynamicRowListBoxHit& resize = getResizing();
    CDynamicRowListBoxRowItem* item = resize.item.get();
    if (!item) {
        return;
    }
    // A value of 0 or less means no limit, so -1 stays in force when there is no listener or it
    // sets nothing.
    double minimum = -1;
    double maximum = -1;
    if (IDynamicRowListBoxResizeListener* listener = getResizeListener()) {
        listener->onResizeUpdate(this, resize.rowIndex, resize.itemIndex, minimum, maximum);
    }
    const bool leftEdge = isResizingLeftEdge();
    const wxPoint mouse = getMousePosition();
    // A left edge searches backward and a right edge forward. The excluded time of -1 lies before
    // the timeline, so no item's start is left out.
    const double t = snapTime(timeAtPosition(mouse.x, mouse.y), 0, -1, !leftEdge);
    const double start = item->getStart();
    const double end = item->getEnd();
    const bool inSubtitleRow = resize.rowIndex == m_subtitleRowIndex;
    if (leftEdge) {
        // Limits on the left edge are measured back from the fixed end. With an end of 10, a pull
        // to 9.6 stops at 9, and a listener minimum of 3 moves it on to 7.
        double s = std::max(std::min(t, end - kMinimumEdgeLength), 0.0);
        if (minimum > 0 && s > end - minimum) {
            s = end - minimum;
        }
        if (maximum > 0 && s < end - maximum) {
            s = end - maximum;
        }
        item->setStart(s);
    } else {
        double e = std::max(t, start + kMinimumEdgeLength);
        // The limit is a time, not a length. A picture starting at 10 may reach 40, and a listener
        // maximum of 20 lowers that to 30. The listener's minimum is applied after it and so wins
        // if the two conflict.
        double limit = inSubtitleRow     ? getTotalLength()
                       : isCredits(item) ? start + CTrackListBoxCreditsItem::kLongestLength
                                         : start + kLongestItemByEdge;
        if (maximum > 0 && limit > 0) {
            limit = std::min(limit, start + maximum);
        }
        e = std::min(e, limit);
        if (minimum > 0 && e < start + minimum) {
            e = start + minimum;
        }
        // Uses the limited end, not the mouse time, so the followers move exactly as far as the
        // edge did.
        const double delta = e - end;
        item->setEnd(e);
        if (m_itemRow->indexOf(item) >= 0) {
            if (auto* cached = orvo::dynamicCast<ITrackListBoxCachedItem>(item)) {
                cached->invalidateCache();
            }
            // Later items keep their gaps by moving along. If 0 to 5 is pulled to 7, its neighbour
            // at 6 to 11 goes to 8 to 13. Left edge drags move no other item.
            for (const auto& other : m_itemRow->items()) {
                if (other.get() != item && other->getStart() > start) {
                    const double otherStart = other->getStart();
                    const double otherEnd = other->getEnd();
                    other->setStart(otherStart + delta);
                    other->setEnd(otherEnd + delta);
                }
            }
            rebuildLines();
        }
    }
    // Subtitles follow when an item below them changes, but a subtitle being resized must not be
    // put back to its recorded place.
    if (!orvo::dynamicCast<CTrackListBoxSubtitleItem>(item)) {
        applySubtitlePositions(m_subtitlePositions, false);
    }
    Refresh();
}

void CTrackListBox::endResize(bool cancelled)
{
    // Read before the base call ends the resize, because the lines after it still depend on which
    // item and row were involved.
    const orvo::P<CDynamicRowListBoxRowItem> item = getResizing().item;
    const bool subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item.get()) != nullptr;
    const bool subtitleRowDone = !cancelled && item && getResizing().rowIndex == m_subtitleRowIndex;
    CDynamicRowListBox::endResize(cancelled);
    if (subtitleRowDone) {
        m_subtitleRow->assignLanes();
    }
    // Runs for a cancelled resize too, as does putting the subtitles back over their items.
    truncateAt(getTotalLength());
    if (!subtitle) {
        applySubtitlePositions(m_subtitlePositions, false);
    }
    m_subtitlePositions.clear();
}

// Subtitles over their items.

std::vector<orvo::P<CSubtitlePosition>> CTrackListBox::getSubtitlePositions()
{
    std::vector<orvo::P<CSubtitlePosition>> positions;
    const double length = getTotalLength();
    for (const auto& subtitle : m_subtitleRow->items()) {
        orvo::P<CDynamicRowListBoxRowItem> startItem;
        // Ties each subtitle to one item under its start and one under its end. If several items
        // share the time, the start takes the last of them and the end the first. A transition
        // stands in where no item is found, and a subtitle with either end over nothing gets no
        // record, so later resizes leave it alone.
        const VideoItemList atStart = getItemsAtTime(subtitle->getStart());
        if (!atStart.empty()) {
            startItem = atStart.back().get();
        } else {
            startItem = getTransitionItemAt(subtitle->getStart()).get();
        }
        orvo::P<CDynamicRowListBoxRowItem> endItem;
        const VideoItemList atEnd = getItemsAtTime(subtitle->getEnd());
        if (!atEnd.empty()) {
            endItem = atEnd.front().get();
        } else {
            endItem = getTransitionItemAt(subtitle->getEnd()).get();
        }
        if (startItem && endItem) {
            positions.push_back(orvo::createObject<CSubtitlePosition>(length, subtitle.get(), startItem.get(),
                                                                      endItem.get()));
        }
    }
    return positions;
}

void CTrackListBox::applySubtitlePositions(const std::vector<orvo::P<CSubtitlePosition>>& positions,
                                           bool keepLength)
{
    for (const auto& position : positions) {
        position->apply(keepLength);
    }
}

void CTrackListBox::truncateAt(double time)
{
    beginUpdate();
    // Goes backwards because removing an entry shifts the indices after it. Cutting at 20 shortens
    // 18 to 25 so that it ends at 20, and removes 20 to 24 entirely.
    for (int index = m_subtitleRow->getItemCount() - 1; index >= 0; --index) {
        const orvo::P<CDynamicRowListBoxRowItem> subtitle = m_subtitleRow->getItem(index);
        if (subtitle->getEnd() <= time) {
            continue;
        }
        if (subtitle->getStart() >= time) {
            removeItemAt(m_subtitleRowIndex, index);
        } else {
            subtitle->setEnd(time);
        }
    }
    endUpdate();
}

// Removing and deleting.

void CTrackListBox::removeItemAt(int row, int index)
{
    if (row != m_subtitleRowIndex) {
        // The item has to be fetched before the base call, after which the index no longer refers
        // to it.
        const orvo::P<CDynamicRowListBoxRowItem> item = getRows()[std::size_t(row)]->getItem(index);
        if (auto* clip = orvo::dynamicCast<CTrackListBoxVideoClipItem>(item.get())) {
            m_resolver->removeItem(clip);
        }
        if (orvo::dynamicCast<CTrackListBoxVideoItem>(item.get())) {
            // The item is still in the row at this point, so more than 1 means that something will
            // remain. deleteSelection counts after the removal and compares with 0.
            setHasItems(m_itemRow->getItemCount() > 1);
        }
    }
    CDynamicRowListBox::removeItemAt(row, index);
}

void CTrackListBox::removeItem(CDynamicRowListBoxRowItem* item)
{
    CDynamicRowListBox::removeItem(item);
}

void CTrackListBox::deleteSelection()
{
    beginUpdate();
    // A copy, since the selection is emptied and then refilled without the transitions, which
    // cannot be deleted this way.
    const ItemList selected = getSelection();
    clearSelection();
    for (const auto& item : selected) {
        if (!isTransition(item.get())) {
            addToSelection(item.get(), false);
        }
    }
    // Kept across the base call so the resolver can still be told which video items went away.
    const ItemList removed = getSelection();
    CDynamicRowListBox::deleteSelection();
    for (const auto& item : removed) {
        if (auto* video = orvo::dynamicCast<CTrackListBoxVideoItem>(item.get())) {
            m_resolver->removeItem(video);
        }
    }
    setHasItems(m_itemRow->getItemCount() > 0);
    endUpdate();
    rebuildLines();
}

// Zoom.

void CTrackListBox::setZoom(double zoom)
{
    // Setting the same zoom again would otherwise throw away every composed picture for nothing.
    if (zoom == getZoom()) {
        return;
    }
    CDynamicRowListBox::setZoom(zoom);
    for (const auto& item : m_itemRow->items()) {
        if (auto* cached = orvo::dynamicCast<ITrackListBoxCachedItem>(item.get())) {
            cached->invalidateCache();
        }
        if (auto* clip = orvo::dynamicCast<CTrackListBoxVideoClipItem>(item.get())) {
            // A new zoom changes how many frames a clip shows and at which times. Both steps are
            // needed: the clip's draw asks for frames only when it composes anew and the frames
            // are marked dirty.
            clip->markFramesDirty();
        }
    }
    Refresh();
}

} // namespace halv
