#pragma once

// A window that shows one picture scaled to fit and centred on a background
// colour, with a thin frame. GUI thread only.

#include <wx/bitmap.h>
#include <wx/window.h>

#include <memory>

namespace graphics::components {

class CImageDisplay : public wxWindow {
public:
    explicit CImageDisplay(wxWindow* parent);
    ~CImageDisplay() override;

    void setBackgroundColour(const wxColour& colour);
    // Shows a copy; an invalid bitmap clears the display.
    void setBitmap(const wxBitmap& bitmap);

    // The picture as painted (null without one).
    const wxBitmap* getShownBitmap() const { return m_shown.get(); }

private:
    void rebuild();
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    bool m_centreHorizontally = true;
    bool m_centreVertically = true;
    bool m_drawFrame = true;
    wxSize m_fitSize = wxSize(-1, -1);
    std::unique_ptr<wxBitmap> m_source;
    std::unique_ptr<wxBitmap> m_shown;
    wxColour m_background;
};

} // namespace graphics::components
