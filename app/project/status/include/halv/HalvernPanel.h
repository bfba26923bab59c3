#pragma once

// The application's button and panel classes, known to wx's run-time class
// table as "CHalvernButton" and "CHalvernPanel", so that XRC resources may
// name them with subclass=. The panel paints a vertical gradient from skin
// colour 26 (top) to 27 (bottom) over its whole size and never erases its
// background. GUI thread.

#include <wx/button.h>
#include <wx/panel.h>

class wxDC;

namespace halv {

class CHalvernButton : public wxButton {
public:
    CHalvernButton() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(CHalvernButton);
};

class CHalvernPanel : public wxPanel {
public:
    CHalvernPanel();

    void paintGradient(wxDC& dc);
    // The gradient over (0, 0, size): `top` in the first row, `bottom` in
    // the last; one row shows `top` only.
    static void fillGradient(wxDC& dc, const wxSize& size, const wxColour& top, const wxColour& bottom);

private:
    void onPaint(wxPaintEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CHalvernPanel);
};

// Makes sure both classes are linked into the program and so registered
// before the first XRC resource that names them is loaded.
void registerHalvernWindowClasses();

} // namespace halv
