#pragma once

// The worker threads of long project work (loading, saving, adding files)
// and the worker side of the status frame. Each worker is a detached
// wxThread made with new and started with startWorker; it deletes itself at
// the end of Entry, and no exception leaves Entry. Workers reach the status
// frame only through its report slots, which the GUI thread applies while it
// waits (waitDispatchingEvents); no window is touched off the GUI thread.

#include "halv/SettingsReader.h"
#include "halv/StateResultSignal.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <functional>
#include <vector>

class wxWindow;

namespace vantel {
class IDecoderProgress;
}

namespace halv {

class CStatusFrame;

// The worker's handle on a status frame (or on none): every report goes to
// the frame's slot of its kind, which the GUI thread applies (a burst of
// reports shows as its newest); the abort flag is read directly.
class CStatusReporter : public IProjectProgress {
public:
    enum class Report { progress, title, text2 };

    explicit CStatusReporter(CStatusFrame* frame = nullptr) : m_frame(frame) {}

    void setProgress(int current, int total) override;
    void setStatusTitle(const wxString& text) const;
    void setStatusText2(const wxString& text) const;
    bool isAborted() const;
    CStatusFrame* getFrame() const { return m_frame; }

private:
    CStatusFrame* m_frame;
};

wxDECLARE_EVENT(EVT_STATUS_REPORT, wxThreadEvent);

// Create and Run; a thread that cannot start is deleted and false returned.
bool startWorker(wxThread* thread);

// Reads the project on the load thread. Any failure, refused or thrown,
// becomes the result's text: "could not read the project xml" and the
// reason; no error is stored, so nothing reaches the program's top level.
// A successful read leaves the text empty.
class CLoadStateThread : public wxThread {
public:
    CLoadStateThread(const orvo::P<ISettingsReader>& reader, const orvo::P<CStateResultSignal>& result);
    ~CLoadStateThread() override;

protected:
    ExitCode Entry() override;

private:
    orvo::P<ISettingsReader> m_reader;
    orvo::P<CStateResultSignal> m_result;
};

// The project text of a save: the steps hand the track list and the music
// to the writers (progress 1 before them, 2 to 6 after each), `documentText`
// gives the result text (progress 7). A halv::CError is stored as it is,
// anything else as kind 16 "unknown exception while saving projectxml".
class CSaveStateThread : public wxThread {
public:
    static constexpr std::int32_t kUnknownErrorKind = 16;

    CSaveStateThread(std::vector<std::function<void()>> steps, std::function<wxString()> documentText,
                     const CStatusReporter& status, const orvo::P<CStateResultSignal>& result);
    ~CSaveStateThread() override;

protected:
    ExitCode Entry() override;

private:
    std::vector<std::function<void()>> m_steps;
    std::function<wxString()> m_documentText;
    CStatusReporter m_status;
    orvo::P<CStateResultSignal> m_result;
};

// What adds one file to the show: the main frame. Called on the file-add
// thread; it must not touch windows (it prepares, the GUI thread applies).
class IFileAdder {
public:
    virtual bool addFile(const wxString& file, const wxArrayString& pictureExtensions,
                         const wxArrayString& videoExtensions, double pictureDuration, double startTime,
                         vantel::IDecoderProgress* progress) = 0;

protected:
    ~IFileAdder() = default;
};

// The outcome of adding files: the names (with extension) of the files
// that could not be added, valid once the done signal is set.
class CFileAddResult : public orvo::CObject {
public:
    CFileAddResult();
    ~CFileAddResult() override;

    orvo::ISignal& getDoneSignal() const { return *m_doneSignal; }
    const wxArrayString& getFailedFiles() const { return m_failed; }

private:
    friend class CFileAddThread;
    orvo::P<orvo::ISignal> m_doneSignal;
    wxArrayString m_failed;
};

class CFileAddThread : public wxThread {
public:
    CFileAddThread(IFileAdder& adder, const CStatusReporter& status, vantel::IDecoderProgress* progress,
                   const wxArrayString& pictureExtensions, const wxArrayString& videoExtensions,
                   double pictureDuration, const wxArrayString& files, double startTime,
                   const orvo::P<CFileAddResult>& result);
    ~CFileAddThread() override;

protected:
    ExitCode Entry() override;

private:
    IFileAdder& m_adder;
    CStatusReporter m_status;
    vantel::IDecoderProgress* m_progress;
    wxArrayString m_pictureExtensions;
    wxArrayString m_videoExtensions;
    double m_pictureDuration;
    wxArrayString m_files;
    wxCriticalSection m_lock;
    double m_startTime;
    orvo::P<CFileAddResult> m_result;
};

// "Error while opening" naming each file, on the GUI thread after the wait;
// nothing when no file failed.
wxString fileAddFailureMessage(const wxArrayString& failedFiles);
void showFileAddFailures(wxWindow* parent, const wxArrayString& failedFiles);

} // namespace halv
