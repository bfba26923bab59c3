#pragma once

// The screen button: a cached screen control with a text and up to two
// pictures, side by side (layout 0) or stacked (layout 1), over a gradient of
// one of four colour styles, with rounded corners. A click sends a
// wxEVT_BUTTON command event with the button's command id to its event
// target. GUI thread only.

#include "graphics/components/GraphicScreenControl.h"

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/pen.h>

class wxWindow;

namespace graphics::components {

class CGraphicScreenButton : public CGraphicCachedScreenControl {
public:
    enum : std::int32_t { kLayoutSideBySide = 0, kLayoutStacked = 1 };

    // The target receives the click events (not owned). The style picks the
    // background: 0 grey, 1 blue, 2 red, 3 dark without an outline. The size
    // stays -1 x -1 until fitSize or setSize.
    CGraphicScreenButton(wxEvtHandler* eventTarget, std::int32_t commandId, std::int32_t style);
    ~CGraphicScreenButton() override;

    // Each drops the rendering; the bitmaps are copied.
    void setText(const wxString& text);
    void setBitmap(const wxBitmap& bitmap);
    void setSecondBitmap(const wxBitmap& bitmap);
    void setVerticalLayout(std::int32_t layout);
    void setBackground(const graphics::CGradient& background);
    void setFont(const wxFont& font);

    // The measured size with a client DC of the window; a width or height
    // above 0 replaces the measured one.
    void fitSize(wxWindow* window, int width, int height);
    // A wxEVT_BUTTON event with the command id, the event object and the
    // extra long, through the target's ProcessEvent.
    void fireClicked(wxObject* eventObject, long extraLong);
    // fireClicked with the window and this run's value of wxEVT_LEFT_UP.
    void onClick(wxWindow* window) override;

    int getHoverCursor() const override { return m_hoverCursor; }
    std::int32_t getControlType() const override { return 5; }
    // The base's alpha, then the twelve corner pixels transparent.
    wxImage toImage(const wxBitmap& bitmap) override;
    // Text extent and pictures with 4 pixels between them, rounded up to even
    // numbers, plus 8 wide and 4 high, at least 20 high.
    graphics::CDoubleSize measureContent(wxDC& dc) override;
    void drawContent(graphics::CPaintContext& context) override;

    const wxString& getText() const { return m_text; }
    const wxBitmap* getBitmap() const { return m_firstBitmap.get(); }
    const wxBitmap* getSecondBitmap() const { return m_secondBitmap.get(); }
    std::int32_t getLayout() const { return m_layout; }
    std::int32_t getStyle() const { return m_style; }
    const graphics::CGradient& getBackground() const { return m_background; }
    double getHighlightFactor() const { return m_highlightFactor; }
    const wxFont& getFont() const { return m_font; }
    wxEvtHandler* getEventTarget() const { return m_eventTarget; }

private:
    wxEvtHandler* m_eventTarget;
    wxString m_text = "Button";
    std::unique_ptr<wxBitmap> m_firstBitmap;
    std::unique_ptr<wxBitmap> m_secondBitmap;
    wxFont m_font;
    wxPen m_framePen;
    wxColour m_textColour;
    graphics::CGradient m_background;
    std::int32_t m_layout = kLayoutSideBySide;
    int m_hoverCursor;
    std::int32_t m_style;
    double m_highlightFactor;
};

} // namespace graphics::components
