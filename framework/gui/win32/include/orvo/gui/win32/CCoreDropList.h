#pragma once

// The native drop list: a "COMBOBOX" in drop-down-list form mirroring the
// portable drop list's item texts. Its window is 20 text lines taller than
// asked, for the opened list; size and bounds answer what was asked.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/DropList.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreDropList : public CCoreWindow, public virtual ICoreDropList {
public:
    // CCastError when the parent has no Windows core window, CError when the
    // window cannot be made.
    static P<CCoreDropList> create(IWindow* window, IWin32WindowSystem* windowSystem);

    CCoreDropList(IDropList* list, IWin32WindowSystem* windowSystem, winapi::HWND window);

    // ICoreDropList
    void itemInserting(std::int32_t, IDropListItem*) override {}
    void itemInserted(std::int32_t index, IDropListItem* item) override;
    void itemRemoving(IDropListItem*, std::int32_t) override {}
    void itemRemoved(IDropListItem* item, std::int32_t index) override;
    void itemsClearing() override {}
    void itemsCleared() override;
    std::int32_t indexOfItem(IDropListItem* item) override { return m_list->indexOfItem(item); }
    void setSelectedIndex(std::int32_t index) override;
    std::int32_t itemChanged(IDropListItem* item) override;

    void setSize(CSize size) override;
    CSize getSize() override { return {m_width, m_height}; }
    void setBounds(const CRect& bounds) override;
    CRect getBounds() override { return {m_x, m_y, m_width, m_height}; }

protected:
    bool handleCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    CSize contentToWindowSizeImpl(CSize size) override;
    // The combo box takes its dropped height from the message: it always
    // goes on to the control, after the core window's placement.
    bool onWindowPosChanging(winapi::LRESULT* result, winapi::WINDOWPOS* position) override
    {
        CCoreWindow::onWindowPosChanging(result, position);
        return false;
    }

private:
    // The index CB_GETCURSEL gives, -1 for none.
    std::int32_t currentSelection();
    std::int32_t textHeight();

    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    IDropList* m_list;
};

} // namespace orvo::gui::win32
