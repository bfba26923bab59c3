#pragma once

// The credits wizard's setup pages: where the credits go (beginning or end),
// which kind they are (scrolling or fading) and their background (picture,
// single colour, tinted gradient or transparent over the show, with the fade
// switch and a live preview). Each page reads and writes its part of a
// credits description. GUI thread.

#include "halv/XrcHelpWizardPage.h"
#include "orvo/SmartPointers.h"

#include <wx/colour.h>
#include <wx/filename.h>

#include <cstdint>
#include <map>
#include <memory>

class wxBitmap;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;
class wxUpdateUIEvent;

namespace graphics::components {
class CView;
}

namespace halv {

class CCreditsWizardResult;

namespace creditswizard {

// What every page of the wizard does with the description it is handed (a
// plain pointer; a page that needs it later keeps its own copy).
class ICreditsWizardPage {
public:
    virtual ~ICreditsWizardPage() = default;
    // Whether the page may be left.
    virtual bool validate() = 0;
    virtual void storeToResult(CCreditsWizardResult* result) = 0;
    virtual void loadFromResult(CCreditsWizardResult* result) = 0;
};

class CSelectPositionPage : public CXrcHelpWizardPage, public ICreditsWizardPage {
public:
    explicit CSelectPositionPage(common::dialog::wx::CWizard* wizard);

    bool validate() override { return true; }
    void storeToResult(CCreditsWizardResult* result) override;
    // A timestamp position leaves the radios as they are.
    void loadFromResult(CCreditsWizardResult* result) override;
    bool isEndSelected() const;

private:
    void select(bool end);

    wxRadioButton* m_start;
    wxRadioButton* m_end;
};

class CSelectTypePage : public CXrcHelpWizardPage, public ICreditsWizardPage {
public:
    explicit CSelectTypePage(common::dialog::wx::CWizard* wizard);

    bool validate() override { return true; }
    void storeToResult(CCreditsWizardResult* result) override;
    void loadFromResult(CCreditsWizardResult* result) override;

private:
    void select(bool fading);

    wxRadioButton* m_scrolling;
    wxRadioButton* m_fading;
};

class CSelectBackgroundPage : public CXrcHelpWizardPage, public ICreditsWizardPage {
public:
    explicit CSelectBackgroundPage(common::dialog::wx::CWizard* wizard);
    ~CSelectBackgroundPage() override;

    // The picture kind needs an existing file in the text field, which then
    // becomes the picture; otherwise a message and false.
    bool validate() override;
    void storeToResult(CCreditsWizardResult* result) override;
    // Sets the controls and posts the kind's radio event, which redraws the
    // preview when it is handled.
    void loadFromResult(CCreditsWizardResult* result) override;

    // The page that follows for a credits type.
    void setNextPage(std::int32_t type, wxWizardPage* page);
    // The page for the type of the last loaded description; none without one.
    wxWizardPage* GetNext() const override;

    // 0 picture, 1 single colour, 2 gradient, 3 transparent.
    std::int32_t getSelectedKind() const;
    wxColour getColour() const { return m_colour; }
    wxFileName getPictureFile() const { return m_pictureFile; }
    graphics::components::CView* getPreview() const { return m_preview; }
    // The preview's background picture for the aspect; the picture kind's is
    // kept for its path. Null for none.
    const wxBitmap* getBackgroundPicture(double aspect);
    void updatePreview();

private:
    void onKindSelected(wxCommandEvent& event);
    void onBrowse(wxCommandEvent& event);
    void onSelectColour(wxCommandEvent& event);

    wxRadioButton* m_kinds[4];
    wxTextCtrl* m_fileText;
    wxCheckBox* m_fade;
    graphics::components::CView* m_preview = nullptr;
    wxColour m_colour;
    wxFileName m_pictureFile;
    wxString m_cachedPath;
    std::unique_ptr<wxBitmap> m_cachedPicture;
    // Pictures of the other kinds, made again for every preview.
    std::unique_ptr<wxBitmap> m_picture;
    orvo::P<CCreditsWizardResult> m_loaded;
    std::map<std::int32_t, wxWizardPage*> m_next;
};

} // namespace creditswizard

} // namespace halv
