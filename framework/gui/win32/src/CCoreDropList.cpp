/*
 * Backs a portable drop list with a native combo box from which the user can pick but not type.
 * The constructor copies the existing items, and later insertions, removals and text changes are
 * mirrored by index, so both lists must keep the same order. After a selection change, whether by
 * code or by the user, the selection is read back from the control and reported to the portable
 * list. The native window is made taller than the size asked for, because its height includes the
 * opened list.
 */
#include "orvo/gui/win32/CCoreDropList.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/gui/win32/NativeControl.h"
#include "orvo/win32/WideText.h"
#include "winapi/kernel32.h"

#include <algorithm>

namespace orvo::gui::win32 {

namespace wa = winapi;

namespace {

constexpr int kDropLines = 20;

// A null text is inserted as an empty one. The answer is the new position, or a negative value
// when the control refuses the item.
wa::LRESULT insertText(wa::HWND window, std::int32_t index, IDropListItem* item)
{
    orvo::win32::WideText text(item->getText());
    return wa::SendMessageW(window, wa::CB_INSERTSTRING, static_cast<wa::WPARAM>(index),
                            reinterpret_cast<wa::LPARAM>(text.get() ? text.get() : u""));
}

} // namespace

P<CCoreDropList> CCoreDropList::create(IWindow* window, IWin32WindowSystem* windowSystem)
{
    auto* list = checkedCast<IDropList>(window);
    wa::HWND handle = createNativeControl(window, u"COMBOBOX", wa::WS_VSCROLL | wa::CBS_DROPDOWNLIST, 0);
    return createObject<CCoreDropList>(list, windowSystem, handle);
}

CCoreDropList::CCoreDropList(IDropList* list, IWin32WindowSystem* windowSystem, wa::HWND window)
    : CCoreWindow(list, windowSystem, window, true), m_list(list)
{
    for (std::int32_t i = 0; i < m_list->getListItemCount(); ++i) {
        P<IDropListItem> item = m_list->getListItem(i);
        itemInserted(i, item.get());
    }
    // An index of -1 clears the selection. The next line reports what the control really selected,
    // so an index past the end comes back as -1.
    wa::SendMessageW(window, wa::CB_SETCURSEL, static_cast<wa::WPARAM>(m_list->getSelectedIndex()), 0);
    m_list->selectionChanged(currentSelection());
}

std::int32_t CCoreDropList::currentSelection()
{
    const wa::LRESULT index = wa::SendMessageW(getHandle(), wa::CB_GETCURSEL, 0, 0);
    return index == wa::CB_ERR ? -1 : static_cast<std::int32_t>(index);
}

void CCoreDropList::itemInserted(std::int32_t index, IDropListItem* item)
{
    if (item) {
        insertText(getHandle(), index, item);
    }
}

void CCoreDropList::itemRemoved(IDropListItem*, std::int32_t index)
{
    wa::SendMessageW(getHandle(), wa::CB_DELETESTRING, static_cast<wa::WPARAM>(index), 0);
}

void CCoreDropList::itemsCleared()
{
    wa::SendMessageW(getHandle(), wa::CB_RESETCONTENT, 0, 0);
}

void CCoreDropList::setSelectedIndex(std::int32_t index)
{
    wa::SendMessageW(getHandle(), wa::CB_SETCURSEL, static_cast<wa::WPARAM>(index), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so a change made by code has to be reported here.
    m_list->selectionChanged(currentSelection());
}

// A combo box cannot change an item's text in place, so the item is inserted anew and the old
// entry deleted. With A, B, C and B becoming X, the list goes A, X, B, C and then A, X, C.
// Inserting first means a refusal loses nothing. Returns the number of items left, or -1 on
// failure.
std::int32_t CCoreDropList::itemChanged(IDropListItem* item)
{
    const std::int32_t index = indexOfItem(item);
    if (index == -1) {
        return -1;
    }
    const std::int32_t current = currentSelection();
    // The new text goes in before the old one, which moves to index + 1.
    const wa::LRESULT inserted = insertText(getHandle(), index, item);
    if (inserted < 0) {
        wa::OutputDebugStringA("orvo: a drop list refused an item's new text; the old text stays\n");
        return -1;
    }
    // The selection moves to the new entry before the old one is deleted, as deleting the selected
    // entry would leave none selected.
    if (index == current) {
        wa::SendMessageW(getHandle(), wa::CB_SETCURSEL, static_cast<wa::WPARAM>(index), 0);
    }
    return static_cast<std::int32_t>(
        wa::SendMessageW(getHandle(), wa::CB_DELETESTRING, static_cast<wa::WPARAM>(index + 1), 0));
}

std::int32_t CCoreDropList::textHeight()
{
    return measureTextInWindowFont(String(u"")).height;
}

// The members keep the size that was asked for, and only the native window gets the extra lines.
// With a text height of 16, a height of 24 is stored as 24 but set as 24 + 20 * 16 = 344.
void CCoreDropList::setSize(CSize size)
{
    m_width = size.width;
    m_height = size.height;
    CCoreWindow::setSize({size.width, size.height + kDropLines * textHeight()});
}

void CCoreDropList::setBounds(const CRect& bounds)
{
    m_x = bounds.x;
    m_y = bounds.y;
    m_width = bounds.width;
    m_height = bounds.height;
    CCoreWindow::setBounds({bounds.x, bounds.y, bounds.width, bounds.height + kDropLines * textHeight()});
}

bool CCoreDropList::handleCommand(wa::LRESULT*, std::int32_t code, std::int32_t)
{
    if (code == wa::CBN_SELCHANGE) {
        m_list->selectionChanged(currentSelection());
    }
    return false;
}

// The widest item sets the width, so no text is cut off when selected. Null items are skipped, and
// an empty list starts from width 0.
LayoutHints CCoreDropList::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    CSize size{0, textHeight()};
    for (std::int32_t i = 0; i < m_list->getListItemCount(); ++i) {
        P<IDropListItem> item = m_list->getListItem(i);
        if (item) {
            size.width = std::max(size.width, measureTextInWindowFont(item->getText()).width);
        }
    }
    size = contentToWindowSize(size);
    return {size.width, size.height, true, true};
}

// Makes room for the arrow button, both borders and a margin. With scroll bar metrics of 17 and
// edges of 2, a text of 60 by 13 gives 60 + 17 + 4 + 8 = 89 by 17 + 4 + 3 = 24.
CSize CCoreDropList::contentToWindowSizeImpl(CSize size)
{
    const std::int32_t height = std::max(size.height, wa::GetSystemMetrics(wa::SM_CYVSCROLL));
    return {size.width + wa::GetSystemMetrics(wa::SM_CXVSCROLL) + 2 * wa::GetSystemMetrics(wa::SM_CXEDGE) + 8,
            height + 2 * wa::GetSystemMetrics(wa::SM_CYEDGE) + 3};
}

} // namespace orvo::gui::win32
