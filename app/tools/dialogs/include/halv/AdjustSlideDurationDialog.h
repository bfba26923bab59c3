#pragma once

// The slide duration dialog (XRC "halv.AdjustSlideDurationDialog"): picture
// and transition durations by hand or adapted to the music, the default or
// random transitions with a preview, the default Ken Burns effect, fading
// and the picture background. GUI thread.

#include "orvo/SmartPointers.h"
#include "vantel/wx/preview/PreviewPanel.h"

#include <wx/colour.h>
#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <vector>

class wxBitmap;
class wxCheckBox;
class wxListBox;
class wxSlider;
class wxTextCtrl;

namespace vantel::wx::preview {
class CwxOverlayPreviewPanel;
}

namespace halv {

class CAnimationItem;
class CMusicManager;
class CPluginItem;
class CSlideDuration;

class CAdjustSlideDurationDialog : public wxDialog, public vantel::wx::preview::IOverlayPainterListener {
public:
    // Runs the show's music dialog with this dialog as parent; true when the
    // music changed. The main frame gives one; without it the music question
    // is an information message.
    using MusicSelection = std::function<bool(wxWindow* parent)>;

    // `musicLength` counts when no list is given (-1 otherwise).
    CAdjustSlideDurationDialog(wxWindow* parent, const orvo::P<CMusicManager>& music, double musicLength,
                               std::int32_t pictureCount);
    ~CAdjustSlideDurationDialog() override;

    void setMusicSelection(MusicSelection selection) { m_musicSelection = std::move(selection); }
    // Fills the dialog from the settings on the notebook page and runs it
    // modally; on OK writes everything back (and the application's last
    // choices). Whether OK was pressed. The caller destroys the dialog.
    bool setSlideDuration(const orvo::P<CSlideDuration>& settings, int page);

    double getMusicLength() const { return m_musicLength; }
    // The automatic lengths for the controls' values, shown in their labels.
    void updateAutomaticDurations();
    // Loop count 1 to 500, else the error message; false then.
    bool validateLoopCount();
    // Selects the plug-in's row (none or the random animation: random on).
    void selectTransition(const orvo::P<CPluginItem>& transition);
    orvo::P<CPluginItem> getSelectedTransition();
    const std::vector<orvo::P<CAnimationItem>>& getRandomTransitions() const { return m_randomTransitions; }
    vantel::wx::preview::CwxOverlayPreviewPanel* getPreview() const { return m_preview; }

    void paint(wxDC& dc, const wxRect& rect, bool fromPaintHandler) override;

private:
    void fillTransitionList();
    void enableDurationControls(bool manual);
    void updateColorImage();
    void showPreview(const orvo::P<CPluginItem>& transition);
    void onOk(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void onLoopCountText(wxCommandEvent& event);
    void onCheckBoxAutoLength(wxCommandEvent& event);
    void onRandomTransitionCheckbox(wxCommandEvent& event);
    void onSelectRandomTransitionButton(wxCommandEvent& event);
    void onSelectColorButton(wxCommandEvent& event);
    void onTransitionSelected(wxCommandEvent& event);
    void switchAutomaticOn();
    void refuseAutomatic(wxCommandEvent& event);

    orvo::P<CSlideDuration> m_settings;
    orvo::P<CMusicManager> m_music;
    float m_musicLength;
    std::int32_t m_pictureCount;
    double m_pictureDuration = 0;
    double m_transitionDuration = 0;
    double m_proportion = 0;
    bool m_automatic = false;
    std::int32_t m_loopCount = 1;
    wxColour m_backgroundColour = *wxBLACK;
    std::vector<orvo::P<CAnimationItem>> m_randomTransitions;
    std::vector<orvo::P<CPluginItem>> m_rows;
    const wxBitmap* m_overlayIcon = nullptr;
    vantel::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    MusicSelection m_musicSelection;
};

} // namespace halv
