#pragma once
// Internal: the list view's state and the functions its three files share
// (ListView.cpp: messages, items and columns; ListViewPaint.cpp: layout,
// painting, display info, hit testing, scrolling; ListViewSelection.cpp:
// states, selection and their notifications).

#include "comctl32/Common.h"
#include "winapi/user32/scroll.h"

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace winapi::detail {

// Disjoint, non-adjacent inclusive ranges of item indexes.
class RangeSet {
public:
    bool contains(int i) const;
    void add(int from, int to);
    void remove(int from, int to);
    void clear() { m_ranges.clear(); }
    bool empty() const { return m_ranges.empty(); }
    long long size() const;
    // The first index at or after `from`, -1 for none.
    int next(int from) const;
    // An item inserted at `i`: indexes from i on move up one.
    void insertAt(int i);
    // The item at `i` removed: later indexes move down one.
    void eraseAt(int i);
    const std::map<int, int>& ranges() const { return m_ranges; }

private:
    std::map<int, int> m_ranges; // first -> last
};

struct ListColumn {
    std::u16string text;
    int format = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;
};

struct ListItem {
    std::vector<std::u16string> texts; // by sub-item
    std::vector<bool> textCallback;    // LPSTR_TEXTCALLBACKW: asked when drawn
    int image = I_IMAGECALLBACK - 1;   // none until set
    LPARAM param = 0;
};

struct ListViewState : ControlState {
    ~ListViewState() override;

    bool ownerData = false;
    bool narrow = false;         // LVN_GETDISPINFOA rather than W
    bool ownsImageLists = true;  // without LVS_SHAREIMAGELISTS
    int count = 0;               // owner data; else items.size()
    std::vector<ListItem> items; // ordinary lists
    std::vector<ListColumn> columns;
    RangeSet selected;
    std::map<int, UINT> stateImages; // items whose state image is not the default
    UINT defaultStateImage = 0;
    int focus = -1;
    int anchor = -1;
    UINT callbackMask = 0;
    DWORD extended = 0;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST stateImageList = nullptr;
    COLORREF background;
    COLORREF textBackground;
    COLORREF text;
    HWND header = nullptr;
    int top = 0;     // the first row shown
    int scrollX = 0; // pixels scrolled to the right
    bool layingOut = false;
    int pressedItem = -1; // the item under the last button press
    int pressedSubItem = 0;
};

// --- ListViewPaint.cpp ---
int headerHeight(HWND window, const ListViewState& s);
int rowHeight(HWND window, const ListViewState& s);
int countPerPage(HWND window, const ListViewState& s);
int totalWidth(const ListViewState& s);
int columnLeft(const ListViewState& s, int column); // before scrolling
// LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL of an item (its column-0 parts), or
// of one column's cell when `column` >= 0.
RECT itemRect(HWND window, const ListViewState& s, int item, int code, int column = -1);
void paintList(HWND window, HDC dc, const RECT& dirty, ListViewState& s);
// The text of a cell, asked of the parent when the control does not hold it.
std::u16string cellText(HWND window, ListViewState& s, int item, int subItem);
LRESULT hitTest(HWND window, const ListViewState& s, LVHITTESTINFO& info, bool subItems);
int stringWidth(HWND window, const ListViewState& s, const std::u16string& text);
// The widest cell of a column (visible rows only in owner-data mode).
int fittedWidth(HWND window, ListViewState& s, int column, bool withHeader);
void updateScrollBars(HWND window, ListViewState& s);
void scrollTo(HWND window, ListViewState& s, long long top, int x);
void placeHeader(HWND window, ListViewState& s);
void invalidateItem(HWND window, const ListViewState& s, int item);

// --- ListViewSelection.cpp ---
UINT itemState(const ListViewState& s, int item);
// LVM_SETITEMSTATE: item -1 for all.
void setItemStateMessage(HWND window, ListViewState& s, int item, UINT state, UINT mask);
// The user's selection: a press or key on `item` (-1: nothing) with the
// modifiers; keys move without touching the selection when `focusOnly`.
void selectByUser(HWND window, ListViewState& s, int item, bool control, bool shift);
void toggleCheck(HWND window, ListViewState& s, int item);
void selectAll(HWND window, ListViewState& s);
// An item inserted or removed: states move; a selected or focused item
// removed sends its LVN_ITEMCHANGED first.
void itemInserted(ListViewState& s, int index);
void beforeItemRemoved(HWND window, ListViewState& s, int index);
void itemRemoved(ListViewState& s, int index);
void statesTruncated(ListViewState& s, int count);
bool statesInCallback(const ListViewState& s);

} // namespace winapi::detail
