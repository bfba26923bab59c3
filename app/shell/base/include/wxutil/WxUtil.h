#pragma once

// Small wx helpers shared by the shell, the graphics and the media layers.

#include <wx/string.h>

namespace wxutil {

// The decimal mark of the user's locale settings (LC_NUMERIC of the
// environment), read once; "." when the locale gives none. The process itself
// keeps LC_NUMERIC at "C": files always get ".", displays this mark.
wxString getLocaleDecimalSeparator();

} // namespace wxutil
