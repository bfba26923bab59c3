/*
 * Shows the credits as an item in the track list box, with a small picture of their first page.
 * The credits object holds position, background and pages, while the item holds the times and
 * copies its length back to that object whenever an end moves. One rectangle, cut to the lower
 * third for transparent credits, serves drawing, selection and hit tests alike. The composed
 * picture is cached and rebuilt when it was invalidated or its pixel size changed.
 */
#include "halv/TrackListBoxCreditsItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/ItemThumbnails.h"
#include "halv/SkinManager.h"
#include "wxutil/StringLocalizer.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

namespace halv {

namespace {

// The row picture's page size, pixels wide.
constexpr int kPageWidth = 96;

// The first page over the background: the colour for opaque types (a
// picture background shows black here), the skin's gradient for transparent
// ones.
wxBitmap pagePicture(CCreditsWizardResult& credits)
{
    const double aspect = getApp()->getAspectRatioValue();
    // The height follows the show's aspect ratio: at 1.5 the picture is 96 by 64. The lower bound
    // of 1 keeps the bitmap valid for extremely wide ratios.
    const int height = std::max(1, int(kPageWidth / aspect));
    wxBitmap picture(kPageWidth, height, 24);
    {
        // The inner block ends the memory DC before the return, so the bitmap is no longer
        // selected into it when the caller uses it.
        wxMemoryDC memory(picture);
        if (credits.isTransparent()) {
            const orvo::P<CSkinManagerBitmap> gradient = getSkinManager()->getTintedBitmap(
                "gradient.png", getSkinManager()->getColour(kSkinTrackListTop));
            if (gradient && gradient->getBitmap() && gradient->getBitmap()->IsOk()) {
                wxImage scaled = gradient->getBitmap()->ConvertToImage().Scale(kPageWidth, height);
                memory.DrawBitmap(wxBitmap(scaled), 0, 0);
            }
        } else {
            const wxColour colour = credits.getBackgroundType() == CCreditsWizardResult::kImage
                                        ? wxColour(0, 0, 0)
                                        : credits.getColour();
            memory.SetBackground(wxBrush(colour));
            memory.Clear();
        }
        if (credits.getDocumentCount() > 0) {
            const orvo::P<graphics::CGraphicDocument> page = credits.getDocument(0);
            // Page coordinates are 100 units wide whatever the pixel size, and the height uses the
            // same ratio as the bitmap, so the page is not distorted.
            const graphics::CDoubleRect area(0, 0, 100, 100 / aspect);
            const std::unique_ptr<wxBitmap> drawn = graphics::renderToBitmap(
                kPageWidth, height, area, page.get(), nullptr, true, graphics::CDoublePoint(0, 0),
                graphics::CPaintContext::kUnitModeCredits);
            if (drawn && drawn->IsOk()) {
                memory.DrawBitmap(*drawn, 0, 0, true);
            }
        }
    }
    return picture;
}

} // namespace

CTrackListBoxCreditsItem::CTrackListBoxCreditsItem(IDynamicRowListBoxRow* row, CCreditsWizardResult* credits,
                                                   double start, double end)
    : CTrackListBoxCommonItem(row, start, end), m_credits(credits)
{
    // The length is the user's (or the wizard's), never the show's default.
    setAutoResizable(false);
    setResizable(true);
    // Only the right edge can be pulled, which is why hitTestEdge has no test for the left one.
    setResizeEdges(kRightEdge);
    setDraggable(false);
    setCaption(wxutil::localizeToWxString(orvo::String("halv.CTrackListBoxCreditsItem.label"),
                                          orvo::String("Credits")));
    syncDuration();
}

CTrackListBoxCreditsItem::~CTrackListBoxCreditsItem() = default;

std::int32_t CTrackListBoxCreditsItem::getPosition() const
{
    return m_credits ? m_credits->getPosition() : CCreditsWizardResult::kBegin;
}

bool CTrackListBoxCreditsItem::isOverlay() const
{
    return m_credits && m_credits->isTransparent();
}

void CTrackListBoxCreditsItem::syncDuration()
{
    // Moving an item sets start and end one after the other. When 10 to 15 moves to 20, the start
    // can pass the old end for a moment; nothing is written then, and the following setEnd stores
    // the real length.
    if (m_credits && getEnd() > getStart()) {
        m_credits->setDuration(getDuration());
    }
}

void CTrackListBoxCreditsItem::setStart(double time)
{
    CTrackListBoxCommonItem::setStart(time);
    syncDuration();
}

void CTrackListBoxCreditsItem::setEnd(double time)
{
    // The comparison has to come before the base call, while the old length can still be read. It
    // is needed because draw only notices a changed pixel size, and a small change of length may
    // leave the width the same although the composed picture was made for the old duration.
    if (std::abs((time - getStart()) - getDuration()) >= kTimeTolerance) {
        invalidateCache();
    }
    CTrackListBoxCommonItem::setEnd(time);
    syncDuration();
}

wxRect CTrackListBoxCreditsItem::getItemRect(const CDynamicRowListBoxPaintContext& context) const
{
    const graphics::CDoubleRect r = pixelRect(context);
    // At least 3 pixels wide, so very short credits can still be seen.
    wxRect rect(int(r.x), int(r.y), std::max(int(r.width), 3), int(r.height));
    if (isOverlay()) {
        // An overlay takes the bottom third and leaves the rest of the row uncovered. With a
        // height of 61 it is 20 high and starts 41 pixels further down.
        const int third = std::max(rect.height / 3, 1);
        rect.y += rect.height - third;
        rect.height = third;
    }
    return rect;
}

bool CTrackListBoxCreditsItem::hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context)
{
    if (!isEnabled() || !isVisible()) {
        return false;
    }
    // Credits that only touch the visible range at one end still count as visible.
    if (context.hasVisibleRange() &&
        !(context.visibleStart <= getEnd() && context.visibleEnd >= getStart())) {
        return false;
    }
    const wxRect r = getItemRect(context);
    return r.x < x && x < r.x + r.width && r.y < y && y < r.y + r.height;
}

int CTrackListBoxCreditsItem::hitTestEdge(int x, int y, int margin,
                                          const CDynamicRowListBoxPaintContext& context)
{
    const wxRect r = getItemRect(context);
    // An item narrower than two margins offers no edge, so it is not all handle. With a margin of
    // 5, one spanning x 100 to 150 returns 1 for x 145 to 150, and one 9 pixels wide returns 0
    // everywhere.
    if (y < r.y || y > r.y + r.height || r.width < 2 * margin) {
        return 0;
    }
    const int fromRight = r.x + r.width - x;
    return 0 <= fromRight && fromRight <= margin ? 1 : 0;
}

void CTrackListBoxCreditsItem::invalidateCache()
{
    m_composed.reset();
}

void CTrackListBoxCreditsItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    const wxRect r = getItemRect(context);
    if (r.width <= 0 || r.height <= 0 || !m_credits) {
        return;
    }
    // The cache is checked by size alone. A change to the credits' page or background shows up
    // only after invalidateCache.
    if (!m_composed || m_composed->GetSize() != r.GetSize()) {
        const wxBitmap page = pagePicture(*m_credits);
        m_composed =
            std::make_unique<wxBitmap>(composeItemThumbnail(&page, r.width, r.height, getDuration()));
    }
    if (m_composed->IsOk()) {
        dc.DrawBitmap(*m_composed, r.GetTopLeft(), true);
    }
}

void CTrackListBoxCreditsItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (context.hoveredItem.get() != this && !context.isSelected(this)) {
        return;
    }
    const wxRect r = getItemRect(context);
    dc.SetPen(wxPen(getSkinManager()->getColour(kSkinSelectionFrame), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(r, 4);
    drawResizeHandles(this, dc, r, 10, context);
}

} // namespace halv
