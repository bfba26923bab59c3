#pragma once

// The small editing dialogs of the main frame: how long a subtitle element
// stays and fades (whole seconds), and the show's title. GUI thread.

#include <wx/dialog.h>

class wxSlider;
class wxStaticText;
class wxTextCtrl;

namespace halv {

class CEditGraphicElementDialog : public wxDialog {
public:
    explicit CEditGraphicElementDialog(wxWindow* parent);

    // The duration slider's maximum: the seconds truncated (at least 1).
    void setMaxDuration(double seconds);
    // Presets both sliders (whole seconds) and runs the dialog modally; on
    // OK both values become the sliders', otherwise both become -1.
    bool edit(double& duration, double& fade);

    // "m:ss" above 59 s, else "<s>s".
    static wxString formatTime(int seconds);

    wxSlider* getDurationSlider() const { return m_duration; }
    wxSlider* getFadeSlider() const { return m_fade; }
    wxStaticText* getDurationLabel() const { return m_durationLabel; }
    wxStaticText* getMaxDurationLabel() const { return m_maxLabel; }

private:
    void updateLabels();

    wxSlider* m_duration = nullptr;
    wxSlider* m_fade = nullptr;
    wxStaticText* m_durationLabel = nullptr;
    wxStaticText* m_fadeLabel = nullptr;
    wxStaticText* m_maxLabel = nullptr;
};

class CEditTitleDialog : public wxDialog {
public:
    CEditTitleDialog(wxWindow* parent, const wxString& caption, const wxString& label);

    // Runs the dialog with the text; on OK the text becomes the field's. OK
    // is refused while the field is empty.
    bool editTitle(wxString& text);

    wxTextCtrl* getTitleEdit() const { return m_edit; }

private:
    wxTextCtrl* m_edit = nullptr;
};

} // namespace halv
