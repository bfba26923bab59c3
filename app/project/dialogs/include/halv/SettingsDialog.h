#pragma once

// The program-wide settings dialog: default length and fade length of new
// graphic elements, the preview's safe-zone frame, the autosave interval and
// the graphics hardware support. It edits only the application object's
// settings, and only when closed with OK. GUI thread; one use per object.

#include <wx/dialog.h>

class wxScrollEvent;
class wxUpdateUIEvent;

namespace halv {

class CSettingsDialog : public wxDialog {
public:
    // Loads "halv.SettingsDialog" under the parent and labels it; a missing
    // resource or control throws halv::CError kind 4.
    explicit CSettingsDialog(wxWindow* parent);
    ~CSettingsDialog() override;

    // Shows the application's values and runs modally. True when closed with
    // OK; the values are then stored (a changed hardware setting first shows
    // the restart notice). Any other end stores nothing.
    bool run();

private:
    void initSliders();
    void showSliderValues();
    void onOkButton(wxCommandEvent& event);
    void onAbortButton(wxCommandEvent& event);
    void onHelpButton(wxCommandEvent& event);
    void onUpdateAutosaveControls(wxUpdateUIEvent& event);
    void onDurationSlider(wxScrollEvent& event);
    void onFadeSlider(wxScrollEvent& event);
    void onPictureSlider(wxScrollEvent& event);
};

} // namespace halv
