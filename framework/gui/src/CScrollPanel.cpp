/*
 * Scrolls a content window beneath an optional header window by moving both children against the
 * scroll position. The panel keeps the position and settings itself and passes them to the core
 * panel whenever one exists. Replacing a child, resizing and creating the core window each refresh
 * the scroll bars. The sub-panel class differs only in which core factory it asks for.
 */
#include "orvo/gui/CScrollPanel.h"

#include "CoreFactoryLookup.h"
#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

ICoreScrollPanel* CScrollPanel::core()
{
    return dynamicCast<ICoreScrollPanel>(coreWindow().get());
}

void CScrollPanel::placeWindows()
{
    // The header follows horizontal scrolling only, while the content starts below it and moves
    // both ways. At position (10, 30) with a header 20 high, the content goes to (-10, -10) and
    // the header to (-10, 0).
    const std::int32_t topHeight = m_top ? m_top->getSize().height : 0;
    if (m_content) {
        m_content->setPosition({-m_position.x, topHeight - m_position.y});
    }
    if (m_top) {
        m_top->setPosition({-m_position.x, 0});
    }
}

void CScrollPanel::setScrollPosition(CPoint position)
{
    // The position is taken as given, without limiting it to the content size.
    m_position = position;
    placeWindows();
    if (ICoreScrollPanel* panel = core()) {
        panel->setScrollBarPositions(position);
    }
}

void CScrollPanel::replaceChild(P<IWindow>* slot, IWindow* window)
{
    // Holds the new window during the swap, so passing the window already in the slot cannot
    // release it when it is removed. A null window just empties the slot.
    P<IWindow> keep(window);
    if (*slot) {
        removeChild(slot->get());
    }
    *slot = window;
    if (window) {
        addChild(window, nullptr);
    }
    // The header lies over the content.
    if (m_top) {
        m_top->bringToFront();
    }
    updateScrollBars();
    placeWindows();
}

void CScrollPanel::setContentWindow(IWindow* content)
{
    replaceChild(&m_content, content);
}

void CScrollPanel::setTopWindow(IWindow* top)
{
    replaceChild(&m_top, top);
}

void CScrollPanel::setScrollBarMode(std::int32_t mode)
{
    m_mode = mode;
    if (ICoreScrollPanel* panel = core()) {
        panel->setScrollBarMode(mode);
    }
}

void CScrollPanel::setLineFractions(double horizontal, double vertical)
{
    // The core call carries no fractions, so they must be stored before the core is told to update
    // its line steps.
    m_horizontalLineFraction = horizontal;
    m_verticalLineFraction = vertical;
    if (ICoreScrollPanel* panel = core()) {
        panel->updateHorizontalLineStep(0, 0);
        panel->updateVerticalLineStep(0, 0);
    }
}

void CScrollPanel::setWheelScrolling(bool wheelScrolling)
{
    m_wheelScrolling = wheelScrolling;
    if (ICoreScrollPanel* panel = core()) {
        panel->setWheelScrolling(wheelScrolling);
    }
}

void CScrollPanel::updateScrollBars()
{
    if (ICoreScrollPanel* panel = core()) {
        panel->updateScrollBars();
    }
}

void CScrollPanel::setBounds(const CRect& bounds)
{
    // The base class goes first so that the scroll bars are worked out from the new size.
    CWindow::setBounds(bounds);
    updateScrollBars();
}

void CScrollPanel::setSize(CSize size)
{
    CWindow::setSize(size);
    updateScrollBars();
}

void CScrollPanel::makeCoreWindow()
{
    auto* factory = detail::coreFactoryOf<ICoreScrollPanelFactory>(this, factory::kCoreScrollPanel);
    if (!factory) {
        return;
    }
    P<ICoreScrollPanel> made = factory->create(this, nullptr, false);
    setCoreWindow(made.get());
    detail::placeNewCore(this, made.get());
    made->updateScrollBars();
    // Hands over a scroll position that was set before the core panel existed.
    made->setScrollBarPositions(m_position);
}

void CScrollPanel::onCoreWindowCreated()
{
    CWindow::onCoreWindowCreated();
    // Repeats the stacking and placement for children that were set before the core window was
    // created.
    if (m_top) {
        m_top->bringToFront();
    }
    placeWindows();
    updateScrollBars();
}

void CScrollSubPanel::makeCoreWindow()
{
    P<ICoreWindow> made;
    if (m_isTop) {
        auto* factory = detail::coreFactoryOf<ICoreScrollTopPanelFactory>(this, factory::kCoreScrollTopPanel);
        if (factory) {
            made = factory->create(this, nullptr, false);
        }
    } else {
        auto* factory =
            detail::coreFactoryOf<ICoreScrollContentPanelFactory>(this, factory::kCoreScrollContentPanel);
        if (factory) {
            made = factory->create(this, nullptr, false);
        }
    }
    // Covers both a missing factory and a factory that returned nothing; the panel then stays
    // without a core window.
    if (!made) {
        return;
    }
    setCoreWindow(made.get());
    detail::placeNewCore(this, made.get());
}

} // namespace orvo::gui
