#pragma once

// The plain portable tab view: a list of tabs, each with a text and a page
// window, and a page group that shows the selected tab's page and hides the
// others. The core window mirrors the tabs and reports the user's choice.

#include "orvo/gui/CLayoutGroup.h"
#include "orvo/gui/CWindow.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/ValueControls.h"

#include <vector>

namespace orvo::gui {

class CTab : public CObject, public virtual ITab {
public:
    CTab(const String& text, IWindow* page) : m_text(text), m_page(page) {}

    String getText() override { return m_text; }
    P<IWindow> getPage() override { return m_page; }
    void setText(const String& text) { m_text = text; }

private:
    String m_text;
    P<IWindow> m_page;
};

// Gives every page the bounds it gets itself.
class CTabPageGroup : public CLayoutGroup {
public:
    explicit CTabPageGroup(ILayoutGroup* parent) : CLayoutGroup(parent) {}
    void setBounds(const CRect& bounds) override;
};

class CTabView : public CWindow, public virtual ITabView {
public:
    explicit CTabView(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr);
    ~CTabView() override;

    // ITabView
    std::int32_t getTabCount() override { return static_cast<std::int32_t>(m_tabs.size()); }
    P<ITab> getTabAt(std::int32_t index) override;
    std::int32_t indexOfTab(ITab* tab) override;
    std::int32_t getSelectedIndex() override { return m_selectedIndex; }
    void selectTab(ITab* tab, std::int32_t index) override;
    P<ILayoutGroup> getPageGroup() override { return m_pageGroup; }

    // A new tab at the index (appended when out of range); the page, when
    // given, becomes a child in the page group, hidden until selected.
    P<CTab> insertTab(std::int32_t index, const String& text, IWindow* page);
    P<CTab> addTab(const String& text, IWindow* page) { return insertTab(getTabCount(), text, page); }
    // False when there is no tab at the index.
    bool removeTabAt(std::int32_t index);
    void clearTabs();
    void setTabText(std::int32_t index, const String& text);
    // Selects by index; -1 (or any index without a tab) selects none.
    void selectIndex(std::int32_t index);

    void dispose() override;

protected:
    void makeCoreWindow() override;

private:
    ICoreTabView* core();
    void showSelectedPage();

    std::vector<P<CTab>> m_tabs;
    std::int32_t m_selectedIndex = -1;
    P<CTabPageGroup> m_pageGroup;
};

} // namespace orvo::gui
