#pragma once

// What the element dialogs' tests share: the resources, a parent frame, a
// script run inside a modal loop, XTest clicks and typing, a recording help
// handler and a scripted dialog runner.

#include "graphics/GraphicsFunctions.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/HelpHandler.h"
#include "testsupport/WxTesting.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <optional>
#include <vector>

namespace dialogtests {

using namespace graphics;
using namespace graphics::components;

// Runs `script` once the window is on screen, from inside its modal loop.
class WhenShown {
public:
    WhenShown(wxTopLevelWindow* window, std::function<void()> script)
        : m_window(window), m_script(std::move(script))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!m_done && m_window->IsShownOnScreen()) {
                m_done = true;
                m_timer.Stop();
                testsupport::letToolkitWork(10);
                m_script();
            }
        });
        m_timer.Start(50);
    }
    bool ran() const { return m_done; }

private:
    wxTopLevelWindow* m_window;
    std::function<void()> m_script;
    wxTimer m_timer;
    bool m_done = false;
};

inline void clickOn(wxWindow* window)
{
    wxUIActionSimulator input;
    const wxRect rect = window->GetScreenRect();
    input.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    testsupport::letToolkitWork(5);
    input.MouseClick();
    testsupport::letToolkitWork(5);
}

// Gives the field the keyboard with the pointer over it, then types.
inline void typeInto(wxWindow* field, const char* text)
{
    wxUIActionSimulator input;
    const wxRect rect = field->GetScreenRect();
    input.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    testsupport::letToolkitWork(5);
    field->SetFocus();
    if (auto* entry = dynamic_cast<wxTextCtrl*>(field)) {
        entry->SelectAll();
    }
    testsupport::letToolkitWork(5);
    input.Text(text);
    testsupport::letToolkitWork(5);
}

struct Parent {
    Parent()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(20, 20), wxSize(700, 500));
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    ~Parent()
    {
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }
    wxFrame* frame;
};

// The number dialogs' texts come from the program's resource file.
inline void loadResources()
{
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(VELMORA_DATA_DIR "/skins/default/halv.xrc");
    }();
    ASSERT_TRUE(loaded);
}

// A help handler that records the topics asked for.
class RecordingHelp : public orvo::CObject, public IHelpHandler {
public:
    void showHelpTopic(const wxString& topic) override { topics.push_back(topic); }
    std::vector<wxString> topics;
};

// Answers the modal run with a script; records the messages.
struct ScriptRunner : IDialogRunner {
    ScriptRunner() : previous(setDialogRunner(this)) {}
    ~ScriptRunner() override { setDialogRunner(previous); }
    int runModal(wxTopLevelWindow* window) override { return modal ? modal(window) : int(wxID_NONE); }
    std::optional<int> showMessage(wxWindow*, const wxString& message, const wxString&, long) override
    {
        messages.push_back(message);
        return wxOK;
    }
    std::function<int(wxTopLevelWindow*)> modal;
    std::vector<wxString> messages;
    IDialogRunner* previous;
};

// The unit and the decimal mark the dialogs use, put back at the end.
struct Locale {
    Locale(int system, const char* separator)
    {
        detail::overrideMeasurementSystem(system);
        wxutil::detail::overrideLocaleDecimalSeparator(separator);
    }
    ~Locale()
    {
        detail::overrideMeasurementSystem(-1);
        wxutil::detail::overrideLocaleDecimalSeparator(wxString());
    }
};

} // namespace dialogtests
