#pragma once

// The small progress window of long work that runs on a worker while the
// GUI thread keeps dispatching events: a gauge with a label, two status
// lines, an animation and Abort. The user cannot close it; Abort disables
// itself and sets a flag that a worker may read. GUI thread, except
// isAborted.

#include "halv/ProjectThreads.h"
#include "orvo/SmartPointers.h"

#include <wx/frame.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

class wxButton;
class wxGauge;
class wxStaticText;

namespace orvo::win32 {
class CTaskbarList;
}
namespace graphics::components {
class CAnimationControl;
}

namespace halv {

class CStatusFrame : public wxFrame {
public:
    // Loads "halv.StatusFrame" and plays the skin animation of that name.
    CStatusFrame(wxWindow* parent, const wxString& animationName);
    ~CStatusFrame() override;

    // Total below 1: the gauge pulses and the label is empty.
    void setProgress(std::int32_t current, std::int32_t total);
    // Set, then the pending events are dispatched.
    void setStatusTitle(const wxString& text);
    void setStatusText2(const wxString& text);
    void setProgressLabelHidden(bool hidden) { m_progressLabelHidden = hidden; }
    // Any thread.
    bool isAborted() const { return m_abortRequested.load(); }

    graphics::components::CAnimationControl* getAnimationControl() const { return m_animation; }

    // How often a window operation of a status frame ran off the GUI thread
    // (a check for the tests; always 0 in a sound program).
    static int getOffGuiThreadCalls();

protected:
    wxStaticText* getStatusText3() const { return m_statusText3; }

private:
    friend class CStatusReporter;
    // Any thread: keeps the report as the newest of its kind and posts one
    // event for all that wait; the GUI thread applies them in onReport
    // (progress, then title, then the second line).
    void queueReport(CStatusReporter::Report kind, const wxString& text, std::pair<int, int> values);
    void onReport(wxThreadEvent& event);
    void checkGuiThread() const;
    void onAbort(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    struct PendingReports {
        std::optional<std::pair<int, int>> progress;
        std::optional<wxString> title;
        std::optional<wxString> text2;
    };
    std::mutex m_reportLock;
    PendingReports m_pendingReports;
    bool m_reportPosted = false;

    std::atomic<bool> m_abortRequested{false};
    bool m_progressLabelHidden = false;
    orvo::P<orvo::win32::CTaskbarList> m_taskbar;
    wxGauge* m_progressBar = nullptr;
    wxStaticText* m_progressLabel = nullptr;
    wxStaticText* m_statusText2 = nullptr;
    wxStaticText* m_statusText3 = nullptr;
    wxButton* m_abortButton = nullptr;
    wxWindow* m_layoutPanel = nullptr;
    graphics::components::CAnimationControl* m_animation = nullptr;
};

} // namespace halv
