/*
 * Turns a failed resource lookup into an exception and hands out the top window's handle, or null
 * without one.
 */
#include "DialogResources.h"

#include <wx/app.h>

namespace halv::dialogs {

void missingResource(const wxString& name)
{
    throw CError(CError::kMissingResource, "missing resource \"" + name + "\"");
}

void* topWindowHandle()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top ? static_cast<void*>(top->GetHandle()) : nullptr;
}

} // namespace halv::dialogs
