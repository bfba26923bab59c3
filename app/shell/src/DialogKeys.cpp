/*
 * Gives a dialog its Escape button and centres it over its parent, or over the application's top
 * window when it has none.
 */
#include "halv/DialogKeys.h"

#include "halv/AppHelpers.h"

#include <wx/app.h>
#include <wx/dialog.h>

namespace halv {

void closeOnEscape(wxDialog* dialog, const wxWindow* button)
{
    if (dialog && button) {
        dialog->SetEscapeId(button->GetId());
    }
}

void centreOverParent(wxDialog* dialog)
{
    if (!dialog) {
        return;
    }
    const wxWindow* over = dialog->GetParent();
    if (!over && wxTheApp) {
        over = wxTheApp->GetTopWindow();
    }
    // The top window can be the dialog itself.
    if (over && over != dialog) {
        centerWindowOver(over, dialog);
    }
}

} // namespace halv
