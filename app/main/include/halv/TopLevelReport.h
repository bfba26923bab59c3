#pragma once

// What happens to an error that escapes the start-up or the main loop: the
// catch chain hands it to the reporter of its family, which writes what the
// error knows into the log; then a few lines about the machine are logged and
// the user is asked whether to send a problem report. GUI thread, after the
// main loop.

#include "halv/ErrorReports.h"

#include <wx/string.h>

namespace halv {

// The machine's lines in the log, the question (the error text, when not
// empty, comes first) and, on Yes, the problem report page.
void runTopLevelReport(const wxString& errorText);

} // namespace halv
