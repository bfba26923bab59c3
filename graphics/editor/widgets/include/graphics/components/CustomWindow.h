#pragma once

// A window that draws its whole content off screen (paintContent) and copies
// it to the screen in one step. GUI thread only.

#include <wx/window.h>

class wxDC;

namespace graphics::components {

class CCustomWindow : public wxWindow {
public:
    CCustomWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxString& name = wxASCII_STR(wxPanelNameStr));

    // Draws the whole client area; empty here.
    virtual void paintContent(wxDC& dc);

private:
    void onPaint(wxPaintEvent& event);
};

} // namespace graphics::components
