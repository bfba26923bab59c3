/*
 * Shows Ken Burns templates as rows of a virtual icon list and keeps the user's own ones in an XML
 * file. Construction loads the skin's templates first and the user's after them; destruction
 * writes only the user's back. One row number indexes names, parameters, user flags and images
 * alike, so rows are added and removed in all four together and the row count is set afterwards. A
 * small modal dialog supplies the name for a template.
 */
#include "halv/KenBurnsEffectList.h"

#include "halv/DialogKeys.h"
#include "halv/DialogResources.h"
#include "halv/EditingToolIds.h"
#include "halv/HalvernApp.h"
#include "orvo/Exceptions.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

namespace halv {

using projectdialogs::control;
using projectdialogs::localized;

namespace {

constexpr int kIconSize = 48;
const char* const kFileName = toolids::kKenBurnsTemplatesFile;
const char* const kUserIcon = toolids::kKenBurnsUserTemplateIcon;

// The skin picture at 48 x 48 with a mask; a blank one when it is missing.
wxBitmap templateIcon(const wxString& name)
{
    wxBitmap bitmap;
    try {
        bitmap = projectdialogs::skinBitmap(name);
    } catch (const CError& error) {
        getApp()->logError(wxString::Format("Ken Burns template icon \"%s\": %s", name,
                                            wxString::FromUTF8(error.getString())));
    }
    // A skin picture that failed to load still yields an image here, so the row keeps an icon at
    // its own index.
    wxImage image = bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage(kIconSize, kIconSize);
    if (image.GetWidth() != kIconSize || image.GetHeight() != kIconSize)
        image.Rescale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH);
    if (image.HasAlpha())
        image.ConvertAlphaToMask();
    return wxBitmap(image);
}

} // namespace

CKenBurnsEffectList::CKenBurnsEffectList(wxWindow* parent, wxWindowID id)
    : CIconListView(parent, id, wxLC_ICON | wxLC_ALIGN_TOP | wxLC_VIRTUAL | wxVSCROLL),
      m_images(new wxImageList(kIconSize, kIconSize, true))
{
    readTemplates(wxFileName(getApp()->getSkinFolder().GetPath(), kFileName), false);
    const wxFileName user = getUserTemplatesFile();
    // A missing user file leaves the flag as it was; one that is there but fails to load sets it
    // to false and blocks writing.
    if (user.FileExists())
        m_userFileWritable = readFile(user, true);
    // AssignImageList hands ownership to the control, which deletes the images; m_images stays in
    // use for append and removeTemplate.
    AssignImageList(m_images, wxIMAGE_LIST_NORMAL);
    // Icon mode has no columns ("Effects" would be the report view's).
    setRowCount(long(m_names.size()));
}

CKenBurnsEffectList::~CKenBurnsEffectList()
{
    writeTemplates();
}

wxFileName CKenBurnsEffectList::getUserTemplatesFile() const
{
    return wxFileName(getApp()->getUserDataFolder().GetPath(), kFileName);
}

void CKenBurnsEffectList::readTemplates(const wxFileName& file, bool user)
{
    readFile(file, user);
}

// Appends a row for each usable effect element and returns whether the file could be loaded. A
// readable file without an effects element counts as loaded with no rows; a missing or malformed
// one returns false.
bool CKenBurnsEffectList::readFile(const wxFileName& file, bool user)
{
    wxXmlDocument document;
    {
        wxLogNull quiet;
        if (!file.FileExists() || !document.Load(file.GetFullPath(), "UTF-8"))
            return false;
    }
    const wxXmlNode* effects =
        document.GetRoot() ? wxutil::findChild(document.GetRoot(), "effects") : nullptr;
    if (!effects)
        return true;
    int index = 0;
    for (const wxXmlNode* node = effects->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "effect")
            continue;
        // Counted before the checks below, so the logged position is zero-based and includes
        // skipped effects: a bad third element is reported as 2.
        const int position = index++;
        const wxString textId = node->GetAttribute("textid");
        const wxString text = node->GetAttribute("text");
        const wxString image = node->GetAttribute("img");
        // A skin template needs a text id to translate and an icon name; a user template has its
        // plain text and the fixed user icon instead.
        if (!user && (textId.empty() || image.empty()))
            continue;
        const orvo::P<CKenBurnsParams> params = CKenBurnsParams::create(kKenBurnsNone);
        try {
            params->readXml(node);
        } catch (const orvo::CParseError&) {
            getApp()->logError(wxString::Format("%s: Ken Burns template %d skipped: a value is no number",
                                                file.GetFullPath(), position));
            continue;
        }
        const wxString name =
            user ? text
                 : wxutil::localizeToWxString(wxutil::fromWxString(textId), wxutil::fromWxString(text));
        append(name, params.get(), user, user ? wxString(kUserIcon) : image);
    }
    return true;
}

// Extends the four row-indexed stores by one entry at the end. The caller sets the row count
// afterwards, once for a whole file or after a single added template.
void CKenBurnsEffectList::append(const wxString& name, CKenBurnsParams* params, bool user,
                                 const wxString& image)
{
    m_names.push_back(name);
    m_params.emplace_back(params);
    m_user.push_back(user);
    m_images->Add(templateIcon(image));
}

void CKenBurnsEffectList::writeTemplates()
{
    const wxFileName file = getUserTemplatesFile();
    // Writing now would replace the unreadable file with a set that lacks its templates.
    if (!m_userFileWritable) {
        getApp()->logError(wxString::Format("%s: not written, it could not be read", file.GetFullPath()));
        return;
    }
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "halvern");
    document.SetRoot(root);
    wxutil::CXmlChildAppender effects(new wxXmlNode(root, wxXML_ELEMENT_NODE, "effects"));
    for (size_t row = 0; row < m_params.size(); ++row) {
        if (!m_user[row])
            continue;
        auto* effect = new wxXmlNode(wxXML_ELEMENT_NODE, "effect");
        effect->AddAttribute("text", m_names[row]);
        m_params[row]->writeXml(effect);
        effects.append(effect);
    }
    // Saved beside the target and then renamed over it, so a failed save leaves the previous file
    // in place.
    const wxString temporary = file.GetFullPath() + ".tmp";
    bool saved = false;
    {
        wxLogNull quiet;
        saved = file.DirExists() || wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        saved = saved && document.Save(temporary, 1) && wxRenameFile(temporary, file.GetFullPath(), true);
    }
    if (!saved) {
        wxRemoveFile(temporary);
        getApp()->logError(
            wxString::Format("%s: the Ken Burns templates could not be saved", file.GetFullPath()));
    }
}

// A row out of range throws std::out_of_range; -1 turns into a huge size_t and throws as well.
// isUserTemplate answers false for such rows and removeTemplate ignores them.
orvo::P<CKenBurnsParams> CKenBurnsEffectList::getParams(long row) const
{
    return m_params.at(size_t(row));
}

bool CKenBurnsEffectList::isUserTemplate(long row) const
{
    return row >= 0 && size_t(row) < m_user.size() && m_user[size_t(row)];
}

void CKenBurnsEffectList::addUserTemplate(const wxString& name, CKenBurnsParams* params)
{
    append(name, params, true, kUserIcon);
    setRowCount(getCount());
}

void CKenBurnsEffectList::removeTemplate(long row)
{
    if (row < 0 || size_t(row) >= m_params.size())
        return;
    m_names.erase(m_names.begin() + row);
    m_params.erase(m_params.begin() + row);
    m_user.erase(m_user.begin() + row);
    // Later images move down by one just as the vector entries do: once row 2 is removed, the old
    // row 3 is row 2 everywhere.
    m_images->Remove(int(row));
    setRowCount(getCount());
}

wxString CKenBurnsEffectList::OnGetItemText(long row, long) const
{
    return m_names.at(size_t(row));
}

int CKenBurnsEffectList::OnGetItemImage(long row) const
{
    return int(row);
}

CKenBurnsNameDialog::CKenBurnsNameDialog(wxWindow* parent)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.KenBurnsNameDialog"))
        projectdialogs::missingResource("halv.KenBurnsNameDialog");
    control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(localized("halv.CKenBurnsNameDialog.firstlabel", "Edit template name"));
    const wxBitmap icon = projectdialogs::skinBitmap("32x32_kenburns_settings.png");
    control<wxStaticBitmap>(this, "TopLeftIcon")->SetBitmap(icon);
    auto* second = control<wxStaticText>(this, "SecondTextLabel");
    second->SetLabel(localized("halv.CKenBurnsNameDialog.secondlabel",
                               "In this window you can edit the name for your KenBurns effect template."));
    // Wrap breaks the label already set, so it comes after SetLabel. A 400 pixel wide dialog with
    // a 32 pixel icon leaves 338 for the text.
    second->Wrap(GetSize().GetWidth() - icon.GetWidth() - 30);
    // The buttons have XRC ids, not wxID_OK and wxID_CANCEL, so these handlers have to end the
    // modal loop themselves.
    Bind(wxEVT_BUTTON, &CKenBurnsNameDialog::onOk, this, XRCID("OkButton"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, XRCID("CancelButton"));
    closeOnEscape(this, FindWindow(XRCID("CancelButton")));
    Layout();
    Fit();
}

// The name is both the initial text and the result; it changes only when the dialog ends with
// wxID_OK.
bool CKenBurnsNameDialog::askName(wxString& name)
{
    CentreOnParent(wxBOTH);
    auto* edit = control<wxTextCtrl>(this, "NameEdit");
    edit->SetValue(name);
    if (ShowModal() != wxID_OK)
        return false;
    name = edit->GetValue();
    return true;
}

void CKenBurnsNameDialog::onOk(wxCommandEvent&)
{
    if (control<wxTextCtrl>(this, "NameEdit")->GetValue().empty()) {
        wxMessageBox(localized("halv.CKenBurnsNameDialog.missingname.message",
                               "Please enter a name for the template."),
                     localized("halv.CKenBurnsNameDialog.missingname.caption", "Missing templatename"), wxOK,
                     this);
        return;
    }
    EndModal(wxID_OK);
}

} // namespace halv
