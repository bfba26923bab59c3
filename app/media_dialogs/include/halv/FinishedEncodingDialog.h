#pragma once

// Offered after a successful encode: play the file, open its folder, start
// a new project or open another one, as a grid of large bitmap buttons.

#include <wx/dialog.h>

#include <vector>

namespace halv {

class CFinishedEncodingDialog : public wxDialog {
public:
    // Choices of the buttons.
    enum Choice {
        kNone = 0,
        kNewProject = 1,
        kOpenProject = 2,
        kOpenFolder = 3,
        kPlayFile = 4,
        kOpenBrowser = 5
    };

    // The browser button exists only for a non-empty address.
    CFinishedEncodingDialog(wxWindow* parent, const wxString& uploadedAddress);

    // Runs modally: the pressed button's choice, 0 when closed.
    int getChoice();

    // The button ids in the order they were made.
    const std::vector<int>& getButtonIds() const { return m_buttonIds; }

private:
    void onChoice(wxCommandEvent& event);
    void onCloseButton(wxCommandEvent& event);

    int m_choice = kNone;
    std::vector<int> m_buttonIds;
};

} // namespace halv
