#pragma once

// A wizard page whose content is a panel of the application's XRC resources
// with two texts ("FirstTextLabel", "SecondTextLabel"), an icon
// ("TopLeftIcon") and a help topic. The pages of the application's wizards
// derive from it. GUI thread.

#include "common/dialog/wx/Wizard.h"

namespace halv {

class CXrcHelpWizardPage : public common::dialog::wx::CWizardPageBase {
public:
    CXrcHelpWizardPage(common::dialog::wx::CWizard* wizard, const wxString& xrcPanelName,
                       const wxString& helpTopic);

    wxWizardPage* GetPrev() const override { return m_prev; }
    wxWizardPage* GetNext() const override { return m_next; }
    void SetPrev(wxWizardPage* page) override { m_prev = page; }
    void SetNext(wxWizardPage* page) override { m_next = page; }

    // The XRC panel name; wizards tell their pages apart by it.
    wxString getPageText() const { return m_xrcPanelName; }
    wxString getHelpTopic() const { return m_helpTopic; }
    // Opens the help topic in the application's help.
    void showHelp() const;

    // Loads the panel into the page, fills its texts and icon (controls that
    // the panel lacks are left out) and adds the page to the wizard's page
    // area. Null, with the page left empty, when the resources hold no such
    // panel.
    wxWindow* initControls(const wxString& firstText, const wxString& secondText, const wxBitmap& icon);

private:
    wxString m_xrcPanelName;
    wxString m_helpTopic;
    wxWizardPage* m_next = nullptr;
    wxWizardPage* m_prev = nullptr;
    common::dialog::wx::CWizard* m_wizard;
};

} // namespace halv
