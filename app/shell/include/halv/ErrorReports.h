#pragma once

// The reporters of the error families: each writes its family's name, then
// each label and its value on lines of their own, through the log of the
// reporting application; nothing without one. Boundaries that catch every
// error (the program entry, an encode run) hand what they caught to
// reportException.

#include "orvo/SmartPointers.h"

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

class CHalvernApp;
class CVantelError;
class IError;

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

// The application object the reporters log through; null before it exists
// (its construction failed) and after the report.
void setReportingApp(orvo::P<CHalvernApp> app);
const orvo::P<CHalvernApp>& getReportingApp();

} // namespace halv
