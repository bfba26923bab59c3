// How each item kind draws itself and its selection.

#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

namespace halv {

// Last step before the common drawing for pictures too, since their drawSelection comes through
// here; a change here reaches them as well.
void CTrackListBoxVideoItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxCommonItem::drawSelection(dc, context);
}

void CTrackListBoxPictureItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxVideoItem::draw(dc, context);
}

void CTrackListBoxPictureItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxVideoItem::drawSelection(dc, context);
}

// Clips override only the drawing here; a selection drawing added for video items must suit them
// too unless they get their own.
void CTrackListBoxVideoClipItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxVideoItem::draw(dc, context);
}

// Goes straight to the common item, so changes to CTrackListBoxVideoItem::draw do not affect
// subtitles.
void CTrackListBoxSubtitleItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxCommonItem::draw(dc, context);
}

void CTrackListBoxSubtitleItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxCommonItem::drawSelection(dc, context);
}

// Bypasses the video item's drawing, unlike pictures and clips. The qualified name also stops the
// virtual call from coming back here.
void CTrackListBoxVideoTransitionItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxCommonItem::draw(dc, context);
}

void CTrackListBoxVideoTransitionItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    CTrackListBoxCommonItem::drawSelection(dc, context);
}

} // namespace halv
