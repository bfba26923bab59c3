/*
 * Paints the application's panels with a two-colour gradient and registers its window classes with
 * wx. A paint event leads from onPaint through paintGradient, which takes the colours from the
 * current skin, to fillGradient, which needs only a device context. The colours are fetched at
 * each paint, so a repaint is enough to show changed ones.
 */
#include "halv/HalvernPanel.h"

#include "halv/SkinManager.h"

#include <wx/dcclient.h>

namespace halv {

wxIMPLEMENT_DYNAMIC_CLASS(CHalvernButton, wxButton);
wxIMPLEMENT_DYNAMIC_CLASS(CHalvernPanel, wxPanel);

CHalvernPanel::CHalvernPanel()
{
    // Painted whole in EVT_PAINT; the toolkit never clears it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CHalvernPanel::onPaint, this);
}

void CHalvernPanel::fillGradient(wxDC& dc, const wxSize& size, const wxColour& top, const wxColour& bottom)
{
    // A single row has no room for a gradient, so it gets the top colour alone.
    if (size.y <= 1) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(top));
        dc.DrawRectangle(0, 0, size.x, size.y);
        return;
    }
    dc.GradientFillLinear(wxRect(0, 0, size.x, size.y), top, bottom, wxSOUTH);
}

void CHalvernPanel::paintGradient(wxDC& dc)
{
    const CSkinManager* skin = getSkinManager().get();
    fillGradient(dc, GetSize(), skin->getColour(kSkinPanelTop), skin->getColour(kSkinPanelBottom));
}

void CHalvernPanel::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    paintGradient(dc);
}

void registerHalvernWindowClasses()
{
    // Taking the addresses of the class infos makes the caller depend on this object file, so a
    // linker cannot drop it from a static library.
    [[maybe_unused]] static const wxClassInfo* const classes[] = {wxCLASSINFO(CHalvernButton),
                                                                  wxCLASSINFO(CHalvernPanel)};
}

} // namespace halv
