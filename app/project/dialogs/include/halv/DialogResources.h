#pragma once

// What the project's dialogs share: texts through the localiser, skin
// bitmaps in their own size and controls of the XRC resources by name (a
// missing one is a missing resource).

#include "halv/Error.h"
#include "halv/SkinManager.h"
#include "wxutil/StringLocalizer.h"

#include <wx/bitmap.h>
#include <wx/string.h>
#include <wx/window.h>

namespace halv::projectdialogs {

inline wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

// Throws halv::CError kind 4 naming the resource.
[[noreturn]] inline void missingResource(const wxString& name)
{
    throw CError(CError::kMissingResource, "missing resource \"" + name + "\"");
}

template <class T> T* control(const wxWindow* parent, const char* name)
{
    T* found = dynamic_cast<T*>(parent->FindWindow(name));
    if (!found) {
        missingResource(name);
    }
    return found;
}

// The skin bitmap in its own size; an empty bitmap when the skin lacks it.
inline wxBitmap skinBitmap(const wxString& name)
{
    const orvo::P<CSkinManagerBitmap> bitmap = getSkinManager()->getBitmap(name);
    return bitmap && bitmap->getBitmap() ? *bitmap->getBitmap() : wxBitmap();
}

} // namespace halv::projectdialogs
