#pragma once

// What the editor's menus, tools and context menu share: the skin's art and
// element-type icons.

#include <wx/bitmap.h>
#include <wx/string.h>

namespace graphics::components::detail {

// The skin's picture of that name; the null bitmap when it is missing.
wxBitmap artBitmap(const wxString& name);
// The icon of an element type (2 image, 3 text, 4 circular text, 5 table,
// 10 shape, 16 animation, 17 mirror).
wxBitmap typeBitmap(int type);

} // namespace graphics::components::detail
