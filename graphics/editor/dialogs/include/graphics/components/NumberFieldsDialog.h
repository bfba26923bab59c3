#pragma once

// The layout the move-and-resize and the scale-margins dialogs share, loaded
// from the program's XRC resource: a header, four rows of label, number field
// and unit, a separator, then Help, OK and Abort; with the help handler and
// the check of the numbers on OK. GUI thread only.

#include "graphics/components/HelpHandler.h"
#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

#include <array>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace graphics::components {

class CNumberFieldsDialogBase : public wxDialog {
public:
    ~CNumberFieldsDialogBase() override;

    // Rows 1 to 4 as 0 to 3.
    wxTextCtrl* getField(int index) const { return m_edits.at(std::size_t(index)); }
    wxStaticText* getRowLabel(int index) const { return m_labels.at(std::size_t(index)); }
    wxStaticText* getUnitLabel(int index) const { return m_units.at(std::size_t(index)); }
    wxStaticText* getHeaderLabel() const { return m_pHeaderLabel; }
    wxButton* getHelpButton() const { return m_pHelpButton; }

    // The number a field holds: "," and the locale's mark both read as the
    // decimal point, and the whole text must be a number from 0 to 99999;
    // false otherwise.
    static bool readNumber(const wxTextCtrl* field, double& value);
    // The first row whose field holds no such number, or -1.
    int findInvalidField() const;
    // On OK: a field that holds no such number is selected and named in a
    // message, and the dialog stays open.
    bool Validate() override;

protected:
    struct Texts {
        const char* titleKey;
        const char* title;
        const char* headerKey;
        const char* header;
        std::array<const char*, 4> rowKeys;
        std::array<const char*, 4> rows;
        const char* okKey;
        const char* abortKey;
        const char* helpKey;
        const char* helpTopic;
    };

    // Loads the named dialog at the size (at least its layout's); a resource
    // that lacks it throws wxutil::CWXError.
    CNumberFieldsDialogBase(wxWindow* parent, const char* resourceName, const wxSize& size);
    // Connected to the Help button; skips the event.
    virtual void onHelp(wxCommandEvent& event);

    // The localised texts; Help and F1 only with a handler (held); then the
    // size, at least the resource's.
    void setUp(IHelpHandler* helpHandler, const Texts& texts);
    // Opens the help topic when there is a handler.
    void showHelp();

    wxStaticText* m_pHeaderLabel = nullptr;
    std::array<wxStaticText*, 4> m_labels{};
    std::array<wxTextCtrl*, 4> m_edits{};
    std::array<wxStaticText*, 4> m_units{};
    wxButton* m_pHelpButton = nullptr;
    wxButton* m_pOKButton = nullptr;
    wxButton* m_pAbortButton = nullptr;

private:
    void onHelpClick(wxCommandEvent& event) { onHelp(event); }

    orvo::P<IHelpHandler> m_helpHandler;
    const char* m_helpTopic = "";
    wxSize m_resourceSize;
};

} // namespace graphics::components
