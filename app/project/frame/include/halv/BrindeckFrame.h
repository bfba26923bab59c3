#pragma once

// The slideshow program's main frame: makes the slideshow track list, the
// editor panel and the show's settings, fills the zoom steps and adds the
// slideshow commands to the editor frame. The project slots live in
// SlideshowHalvernFrameProject.cpp, the rest in BrindeckFrame.cpp.

#include "halv/SlideshowHalvernFrame.h"

namespace halv {

class CBrindeckFrame : public CSlideshowHalvernFrame {
public:
    explicit CBrindeckFrame(wxWindow* parent);
    ~CBrindeckFrame() override;

    // --- Frame slots

    void loadProject(const wxString& projectXml, bool showStatus) override;
    void saveProject(wxString& projectXml, bool showStatus) override;
    // "Brindeck project".
    wxString getProjectTypeText() const override;
    wxString getProjectExtension() const override;
    std::map<wxString, wxString> getProduceMenuText() const override;
    // Automatic lengths off, then the base.
    void newProject() override;
    void showTime(double time, bool select) override;
    // Pictures only.
    void getAllowedFileKinds(bool& videos, bool& pictures) const override;
    // Left and Right rotate the picture at the position; Up and Down do
    // nothing.
    void onArrowKey(int keyCode) override;
    orvo::P<ITracklistWriter> createTrackListWriter() override;
    CNewProjectWizardSlideshow* createNewProjectWizard(const wxArrayString& filters,
                                                       const wxString& wildcard) override;
    double computePictureDuration() override;
    double computeTransitionDuration() override;
    bool isGlobalFadeInOut() const override;
    void showAddPictureHint() override;
    bool editTitle() override;
    wxString getNewProjectQuestion() const override;
    bool addCredits() override;
    bool editCredits(CDynamicRowListBoxRowItem* entry) override;
    std::unique_ptr<wxBitmap> renderCreditsPreview(double time) override;
    void addFiles(double time) override;
    bool addFile(const wxFileName& file, const wxArrayString& pictureExtensions,
                 const wxArrayString& videoExtensions, double pictureDuration, double start,
                 vantel::IDecoderProgress* progress) override;
    void retimeTrackList() override;
    void updateWindowTitle() override;
    void getNoThemeTexts(wxString& caption, wxString& text) const override;

    // --- Listeners left to the concrete frame

    void onAdd(double time) override;
    void onEdit() override;
    void onResizeUpdate(CDynamicRowListBox* box, int rowIndex, int itemIndex, double& minimum,
                        double& maximum) override;

private:
    // Load's last steps: the stored settings into the show's settings.
    void applyProjectSettings(CSettingsReader& reader);

    // --- Concrete event table (searched first)

    void onMusic(wxCommandEvent& event);
    void onChangePictureDuration(wxCommandEvent& event);
    void onProperties(wxCommandEvent& event);
    void onEditMovie(wxCommandEvent& event);
    void onKenBurns(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);
    void onNew(wxCommandEvent& event);
    void onUpdateRotate(wxUpdateUIEvent& event);
    void onTransitionButton(wxCommandEvent& event);
    void onSetTransition(wxCommandEvent& event);
    void onChooseTransition(wxCommandEvent& event);
    void onMaximize(wxMaximizeEvent& event);
    void onSettings(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);

    // --- Item commands and themes
public:
    // The transition dialog for the transition at marker 1.
    void onEditTransition();
    // Transition menu entry (6365 + the plug-in's index) for the
    // transition at marker 1.
    void onTransitionMenu(int id);
    // One entry per transition plug-in (at most 100), a separator and
    // "Extended..."; the caller owns it.
    wxMenu* createTransitionMenu() const;
    void onTransitionPopup();
    void onChangePictureDurationButton();
    void onPropertiesButton();
    void onMusicButton();
    void onKenBurnsButton();

private:
    // The slide duration dialog of both buttons; `properties` for the
    // properties button.
    void runSlideDurationDialog(bool properties);
    // The show's length after a dialog fell below `before`: the item row
    // ends at the new length.
    void truncateAfterShortening(double before);

    wxDECLARE_EVENT_TABLE();
};

} // namespace halv
