#pragma once

// Helpers of the wx test programs (header only; include it from programs
// that link wx): letting the toolkit work for a while, keeping what a window
// shows as a PNG, and answering message boxes through wx's modal-dialog hook
// while keeping what they said (other modal dialogs are shown as usual).

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <deque>
#include <vector>

namespace testsupport {

inline void letToolkitWork(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

// The window's client area as PNG under the folder (made when missing).
inline void saveScreenshot(wxWindow* window, const wxString& folder, const char* name)
{
    letToolkitWork();
    wxClientDC screen(window);
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(shot.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG));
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
