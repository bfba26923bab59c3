#pragma once

// The new-project wizard: a first page with two large buttons, "Create new
// project" (on to the aspect ratio page, finished with "New project") and
// "Open existing project" (a file dialog; a chosen file ends the wizard at
// once). It only collects the answer; the caller creates or loads the
// project. GUI thread; the caller constructs, calls createPages, runs it once
// and destroys it.

#include "common/dialog/wx/Wizard.h"
#include "halv/XrcHelpWizardPage.h"

#include <wx/arrstr.h>

#include <vector>

namespace halv {

class CNewProjectWizard : public common::dialog::wx::CWizard {
public:
    // The wizard's answer.
    enum Choice { kNothing = 0, kCreateProject = 1, kOpenProject = 2 };
    // Codes of the application's aspect ratio setting.
    enum AspectRatio { kAspect16x9 = 1, kAspect4x3 = 2 };

    // A page showing one XRC panel; Next or Finish may be pressed while the
    // wizard's navigation is not locked and the page either leads on or
    // allows finishing.
    class CNewProjectWizardPage : public CXrcHelpWizardPage {
    public:
        CNewProjectWizardPage(CNewProjectWizard* wizard, const wxString& xrcName, const wxString& helpTopic,
                              bool finishAllowed);
        bool canProceed() override;
        bool isFinishAllowed() const { return m_finishAllowed; }

    private:
        CNewProjectWizard* m_owner;
        bool m_finishAllowed;
    };

    // The wizard with id 6243, not shown, without pages; the extensions and
    // filter go to the file dialog of "Open existing project".
    CNewProjectWizard(wxWindow* parent, const wxArrayString& projectExtensions,
                      const wxString& projectFilter);
    ~CNewProjectWizard() override;

    // Makes the choice page and the aspect ratio page and links them; a
    // missing resource throws halv::CError kind 4.
    void createPages();
    // Runs modally: from the aspect page (choice 1 from the start) or from
    // the choice page. The choice on Finish or a chosen project file, else
    // kNothing (Cancel, close box, Escape).
    int run(bool cancelDisabled, bool startWithAspectPage);
    // kAspect16x9 when the widescreen radio is checked, else kAspect4x3.
    int getAspectRatio() const;
    // The file chosen through "Open existing project"; empty until then.
    wxString getProjectPath() const { return m_projectPath; }

    CNewProjectWizardPage* getFirstPage() const { return m_firstPage; }
    CNewProjectWizardPage* getAspectPage() const { return m_aspectPage; }

    virtual wxString getFirstPageHelpTopic() const = 0;
    virtual wxString getFirstPageTitle() const = 0;
    virtual wxString getFirstPageText() const = 0;

protected:
    CNewProjectWizardPage* createPage(const wxString& xrcName, const wxString& helpTopic,
                                      const wxString& firstText, const wxString& secondText,
                                      const wxBitmap& bitmap, bool finishAllowed);
    CNewProjectWizardPage* createFirstPage();
    CNewProjectWizardPage* createAspectPage();

    void onPageChanged(wxWizardEvent& event) override;

private:
    void onNewProject(wxCommandEvent& event);
    void onOpenProject(wxCommandEvent& event);
    void onHelp(wxWizardEvent& event);

    CNewProjectWizardPage* m_firstPage = nullptr;
    CNewProjectWizardPage* m_aspectPage = nullptr;
    int m_choice = kNothing;
    // Child windows of the wizard: they go with it.
    std::vector<CNewProjectWizardPage*> m_pages;
    wxArrayString m_projectExtensions;
    wxString m_projectFilter;
    wxString m_projectPath;
};

// The wizard of the slideshow program: its first page's texts.
class CNewProjectWizardSlideshow : public CNewProjectWizard {
public:
    using CNewProjectWizard::CNewProjectWizard;

    wxString getFirstPageHelpTopic() const override;
    wxString getFirstPageTitle() const override;
    wxString getFirstPageText() const override;
};

} // namespace halv
