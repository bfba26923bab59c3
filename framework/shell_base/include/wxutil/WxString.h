#pragma once

// The one place where text crosses between the framework and wx. Both
// directions go through UTF-16: a wxString is never built from UTF-16 code
// units by any other route (wchar_t is 32 bits here).

#include "orvo/String.h"

#include <wx/string.h>

#include <string>
#include <string_view>

namespace wxutil {

// The string's text; a null string gives an empty wxString.
wxString toWxString(const orvo::String& text);

// A UTF-16 framework string with the wxString's text.
orvo::String fromWxString(const wxString& text);

// The wxString's text as UTF-16 code units (for the Windows stand-in's wide
// calls), and back.
std::u16string toUtf16(const wxString& text);
wxString fromUtf16(std::u16string_view text);

} // namespace wxutil
