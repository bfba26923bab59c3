#pragma once

// The small editing dialogs of the main frame, from the XRC resources: how
// long a subtitle element stays and fades (whole seconds), and a text that
// must not be empty (the show's title). GUI thread.

#include <wx/dialog.h>

class wxScrollEvent;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

namespace halv {

class CEditGraphicElementDialog : public wxDialog {
public:
    explicit CEditGraphicElementDialog(wxWindow* parent);

    // The duration slider's maximum: the seconds truncated (at least the
    // slider's minimum); "MaxDurationLabel" shows it as a time text.
    void setMaxDuration(double seconds);
    // Presets both sliders (truncated) and runs the dialog modally; on OK
    // both values become the sliders', otherwise both become -1.
    bool edit(double& duration, double& fade);

    // "m:ss" above 59 s, else "<s>s".
    static wxString formatTime(int seconds);

    wxSlider* getDurationSlider() const { return m_duration; }
    wxSlider* getFadeSlider() const { return m_fade; }

private:
    void onDurationScroll(wxScrollEvent& event);
    void onFadeScroll(wxScrollEvent& event);
    void updateDurationLabel();
    void updateFadeLabel();

    wxSlider* m_duration = nullptr;
    wxSlider* m_fade = nullptr;
    // What the labels show, so one move that arrives as several events
    // updates them once.
    int m_shownDuration = -1;
    int m_shownDurationMax = -1;
    int m_shownFade = -1;
};

class CEditTitleDialog : public wxDialog {
public:
    // The caption is the window title and the heading, the description the
    // text below it.
    CEditTitleDialog(wxWindow* parent, const wxString& caption, const wxString& description);

    // Runs the dialog with the text; on OK the text becomes the field's. OK
    // is refused (with a message) while the field is empty.
    bool editTitle(wxString& text);

    wxTextCtrl* getTitleEdit() const { return m_edit; }

private:
    wxTextCtrl* m_edit = nullptr;
};

} // namespace halv
