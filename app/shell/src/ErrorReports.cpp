/*
 * Turns a caught exception into log lines and a text for the caller. reportException rethrows the
 * stored exception, lets the handler order pick its family, has the matching report function write
 * the details and returns the main message. The report functions write through Lines, which stays
 * silent when no application or log is set. The application is shared state set through
 * setReportingApp, so errors reported before that call still yield their text but leave no log
 * entry.
 */
#include "halv/ErrorReports.h"

#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/VantelError.h"
#include "orvo/Exceptions.h"
#include "vantel/Error.h"
#include "wem/Error.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"
#include "yrk/filesystem/Error.h"

namespace halv {

namespace {

// Holds a reference, so the application stays alive until another value, such as an empty one, is
// set.
orvo::P<CHalvernApp> reportingApp;

// The application, when it exists and has a log.
CHalvernApp* loggingApp()
{
    return reportingApp && reportingApp->getLogManager() ? reportingApp.get() : nullptr;
}

wxString fromUtf8(const char* text)
{
    // A null text becomes an empty value, so its label is still logged.
    return text ? wxString::FromUTF8(text) : wxString();
}

wxString number(std::int32_t value)
{
    return wxString::Format("%d", value);
}

// The family's name, then a label and its value per pair.
class Lines {
public:
    // The application is looked up once per report, and its family name goes out as an error; the
    // lines that follow are plain text. The pointer is not owned, so a Lines object should live no
    // longer than the one report.
    explicit Lines(const char* family) : m_app(loggingApp())
    {
        if (m_app)
            m_app->logError(family);
    }
    Lines& add(const char* label, const wxString& value)
    {
        if (m_app) {
            m_app->logText(label);
            m_app->logText(value);
        }
        // Returning the object lets the calls chain, which also fixes the order of the log lines.
        return *this;
    }
    Lines& text(const char* line)
    {
        if (m_app)
            m_app->logText(line);
        return *this;
    }

private:
    CHalvernApp* m_app;
};

} // namespace

void setReportingApp(orvo::P<CHalvernApp> app)
{
    reportingApp = std::move(app);
}

const orvo::P<CHalvernApp>& getReportingApp()
{
    return reportingApp;
}

void reportVantelError(const CVantelError& e)
{
    Lines lines("CVantelError");
    lines.add("e.getCode()", number(e.getCode()))
        .add("e.getWhat()", fromUtf8(e.getWhat()))
        .add("e.getString()", fromUtf8(e.getString()))
        .add("e.getXML()", fromUtf8(e.getXML()));
    // A wrapped interface error is optional; when present, its fields follow the outer ones under
    // their own heading.
    if (const vantel::IError* inner = e.getError().get()) {
        lines.text("CVantelError included vantel::IError")
            .add("pError->getCode()", number(inner->getCode()))
            .add("pError->getString()", fromUtf8(inner->getString()))
            .add("pError->getWhat()", fromUtf8(inner->getWhat()))
            .add("pError->getAdditionalCode()", number(inner->getAdditionalCode()))
            .add("pError->getXML()", fromUtf8(inner->getXML()));
    }
}

void reportVantelInterfaceError(const vantel::IError& e)
{
    Lines("vantel::IError")
        .add("e.getCode()", number(e.getCode()))
        .add("e.getString()", fromUtf8(e.getString()))
        .add("e.getWhat()", fromUtf8(e.getWhat()))
        .add("e.getAdditionalCode()", number(e.getAdditionalCode()))
        .add("e.getXML()", fromUtf8(e.getXML()));
}

void reportHalvError(const IError& e)
{
    Lines("halv::IError")
        .add("e.getCode()", number(e.getCode()))
        .add("e.getString()", fromUtf8(e.getString()))
        .add("e.getWhat()", fromUtf8(e.getWhat()))
        .add("e.getXML()", fromUtf8(e.getXML()));
}

void reportWemError(const wem::IError& e)
{
    // The labels are the report's own; the values come from the engine's
    // error in the same order.
    Lines("qorm::IError")
        .add("e.getErrorCode()", number(e.getCode()))
        .add("e.getErrorString()", fromUtf8(e.getMessage()))
        .add("e.getAdditionalErrorString()", fromUtf8(e.getCodeName()))
        .add("e.getJuxLog()", fromUtf8(e.getLog()))
        .add("e.getGraphXml()", fromUtf8(e.getGraphXml()));
}

void reportEncodeError(const yrk::filesystem::CEncodeError& e)
{
    Lines("yrk::filesystem::CEncodeError")
        .add("pErr->getType()", wxutil::toWxString(e.getType()))
        .add("pErr->getText()", wxutil::toWxString(e.getText()))
        .add("pErr->getInfileId()", wxutil::toWxString(e.getInfileId()));
}

void reportFilesystemError(const yrk::filesystem::CError& e)
{
    Lines("yrk::filesystem::CError")
        .add("pErr->getType()", wxutil::toWxString(e.getType()))
        .add("pErr->getText()", wxutil::toWxString(e.getText()));
}

void reportOrvoError(const orvo::CException& e)
{
    Lines("orvo::CError")
        .add("pErr->getType()", wxutil::toWxString(e.getType()))
        .add("pErr->getText()", wxutil::toWxString(e.getText()));
}

void reportStdException(const std::exception& e)
{
    Lines lines("std::exception");
    const char* what = e.what();
    // With a null or empty text only the family name is logged.
    if (what && *what)
        lines.add("pErr->what()", wxString(what, wxConvISO8859_1));
}

// The pointer must not be null, since rethrowing a null one is undefined. Call it with
// std::current_exception() from a handler, or with a pointer kept from one.
wxString reportException(std::exception_ptr error)
{
    try {
        // Handlers are tried from top to bottom and the first match wins, so a specific type has
        // to stand before its base. Moving std::exception up would take over every type derived
        // from it and lose the extra fields.
        std::rethrow_exception(error);
    } catch (const CVantelError& e) {
        reportVantelError(e);
        return fromUtf8(e.getString());
    } catch (const vantel::IError& e) {
        reportVantelInterfaceError(e);
        return fromUtf8(e.getString());
    } catch (const IError& e) {
        reportHalvError(e);
        return fromUtf8(e.getString());
    } catch (const wem::IError& e) {
        reportWemError(e);
        return fromUtf8(e.getMessage());
    } catch (const yrk::filesystem::CEncodeError& e) {
        reportEncodeError(e);
        return wxutil::toWxString(e.getText());
    } catch (const yrk::filesystem::CError& e) {
        reportFilesystemError(e);
        return wxutil::toWxString(e.getText());
    } catch (const orvo::CError& e) {
        // Both orvo handlers share one report function, which takes the base type; this one must
        // stay ahead of the CException handler to be reachable.
        reportOrvoError(e);
        return wxutil::toWxString(e.getText());
    } catch (const orvo::CException& e) {
        reportOrvoError(e);
        return wxutil::toWxString(e.getText());
    } catch (const std::exception& e) {
        reportStdException(e);
        return wxString(e.what(), wxConvISO8859_1);
    } catch (...) {
        // Nothing can be read from an unknown type, so the log and the caller get the same fixed
        // text.
        if (CHalvernApp* app = loggingApp())
            app->logError("unknown exception");
        return "unknown exception";
    }
}

} // namespace halv
