#pragma once

// Push buttons: "BUTTON" controls that show every "&" literally and tell
// their listeners, then the portable button's callbacks, of each click. The
// image button draws itself: a themed or classic frame, an image and the
// text, hot under the mouse while a theme is open.

#include "orvo/gui/Controls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreButton : public CCoreWindow, public virtual ICoreButton {
public:
    static P<CCoreButton> create(IButton* button, IWin32WindowSystem* system, IValueList* options,
                                 bool skipResources);
    CCoreButton(IButton* button, IWin32WindowSystem* system, winapi::HWND window);

    // ICoreButton
    void addOwnedButtonListener(IButtonListener* listener) override { m_listeners.addStrong(listener); }
    void addButtonListener(IButtonListener* listener) override { m_listeners.addWeak(listener); }
    bool removeButtonListener(IButtonListener* listener) override
    {
        return m_listeners.removeListener(listener);
    }

protected:
    bool handleCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    void setTextImpl(const String& text) override;
    String getTextImpl() override;
    CSize contentToWindowSizeImpl(CSize size) override;
    // The text extent as the content the window size is made from.
    virtual CSize getContentSize(CSize textExtent) { return textExtent; }

private:
    void fireClicked();

    IButton* m_portableButton;
    TFrailArray<IButtonListener> m_listeners;
};

class CCoreImageButton : public CCoreButton, public virtual ICoreImageButton {
public:
    static P<CCoreImageButton> create(IImageButton* button, IWin32WindowSystem* system, IValueList* options,
                                      bool skipResources);
    CCoreImageButton(IImageButton* button, IWin32WindowSystem* system, winapi::HWND window);
    ~CCoreImageButton() override;

    void setImage(IImage* image) override { m_image = image; }
    void setMouseInside(bool inside) override;
    bool isHot() const { return m_hot; }
    bool hasTheme() const { return m_theme != nullptr; }

protected:
    bool onDestroy(winapi::LRESULT* result) override;
    bool onThemeChanged(winapi::LRESULT* result) override;
    bool drawItem(winapi::LRESULT* result, winapi::DRAWITEMSTRUCT* item) override;
    bool onMouseMove(winapi::LRESULT* result, winapi::WPARAM keys, std::int32_t x, std::int32_t y) override;
    CSize contentToWindowSizeImpl(CSize size) override;
    CSize getContentSize(CSize textExtent) override;

private:
    void openTheme();
    void closeTheme();

    P<IImage> m_image;
    // The window system the button was made by: its theme entry points.
    IWin32WindowSystem* m_system;
    HTHEME m_theme = nullptr;
    bool m_hot = false;
};

} // namespace orvo::gui::win32
