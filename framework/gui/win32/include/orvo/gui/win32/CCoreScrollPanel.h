#pragma once

// The native scroll panel: it owns the scroll bars, computes the visible
// area, the steps, the maxima and the hints, and turns bar and wheel input
// into scroll positions for the portable panel, which places the content.
// The content and top panels are plain core windows of their own classes.

#include "orvo/ValueList.h"
#include "orvo/gui/CoreScrollPanel.h"
#include "orvo/gui/ScrollPanel.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreScrollPanel : public CCoreWindow, public virtual ICoreScrollPanel {
public:
    static const char16_t* const kClassName;

    // The window must be an IScrollPanel.
    static P<CCoreScrollPanel> create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList* options,
                                      bool skipResources);

    CCoreScrollPanel(IScrollPanel* window, IWin32WindowSystem* windowSystem, winapi::HWND handle);

    void setScrollBarMode(std::int32_t mode) override;
    void setScrollBarPositions(CPoint position) override;
    void updateHorizontalLineStep(std::int32_t, std::int32_t) override;
    void updateVerticalLineStep(std::int32_t, std::int32_t) override;
    void setWheelScrolling(bool wheelScrolling) override { m_wheelScrolling = wheelScrolling; }
    CSize getViewportSize() override;
    CSize getViewportSizeFor(CSize size) override;
    void updateScrollBars() override;

    CSize getLineSteps() const { return {m_horizontalLineStep, m_verticalLineStep}; }
    CSize getPageSteps() const { return {m_horizontalPageStep, m_verticalPageStep}; }
    CPoint getMaxima() const { return {m_maximumX, m_maximumY}; }

protected:
    bool onMouseWheel(winapi::LRESULT* result, std::int32_t keys, std::int32_t delta, std::int32_t x,
                      std::int32_t y) override;
    bool reflectScroll(winapi::LRESULT* result, winapi::UINT message, std::int32_t code,
                       winapi::HWND control) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    CSize contentToWindowSizeImpl(CSize size) override;

private:
    // The visible size of a window size for content and top sizes.
    CSize viewport(CSize window, CSize content, CSize top) const;
    CSize contentSize();
    CSize topSize();
    // A missing window counts as 0 x 0 with no limit of kind 2.
    LayoutHints hintsOf(const P<IWindow>& window, std::int32_t kind);

    IScrollPanel* m_portablePanel;
    std::int32_t m_horizontalLineStep = 0;
    std::int32_t m_verticalLineStep = 0;
    std::int32_t m_horizontalPageStep = 0;
    std::int32_t m_verticalPageStep = 0;
    std::int32_t m_mode = 0;
    bool m_wheelScrolling = false;
    std::int32_t m_maximumX = 0;
    std::int32_t m_maximumY = 0;
};

class CCoreScrollContentPanel : public CCoreWindow, public virtual ICoreScrollContentPanel {
public:
    static const char16_t* const kClassName;

    static P<CCoreScrollContentPanel> create(IWindow* window, IWin32WindowSystem* windowSystem,
                                             IValueList* options, bool skipResources);
    CCoreScrollContentPanel(IWindow* window, IWin32WindowSystem* windowSystem, winapi::HWND handle)
        : CCoreWindow(window, windowSystem, handle, true)
    {
    }
};

class CCoreScrollTopPanel : public CCoreWindow, public virtual ICoreScrollTopPanel {
public:
    static const char16_t* const kClassName;

    static P<CCoreScrollTopPanel> create(IWindow* window, IWin32WindowSystem* windowSystem,
                                         IValueList* options, bool skipResources);
    CCoreScrollTopPanel(IWindow* window, IWin32WindowSystem* windowSystem, winapi::HWND handle)
        : CCoreWindow(window, windowSystem, handle, true)
    {
    }
};

} // namespace orvo::gui::win32
