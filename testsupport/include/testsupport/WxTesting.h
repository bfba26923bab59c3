#pragma once

// Helpers of the wx test programs (header only; include it from programs
// that link wx): letting the toolkit work for a while, grabbing what a window
// shows and keeping it as a PNG, and answering message boxes through wx's
// modal-dialog hook while keeping what they said (other modal dialogs are
// shown as usual).

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

inline void letToolkitWork(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Lets the toolkit work until the condition holds; false once the time
// (milliseconds) has run out.
inline bool waitUntil(const std::function<bool()>& condition, long milliseconds = 30000)
{
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > milliseconds) {
            return false;
        }
        letToolkitWork(1);
    }
    return true;
}

// A click on the window's child of that name, as its button sends it.
inline void clickNamed(wxWindow* window, const char* name)
{
    wxWindow* button = window->FindWindow(name);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The window's client area as the display shows it, once the toolkit has
// drawn what is pending.
inline wxImage grabWindow(wxWindow* window)
{
    window->Refresh();
    window->Update();
    letToolkitWork(5);
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0) {
        return wxImage();
    }
    wxClientDC screen(window);
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.ConvertToImage();
}

// The window's client area as PNG under the folder (made when missing).
inline void saveScreenshot(wxWindow* window, const wxString& folder, const char* name)
{
    letToolkitWork();
    const wxImage shot = grabWindow(window);
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG));
}

// The build's test-output folder for screenshots, made when missing
// (velmora_wx_test_main).
wxString testOutputFolder();

// The grab as <test-output folder>/<name> (PNG); the path, or an empty text
// when it could not be written (velmora_wx_test_main).
inline wxString saveWindowGrab(wxWindow* window, const wxString& name)
{
    const wxImage shot = grabWindow(window);
    const wxString path = testOutputFolder() + "/" + name;
    if (!shot.IsOk() || !shot.SaveFile(path, wxBITMAP_TYPE_PNG)) {
        return wxString();
    }
    return path;
}

struct ShownMessage {
    wxString message;
    wxString caption;
    long style = 0;
};

class ModalAnswers : public wxModalDialogHook {
public:
    // Message boxes without a queued answer get this one.
    explicit ModalAnswers(int defaultAnswer = wxID_OK) : m_default(defaultAnswer) { Register(); }
    ~ModalAnswers() override { Unregister(); }

    void answer(int id) { m_answers.push_back(id); }
    const std::vector<ShownMessage>& shown() const { return m_shown; }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        m_shown.push_back({box->GetMessage(), box->GetTitle(), box->GetMessageDialogStyle()});
        if (m_answers.empty())
            return m_default;
        const int id = m_answers.front();
        m_answers.pop_front();
        return id;
    }
    void Exit(wxDialog*) override {}

private:
    int m_default;
    std::deque<int> m_answers;
    std::vector<ShownMessage> m_shown;
};

} // namespace testsupport
