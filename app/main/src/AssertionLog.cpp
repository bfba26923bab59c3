/*
 * Turns a failed wx assertion into one line of text and writes it to standard error, then to the
 * log of the reporting application when there is one. Installed as wx's handler, it returns
 * instead of stopping, so the failing code carries on.
 */
#include "halv/AssertionLog.h"

#include "halv/ErrorReports.h"
#include "halv/HalvernApp.h"

#include <cstdio>

namespace halv {

namespace {

// An assertion raised while one is being logged is only written to
// standard error.
thread_local bool logging = false;

} // namespace

wxString assertionText(const wxString& file, int line, const wxString& function, const wxString& condition,
                       const wxString& message)
{
    wxString text =
        wxString::Format("wx assertion \"%s\" failed in %s at %s:%d", condition, function, file, line);
    if (!message.empty())
        text += ": " + message;
    return text;
}

void logAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    const wxString text = assertionText(file, line, function, condition, message);
    std::fprintf(stderr, "velmora: %s\n", static_cast<const char*>(text.utf8_str()));
    if (logging)
        return;
    logging = true;
    // The reporting application is set by runProgram and taken away again at its end. Outside that
    // span the line on standard error is the whole record.
    if (const orvo::P<CHalvernApp>& app = getReportingApp())
        app->logInfo(text);
    logging = false;
}

wxAssertHandler_t installAssertionLog()
{
    return wxSetAssertHandler(&logAssertion);
}

} // namespace halv
