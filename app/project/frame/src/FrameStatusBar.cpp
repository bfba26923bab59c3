/*
 * Marks a changed status field's rectangle for the next repaint and nothing more.
 */
#include "FrameStatusBar.h"

namespace halv {

wxIMPLEMENT_DYNAMIC_CLASS(CFrameStatusBar, wxStatusBar);

void CFrameStatusBar::DoUpdateStatusText(int number)
{
    wxRect rect;
    if (GetFieldRect(number, rect)) {
        Refresh(true, &rect);
    }
}

} // namespace halv
