/*
 * Each paint event gets a fresh bitmap of the client area's size, which paintContent fills and
 * onPaint then copies to the window.
 */
#include "graphics/components/CustomWindow.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace graphics::components {

CCustomWindow::CCustomWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             long style, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, name);
    Bind(wxEVT_PAINT, &CCustomWindow::onPaint, this);
}

void CCustomWindow::paintContent(wxDC& dc)
{
    (void)dc;
}

void CCustomWindow::onPaint(wxPaintEvent& event)
{
    (void)event;
    // Created even when nothing is drawn, because a paint handler must always construct one.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x < 1 || size.y < 1)
        return;
    wxBitmap buffer(size.x, size.y);
    wxMemoryDC memory(buffer);
    paintContent(memory);
    dc.Blit(0, 0, size.x, size.y, &memory, 0, 0, wxCOPY);
}

} // namespace graphics::components
