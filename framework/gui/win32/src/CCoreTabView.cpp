/*
 * Keeps a native tab control in step with a portable tab view. Portable tab events become messages
 * addressed by tab index, and a selection made in the control is read back and passed to
 * selectTab. The control also does the size arithmetic: it reports the display area inside its
 * bounds, where the page group is placed. m_tabCount follows the number of native items.
 */
#include "orvo/gui/win32/CCoreTabView.h"

#include "orvo/gui/win32/NativeControl.h"

namespace orvo::gui::win32 {

P<CCoreTabView> CCoreTabView::create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList*, bool)
{
    auto* tabView = checkedCast<ITabView>(window);
    winapi::HWND handle =
        createNativeControl(window, 0, winapi::WC_TABCONTROLW, u"",
                            winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS | winapi::WS_CLIPCHILDREN);
    return createObject<CCoreTabView>(tabView, windowSystem, handle);
}

// Tabs already present are sent through onTabInserted, so they are counted and shown just like
// later ones. That needs m_portableTabView and m_useNarrowMessages, which are set before the body
// runs.
CCoreTabView::CCoreTabView(ITabView* window, IWin32WindowSystem* windowSystem, winapi::HWND handle)
    : CCoreWindow(window, windowSystem, handle, true), m_portableTabView(window),
      m_useNarrowMessages(!wideControlTextsWork())
{
    const std::int32_t count = window->getTabCount();
    for (std::int32_t i = 0; i < count; ++i) {
        P<ITab> tab = window->getTabAt(i);
        onTabInserted(i, tab.get());
    }
}

// The item only points at the bytes held by textHolder, so the holder must stay unchanged until
// the message has been sent. A null tab gives an empty text.
void CCoreTabView::fillTabItemNarrow(winapi::TCITEMA* item, ITab* tab, String* textHolder)
{
    *item = {};
    item->mask = winapi::TCIF_TEXT;
    *textHolder = (tab ? tab->getText() : String(u"")).toCodePage();
    item->pszText = const_cast<char*>(static_cast<const char*>((*textHolder)->getData()));
}

void CCoreTabView::fillTabItemWide(winapi::TCITEMW* item, ITab* tab, String* textHolder)
{
    *item = {};
    item->mask = winapi::TCIF_TEXT;
    *textHolder = (tab ? tab->getText() : String(u"")).toUTF16();
    item->pszText = const_cast<char16_t*>(static_cast<const char16_t*>((*textHolder)->getData()));
}

void CCoreTabView::sendItem(winapi::UINT narrowMessage, winapi::UINT wideMessage, std::int32_t index,
                            ITab* tab)
{
    // Declared outside the branches so that the text outlives either SendMessageW call.
    String text;
    const auto wParam = static_cast<winapi::WPARAM>(static_cast<winapi::INT_PTR>(index));
    if (m_useNarrowMessages) {
        winapi::TCITEMA item;
        fillTabItemNarrow(&item, tab, &text);
        winapi::SendMessageW(getHandle(), narrowMessage, wParam, reinterpret_cast<winapi::LPARAM>(&item));
    } else {
        winapi::TCITEMW item;
        fillTabItemWide(&item, tab, &text);
        winapi::SendMessageW(getHandle(), wideMessage, wParam, reinterpret_cast<winapi::LPARAM>(&item));
    }
}

void CCoreTabView::onTabInserted(std::int32_t index, ITab* tab)
{
    sendItem(winapi::TCM_INSERTITEMA, winapi::TCM_INSERTITEMW, index, tab);
    // The control may select a tab by itself on insertion. If the portable view has none selected,
    // that is undone.
    if (m_portableTabView->getSelectedIndex() == -1) {
        winapi::SendMessageW(getHandle(), winapi::TCM_SETCURSEL, static_cast<winapi::WPARAM>(-1), 0);
    }
    ++m_tabCount;
}

void CCoreTabView::onTabRemoved(ITab*, std::int32_t index)
{
    winapi::SendMessageW(getHandle(), winapi::TCM_DELETEITEM,
                         static_cast<winapi::WPARAM>(static_cast<winapi::INT_PTR>(index)), 0);
    --m_tabCount;
}

void CCoreTabView::onTabsCleared()
{
    // The remaining items move down after each deletion, so item 0 is deleted until the count is
    // used up.
    while (m_tabCount > 0) {
        winapi::SendMessageW(getHandle(), winapi::TCM_DELETEITEM, 0, 0);
        --m_tabCount;
    }
}

void CCoreTabView::onTabSelected(ITab*, std::int32_t index)
{
    winapi::SendMessageW(getHandle(), winapi::TCM_SETCURSEL,
                         static_cast<winapi::WPARAM>(static_cast<winapi::INT_PTR>(index)), 0);
}

void CCoreTabView::onTabChanged(ITab* tab)
{
    // An index of -1 is sent as it is: the control refuses it.
    sendItem(winapi::TCM_SETITEMA, winapi::TCM_SETITEMW, m_portableTabView->indexOfTab(tab), tab);
}

bool CCoreTabView::handleNotify(winapi::LRESULT*, winapi::WPARAM, winapi::NMHDR* header)
{
    if (header->code == winapi::TCN_SELCHANGE) {
        onSelectionChanged(header);
    }
    return false;
}

bool CCoreTabView::onSelectionChanged(winapi::NMHDR*)
{
    // TCN_SELCHANGE comes after the change, so this already gives the new tab.
    const auto index =
        static_cast<std::int32_t>(winapi::SendMessageW(getHandle(), winapi::TCM_GETCURSEL, 0, 0));
    // Holds the view while selectTab runs, as code called from there may release it.
    P<ITabView> keep(m_portableTabView);
    if (index == -1) {
        m_portableTabView->selectTab(nullptr, -1);
    } else {
        P<ITab> tab = m_portableTabView->getTabAt(index);
        m_portableTabView->selectTab(tab.get(), index);
    }
    return false;
}

void CCoreTabView::setBounds(const CRect& bounds)
{
    CCoreWindow::setBounds(bounds);
    // The rectangle starts at 0, 0, so the pages get coordinates relative to the tab control. The
    // message turns it in place into the area below or beside the tabs.
    winapi::RECT area{0, 0, bounds.width, bounds.height};
    winapi::SendMessageW(getHandle(), winapi::TCM_ADJUSTRECT, 0, reinterpret_cast<winapi::LPARAM>(&area));
    if (P<ILayoutGroup> pages = m_portableTabView->getPageGroup()) {
        pages->setBounds({area.left, area.top, area.right - area.left, area.bottom - area.top});
    }
}

// With larger set, a display area becomes the window size it needs; otherwise a window size
// becomes its display area. The control may move the origin too, so the size is taken from the
// differences.
CSize CCoreTabView::adjust(CSize size, bool larger)
{
    winapi::RECT area{0, 0, size.width, size.height};
    winapi::SendMessageW(getHandle(), winapi::TCM_ADJUSTRECT, larger ? 1 : 0,
                         reinterpret_cast<winapi::LPARAM>(&area));
    return {area.right - area.left, area.bottom - area.top};
}

CSize CCoreTabView::clientToWindowSizeImpl(CSize size)
{
    return adjust(size, true);
}

CSize CCoreTabView::windowToClientSizeImpl(CSize size)
{
    return adjust(size, false);
}

} // namespace orvo::gui::win32
