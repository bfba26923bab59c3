/*
 * Builds and runs the wizard that asks whether to create or open a project. createPages loads two
 * XRC pages and links them; run picks the starting page, and the button handlers record the answer
 * in m_choice while the wizard is open. Creating goes on to the aspect ratio page and ends with
 * Finish, while opening ends the modal loop directly once a file is chosen. In both cases
 * RunWizard reports success and run returns m_choice. The derived class supplies the first page's
 * texts.
 */
#include "halv/NewProjectWizard.h"

#include "halv/DialogResources.h"

#include "graphics/components/BitmapButton.h"
#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"

#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace halv {

namespace {

using projectdialogs::control;
using projectdialogs::localized;
using projectdialogs::skinBitmap;

constexpr int kWizardId = 6243;
constexpr int kNewProjectId = 6244;
constexpr int kOpenProjectId = 6245;
// Serves twice: as the resource to load and as the mark by which onPageChanged recognises the
// first page.
const char kFirstPageName[] = "halv.NewProjectWizard.1";
const char kAspectPageName[] = "halv.NewProjectWizard.2";

} // namespace

CNewProjectWizard::CNewProjectWizardPage::CNewProjectWizardPage(CNewProjectWizard* wizard,
                                                                const wxString& xrcName,
                                                                const wxString& helpTopic, bool finishAllowed)
    : CXrcHelpWizardPage(wizard, xrcName, helpTopic), m_owner(wizard), m_finishAllowed(finishAllowed)
{
}

bool CNewProjectWizard::CNewProjectWizardPage::canProceed()
{
    // Once the pages are linked, the first page passes through GetNext although it may not finish,
    // and the aspect page, which has no next page, passes through m_finishAllowed.
    return !m_owner->isNavigationLocked() && (GetNext() || m_finishAllowed);
}

CNewProjectWizard::CNewProjectWizard(wxWindow* parent, const wxArrayString& projectExtensions,
                                     const wxString& projectFilter)
    : m_projectExtensions(projectExtensions), m_projectFilter(projectFilter)
{
    // wxWizard builds its button row inside Create, so the help style has to be set before that
    // call.
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    Create(parent, kWizardId, localized("halv.CNewProjectWizard.title", "New project"), wxNullBitmap,
           wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    SetBorder(-5);
    setNextLabel(localized("halv.CNewProjectWizard.nextbutton", "&Next >"));
    setBackLabel(localized("halv.CNewProjectWizard.prevbutton", "< &Back"));
    setHelpLabel(localized("halv.CNewProjectWizard.helpbutton", "&Help"));
    setCancelLabel(localized("halv.CNewProjectWizard.cancelbutton", "&Cancel"));
    setFinishLabel(localized("halv.CNewProjectWizard.finishbutton", "&New project"));
    if (parent) {
        centerWindowOver(parent, this);
    }
    // Command events travel up from the page's controls to the wizard, so the two large buttons
    // are handled here, told apart by their ids.
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onNewProject, this, kNewProjectId);
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onOpenProject, this, kOpenProjectId);
    Bind(wxEVT_WIZARD_HELP, &CNewProjectWizard::onHelp, this, kWizardId);
}

CNewProjectWizard::~CNewProjectWizard() = default;

CNewProjectWizard::CNewProjectWizardPage*
CNewProjectWizard::createPage(const wxString& xrcName, const wxString& helpTopic, const wxString& firstText,
                              const wxString& secondText, const wxBitmap& bitmap, bool finishAllowed)
{
    // The page is a child of the wizard, so if a check below throws, the wizard still destroys it.
    auto* page = new CNewProjectWizardPage(this, xrcName, helpTopic, finishAllowed);
    wxWindow* panel = page->initControls(firstText, secondText, bitmap);
    if (!panel) {
        projectdialogs::missingResource(xrcName);
    }
    // The results are dropped on purpose: control throws when a label is missing, so a broken
    // resource shows while the pages are made and not later.
    for (const char* name : {"FirstTextLabel", "SecondTextLabel"}) {
        control<wxStaticText>(panel, name);
    }
    control<wxStaticBitmap>(panel, "TopLeftIcon");
    return page;
}

CNewProjectWizard::CNewProjectWizardPage* CNewProjectWizard::createFirstPage()
{
    // The topic and texts come from virtual methods that the derived class implements, which is
    // why the pages cannot be made in the base constructor.
    CNewProjectWizardPage* page =
        createPage(kFirstPageName, getFirstPageHelpTopic(), getFirstPageTitle(), getFirstPageText(),
                   skinBitmap("32x32_create_new_project.png"), false);
    auto* content = control<wxPanel>(page, "ContentPanel");
    // The XRC panel may bring its own sizer; the buttons are then added to that one.
    if (!content->GetSizer()) {
        content->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    wxSizer* column = content->GetSizer();
    // Equal stretch spacers above and below the row, and left and right of the buttons, keep the
    // pair centred when the page grows.
    column->AddStretchSpacer(1);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    const struct {
        int id;
        const char* key;
        const char* label;
        const char* normal;
        const char* hover;
        const char* pressed;
    } buttons[] = {
        {kNewProjectId, "halv.CNewProjectWizard.newproject", "Create new project", "72x72_newProject.png",
         "72x72_newProject_hover.png", "72x72_newProject_pressed.png"},
        {kOpenProjectId, "halv.CNewProjectWizard.openproject", "Open existing project",
         "72x72_openProject.png", "72x72_openProject_hover.png", "72x72_openProject_pressed.png"},
    };
    for (const auto& spec : buttons) {
        auto* button = new graphics::components::CBitmapButton(
            content, spec.id, localized(spec.key, spec.label), skinBitmap(spec.normal),
            skinBitmap(spec.hover), skinBitmap(spec.pressed), wxDefaultPosition, wxDefaultSize, 0,
            wxDefaultValidator, "CBitmapButton");
        button->setAnimated(true);
        button->setToggleMode(true);
        button->setCenterPicture(true);
        // With the 5 pixel border on all sides a button takes at least 200 by 200, so the row
        // needs at least 400 pixels of width.
        button->SetMinSize(wxSize(190, 190));
        row->Add(button, 0, wxEXPAND | wxALL, 5);
    }
    row->AddStretchSpacer(1);
    column->Add(row, 0, wxEXPAND, 0);
    column->AddStretchSpacer(1);
    return page;
}

CNewProjectWizard::CNewProjectWizardPage* CNewProjectWizard::createAspectPage()
{
    CNewProjectWizardPage* page =
        createPage(kAspectPageName, "halv_CNewProjectWizardSelectAspect",
                   localized("halv.CNewProjectWizard.aspectpage.firsttitle", "Create new project"),
                   localized("halv.CNewProjectWizard.aspectpage.secondtitle",
                             "Please select the desired aspect ratio for your project."),
                   skinBitmap("32x32_select_aspect_ratio.png"), true);
    control<wxStaticBitmap>(page, "WidescreenAspectBitmap")->SetBitmap(skinBitmap("16_9_icon.png"));
    control<wxStaticBitmap>(page, "NormalAspectBitmap")->SetBitmap(skinBitmap("4_3_icon.png"));
    // Checked now because run and getAspectRatio look these two up later and would throw there.
    control<wxRadioButton>(page, "WidescreenAspectRadio");
    control<wxRadioButton>(page, "NormalAspectRadio");
    return page;
}

// Must run before run. Each member is set only after its page was made completely, so a throw from
// the second page leaves m_aspectPage null, and run then returns kNothing.
void CNewProjectWizard::createPages()
{
    m_firstPage = createFirstPage();
    m_pages.push_back(m_firstPage);
    m_aspectPage = createAspectPage();
    m_pages.push_back(m_aspectPage);
    // The links decide the navigation: the aspect page gets no next page and is therefore the last
    // one, and its link back exists even when run starts there.
    m_firstPage->SetNext(m_aspectPage);
    m_aspectPage->SetPrev(m_firstPage);
}

int CNewProjectWizard::run(bool cancelDisabled, bool startWithAspectPage)
{
    if (!m_firstPage || !m_aspectPage) {
        return kNothing;
    }
    // Preselects the application's current setting; a value other than kAspect16x9 checks the 4:3
    // button.
    if (getApp()->getAspectRatio() == kAspect16x9) {
        control<wxRadioButton>(m_aspectPage, "WidescreenAspectRadio")->SetValue(true);
    } else {
        control<wxRadioButton>(m_aspectPage, "NormalAspectRadio")->SetValue(true);
    }
    disableCancel(cancelDisabled);
    wxWizardPage* first = m_aspectPage;
    if (startWithAspectPage) {
        // Starting here skips the button that would record the choice, so it is set in advance.
        m_choice = kCreateProject;
    } else {
        // Next stays locked on the choice page, so that the way on leads through a button that
        // sets m_choice.
        disableNext(true);
        m_choice = kNothing;
        first = m_firstPage;
    }
    // True after Finish and also after the EndModal(wxID_OK) in onOpenProject. On a cancel, a
    // choice already recorded is discarded.
    return RunWizard(first) ? m_choice : kNothing;
}

int CNewProjectWizard::getAspectRatio() const
{
    // Without pages the answer is 4:3. After run the radio button can still be read, as the pages
    // live until the wizard is destroyed.
    if (!m_aspectPage) {
        return kAspect4x3;
    }
    return control<wxRadioButton>(m_aspectPage, "WidescreenAspectRadio")->GetValue() ? kAspect16x9
                                                                                     : kAspect4x3;
}

void CNewProjectWizard::onPageChanged(wxWizardEvent& event)
{
    CWizard::onPageChanged(event);
    auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage());
    // Evaluated again on each page change: going on to the aspect page unlocks Next, and going
    // back to the choice page locks it again.
    disableNext(page && page->getPageText() == kFirstPageName);
}

void CNewProjectWizard::onNewProject(wxCommandEvent&)
{
    m_choice = kCreateProject;
    if (wxWizardPage* page = GetCurrentPage()) {
        // Moves forward without the Next button, which is locked on this page. The page change
        // then reaches onPageChanged, which lifts the lock.
        ShowPage(page->GetNext(), true);
    }
}

void CNewProjectWizard::onOpenProject(wxCommandEvent&)
{
    m_choice = kOpenProject;
    // The extensions are joined into one string, so \"abc\" and \"def\" become \"abc;def\".
    const wxArrayString paths = getApp()->showOpenFileDialog(
        this, localized("", ""), wxJoin(m_projectExtensions, ';'), m_projectFilter, false, 0, "loadProject");
    // After a cancelled file dialog the wizard stays open. m_choice is still kOpenProject then,
    // but onNewProject overwrites it and a cancelled wizard returns kNothing.
    if (paths.empty()) {
        return;
    }
    m_projectPath = paths[0];
    // Ends the modal loop from the first page, without Finish; wxID_OK is what makes RunWizard
    // return true.
    EndModal(wxID_OK);
}

void CNewProjectWizard::onHelp(wxWizardEvent& event)
{
    // A page of another type has no help to show and is ignored.
    if (auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage())) {
        page->showHelp();
    }
}

wxString CNewProjectWizardSlideshow::getFirstPageHelpTopic() const
{
    return "halv_CNewProjectWizardSlideshow_firstpage";
}

wxString CNewProjectWizardSlideshow::getFirstPageTitle() const
{
    return localized("halv.CNewProjectWizardSlideshow.firstpage.firsttitle", "What would you like to do?");
}

wxString CNewProjectWizardSlideshow::getFirstPageText() const
{
    return localized("halv.CNewProjectWizardSlideshow.firstpage.secondtitle",
                     "You can choose between creating a new project or opening an existing one.");
}

} // namespace halv
