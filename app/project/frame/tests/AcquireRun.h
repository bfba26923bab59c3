// The acquire-image dialog run for real from the main window's editor
// panel: `script` runs inside its modal loop once it is on screen and that
// loop runs; the file
// dialog answers `file`, the address dialog `address`, messages OK (kept in
// `messages`).
#pragma once

#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/DialogRunner.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

namespace projecttest {

class AcquireRun : public graphics::components::IDialogRunner {
public:
    AcquireRun() : m_previous(graphics::components::setDialogRunner(this))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // Only from the dialog's own modal loop: the timer also fires
            // inside toolkit waits while the dialog is being shown (the
            // clipboard's update-UI query), before that loop runs.
            const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            const bool modalLoopRuns = loop != m_outerLoop && graphics::components::isLoopRunning(loop);
            if (m_window && m_window->IsShownOnScreen() && modalLoopRuns && !ran) {
                m_timer.Stop();
                ran = true;
                testsupport::letToolkitWork(10);
                script(static_cast<graphics::components::CAcquireImageDialog*>(m_window));
            }
        });
    }
    ~AcquireRun() override { graphics::components::setDialogRunner(m_previous); }

    int runModal(wxTopLevelWindow* window) override
    {
        if (auto* enter = dynamic_cast<graphics::components::CEnterURLDialog*>(window)) {
            enter->getAddressText()->SetValue(address);
            return address.empty() ? wxID_CANCEL : wxID_OK;
        }
        if (!dynamic_cast<graphics::components::CAcquireImageDialog*>(window)) {
            return wxID_CANCEL;
        }
        m_window = window;
        m_outerLoop = wxEventLoopBase::GetActive();
        ran = false;
        m_timer.Start(50);
        return wxID_NONE;
    }
    std::optional<wxString> chooseFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                                       long) override
    {
        return file;
    }
    std::optional<int> showMessage(wxWindow*, const wxString& text, const wxString& caption, long) override
    {
        messages.push_back(caption + ": " + text);
        return wxOK;
    }

    wxString file;
    wxString address;
    std::vector<wxString> messages;
    std::function<void(graphics::components::CAcquireImageDialog*)> script;
    bool ran = false;

private:
    IDialogRunner* m_previous;
    wxTimer m_timer;
    wxTopLevelWindow* m_window = nullptr;
    const wxEventLoopBase* m_outerLoop = nullptr;
};

inline void press(wxWindow* dialog, const char* name)
{
    wxWindow* button = dialog->FindWindow(name);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    testsupport::letToolkitWork(3);
}

} // namespace projecttest
