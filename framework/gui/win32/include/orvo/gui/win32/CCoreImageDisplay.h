#pragma once

// The native half of an image display: the image centred, at its own size
// or scaled to fit with its proportions kept, the uncovered bands in the
// background colour (light grey unless set); an image with transparent
// pixels goes through a background-filled double buffer.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/ImageDisplay.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreImageDisplay : public CCoreWindow, public virtual ICoreImageDisplay {
public:
    static const char16_t* const kClassName;
    // The background without a colour of the window's own.
    static constexpr winapi::COLORREF kDefaultBackground = 0x00C0C0C0;

    // A child of the portable display's parent (a IWin32CoreWindow, else
    // CCastError); CError "Error creating window." when it cannot be made.
    static P<CCoreImageDisplay> create(IImageDisplay* display, IWin32WindowSystem* windowSystem);

    CCoreImageDisplay(IImageDisplay* display, IWin32WindowSystem* windowSystem, winapi::HWND window);
    ~CCoreImageDisplay() override;

    // The size the image is shown at in an area: its own without keeping the
    // aspect ratio, else the largest that fits; 0 x 0 without an image or
    // with an empty image or area.
    CSize getDisplaySize(CSize available) const;

    // ICoreImageDisplay: none repaints.
    void setKeepAspectRatio(bool keep) override { m_keepAspectRatio = keep; }
    void setFreeSize(bool free) override { m_freeSize = free; }
    void setImage(IImage* image) override { m_image = image; }
    P<IImage> getImage() override { return m_image; }

protected:
    bool eraseBackground(winapi::LRESULT* result, winapi::HDC dc) override;
    bool handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                       winapi::LPARAM lParam) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    bool hasSizeConstraintImpl() override { return !m_freeSize; }
    void constrainSizeImpl(CSize* size) override;

private:
    void paint();

    IWin32WindowSystem* m_windowSystem;
    P<IImage> m_image;
    bool m_keepAspectRatio = false;
    bool m_freeSize = false;
};

} // namespace orvo::gui::win32
