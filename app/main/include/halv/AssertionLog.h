#pragma once

// wx's assertion failures in the program. Each is logged with where it
// failed, to standard error and to the program's log once there is one, and
// the program goes on: wx's modal assertion dialog is never shown.

#include <wx/debug.h>
#include <wx/string.h>

namespace halv {

// One failure as logged: "wx assertion \"CONDITION\" failed in FUNCTION at
// FILE:LINE", then ": MESSAGE" when there is one.
wxString assertionText(const wxString& file, int line, const wxString& function, const wxString& condition,
                       const wxString& message);

// Logs one failure (any thread) and returns.
void logAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message);

// Makes logAssertion wx's assertion handler; returns the one before.
wxAssertHandler_t installAssertionLog();

} // namespace halv
