// How each item kind draws itself and its selection. Every drawing keeps a
// composed bitmap until invalidateCache, so painting the timeline reads no
// files and rebuilds nothing that did not change.

#include "graphics/ImagePainter.h"
#include "halv/AppHelpers.h"
#include "halv/ItemThumbnails.h"
#include "halv/PluginItem.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace halv {

namespace {

// The item rectangle: (0, 0, duration, row height) through the context,
// truncated.
wxRect itemRect(const CDynamicRowListBoxRowItem& item, const CDynamicRowListBoxPaintContext& context)
{
    const graphics::CDoubleRect r = item.pixelRect(context);
    return wxRect(int(r.x), int(r.y), int(r.width), int(r.height));
}

bool touchesRowArea(const wxRect& rect, const CDynamicRowListBoxPaintContext& context)
{
    // Empty rectangles are turned away first, so callers that pass this test can create bitmaps of
    // the rectangle's size.
    return rect.width > 0 && rect.height > 0 && rectanglesOverlap(rect, context.rowArea);
}

bool isMarked(const CDynamicRowListBoxRowItem* item, const CDynamicRowListBoxPaintContext& context)
{
    return context.hoveredItem.get() == item || context.isSelected(item);
}

void drawRoundedSelection(CDynamicRowListBoxRowItem* item, wxDC& dc, const wxRect& rect, double radius,
                          const CDynamicRowListBoxPaintContext& context, bool handles)
{
    dc.SetPen(wxPen(getSkinManager()->getColour(kSkinSelectionFrame), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(rect, radius);
    if (handles) {
        drawResizeHandles(item, dc, rect, 10, context);
    }
}

// A transparent 32-bit bitmap of the size.
std::unique_ptr<wxBitmap> transparentBitmap(int width, int height)
{
    // An image needs at least one pixel each way, even if the item has shrunk to nothing.
    wxImage image(std::max(1, width), std::max(1, height));
    image.InitAlpha();
    // InitAlpha alone does not make the image transparent, so each alpha value is set to 0.
    std::fill_n(image.GetAlpha(), std::size_t(image.GetWidth()) * std::size_t(image.GetHeight()), 0);
    return std::make_unique<wxBitmap>(image, 32);
}

// The lines of a multi-line text in white from (x, y), each moved down by
// the measured line height.
void drawTextLines(wxDC& dc, const wxString& text, int x, int y, int lineHeight)
{
    dc.SetTextForeground(*wxWHITE);
    // Empty lines are returned as well, so a blank line in the text still moves the next one down.
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        dc.DrawText(lines.GetNextToken(), x, y);
        y += lineHeight;
    }
}

void drawCentred(wxDC& dc, const wxBitmap* bitmap, const wxRect& cell)
{
    if (bitmap && bitmap->IsOk()) {
        // Nothing is scaled: a bitmap 30 wide in a cell 50 wide at x 10 lands at x 20, and one
        // larger than the cell sticks out evenly on both sides.
        dc.DrawBitmap(*bitmap, cell.x + (cell.width - bitmap->GetWidth()) / 2,
                      cell.y + (cell.height - bitmap->GetHeight()) / 2, true);
    }
}

// The sign of a missing picture centred on grey, about the size the item
// shows it.
wxBitmap missingPictureThumbnail()
{
    wxBitmap thumbnail(72, 54);
    wxMemoryDC memory(thumbnail);
    memory.SetBackground(wxBrush(wxColour(96, 96, 100)));
    memory.Clear();
    const orvo::P<CSkinManagerBitmap> sign = getSkinManager()->getBitmap("missing_picture.png");
    if (sign && sign->getBitmap()) {
        drawCentred(memory, sign->getBitmap(), wxRect(0, 0, 72, 54));
    }
    // Releases the bitmap from the DC, which is still alive at the return, before the caller gets
    // it.
    memory.SelectObject(wxNullBitmap);
    return thumbnail;
}

} // namespace

void CTrackListBoxVideoItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (!isMarked(this, context)) {
        return;
    }
    const wxRect r = itemRect(*this, context);
    dc.SetPen(*wxRED_PEN);
    // DrawLine leaves out its end point, so each line starts where the one before it stopped and
    // the corners are closed.
    dc.DrawLine(r.x, r.y, r.x + r.width, r.y);
    dc.DrawLine(r.x + r.width, r.y, r.x + r.width, r.y + r.height);
    dc.DrawLine(r.x + r.width, r.y + r.height, r.x, r.y + r.height);
    dc.DrawLine(r.x, r.y + r.height, r.x, r.y);
}

void CTrackListBoxPictureItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    const wxRect r = itemRect(*this, context);
    if (!touchesRowArea(r, context)) {
        return;
    }
    if (getResolver()) {
        // Reached only for pictures that touch the row area, so the resolver hears about the ones
        // being painted and not about those scrolled away.
        getResolver()->promote(this);
    }
    const bool missing = isLoadFailed() && isKeptWhenUnreadable();
    // Only a missing bitmap or another size leads to a rebuild. A thumbnail that arrives later
    // stays unseen until the cache is invalidated.
    if (!getComposedBitmap() || getComposedBitmap()->GetSize() != r.GetSize()) {
        // A picture of the project that is not there: its thumbnail is the
        // missing-picture sign on grey, with the length as ever.
        const wxBitmap sign = missing ? missingPictureThumbnail() : wxBitmap();
        setComposedBitmap(std::make_unique<wxBitmap>(
            composeItemThumbnail(missing ? &sign : findThumbnail(0), r.width, r.height, getDuration())));
    }
    if (getComposedBitmap()->IsOk()) {
        dc.DrawBitmap(*getComposedBitmap(), r.GetTopLeft(), true);
    }
    // An unreadable picture that is not kept is covered by a red block, drawn after the composed
    // bitmap and not stored in it.
    if (isLoadFailed() && !missing) {
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(r);
    }
}

void CTrackListBoxPictureItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (isMarked(this, context)) {
        drawRoundedSelection(this, dc, itemRect(*this, context), 10, context, true);
    }
}

void CTrackListBoxVideoTransitionItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    const wxRect r = itemRect(*this, context);
    if (!touchesRowArea(r, context)) {
        return;
    }
    // Held until the method returns, so code taking the same lock cannot replace the bitmap
    // between the size test and the drawing.
    wxCriticalSectionLocker hold(getCacheLock());
    if (!getComposedBitmap() || getComposedBitmap()->GetSize() != r.GetSize()) {
        std::unique_ptr<wxBitmap> composed = transparentBitmap(r.width, r.height);
        if (const orvo::P<CAnimationItem> transition = getTransition()) {
            // Declared inside the branch so that the DC is gone before the bitmap is handed over
            // below.
            wxMemoryDC memory(*composed);
            const wxBitmap* icon = transition->getIcon();
            // The icon keeps its size and is left out unless it is narrower than the item.
            if (icon && icon->IsOk() && icon->GetWidth() < r.width) {
                memory.DrawBitmap(*icon, (r.width - icon->GetWidth()) / 2, (r.height - icon->GetHeight()) / 2,
                                  true);
            }
            const wxBitmap badge = createDurationBadgeBitmap(getDuration(), 200, wxString(), r.width);
            // Leaves 4 pixels on either side: a badge 40 wide needs an item of at least 48.
            if (badge.IsOk() && r.width >= badge.GetWidth() + 8) {
                memory.DrawBitmap(badge, 4, 4, true);
            }
        }
        setComposedBitmap(std::move(composed));
    }
    dc.DrawBitmap(*getComposedBitmap(), r.GetTopLeft(), true);
}

void CTrackListBoxVideoTransitionItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    drawRoundedSelection(this, dc, itemRect(*this, context), 10, context, true);
}

void CTrackListBoxSubtitleItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (!isVisible()) {
        return;
    }
    const wxRect r = getItemRect(context);
    // A changed size drops the cached bitmap, and the next test then composes it again at the new
    // size.
    if (getComposedBitmap() && getComposedBitmap()->GetSize() != r.GetSize()) {
        invalidateCache();
    }
    if (!getComposedBitmap()) {
        std::unique_ptr<wxBitmap> composed = transparentBitmap(r.width, r.height);
        {
            wxMemoryDC memory(*composed);
            graphics::CImagePainterDC painter(&memory);
            const wxBitmap& background = getSpecialUse() == 1 ? getSpecialBackground() : getBackground();
            if (background.IsOk()) {
                painter.paint(graphics::CDoubleRect(0, 0, r.width, r.height), background,
                              graphics::CScaleMargins(8, 8, 8, 8), 1.0);
            }
            // The label and length share one badge, which gets 4 pixels less than the item on each
            // side: 112 for a subtitle 120 wide.
            const wxBitmap badge = createDurationBadgeBitmap(getDuration(), 255, getLabel(), r.width - 8);
            if (badge.IsOk()) {
                memory.DrawBitmap(badge, 4, (r.height - badge.GetHeight()) / 2, true);
            }
        }
        setComposedBitmap(std::move(composed));
    }
    dc.DrawBitmap(*getComposedBitmap(), r.GetTopLeft(), true);
}

void CTrackListBoxSubtitleItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (!isVisible() || !isMarked(this, context)) {
        return;
    }
    const wxRect r = getItemRect(context);
    if (r.width >= 1) {
        drawRoundedSelection(this, dc, r, 1, context, false);
    }
}

void CTrackListBoxVideoClipItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    const wxRect r = itemRect(*this, context);
    if (!touchesRowArea(r, context)) {
        return;
    }
    // Most of the work below is skipped while the size stays the same. Otherwise a strip of frames
    // is composed, and the times it shows are gathered so the resolver can be asked for them.
    if (getComposedBitmap() && getComposedBitmap()->GetSize() == r.GetSize()) {
        dc.DrawBitmap(*getComposedBitmap(), r.GetTopLeft(), true);
        return;
    }
    const int width = r.width;
    const int height = r.height;
    auto composed = std::make_unique<wxBitmap>(width, height, 24);
    std::vector<double> wanted;
    {
        wxMemoryDC memory(*composed);
        memory.SetPen(*wxBLACK_PEN);
        memory.SetBrush(wxBrush(wxColour(80, 80, 80)));
        memory.DrawRectangle(0, 0, width, height);
        memory.SetFont(*wxNORMAL_FONT);

        // Frames are square cells with 5 pixels above and below, so a row 60 high gives cells of
        // 50.
        const int side = height - 10;
        wxCoord textWidth = 0;
        wxCoord textHeight = 0;
        wxCoord lineHeight = 0;
        memory.GetMultiLineTextExtent(getInfoText(), &textWidth, &textHeight, &lineHeight);
        // Each cell needs room for the frame and its text, and at least 200 pixels. With a side of
        // 50 and text 90 wide the step is 200, so a clip 1000 wide gets 990 / 200 = 4 cells, at x
        // 10, 260, 510 and 760. There are never more than 20.
        const int step = std::max(side + int(textWidth) + 8, 200);
        const int cells = std::min((width - 10) / step, 20);

        const auto drawCell = [&](int x, double time, const wxString& text) {
            const wxRect cell(x, 5, side, side);
            drawCentred(memory, findThumbnail(time), cell);
            memory.SetPen(*wxBLACK_PEN);
            memory.SetBrush(*wxTRANSPARENT_BRUSH);
            memory.DrawRectangle(cell);
            wxCoord w = 0;
            wxCoord h = 0;
            wxCoord line = 0;
            memory.GetMultiLineTextExtent(text, &w, &h, &line);
            drawTextLines(memory, text, x + side + 4, (height - int(h)) / 2, int(line));
            // Noted whether or not a thumbnail was found; a cell without one stays grey until its
            // frame is there and the strip is composed again.
            wanted.push_back(time);
        };
        // Too narrow for a full cell: one frame from the clip's start with the short text, and a
        // line marking the right end.
        if (cells < 1) {
            drawCell(10, getStartTime(), getShortInfoText());
            memory.SetPen(*wxBLACK_PEN);
            memory.DrawLine(width - 1, 0, width - 1, height);
        } else {
            graphics::CTransformMatrix inverse;
            const bool invertible = graphics::CTransformMatrix::invert(context.matrix, inverse);
            for (int i = 0; i < cells; ++i) {
                const int x = 10 + i * width / cells;
                double itemTime = 0;
                if (invertible) {
                    // Cells are placed inside the bitmap, so r.x is added to get back to the
                    // coordinates of the context. The middle of the cell is then turned into a
                    // time within the item; if the matrix has no inverse, that time stays 0.
                    itemTime = graphics::CTransformMatrix::transformPoint(
                                   inverse, graphics::CDoublePoint(r.x + x + side / 2.0, r.y))
                                   .x;
                }
                // The timeline runs on without the cut parts, so the time within the item has to
                // be converted to one in the source before a frame is looked up.
                drawCell(x, sourceTimeAfterCuts(itemTime, getStartTime(), getCuts()), getInfoText());
            }
        }

        // Each cut where it takes effect on the timeline.
        wxPen dotted(*wxRED, 1, wxPENSTYLE_DOT);
        memory.SetPen(dotted);
        const double scale = context.matrix.getScaleX();
        // Holds the source time that does not appear on the timeline before the current cut. With
        // a start of 2, cuts 5 to 7 and 10 to 11 and a scale of 20, the first line is at (5 - 2) *
        // 20 = 60 and the second at (10 - 4) * 20 = 120. This relies on the cuts being in
        // ascending order without overlap.
        double skipped = getStartTime();
        for (const Cut& cut : getCuts()) {
            const int x = int((cut.first - skipped) * scale);
            memory.DrawLine(x, 0, x, height);
            skipped += cut.second - cut.first;
        }
    }
    // Asked once per marking, so composing again at another size does not repeat the request.
    // Without a resolver the mark stays set for a later paint.
    if (isFramesDirty() && getResolver()) {
        getResolver()->requestItem(this, wanted);
        clearFramesDirty();
    }
    // The DC above has ended with its block, so the bitmap is free to be stored and drawn.
    setComposedBitmap(std::move(composed));
    dc.DrawBitmap(*getComposedBitmap(), r.GetTopLeft(), true);
}

} // namespace halv
