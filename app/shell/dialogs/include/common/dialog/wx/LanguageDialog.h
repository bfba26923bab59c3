#pragma once

// The interface language choice: one row per language pack of a module
// (flag, language, native name, comment) with the current language
// preselected. A new choice takes effect at the next start, which the dialog
// says in a message. GUI thread.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

#include <memory>

class wxButton;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxImageList;
class wxListCtrl;
class wxStaticBitmap;
class wxStaticText;

namespace common::dialog::wx {

// Layout only: builds the controls; the handlers skip by default.
class CLanguageDialogBase : public wxDialog {
public:
    CLanguageDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style);
    ~CLanguageDialogBase() override;

protected:
    virtual void OnHyperlink(wxHyperlinkEvent& event);
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_headerBitmap = nullptr;
    wxStaticBitmap* m_flagBitmap = nullptr;
    wxStaticText* m_prompt = nullptr;
    wxListCtrl* m_list = nullptr;
    wxHyperlinkCtrl* m_link = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
};

// Gets the clicks on the "more languages" link.
class ILanguageLinkHandler : public virtual orvo::IBase {
public:
    virtual void onLanguageLink() = 0;
};

class CLanguageDialog : public CLanguageDialogBase {
public:
    CLanguageDialog(wxWindow* parent, const wxBitmap& header);
    ~CLanguageDialog() override;

    // Shows the packs of the module modally. true only when OK was pressed
    // on a language other than the current one; the code then receives the
    // chosen code (and the restart message was shown). Otherwise the code is
    // left as it was. The link shows only with a handler.
    bool run(ILanguageLinkHandler* linkHandler, const wxString& module, wxString& code);
    void fillList(const wxString& module);

    wxListCtrl* getList() const { return m_list; }
    wxStaticBitmap* getFlagPicture() const { return m_flagBitmap; }
    wxHyperlinkCtrl* getLink() const { return m_link; }
    wxButton* getOkButton() const { return m_okButton; }
    wxButton* getCancelButton() const { return m_cancelButton; }

protected:
    void OnHyperlink(wxHyperlinkEvent& event) override;
    void OnOK(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    std::unique_ptr<wxImageList> m_images;
    orvo::P<ILanguageLinkHandler> m_linkHandler;
};

} // namespace common::dialog::wx
