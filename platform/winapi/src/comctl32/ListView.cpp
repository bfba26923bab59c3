// "SysListView32" in report view: the messages, items and columns, the
// header's notifications, mouse and keys.

#include "comctl32/ListView.h"
#include "base/FailureSwitches.h"

#include <algorithm>

namespace winapi::detail {

// Runs a report-view list control: one window procedure takes each message and reads or changes
// the state attached to its window. Ordinary lists hold their rows in `items`, while owner-data
// lists keep just a count and leave the content to the parent. Selection, focus and state images
// are kept by item index outside the rows, so an insertion or removal must be followed by the call
// that shifts them. Columns live in the state and are copied to a child header window, whose
// notifications carry user changes back. Notifications to the parent can re-enter the control or
// destroy it, so some paths check again afterwards.
ListViewState::~ListViewState()
{
    if (!ownsImageLists)
        return;
    if (smallImages)
        ImageList_Destroy(smallImages);
    // An application may set one handle in both slots; the comparison keeps it from being
    // destroyed twice.
    if (stateImageList && stateImageList != smallImages)
        ImageList_Destroy(stateImageList);
}

namespace {

constexpr int kWheelRows = 3;

int itemCount(const ListViewState& s)
{
    // Owner-data lists leave `items` empty, so bounds checks that serve both kinds of list must
    // come through here.
    return s.ownerData ? s.count : static_cast<int>(s.items.size());
}

std::u16string textOf(LPCWSTR text)
{
    // LPSTR_TEXTCALLBACKW is a marker value and not an address, so it must be ruled out before the
    // string is read. Null and the marker both give an empty string.
    return text && text != LPSTR_TEXTCALLBACKW ? std::u16string(text) : std::u16string();
}

std::u16string textOf(LPCSTR text)
{
    return text && text != reinterpret_cast<LPCSTR>(LPSTR_TEXTCALLBACKW) ? fromLatin1(text)
                                                                         : std::u16string();
}

template <class Text> bool isCallback(Text text)
{
    // Compares addresses only, so one template serves narrow and wide pointers and never reads the
    // text.
    return reinterpret_cast<const void*>(text) == reinterpret_cast<const void*>(LPSTR_TEXTCALLBACKW);
}

void setSubItemText(ListItem& item, int subItem, std::u16string text, bool callback)
{
    // The index comes straight from the caller and decides how far the vectors grow, so it is
    // bounded before the resize. Sub-item 4096 is the last one accepted; others are ignored.
    if (subItem < 0 || subItem > 4096)
        return;
    const auto sub = static_cast<std::size_t>(subItem);
    // Both vectors grow together so that one index is valid in each. Setting sub-item 3 on an item
    // with one text makes four entries, with 1 and 2 empty and not callbacks.
    if (item.texts.size() <= sub) {
        item.texts.resize(sub + 1);
        item.textCallback.resize(sub + 1, false);
    }
    item.texts[sub] = std::move(text);
    item.textCallback[sub] = callback;
}

void relayout(HWND window, ListViewState& s)
{
    // For changes that can alter the row count, column widths or row height: the scroll ranges are
    // brought up to date before the whole window is queued for repainting.
    updateScrollBars(window, s);
    InvalidateRect(window, nullptr, FALSE);
}

template <class Item> LRESULT insertItem(HWND window, ListViewState& s, const Item* item)
{
    if (!item || item->iItem < 0)
        return -1;
    // An index past the end appends: iItem 10 in a list of 4 items becomes index 4, and that is
    // the value returned.
    const int index = std::min(item->iItem, itemCount(s));
    if (s.ownerData) {
        // At INT_MAX one more item would overflow the signed count, so the insertion is refused.
        if (s.count == INT_MAX)
            return -1;
        ++s.count;
    } else {
        // Fields without their mask bit keep the defaults of ListItem. The text goes to sub-item 0
        // whatever iSubItem says; other cells are filled by LVM_SETITEMTEXTW.
        ListItem made;
        if (item->mask & LVIF_TEXT)
            setSubItemText(made, 0, textOf(item->pszText), isCallback(item->pszText));
        if (item->mask & LVIF_IMAGE)
            made.image = item->iImage;
        if (item->mask & LVIF_PARAM)
            made.param = item->lParam;
        s.items.insert(s.items.begin() + index, std::move(made));
    }
    // Moves the states of later items up by one. It has to come before the new item's own state is
    // set, or that state would be shifted to the next item.
    itemInserted(s, index);
    // LVIS_FOCUSED is taken out of the mask, so inserting an item does not move the focus to it.
    if (!s.ownerData && (item->mask & LVIF_STATE))
        setItemStateMessage(window, s, index, item->state, item->stateMask & ~LVIS_FOCUSED);
    relayout(window, s);
    return index;
}

// Copies just the fields named in the mask, so a set message leaves the others as they were. It
// works for both LVCOLUMN forms because textOf is overloaded on the pointer type.
template <class Column> void writeColumn(const Column& from, ListColumn& to, int index, bool inserting)
{
    if (from.mask & LVCF_FMT)
        to.format = from.fmt;
    if (from.mask & LVCF_WIDTH)
        to.width = std::max(0, from.cx);
    if (from.mask & LVCF_TEXT)
        to.text = textOf(from.pszText);
    // A new column without an explicit sub-item shows the one that matches its position. An
    // existing column keeps the sub-item it has.
    if (from.mask & LVCF_SUBITEM)
        to.subItem = from.iSubItem;
    else if (inserting)
        to.subItem = index;
}

// Pushes one column to the header item at the same index. The column must already be in
// `s.columns`, since it is read from there.
void syncHeader(ListViewState& s, int index, bool inserting)
{
    // If the header window could not be created, the columns still work without it.
    if (!s.header)
        return;
    const ListColumn& column = s.columns[static_cast<std::size_t>(index)];
    // HDITEMW wants a writable pointer, so it gets a copy. The copy lives until SendMessageW
    // returns, which is as long as the message needs it.
    std::u16string text = column.text;
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = column.width;
    item.pszText = text.data();
    // The header gets just the justification bits; the full format stays in the column for
    // getColumn to return.
    item.fmt = column.format & LVCFMT_JUSTIFYMASK;
    SendMessageW(s.header, inserting ? HDM_INSERTITEMW : HDM_SETITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

template <class Column>
LRESULT insertColumn(HWND window, ListViewState& s, WPARAM index, const Column* column)
{
    // WPARAM is unsigned, so a negative index shows only after the cast to a signed type. Larger
    // values are clamped to the end below.
    if (!column || static_cast<INT_PTR>(index) < 0)
        return -1;
    const auto at = static_cast<int>(std::min<std::size_t>(index, s.columns.size()));
    ListColumn made;
    writeColumn(*column, made, at, true);
    s.columns.insert(s.columns.begin() + at, std::move(made));
    syncHeader(s, at, true);
    relayout(window, s);
    return at;
}

template <class Column> LRESULT setColumn(HWND window, ListViewState& s, WPARAM index, const Column* column)
{
    // The comparison is unsigned, so a negative index arrives as a huge value and is refused too.
    if (!column || index >= s.columns.size())
        return FALSE;
    writeColumn(*column, s.columns[index], static_cast<int>(index), false);
    syncHeader(s, static_cast<int>(index), false);
    relayout(window, s);
    return TRUE;
}

template <class Column> LRESULT getColumn(const ListViewState& s, WPARAM index, Column* column)
{
    if (!column || index >= s.columns.size())
        return FALSE;
    const ListColumn& c = s.columns[index];
    if (column->mask & LVCF_FMT)
        column->fmt = c.format;
    if (column->mask & LVCF_WIDTH)
        column->cx = c.width;
    if (column->mask & LVCF_SUBITEM)
        column->iSubItem = c.subItem;
    if (column->mask & LVCF_TEXT)
        copyText(c.text, column->pszText, column->cchTextMax);
    return TRUE;
}

void setColumnWidth(HWND window, ListViewState& s, int index, int width)
{
    if (index < 0 || index >= static_cast<int>(s.columns.size()))
        return;
    // Both special widths are negative, so they have to be resolved before the clamp to 0 below
    // would swallow them.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = fittedWidth(window, s, index, width == LVSCW_AUTOSIZE_USEHEADER);
    s.columns[static_cast<std::size_t>(index)].width = std::max(0, width);
    syncHeader(s, index, false);
    relayout(window, s);
}

void deleteItem(HWND window, ListViewState& s, int index)
{
    // The parent is told while the item still exists and its index is valid. It may change the
    // list in that call, so the index is checked again before anything is removed.
    beforeItemRemoved(window, s, index);
    if (index >= itemCount(s)) // the parent changed the list meanwhile
        return;
    if (s.ownerData)
        --s.count;
    else
        s.items.erase(s.items.begin() + index);
    // Runs after the removal and moves the states of later items down by one, to match the new
    // indexes.
    itemRemoved(s, index);
    relayout(window, s);
}

void setImageList(ListViewState& s, WPARAM kind, HIMAGELIST list, LRESULT& previous)
{
    // Only the state and small lists have a slot; for another kind nothing is stored and the
    // previous handle is reported as 0.
    HIMAGELIST* slot = kind == static_cast<WPARAM>(LVSIL_STATE)   ? &s.stateImageList
                       : kind == static_cast<WPARAM>(LVSIL_SMALL) ? &s.smallImages
                                                                  : nullptr;
    if (!slot) {
        previous = 0;
        return;
    }
    // The replaced list is handed back and not destroyed, so from here on it belongs to the
    // caller.
    previous = reinterpret_cast<LRESULT>(*slot);
    *slot = list;
}

void ensureVisible(HWND window, ListViewState& s, int item)
{
    if (item < 0 || item >= itemCount(s))
        return;
    // At least one row, so a window too short for a full row still brings the item to the top.
    const int page = std::max(1, countPerPage(window, s));
    // Scrolls by the least amount. With top 10 and 5 rows a page, item 3 makes the top 3, item 16
    // makes it 16 - 5 + 1 = 12, and items 10 to 14 leave it alone.
    if (item < s.top)
        scrollTo(window, s, item, s.scrollX);
    else if (item >= s.top + page)
        scrollTo(window, s, static_cast<long long>(item) - page + 1, s.scrollX);
}

NMITEMACTIVATE activation(const ListViewState&, int item, int subItem, POINT p, UINT keys)
{
    NMITEMACTIVATE note{};
    note.iItem = item;
    note.iSubItem = subItem;
    note.ptAction = p;
    note.uKeyFlags = keys;
    return note;
}

UINT keyFlags(WPARAM wParam)
{
    UINT flags = 0;
    if (wParam & MK_CONTROL)
        flags |= 0x0001; // LVKF_CONTROL
    if (wParam & MK_SHIFT)
        flags |= 0x0002; // LVKF_SHIFT
    return flags;
}

void press(HWND window, ListViewState& s, WPARAM keys, POINT p, bool right)
{
    // The focus moves first, so the parent gets NM_SETFOCUS before any notification about the
    // selection.
    SetFocus(window);
    LVHITTESTINFO hit{};
    hit.pt = p;
    hitTest(window, s, hit, true);
    // Remembered for the button-up and double-click messages, which report the item that was
    // pressed and not the one under the pointer at release.
    s.pressedItem = hit.iItem;
    s.pressedSubItem = hit.iSubItem;
    // A left press on the check box toggles it and leaves the selection as it is.
    if (!right && hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && (s.extended & LVS_EX_CHECKBOXES)) {
        toggleCheck(window, s, hit.iItem);
        return;
    }
    if (right && hit.iItem >= 0 && s.selected.contains(hit.iItem))
        return; // a right press keeps a selection it falls into
    // A right press ignores Ctrl and Shift. A press on no item passes a negative index, which
    // selectByUser takes as nothing hit.
    selectByUser(window, s, hit.iItem, !right && (keys & MK_CONTROL), !right && (keys & MK_SHIFT));
}

// The keys that move the focus; the new focus, or -1 for other keys.
int keyTarget(HWND window, const ListViewState& s, WPARAM key)
{
    const int count = itemCount(s);
    if (count == 0)
        return -1;
    const int focus = s.focus >= 0 ? s.focus : 0;
    // One row less than a page, so a row stays in view as a landmark. With 10 rows a page and the
    // focus on 20, Page Down goes to 29 and Page Up to 11.
    const int page = std::max(1, countPerPage(window, s) - 1);
    switch (key) {
    case VK_UP:
        // Without a focused item, Up and Down both start at the first row instead of stepping past
        // it.
        return std::max(0, s.focus < 0 ? 0 : focus - 1);
    case VK_DOWN:
        return s.focus < 0 ? 0 : std::min(count - 1, focus + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return count - 1;
    case VK_PRIOR:
        return std::max(0, focus - page);
    case VK_NEXT:
        // Added in 64 bits, because the focus plus a page can pass INT_MAX in a very long
        // owner-data list.
        return static_cast<int>(std::min<long long>(count - 1, static_cast<long long>(focus) + page));
    default:
        return -1;
    }
}

void keyDown(HWND window, ListViewState& s, WPARAM key, LPARAM lParam)
{
    NMLVKEYDOWN note{};
    note.wVKey = static_cast<WORD>(key);
    note.flags = static_cast<UINT>(lParam);
    notifyParent(window, note.hdr, LVN_KEYDOWN);
    // The parent may have destroyed the control while handling the notification; the key is then
    // dropped.
    if (!stateOf<ListViewState>(window))
        return;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Worked out after the notification, so it reflects changes the parent has just made to the
    // list.
    const int target = keyTarget(window, s, key);
    if (target >= 0) {
        if (control && !shift) { // the focus moves alone
            if (s.focus != target)
                setItemStateMessage(window, s, target, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
            // A plain move restarts the range at the target. With Shift the anchor stays, so the
            // selection runs from there to the new focus; Ctrl+Shift acts like Shift alone.
            if (!shift)
                s.anchor = target;
            selectByUser(window, s, target, false, shift);
        }
        ensureVisible(window, s, target);
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    switch (key) {
    case VK_SPACE:
        if (s.focus < 0)
            break;
        // Ctrl+Space acts on the focused item as a Ctrl+click would. Space without Ctrl only
        // toggles the check box, if the list has them.
        if (control)
            selectByUser(window, s, s.focus, true, false);
        else if (s.extended & LVS_EX_CHECKBOXES)
            toggleCheck(window, s, s.focus);
        break;
    case 'A':
        if (control)
            selectAll(window, s);
        break;
    case VK_LEFT:
        scrollTo(window, s, s.top, s.scrollX - 16);
        break;
    case VK_RIGHT:
        scrollTo(window, s, s.top, s.scrollX + 16);
        break;
    default:
        break;
    }
}

void scrollMessage(HWND window, ListViewState& s, bool vertical, WORD code)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    // The thumb position in the message has just 16 bits. nTrackPos gives all 32, so dragging
    // works in lists of more than 65535 rows.
    GetScrollInfo(window, vertical ? SB_VERT : SB_HORZ, &info);
    // Vertical positions count rows and horizontal ones count pixels, so the page and line sizes
    // are chosen to match.
    const long long page =
        vertical ? std::max(1, countPerPage(window, s)) : static_cast<long long>(info.nPage);
    const long long line = vertical ? 1 : 16;
    long long at = vertical ? s.top : s.scrollX;
    switch (code) {
    case SB_LINEUP:
        at -= line;
        break;
    case SB_LINEDOWN:
        at += line;
        break;
    case SB_PAGEUP:
        at -= page;
        break;
    case SB_PAGEDOWN:
        at += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        at = info.nTrackPos;
        break;
    case SB_TOP:
        at = 0;
        break;
    case SB_BOTTOM:
        at = vertical ? itemCount(s) : totalWidth(s);
        break;
    default:
        // Other codes, such as SB_ENDSCROLL, carry no new position.
        return;
    }
    // scrollTo takes the row as a 64-bit value, but the horizontal offset is an int and is clamped
    // before it is narrowed.
    if (vertical)
        scrollTo(window, s, at, s.scrollX);
    else
        scrollTo(window, s, s.top, static_cast<int>(std::clamp<long long>(at, 0, INT_MAX)));
}

// The header's notifications: widths follow, divider double clicks fit,
// item clicks become LVN_COLUMNCLICK; all go on to the parent.
LRESULT headerNotification(HWND window, ListViewState& s, NMHDR* header)
{
    auto* note = reinterpret_cast<NMHEADERW*>(header);
    const int column = note->iItem;
    switch (header->code) {
    case HDN_ITEMCHANGEDW:
    case HDN_ENDTRACKW:
        // A notification may come without an item or without its width, so both are checked before
        // the width is read.
        if (column >= 0 && column < static_cast<int>(s.columns.size()) && note->pitem &&
            (note->pitem->mask & HDI_WIDTH)) {
            // The header already has this width, so it is stored directly; syncHeader would only
            // send it back.
            s.columns[static_cast<std::size_t>(column)].width = note->pitem->cxy;
            relayout(window, s);
        }
        break;
    case HDN_DIVIDERDBLCLICKW:
        setColumnWidth(window, s, column, LVSCW_AUTOSIZE_USEHEADER);
        break;
    case HDN_ITEMCLICKW:
        // LVS_NOSORTHEADER holds back LVN_COLUMNCLICK alone; the header's own notification is
        // still passed on.
        if (!(styleOf(window) & LVS_NOSORTHEADER)) {
            NMLISTVIEW click{};
            click.iItem = -1;
            click.iSubItem = column;
            notifyParent(window, click.hdr, LVN_COLUMNCLICK);
        }
        break;
    default:
        break;
    }
    HWND parent = GetParent(window);
    // The parent's answer goes back to the header, so the parent can, for example, refuse a drag
    // at HDN_BEGINTRACKW.
    return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

void create(HWND window, ListViewState& s, const CREATESTRUCTW* create)
{
    // Read from the creation style. It decides whether `items` or `count` describes the list, so
    // it must be settled before the first item or count message.
    s.ownerData = (create->style & LVS_OWNERDATA) != 0;
    s.ownsImageLists = !(create->style & LVS_SHAREIMAGELISTS);
    // The three colours have no initial value in ListViewState, so they must be set here before
    // anything is painted.
    s.background = GetSysColor(COLOR_WINDOW);
    s.textBackground = GetSysColor(COLOR_WINDOW);
    s.text = GetSysColor(COLOR_WINDOWTEXT);
    // A system without the wide property-sheet call is a narrow one.
    s.narrow = requestedFailure("CreatePropertySheetPageW") != 0;
    // Either this answer or the setting above is enough to make the control narrow; a parent that
    // answers NFR_UNICODE does not undo it.
    if (HWND parent = GetParent(window))
        if (SendMessageW(parent, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(window), NF_QUERY) == NFR_ANSI)
            s.narrow = true;
    // Made as a child of the list, so its notifications arrive in this window's WM_NOTIFY. It
    // starts with no size and without WS_VISIBLE.
    s.header = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD, 0, 0, 0, 0, window, nullptr, nullptr, nullptr);
    if (s.header && s.font)
        SendMessageW(s.header, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
}

} // namespace

LRESULT listViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is attached with the first creation message and then processing goes on to
    // DefWindowProcW, which has to accept WM_NCCREATE. Messages that arrive with no state attached
    // get default handling.
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<ListViewState>());
    auto state = stateOf<ListViewState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    ListViewState& s = *state;
    switch (message) {
    case WM_CREATE:
        create(window, s, reinterpret_cast<const CREATESTRUCTW*>(lParam));
        updateScrollBars(window, s);
        return 0;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (s.header)
            SendMessageW(s.header, WM_SETFONT, wParam, lParam);
        relayout(window, s);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_SIZE:
        updateScrollBars(window, s);
        return 0;

    case LVM_GETITEMCOUNT:
        return itemCount(s);
    case LVM_SETITEMCOUNT: {
        if (!s.ownerData) {
            // For an ordinary list the count is just a hint and adds no items. The cap of 1048576
            // keeps a huge hint from reserving memory at once.
            s.items.reserve(std::min<std::size_t>(wParam, 1 << 20));
            return TRUE;
        }
        s.count = static_cast<int>(std::min<WPARAM>(wParam, INT_MAX));
        // States are kept by index, so those past a smaller count must go with the items.
        statesTruncated(s, s.count);
        relayout(window, s);
        return TRUE;
    }
    case LVM_INSERTITEMW:
        return insertItem(window, s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_INSERTITEMA:
        return insertItem(window, s, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
        if (static_cast<INT_PTR>(wParam) < 0 || static_cast<long long>(wParam) >= itemCount(s))
            return FALSE;
        deleteItem(window, s, static_cast<int>(wParam));
        return TRUE;
    case LVM_DELETEALLITEMS:
        // Clears everything at once, without the per-item step in deleteItem that informs the
        // parent.
        s.items.clear();
        s.count = 0;
        statesTruncated(s, 0);
        s.top = 0;
        relayout(window, s);
        return TRUE;
    case LVM_SETITEMTEXTW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // Owner-data lists hold no text that could be replaced, so they refuse.
        if (!item || s.ownerData || wParam >= s.items.size())
            return FALSE;
        setSubItemText(s.items[wParam], item->iSubItem, textOf(item->pszText), isCallback(item->pszText));
        // A new text changes neither the row count nor a column width, so repainting one row is
        // enough.
        invalidateItem(window, s, static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item)
            return 0;
        return copyText(cellText(window, s, static_cast<int>(wParam), item->iSubItem), item->pszText,
                        item->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item)
            return FALSE;
        const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
        // -1 means all items and is let through; anything lower is refused.
        if (index < -1 || index >= itemCount(s))
            return FALSE;
        setItemStateMessage(window, s, index, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        if (static_cast<long long>(wParam) >= itemCount(s))
            return 0;
        return itemState(s, static_cast<int>(wParam)) & static_cast<UINT>(lParam);
    case LVM_GETNEXTITEM: {
        // The search starts after the given item, so -1 starts it at item 0 and 4 starts it at
        // item 5.
        const int from = static_cast<int>(static_cast<INT_PTR>(wParam)) + 1;
        const UINT flags = static_cast<UINT>(lParam);
        const int count = itemCount(s);
        if (from >= count)
            return -1;
        // The focus counts only from the start index on. With focus 7, a search after 3 returns 7
        // and a search after 7 returns -1. If LVNI_SELECTED is set too, the focused item must also
        // be selected.
        if (flags & LVNI_FOCUSED)
            return s.focus >= from && (!(flags & LVNI_SELECTED) || s.selected.contains(s.focus)) ? s.focus
                                                                                                 : -1;
        if (flags & LVNI_SELECTED) {
            const int next = s.selected.next(std::max(0, from));
            // The selected ranges may reach past the last item, so a hit beyond the count is
            // treated as none.
            return next >= 0 && next < count ? next : -1;
        }
        return std::max(0, from);
    }
    case LVM_GETSELECTEDCOUNT: {
        // The ranges are trimmed to the existing items in a copy, so the stored selection stays as
        // it was.
        RangeSet shown = s.selected;
        shown.remove(itemCount(s), INT_MAX);
        return static_cast<LRESULT>(shown.size());
    }
    case LVM_SETCALLBACKMASK:
        s.callbackMask = static_cast<UINT>(wParam);
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    case LVM_GETCALLBACKMASK:
        return s.callbackMask;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = s.extended;
        // A zero mask means every bit is replaced. Otherwise just the masked bits change: with
        // styles 0x21, mask 0x4 and value 0x4 the result is 0x25.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s.extended = (s.extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // When check boxes are switched on, items without a state image of their own start with
        // image 1, the unchecked box. A default that is already set is kept.
        if ((s.extended & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES) && !s.defaultStateImage)
            s.defaultStateImage = INDEXTOSTATEIMAGEMASK(1);
        relayout(window, s);
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s.extended;
    case LVM_SETIMAGELIST: {
        LRESULT previous = 0;
        setImageList(s, wParam, reinterpret_cast<HIMAGELIST>(lParam), previous);
        relayout(window, s);
        return previous;
    }
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == static_cast<WPARAM>(LVSIL_STATE)   ? s.stateImageList
                                         : wParam == static_cast<WPARAM>(LVSIL_SMALL) ? s.smallImages
                                                                                      : nullptr);
    case LVM_GETBKCOLOR:
        return s.background;
    case LVM_SETBKCOLOR:
        s.background = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s.textBackground;
    case LVM_SETTEXTBKCOLOR:
        s.textBackground = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s.text;
    case LVM_SETTEXTCOLOR:
        s.text = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;

    case LVM_INSERTCOLUMNW:
        return insertColumn(window, s, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_INSERTCOLUMNA:
        return insertColumn(window, s, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNW:
        return setColumn(window, s, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNA:
        return setColumn(window, s, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_GETCOLUMNW:
        return getColumn(s, wParam, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNA:
        return getColumn(s, wParam, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN:
        if (wParam >= s.columns.size())
            return FALSE;
        // Items keep the text of the deleted column, because texts are stored by sub-item and not
        // by column position.
        s.columns.erase(s.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (s.header)
            SendMessageW(s.header, HDM_DELETEITEM, wParam, 0);
        relayout(window, s);
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return wParam < s.columns.size() ? s.columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH:
        if (wParam >= s.columns.size())
            return FALSE;
        // The width is the signed low word, so 0xFFFF and 0xFFFE arrive as -1 and -2, the two
        // autosize values that setColumnWidth looks for.
        setColumnWidth(window, s, static_cast<int>(wParam),
                       static_cast<short>(LOWORD(static_cast<DWORD>(lParam))));
        return TRUE;
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s.header);

    case LVM_GETSTRINGWIDTHW:
        return lParam ? stringWidth(window, s, reinterpret_cast<LPCWSTR>(lParam)) : 0;
    case LVM_GETSTRINGWIDTHA:
        return lParam ? stringWidth(window, s, fromLatin1(reinterpret_cast<LPCSTR>(lParam))) : 0;
    case LVM_APPROXIMATEVIEWRECT: {
        // A negative count asks for the size with the present number of items.
        const long long rows =
            static_cast<INT_PTR>(wParam) < 0 ? itemCount(s) : static_cast<long long>(wParam);
        const long long height = headerHeight(window, s) + rows * rowHeight(window, s);
        // Each size has to fit in 16 bits and stops at 65535 instead of wrapping: a 20-pixel
        // header with 4000 rows of 17 pixels is 68020 high and is reported as 65535.
        return MAKELONG(static_cast<WORD>(std::min(totalWidth(s), 0xFFFF)),
                        static_cast<WORD>(std::min<long long>(height, 0xFFFF)));
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        return info ? hitTest(window, s, *info, message == LVM_SUBITEMHITTEST) : -1;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || static_cast<long long>(wParam) >= itemCount(s))
            return FALSE;
        // The caller passes the wanted part in `left` and, for a cell, the sub-item in `top`. Both
        // must be read before the rectangle is overwritten with the result.
        const int code = r->left;
        int column = -1;
        // Sub-item 0 leaves the column at -1, which asks itemRect for the item's own parts instead
        // of one cell.
        if (message == LVM_GETSUBITEMRECT && r->top > 0) {
            // Matches by sub-item, as a column's position may differ from it. If several columns
            // show the same sub-item, the last one wins.
            for (std::size_t c = 0; c < s.columns.size(); ++c)
                if (s.columns[c].subItem == r->top)
                    column = static_cast<int>(c);
            if (column < 0)
                return FALSE;
        }
        *r = itemRect(window, s, static_cast<int>(wParam), code, column);
        return TRUE;
    }
    case LVM_ENSUREVISIBLE:
        ensureVisible(window, s, static_cast<int>(static_cast<INT_PTR>(wParam)));
        return TRUE;
    case LVM_GETTOPINDEX:
        return s.top;
    case LVM_GETCOUNTPERPAGE:
        return countPerPage(window, s);
    case LVM_UPDATE:
        invalidateItem(window, s, static_cast<int>(static_cast<INT_PTR>(wParam)));
        return TRUE;
    case LVM_REDRAWITEMS:
        // The range is cut to the rows in view plus one for a partly visible row. With top 100 and
        // 20 rows a page, a request for 0 to 1000000 touches just 100 to 120.
        for (long long i = std::max<long long>(static_cast<INT_PTR>(wParam), s.top);
             i <= static_cast<long long>(lParam) &&
             i <= static_cast<long long>(s.top) + countPerPage(window, s);
             ++i)
            invalidateItem(window, s, static_cast<int>(i));
        return TRUE;

    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The second test on the header matters when it is null, since a notification with a null
        // sender would otherwise match.
        if (header && header->hwndFrom == s.header && s.header)
            return headerNotification(window, s, header);
        break;
    }
    case WM_NOTIFYFORMAT:
        if (lParam == NF_QUERY)
            return s.narrow ? NFR_ANSI : NFR_UNICODE;
        break;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between its controls, so they reach
        // WM_KEYDOWN here.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, FALSE);
        notifyCode(window, s.focused ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        press(window, s, wParam, pointOf(lParam), message == WM_RBUTTONDOWN);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // Reports the item and sub-item found by the press, with the position and modifier keys of
        // the release.
        NMITEMACTIVATE note =
            activation(s, s.pressedItem, s.pressedSubItem, pointOf(lParam), keyFlags(wParam));
        notifyParent(window, note.hdr, message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click comes as this message and not as WM_LBUTTONDOWN, so
        // the press is handled here first.
        press(window, s, wParam, pointOf(lParam), false);
        // The press can send notifications, and the parent may destroy the control in one of them;
        // NM_DBLCLK is then not sent.
        if (!stateOf<ListViewState>(window))
            return 0;
        NMITEMACTIVATE note =
            activation(s, s.pressedItem, s.pressedSubItem, pointOf(lParam), keyFlags(wParam));
        notifyParent(window, note.hdr, NM_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN:
        keyDown(window, s, wParam, lParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // A non-zero lParam names a separate scroll bar control; only the window's own bars are
        // handled here.
        if (lParam == 0) {
            scrollMessage(window, s, message == WM_VSCROLL, LOWORD(static_cast<DWORD>(wParam)));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        // The wheel distance is signed, positive away from the user. From top 10, a delta of 120
        // scrolls to 7 and one of -240 to 16.
        const int steps = static_cast<short>(HIWORD(static_cast<DWORD>(wParam))) / WHEEL_DELTA;
        scrollTo(window, s, static_cast<long long>(s.top) - static_cast<long long>(steps) * kWheelRows,
                 s.scrollX);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased without drawing it, which avoids a flash before
        // WM_PAINT.
        return 1;
    case WM_PAINT:
        // A device context in wParam comes from a caller that wants the control drawn there, so
        // the whole client area is painted and BeginPaint is not used.
        if (wParam) {
            RECT client{};
            GetClientRect(window, &client);
            paintList(window, reinterpret_cast<HDC>(wParam), client, s);
        } else {
            PAINTSTRUCT ps{};
            // BeginPaint also clears the update region; without it the system would keep sending
            // WM_PAINT. EndPaint is paired only with a successful call.
            if (HDC dc = BeginPaint(window, &ps)) {
                paintList(window, dc, ps.rcPaint, s);
                EndPaint(window, &ps);
            }
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
