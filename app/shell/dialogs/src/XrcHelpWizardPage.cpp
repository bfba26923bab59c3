/*
 * Loads a wizard page's contents from a named XRC panel, fills in two texts and an icon, and opens
 * a help topic on request. The constructor only stores its arguments, so the page stays empty
 * until initControls has run.
 */
#include "halv/XrcHelpWizardPage.h"

#include "halv/HalvernApp.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/xrc/xmlres.h>

namespace halv {

CXrcHelpWizardPage::CXrcHelpWizardPage(common::dialog::wx::CWizard* wizard, const wxString& xrcPanelName,
                                       const wxString& helpTopic)
    : CWizardPageBase(wizard, wxNullBitmap), m_xrcPanelName(xrcPanelName), m_helpTopic(helpTopic),
      m_wizard(wizard)
{
}

void CXrcHelpWizardPage::showHelp() const
{
    getApp()->showHelpTopic(m_helpTopic);
}

wxWindow* CXrcHelpWizardPage::initControls(const wxString& firstText, const wxString& secondText,
                                           const wxBitmap& icon)
{
    // The panel becomes a child of this page. If it cannot be loaded, the page is left without a
    // sizer and is not added to the wizard.
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, m_xrcPanelName);
    if (!panel)
        return nullptr;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // A panel may lack any of these three children; that part is then skipped.
    if (wxWindow* first = panel->FindWindow(XRCID("FirstTextLabel")))
        first->SetLabel(firstText);
    if (wxWindow* second = panel->FindWindow(XRCID("SecondTextLabel")))
        second->SetLabel(secondText);
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(panel->FindWindow(XRCID("TopLeftIcon"))))
        picture->SetBitmap(icon);
    sizer->Add(panel, 1, wxEXPAND, 0);
    m_wizard->GetPageAreaSizer()->Add(this, 0, wxEXPAND, 0);
    return panel;
}

} // namespace halv
