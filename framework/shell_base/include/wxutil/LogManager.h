#pragma once

// The program's plain-text log. Every entry is appended by one open, one
// write and one close, so the log holds every complete entry up to a crash
// and entries of different threads never interleave.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

class wxFileName;

namespace wxutil {

class ILogManager : public virtual orvo::IBase {
public:
    // "[time - category info]\ntext\n".
    virtual void logInfo(const wxString& category, const wxString& text) = 0;
    // "[time - category Error]\nException: text\n".
    virtual void logError(const wxString& category, const wxString& text) = 0;
    // "text\n"; the category is not written.
    virtual void log(const wxString& category, const wxString& text) = 0;
    // A headed entry with the file's name, then its text with each "\n\n"
    // made one "\n".
    virtual void logFile(const wxString& category, const wxFileName& file) = 0;
    virtual wxString getLogFilePath() = 0;
};

// The time of day written in headed entries; replaceable so tests can pin
// it. Null restores wx's local time of day. Returns the one set before.
using LogClock = wxString (*)();
LogClock setLogClock(LogClock clock);

class CLogManager : public orvo::CObject, public virtual ILogManager {
public:
    // Writes the system report (system, memory, folders, processors, then
    // the displays) as the first two entries.
    CLogManager(const wxString& logFilePath, const wxString& versionText, const wxString& logName);

    void logInfo(const wxString& category, const wxString& text) override;
    void logError(const wxString& category, const wxString& text) override;
    void log(const wxString& category, const wxString& text) override;
    void logFile(const wxString& category, const wxFileName& file) override;
    wxString getLogFilePath() override;

    // " info" entry with the running processes.
    void writeProcessList();

private:
    void writeSystemReport(const wxString& versionText, const wxString& logName);
    void writeDisplayReport();
    // A failed entry is lost for the caller; it is reported once on stderr.
    void writeEntry(const wxString& category, const wxString& text, bool headed);

    wxString m_path;
};

} // namespace wxutil
