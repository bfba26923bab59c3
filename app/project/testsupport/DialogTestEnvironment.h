// What the project dialogs' tests share: the application object over the
// built data tree in a private environment, and small drivers for modal
// windows.
#pragma once

#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "testsupport/WxTesting.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/modalhook.h>

#include <functional>
#include <string>

class wxWindow;

namespace projecttest {

// The environment's private folder (HOME, TMPDIR and the registry are below
// it).
std::string root();

// Runs a script inside the modal run of the first dialog of type T that is
// shown; a script that does not end the run is followed by `fallback`
// (EndModal). Other dialogs are shown as usual.
template <class T> class DriveWhenModal : public wxModalDialogHook {
public:
    DriveWhenModal(std::function<void(T*)> script, int fallback = wxID_CANCEL)
        : m_script(std::move(script)), m_fallback(fallback)
    {
        Register();
    }
    ~DriveWhenModal() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* target = dynamic_cast<T*>(dialog);
        if (!target || m_used) {
            return wxID_NONE;
        }
        m_used = true;
        target->CallAfter([this, target] {
            m_script(target);
            if (target->IsModal()) {
                target->EndModal(m_fallback);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(T*)> m_script;
    int m_fallback;
    bool m_used = false;
};

// A main frame of the class as the start routine makes it: the footer's
// window classes registered, its menu bar, shown with the stored layout,
// the toolkit let work.
template <class Frame> Frame* showMainFrame(const wxSize& minimum = wxSize(1000, 720))
{
    halv::registerHalvernWindowClasses();
    auto* frame = new Frame(nullptr);
    frame->SetMinSize(minimum);
    frame->initMenuBar();
    frame->Show();
    frame->restoreWindowLayout();
    testsupport::letToolkitWork(5);
    return frame;
}

// Answers the application's file dialogs while it lives; the derived class
// gives the answers.
class FileDialogAnswers : public halv::IAlternativeFileDialog {
public:
    FileDialogAnswers() { halv::getApp()->setAlternativeFileDialog(this); }
    ~FileDialogAnswers() override { halv::getApp()->setAlternativeFileDialog(nullptr); }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;
};

// Answers every open-file dialog with one path.
class OneFileAnswer : public FileDialogAnswers {
public:
    wxArrayString showOpenFileDialog(wxWindow*, const wxString&, const wxString&, const wxString&, bool, int,
                                     const wxString&) override
    {
        return wxArrayString(1, &answer);
    }

    wxString answer;
};

// Whether the button may be pressed once the UI update has run.
inline bool enabled(wxButton* button)
{
    button->GetParent()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return button->IsEnabled();
}

// Sends a click of the button (or any control with that id) under the window.
void click(wxWindow* parent, const char* name);
void click(wxWindow* parent, int id);

} // namespace projecttest
