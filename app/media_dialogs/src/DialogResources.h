#pragma once

// What the encode dialogs share: texts through the localiser and controls of
// the XRC resources by name (a missing one is a missing resource).

#include "halv/Error.h"
#include "wxutil/StringLocalizer.h"

#include <wx/string.h>
#include <wx/window.h>

namespace halv::dialogs {

inline wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

// Throws halv::CError kind 4 naming the resource when it cannot be loaded.
[[noreturn]] void missingResource(const wxString& name);

template <class T> T* control(wxWindow* parent, const char* name)
{
    T* found = dynamic_cast<T*>(parent->FindWindow(name));
    if (!found) {
        missingResource(name);
    }
    return found;
}

// The application's top window as the taskbar's window handle.
void* topWindowHandle();

} // namespace halv::dialogs
