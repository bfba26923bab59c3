/*
 * Adds check boxes to the native table view, with the checked state held by the portable rows and
 * not by the control. The control asks for the state image whenever it draws a row, and the
 * display info handlers answer from the row. A click changes the row first and then makes the
 * control redraw, which brings it back to ask again. Optional icons replace the standard check
 * images through a state image list kept by this class.
 */
#include "orvo/gui/win32/CCoreCheckTableView.h"

namespace orvo::gui::win32 {

namespace wa = winapi;

P<CCoreCheckTableView> CCoreCheckTableView::create(IWindow* window, IWin32WindowSystem* windowSystem)
{
    auto* table = checkedCast<ICheckTableView>(window);
    wa::HWND handle = createListView(window, wa::LVS_EX_FULLROWSELECT | wa::LVS_EX_CHECKBOXES);
    // Tells the control not to store the state image itself but to request it through display info
    // notifications. Without this the handlers below would not be asked and the rows' checked
    // state would not show.
    wa::SendMessageW(handle, wa::LVM_SETCALLBACKMASK, wa::LVIS_STATEIMAGEMASK, 0);
    return createObject<CCoreCheckTableView>(table, windowSystem, handle);
}

CCoreCheckTableView::CCoreCheckTableView(ICheckTableView* table, IWin32WindowSystem* windowSystem,
                                         wa::HWND window)
    : CCoreTableView(table, windowSystem, window)
{
    // The widths fitted while the table-view part was made lack the room
    // for the check images.
    refitAllColumns();
    P<IIcon> unchecked = table->getUncheckedIcon();
    P<IIcon> checked = table->getCheckedIcon();
    if (unchecked && checked) {
        setCheckIcons(unchecked.get(), checked.get());
    }
}

CCoreCheckTableView::~CCoreCheckTableView()
{
    if (m_stateImages) {
        wa::ImageList_Destroy(m_stateImages);
    }
}

// Custom images need both icons, so one missing icon drops the custom list altogether.
void CCoreCheckTableView::setCheckIcons(IIcon* unchecked, IIcon* checked)
{
    if (!unchecked || !checked) {
        // Back to the control's own check boxes.
        wa::SendMessageW(getHandle(), wa::LVM_SETIMAGELIST, wa::LVSIL_STATE, 0);
        if (m_stateImages) {
            wa::ImageList_Destroy(m_stateImages);
            m_stateImages = nullptr;
        }
        return;
    }
    // Both casts before anything changes.
    wa::HICON uncheckedHandle = checkedCast<IWin32Icon>(unchecked)->getHandle();
    wa::HICON checkedHandle = checkedCast<IWin32Icon>(checked)->getHandle();
    wa::HIMAGELIST list =
        wa::ImageList_Create(wa::GetSystemMetrics(wa::SM_CXSMICON), wa::GetSystemMetrics(wa::SM_CYSMICON),
                             wa::ILC_COLOR16 | wa::ILC_MASK, 0, 16);
    // An index of -1 appends. The order matters: state images count from 1, so the unchecked icon
    // becomes image 1 and the checked one image 2, the numbers checkStateOf answers with.
    wa::ImageList_ReplaceIcon(list, -1, uncheckedHandle);
    wa::ImageList_ReplaceIcon(list, -1, checkedHandle);
    wa::SendMessageW(getHandle(), wa::LVM_SETIMAGELIST, wa::LVSIL_STATE, reinterpret_cast<wa::LPARAM>(list));
    // The old list is destroyed only after the control has been given the new one, so the control
    // is not left drawing from a destroyed list.
    if (m_stateImages) {
        wa::ImageList_Destroy(m_stateImages);
    }
    m_stateImages = list;
}

// The state image number sits in bits 12 to 15: image 1, unchecked, is 0x1000 and image 2,
// checked, is 0x2000. An index without a row counts as unchecked.
wa::UINT CCoreCheckTableView::checkStateOf(std::int32_t index)
{
    P<ITableViewRow> row = rowAt(index);
    return row && row->getState(rowstate::kChecked) != 0 ? wa::INDEXTOSTATEIMAGEMASK(2)
                                                         : wa::INDEXTOSTATEIMAGEMASK(1);
}

// Replaces only the state image bits, and only when the control asked for them. The base then
// always runs to fill in the other requested fields.
bool CCoreCheckTableView::onGetDispInfoWide(wa::LRESULT* result, wa::NMLVDISPINFOW* info)
{
    wa::LVITEMW& item = info->item;
    if ((item.mask & wa::LVIF_STATE) && (item.stateMask & wa::LVIS_STATEIMAGEMASK)) {
        item.state = (item.state & ~wa::LVIS_STATEIMAGEMASK) | checkStateOf(item.iItem);
    }
    return CCoreTableView::onGetDispInfoWide(result, info);
}

// Same answer for the ANSI form of the notification; the two must stay alike.
bool CCoreCheckTableView::onGetDispInfoNarrow(wa::LRESULT* result, wa::NMLVDISPINFOA* info)
{
    wa::LVITEMA& item = info->item;
    if ((item.mask & wa::LVIF_STATE) && (item.stateMask & wa::LVIS_STATEIMAGEMASK)) {
        item.state = (item.state & ~wa::LVIS_STATEIMAGEMASK) | checkStateOf(item.iItem);
    }
    return CCoreTableView::onGetDispInfoNarrow(result, info);
}

// Gives -1 when the point is on no item. The hit flags are not looked at, so any part of an item
// that the control reports as hit counts.
std::int32_t CCoreCheckTableView::hitItem(std::int32_t x, std::int32_t y)
{
    wa::LVHITTESTINFO hit{};
    hit.pt = {x, y};
    wa::SendMessageW(getHandle(), wa::LVM_HITTEST, 0, reinterpret_cast<wa::LPARAM>(&hit));
    return hit.iItem;
}

// Pressing on row 3 and releasing on row 3 toggles it; releasing on row 4 does nothing. The base
// class gets the message in each case, after the toggle.
bool CCoreCheckTableView::onMouseButton(wa::LRESULT* result, wa::UINT message, wa::WPARAM wParam,
                                        std::int32_t x, std::int32_t y)
{
    // One toggle per click: press and release on the same row. The second
    // press of a double click starts none.
    switch (message) {
    case wa::WM_LBUTTONDOWN:
        m_pressedItem = hitItem(x, y);
        break;
    case wa::WM_LBUTTONDBLCLK:
        m_pressedItem = -1;
        break;
    case wa::WM_LBUTTONUP: {
        const std::int32_t pressed = m_pressedItem;
        m_pressedItem = -1;
        const std::int32_t item = hitItem(x, y);
        // The test for item >= 0 is needed because a press and a release on empty space both give
        // -1 and would match.
        if (item >= 0 && item == pressed) {
            if (P<ITableViewRow> row = rowAt(item)) {
                // Only the checked bit: the selection stays as it is.
                row->setState(row->getState(rowstate::kChecked) != 0 ? 0 : rowstate::kChecked,
                              rowstate::kChecked);
                // The control holds no copy of the check state, so it must be told to redraw the
                // item and ask again.
                wa::SendMessageW(getHandle(), wa::LVM_UPDATE, static_cast<wa::WPARAM>(item), 0);
            }
        }
        break;
    }
    default:
        break;
    }
    return CCoreTableView::onMouseButton(result, message, wParam, x, y);
}

void CCoreCheckTableView::convertNativeState(std::uint32_t* state, std::uint32_t* mask,
                                             std::uint32_t nativeState, std::uint32_t nativeMask)
{
    CCoreTableView::convertNativeState(state, mask, nativeState, nativeMask);
    // The whole field is compared instead of testing a bit, so 0x2000 means checked while image 3,
    // 0x3000, does not.
    if ((nativeState & wa::LVIS_STATEIMAGEMASK) == wa::INDEXTOSTATEIMAGEMASK(2)) {
        *state |= rowstate::kChecked;
    }
    if ((nativeMask & wa::LVIS_STATEIMAGEMASK) == wa::INDEXTOSTATEIMAGEMASK(2)) {
        *mask |= rowstate::kChecked;
    }
}

void CCoreCheckTableView::showRowState(std::int32_t index, ITableViewRow* row)
{
    CCoreTableView::showRowState(index, row);
    wa::SendMessageW(getHandle(), wa::LVM_UPDATE, static_cast<wa::WPARAM>(index), 0);
}

// The check image is drawn in the first column, so only index 0 gets extra width. If the small
// caption height is 23, a text width of 80 becomes 103.
std::int32_t CCoreCheckTableView::measureColumnWidth(std::int32_t index)
{
    const std::int32_t width = CCoreTableView::measureColumnWidth(index);
    return index == 0 ? width + wa::GetSystemMetrics(wa::SM_CYSMCAPTION) : width;
}

} // namespace orvo::gui::win32
