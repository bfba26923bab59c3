#pragma once

// Where the disc model's warnings go: the application's log, which the
// program sets at start-up. Without one they are dropped. Any thread.

#include <wx/string.h>

namespace wxutil {
class ILogManager;
}

namespace tovrin::data {

// Held by reference; null stops logging.
void setModelLog(wxutil::ILogManager* log);
// An info entry of the category "tovrin".
void logModelWarning(const wxString& text);

} // namespace tovrin::data
