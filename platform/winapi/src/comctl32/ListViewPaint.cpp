// The list view's layout, painting with display info asked for the visible
// cells only, hit testing, column fitting and scrolling.

#include "comctl32/ListView.h"

#include <algorithm>
#include <cstring>

namespace winapi::detail {

namespace {

// Turns the list's state into pixels and answers the reverse question of which cell lies under a
// point. Heights and column widths come together in itemRect, which painting, invalidation and hit
// testing share, so a click lands on what was drawn. paintList picks the rows a dirty rectangle
// touches, and paintRow gathers a row's cells, asking the parent where text, image or state is not
// stored, before it draws them. s.top is the first row shown, counted in items, and s.scrollX the
// horizontal offset in pixels; updateScrollBars and scrollTo keep both in range. Asking the parent
// runs its code in mid-paint, so window and counts are checked again afterwards.
constexpr int kTextMargin = 6;   // each side of a cell's text
constexpr int kIconMargin = 2;   // before each image of column 0
constexpr int kCheckSize = 13;   // the drawn check box without a state image list
constexpr int kTextBuffer = 260; // the display-info text buffer, in units

// With owner data the count is a bare number and s.items is not consulted, so an index below it
// need not exist in s.items.
int itemCount(const ListViewState& s)
{
    return s.ownerData ? s.count : static_cast<int>(s.items.size());
}

// A null list or a failed query gives 0 by 0, so callers can add the size without testing for a
// list.
SIZE imageSize(HIMAGELIST list)
{
    SIZE size{};
    int cx = 0;
    int cy = 0;
    if (list && ImageList_GetIconSize(list, &cx, &cy))
        size = SIZE{cx, cy};
    return size;
}

bool showsStateImages(const ListViewState& s)
{
    return s.stateImageList || (s.extended & LVS_EX_CHECKBOXES);
}

// A state image list takes precedence over the drawn check box, which needs 13 + 3 = 16 pixels.
// Drawing, item rectangles and column fitting all use this width and have to agree on it.
int stateImageWidth(const ListViewState& s)
{
    if (s.stateImageList)
        return imageSize(s.stateImageList).cx;
    return (s.extended & LVS_EX_CHECKBOXES) ? kCheckSize + 3 : 0;
}

// Columns may show sub-items in another order, so a column's index and its sub-item differ. The
// first match wins; -1 means that no column shows the sub-item.
int columnIndexOfSubItem(const ListViewState& s, int subItem)
{
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        if (s.columns[i].subItem == subItem)
            return static_cast<int>(i);
    return -1;
}

// What painting needs of one item: its state and the texts and image.
struct Cell {
    std::u16string text;
    // Negative means no image; paintRow then draws none but still leaves its space.
    int image = -1;
};

// Asks the parent for a cell: mask LVIF_TEXT and, for sub-item 0, the image
// and the state bits of the callback mask. The buffer is ours; an answer
// pointing elsewhere, or nowhere, is an empty text.
template <class Info, class Unit>
void askDisplayInfo(HWND window, ListViewState& s, int item, int subItem, UINT mask, Cell& cell, UINT& state)
{
    Unit buffer[kTextBuffer];
    // Terminated in advance, so a parent that writes nothing yields an empty text.
    buffer[0] = 0;
    Info info{};
    info.item.mask = mask;
    info.item.iItem = item;
    info.item.iSubItem = subItem;
    // The parent is asked for no state bits but those the callback mask hands over to it.
    info.item.stateMask = (mask & LVIF_STATE) ? s.callbackMask : 0;
    info.item.state = 0;
    info.item.pszText = buffer;
    info.item.cchTextMax = kTextBuffer;
    info.item.iImage = -1;
    // Owner-data items have no stored parameter; their lParam stays zero.
    if (!s.ownerData && item < static_cast<int>(s.items.size()))
        info.item.lParam = s.items[static_cast<std::size_t>(item)].param;
    notifyParent(window, info.hdr, std::is_same_v<Unit, char> ? LVN_GETDISPINFOA : LVN_GETDISPINFOW);
    if (mask & LVIF_TEXT) {
        if (info.item.pszText == buffer) {
            // Ends the text inside the buffer even if the parent filled it to the last unit.
            buffer[kTextBuffer - 1] = 0;
            if constexpr (std::is_same_v<Unit, char>)
                cell.text = fromLatin1(buffer);
            else
                cell.text = buffer;
        } else {
            cell.text.clear();
        }
    }
    if (mask & LVIF_IMAGE)
        cell.image = info.item.iImage;
    // Takes the callback bits from the answer and keeps the others. With a mask of 0xF000, a state
    // of 0x2002 and an answer of 0x1000 give 0x1002: the state image is replaced and the selection
    // bit stays.
    if (mask & LVIF_STATE)
        state = (state & ~s.callbackMask) | (info.item.state & s.callbackMask);
}

// Fills the cell from the stored item first and collects in mask what has to come from the parent.
// If nothing is left to ask, no notification is sent.
void queryCell(HWND window, ListViewState& s, int item, int subItem, bool withImage, Cell& cell, UINT& state)
{
    UINT mask = 0;
    if (s.ownerData) {
        mask = LVIF_TEXT;
    } else if (item < static_cast<int>(s.items.size())) {
        const ListItem& stored = s.items[static_cast<std::size_t>(item)];
        const auto sub = static_cast<std::size_t>(subItem);
        // An item may hold fewer texts than there are columns; the missing ones leave the cell
        // empty.
        if (sub < stored.texts.size())
            cell.text = stored.texts[sub];
        if (sub < stored.textCallback.size() && stored.textCallback[sub])
            mask |= LVIF_TEXT;
        if (subItem == 0 && withImage) {
            if (stored.image == I_IMAGECALLBACK)
                mask |= LVIF_IMAGE;
            else
                cell.image = stored.image;
        }
    }
    // Image and state belong to the item as a whole, so they are asked for with sub-item 0 and not
    // again for the other columns.
    if (subItem == 0) {
        if (s.ownerData && withImage)
            mask |= LVIF_IMAGE;
        if (s.callbackMask && showsStateImages(s))
            mask |= LVIF_STATE;
    }
    if (!mask)
        return;
    if (s.narrow)
        askDisplayInfo<NMLVDISPINFOA, char>(window, s, item, subItem, mask, cell, state);
    else
        askDisplayInfo<NMLVDISPINFOW, char16_t>(window, s, item, subItem, mask, cell, state);
}

UINT alignment(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// ExtTextOutW with ETO_OPAQUE and no characters fills the rectangle with the background colour, so
// no brush has to be created. CLR_NONE leaves what is already there.
void fill(HDC dc, const RECT& r, COLORREF colour)
{
    if (colour == CLR_NONE || r.right <= r.left || r.bottom <= r.top)
        return;
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void drawStateImage(HDC dc, const ListViewState& s, UINT state, int x, const RECT& row)
{
    // The state image number sits in bits 12 to 15 and counts from 1, with 0 for none. 0x2000 >>
    // 12 is 2: the second image of the list, passed as index 1, or a checked box.
    const UINT index = (state & LVIS_STATEIMAGEMASK) >> 12;
    if (!index)
        return;
    if (s.stateImageList) {
        const SIZE size = imageSize(s.stateImageList);
        ImageList_Draw(s.stateImageList, static_cast<int>(index) - 1, dc, x,
                       row.top + (row.bottom - row.top - size.cy) / 2, ILD_TRANSPARENT);
        return;
    }
    RECT box{x + 1, row.top + (row.bottom - row.top - kCheckSize) / 2, 0, 0};
    box.right = box.left + kCheckSize;
    box.bottom = box.top + kCheckSize;
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (index == 2 ? DFCS_CHECKED : 0));
}

// Paints one row in layers: background, text background, full-row selection, cells, grid lines and
// last the focus rectangle. Each layer covers the one before, so their order matters.
void paintRow(HWND window, HDC dc, ListViewState& s, int item, const RECT& client, bool focused)
{
    RECT row = itemRect(window, s, item, LVIR_BOUNDS);
    UINT state = itemState(s, item);
    const bool withImage = s.smallImages != nullptr;
    // The cells are all fetched before the first pixel is drawn, because each query may run parent
    // code that changes the list.
    std::vector<Cell> cells(s.columns.size());
    for (std::size_t c = 0; c < s.columns.size(); ++c)
        queryCell(window, s, item, s.columns[c].subItem, withImage, cells[c], state);
    // The parent may have destroyed the window, removed the item or changed the columns during the
    // queries. The fetched cells would then no longer match, so the row is left unpainted.
    if (!IsWindow(window) || item >= itemCount(s) || cells.size() != s.columns.size())
        return;

    // Without the focus a selection shows only under LVS_SHOWSELALWAYS, and then in the button
    // face colour with the normal text colour.
    const bool selected = (state & LVIS_SELECTED) && (focused || (styleOf(window) & LVS_SHOWSELALWAYS));
    const bool fullRow = (s.extended & LVS_EX_FULLROWSELECT) != 0;
    RECT paintRect{client.left, row.top, client.right, row.bottom};
    fill(dc, paintRect, s.background);
    RECT textArea = row;
    textArea.right = std::min(textArea.right, client.right);
    fill(dc, textArea, s.textBackground);
    const COLORREF selection = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const COLORREF selectedText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : s.text;
    if (selected && fullRow)
        fill(dc, row, selection);
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
        const ListColumn& column = s.columns[c];
        RECT cell = itemRect(window, s, item, LVIR_BOUNDS, static_cast<int>(c));
        // Columns scrolled out of the client area are skipped; a column that merely touches the
        // edge counts as outside.
        if (cell.right <= client.left || cell.left >= client.right)
            continue;
        RECT label = cell;
        if (column.subItem == 0) {
            if (showsStateImages(s)) {
                drawStateImage(dc, s, state, label.left + kIconMargin, row);
                label.left += kIconMargin + stateImageWidth(s);
            }
            if (s.smallImages) {
                const SIZE size = imageSize(s.smallImages);
                if (cells[c].image >= 0)
                    ImageList_Draw(s.smallImages, cells[c].image, dc, label.left + kIconMargin,
                                   row.top + (row.bottom - row.top - size.cy) / 2,
                                   selected ? ILD_SELECTED : ILD_TRANSPARENT);
                // The space is taken even when this item has no image, which keeps the texts of
                // all rows aligned.
                label.left += kIconMargin + size.cx;
            }
            // Without full-row select the mark starts after the images and covers the rest of the
            // sub-item 0 cell.
            if (selected && !fullRow) {
                RECT mark = label;
                fill(dc, mark, selection);
            }
        }
        const bool highlighted = selected && (fullRow || column.subItem == 0);
        SetTextColor(dc, highlighted ? selectedText : s.text);
        RECT text{label.left + kTextMargin, label.top, label.right - kTextMargin, label.bottom};
        // A cell of 12 pixels or less has no room between its two margins and shows no text.
        if (text.right > text.left)
            DrawTextW(dc, cells[c].text.c_str(), static_cast<int>(cells[c].text.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | alignment(column.format));
    }
    if (s.extended & LVS_EX_GRIDLINES) {
        HBRUSH grid = GetSysColorBrush(COLOR_BTNFACE);
        // The grid uses the last pixel row of the item and the last pixel column of each cell, so
        // it adds nothing to the layout.
        RECT line{row.left, row.bottom - 1, row.right, row.bottom};
        FillRect(dc, &line, grid);
        for (std::size_t c = 0; c < s.columns.size(); ++c) {
            const RECT cell = itemRect(window, s, item, LVIR_BOUNDS, static_cast<int>(c));
            RECT divider{cell.right - 1, row.top, cell.right, row.bottom};
            FillRect(dc, &divider, grid);
        }
    }
    // DrawFocusRect inverts pixels, so it has to follow the fills; drawing it a second time over
    // the same pixels would remove it.
    if (focused && item == s.focus) {
        RECT mark = fullRow ? row : itemRect(window, s, item, LVIR_LABEL);
        DrawFocusRect(dc, &mark);
    }
}

} // namespace

// Rows start below this height. Without column headers it is 0 and the first row begins at the top
// of the client area.
int headerHeight(HWND window, const ListViewState& s)
{
    if (styleOf(window) & LVS_NOCOLUMNHEADER)
        return 0;
    return fontHeight(window, s) + 8;
}

// The taller of text and image decides: a font height of 13 gives 17, and so does a 16 pixel
// image, while a 32 pixel image gives 33. The image part is at least 1 even without an image list,
// which lets callers divide by the result.
int rowHeight(HWND window, const ListViewState& s)
{
    return std::max<int>(fontHeight(window, s) + 4, imageSize(s.smallImages).cy + 1);
}

// Counts whole rows only. A client height of 200 with a header of 21 and rows of 17 gives 179 / 17
// = 10; the 9 pixels left over show part of an eleventh row that is not counted.
int countPerPage(HWND window, const ListViewState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    return std::max(0, (client.bottom - headerHeight(window, s)) / rowHeight(window, s));
}

int totalWidth(const ListViewState& s)
{
    int total = 0;
    for (const ListColumn& c : s.columns)
        total += c.width;
    return total;
}

// The position before scrolling; callers subtract s.scrollX. An index past the last column gives
// the total width.
int columnLeft(const ListViewState& s, int column)
{
    int x = 0;
    for (int i = 0; i < column && i < static_cast<int>(s.columns.size()); ++i)
        x += s.columns[static_cast<std::size_t>(i)].width;
    return x;
}

// Client coordinates of a row or a part of it. A valid column index takes precedence over code and
// yields that column's cell; otherwise LVIR_BOUNDS is the whole row, LVIR_ICON the image, and any
// other code the label.
RECT itemRect(HWND window, const ListViewState& s, int item, int code, int column)
{
    const int height = rowHeight(window, s);
    // Computed in 64 bits because a long owner-data list overflows int: 200 million rows of 17
    // pixels are 3.4 billion. Clamping to half the int range leaves room to add the height.
    const long long top = headerHeight(window, s) + static_cast<long long>(item - s.top) * height;
    const int y = static_cast<int>(std::clamp<long long>(top, INT_MIN / 2, INT_MAX / 2));
    RECT r{-s.scrollX, y, totalWidth(s) - s.scrollX, y + height};
    if (column >= 0 && column < static_cast<int>(s.columns.size())) {
        r.left = columnLeft(s, column) - s.scrollX;
        r.right = r.left + s.columns[static_cast<std::size_t>(column)].width;
        return r;
    }
    if (code == LVIR_BOUNDS)
        return r;
    // Images and label belong to the column showing sub-item 0, wherever it stands; if no column
    // shows it, column 0 is used.
    const int first = std::max(0, columnIndexOfSubItem(s, 0));
    RECT cell = s.columns.empty() ? r : itemRect(window, s, item, LVIR_BOUNDS, first);
    int x = cell.left;
    if (showsStateImages(s))
        x += kIconMargin + stateImageWidth(s);
    const int iconWidth = s.smallImages ? kIconMargin + imageSize(s.smallImages).cx : 0;
    if (code == LVIR_ICON)
        return RECT{x, r.top, x + iconWidth, r.bottom};
    // A column narrower than its images gets an empty label, not one with its right edge before
    // its left.
    return RECT{x + iconWidth, r.top, std::max(x + iconWidth, static_cast<int>(cell.right)), r.bottom};
}

// Widens the row to the full client width, as paintRow also fills the area beside the columns.
// Rows scrolled out of view or hidden behind the header cause no repaint.
void invalidateItem(HWND window, const ListViewState& s, int item)
{
    RECT client{};
    GetClientRect(window, &client);
    RECT r = itemRect(window, s, item, LVIR_BOUNDS);
    r.left = client.left;
    r.right = client.right;
    if (r.bottom > headerHeight(window, s) && r.top < client.bottom)
        InvalidateRect(window, &r, FALSE);
}

void paintList(HWND window, HDC dc, const RECT& dirty, ListViewState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    const int header = headerHeight(window, s);
    const int height = rowHeight(window, s);
    const bool focused = GetFocus() == window;
    HGDIOBJ oldFont = SelectObject(dc, drawingFont(s));
    // The header strip is not painted here, so a dirty area reaching into it is cut off at its
    // lower edge.
    const int area = std::max<LONG>(dirty.top, header);
    const int first = s.top + std::max(0, (area - header) / height);
    // The bottom edge is exclusive, hence the - 1. With a header of 21, rows of 17 and a dirty
    // area from 60 to 100, first is s.top + 39 / 17 = s.top + 2 and last is s.top + 78 / 17 =
    // s.top + 4.
    const long long last =
        s.top + static_cast<long long>(std::max<LONG>(0, dirty.bottom - header - 1)) / height;
    int item = first;
    // The count is read again for each row, since the parent may add or remove items while it is
    // asked for texts.
    for (; item <= last && item < itemCount(s); ++item) {
        paintRow(window, dc, s, item, client, focused);
        if (!IsWindow(window))
            return;
    }
    // Below the last item.
    RECT below{client.left, header, client.right, client.bottom};
    // item is now the first row not painted, so the empty area starts at its top. If the loop
    // stopped at the dirty edge, that top lies at or below the edge and nothing is filled. An
    // empty list keeps the header's lower edge.
    if (item < itemCount(s) || item > s.top)
        below.top = std::max<LONG>(header, itemRect(window, s, item, LVIR_BOUNDS).top);
    below.top = std::max(below.top, dirty.top);
    if (below.top < std::min(below.bottom, dirty.bottom))
        fill(dc, below, s.background);
    SelectObject(dc, oldFont);
}

std::u16string cellText(HWND window, ListViewState& s, int item, int subItem)
{
    Cell cell;
    UINT state = 0;
    if (item < 0 || item >= itemCount(s))
        return {};
    const UINT saved = s.callbackMask;
    // queryCell would ask for state whenever the callback mask is set; with the mask cleared and
    // no image wanted, text is all that can be requested.
    s.callbackMask = 0; // the text only
    queryCell(window, s, item, subItem, false, cell, state);
    s.callbackMask = saved;
    return cell.text;
}

// Returns the item under info.pt, or -1 with flags that tell why. Outside the client area these
// combine, such as above and to the left; a point on the header counts as above.
LRESULT hitTest(HWND window, const ListViewState& s, LVHITTESTINFO& info, bool subItems)
{
    RECT client{};
    GetClientRect(window, &client);
    info.flags = 0;
    info.iItem = -1;
    info.iSubItem = 0;
    const POINT p = info.pt;
    if (p.y < headerHeight(window, s) || p.y < 0)
        info.flags |= LVHT_ABOVE;
    if (p.y >= client.bottom)
        info.flags |= LVHT_BELOW;
    if (p.x < 0)
        info.flags |= LVHT_TOLEFT;
    if (p.x >= client.right)
        info.flags |= LVHT_TORIGHT;
    if (info.flags)
        return -1;
    const long long row = s.top + (p.y - headerHeight(window, s)) / rowHeight(window, s);
    // The point is in client coordinates and the column widths are not scrolled, so s.scrollX is
    // added before comparing. Space right of the last column belongs to no item.
    if (row >= itemCount(s) || p.x + s.scrollX >= totalWidth(s)) {
        info.flags = LVHT_NOWHERE;
        return -1;
    }
    const int item = static_cast<int>(row);
    int column = 0;
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
        const RECT cell = itemRect(window, s, item, LVIR_BOUNDS, static_cast<int>(c));
        if (p.x >= cell.left && p.x < cell.right)
            column = static_cast<int>(c);
    }
    const int subItem = s.columns.empty() ? 0 : s.columns[static_cast<std::size_t>(column)].subItem;
    const RECT icon = itemRect(window, s, item, LVIR_ICON);
    const int firstColumn = std::max(0, columnIndexOfSubItem(s, 0));
    const RECT zero = s.columns.empty() ? RECT{} : itemRect(window, s, item, LVIR_BOUNDS, firstColumn);
    // The state image area runs from the left edge of the sub-item 0 cell to the icon, margin
    // included. Without an image list the icon rectangle is empty and the point falls through to
    // the label.
    if (subItem == 0 && showsStateImages(s) && p.x >= zero.left && p.x < icon.left)
        info.flags = LVHT_ONITEMSTATEICON;
    else if (subItem == 0 && p.x >= icon.left && p.x < icon.right)
        info.flags = LVHT_ONITEMICON;
    else
        info.flags = LVHT_ONITEMLABEL;
    info.iItem = item;
    // Unless sub-items were asked for, iSubItem stays 0 whichever column was hit.
    if (subItems)
        info.iSubItem = subItem;
    return item;
}

// Measures with the font used for painting. The window's device context is borrowed, so its old
// font goes back in before the release.
int stringWidth(HWND window, const ListViewState& s, const std::u16string& text)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

int fittedWidth(HWND window, ListViewState& s, int column, bool withHeader)
{
    if (column < 0 || column >= static_cast<int>(s.columns.size()))
        return 0;
    const int subItem = s.columns[static_cast<std::size_t>(column)].subItem;
    int first = 0;
    int end = itemCount(s);
    // A stored list is measured in full, but an owner-data list would need a parent call for each
    // item, so it is measured over the whole rows of the page plus one partly visible row.
    if (s.ownerData) { // only what is shown
        first = s.top;
        end = std::min<long long>(end, static_cast<long long>(s.top) + countPerPage(window, s) + 1);
    }
    int widest = 0;
    for (int i = first; i < end; ++i)
        widest = std::max(widest, stringWidth(window, s, cellText(window, s, i, subItem)));
    // Adds what paintRow takes off again. A widest text of 50 becomes 62; with check boxes in the
    // sub-item 0 column it is 62 + 2 + 16 = 80, and 16 pixel images bring it to 98.
    widest += 2 * kTextMargin;
    if (subItem == 0) {
        if (showsStateImages(s))
            widest += kIconMargin + stateImageWidth(s);
        if (s.smallImages)
            widest += kIconMargin + imageSize(s.smallImages).cx;
    }
    if (withHeader)
        widest = std::max(widest, stringWidth(window, s, s.columns[static_cast<std::size_t>(column)].text) +
                                      2 * kTextMargin);
    return widest;
}

void placeHeader(HWND window, ListViewState& s)
{
    if (!s.header)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const int height = headerHeight(window, s);
    // The header moves left by the scroll offset, so it has to be that much wider to reach the
    // right edge: with a client width of 300 and an offset of 50 it is at least 350 wide.
    const int width = std::max<int>(client.right + s.scrollX, totalWidth(s));
    SetWindowPos(s.header, nullptr, -s.scrollX, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(s.header, height ? SW_SHOWNA : SW_HIDE);
}

void updateScrollBars(HWND window, ListViewState& s)
{
    // SetScrollInfo may show or hide a bar, which resizes the client area and can lead back here;
    // the flag ends such a nested call at once.
    if (s.layingOut)
        return;
    s.layingOut = true;
    for (int pass = 0; pass < 2; ++pass) { // one bar may make room for the other
        RECT client{};
        GetClientRect(window, &client);
        const int page = countPerPage(window, s);
        const int count = itemCount(s);
        // The last page stays full: 100 items at 10 per page allow a top of 90 at most. A list
        // shorter than the page is held at 0.
        s.top = std::clamp(s.top, 0, std::max(0, count - page));
        // The range's maximum is inclusive, hence count - 1. A page as large as the range makes
        // the bar disappear, which also covers an empty list, as the page is at least 1.
        SCROLLINFO v{sizeof v,
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, count - 1),
                     static_cast<UINT>(std::max(page, 1)),
                     s.top,
                     0};
        SetScrollInfo(window, SB_VERT, &v, TRUE);
        const int width = totalWidth(s);
        s.scrollX = std::clamp(s.scrollX, 0, std::max(0, width - static_cast<int>(client.right)));
        SCROLLINFO h{sizeof h,
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, width - 1),
                     static_cast<UINT>(std::max<LONG>(client.right, 1)),
                     s.scrollX,
                     0};
        SetScrollInfo(window, SB_HORZ, &h, TRUE);
    }
    // Placed last because the header's position depends on the scrollX settled above.
    placeHeader(window, s);
    s.layingOut = false;
}

// Out-of-range targets are allowed and clamped, so a caller can ask for a page beyond either end.
void scrollTo(HWND window, ListViewState& s, long long top, int x)
{
    const int count = itemCount(s);
    const int page = countPerPage(window, s);
    RECT client{};
    GetClientRect(window, &client);
    const int nextTop = static_cast<int>(std::clamp<long long>(top, 0, std::max(0, count - page)));
    const int nextX = std::clamp(x, 0, std::max(0, totalWidth(s) - static_cast<int>(client.right)));
    if (nextTop == s.top && nextX == s.scrollX)
        return;
    s.top = nextTop;
    s.scrollX = nextX;
    // Only the positions move; range and page stay as updateScrollBars set them.
    SetScrollPos(window, SB_VERT, s.top, TRUE);
    SetScrollPos(window, SB_HORZ, s.scrollX, TRUE);
    placeHeader(window, s);
    InvalidateRect(window, nullptr, FALSE);
}

} // namespace winapi::detail
