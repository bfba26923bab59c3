#pragma once

// The one way the element dialogs and the editor's commands ask the user:
// modal runs of dialogs and modal frames, the open-file dialog, the text
// prompt and the message box. A runner installed with setDialogRunner may
// answer any of them without a window loop (tests, hosts that answer from
// elsewhere); what it leaves unanswered runs for real. GUI thread only.

#include <wx/string.h>

#include <optional>

class wxEventLoopBase;
class wxTopLevelWindow;
class wxWindow;

namespace graphics::components {

class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    // The end code of a modal run of the window; wxID_NONE runs it.
    virtual int runModal(wxTopLevelWindow* window);
    // The chosen path, an empty text for Cancel; none shows the dialog.
    virtual std::optional<wxString> chooseFile(wxWindow* parent, const wxString& title,
                                               const wxString& wildcard, const wxString& folder, long style);
    // The answer, an empty text for Cancel; none shows the prompt.
    virtual std::optional<wxString> getTextFromUser(wxWindow* parent, const wxString& message,
                                                    const wxString& caption, const wxString& value);
    // The button pressed; none shows the box.
    virtual std::optional<int> showMessage(wxWindow* parent, const wxString& message, const wxString& caption,
                                           long style);
};

// Not owned; null puts the real dialogs back. Returns the previous one.
IDialogRunner* setDialogRunner(IDialogRunner* runner);
IDialogRunner* getDialogRunner();

// Whether the loop is inside its Run: a loop made current only for a toolkit
// wait (the clipboard's) is active but runs nothing, so neither EndModal nor
// DispatchTimeout reaches a modal loop through it. False for null.
bool isLoopRunning(const wxEventLoopBase* loop);

// A wxDialog's or a CModalFrame's modal run: its end code.
int runModal(wxTopLevelWindow* window);
// A wxFileDialog centred on the parent and opened in the folder: the chosen
// path, empty when cancelled.
wxString chooseFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                    long style);
// wxGetTextFromUser centred on the parent: empty for Cancel.
wxString getTextFromUser(wxWindow* parent, const wxString& message, const wxString& caption,
                         const wxString& value);
// wxMessageBox.
int showMessage(wxWindow* parent, const wxString& message, const wxString& caption, long style);

// Ends a dialog or frame with Destroy when the scope ends, however it ends.
class CDestroyOnExit {
public:
    explicit CDestroyOnExit(wxWindow* window) : m_window(window) {}
    ~CDestroyOnExit();
    CDestroyOnExit(const CDestroyOnExit&) = delete;
    CDestroyOnExit& operator=(const CDestroyOnExit&) = delete;

private:
    wxWindow* m_window;
};

} // namespace graphics::components
