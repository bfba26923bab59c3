/*
 * Shows the progress of a worker and passes the user's wish to abort back to it. Reports from
 * other threads meet in m_pendingReports under m_reportLock, and a posted event lets the GUI
 * thread take them out and apply them in onReport. The abort flag goes the other way as an atomic,
 * without a lock. The public setters change windows directly and belong on the GUI thread; calls
 * from elsewhere are counted, not stopped.
 */
#include "halv/StatusFrame.h"

#include "halv/ProjectThreads.h"

#include "graphics/animation/Animation.h"
#include "graphics/components/AnimationControl.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "orvo/win32/CTaskbarList.h"
#include "wxutil/GuiThread.h"
#include "wxutil/StringLocalizer.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <atomic>

namespace halv {

namespace {

// Atomic because the calls it counts come from other threads.
std::atomic<int> s_offGuiThreadCalls{0};

// Finds a named child of the wanted type. dynamic_cast gives null both for a missing window and
// for one of another type, so both end in the same error and the members set from it are never
// null.
template <class T> T* control(wxWindow* parent, const char* name)
{
    T* found = dynamic_cast<T*>(parent->FindWindow(name));
    if (!found) {
        throw CError(CError::kMissingResource, wxString("missing resource \"") + name + "\"");
    }
    return found;
}

} // namespace

CStatusFrame::CStatusFrame(wxWindow* parent, const wxString& animationName)
{
    // Fills this still uncreated frame from the resource, so nothing may use it as a window before
    // this call succeeds.
    if (!wxXmlResource::Get()->LoadFrame(this, parent, "halv.StatusFrame")) {
        throw CError(CError::kMissingResource, "missing resource \"halv.StatusFrame\"");
    }
    m_progressBar = control<wxGauge>(this, "ProgressBar");
    m_progressLabel = control<wxStaticText>(this, "ProgressLabel");
    m_statusText2 = control<wxStaticText>(this, "StatusText2");
    m_statusText3 = control<wxStaticText>(this, "StatusText3");
    m_abortButton = control<wxButton>(this, "AbortButton");
    m_layoutPanel = control<wxPanel>(this, "m_panel33");
    auto* animationPanel = control<wxPanel>(this, "AnimationPanel");

    m_animation = new graphics::components::CAnimationControl(animationPanel);
    // The resource may define the panel without a sizer, and the next statement needs one.
    if (!animationPanel->GetSizer()) {
        animationPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    animationPanel->GetSizer()->Add(m_animation, 1, wxEXPAND | wxALL, 5);
    m_animation->SetMinSize(wxSize(200, 40));
    m_animation->setAnimation(getSkinManager()->getAnimation(animationName, 100));
    m_animation->setPreferredSize(wxSize(200, 40));
    m_animation->setRepeat(true);
    m_animation->start();

    m_progressLabel->SetLabel(wxString());
    m_statusText2->SetLabel(wxString());
    m_statusText3->SetLabel(wxString());

    m_abortButton->Bind(wxEVT_BUTTON, &CStatusFrame::onAbort, this);
    Bind(EVT_STATUS_REPORT, &CStatusFrame::onReport, this);
    Bind(wxEVT_CLOSE_WINDOW, &CStatusFrame::onClose, this);

    // Fits its content (GTK themes differ) and sits centred on the parent;
    // the window manager places it (no global positions under Wayland).
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
    }
    const wxSize size = GetSize();
    // The fitted size is only ever enlarged: 350 by 300 becomes 400 by 300.
    SetSize(std::max(size.x, 400), std::max(size.y, 280));
    if (parent) {
        CentreOnParent();
    }
    // The taskbar progress belongs to the application's top window, not to this frame. The handle
    // is null when there is no application or no top window.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    m_taskbar = orvo::createObject<orvo::win32::CTaskbarList>(
        static_cast<winapi::HWND>(top ? static_cast<void*>(top->GetHandle()) : nullptr));
    Layout();
}

CStatusFrame::~CStatusFrame() = default;

int CStatusFrame::getOffGuiThreadCalls()
{
    return s_offGuiThreadCalls.load();
}

void CStatusFrame::checkGuiThread() const
{
    if (!wxutil::isGuiThread()) {
        ++s_offGuiThreadCalls;
    }
}

void CStatusFrame::queueReport(CStatusReporter::Report kind, const wxString& text, std::pair<int, int> values)
{
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        switch (kind) {
        case CStatusReporter::Report::progress:
            m_pendingReports.progress = values;
            break;
        // Deep copies: the worker's strings stay its own.
        case CStatusReporter::Report::title:
            m_pendingReports.title = text.Clone();
            break;
        case CStatusReporter::Report::text2:
            m_pendingReports.text2 = text.Clone();
            break;
        }
        // An event is already on its way and will pick up the value just stored. Titles A, B and C
        // queued before the GUI thread gets to run cost one event and show only C.
        if (m_reportPosted) {
            return;
        }
        m_reportPosted = true;
    }
    // Posted after the lock is released; the event queue takes ownership of the event.
    wxQueueEvent(this, new wxThreadEvent(EVT_STATUS_REPORT));
}

void CStatusFrame::onReport(wxThreadEvent&)
{
    PendingReports reports;
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        // Takes all waiting reports at once and holds the lock only briefly, so a worker is not
        // blocked while windows are updated. The flag is reset under the same lock, so a report
        // that comes later posts a new event.
        std::swap(reports, m_pendingReports);
        m_reportPosted = false;
    }
    if (reports.progress) {
        setProgress(reports.progress->first, reports.progress->second);
    }
    // Without the dispatch of the setters: this runs inside it already.
    if (reports.title && *reports.title != GetTitle()) {
        SetTitle(*reports.title);
    }
    // An unchanged text is not set again, which saves a needless repaint.
    if (reports.text2 && *reports.text2 != m_statusText2->GetLabel()) {
        m_statusText2->SetLabel(*reports.text2);
    }
}

void CStatusFrame::setProgress(std::int32_t current, std::int32_t total)
{
    checkGuiThread();
    if (total < 1) {
        m_progressBar->Pulse();
        m_progressLabel->SetLabel(wxString());
    } else {
        m_progressBar->SetRange(total);
        // Keeps the value inside the gauge's range, whatever the worker reported.
        m_progressBar->SetValue(std::clamp(current, 0, total));
        // The factor 100.0 makes this a floating-point division, cut to a whole number: 1 of 7
        // gives 14.
        const int percent = int(current * 100.0 / total);
        if (m_progressLabelHidden) {
            m_progressLabel->SetLabel(wxString());
        } else {
            m_taskbar->setProgress(std::uint64_t(std::max(current, 0)), std::uint64_t(total));
            wxString text =
                wxutil::localizeToWxString(orvo::String("halv.CStatusFrame.progresslabel"),
                                           orvo::String("%CURRENTFILE% of %FILECOUNT% (%PERCENTDONE%%)"));
            text.Replace("%CURRENTFILE%", wxString::Format("%d", current));
            text.Replace("%FILECOUNT%", wxString::Format("%d", total));
            // The placeholder ends at the first of the two percent signs, so the second stays as
            // text: "1 of 7 (14%)".
            text.Replace("%PERCENTDONE%", wxString::Format("%d", percent));
            m_progressLabel->SetLabel(text);
        }
    }
    // The new text may have another width, so the surrounding layout is computed again.
    m_progressLabel->GetParent()->Layout();
    m_layoutPanel->Layout();
}

// The dispatch may run other handlers, onAbort among them, before this returns.
void CStatusFrame::setStatusTitle(const wxString& text)
{
    checkGuiThread();
    SetTitle(text);
    dispatchPendingEvents();
}

void CStatusFrame::setStatusText2(const wxString& text)
{
    checkGuiThread();
    m_statusText2->SetLabel(text);
    dispatchPendingEvents();
}

// The request is never taken back during the frame's life, so the button stays disabled. The
// worker sees the flag the next time it asks isAborted.
void CStatusFrame::onAbort(wxCommandEvent&)
{
    m_abortButton->Disable();
    m_abortRequested = true;
}

void CStatusFrame::onClose(wxCloseEvent& event)
{
    // A close that can be refused is refused, which keeps the frame alive while a worker reports
    // to it. A forced close goes on to the default handler, which destroys the frame.
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

} // namespace halv
