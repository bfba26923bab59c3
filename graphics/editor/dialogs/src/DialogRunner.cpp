/*
 * Routes modal windows, file choice, text input and messages through one replaceable runner before
 * falling back to the wx dialogs. runModal, chooseFile, getTextFromUser and showMessage ask
 * g_runner first; wxID_NONE or an empty optional means that the runner declines and the real
 * dialog opens. The base class methods decline, so a runner overrides just the calls it wants to
 * answer.
 */
#include "graphics/components/DialogRunner.h"

#include "graphics/components/ModalFrame.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace graphics::components {

namespace {

IDialogRunner* g_runner = nullptr;

} // namespace

int IDialogRunner::runModal(wxTopLevelWindow*)
{
    return wxID_NONE;
}

std::optional<wxString> IDialogRunner::chooseFile(wxWindow*, const wxString&, const wxString&,
                                                  const wxString&, long)
{
    return std::nullopt;
}

std::optional<wxString> IDialogRunner::getTextFromUser(wxWindow*, const wxString&, const wxString&,
                                                       const wxString&)
{
    return std::nullopt;
}

std::optional<int> IDialogRunner::showMessage(wxWindow*, const wxString&, const wxString&, long)
{
    return std::nullopt;
}

// Takes no ownership: the runner must live as long as it is installed, and the returned one lets
// the caller restore it. Null switches back to the real dialogs.
IDialogRunner* setDialogRunner(IDialogRunner* runner)
{
    IDialogRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

IDialogRunner* getDialogRunner()
{
    return g_runner;
}

bool isLoopRunning(const wxEventLoopBase* loop)
{
    // wx keeps IsInsideRun protected.
    struct Peek : wxEventLoopBase {
        // Naming the protected member through Peek satisfies the access check, yet the pointer
        // works on a plain wxEventLoopBase, so no cast is needed.
        static bool insideRun(const wxEventLoopBase* of) { return (of->*(&Peek::IsInsideRun))(); }
    };
    return loop && Peek::insideRun(loop);
}

int runModal(wxTopLevelWindow* window)
{
    if (!window) {
        return wxID_CANCEL;
    }
    if (g_runner) {
        const int answer = g_runner->runModal(window);
        if (answer != wxID_NONE) {
            return answer;
        }
    }
    if (auto* dialog = dynamic_cast<wxDialog*>(window)) {
        return dialog->ShowModal();
    }
    if (auto* frame = dynamic_cast<CModalFrame*>(window)) {
        return frame->ShowModal();
    }
    return wxID_CANCEL;
}

wxString chooseFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                    long style)
{
    if (g_runner) {
        // An optional that holds an empty string is an answer too and stands for a cancelled
        // choice.
        if (std::optional<wxString> answer = g_runner->chooseFile(parent, title, wildcard, folder, style)) {
            return *answer;
        }
    }
    wxFileDialog dialog(parent, title, wxString(), wxString(), wildcard, style);
    dialog.CentreOnParent(wxBOTH);
    dialog.SetDirectory(folder);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString getTextFromUser(wxWindow* parent, const wxString& message, const wxString& caption,
                         const wxString& value)
{
    if (g_runner) {
        if (std::optional<wxString> answer = g_runner->getTextFromUser(parent, message, caption, value)) {
            return *answer;
        }
    }
    return wxGetTextFromUser(message, caption, value, parent, wxDefaultCoord, wxDefaultCoord, true);
}

int showMessage(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    if (g_runner) {
        if (std::optional<int> answer = g_runner->showMessage(parent, message, caption, style)) {
            return *answer;
        }
    }
    // The result is a wxMessageBox value such as wxYES or wxOK, not a wxID_ code, and a runner's
    // answer has to match.
    return wxMessageBox(message, caption, style, parent);
}

CDestroyOnExit::~CDestroyOnExit()
{
    // Destroy lets wx put off deleting a top-level window until its pending events are handled.
    if (m_window) {
        m_window->Destroy();
    }
}

} // namespace graphics::components
