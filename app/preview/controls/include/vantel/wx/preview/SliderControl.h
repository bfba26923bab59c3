#pragma once

// Horizontal skinned sliders: a bar stretched to the bar width, a filled
// part up to the value and a thumb that lights up while the pointer is over
// the slider. A press posts the value under the pointer; the volume slider
// follows the pointer while the button is held. GUI thread only.

#include "vantel/wx/preview/CappedImageCache.h"
#include "vantel/wx/preview/Control.h"

#include <cstdint>

class wxBitmap;
class wxEvtHandler;

namespace vantel::wx::preview {

class CSliderControl : public CBaseControl {
public:
    static constexpr int kThumbFade = 200;

    // Posts CwxControlEvents with `code` to `handler` (none: posts nothing);
    // `postWhileDragging`: moves with the button held post again.
    CSliderControl(const wxRealPoint& position, wxEvtHandler* handler, std::int32_t code,
                   bool postWhileDragging);

    void setValue(double value) { m_value = value; }
    double getValue() const { return m_value; }
    void setMaximum(double maximum) { m_maximum = maximum; }
    double getMaximum() const { return m_maximum; }
    // The whole bar's width in pixels; -1 until the owner knows its layout.
    void setBarWidth(int width) { m_barWidth = width; }
    int getBarWidth() const { return m_barWidth; }

    // (bar width, height of the middle bitmap).
    wxSize getSize() const override;
    void paint(const wxRect& area, wxDC& dc, std::uint8_t alpha) override;
    // Inside: the hover state; with the button held and postWhileDragging,
    // the value again. (-1, -1), the pointer leaving the panel, also ends a
    // press whose release the panel never saw.
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;
    // Inside: posts valueAt and marks the slider pressed; answers true.
    bool onMouseDown(const wxRect& area, const wxPoint& point) override;
    // Ends the press; answers false so that the release reaches the
    // controls behind.
    bool onMouseUp(const wxRect& area, const wxPoint& point) override;

    // The value under the point, 0 left of the track and the maximum right
    // of it; outside the slider the last value computed inside (-1 before
    // the pointer was ever inside). A track of no pixels answers 0.
    virtual double valueAt(const wxRect& area, const wxPoint& point);
    // The thumb highlight's level, 0 to 255, 200 ms into its fade.
    int thumbFadeAlpha() const;
    // Draws a bar of the pieces into `rect` at the paint's alpha: the left
    // cap, the middle stretched, the right cap; without a right cap the
    // middle has the rectangle's width and nothing of it is drawn below 1.
    void drawBar(wxDC& dc, const wxBitmap* left, const wxBitmap* middle, const wxBitmap* right,
                 const wxRect& rect, std::uint8_t alpha);

    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    double getHoverValue() const { return m_hoverValue; }
    std::int32_t getCode() const { return m_code; }

protected:
    // The pieces, in the skin's order; they must outlive the slider.
    void setBitmaps(wxBitmap* middle, wxBitmap* right, wxBitmap* left, wxBitmap* thumb, wxBitmap* thumbHover,
                    wxBitmap* fillLeft, wxBitmap* fillMiddle);

private:
    int track() const;
    int widthOf(const wxBitmap* bitmap) const;

    wxBitmap* m_middle = nullptr;
    wxBitmap* m_right = nullptr;
    wxBitmap* m_left = nullptr;
    wxBitmap* m_thumb = nullptr;
    wxBitmap* m_thumbHover = nullptr;
    wxBitmap* m_fillLeft = nullptr;
    wxBitmap* m_fillMiddle = nullptr;
    std::int32_t m_code;
    wxEvtHandler* m_handler;
    bool m_hovered = false;
    bool m_fading = false;
    std::uint32_t m_fadeStart = 0;
    double m_hoverValue = -1.0;
    bool m_pressed = false;
    bool m_postWhileDragging;
    double m_value = 0.0;
    double m_maximum = 1.0;
    int m_barWidth = -1;
    CCappedImageCache m_images;
};

// The timeline: code 3, one seek per press; the "slider_" skin bitmaps.
// A missing bitmap throws the skin manager's error.
class CTimelineSliderControl : public CSliderControl {
public:
    CTimelineSliderControl(const wxRealPoint& position, wxEvtHandler* handler);
};

// The volume: code 5, values 0 to 100 while the button is held; the
// "volume_" skin bitmaps. A missing bitmap throws the skin manager's error.
class CVolumeControl : public CSliderControl {
public:
    CVolumeControl(const wxRealPoint& position, wxEvtHandler* handler);
};

} // namespace vantel::wx::preview
