/*
 * Turns a left press on a static picture into a button event with the picture's id, posted to the
 * parent for later handling, while the press itself is skipped on to further handlers.
 */
#include "halv/ClickableStaticBitmap.h"

namespace halv {

wxIMPLEMENT_DYNAMIC_CLASS(CClickableStaticBitmap, wxStaticBitmap);

wxBEGIN_EVENT_TABLE(CClickableStaticBitmap, wxStaticBitmap) EVT_LEFT_DOWN(CClickableStaticBitmap::onLeftDown)
    wxEND_EVENT_TABLE()

        CClickableStaticBitmap::~CClickableStaticBitmap() = default;

const wxClassInfo* CClickableStaticBitmap::registered()
{
    return wxCLASSINFO(CClickableStaticBitmap);
}

void CClickableStaticBitmap::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    wxWindow* parent = GetParent();
    if (!parent) {
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    wxPostEvent(parent, click);
}

} // namespace halv
