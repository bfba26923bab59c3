/*
 * Runs saving, loading and file adding on detached threads and carries their progress to the
 * status frame. CStatusReporter queues each report at the frame, so the workers touch no window
 * themselves. Each Entry turns failures into data in a shared result object and sets the done
 * signal as its last act. The GUI thread may read the result only after that signal.
 */
#include "halv/ProjectThreads.h"

#include "halv/SettingsReader.h"
#include "halv/StatusFrame.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <utility>

namespace halv {

wxDEFINE_EVENT(EVT_STATUS_REPORT, wxThreadEvent);

namespace {

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

} // namespace

// Without a frame the report is dropped, so workers need no check of their own.
void CStatusReporter::setProgress(int current, int total)
{
    if (m_frame) {
        m_frame->queueReport(Report::progress, wxString(), {current, total});
    }
}

void CStatusReporter::setStatusTitle(const wxString& text) const
{
    if (m_frame) {
        m_frame->queueReport(Report::title, text, {});
    }
}

void CStatusReporter::setStatusText2(const wxString& text) const
{
    if (m_frame) {
        m_frame->queueReport(Report::text2, text, {});
    }
}

// Without a frame the work can never be aborted.
bool CStatusReporter::isAborted() const
{
    return m_frame && m_frame->isAborted();
}

// Takes over the thread. After true it may already have finished and deleted itself, so the caller
// must not use the pointer again. A thread that failed to start never reaches that self-deletion
// and is deleted here.
bool startWorker(wxThread* thread)
{
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        return false;
    }
    return true;
}

CLoadStateThread::CLoadStateThread(const orvo::P<ISettingsReader>& reader,
                                   const orvo::P<CStateResultSignal>& result)
    : wxThread(wxTHREAD_DETACHED), m_reader(reader), m_result(result)
{
    m_result->setText(wxString());
}

CLoadStateThread::~CLoadStateThread() = default;

wxThread::ExitCode CLoadStateThread::Entry()
{
    // Nothing leaves: a refusal and every error end as one text.
    m_result->setText(readProjectReportingFailure(*m_reader));
    m_result->setDone();
    return nullptr;
}

CSaveStateThread::CSaveStateThread(std::vector<std::function<void()>> steps,
                                   std::function<wxString()> documentText, const CStatusReporter& status,
                                   const orvo::P<CStateResultSignal>& result)
    : wxThread(wxTHREAD_DETACHED), m_steps(std::move(steps)), m_documentText(std::move(documentText)),
      m_status(status), m_result(result)
{
}

CSaveStateThread::~CSaveStateThread() = default;

wxThread::ExitCode CSaveStateThread::Entry()
{
    // Progress 1 comes before the first step and 7 after the document text. Five steps report 2,
    // 3, 4, 5 and 6; a sixth would report 6 again, because the cap keeps 7 for the finished text.
    constexpr int kSteps = 7;
    try {
        m_status.setProgress(1, kSteps);
        int done = 1;
        for (const auto& step : m_steps) {
            step();
            m_status.setProgress(std::min(++done, kSteps - 1), kSteps);
        }
        m_result->setText(m_documentText());
        m_status.setProgress(kSteps, kSteps);
    } catch (const CError& error) {
        m_result->setError(error);
    } catch (...) {
        m_result->setError(CError(kUnknownErrorKind, "unknown exception while saving projectxml"));
    }
    // Reached after success and after both kinds of failure; without it the waiting GUI thread
    // would never go on.
    m_result->setDone();
    return nullptr;
}

CFileAddResult::CFileAddResult() : m_doneSignal(orvo::createSignal()) {}

CFileAddResult::~CFileAddResult() = default;

// The file names and extensions are copied, but the adder is held by reference and the progress
// object by plain pointer. Both must live until the done signal is set.
CFileAddThread::CFileAddThread(IFileAdder& adder, const CStatusReporter& status,
                               vantel::IDecoderProgress* progress, const wxArrayString& pictureExtensions,
                               const wxArrayString& videoExtensions, double pictureDuration,
                               const wxArrayString& files, double startTime,
                               const orvo::P<CFileAddResult>& result)
    : wxThread(wxTHREAD_DETACHED), m_adder(adder), m_status(status), m_progress(progress),
      m_pictureExtensions(pictureExtensions), m_videoExtensions(videoExtensions),
      m_pictureDuration(pictureDuration), m_files(files), m_startTime(startTime), m_result(result)
{
}

CFileAddThread::~CFileAddThread() = default;

wxThread::ExitCode CFileAddThread::Entry()
{
    wxCriticalSectionLocker lock(m_lock);
    const int count = int(m_files.size());
    // An abort takes effect between files: those already added stay, and those not reached are not
    // listed as failed.
    for (int i = 0; i < count && !m_status.isAborted(); ++i) {
        const wxString name = wxFileName(m_files[i]).GetFullName();
        // Reports the files finished so far, so the first of four shows 0 of 4 and the last 3 of
        // 4.
        m_status.setProgress(i, count);
        m_status.setStatusTitle(localized("halv.openfiles.statustext", "Opening files..."));
        m_status.setStatusText2(name);
        if (m_status.isAborted()) {
            break;
        }
        bool added = false;
        try {
            // Each file starts 0.001 after the one before, which keeps the given order when sorted
            // by time: from 10.0, the third file gets 10.002.
            added = m_adder.addFile(m_files[i], m_pictureExtensions, m_videoExtensions, m_pictureDuration,
                                    m_startTime + i * 0.001, m_progress);
        } catch (...) {
            // An exception counts as a failure of this file only, and the loop goes on.
            added = false;
        }
        if (!added) {
            m_result->m_failed.Add(name);
        }
    }
    // Set after the last write to m_failed, which the waiting thread then reads without a lock.
    m_result->m_doneSignal->set();
    return nullptr;
}

wxString fileAddFailureMessage(const wxArrayString& failedFiles)
{
    wxString message =
        localized("halv.openfiles.error.message",
                  "Folowing files couldn't be opened. Either no codec is installed or the file "
                  "is erroneous.\n\n");
    for (const wxString& name : failedFiles) {
        message += name + "\n";
    }
    return message;
}

void showFileAddFailures(wxWindow* parent, const wxArrayString& failedFiles)
{
    if (failedFiles.empty()) {
        return;
    }
    wxMessageBox(fileAddFailureMessage(failedFiles),
                 localized("halv.openfiles.error.title", "Error while opening"), wxOK | wxICON_INFORMATION,
                 parent);
}

} // namespace halv
