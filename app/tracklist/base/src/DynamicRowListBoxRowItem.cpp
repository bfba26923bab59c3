/*
 * Gives a row item its geometry, hit tests, plain drawing, selection outline and an invalid flag
 * kept behind a lock. Positions come from pixelRect(), which sends a rectangle starting at 0 and
 * as long as the item's duration through the context's matrix. The context therefore has to be
 * moved to the item's start beforehand, which is what forItemAt() is for. Hover, selection and
 * mouse position are read from the same context, so drawing and hit testing agree as long as both
 * get the same one.
 */
#include "halv/DynamicRowListBoxRowItem.h"

#include "halv/DynamicRowListBoxRow.h"
#include "halv/SkinManager.h"
#include "orvo/Exceptions.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

namespace halv {

bool CDynamicRowListBoxPaintContext::hasVisibleRange() const
{
    // The absolute value lets a reversed range count as well; a range shorter than kTimeTolerance
    // counts as empty.
    return std::fabs(visibleEnd - visibleStart) >= kTimeTolerance;
}

bool CDynamicRowListBoxPaintContext::isSelected(const CDynamicRowListBoxRowItem* item) const
{
    return std::any_of(
        selectedItems.begin(), selectedItems.end(),
        [item](const orvo::P<CDynamicRowListBoxRowItem>& selected) { return selected.get() == item; });
}

CDynamicRowListBoxPaintContext CDynamicRowListBoxPaintContext::forItemAt(double start) const
{
    // Works on a copy, so the caller's matrix stays as it was and can serve for the next item.
    CDynamicRowListBoxPaintContext copy(*this);
    copy.matrix =
        graphics::CTransformMatrix::product(matrix, graphics::CTransformMatrix::translation(start, 0));
    return copy;
}

CDynamicRowListBoxRowItem::CDynamicRowListBoxRowItem(IDynamicRowListBoxRow* row, double start, double end)
    : m_start(start), m_end(end), m_row(row)
{
}

graphics::CDoubleRect
CDynamicRowListBoxRowItem::pixelRect(const CDynamicRowListBoxPaintContext& context) const
{
    // Without a row there is no height to ask for, and the rectangle comes out flat.
    const double height = m_row ? m_row->getHeight() : 0;
    return graphics::CTransformMatrix::transformRect(context.matrix,
                                                     graphics::CDoubleRect(0, 0, getDuration(), height));
}

bool CDynamicRowListBoxRowItem::hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context)
{
    if (!m_enabled || !m_visible) {
        return false;
    }
    // Touching is enough: an item from 2 to 5 passes when the visible range starts at 5.
    if (!(context.visibleStart <= m_end && context.visibleEnd >= m_start)) {
        return false;
    }
    const graphics::CDoubleRect r = pixelRect(context);
    const int left = int(r.x);
    const int top = int(r.y);
    const int width = int(r.width);
    const int height = int(r.height);
    // The border pixels do not count: with left 10 and width 20, x hits from 11 to 29.
    return left < x && x < left + width && top < y && y < top + height;
}

// Returns -1 for the left edge, 1 for the right and 0 for neither. The pointer is expected to be
// over the item already, since x is measured against the inner side of each edge.
int CDynamicRowListBoxRowItem::hitTestEdge(int x, int y, int margin,
                                           const CDynamicRowListBoxPaintContext& context)
{
    const graphics::CDoubleRect r = pixelRect(context);
    // Below two margins the grab zones of both edges would overlap, so such an item offers none.
    if (r.width < 2.0 * margin) {
        return 0;
    }
    // The grab band is 10 pixels high whatever the margin.
    const double band = r.y + (r.height - margin) / 2;
    // With r.y 20, a height of 60 and a margin of 10, the band runs from 45 to 55.
    if (!(band <= y && y <= band + 10)) {
        return 0;
    }
    if ((m_resizeEdges & kLeftEdge) && x - r.x < margin) {
        return -1;
    }
    if ((m_resizeEdges & kRightEdge) && r.x + r.width - x < margin) {
        return 1;
    }
    return 0;
}

void CDynamicRowListBoxRowItem::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (!m_visible) {
        return;
    }
    const graphics::CDoubleRect r = pixelRect(context);
    dc.SetBrush(*wxGREEN_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
}

void CDynamicRowListBoxRowItem::drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (!m_visible || (context.hoveredItem.get() != this && !context.isSelected(this))) {
        return;
    }
    const graphics::CDoubleRect r = pixelRect(context);
    const int left = int(r.x);
    const int top = int(r.y);
    // The last pixel inside the rectangle: left 10 and width 20 give 29.
    const int right = left + int(r.width) - 1;
    const int bottom = top + int(r.height) - 1;
    dc.SetPen(*wxRED_PEN);
    // DrawLine leaves out its end point. Going round in one direction lets the next line start on
    // that corner and fill it.
    dc.DrawLine(left, top, right, top);
    dc.DrawLine(right, top, right, bottom);
    dc.DrawLine(right, bottom, left, bottom);
    dc.DrawLine(left, bottom, left, top);
}

// Derived items that can be assigned have to override this; the base version throws whatever it is
// given.
void CDynamicRowListBoxRowItem::assign(CDynamicRowListBoxRowItem*)
{
    throw orvo::CError(u"Base class for the row items are not assignable!",
                       u"CDynamicRowListBoxRowItem not assignable");
}

void CDynamicRowListBoxRowItem::invalidate()
{
    // Setting and reading the flag take the same lock, so they may happen on different threads.
    wxCriticalSectionLocker hold(m_lock);
    m_invalid = true;
}

bool CDynamicRowListBoxRowItem::isInvalid() const
{
    wxCriticalSectionLocker hold(m_lock);
    return m_invalid;
}

void drawResizeHandles(CDynamicRowListBoxRowItem* item, wxDC& dc, const wxRect& rect, int size,
                       const CDynamicRowListBoxPaintContext& context)
{
    // Two handles of this size need room side by side; a narrower item shows none.
    if (!item || context.hoveredItem.get() != item || rect.width < 2 * size) {
        return;
    }
    const int edge = item->hitTestEdge(context.mouse.x, context.mouse.y, size, context);
    // The handle stays highlighted during a resize even when the pointer has left the grab band.
    const bool active = edge != 0 || context.resizingItem.get() == item;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(getSkinManager()->getColour(active ? kSkinResizeHandleHot : kSkinResizeHandle)));
    const int y = rect.y + (rect.height - size) / 2;
    if (item->getResizeEdges() & CDynamicRowListBoxRowItem::kLeftEdge) {
        dc.DrawRectangle(rect.x, y, size, size);
    }
    if (item->getResizeEdges() & CDynamicRowListBoxRowItem::kRightEdge) {
        dc.DrawRectangle(rect.x + rect.width - size, y, size, size);
    }
}

} // namespace halv
