#pragma once

// The wizard that sets up the production of a video file: the output format
// and its profile from the catalogue (only Windows Media formats are
// offered), the quality with an estimate of the file size, and the target
// file. A concrete wizard supplies the page texts and the proposed file.

#include "common/dialog/wx/Wizard.h"
#include "halv/XrcHelpWizardPage.h"

#include "halv/profile/MediaFormats.h"
#include "orvo/SmartPointers.h"

#include <wx/panel.h>

#include <cstdint>
#include <map>
#include <vector>

class wxRadioButton;
class wxSlider;
class wxWizardEvent;

namespace graphics::components {
class CQualityControlGauge;
}

namespace halv {

class CBitrateCalculator;
class CBitrateCalculatorResult;

class CEncodeWizard : public common::dialog::wx::CWizard {
public:
    static constexpr int kWizardId = 6236;
    static constexpr int kFormatChosenId = 6237;
    static constexpr int kProfileChosenId = 6238;

    // The format page: its next page is the profile page of the current
    // format.
    class CFirstWizardPage : public CXrcHelpWizardPage {
    public:
        CFirstWizardPage(common::dialog::wx::CWizard* wizard, const wxString& pageName,
                         const wxString& helpTopic);
        wxWizardPage* GetNext() const override;
        wxWizardPage* GetPrev() const override { return nullptr; }

        std::map<const profile::IMediaFormat*, wxWizardPage*> pages;
        const profile::IMediaFormat* currentFormat = nullptr;
    };

    class CProfileFormatSelectionPanelBase : public wxPanel {
    public:
        CProfileFormatSelectionPanelBase(wxWindow* parent, const wxString& key, const wxString& title,
                                         const wxString& description, const wxString& iconName);
        const wxString& getKey() const { return m_key; }
        wxRadioButton* getRadioButton() const { return m_radio; }
        bool isSelected() const;
        void setSelected(bool selected);

    protected:
        // The radio button (or the text beside it) was chosen.
        virtual void onChosen() {}

    private:
        wxString m_key;
        wxRadioButton* m_radio = nullptr;
        wxRadioButton* m_unchosen = nullptr;
        bool m_selected = false;
    };

    // A choice of a format (no profile) or of one of its profiles; choosing
    // it posts a radio event with kFormatChosenId or kProfileChosenId that
    // travels up to the wizard.
    class CProfileFormatSelectionPanel : public CProfileFormatSelectionPanelBase {
    public:
        CProfileFormatSelectionPanel(wxWindow* parent, const wxString& key, const wxString& title,
                                     const wxString& description,
                                     const orvo::P<profile::IMediaFormat>& format,
                                     const orvo::P<profile::IProfile>& profile);
        const orvo::P<profile::IMediaFormat>& getFormat() const { return m_format; }
        const orvo::P<profile::IProfile>& getProfile() const { return m_profile; }

    protected:
        void onChosen() override;

    private:
        orvo::P<profile::IMediaFormat> m_format;
        orvo::P<profile::IProfile> m_profile;
    };

    // The title (bold) and description at the bottom of a choice, after its
    // icon; a click chooses.
    class CProfileFormatSelectionTextPanel : public wxWindow {
    public:
        CProfileFormatSelectionTextPanel(wxWindow* parent, const wxString& title, const wxString& description,
                                         wxRadioButton* radio, wxWindow* owner, const wxBitmap& icon);

    protected:
        wxSize DoGetBestSize() const override;

    private:
        void onPaint(wxPaintEvent& event);
        void onClick(wxMouseEvent& event);

        wxString m_title;
        wxString m_description;
        wxRadioButton* m_radio;
        wxWindow* m_owner;
        wxBitmap m_icon;
    };

    CEncodeWizard(wxWindow* parent, double showLength, int preset);
    ~CEncodeWizard() override;

    // Builds every page once; the produce command calls it right after
    // getting the wizard.
    void buildPages();
    // True when the user pressed "&Produce". A catalogue without a Windows
    // Media format shows "No output format is available." and returns false.
    bool runWizard();

    orvo::P<profile::IMediaFormat> getSelectedFormat() const { return m_selectedFormat; }
    orvo::P<profile::IProfile> getSelectedProfile() const { return m_selectedProfile; }
    orvo::P<CBitrateCalculatorResult> getBitrateResult() const;
    wxString getTargetFile() const;
    double getQuality() const;
    std::int64_t getExpectedFileSize() const { return m_expectedFileSize; }
    bool isUploadToService() const;
    wxString getServiceUsername() const;
    wxString getServicePassword() const;
    wxString getServiceTitle() const;
    wxString getServiceDescription() const;
    wxString getServiceKeywords() const;
    bool isDvdTarget() const { return m_disc.dvd; }
    bool isBlurayTarget() const { return m_disc.bluRay; }
    // The disc page is never built: its answers are those of an empty page
    // unless set (tests); the disc kind sets the two targets.
    struct DiscAnswers {
        bool dvd = false;
        bool bluRay = false;
        wxString label;
        bool pal = false;
        bool addMenu = false;
        int drive = -1;
        double burnSpeed = -1.0;
        bool profileFormat = false;
    };
    void setDiscAnswers(const DiscAnswers& answers) { m_disc = answers; }
    wxString getDiscLabel() const { return m_disc.label; }
    bool isPalSelected() const { return m_disc.pal; }
    bool isAddMenuChecked() const { return m_disc.addMenu; }
    int getDriveSelection() const { return m_disc.drive; }
    double getBurnSpeed() const { return m_disc.burnSpeed; }
    bool isProfileFormatSelected() const { return m_disc.profileFormat; }

    // The full path proposed for the target file.
    virtual wxString getDefaultTargetFile() = 0;
    // Text key to text: "targetformat", "targetformat.description",
    // "targetprofile", "targetprofile.description", "filesize",
    // "filesize.description", "targetfile", "targetfile.description".
    virtual std::map<wxString, wxString> getPageTexts() = 0;

    // The catalogue the pages are built from; the application's when not set
    // (tests set their own before buildPages).
    void setMediaFormats(const orvo::P<profile::IMediaFormats>& formats) { m_formats = formats; }
    // Minutes for an upload of `seconds`: "Less than a minute", "One
    // minute", "~ N minutes".
    static wxString formatEstimatedTime(double seconds);
    // The text of a catalogue entry: the localised id with the text as
    // default, the text alone, or nothing.
    static wxString localizeCatalogueText(const std::string& textId, const std::string& text);
    // A profile with a video for the application's aspect ratio.
    static bool isProfileUsable(const profile::IProfile* profile);

    // For tests: the pages and panels.
    CFirstWizardPage* getFirstPage() const { return m_firstPage; }
    CXrcHelpWizardPage* getQualityPage() const { return m_qualityPage; }
    CXrcHelpWizardPage* getFilePage() const { return m_filePage; }
    wxWizardPage* getProfilePage(const profile::IMediaFormat* format) const;
    const std::vector<CProfileFormatSelectionPanel*>& getFormatPanels() const { return m_formatPanels; }
    const std::vector<CProfileFormatSelectionPanel*>&
    getProfilePanels(const profile::IMediaFormat* format) const;
    graphics::components::CQualityControlGauge* getQualityGauge() const { return m_gauge; }

protected:
    void onPageChanged(wxWizardEvent& event) override;
    void onPageChanging(wxWizardEvent& event) override;

private:
    CXrcHelpWizardPage* createPage(const wxString& name, bool first, int proportion,
                                   const wxString& helpTopic, const wxString& title,
                                   const wxString& description, const wxString& bitmap);
    wxPanel* buildFormatPanels(wxWindow* parent);
    wxPanel* buildProfilePanels(wxWindow* parent, const orvo::P<profile::IMediaFormat>& format);
    orvo::P<CBitrateCalculator> createCalculator() const;
    double sizeForQuality(const CBitrateCalculator& calculator) const;
    void updateQualityDisplay();
    bool checkTargetFile();
    void showTopRightIcons();
    wxString pageText(const char* key) const;

    void onQualityScroll(wxScrollEvent& event);
    void onSelectFile(wxCommandEvent& event);
    void onFormatChosen(wxCommandEvent& event);
    void onProfileChosen(wxCommandEvent& event);
    void onWizardFinishedEvent(wxWizardEvent& event);
    void onHelp(wxWizardEvent& event);

    double m_showLength;
    int m_preset;
    orvo::P<profile::IMediaFormats> m_formats;
    orvo::P<profile::IMediaFormat> m_selectedFormat;
    orvo::P<profile::IProfile> m_selectedProfile;
    CFirstWizardPage* m_firstPage = nullptr;
    CXrcHelpWizardPage* m_qualityPage = nullptr;
    CXrcHelpWizardPage* m_filePage = nullptr;
    std::vector<CProfileFormatSelectionPanel*> m_formatPanels;
    std::map<const profile::IMediaFormat*, std::vector<CProfileFormatSelectionPanel*>> m_profilePanels;
    std::vector<orvo::P<profile::IMediaFormat>> m_offeredFormats;
    std::map<wxString, wxString> m_pageTexts;
    std::vector<wxWindow*> m_contentPanels;
    graphics::components::CQualityControlGauge* m_gauge = nullptr;
    std::int64_t m_expectedFileSize = 0;
    DiscAnswers m_disc;
};

} // namespace halv
