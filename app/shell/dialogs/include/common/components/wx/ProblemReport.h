#pragma once

// The problem report: an HTML form page filled from a template (the log, the
// product's version and language data, localised labels), written as a new
// file into a folder and opened in the user's browser. The program sends
// nothing itself; the user submits the form.
//
// Every value put into the page is HTML-escaped, and placeholders are
// replaced in one pass over the template, so a value (a file name in the log)
// never becomes markup or another placeholder. The form's target is the
// build's VELMORA_PROBLEM_REPORT_URL (https only); without one the page says
// that it cannot be sent from here and offers its text for copying.

#include "orvo/Object.h"

#include <wx/string.h>

#include <functional>

namespace wxutil {
class ILogManager;
}

namespace common::components::wx {

class CProblemReport : public orvo::CObject {
public:
    CProblemReport(const wxString& templatePath, const wxString& logoPath, const wxString& edition,
                   const wxString& version, const wxString& language, const wxString& productName,
                   const wxString& productNumber, const wxString& systemLanguage,
                   const wxString& reportFolder);

    // Builds, writes and opens the page ("cmn" + 8 hexadecimal digits +
    // ".htm", 0600, in the report folder). Failures are logged (category
    // "ProblemReport") when there is a log manager; a page that could not
    // be written is removed. GUI thread.
    void createReport(wxutil::ILogManager* logManager);

    // The page written by the last createReport; empty when none was.
    const wxString& getReportPath() const { return m_reportPath; }

    // The form's target built into the program; empty when none.
    static wxString getFormAction();

    // Opens a written page; the default hands it to the desktop (the system
    // facade's shellOpen). Tests replace it. Returns the one set before.
    using Opener = std::function<void(const wxString& path)>;
    static Opener setOpener(Opener opener);

private:
    wxString m_templatePath;
    wxString m_logoPath;
    wxString m_edition;
    wxString m_version;
    wxString m_language;
    wxString m_productName;
    wxString m_productNumber;
    wxString m_systemLanguage;
    wxString m_reportFolder;
    wxString m_reportPath;
};

// The text with & < > " ' as character references.
wxString escapeHtml(const wxString& text);

} // namespace common::components::wx
