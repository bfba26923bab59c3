#pragma once

// One picture, drawn at its own size or at a display size (the bottom strip
// stretched to the width). GUI thread only.

#include "vantel/wx/preview/CappedImageCache.h"
#include "vantel/wx/preview/Control.h"

#include <memory>

class wxBitmap;

namespace vantel::wx::preview {

class CStaticImageControl : public CBaseControl {
public:
    // The bitmap is deleted with the control when `ownsBitmap` is set;
    // otherwise it must outlive it (skin bitmaps do).
    CStaticImageControl(const wxRealPoint& position, wxBitmap* bitmap, bool ownsBitmap);
    ~CStaticImageControl() override;

    // (-1, -1), the default, draws the bitmap at its own size.
    void setDisplaySize(const wxSize& size) { m_displaySize = size; }
    const wxSize& getDisplaySize() const { return m_displaySize; }

    // The bitmap's size while a display dimension is negative, else the
    // display size.
    wxSize getSize() const override;
    // Rescaled to the display size when both its dimensions are above 0.
    void paint(const wxRect& area, wxDC& dc, std::uint8_t alpha) override;
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;

private:
    wxSize m_displaySize{-1, -1};
    wxBitmap* m_bitmap;
    std::unique_ptr<wxBitmap> m_owned;
    CCappedImageCache m_images;
};

} // namespace vantel::wx::preview
