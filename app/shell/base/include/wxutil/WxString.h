#pragma once

// The one place where text crosses between the framework and wx. Both
// directions go through UTF-16: a wxString is never built from UTF-16 code
// units by any other route (wchar_t is 32 bits here).

#include "orvo/String.h"

#include <wx/string.h>

namespace wxutil {

// The string's text; a null string gives an empty wxString.
wxString toWxString(const orvo::String& text);

// A UTF-16 framework string with the wxString's text.
orvo::String fromWxString(const wxString& text);

} // namespace wxutil
