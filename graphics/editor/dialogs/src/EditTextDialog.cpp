#include "graphics/components/EditTextDialog.h"

#include "graphics/components/DialogRunner.h"
#include "wxutil/StringLocalizer.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace graphics::components {

CEditTextDialog::CEditTextDialog(wxXmlResource*, wxWindow* parent, long style, bool, bool)
    : CModalFrame(parent, wxID_ANY, wxutil::localizeToWxString("graphics.CEditTextDialog.Title", "Edit text"),
                  wxDefaultPosition, wxSize(520, 360), style)
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_caption = new wxStaticText(panel, wxID_ANY, wxString());
    sizer->Add(m_caption, 0, wxALL | wxEXPAND, 8);
    m_text = new wxRichTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxRE_MULTILINE | wxWANTS_CHARS, wxDefaultValidator, "RichTextCtrl");
    sizer->Add(m_text, 1, wxLEFT | wxRIGHT | wxEXPAND, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(panel, wxID_OK, wxutil::localizeToWxString("graphics.CEditTextDialog.OK", "OK"),
                              wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "OKButton"));
    buttons->Add(new wxButton(panel, wxID_CANCEL,
                              wxutil::localizeToWxString("graphics.CEditTextDialog.Cancel", "Cancel"),
                              wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "CancelButton"),
                 0, wxLEFT, 8);
    sizer->Add(buttons, 0, wxALL | wxEXPAND, 8);
    panel->SetSizer(sizer);
}

void CEditTextDialog::setTitleText(const wxString& text)
{
    m_caption->SetLabel(text);
    m_caption->Show(!text.empty());
    Layout();
}

wxString CEditTextDialog::getTitleText() const
{
    return m_caption->GetLabel();
}

bool CEditTextDialog::showModalFor(std::int32_t, wxRichTextBuffer* buffer)
{
    if (!buffer) {
        return false;
    }
    m_text->GetBuffer().Copy(*buffer);
    m_text->GetBuffer().SetRichTextCtrl(m_text);
    m_text->GetBuffer().Invalidate(wxRICHTEXT_ALL);
    m_text->LayoutContent();
    m_text->MoveEnd();
    m_text->SetFocus();
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    buffer->Copy(m_text->GetBuffer());
    buffer->SetRichTextCtrl(nullptr);
    buffer->Invalidate(wxRICHTEXT_ALL);
    return true;
}

} // namespace graphics::components
