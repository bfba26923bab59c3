#pragma once

// The header strip: a logo at the left and a background picture stretched
// over the rest of the width, optional caption and title. Its height is the
// background's. GUI thread only.

#include "graphics/components/CustomWindow.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <memory>

namespace graphics::components {

class CHeaderWindow : public CCustomWindow {
public:
    // Copies both bitmaps.
    CHeaderWindow(wxWindow* parent, wxWindowID id, const wxBitmap& logo, const wxBitmap& background,
                  const wxPoint& pos = wxDefaultPosition, const wxString& name = wxASCII_STR(wxPanelNameStr));
    ~CHeaderWindow() override;

    void setCaption(const wxString& caption);
    void setTitle(const wxString& title);

    void paintContent(wxDC& dc) override;

private:
    void onEraseBackground(wxEraseEvent& event);

    wxString m_caption;
    wxString m_title;
    std::unique_ptr<wxBitmap> m_background;
    std::unique_ptr<wxBitmap> m_logo;
    std::unique_ptr<wxBitmap> m_strip;
};

} // namespace graphics::components
