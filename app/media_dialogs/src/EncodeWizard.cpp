/*
 * Leads the user from target format and profile through a quality to a file name, and holds the
 * choices for the encode that follows. buildPages has to run before runWizard; it makes a profile
 * page for each offered format, while the quality and file pages are shared. Choice panels post
 * events to the wizard, whose handlers keep m_selectedFormat and m_selectedProfile, and from these
 * the size, the bitrates and the file extension are derived. Page events refresh a page on entry
 * and veto leaving it when a check fails. Finishing stores the choices in the application.
 */
#include "halv/EncodeWizard.h"

#include "DialogResources.h"

#include "graphics/components/QualityControlGauge.h"
#include "halv/AppHelpers.h"
#include "halv/BitrateCalculator.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "halv/profile/MediaFormats.h"
#include "wxutil/WxUtil.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>
#include <wx/xrc/xmlres.h>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace halv {

using dialogs::localized;

namespace {

// These names both select the XRC panel to load and tell the pages apart in the page events. The
// profile pages of the different formats share one name.
const char kFormatPage[] = "halv.EncodeWizard.SelectFormat";
const char kQualityPage[] = "halv.EncodeWizard.SelectQuality";
const char kProfilePage[] = "halv.EncodeWizard.SelectProfile";
const char kFilePage[] = "halv.EncodeWizard.SelectFilename";

wxString fromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// An empty name or a skin entry without a picture gives the null bitmap, so callers that draw it
// must test IsOk.
wxBitmap skinBitmap(const wxString& name)
{
    if (name.empty()) {
        return wxNullBitmap;
    }
    const wxBitmap* bitmap = getSkinManager()->getBitmap(name)->getBitmap();
    return bitmap ? *bitmap : wxNullBitmap;
}

// Gives null for a null parent, a missing control or one of another type, where dialogs::control
// would throw. It serves the readers that can do without the control.
template <class T> T* find(wxWindow* parent, const char* name)
{
    return parent ? dynamic_cast<T*>(parent->FindWindow(name)) : nullptr;
}

wxString textOf(wxWindow* parent, const char* name)
{
    auto* edit = find<wxTextCtrl>(parent, name);
    return edit ? edit->GetValue() : wxString();
}

void errorBox(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK | wxICON_ERROR, parent);
}

// Whether a new file can be made in the folder: a unique sibling is created
// exclusively and removed again; the target itself is never opened.
bool folderTakesNewFiles(const wxString& folder)
{
    // The random suffix makes a clash unlikely, and only a clash (EEXIST) is worth another name.
    // Any other error, such as a missing permission, answers at once. After 16 clashes the folder
    // counts as refusing.
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const wxString probe =
            wxFileName(folder, wxString::Format(".velmora-write-test-%08x", unsigned(random())))
                .GetFullPath();
        const wxScopedCharBuffer path = probe.utf8_str();
        // O_EXCL makes the open fail if the name exists, even as a link, so the unlink below
        // removes only a file created here.
        const int fd = ::open(path.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.data());
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

} // namespace

// ---- pages and panels

CEncodeWizard::CFirstWizardPage::CFirstWizardPage(common::dialog::wx::CWizard* wizard,
                                                  const wxString& pageName, const wxString& helpTopic)
    : CXrcHelpWizardPage(wizard, pageName, helpTopic)
{
}

// The next page depends on the format chosen at the moment of asking, so the wizard has to keep
// currentFormat up to date. A format without a page gives null, which wxWizard takes as the end of
// the chain.
wxWizardPage* CEncodeWizard::CFirstWizardPage::GetNext() const
{
    auto it = pages.find(currentFormat);
    return it != pages.end() ? it->second : nullptr;
}

CEncodeWizard::CProfileFormatSelectionPanelBase::CProfileFormatSelectionPanelBase(wxWindow* parent,
                                                                                  const wxString& key,
                                                                                  const wxString& title,
                                                                                  const wxString& description,
                                                                                  const wxString& iconName)
    : m_key(key)
{
    if (!wxXmlResource::Get()->LoadPanel(this, parent, "halv.ProfileFormatSelection")) {
        dialogs::missingResource("halv.ProfileFormatSelection");
    }
    m_radio = dialogs::control<wxRadioButton>(this, "RadioButton");
    // A radio button alone in its group cannot be switched off; a hidden one
    // after it, in its group, takes the check when this choice is not made.
    m_unchosen = new wxRadioButton(this, wxID_ANY, wxString());
    m_unchosen->Hide();
    m_unchosen->SetValue(true);
    if (!GetSizer()) {
        SetSizer(new wxBoxSizer(wxHORIZONTAL));
    }
    // The text panel gets this panel as its owner and posts its clicks here, so that clicking the
    // text works like clicking the button.
    auto* text =
        new CProfileFormatSelectionTextPanel(this, title, description, m_radio, this, skinBitmap(iconName));
    GetSizer()->Add(text, 1, wxEXPAND | wxALL, 5);
    // Nothing is marked as selected here; the wizard's handler sets the state of all the panels
    // when the event from onChosen reaches it.
    m_radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { onChosen(); });
    // The text panel's click arrives as the radio button's event.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        // The id alone is not enough, since the real button sends the same one; the event object
        // tells them apart. Events posted by onChosen pass through here too, with another id, and
        // need the Skip below to climb on to the wizard.
        if (event.GetId() == m_radio->GetId() && event.GetEventObject() != m_radio) {
            setSelected(true);
            onChosen();
            return;
        }
        event.Skip();
    });
}

bool CEncodeWizard::CProfileFormatSelectionPanelBase::isSelected() const
{
    return m_selected;
}

// m_selected is the state the wizard reads; the buttons only display it. Setting a radio button's
// value from code sends no event, so this can be called from the event handlers without starting
// another round.
void CEncodeWizard::CProfileFormatSelectionPanelBase::setSelected(bool selected)
{
    m_selected = selected;
    if (selected) {
        m_radio->SetValue(true);
    } else {
        m_unchosen->SetValue(true);
    }
}

// The format is required, as its icon is read here. A null profile makes this a format choice, and
// a profile makes it a profile choice.
CEncodeWizard::CProfileFormatSelectionPanel::CProfileFormatSelectionPanel(
    wxWindow* parent, const wxString& key, const wxString& title, const wxString& description,
    const orvo::P<profile::IMediaFormat>& format, const orvo::P<profile::IProfile>& profile)
    : CProfileFormatSelectionPanelBase(parent, key, title, description, fromUtf8(format->getIcon())),
      m_format(format), m_profile(profile)
{
}

void CEncodeWizard::CProfileFormatSelectionPanel::onChosen()
{
    // The id decides which of the wizard's two handlers answers. The event is queued, so the
    // handler runs after the click has been dealt with, and the sender travels along as the event
    // object.
    wxCommandEvent event(wxEVT_RADIOBUTTON, m_profile ? kProfileChosenId : kFormatChosenId);
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
}

CEncodeWizard::CProfileFormatSelectionTextPanel::CProfileFormatSelectionTextPanel(
    wxWindow* parent, const wxString& title, const wxString& description, wxRadioButton* radio,
    wxWindow* owner, const wxBitmap& icon)
    : wxWindow(parent, wxID_ANY), m_title(title), m_description(description), m_radio(radio), m_owner(owner),
      m_icon(icon)
{
    // wxAutoBufferedPaintDC requires this style; it also keeps the system from erasing the
    // background before onPaint fills it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CProfileFormatSelectionTextPanel::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CProfileFormatSelectionTextPanel::onClick, this);
    InvalidateBestSize();
    SetMinSize(DoGetBestSize());
}

// The spacing has to match onPaint. A title of 120 x 16 over a description of 200 x 14 needs 208 x
// 42. A 32 x 32 icon adds 40 to the width, giving 248, and leaves the height at 42, because the
// icon itself needs only 40.
wxSize CEncodeWizard::CProfileFormatSelectionTextPanel::DoGetBestSize() const
{
    // The title is measured in bold because it is drawn in bold; measured in the normal font it
    // could come out too narrow.
    wxFont bold = GetFont().Bold();
    int titleWidth = 0;
    int titleHeight = 0;
    int descriptionWidth = 0;
    int descriptionHeight = 0;
    GetTextExtent(m_title, &titleWidth, &titleHeight, nullptr, nullptr, &bold);
    GetTextExtent(m_description, &descriptionWidth, &descriptionHeight);
    wxSize size(std::max(titleWidth, descriptionWidth) + 8, titleHeight + descriptionHeight + 12);
    if (m_icon.IsOk()) {
        size.x += m_icon.GetWidth() + 8;
        size.y = std::max(size.y, m_icon.GetHeight() + 8);
    }
    return size;
}

void CEncodeWizard::CProfileFormatSelectionTextPanel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour background = GetParent()->GetBackgroundColour();
    // The pen has the background colour as well, otherwise the rectangle would get a visible
    // outline.
    dc.SetPen(wxPen(background));
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
    dc.SetTextForeground(GetForegroundColour());
    int x = 4;
    if (m_icon.IsOk()) {
        dc.DrawBitmap(m_icon, 4, (size.y - m_icon.GetHeight()) / 2, true);
        // The icon's left margin of 4 plus a gap of 8 before the text: a 32 pixel icon puts the
        // text at 44.
        x = m_icon.GetWidth() + 12;
    }
    const wxFont normal = GetFont();
    const wxFont bold = normal.Bold();
    dc.SetFont(bold);
    const int titleHeight = dc.GetTextExtent(m_title).y;
    dc.SetFont(normal);
    const int descriptionHeight = dc.GetTextExtent(m_description).y;
    dc.SetFont(bold);
    // The text is placed from the bottom edge upwards. At a height of 42 with lines of 16 and 14,
    // the title starts at 4 and the description at 24. In a taller panel the text stays at the
    // bottom, while the icon is centred.
    dc.DrawText(m_title, x, size.y - titleHeight - descriptionHeight - 8);
    dc.SetFont(normal);
    dc.DrawText(m_description, x, size.y - descriptionHeight - 4);
}

// Imitates the radio button by using its id, but names this panel as the event object, which is
// how the owner recognises a click on the text.
void CEncodeWizard::CProfileFormatSelectionTextPanel::onClick(wxMouseEvent&)
{
    wxCommandEvent event(wxEVT_RADIOBUTTON, m_radio->GetId());
    event.SetEventObject(this);
    m_owner->GetEventHandler()->AddPendingEvent(event);
}

// ---- the wizard

CEncodeWizard::CEncodeWizard(wxWindow* parent, double showLength, int preset)
    : m_showLength(showLength), m_preset(preset)
{
    // Has to be set before Create, because the help button is made together with the window.
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    Create(parent, kWizardId, localized("halv.CEncodeWizard.title", "Encoding"), wxNullBitmap,
           wxDefaultPosition, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    setNextLabel(localized("halv.CEncodeWizard.nextbutton", "&Next >"));
    setBackLabel(localized("halv.CEncodeWizard.prevbutton", "< &Back"));
    setHelpLabel(localized("halv.CEncodeWizard.helpbutton", "&Help"));
    setCancelLabel(localized("halv.CEncodeWizard.cancelbutton", "&Cancel"));
    setFinishLabel(localized("halv.CEncodeWizard.finishbutton", "&Produce"));
    // The pages bring their own margins.
    SetBorder(0);
    if (parent) {
        centerWindowOver(parent, this);
    }
    Bind(wxEVT_WIZARD_FINISHED, &CEncodeWizard::onWizardFinishedEvent, this);
    Bind(wxEVT_WIZARD_HELP, &CEncodeWizard::onHelp, this);
    // Both kinds of choice arrive as radio button events; the id set in onChosen separates formats
    // from profiles.
    Bind(wxEVT_RADIOBUTTON, &CEncodeWizard::onFormatChosen, this, kFormatChosenId);
    Bind(wxEVT_RADIOBUTTON, &CEncodeWizard::onProfileChosen, this, kProfileChosenId);
}

CEncodeWizard::~CEncodeWizard() = default;

// A key that getPageTexts did not supply gives an empty text instead of an error.
wxString CEncodeWizard::pageText(const char* key) const
{
    auto it = m_pageTexts.find(key);
    return it != m_pageTexts.end() ? it->second : wxString();
}

// Looks up a translation only when there is both an id and a text to fall back on; otherwise the
// catalogue text is used as it stands, even if empty.
wxString CEncodeWizard::localizeCatalogueText(const std::string& textId, const std::string& text)
{
    if (!textId.empty() && !text.empty()) {
        return wxutil::localizeToWxString(orvo::String::fromUTF8(textId.data(), int(textId.size())),
                                          orvo::String::fromUTF8(text.data(), int(text.size())));
    }
    return fromUtf8(text);
}

// One video with settings for the application's aspect ratio is enough. Ratio 1 asks for 16:9 and
// ratio 2 for 4:3; with another ratio no profile is usable.
bool CEncodeWizard::isProfileUsable(const profile::IProfile* profile)
{
    const std::int32_t aspect = getApp()->getAspectRatio();
    for (std::int32_t i = 0; i < profile->getVideoCount(); ++i) {
        orvo::P<profile::IVideo> video = profile->getVideo(i);
        if (!video) {
            continue;
        }
        if ((aspect == 1 && video->getAspect16x9()) || (aspect == 2 && video->getAspect4x3())) {
            return true;
        }
    }
    return false;
}

// Rounds to whole seconds first, then cuts to minutes: 59.4 is less than a minute, 59.5 is one
// minute. From two minutes on, one is added for the minute already begun, so 150 seconds give 2
// and show 3.
wxString CEncodeWizard::formatEstimatedTime(double seconds)
{
    const int minutes = int(seconds + 0.5) / 60;
    if (minutes == 0) {
        return localized("halv.CEncodeWizard.estimated.seconds", "Less than a minute");
    }
    if (minutes == 1) {
        return localized("halv.CEncodeWizard.estimated.minute", "One minute");
    }
    wxString text = localized("halv.CEncodeWizard.estimated.minutes", "~ %MINUTES% minutes");
    text.Replace("%MINUTES%", wxString::Format("%d", minutes + 1));
    return text;
}

// The pages share one scheme: an XRC panel with two texts and two icons in a vertical sizer, to
// which the caller may add more below. The panel is also remembered in m_contentPanels, where
// showTopRightIcons finds it. A missing panel or control throws.
CXrcHelpWizardPage* CEncodeWizard::createPage(const wxString& name, bool first, int proportion,
                                              const wxString& helpTopic, const wxString& title,
                                              const wxString& description, const wxString& bitmap)
{
    // buildPages casts the result to CFirstWizardPage without a check, so `first` must stay true
    // for that page.
    CXrcHelpWizardPage* page =
        first ? new CFirstWizardPage(this, name, helpTopic) : new CXrcHelpWizardPage(this, name, helpTopic);
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(page, name);
    if (!panel) {
        dialogs::missingResource(name);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    sizer->Add(panel, proportion, wxEXPAND);
    dialogs::control<wxStaticText>(panel, "FirstTextLabel")->SetLabel(title);
    dialogs::control<wxStaticText>(panel, "SecondTextLabel")->SetLabel(description);
    dialogs::control<wxStaticBitmap>(panel, "TopLeftIcon")->SetBitmap(skinBitmap(bitmap));
    // The result is not needed here; the call makes a missing icon control fail while the page is
    // built.
    dialogs::control<wxStaticBitmap>(panel, "TopRightIcon");
    GetPageAreaSizer()->Add(page, 0, wxEXPAND);
    m_contentPanels.push_back(panel);
    return page;
}

// Fills m_formatPanels and m_offeredFormats side by side, so buildPages can make its profile pages
// only afterwards. Formats of another type than WMV are left out, and without a catalogue the
// panel stays empty.
wxPanel* CEncodeWizard::buildFormatPanels(wxWindow* parent)
{
    auto* panel = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    const wxString defaultKey = CHalvernApp::getDefaultFormatKey();
    for (std::int32_t i = 0; m_formats && i < m_formats->getFormatCount(); ++i) {
        orvo::P<profile::IMediaFormat> format = m_formats->getFormat(i);
        if (!format || format->getType() != profile::kFormatWmv) {
            continue;
        }
        auto* choice = new CProfileFormatSelectionPanel(
            panel, fromUtf8(format->getTextId()),
            localizeCatalogueText(format->getTextId(), format->getText()),
            localizeCatalogueText(format->getDescriptionTextId(), format->getDescriptionText()), format,
            nullptr);
        sizer->Add(choice, 0, wxLEFT | wxRIGHT, 10);
        m_formatPanels.push_back(choice);
        m_offeredFormats.push_back(format);
    }
    // Sets the format along with the mark, because no event is sent for a choice made in code. A
    // profile that is already selected is kept; otherwise the format's first one is taken.
    auto select = [this](CProfileFormatSelectionPanel* choice) {
        choice->setSelected(true);
        m_selectedFormat = choice->getFormat();
        if (m_selectedFormat->getProfileCount() > 0 && !m_selectedProfile) {
            m_selectedProfile = m_selectedFormat->getProfile(0);
        }
    };
    // The application's default format is preferred; if it is not among those offered, the first
    // one is marked, so that something is chosen whenever there is a choice.
    CProfileFormatSelectionPanel* chosen = nullptr;
    for (CProfileFormatSelectionPanel* choice : m_formatPanels) {
        if (choice->getKey() == defaultKey) {
            chosen = choice;
            break;
        }
    }
    if (!chosen && !m_formatPanels.empty()) {
        chosen = m_formatPanels.front();
    }
    if (chosen) {
        select(chosen);
    }
    return panel;
}

wxPanel* CEncodeWizard::buildProfilePanels(wxWindow* parent, const orvo::P<profile::IMediaFormat>& format)
{
    auto* panel = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    // The index operator creates the entry even if no profile turns out to be usable. The key is a
    // plain pointer, which remains valid because m_offeredFormats holds the format.
    std::vector<CProfileFormatSelectionPanel*>& panels = m_profilePanels[format.get()];
    for (std::int32_t i = 0; i < format->getProfileCount(); ++i) {
        orvo::P<profile::IProfile> profile = format->getProfile(i);
        if (!profile || !isProfileUsable(profile.get())) {
            continue;
        }
        auto* choice = new CProfileFormatSelectionPanel(
            panel, fromUtf8(profile->getTextId()),
            localizeCatalogueText(profile->getTextId(), profile->getText()),
            localizeCatalogueText(profile->getDescriptionTextId(), profile->getDescriptionText()), format,
            profile);
        sizer->Add(choice, 0, wxLEFT | wxRIGHT, 10);
        panels.push_back(choice);
    }
    // Marks the profile used last, or the first usable one. Only the panel is marked here;
    // m_selectedProfile follows in onPageChanging when the user moves forward.
    const wxString last = getApp()->getLastSelectedProfile();
    CProfileFormatSelectionPanel* chosen = nullptr;
    for (CProfileFormatSelectionPanel* choice : panels) {
        if (choice->getKey() == last) {
            chosen = choice;
            break;
        }
    }
    if (!chosen && !panels.empty()) {
        chosen = panels.front();
    }
    if (chosen) {
        chosen->setSelected(true);
    }
    return panel;
}

// Calls the virtual getPageTexts, so it must run after construction; from the base constructor the
// derived texts would not be reached. The texts come first because createPage needs them, and the
// format panels come before the profile pages that depend on their list.
void CEncodeWizard::buildPages()
{
    // Formats that are already set are kept; only without them is the application's catalogue
    // used.
    if (!m_formats) {
        m_formats = getApp()->getMediaFormats();
    }
    m_pageTexts = getPageTexts();

    m_firstPage = static_cast<CFirstWizardPage*>(
        createPage(kFormatPage, true, 0, "halv_CSlideshowEncodeWizard_SelectFormat", pageText("targetformat"),
                   pageText("targetformat.description"), "32x32_select_target_format.png"));
    wxPanel* formats = buildFormatPanels(m_firstPage);
    m_firstPage->GetSizer()->Add(formats, 0, wxEXPAND);
    m_firstPage->GetSizer()->AddStretchSpacer();

    m_qualityPage =
        createPage(kQualityPage, false, 1, "halv_CSlideshowEncodeWizard_SelectQuality", pageText("filesize"),
                   pageText("filesize.description"), "32x32_select_filesize.png");

    // Each format gets its own profile page between the first page and the shared quality page.
    // The quality page's way back is left open here, since it depends on which profile page the
    // user came from; onPageChanging sets it.
    for (const orvo::P<profile::IMediaFormat>& format : m_offeredFormats) {
        CXrcHelpWizardPage* page = createPage(
            kProfilePage, false, 0, "halv_CSlideshowEncodeWizard_SelectProfile", pageText("targetprofile"),
            pageText("targetprofile.description"), "32x32_select_filesize.png");
        page->GetSizer()->Add(buildProfilePanels(page, format), 0, wxEXPAND);
        page->SetPrev(m_firstPage);
        page->SetNext(m_qualityPage);
        m_firstPage->pages[format.get()] = page;
    }

    m_filePage =
        createPage(kFilePage, false, 1, "halv_CSlideshowEncodeWizard_TargetFile", pageText("targetfile"),
                   pageText("targetfile.description"), "32x32_choose_output_filename.png");
    m_qualityPage->SetNext(m_filePage);
    m_filePage->SetPrev(m_qualityPage);
    // The preselected format sends no event, so the first page has to be told here; otherwise it
    // would have no next page until the user clicks a format.
    m_firstPage->currentFormat = m_selectedFormat.get();

    wxWindow* qualityPanel = m_qualityPage->FindWindow("QualityPanel");
    if (!qualityPanel) {
        dialogs::missingResource("QualityPanel");
    }
    qualityPanel->SetMinSize(wxSize(50, -1));
    m_gauge = new graphics::components::CQualityControlGauge(qualityPanel, wxColour(200, 0, 0, 255),
                                                             wxColour(0, 230, 0, 255));
    if (!qualityPanel->GetSizer()) {
        qualityPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    qualityPanel->GetSizer()->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    // Hides the upload controls, yet still looks them up with control, so their absence from the
    // resource is noticed at once.
    for (const char* name : {"UploadSpeedPanel", "UploadToServicePanel"}) {
        dialogs::control<wxWindow>(m_qualityPage, name)->Hide();
    }

    auto* slider = dialogs::control<wxSlider>(m_qualityPage, "QualitySlider");
    // Listens to each kind of scroll event, so that the size follows keys, clicks and dragging,
    // not just the final position.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        slider->Bind(type, &CEncodeWizard::onQualityScroll, this);
    }
    dialogs::control<wxButton>(m_filePage, "SelectFileButton")
        ->Bind(wxEVT_BUTTON, &CEncodeWizard::onSelectFile, this);
    // The login fields and their labels follow the check box through update events, so no code has
    // to switch them when the box changes.
    auto* upload = dialogs::control<wxCheckBox>(m_qualityPage, "UploadToServiceCheckBox");
    for (const char* name :
         {"ServiceUsernameEdit", "ServicePasswordEdit", "ServiceTitleEdit", "ServiceDescriptionEdit",
          "ServiceKeywordsEdit", "ServiceUsernameLabel", "ServicePasswordLabel", "ServiceTitleLabel",
          "ServiceDescriptionLabel", "ServiceKeywordsLabel"}) {
        dialogs::control<wxWindow>(m_qualityPage, name)
            ->Bind(wxEVT_UPDATE_UI, [upload](wxUpdateUIEvent& event) { event.Enable(upload->IsChecked()); });
    }
}

wxWizardPage* CEncodeWizard::getProfilePage(const profile::IMediaFormat* format) const
{
    auto it = m_firstPage->pages.find(format);
    return it != m_firstPage->pages.end() ? it->second : nullptr;
}

const std::vector<CEncodeWizard::CProfileFormatSelectionPanel*>&
CEncodeWizard::getProfilePanels(const profile::IMediaFormat* format) const
{
    // A shared empty list lets the function return a reference for an unknown format too, without
    // adding an entry to the map.
    static const std::vector<CProfileFormatSelectionPanel*> none;
    auto it = m_profilePanels.find(format);
    return it != m_profilePanels.end() ? it->second : none;
}

// Returns true only if the user finished the wizard. Without built pages it fails silently;
// without an offered format it tells the user first.
bool CEncodeWizard::runWizard()
{
    if (!m_firstPage) {
        return false;
    }
    if (m_firstPage->pages.empty()) {
        wxMessageBox(localized("halv.CEncodeWizard.noformat.message", "No output format is available."),
                     localized("halv.CEncodeWizard.title", "Encoding"), wxOK | wxICON_ERROR, GetParent());
        return false;
    }
    dialogs::control<wxSlider>(m_qualityPage, "QualitySlider")
        ->SetValue(getApp()->getLastQualitySliderPosition());
    bool finished = false;
    // With a single format there is nothing to choose, so the wizard starts at the quality page
    // unless the preset is 3. The links back are cut, as Back would otherwise lead to the pages
    // that were skipped.
    if (m_firstPage->pages.size() > 1 || m_preset == 3) {
        finished = RunWizard(m_firstPage);
    } else {
        wxWizardPage* profilePage = m_firstPage->pages.begin()->second;
        static_cast<CXrcHelpWizardPage*>(profilePage)->SetPrev(nullptr);
        m_qualityPage->SetPrev(nullptr);
        finished = RunWizard(m_qualityPage);
    }
    // A cancelled wizard leaves the stored slider position as it was.
    if (finished) {
        getApp()->setLastQualitySliderPosition(
            dialogs::control<wxSlider>(m_qualityPage, "QualitySlider")->GetValue());
    }
    return finished;
}

// Made anew for each request, so it reflects the current profile, aspect ratio and display norm.
// Returns null without a profile or if the profile has no video, and callers must test for that.
// Only the first video and the first audio of the profile count.
orvo::P<CBitrateCalculator> CEncodeWizard::createCalculator() const
{
    if (!m_selectedProfile || m_selectedProfile->getVideoCount() < 1) {
        return nullptr;
    }
    orvo::P<profile::IVideo> video = m_selectedProfile->getVideo(0);
    orvo::P<profile::IVideoAspect> aspect;
    const std::int32_t ratio = getApp()->getAspectRatio();
    if (video && ratio == 1) {
        aspect = video->getAspect16x9();
    } else if (video && ratio == 2) {
        aspect = video->getAspect4x3();
    }
    orvo::P<profile::IAudio> audio =
        m_selectedProfile->getAudioCount() > 0 ? m_selectedProfile->getAudio(0) : nullptr;
    // The frame rate as a fraction: norm 1 gives 25/1, norm 2 gives 2997/100, so 29.97. For
    // another norm both stay at -1.
    std::int32_t numerator = -1;
    std::int32_t denominator = -1;
    switch (getApp()->getDisplayNorm()) {
    case 1:
        numerator = 25;
        denominator = 1;
        break;
    case 2:
        numerator = 2997;
        denominator = 100;
        break;
    default:
        break;
    }
    // Note the order of the last two arguments: the denominator goes before the numerator.
    return orvo::createObject<CBitrateCalculator>(aspect.get(), audio.get(), m_showLength, denominator,
                                                  numerator);
}

double CEncodeWizard::getQuality() const
{
    return dialogs::control<wxSlider>(m_qualityPage, "QualitySlider")->GetValue() / 100.0;
}

// Interpolates in megabytes between the calculator's two limits: from 20 to 220 with the slider at
// 25, the result is 20 + 200 * 0.25 = 70.
double CEncodeWizard::sizeForQuality(const CBitrateCalculator& calculator) const
{
    const double minimum = calculator.getMinSize();
    const double maximum = calculator.getMaxVideoSize();
    return minimum + (maximum - minimum) * getQuality();
}

// Derives the size text, the expected size in bytes, the gauge and the time estimates from the
// slider. It runs on entering the quality page and on slider movement; without a calculator the
// old display stays.
void CEncodeWizard::updateQualityDisplay()
{
    orvo::P<CBitrateCalculator> calculator = createCalculator();
    if (!calculator) {
        return;
    }
    const double q = getQuality();
    const double size = sizeForQuality(*calculator);
    wxString text = localized("halv.CEncodeWizard.filesizelabel", "Resulting filesize: %SIZEMB% mb");
    text.Replace("%SIZEMB%", wxString::Format("%2.2f", size));
    auto* label = dialogs::control<wxStaticText>(m_qualityPage, "SizeLabel");
    label->SetLabel(text);
    label->GetParent()->Layout();
    m_expectedFileSize = std::int64_t(size * 1024 * 1024);
    const double maximum = m_gauge->getMaximum();
    // Cube root above one half, a straight line below, and both meet at 0.5. With a maximum of
    // 100, a quality of 0.25 gives 39, 0.5 gives 79 and 1 gives 100.
    const double value = q > 0.5 ? maximum * std::cbrt(q) : maximum * std::cbrt(0.5) * 2 * q;
    m_gauge->setValue(int(value));
    const double kilobytes = size * 1024;
    // Rates in kilobytes per second, one for each of the labels SpeedLabel1 to SpeedLabel5. A file
    // of 100 MB is 102,400 KB; at 16 that takes 6,400 seconds and shows 107 minutes.
    const double divisors[] = {8.125, 16, 32, 48, 96};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "SpeedLabel" + std::to_string(i + 1);
        dialogs::control<wxStaticText>(m_qualityPage, name.c_str())
            ->SetLabel(formatEstimatedTime(kilobytes / divisors[i]));
    }
    dialogs::control<wxWindow>(m_qualityPage, "UploadSpeedPanel")->Layout();
}

// Uses the same size as the quality page shows, so the bitrates fit the file size the user agreed
// to. A calculator exists only with a selected profile, which is why the profile is not tested
// again below.
orvo::P<CBitrateCalculatorResult> CEncodeWizard::getBitrateResult() const
{
    orvo::P<CBitrateCalculator> calculator = createCalculator();
    if (!calculator) {
        return nullptr;
    }
    orvo::P<profile::IVideo> video = m_selectedProfile->getVideo(0);
    const std::int32_t ratio = getApp()->getAspectRatio();
    orvo::P<profile::IVideoAspect> aspect = ratio == 1   ? video->getAspect16x9()
                                            : ratio == 2 ? video->getAspect4x3()
                                                         : nullptr;
    orvo::P<profile::IAudio> audio =
        m_selectedProfile->getAudioCount() > 0 ? m_selectedProfile->getAudio(0) : nullptr;
    return calculator->calculate(sizeForQuality(*calculator), aspect.get(), audio.get());
}

// A different extension is kept and the profile's is appended: with "wmv", "show" becomes
// "show.wmv" and "show.avi" becomes "show.avi.wmv". Without a profile, a name that has no
// extension stays unchanged.
wxString CEncodeWizard::getTargetFile() const
{
    wxFileName name(textOf(m_filePage, "FileEdit"));
    const wxString extension = m_selectedProfile ? fromUtf8(m_selectedProfile->getExtension()) : wxString();
    wxString path = name.GetFullPath();
    if (name.GetExt() != extension) {
        path += "." + extension;
    }
    return path;
}

bool CEncodeWizard::isUploadToService() const
{
    auto* box = find<wxCheckBox>(m_qualityPage, "UploadToServiceCheckBox");
    return box && box->IsChecked();
}

// This and the four getters below read the edit fields directly; a missing field reads as empty
// text.
wxString CEncodeWizard::getServiceUsername() const
{
    return textOf(m_qualityPage, "ServiceUsernameEdit");
}

wxString CEncodeWizard::getServicePassword() const
{
    return textOf(m_qualityPage, "ServicePasswordEdit");
}

wxString CEncodeWizard::getServiceTitle() const
{
    return textOf(m_qualityPage, "ServiceTitleEdit");
}

wxString CEncodeWizard::getServiceDescription() const
{
    return textOf(m_qualityPage, "ServiceDescriptionEdit");
}

wxString CEncodeWizard::getServiceKeywords() const
{
    return textOf(m_qualityPage, "ServiceKeywordsEdit");
}

// Called before each page change, because the format may have changed since the last one. A format
// without an icon name clears the icon.
void CEncodeWizard::showTopRightIcons()
{
    if (!m_selectedFormat) {
        return;
    }
    const wxBitmap icon = skinBitmap(fromUtf8(m_selectedFormat->getTopRightIcon()));
    for (wxWindow* panel : m_contentPanels) {
        if (auto* bitmap = find<wxStaticBitmap>(panel, "TopRightIcon")) {
            bitmap->SetBitmap(icon);
        }
    }
}

void CEncodeWizard::onPageChanged(wxWizardEvent& event)
{
    auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage());
    if (!page) {
        return;
    }
    const wxString name = page->getPageText();
    // The profile may have changed since the last visit, so the size is computed again on each
    // entry.
    if (name == kQualityPage) {
        updateQualityDisplay();
    } else if (name == kFilePage) {
        auto* edit = dialogs::control<wxTextCtrl>(m_filePage, "FileEdit");
        wxFileName checked;
        // An empty field gets the proposed target. A valid name has its extension replaced, so
        // after a change of profile "show.avi" becomes "show.wmv". An invalid name is left for
        // checkTargetFile to report.
        if (edit->GetValue().empty()) {
            edit->SetValue(getDefaultTargetFile());
        } else if (wxutil::isValidFileName(edit->GetValue(), checked) && m_selectedProfile) {
            wxFileName name(edit->GetValue());
            name.SetExt(fromUtf8(m_selectedProfile->getExtension()));
            edit->SetValue(name.GetFullPath());
        }
    }
}

void CEncodeWizard::onPageChanging(wxWizardEvent& event)
{
    showTopRightIcons();
    auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage());
    // Going back skips the checks, so that a user with an invalid entry can still leave the page
    // that way.
    if (!page || !event.GetDirection()) {
        return;
    }
    const wxString name = page->getPageText();
    if (name == kFormatPage || name == kProfilePage) {
        // The quality page can be reached from several profile pages, so its Back link is pointed
        // at the page being left.
        m_qualityPage->SetPrev(page);
        if (m_selectedFormat) {
            // onFormatChosen sets the format's first profile, while the marked panel may be the
            // one used last. The mark is what the user sees, so it decides.
            for (CProfileFormatSelectionPanel* choice : getProfilePanels(m_selectedFormat.get())) {
                if (choice->isSelected()) {
                    m_selectedProfile = choice->getProfile();
                }
            }
        }
    }
    if (name == kFormatPage) {
        dialogs::control<wxCheckBox>(m_qualityPage, "UploadToServiceCheckBox")->SetValue(false);
        dialogs::control<wxWindow>(m_qualityPage, "UploadSpeedPanel")->Hide();
        dialogs::control<wxWindow>(m_qualityPage, "UploadToServicePanel")->Hide();
        if (m_selectedFormat) {
            const std::int32_t limit = m_selectedFormat->getParameters()
                                           ? m_selectedFormat->getParameters()->getInt("maxduration", 0)
                                           : 0;
            // The limit is in seconds, and 0 means none. A show of 700 seconds against a limit of
            // 600 is refused with a message of 10 minutes, and the veto keeps the user on the
            // format page.
            if (limit > 0 && limit < m_showLength) {
                wxString message =
                    localized("halv.CEncodeWizard.maxdurationreached.message",
                              "The maximum duration of %MINUTES% minutes has been reached for this "
                              "format. Please shorten your movie to use this outputformat.");
                message.Replace("%MINUTES%", wxString::Format("%d", limit / 60));
                errorBox(this, message,
                         localized("halv.CEncodeWizard.maxdurationreached.title",
                                   "Maximum duration limit reached"));
                event.Veto();
                return;
            }
        }
    }
    // A page without a successor is the last one, so going forward from it means finishing. This
    // is where a refused target file stops the wizard.
    if (!page->GetNext() && !checkTargetFile()) {
        event.Veto();
    }
}

// Checks in turn the name, an existing file, the folder and whether it takes new files, and stops
// at the first refusal. The user is asked before a file is overwritten or a folder made. A folder
// created here remains even if a later check fails.
bool CEncodeWizard::checkTargetFile()
{
    auto* edit = dialogs::control<wxTextCtrl>(m_filePage, "FileEdit");
    const wxString invalidMessage =
        localized("halv.CEncodeWizard.InvalidFile.Message",
                  "The filename you have entered is invalid. Please set a valid filename.");
    const wxString invalidTitle = localized("halv.CEncodeWizard.InvalidFile.Title", "Filename invalid");
    wxFileName cleaned;
    if (!wxutil::isValidFileName(edit->GetValue(), cleaned)) {
        errorBox(this, invalidMessage, invalidTitle);
        // The cleaned form replaces the entry, so the user can accept or correct it before trying
        // again.
        edit->SetValue(cleaned.GetFullPath());
        return false;
    }
    const wxFileName file(edit->GetValue());
    // Catches a path that names only a folder, such as "/videos/", which has no file name part.
    if (!file.IsOk() || file.GetFullName().empty()) {
        errorBox(this, invalidMessage, invalidTitle);
        return false;
    }
    if (file.FileExists()) {
        const int answer =
            wxMessageBox(localized("halv.CEncodeWizard.FileExists.Message",
                                   "The file you have entered already exists. Do you want to overwrite it?"),
                         localized("halv.CEncodeWizard.FileExists.Title", "Overwrite file"),
                         wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            return false;
        }
    }
    const wxString cannotCreate = localized("halv.CEncodeWizard.CantCreateDir.Message",
                                            "The directory \"%DIRECTORY%\"cannot be created.");
    const wxString cannotCreateTitle =
        localized("halv.CEncodeWizard.CantCreateDir.Title", "Error creating directory");
    const wxString folder = file.GetPath(wxPATH_GET_VOLUME);
    if (!wxFileName::DirExists(folder)) {
        wxString message = localized("halv.CEncodeWizard.DirNotExist.Message",
                                     "The directory \"%DIRECTORY%\"does not exist. Should it be created?");
        message.Replace("%DIRECTORY%", folder);
        const int answer = wxMessageBox(
            message, localized("halv.CEncodeWizard.DirNotExist.Title", "Directory does not exist"),
            wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            return false;
        }
        // Silences the toolkit's own error message while the folder is made, since a failure is
        // reported in the box below.
        wxLogNull quiet;
        // The full flag also creates missing parent folders.
        if (!wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL)) {
            wxString failed = cannotCreate;
            failed.Replace("%DIRECTORY%", folder);
            errorBox(this, failed, cannotCreateTitle);
            return false;
        }
    }
    // The user's file stays as it is until the encode has finished.
    if (!folderTakesNewFiles(folder)) {
        wxString failed = cannotCreate;
        failed.Replace("%DIRECTORY%", file.GetFullPath());
        errorBox(this, failed, cannotCreateTitle);
        return false;
    }
    return true;
}

void CEncodeWizard::onQualityScroll(wxScrollEvent& event)
{
    updateQualityDisplay();
    event.Skip();
}

// Opens the file dialog in the folder of the current entry if that is valid, but proposes the
// default file name. Cancelling leaves the field as it is.
void CEncodeWizard::onSelectFile(wxCommandEvent&)
{
    auto* edit = dialogs::control<wxTextCtrl>(m_filePage, "FileEdit");
    wxFileName checked;
    wxString startFolder;
    if (wxutil::isValidFileName(edit->GetValue(), checked)) {
        startFolder = wxFileName(edit->GetValue()).GetPath();
    }
    const wxString extension = m_selectedProfile ? fromUtf8(m_selectedProfile->getExtension()) : wxString();
    const wxString formatText = m_selectedFormat ? fromUtf8(m_selectedFormat->getText()) : wxString();
    const wxString filter = wxString::Format("%s (*.%s)|*.%s", formatText, extension, extension);
    wxFileName chosen;
    if (getApp()->showSaveFileDialog(
            this, localized("halv.CEncodeWizard.SaveFile.title", "Please select a target file."),
            wxFileName(getDefaultTargetFile()).GetFullName(), startFolder, filter, 0, chosen)) {
        // The profile decides the extension, whatever was typed in the dialog: "clip.avi" becomes
        // "clip.wmv".
        chosen.SetExt(extension);
        edit->SetValue(chosen.GetFullPath());
    }
}

void CEncodeWizard::onFormatChosen(wxCommandEvent& event)
{
    auto* sender = dynamic_cast<CProfileFormatSelectionPanel*>(event.GetEventObject());
    if (!sender) {
        return;
    }
    // Each radio button sits in its own panel and so does not switch off the others; this loop
    // makes the choice exclusive.
    for (CProfileFormatSelectionPanel* choice : m_formatPanels) {
        choice->setSelected(choice == sender);
    }
    m_selectedFormat = sender->getFormat();
    // A preliminary profile, so that one is set at once; onPageChanging replaces it with the one
    // marked on the profile page.
    m_selectedProfile = m_selectedFormat->getProfileCount() > 0 ? m_selectedFormat->getProfile(0) : nullptr;
    // Without this the first page would still lead to the profile page of the former format.
    m_firstPage->currentFormat = m_selectedFormat.get();
}

void CEncodeWizard::onProfileChosen(wxCommandEvent& event)
{
    auto* sender = dynamic_cast<CProfileFormatSelectionPanel*>(event.GetEventObject());
    if (!sender) {
        return;
    }
    m_selectedFormat = sender->getFormat();
    // Only the panels of this format are changed; the profile pages of other formats keep their
    // own marks.
    for (CProfileFormatSelectionPanel* choice : getProfilePanels(m_selectedFormat.get())) {
        choice->setSelected(choice == sender);
    }
    m_selectedProfile = sender->getProfile();
}

// Stores the choices for the next run: the target folder, the format and profile keys and, for
// formats with a portal, the login. Later defaults such as the marked profile start from these.
void CEncodeWizard::onWizardFinishedEvent(wxWizardEvent& event)
{
    const orvo::P<CHalvernApp>& app = getApp();
    wxFileName folder(textOf(m_filePage, "FileEdit"));
    // Drops the file name and keeps the folder: "/videos/show.wmv" becomes "/videos/".
    folder.SetFullName(wxString());
    app->setLastEncodedFileSaveDir(folder);
    CProfileFormatSelectionPanel* selectedFormat = nullptr;
    for (CProfileFormatSelectionPanel* choice : m_formatPanels) {
        if (choice->isSelected()) {
            selectedFormat = choice;
            break;
        }
    }
    // Stays empty when no format or profile panel is marked, and is stored in that case too,
    // replacing the former key.
    wxString profileKey;
    if (selectedFormat) {
        app->setLastSelectedFormat(selectedFormat->getKey());
        for (CProfileFormatSelectionPanel* choice : getProfilePanels(selectedFormat->getFormat().get())) {
            if (choice->isSelected()) {
                profileKey = choice->getKey();
            }
        }
    }
    app->setLastSelectedProfile(profileKey);
    if (m_selectedFormat && m_selectedFormat->getParameters()) {
        const std::string portal = m_selectedFormat->getParameters()->getString("portaluploaderkey", "");
        if (!portal.empty()) {
            auto* save = find<wxCheckBox>(m_qualityPage, "SaveLoginData");
            // Without the tick, or without the check box, empty strings are passed in place of the
            // login data, so what the user typed is not handed over for storing.
            const bool keep = save && save->IsChecked();
            app->setPortalLoginData(fromUtf8(portal), keep ? getServiceUsername() : wxString(),
                                    keep ? getServicePassword() : wxString());
        }
    }
    event.Skip();
}

void CEncodeWizard::onHelp(wxWizardEvent& event)
{
    if (auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage())) {
        page->showHelp();
    }
}

} // namespace halv
