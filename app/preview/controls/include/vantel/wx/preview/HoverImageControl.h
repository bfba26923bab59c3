#pragma once

// Controls of a picture with a highlighted variant that cross-fades in while
// the pointer is over the control and out when it leaves, and the button
// built on it, which posts its code when pressed. GUI thread only.

#include "vantel/wx/preview/CappedImageCache.h"
#include "vantel/wx/preview/Control.h"

#include <cstdint>
#include <memory>

class wxBitmap;
class wxEvtHandler;

namespace vantel::wx::preview {

class CHoverImageControl : public CBaseControl {
public:
    // The bitmaps are deleted with the control when `ownsBitmaps` is set;
    // otherwise they must outlive it (skin bitmaps do). The cross-fade takes
    // `fadeDuration` milliseconds of the tick count.
    CHoverImageControl(const wxRealPoint& position, std::int32_t fadeDuration, wxBitmap* normalBitmap,
                       wxBitmap* hoverBitmap, bool ownsBitmaps);
    ~CHoverImageControl() override;

    // The normal bitmap's size.
    wxSize getSize() const override;
    void paint(const wxRect& area, wxDC& dc, std::uint8_t alpha) override;
    // Tracks whether the pointer is inside and restarts the fade from now
    // when that changes; answers false.
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;

    bool isHovered() const { return m_hovered; }
    bool isFading() const { return m_fading; }

private:
    wxBitmap* m_normal;
    wxBitmap* m_hover;
    std::unique_ptr<wxBitmap> m_ownedNormal;
    std::unique_ptr<wxBitmap> m_ownedHover;
    bool m_fading = false;
    bool m_hovered = false;
    std::uint32_t m_fadeStart = 0;
    std::int32_t m_fadeDuration;
    CCappedImageCache m_images;
};

class CButtonControl : public CHoverImageControl {
public:
    static constexpr std::int32_t kFadeDuration = 200;

    // Posts CwxControlEvents with `code` to `handler` (none: posts nothing).
    CButtonControl(const wxRealPoint& position, wxBitmap* normalBitmap, wxBitmap* hoverBitmap,
                   bool ownsBitmaps, wxEvtHandler* handler, std::int32_t code);

    // The hand cursor while inside, the arrow on the first move outside;
    // answers whether the point is inside.
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;
    // Inside: posts the code and answers true.
    bool onMouseDown(const wxRect& area, const wxPoint& point) override;

    std::int32_t getCode() const { return m_code; }

private:
    wxEvtHandler* m_handler;
    std::int32_t m_code;
};

} // namespace vantel::wx::preview
