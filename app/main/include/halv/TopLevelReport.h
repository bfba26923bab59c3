#pragma once

// What happens to an error that escapes the start-up or the main loop: the
// catch chain hands it to the reporter of its family, which writes what the
// error knows into the log; then a few lines about the machine are logged and
// the user is asked whether to send a problem report. GUI thread, after the
// main loop.

#include <wx/string.h>

#include <exception>

namespace orvo {
class CException;
}
namespace vantel {
class IError;
}
namespace wem {
class IError;
}
namespace yrk::filesystem {
class CEncodeError;
class CError;
} // namespace yrk::filesystem

namespace halv {

class CVantelError;
class IError;

// Each writes its family's name, then each label and its value on lines of
// their own, through the application's log; nothing without a log manager.
void reportVantelError(const CVantelError& e);
void reportVantelInterfaceError(const vantel::IError& e);
void reportHalvError(const IError& e);
void reportWemError(const wem::IError& e);
void reportEncodeError(const yrk::filesystem::CEncodeError& e);
void reportFilesystemError(const yrk::filesystem::CError& e);
void reportOrvoError(const orvo::CException& e);
void reportStdException(const std::exception& e);

// The catch chain: hands the error to its family's reporter (anything else
// is logged as "unknown exception") and returns the error's message, empty
// when it has none.
wxString reportException(std::exception_ptr error);

// The machine's lines in the log, the question (the error text, when not
// empty, comes first) and, on Yes, the problem report page.
void runTopLevelReport(const wxString& errorText);

} // namespace halv
