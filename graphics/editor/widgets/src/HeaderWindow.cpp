/*
 * Paints a strip of fixed height: the logo, the background picture beside it, then the texts on
 * top. The stretched background is kept between paints and made again when its width differs from
 * the space beside the logo. Changing a text only asks for a repaint.
 */
#include "graphics/components/HeaderWindow.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace graphics::components {

CHeaderWindow::CHeaderWindow(wxWindow* parent, wxWindowID id, const wxBitmap& logo,
                             const wxBitmap& background, const wxPoint& pos, const wxString& name)
    : CCustomWindow(parent, id, pos, wxDefaultSize, 0, name),
      m_background(std::make_unique<wxBitmap>(background)), m_logo(std::make_unique<wxBitmap>(logo))
{
    const int height = m_background->IsOk() ? m_background->GetHeight() : 0;
    // Equal minimum and maximum fix the height, while -1 leaves the width free. An invalid
    // background gives height 0.
    SetMinSize(wxSize(-1, height));
    SetMaxSize(wxSize(-1, height));
    Bind(wxEVT_ERASE_BACKGROUND, &CHeaderWindow::onEraseBackground, this);
}

CHeaderWindow::~CHeaderWindow() = default;

void CHeaderWindow::setCaption(const wxString& caption)
{
    m_caption = caption;
    Refresh(false);
}

void CHeaderWindow::setTitle(const wxString& title)
{
    m_title = title;
    Refresh(false);
}

void CHeaderWindow::paintContent(wxDC& dc)
{
    const int logoWidth = m_logo->IsOk() ? m_logo->GetWidth() : 0;
    const int needed = GetClientSize().x - logoWidth;
    if (m_background->IsOk() && (!m_strip || m_strip->GetWidth() != needed)) {
        wxImage image = m_background->ConvertToImage();
        // Only a picture that is too narrow is stretched, and only in width: an 800 wide window
        // with a 100 wide logo needs 700. A wider picture keeps its size and is cut off at the
        // window's edge.
        if (needed > 0 && image.GetWidth() < needed)
            image.Rescale(needed, image.GetHeight(), wxIMAGE_QUALITY_NORMAL);
        m_strip = std::make_unique<wxBitmap>(image);
    }
    if (m_logo->IsOk())
        dc.DrawBitmap(*m_logo, 0, 0, false);
    if (m_strip)
        dc.DrawBitmap(*m_strip, logoWidth, 0, false);
    if (!m_caption.empty()) {
        dc.SetTextForeground(*wxWHITE);
        dc.SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                          wxFONTWEIGHT_BOLD, false, wxT("Arial")));
        dc.DrawText(m_caption, 10, 44);
    }
    if (!m_title.empty()) {
        dc.SetFont(
            wxFont(24, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxT("Arial")));
        // The grey copy, one pixel further right and down, is drawn first and forms the shadow of
        // the white title.
        dc.SetTextForeground(wxColour(128, 128, 128));
        dc.DrawText(m_title, logoWidth + 11, 5);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(m_title, logoWidth + 10, 4);
    }
}

void CHeaderWindow::onEraseBackground(wxEraseEvent& event)
{
    event.Skip();
}

} // namespace graphics::components
