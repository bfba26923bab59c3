/*
 * Creates an HTML problem report from a template and opens it for the user. The template and the
 * log are read as bytes and decoded, the placeholders are filled with escaped labels, product data
 * and log text, and the page goes to a uniquely named file in the report folder. It is then passed
 * to the installed opener, or to the desktop if there is none. A template or log that cannot be
 * read is logged and the work goes on, while a framework error during writing or opening removes
 * the page again. The opener is shared by all reports and guarded by a mutex.
 */
#include "common/components/wx/ProblemReport.h"

#include "orvo/Exceptions.h"
#include "orvo/ISystem.h"
#include "orvo/Localize.h"
#include "orvo/Pathes.h"
#include "orvo/StreamAccess.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/filename.h>
#include <wx/strconv.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

#ifndef VELMORA_PROBLEM_REPORT_URL
#error "VELMORA_PROBLEM_REPORT_URL comes from the build"
#endif

namespace common::components::wx {

namespace {

// A template is a small page; a log is read up to this much.
constexpr std::size_t kMaxTemplateBytes = 1024 * 1024;
// Reading starts at the front of the file, so a longer log keeps its beginning and loses its end.
constexpr std::size_t kMaxLogBytes = 8 * 1024 * 1024;
const char* const kCategory = "ProblemReport";

// Guards opener, which setOpener() may replace while another thread creates a report.
std::mutex openerLock;
CProblemReport::Opener opener;

void openWithDesktop(const wxString& path)
{
    orvo::P<orvo::IURI> uri = orvo::pathToURI(wxutil::fromWxString(path));
    orvo::getSystem()->shellOpen(uri.get());
}

// Up to limit bytes of the file, through the stream manager; throws the
// framework's errors.
std::string readBytes(const wxString& path, std::size_t limit)
{
    orvo::P<orvo::IURI> uri = orvo::pathToURI(wxutil::fromWxString(path));
    orvo::P<orvo::IInStream> input = orvo::openInStream(uri.get(), orvo::kShareRead);
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        // Asks for no more than the space left below the limit. A limit of 1 MiB is reached after
        // 16 full buffers of 64 KiB, and short reads merely take more rounds.
        const auto want = static_cast<std::int32_t>(std::min(sizeof buffer, limit - bytes.size()));
        const std::int32_t n = input->read(buffer, want);
        // Zero or a negative count ends the loop, and the bytes collected so far are returned.
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    input->close();
    return bytes;
}

// Bytes that are no UTF-8 become octal escapes instead of emptying the text.
wxString decodeUtf8(const std::string& bytes)
{
    wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL);
    return wxString(bytes.data(), conversion, bytes.size());
}

wxString localized(const char* key, const char* defaultText)
{
    return wxutil::toWxString(orvo::localizeText(orvo::String(key), orvo::String(defaultText)));
}

// Accepts a null log manager, so createReport() can report failures without testing for one each
// time.
void logError(wxutil::ILogManager* logManager, const char* text)
{
    if (logManager)
        logManager->logError(kCategory, text);
}

// Replaces every "#WORD#" of the table in one pass; inserted values are not
// looked at again, and other "#" texts stay as they are.
wxString fillTemplate(const wxString& text, const std::map<wxString, wxString>& values)
{
    wxString result;
    result.reserve(text.length());
    std::size_t pos = 0;
    while (pos < text.length()) {
        // In "#x#LANG#" the first pair "#x#" is not in the table, so only its "#" is copied and
        // the search resumes at the "x". The next pair found is "#LANG#", which is replaced; the
        // result is "#x" followed by the language.
        const std::size_t open = text.find('#', pos);
        if (open == wxString::npos) {
            result += text.substr(pos);
            break;
        }
        result += text.substr(pos, open - pos);
        const std::size_t close = text.find('#', open + 1);
        // A lone "#" without a partner cannot start a placeholder, so the rest of the text is
        // copied unchanged.
        if (close == wxString::npos) {
            result += text.substr(open);
            break;
        }
        // The looked-up text includes both "#" characters, hence the + 1, and the keys of the
        // table must include them too.
        const auto found = values.find(text.substr(open, close - open + 1));
        if (found != values.end()) {
            result += found->second;
            pos = close + 1;
        } else {
            // The closing "#" may open the next placeholder.
            result += '#';
            pos = open + 1;
        }
    }
    return result;
}

} // namespace

// Makes text fit for HTML content and for attribute values in either kind of quotes. Each
// character of the input is looked at once, so the ampersands that the replacements bring in are
// not escaped a second time.
wxString escapeHtml(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const auto c : text) {
        switch (static_cast<wxChar>(c)) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

// Only stores the values. The files are not touched until createReport() runs.
CProblemReport::CProblemReport(const wxString& templatePath, const wxString& logoPath,
                               const wxString& edition, const wxString& version, const wxString& language,
                               const wxString& productName, const wxString& productNumber,
                               const wxString& systemLanguage, const wxString& reportFolder)
    : m_templatePath(templatePath), m_logoPath(logoPath), m_edition(edition), m_version(version),
      m_language(language), m_productName(productName), m_productNumber(productNumber),
      m_systemLanguage(systemLanguage), m_reportFolder(reportFolder)
{
}

// The address is fixed by the build and may be empty. createReport() then fills in the text saying
// that the report cannot be sent from here.
wxString CProblemReport::getFormAction()
{
    return wxString::FromUTF8(VELMORA_PROBLEM_REPORT_URL);
}

// Returns the former opener so that the caller can put it back later. An empty replacement
// restores opening through the desktop.
CProblemReport::Opener CProblemReport::setOpener(Opener replacement)
{
    std::lock_guard<std::mutex> guard(openerLock);
    Opener before = std::move(opener);
    opener = std::move(replacement);
    return before;
}

// Writes the page and opens it. The path is cleared first and set again only when the page has
// been written and closed, so an empty path after a normal return means that no report was made.
// The log manager may be null; the page then has no log text and failures are not logged.
void CProblemReport::createReport(wxutil::ILogManager* logManager)
{
    m_reportPath.clear();
    wxString text;
    try {
        text = decodeUtf8(readBytes(m_templatePath, kMaxTemplateBytes));
    } catch (...) {
        // The text stays empty after a failed read, and the steps below go on with it.
        logError(logManager, "read problemreport.html");
    }
    wxString log;
    if (logManager) {
        try {
            log = decodeUtf8(readBytes(logManager->getLogFilePath(), kMaxLogBytes));
        } catch (...) {
            logError(logManager, "read log.txt");
        }
    }

    wxString title = localized("common.wx.CProblemReport.Title", "Problem Report: %APPNAME%");
    // The product name goes in before the values are escaped, so it is escaped once together with
    // the rest of the title.
    title.Replace("%APPNAME%", m_productName);
    const wxString formAction = getFormAction();
    // The values are plain text at this point and are escaped together further down. An entry
    // added after that loop would reach the page unescaped. An empty value makes its placeholder
    // disappear, whereas a name that is not in the table stays visible in the page.
    std::map<wxString, wxString> values = {
        {"#NAMEDESC#", localized("common.wx.CProblemReport.NameLabel", "Name:")},
        {"#EMAILDESC#", localized("common.wx.CProblemReport.EMailAddressLabel", "Email Address:")},
        {"#EMAILIMPORTANT#",
         localized("common.wx.CProblemReport.NeedEmailForAnswer",
                   "Please note that we can only answer your message if you provide your e-mail address.")},
        {"#THOUGHTSDESC#", localized("common.wx.CProblemReport.MessageLabel", "Your Message:")},
        {"#SYSTEMREPORTDESC#", localized("common.wx.CProblemReport.SystemReportLabel", "System Report:")},
        {"#REPORTTITLE#", title},
        {"#TASKDESC#", localized("common.wx.CProblemReport.FillOutFields",
                                 "Please fill out all fields. Thank you for your work!")},
        {"#SUBMITCONTROLTEXT#", localized("common.wx.CProblemReport.SubmitButton", "Submit")},
        {"#ERRORTEXT#",
         localized("common.wx.CProblemReport.ResultError", "There was a problem sending your message!")},
        {"#SUCCESSTEXT#",
         localized("common.wx.CProblemReport.ResultSuccess",
                   "Thank you for your report. We will get back to you as soon as possible.")},
        {"#REPORT#", log},
        {"#THOUGHTS#", wxString()},
        {"#PRODUCT#", m_productNumber},
        {"#EDITION#", m_edition},
        {"#VERSION#", m_version},
        {"#LANG#", m_language},
        {"#SYSLANG#", m_systemLanguage},
        {"#ENCODING#", "UTF-8"},
        {"#FORMACTION#", formAction},
        {"#FORMENCTYPE#", "application/x-www-form-urlencoded"},
        {"#TYPENAME#", localized("common.wx.CProblemReport.EnterName", "Please enter your name.")},
        {"#TYPEEMAIL#", localized("common.wx.CProblemReport.EnterEMail",
                                  "Please enter an email address so we can contact you if necessary.")},
        {"#INVALIDEMAIL#", localized("common.wx.CProblemReport.InvalidEmail",
                                     "The email address is not valid! Please enter a valid "
                                     "email address so we can contact you if necessary.")},
        {"#TYPEMESSAGE#", localized("common.wx.CProblemReport.EnterMessage", "Please enter a message.")},
        {"#CANNOTSEND#",
         formAction.empty()
             ? localized(
                   "common.wx.CProblemReport.CannotSend",
                   "This report cannot be sent from here. Please copy its text and send it to the support.")
             : wxString()},
    };
    const bool haveLogo = !m_logoPath.empty() && wxFileName::FileExists(m_logoPath);
    // Must be tested before the template is filled: afterwards the placeholder may be gone, and a
    // log that happens to contain the same word could be mistaken for it.
    const bool logoInText = text.find("#LOGO#") != wxString::npos;
    // The logo reaches the page in one of two ways. A template with the placeholder gets the file
    // URI of the logo here; for one without it, the logo is copied next to the page below.
    if (haveLogo && logoInText)
        values["#LOGO#"] = wxutil::fileUriText(wxFileName(m_logoPath).GetFullPath());
    for (auto& [placeholder, value] : values)
        value = escapeHtml(value);
    text = fillTemplate(text, values);

    // Declared outside the try block so that the handler can delete the file. It is still null if
    // the failure came before the file was created.
    orvo::P<orvo::IURI> page;
    try {
        // A folder URI ends with "/".
        const wxString folderPath = wxFileName::DirName(m_reportFolder).GetFullPath();
        orvo::P<orvo::IURI> folder = orvo::pathToURI(wxutil::fromWxString(folderPath));
        page = orvo::getSystem()->createUniqueFile(folder.get(), orvo::String("cmn"), orvo::String(".htm"));
        const wxString pagePath = wxutil::toWxString(orvo::uriToPath(page.get(), true));
        // The page holds the log: for the user only.
        ::chmod(pagePath.utf8_str(), 0600);
        // The content is written after the mode was changed. In the opposite order the log would
        // lie on disk for a moment with the mode the file was created with.
        orvo::P<orvo::IOutStream> output =
            orvo::createStream(page.get(), orvo::kShareNone, orvo::kCreateOrTruncate, false);
        if (haveLogo && !logoInText) {
            // The copy keeps the file name of the logo and takes the folder of the page:
            // /a/logo.png with a page in /tmp becomes /tmp/logo.png.
            wxFileName target(m_logoPath);
            target.SetPath(wxFileName(pagePath).GetPath());
            orvo::P<orvo::IURI> source = orvo::pathToURI(wxutil::fromWxString(m_logoPath));
            orvo::P<orvo::IURI> copy = orvo::pathToURI(wxutil::fromWxString(target.GetFullPath()));
            // A logo that already lies in the report folder would otherwise be copied onto itself.
            if (target.GetFullPath() != wxFileName(m_logoPath).GetFullPath())
                orvo::getSystem()->copyFile(source.get(), copy.get(), true);
        }
        const wxScopedCharBuffer bytes = text.utf8_str();
        output->write(bytes.data(), static_cast<std::int32_t>(bytes.length()));
        // The stream was opened without sharing, so it is closed before another program is asked
        // to read the page.
        output->close();
        m_reportPath = pagePath;
        Opener open;
        {
            // The opener is copied under the lock and called after its release. The mutex is not
            // recursive, so an opener that calls setOpener() would otherwise block on it.
            std::lock_guard<std::mutex> guard(openerLock);
            open = opener;
        }
        if (open)
            open(pagePath);
        else
            openWithDesktop(pagePath);
    } catch (const orvo::CException&) {
        logError(logManager, "send problem report");
        // Errors of the framework thrown by the opener end up here as well, so a page that was
        // written but could not be opened is also deleted and its path cleared.
        if (page)
            orvo::getSystem()->deleteFilePermanently(page.get());
        m_reportPath.clear();
    }
}

} // namespace common::components::wx
