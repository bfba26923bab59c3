#pragma once

// The native tab strip ("SysTabControl32"): mirrors the portable tab view's
// tabs, tells it the user's selection and gives its page group the display
// area. It neither shows nor hides pages itself.

#include "orvo/ValueList.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/ValueControls.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "winapi/comctl32.h"

namespace orvo::gui::win32 {

class CCoreTabView : public CCoreWindow, public virtual ICoreTabView {
public:
    // The window must be an ITabView.
    static P<CCoreTabView> create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList* options,
                                  bool skipResources);

    CCoreTabView(ITabView* window, IWin32WindowSystem* windowSystem, winapi::HWND handle);

    void onTabInserting(std::int32_t, ITab*) override {}
    void onTabInserted(std::int32_t index, ITab* tab) override;
    void onTabRemoving(ITab*, std::int32_t) override {}
    void onTabRemoved(ITab* tab, std::int32_t index) override;
    void onTabsClearing() override {}
    void onTabsCleared() override;
    void onTabSelected(ITab* tab, std::int32_t index) override;
    void onTabChanged(ITab* tab) override;
    void reservedTabHook(std::int32_t) override {}

    void setBounds(const CRect& bounds) override;

    std::int32_t getTabCount() const { return m_tabCount; }
    // Chosen at construction: the narrow messages when the wide property-
    // sheet call fails.
    bool usesNarrowMessages() const { return m_useNarrowMessages; }

protected:
    // The item for the tab; the text stays in the holder until the message
    // is sent.
    virtual void fillTabItemNarrow(winapi::TCITEMA* item, ITab* tab, String* textHolder);
    virtual void fillTabItemWide(winapi::TCITEMW* item, ITab* tab, String* textHolder);
    virtual bool onSelectionChanged(winapi::NMHDR* notification);

    bool handleNotify(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::NMHDR* header) override;
    CSize clientToWindowSizeImpl(CSize size) override;
    CSize windowToClientSizeImpl(CSize size) override;

private:
    // TCM_INSERTITEM or TCM_SETITEM (wide or narrow) with the tab's item.
    void sendItem(winapi::UINT narrowMessage, winapi::UINT wideMessage, std::int32_t index, ITab* tab);
    CSize adjust(CSize size, bool larger);

    ITabView* m_portableTabView;
    std::int32_t m_tabCount = 0;
    bool m_useNarrowMessages;
};

} // namespace orvo::gui::win32
