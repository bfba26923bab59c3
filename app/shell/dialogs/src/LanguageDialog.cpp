/*
 * Lets the user pick one of the language packs installed for a module and hands the chosen code
 * back to the caller. The base class builds the controls and binds their events, while the derived
 * class replaces the texts and owns the flag images. A call to run() fills the list, shows the
 * dialog modally and then maps the selected row back to its pack. The link between row and pack is
 * the index that fillList() stores as item data. The choice is only reported; nothing here
 * switches the language of the running program.
 */
#include "common/dialog/wx/LanguageDialog.h"

#include "common/dialog/wx/SkinManager.h"
#include "halv/DialogKeys.h"
#include "orvo/Localize.h"
#include "wxutil/LanguageInfo.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace common::dialog::wx {

namespace {

const wxString& translate(const char* text)
{
    return *halv::localeManager()->translate(text, nullptr);
}

wxString localized(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(defaultText));
}

// Returns one part of a language code as text. The length goes along with the pointer, and the
// index is passed on unchecked, so callers test getPartCount() first.
wxString part(const wxutil::CLanguageCode& code, int index)
{
    const std::u16string& text = code.getPart(index);
    return wxutil::toWxString(orvo::String::fromUTF16(text.c_str(), static_cast<int>(text.size())));
}

// The result may be null when there is no picture for the code, so callers test it. They use the
// bitmap without deleting it.
const wxBitmap* flagBitmap(const wxString& code)
{
    return halv::commonSkinManager()->getFlagBitmap(code);
}

} // namespace

// Builds the layout with texts from the locale manager that CLanguageDialog later replaces through
// the member pointers. The controls are children of this window, so wx deletes them together with
// the dialog. The events are bound last, when all the controls they refer to exist.
CLanguageDialogBase::CLanguageDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);

    m_headerBitmap = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    main->Add(m_headerBitmap, 0, 0, 5);
    main->Add(0, 4, 0, wxEXPAND, 5);

    auto* promptRow = new wxBoxSizer(wxHORIZONTAL);
    m_flagBitmap = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    promptRow->Add(m_flagBitmap, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
    m_prompt =
        new wxStaticText(this, wxID_ANY, translate("Please select the language you would like to use."));
    // A width of -1 switches wrapping off, so the prompt stays on one line.
    m_prompt->Wrap(-1);
    promptRow->Add(m_prompt, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    promptRow->AddStretchSpacer();
    main->Add(promptRow, 0, wxEXPAND, 5);

    auto* listBox = new wxBoxSizer(wxVERTICAL);
    // Single selection is what allows run() and OnOK() to ask just for the first selected row.
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    listBox->Add(m_list, 1, wxEXPAND | wxALL, 5);
    main->Add(listBox, 1, wxEXPAND, 5);

    m_link = new wxHyperlinkCtrl(this, wxID_ANY, translate("AdditionalLanguagesHyperlink"), wxEmptyString,
                                 wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
    main->Add(m_link, 0, wxALL, 5);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    m_okButton = new wxButton(this, wxID_ANY, translate("&Ok"));
    buttonRow->Add(m_okButton, 0, wxALL, 5);
    m_cancelButton = new wxButton(this, wxID_ANY, translate("&Cancel"));
    buttonRow->Add(m_cancelButton, 0, wxALL, 5);
    main->Add(buttonRow, 0, wxEXPAND, 5);

    SetSizer(main);
    Layout();
    m_link->Bind(wxEVT_HYPERLINK, &CLanguageDialogBase::OnHyperlink, this);
    m_okButton->Bind(wxEVT_BUTTON, &CLanguageDialogBase::OnOK, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &CLanguageDialogBase::OnCancel, this);
    halv::closeOnEscape(this, m_cancelButton);
}

// Each Unbind must repeat the arguments of its Bind, or wx does not find the entry. The controls
// still exist here because wx destroys child windows later, in the base class destructor.
CLanguageDialogBase::~CLanguageDialogBase()
{
    m_link->Unbind(wxEVT_HYPERLINK, &CLanguageDialogBase::OnHyperlink, this);
    m_okButton->Unbind(wxEVT_BUTTON, &CLanguageDialogBase::OnOK, this);
    m_cancelButton->Unbind(wxEVT_BUTTON, &CLanguageDialogBase::OnCancel, this);
}

void CLanguageDialogBase::OnHyperlink(wxHyperlinkEvent& event)
{
    // Skipping leaves the event unhandled, so wx goes on to its default action for a link.
    event.Skip();
}

CLanguageDialog::CLanguageDialog(wxWindow* parent, const wxBitmap& header)
    : CLanguageDialogBase(parent, wxID_ANY, translate("Select Language"), wxDefaultPosition, wxSize(420, 298),
                          wxDEFAULT_DIALOG_STYLE)
{
    m_headerBitmap->SetBitmap(header);
    // The header picture sets the width and replaces the size given to the base class: a header
    // 600 pixels wide gives a dialog of 600 by 500.
    SetSize(header.IsOk() ? header.GetWidth() : 0, 500);
    // fillList() writes to columns 0 to 2 by number, so a change in the order here must be
    // repeated there.
    m_list->InsertColumn(0, localized("common.dialog.wx.CLanguageDialog.Language", "Language"),
                         wxLIST_FORMAT_LEFT, 250);
    m_list->InsertColumn(1, localized("common.dialog.wx.CLanguageDialog.NativeName", "Native Name"),
                         wxLIST_FORMAT_LEFT, 150);
    m_list->InsertColumn(2, localized("common.dialog.wx.CLanguageDialog.Comment", "Comment"),
                         wxLIST_FORMAT_LEFT, 150);
    m_prompt->SetLabel(localized("common.dialog.wx.CLanguageDialog.Select_Language",
                                 "Please select the language you would like to use."));
    m_link->SetLabel(localized("common.dialog.wx.CLanguageDialog.AdditionalLanguage",
                               "Is your language not available? Click here!"));
    m_okButton->SetLabel(localized("common.dialog.wx.OK", "OK"));
    m_cancelButton->SetLabel(localized("common.dialog.wx.Cancel", "Cancel"));
    SetTitle(localized("common.dialog.wx.CLanguageDialog.Title", "Select Language"));
    m_images = std::make_unique<wxImageList>(16, 16, true);
    // SetImageList() leaves ownership with the caller, so m_images has to stay alive while the
    // list uses it.
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
}

CLanguageDialog::~CLanguageDialog()
{
    // m_images is destroyed before the base class destroys the list control. Detaching first keeps
    // the control from holding a pointer to a deleted image list.
    m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

// Rebuilds the rows from the packs of the module, one row per pack, and selects the row of the
// current language. A missing pack list counts as empty, which leaves the list without rows and
// the flag beside the prompt hidden.
void CLanguageDialog::fillList(const wxString& module)
{
    m_list->DeleteAllItems();
    const orvo::P<wxutil::CLocalePacks> packs = halv::localeManager()->findPacks(module);
    // Both sides of the comparison are put in lower case, so "de-DE" and "de-de" count as the same
    // language when the row to select is looked for.
    const wxString current = halv::localeManager()->getLanguage().Lower();
    // Counts flags, not rows, as a row without a flag adds no image. With flags for packs 0 and 2
    // only, row 2 is given image 1.
    int flagsAdded = 0;
    bool found = false;
    const int count = packs ? packs->getCount() : 0;
    for (int i = 0; i < count; ++i) {
        const orvo::P<wxutil::CLanguageInfo> pack = packs->getPack(i);
        const wxString code = pack->getCodeText();
        const long row = m_list->InsertItem(i, wxString::Format("%s - %s", code, pack->getLanguageName()));
        // run() reads this index back to find the pack, so it must stay the position in the pack
        // list.
        m_list->SetItemData(row, i);
        m_list->SetItem(row, 1, wxString::Format("%s - %s", pack->getCountryName(), pack->getHeaderTextC()));
        m_list->SetItem(row, 2, pack->getHeaderTextD());

        const wxBitmap* flag = flagBitmap(code);
        // A code of three parts gets a second try with its last two parts: the parts a, b and c
        // lead to a lookup of "b-c".
        if (!flag && pack->getCode().getPartCount() == 3)
            flag = flagBitmap(part(pack->getCode(), 1) + "-" + part(pack->getCode(), 2));
        const bool isCurrent = code.Lower() == current;
        if (flag && flag->IsOk()) {
            m_images->Add(*flag);
            m_list->SetItemImage(row, flagsAdded);
            ++flagsAdded;
            if (isCurrent) {
                m_flagBitmap->SetBitmap(*flag);
                found = true;
            }
        } else {
            // An image index of -1 means that the row shows no image.
            m_list->SetItemImage(row, -1);
        }
        if (isCurrent) {
            // The first argument holds the new values and the second the mask of states to change.
            // The other rows pass 0 with the same mask, which clears both states.
            m_list->SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                                 wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
            m_list->EnsureVisible(row);
        } else {
            m_list->SetItemState(row, 0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        }
    }
    // The flag beside the prompt appears only if the current language is in the list and has a
    // flag. Layout() then gives the space of a hidden flag back to the prompt.
    m_flagBitmap->Show(found);
    Layout();
}

// Returns true and writes code only if a language other than the current one was confirmed;
// otherwise code keeps its value. The link handler is not owned and is held just for the duration
// of the call. A null handler hides the link.
bool CLanguageDialog::run(ILanguageLinkHandler* linkHandler, const wxString& module, wxString& code)
{
    m_linkHandler = linkHandler;
    m_link->Show(linkHandler != nullptr);
    fillList(module);
    CentreOnParent(wxBOTH);
    m_list->SetFocus();
    const wxString current = halv::localeManager()->getLanguage();
    // The stored row indexes come from the separate findPacks() call in fillList(), so both
    // results must have the same order. The index is checked against the count of this one before
    // use.
    const orvo::P<wxutil::CLocalePacks> packs = halv::localeManager()->findPacks(module);

    const int result = ShowModal();
    // ShowModal() only ends the modal state and does not destroy the window, so the selection can
    // still be read here.
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    bool changed = false;
    if (result == wxID_OK && selected >= 0 && packs &&
        static_cast<int>(m_list->GetItemData(selected)) < packs->getCount()) {
        const wxString chosen =
            packs->getPack(static_cast<int>(m_list->GetItemData(selected)))->getCodeText();
        // Choosing the language in use changes nothing.
        if (chosen != current) {
            code = chosen;
            changed = true;
            wxMessageBox(
                localized("CSelectLanguageDialog.NewLanguageAfterRestart",
                          "The new language will become active the next time the program is started."),
                localized("common.dialog.wx.CLanguageDialog.Information", "Information"), wxOK | wxCENTRE,
                this);
        }
    }
    m_linkHandler = nullptr;
    return changed;
}

// Closes the dialog only with a row selected. Otherwise it shows a hint, returns the focus to the
// list and leaves the dialog open.
void CLanguageDialog::OnOK(wxCommandEvent&)
{
    if (m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) >= 0) {
        EndModal(wxID_OK);
        return;
    }
    wxMessageBox(wxutil::toWxString(orvo::localizeText(
                     orvo::String("common.dialog.wx.CLanguageDialog.PleaseChooseALanguage"),
                     orvo::String("Please choose one language from the list"))),
                 localized("common.dialog.wx.CLanguageDialog.Information", "Information"), wxOK | wxCENTRE,
                 this);
    m_list->SetFocus();
}

void CLanguageDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Without a call to Skip() the event counts as handled, which keeps wx from its default action of
// opening the link.
void CLanguageDialog::OnHyperlink(wxHyperlinkEvent&)
{
    // The link's own (empty) address is never opened.
    if (m_linkHandler)
        m_linkHandler->onLanguageLink();
}

} // namespace common::dialog::wx
