#pragma once
// Answers colour dialogs while it lives: with a colour (OK), or Cancel for
// an invalid one. The GTK dialog reads its answer from the chooser widget
// after the hook, so the colour is set there. Users link GTK 3.

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/modalhook.h>

namespace testsupport {

class ColourAnswer : public wxModalDialogHook {
public:
    explicit ColourAnswer(const wxColour& colour) : m_colour(colour) { Register(); }
    ~ColourAnswer() override { Unregister(); }
    int asked = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* colours = dynamic_cast<wxColourDialog*>(dialog);
        if (!colours) {
            return wxID_NONE;
        }
        ++asked;
        if (!m_colour.IsOk()) {
            return wxID_CANCEL;
        }
        const GdkRGBA rgba{m_colour.Red() / 255.0, m_colour.Green() / 255.0, m_colour.Blue() / 255.0, 1.0};
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* chooser =
            gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(colours->GetHandle()));
        gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(chooser), &rgba);
        G_GNUC_END_IGNORE_DEPRECATIONS
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    wxColour m_colour;
};

} // namespace testsupport
