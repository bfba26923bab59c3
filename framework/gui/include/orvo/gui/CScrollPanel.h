#pragma once

// The plain portable scroll panel and the sub panels that make good content
// and top windows. The panel places the content window at (-x, top height -
// y) and the top window at (-x, 0) for the scroll position (x, y).

#include "orvo/gui/CWindow.h"
#include "orvo/gui/CoreScrollPanel.h"
#include "orvo/gui/ScrollPanel.h"

namespace orvo::gui {

class CScrollPanel : public CWindow, public virtual IScrollPanel {
public:
    explicit CScrollPanel(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem)
    {
    }

    // IScrollPanel
    std::int32_t getScrollBarMode() override { return m_mode; }
    double getVerticalLineFraction() override { return m_verticalLineFraction; }
    double getHorizontalLineFraction() override { return m_horizontalLineFraction; }
    bool isWheelScrolling() override { return m_wheelScrolling; }
    void setScrollPosition(CPoint position) override;
    CPoint getScrollPosition() override { return m_position; }
    P<IWindow> getContentWindow() override { return m_content; }
    P<IWindow> getTopWindow() override { return m_top; }

    // The windows become children of the panel (null takes one away).
    void setContentWindow(IWindow* content);
    void setTopWindow(IWindow* top);
    void setScrollBarMode(std::int32_t mode);
    void setLineFractions(double horizontal, double vertical);
    void setWheelScrolling(bool wheelScrolling);
    // After the content or top window changed size.
    void updateScrollBars();

    void setBounds(const CRect& bounds) override;
    void setSize(CSize size) override;

protected:
    void makeCoreWindow() override;
    void onCoreWindowCreated() override;

private:
    ICoreScrollPanel* core();
    void placeWindows();
    void replaceChild(P<IWindow>* slot, IWindow* window);

    std::int32_t m_mode = 3;
    double m_horizontalLineFraction = 0.1;
    double m_verticalLineFraction = 0.1;
    bool m_wheelScrolling = true;
    CPoint m_position;
    P<IWindow> m_content;
    P<IWindow> m_top;
};

// A plain window for inside a scroll panel: its core window is the content
// panel or the top panel.
class CScrollSubPanel : public CWindow {
public:
    explicit CScrollSubPanel(bool isTop, const IValueList* properties = nullptr,
                             IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem), m_isTop(isTop)
    {
    }

protected:
    void makeCoreWindow() override;

private:
    bool m_isTop;
};

} // namespace orvo::gui
