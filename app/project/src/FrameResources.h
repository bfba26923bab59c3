#pragma once

// What the main frame's sources share: texts through the localiser, named
// controls of the XRC tree (a missing one is a missing resource) and skin
// bitmaps in their own size.

#include "halv/Error.h"
#include "halv/SkinManager.h"
#include "wxutil/StringLocalizer.h"

#include <wx/bitmap.h>
#include <wx/string.h>
#include <wx/window.h>

namespace halv::framedetail {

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

// An empty bitmap when the skin lacks the picture.
inline wxBitmap skinBitmap(const wxString& name)
{
    const orvo::P<CSkinManagerBitmap> bitmap = getSkinManager()->getBitmap(name);
    return bitmap && bitmap->getBitmap() ? *bitmap->getBitmap() : wxBitmap();
}

} // namespace halv::framedetail
