/*
 * Keeps overlapping subtitles apart by giving them lanes, and grows or shrinks the row to fit. The
 * methods that change the item list let the base class do the change first and then recompute the
 * lanes from scratch.
 */
#include "halv/DynamicRowListBox.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"

namespace halv {

void CTrackListBoxSubtitleRow::addItem(CDynamicRowListBoxRowItem* item)
{
    // The base call must come first, because assignLanes reads the item list and would otherwise
    // miss the new item.
    CDynamicRowListBoxRowImpl::addItem(item);
    assignLanes();
}

void CTrackListBoxSubtitleRow::removeItem(CDynamicRowListBoxRowItem* item)
{
    CDynamicRowListBoxRowImpl::removeItem(item);
    assignLanes();
}

void CTrackListBoxSubtitleRow::clear()
{
    CDynamicRowListBoxRowImpl::clear();
    assignLanes();
}

void CTrackListBoxSubtitleRow::removeItemAt(int index)
{
    CDynamicRowListBoxRowImpl::removeItemAt(index);
    assignLanes();
}

void CTrackListBoxSubtitleRow::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    // Changes a copy, so the caller's context keeps its own visible range.
    CDynamicRowListBoxPaintContext everything = context;
    everything.visibleStart = 0;
    everything.visibleEnd = 0;
    CDynamicRowListBoxRowImpl::draw(dc, everything);
}

void CTrackListBoxSubtitleRow::assignLanes()
{
    // Both vectors are filled in step, so lanes[i] belongs to subtitles[i]. Items of another type
    // get no lane.
    std::vector<CTrackListBoxSubtitleItem*> subtitles;
    std::vector<std::pair<double, double>> spans;
    for (const auto& item : items()) {
        if (auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item.get())) {
            subtitles.push_back(subtitle);
            spans.emplace_back(subtitle->getStart(), subtitle->getEnd());
        }
    }
    int height = kLaneHeight;
    const std::vector<int> lanes = assignSubtitleLanes(spans, height);
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        subtitles[i]->setLane(lanes[i]);
    }
    // An empty row gets the height of one lane and does not collapse.
    setHeight(height);
    if (CDynamicRowListBox* box = getListBox()) {
        box->Refresh(true);
    }
}

orvo::P<CTrackListBoxSubtitleItem> CTrackListBoxSubtitleRow::getSubtitleAt(int index)
{
    return orvo::checkedCast<CTrackListBoxSubtitleItem>(getItem(index).get());
}

// Clearing a mark also drops that item's composed image through setEditorSelected.
void CTrackListBoxSubtitleRow::clearEditorMarks()
{
    for (const auto& item : items()) {
        if (auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item.get())) {
            subtitle->setEditorSelected(false);
        }
    }
}

} // namespace halv
