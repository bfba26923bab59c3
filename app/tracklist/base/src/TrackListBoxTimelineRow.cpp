/*
 * Draws the time ruler above the tracks: a stretched background, a base line, ticks and time
 * labels. The paint context's matrix turns seconds into pixels, and its inverse tells which
 * seconds are in view. Tick positions and lengths come from computeRulerTicks, the height from the
 * display's dpi.
 */
#include "halv/SkinManager.h"
#include "halv/TrackListBox.h"
#include "halv/TrackListBoxRows.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <cmath>

namespace halv {

CTrackListBoxTimelineRow::CTrackListBoxTimelineRow(CTrackListBox* listBox) : m_listBox(listBox) {}

CTrackListBoxTimelineRow::~CTrackListBoxTimelineRow() = default;

CDynamicRowListBox* CTrackListBoxTimelineRow::getListBox()
{
    return m_listBox;
}

// A set m_dpiSource takes precedence over the list box; without either, 96 dpi is assumed, which
// gives 24 pixels.
int CTrackListBoxTimelineRow::getHeight()
{
    int dpi = 96;
    if (m_dpiSource) {
        dpi = m_dpiSource();
    } else if (m_listBox) {
        dpi = m_listBox->getDisplayDpi();
    }
    return rulerHeightForDpi(dpi);
}

void CTrackListBoxTimelineRow::draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context)
{
    if (!m_listBox) {
        return;
    }
    const int width = m_listBox->GetSize().x;
    const int height = getHeight();
    const auto corner =
        graphics::CTransformMatrix::transformPoint(context.matrix, graphics::CDoublePoint(0, 0));
    const int top = int(corner.y);
    // Leaves early when the row is scrolled out of the row area or has no size; a bitmap cannot be
    // scaled to zero.
    if (top + height < context.rowArea.GetTop() || top > context.rowArea.GetBottom() || width <= 0 ||
        height <= 0) {
        return;
    }

    // The scaled background is kept between paints and rebuilt when the width or height differs,
    // since rescaling on each paint would be slow.
    if (!m_background || m_background->GetWidth() != width || m_background->GetHeight() != height) {
        const orvo::P<CSkinManagerBitmap> skin = getSkinManager()->getBitmap("timelinerow_background.png");
        wxImage image = skin->getBitmap()->ConvertToImage();
        image.Rescale(width, height, wxIMAGE_QUALITY_NORMAL);
        m_background = std::make_unique<wxBitmap>(image);
    }
    dc.DrawBitmap(*m_background, 0, top, true);

    const wxColour colour = getSkinManager()->getColour(kSkinTrackListRuler);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    const int bottom = top + height - 1;
    dc.DrawLine(0, bottom, width, bottom);
    dc.SetTextForeground(colour);

    const double pps = context.matrix.getScaleX();
    graphics::CTransformMatrix inverse;
    // A matrix without an inverse, such as one with scale 0, leaves the ruler with background and
    // base line but no ticks.
    if (!graphics::CTransformMatrix::invert(context.matrix, inverse)) {
        return;
    }
    // Turns the pixel range 0 to width into seconds. With 10 pixels per second, no offset and a
    // width of 800, the span is 0 to 80.
    const graphics::CDoubleRect span =
        graphics::CTransformMatrix::transformRect(inverse, graphics::CDoubleRect(0, 0, width, 0));
    for (const CRulerTick& tick : computeRulerTicks(span.x, span.width, pps)) {
        const int x = int(
            graphics::CTransformMatrix::transformPoint(context.matrix, graphics::CDoublePoint(tick.second, 0))
                .x);
        // Ticks grow upwards from the base line on the row's last pixel line.
        dc.DrawLine(x, bottom, x, bottom - tick.length);
        if (tick.label) {
            CTrackListBox::drawTimeLabel(dc, x, top + 4, tick.second, true);
        }
    }
}

} // namespace halv
