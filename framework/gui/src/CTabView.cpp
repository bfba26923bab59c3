/*
 * Keeps an ordered list of tabs, each with an optional page window, and shows the page of the
 * selected one. The pages sit in one layout group that gives them all the same bounds, so
 * visibility alone decides which is seen. Changes to the list are announced to the core tab view
 * before and after they happen, if it exists. The selected index is adjusted with each insertion
 * and removal, and -1 means no selection.
 */
#include "orvo/gui/CTabView.h"

#include "CoreFactoryLookup.h"
#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

void CTabPageGroup::setBounds(const CRect& bounds)
{
    CLayoutGroup::setBounds(bounds);
    for (std::int32_t i = 0; i < getItemCount(); ++i) {
        getItem(i)->setBounds(bounds);
    }
}

CTabView::CTabView(const IValueList* properties, IWindowSystem* windowSystem)
    : CWindow(properties, windowSystem)
{
    // The two-step cast reaches the ILayoutGroup base by way of IWindow. The qualified addItem
    // call below bypasses any override.
    m_pageGroup = createObject<CTabPageGroup>(static_cast<ILayoutGroup*>(static_cast<IWindow*>(this)));
    CLayoutGroup::addItem(m_pageGroup.get(), nullptr);
}

CTabView::~CTabView() = default;

void CTabView::dispose()
{
    // The tabs are released before the base class disposes of the window.
    m_tabs.clear();
    CWindow::dispose();
}

ICoreTabView* CTabView::core()
{
    return dynamicCast<ICoreTabView>(coreWindow().get());
}

P<ITab> CTabView::getTabAt(std::int32_t index)
{
    if (index < 0 || index >= getTabCount()) {
        return nullptr;
    }
    return P<ITab>(m_tabs[static_cast<std::size_t>(index)].get());
}

std::int32_t CTabView::indexOfTab(ITab* tab)
{
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        if (static_cast<ITab*>(m_tabs[i].get()) == tab) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void CTabView::showSelectedPage()
{
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        if (P<IWindow> page = m_tabs[i]->getPage()) {
            // With a selected index of -1 no tab matches, so all pages are hidden.
            page->setVisible(static_cast<std::int32_t>(i) == m_selectedIndex);
        }
    }
}

void CTabView::selectTab(ITab* tab, std::int32_t index)
{
    // Tab and index must agree. If the tab at 2 is passed with index 1, the selection is cleared
    // and the core receives a null tab and -1.
    if (!tab || indexOfTab(tab) != index) {
        index = -1;
        tab = nullptr;
    }
    m_selectedIndex = index;
    showSelectedPage();
    if (ICoreTabView* view = core()) {
        view->onTabSelected(tab, index);
    }
}

void CTabView::selectIndex(std::int32_t index)
{
    P<ITab> tab = getTabAt(index);
    // An index out of range clears the selection instead of leaving the old one.
    selectTab(tab.get(), tab ? index : -1);
}

P<CTab> CTabView::insertTab(std::int32_t index, const String& text, IWindow* page)
{
    // An unusable index means append, so insertion does not fail on it.
    if (index < 0 || index > getTabCount()) {
        index = getTabCount();
    }
    P<CTab> tab = createObject<CTab>(text, page);
    if (ICoreTabView* view = core()) {
        view->onTabInserting(index, tab.get());
    }
    m_tabs.insert(m_tabs.begin() + index, tab);
    // Keeps the same tab selected: inserting at 1 while 2 is selected makes it 3. With no
    // selection, -1 is below any index here and stays.
    if (m_selectedIndex >= index) {
        ++m_selectedIndex;
    }
    if (page) {
        // The page is hidden before it becomes a child because a new tab is not selected. It needs
        // the bounds now, as the group passes them on only when its own bounds are set.
        page->setVisible(false);
        addChild(page, m_pageGroup.get());
        page->setBounds(m_pageGroup->getBounds());
    }
    if (ICoreTabView* view = core()) {
        view->onTabInserted(index, tab.get());
    }
    return tab;
}

bool CTabView::removeTabAt(std::int32_t index)
{
    P<ITab> tab = getTabAt(index);
    if (!tab) {
        return false;
    }
    if (ICoreTabView* view = core()) {
        view->onTabRemoving(tab.get(), index);
    }
    m_tabs.erase(m_tabs.begin() + index);
    // Removing the selected tab leaves nothing selected; no neighbour takes over. Removing 1 while
    // 3 is selected gives 2. The local reference keeps the tab alive for the steps below.
    if (m_selectedIndex == index) {
        m_selectedIndex = -1;
    } else if (m_selectedIndex > index) {
        --m_selectedIndex;
    }
    if (P<IWindow> page = tab->getPage()) {
        removeChild(page.get());
    }
    if (ICoreTabView* view = core()) {
        view->onTabRemoved(tab.get(), index);
    }
    return true;
}

void CTabView::clearTabs()
{
    if (ICoreTabView* view = core()) {
        view->onTabsClearing();
    }
    std::vector<P<CTab>> tabs;
    // The list is emptied first, so code that runs while the pages are removed already sees no
    // tabs.
    tabs.swap(m_tabs);
    m_selectedIndex = -1;
    for (const P<CTab>& tab : tabs) {
        if (P<IWindow> page = tab->getPage()) {
            removeChild(page.get());
        }
    }
    if (ICoreTabView* view = core()) {
        view->onTabsCleared();
    }
}

void CTabView::setTabText(std::int32_t index, const String& text)
{
    if (index < 0 || index >= getTabCount()) {
        return;
    }
    CTab* tab = m_tabs[static_cast<std::size_t>(index)].get();
    tab->setText(text);
    if (ICoreTabView* view = core()) {
        view->onTabChanged(tab);
    }
}

void CTabView::makeCoreWindow()
{
    auto* factory = detail::coreFactoryOf<ICoreTabViewFactory>(this, factory::kCoreTabView);
    if (!factory) {
        return;
    }
    P<ICoreTabView> made = factory->create(this, nullptr, false);
    setCoreWindow(made.get());
    // Passes on a selection made before the core view existed; without one, nothing is sent.
    if (m_selectedIndex >= 0) {
        made->onTabSelected(m_tabs[static_cast<std::size_t>(m_selectedIndex)].get(), m_selectedIndex);
    }
    detail::placeNewCore(this, made.get());
}

} // namespace orvo::gui
