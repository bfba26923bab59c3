/*
 * Shows a bitmap scaled to fit an area with its proportions kept. The given bitmap is held
 * unchanged beside the scaled copy, and each rebuild starts from the former, so repeated resizing
 * does not add up scaling losses. A new bitmap or a size event rebuilds the copy; painting only
 * draws it.
 */
#include "graphics/components/ImageDisplay.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

namespace graphics::components {

CImageDisplay::CImageDisplay(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr)
{
    // This style turns off background erasing, so onPaint has to fill the whole window itself
    // before drawing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_background = GetBackgroundColour();
    Bind(wxEVT_PAINT, &CImageDisplay::onPaint, this);
    Bind(wxEVT_SIZE, &CImageDisplay::onSize, this);
}

CImageDisplay::~CImageDisplay() = default;

void CImageDisplay::setBackgroundColour(const wxColour& colour)
{
    m_background = colour;
    Refresh(true);
}

void CImageDisplay::setBitmap(const wxBitmap& bitmap)
{
    m_source.reset();
    m_shown.reset();
    if (!bitmap.IsOk()) {
        return;
    }
    m_source = std::make_unique<wxBitmap>(bitmap);
    rebuild();
    Refresh(true);
}

void CImageDisplay::rebuild()
{
    if (!m_source) {
        return;
    }
    m_shown.reset();
    // The fit size counts only if both sides are at least 1; otherwise the window's size is used.
    const wxSize target = m_fitSize.x >= 1 && m_fitSize.y >= 1 ? m_fitSize : GetSize();
    if (target.x < 1 || target.y < 1) {
        // A window without an area gives nothing to scale to, so an unscaled copy serves until the
        // next size event.
        m_shown = std::make_unique<wxBitmap>(*m_source);
        return;
    }
    wxImage image = m_source->ConvertToImage();
    const double aspect = double(image.GetWidth()) / double(image.GetHeight());
    double width;
    double height;
    // The tighter side decides. A 200x100 image has aspect 2: in 300x100, 100 < 150, so it becomes
    // 200x100; in 100x100, 100 < 50 fails, so it becomes 100x50.
    if (target.y < target.x / aspect) {
        width = aspect * target.y;
        height = target.y;
    } else {
        width = target.x;
        height = target.x / aspect;
    }
    // Rounded to the nearest pixel and kept at 1 or more, since Rescale needs positive sizes: a
    // height of 0.1 would otherwise become 0.
    const int w = std::max(1, int(width + 0.5));
    const int h = std::max(1, int(height + 0.5));
    image.Rescale(w, h, wxIMAGE_QUALITY_NORMAL);
    m_shown = std::make_unique<wxBitmap>(image);
}

void CImageDisplay::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetSize();
    dc.SetPen(wxPen(m_background, 0));
    dc.SetBrush(wxBrush(m_background));
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (m_shown && m_shown->IsOk()) {
        // The offset turns negative when the picture is larger than the window, which cuts both
        // sides evenly.
        const int x = m_centreHorizontally ? (size.x - m_shown->GetWidth()) / 2 : 0;
        const int y = m_centreVertically ? (size.y - m_shown->GetHeight()) / 2 : 0;
        dc.DrawBitmap(*m_shown, x, y, false);
    }
    if (m_drawFrame) {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
}

void CImageDisplay::onSize(wxSizeEvent& event)
{
    rebuild();
    Refresh(true);
    event.Skip();
}

} // namespace graphics::components
