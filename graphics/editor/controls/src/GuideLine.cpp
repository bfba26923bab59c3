/*
 * Paints the guide lines of an editor view and makes them. Each paint method runs the line's
 * position through the context matrix, keeps one coordinate of the result and takes the other from
 * the target rectangle, then leaves the drawing to a shared helper. The state arrives as a paint
 * argument and just selects pens and a brush, so a line's look is not stored with it.
 */
#include "graphics/components/GuideLine.h"

#include "graphics/GraphicContainer.h"

#include <wx/dc.h>

namespace graphics::components {

namespace {

struct GuideLineLook {
    wxPen handlePen;
    wxPen linePen;
    wxBrush handleBrush;
};

GuideLineLook lookOf(std::int32_t state)
{
    const wxColour red = *wxRED;
    switch (state) {
    case CGuideLine::kStateNormal:
        return {wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID),
                wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_DOT), wxBrush(wxColour(180, 180, 180))};
    case CGuideLine::kStateTarget:
        return {wxPen(red, 2, wxPENSTYLE_SOLID), wxPen(red, 2, wxPENSTYLE_SOLID),
                wxBrush(wxColour(150, 0, 0))};
    case CGuideLine::kStatePlacing:
        return {wxPen(red, 1, wxPENSTYLE_SOLID), wxPen(red, 1, wxPENSTYLE_DOT), wxBrush(wxColour(150, 0, 0))};
    default:
        return {wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID), wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID), *wxBLACK_BRUSH};
    }
}

// The handle covers offsets 2 to 12 (7 minus 5 to 7 plus 5), so a line starting at 13 leaves the
// circle clear. Change the three values together.
constexpr int kHandleRadius = 5;
// The handle's centre and the line's start, from the client rectangle's edge.
constexpr int kHandleOffset = 7;
constexpr int kLineOffset = 13;

// handle: the circle's centre; from, to: the line's ends.
void paintLine(graphics::CPaintContext& context, std::int32_t state, const wxPoint& handle,
               const wxPoint& from, const wxPoint& to)
{
    // A context without a device context paints nothing.
    wxDC* dc = context.dc;
    if (!dc) {
        return;
    }
    const GuideLineLook look = lookOf(state);
    wxDCPenChanger pen(*dc, look.handlePen);
    wxDCBrushChanger brush(*dc, look.handleBrush);
    dc->DrawCircle(handle, kHandleRadius);
    // A plain SetPen is enough here: the pen changer above puts the caller's pen back when the
    // scope ends.
    dc->SetPen(look.linePen);
    dc->DrawLine(from, to);
}

} // namespace

// Draws a line of constant y: the position's x plays no part, and the handle sits at the
// rectangle's left.
void CGuideLineVertical::paint(graphics::CPaintContext& context, std::int32_t state)
{
    const graphics::CDoublePoint p =
        graphics::CTransformMatrix::transformPoint(context.matrix, getPosition());
    const graphics::CDoubleRect& r = context.targetRect;
    const int y = int(p.y);
    paintLine(context, state, wxPoint(int(r.x) + kHandleOffset, y), wxPoint(int(r.x) + kLineOffset, y),
              wxPoint(int(r.width), y));
}

orvo::P<CGuideLine> CGuideLineVertical::clone() const
{
    auto line = orvo::createObject<CGuideLineVertical>();
    line->setPosition(getPosition());
    return line;
}

// The counterpart with constant x: the position's y is ignored and the handle sits at the top.
void CGuideLineHorizontal::paint(graphics::CPaintContext& context, std::int32_t state)
{
    const graphics::CDoublePoint p =
        graphics::CTransformMatrix::transformPoint(context.matrix, getPosition());
    const graphics::CDoubleRect& r = context.targetRect;
    const int x = int(p.x);
    paintLine(context, state, wxPoint(x, int(r.y) + kHandleOffset), wxPoint(x, int(r.y) + kLineOffset),
              wxPoint(x, int(r.height)));
}

orvo::P<CGuideLine> CGuideLineHorizontal::clone() const
{
    auto line = orvo::createObject<CGuideLineHorizontal>();
    line->setPosition(getPosition());
    return line;
}

// Type 0 gives the line painted at a constant y, type 1 the one at a constant x. Other values give
// null, which the caller must expect.
orvo::P<CGuideLine> createGuideLine(std::int32_t type)
{
    switch (type) {
    case 0:
        return orvo::createObject<CGuideLineVertical>();
    case 1:
        return orvo::createObject<CGuideLineHorizontal>();
    default:
        return nullptr;
    }
}

} // namespace graphics::components
