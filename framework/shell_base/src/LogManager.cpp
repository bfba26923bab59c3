/*
 * Appends text entries to one log file whose path is fixed at construction. The public calls shape
 * a category and a text and end in writeEntry, which opens, appends to and closes the file for
 * that one entry, so no descriptor is held between calls. The constructor writes the system and
 * display reports; the process list waits for its own call. The clock for headings and the flag
 * for a reported loss are atomics shared by the instances of the process.
 */
#include "wxutil/LogManager.h"

#include "orvo/ISystem.h"
#include "orvo/StringFormatter.h"
#include "orvo/SystemInformation.h"
#include "posix/Retry.h"
#include "wxutil/WxString.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace wxutil {

namespace {

wxString wxTimeOfDay()
{
    return wxDateTime::Now().FormatTime();
}

// Null selects wx's time of day; another value replaces it for the headings of every instance.
std::atomic<LogClock> logClock{nullptr};
// Set by the first entry that is lost and not cleared again, so stderr gets one line however many
// entries follow it.
std::atomic<bool> lossReported{false};

wxString timeOfDay()
{
    // Loaded once into a local, so the test and the call see the same pointer even when
    // setLogClock runs in between.
    LogClock clock = logClock.load(std::memory_order_acquire);
    return clock ? clock() : wxTimeOfDay();
}

wxString decimal(std::uint64_t value)
{
    // The cast makes the argument fit %llu where std::uint64_t is unsigned long.
    return wxString::Format("%llu", static_cast<unsigned long long>(value));
}

wxString folderPath(const orvo::P<orvo::IURI>& uri)
{
    // A null URI gives an empty text, so the report line keeps its label and lacks just the value.
    if (!uri)
        return wxString();
    return toWxString(orvo::getSystem()->uriToPath(uri.get(), false));
}

} // namespace

LogClock setLogClock(LogClock clock)
{
    // Hands back the clock that was in force, which lets a caller restore it afterwards.
    return logClock.exchange(clock, std::memory_order_acq_rel);
}

CLogManager::CLogManager(const wxString& logFilePath, const wxString& versionText, const wxString& logName)
    : m_path(logFilePath)
{
    writeSystemReport(versionText, logName);
    writeDisplayReport();
}

// Puts heading and body together in memory first, so one writeAll carries the whole entry. The
// category goes into the heading alone and is ignored when headed is false. A file created here is
// readable and writable by its owner only.
void CLogManager::writeEntry(const wxString& category, const wxString& text, bool headed)
{
    std::string bytes;
    if (headed)
        bytes = "[" + timeOfDay().utf8_string() + " - " + category.utf8_string() + "]\n";
    bytes += text.utf8_string();
    bytes += "\n";

    // A link planted at the log's name is never followed.
    const int descriptor =
        ::open(m_path.utf8_string().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = false;
    // Saved at once, since later calls may change errno. The value counts only if open failed;
    // otherwise it is replaced after the write.
    int error = errno;
    if (descriptor >= 0) {
        written = posix::writeAll(descriptor, bytes.data(), bytes.size());
        error = errno;
        // close can report a write error that was delayed. It counts only when the write itself
        // succeeded, so the earlier error is the one kept.
        if (::close(descriptor) != 0 && written) {
            written = false;
            error = errno;
        }
    }
    // The exchange tests and sets the flag in one step, and runs only for a lost entry, so two
    // threads cannot both report and a success does not use up the report.
    if (!written && !lossReported.exchange(true))
        std::fprintf(stderr, "velmora: log entry lost, %s: %s\n", m_path.utf8_string().c_str(),
                     std::strerror(error));
}

void CLogManager::logInfo(const wxString& category, const wxString& text)
{
    writeEntry(category + " info", text, true);
}

void CLogManager::logError(const wxString& category, const wxString& text)
{
    // Category "Net" with text "timeout" gives a heading that ends in "Net Error]" and the line
    // "Exception: timeout".
    writeEntry(category + " Error", "Exception: " + text, true);
}

void CLogManager::log(const wxString& category, const wxString& text)
{
    writeEntry(category, text, false);
}

// Makes two entries: a headed one with the bare file name, then the contents without a heading. A
// file that cannot be opened still leaves its name, followed by an empty line.
void CLogManager::logFile(const wxString& category, const wxFileName& file)
{
    writeEntry(category + " file", file.GetFullName(), true);
    wxString contents;
    {
        // Mutes wx's own message about a missing file until the end of this block.
        wxLogNull quiet;
        wxFFile in(file.GetFullPath(), "rb");
        if (in.IsOpened())
            in.ReadAll(&contents, wxConvUTF8);
    }
    // One pass, left to right: three line ends become two.
    wxString joined;
    joined.reserve(contents.length());
    for (size_t i = 0; i < contents.length(); ++i) {
        // The bound check comes before the look at the next character, so a final line end is
        // copied as it is. Files with "\r\n" line ends have no adjacent '\n' and pass through
        // unchanged.
        if (contents[i] == '\n' && i + 1 < contents.length() && contents[i + 1] == '\n') {
            joined += '\n';
            ++i;
        } else {
            joined += contents[i];
        }
    }
    log(category, joined);
}

wxString CLogManager::getLogFilePath()
{
    return m_path;
}

void CLogManager::writeSystemReport(const wxString& versionText, const wxString& logName)
{
    const orvo::P<orvo::ISystem>& system = orvo::getSystem();
    orvo::OSVersion version;
    system->getOSVersion(version);
    orvo::MemoryStatus memory;
    system->getMemoryStatus(memory);

    // The pushes below fill the placeholders in order, so they must keep the sequence of name,
    // three version numbers and two service pack numbers.
    orvo::CStringFormat os(orvo::String("OS: \"%s\"  Version: %d.%d.%d  SP: %d.%d"));
    os.pushString(system->getOSName());
    os.pushInt(static_cast<std::int64_t>(version.majorVersion));
    os.pushInt(static_cast<std::int64_t>(version.minorVersion));
    os.pushInt(static_cast<std::int64_t>(version.buildNumber));
    os.pushInt(static_cast<std::int64_t>(version.servicePackMajor));
    os.pushInt(static_cast<std::int64_t>(version.servicePackMinor));

    // The division drops the remainder: 8589934592 bytes print as 8192, and anything below 1048576
    // prints as 0.
    const std::uint64_t mb = 1048576;
    wxString text = versionText + " " + logName + "\n\n";
    text += toWxString(os.getResult()) + "\n";
    text += "Available physical memory:  " + decimal(memory.availablePhysical / mb) + "  MB\n";
    text += "Total physical memory:      " + decimal(memory.totalPhysical / mb) + " MB\n";
    text += "Available virtual memory:   " + decimal(memory.availableVirtual / mb) + " MB\n";
    text += "Total virtual memory:       " + decimal(memory.totalVirtual / mb) + " MB\n";
    text += "\n";
    text += "OSFolder:                   " + folderPath(system->getWindowsFolder()) + "\n";
    text += "TempFolder:                 " + folderPath(system->getTempFolder()) + "\n";
    text += "Processorcount:             " + decimal(static_cast<std::uint64_t>(system->getProcessorCount()));
    logInfo(wxString(), text);
}

void CLogManager::writeDisplayReport()
{
    const orvo::P<orvo::ISystemInformation>& information = orvo::getSystemInformation();
    const std::int32_t count = information->getMonitorCount();
    wxString text = "Displayinformation\n";
    text += wxString::Format("Number of displays: %d\n", count);
    for (std::int32_t i = 0; i < count; ++i) {
        // Set to zero for each monitor, so a call that fills nothing in prints zeros and not the
        // previous monitor's rectangle.
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        information->getMonitorRect(i, x, y, width, height);
        text += wxString::Format("Monitor %d\nx=%d y=%d width=%d height=%d\n", i, x, y, width, height);
    }
    logInfo(wxString(), text);
}

void CLogManager::writeProcessList()
{
    std::int32_t count = 0;
    const orvo::ProcessRecord* records = orvo::getSystemInformation()->getProcessList(count);
    wxString text = "Processlist\n";
    // A null list leaves just the title line, whatever count says.
    for (std::int32_t i = 0; records && i < count; ++i) {
        text += wxString::Format("ProcessId: %u Parent: %u Exename: ", records[i].processId,
                                 records[i].parentProcessId);
        text += toWxString(orvo::String::fromUTF16Text(records[i].exeName)) + "\n";
    }
    logInfo(wxString(), text);
}

} // namespace wxutil
