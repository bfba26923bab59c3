// "ComboLBox": the drop list of a combo box, a popup that shows the combo
// box's items. The combo box holds the capture while it is open and routes
// the pointer here; the list paints and scrolls.

#include "user32/WindowManager.h"
#include "user32/controls/ComboBox.h"

#include "winapi/user32/scroll.h"

#include <algorithm>

namespace winapi::detail {

namespace {

// The list's own state holds just the link back to its combo box. Items, highlight and scroll
// position live in the ComboState behind that handle, so both windows work on one copy.
struct ListState : ControlState {
    HWND combo = nullptr;
};

} // namespace

// Draws one row per item from state.top down. Row i sits at (i - top) * height: with top 3 and a
// height of 16, item 5 starts 32 pixels below the client top.
void paintComboList(HWND combo, HWND list, HDC dc, ComboState& state)
{
    RECT client{};
    GetClientRect(list, &client);
    const int saved = SaveDC(dc);
    // Passing the combo, not the list, makes the combo's parent the one asked for the colours, and
    // lParam of that message then names the combo.
    HBRUSH brush = controlColors(combo, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &client, brush);
    // Kept because a highlighted row changes the context's text colour and the rows after it need
    // the first one back.
    const COLORREF text = GetTextColor(dc);
    SelectObject(dc, drawingFont(state));
    SetBkMode(dc, TRANSPARENT);
    // An item height of 0 means not yet measured. Without the floor of 1 the rows would not
    // advance and the loop would run through the whole item list.
    const int height = std::max(1, state.itemHeight);
    for (int i = state.top; i < static_cast<int>(state.items.size()); ++i) {
        RECT row{client.left, client.top + (i - state.top) * height, client.right, 0};
        row.bottom = row.top + height;
        // A row that starts inside the client area is still drawn when its lower part is cut off.
        if (row.top >= client.bottom)
            break;
        if (i == state.hot) {
            FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        RECT box{row.left + 2, row.top, row.right - 2, row.bottom};
        const std::u16string& label = state.items[static_cast<std::size_t>(i)].text;
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &box,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    RestoreDC(dc, saved);
}

// Takes the wanted first item in whatever range the caller computed and clamps it. With 10 items
// and 4 rows the last valid top is 6, so a request for 9 gives 6 and one for -1 gives 0.
void scrollComboList(HWND, ComboState& state, int top)
{
    const int last = std::max(0, static_cast<int>(state.items.size()) - state.listRows);
    top = std::clamp(top, 0, last);
    // The bar is updated before the early return below, so a changed item or row count reaches it
    // even when the top item stays the same.
    if (state.list && (GetWindowLongPtrW(state.list, GWL_STYLE) & WS_VSCROLL)) {
        SCROLLINFO info{sizeof info,
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        static_cast<int>(state.items.size()) - 1,
                        static_cast<UINT>(state.listRows),
                        top,
                        0};
        SetScrollInfo(state.list, SB_VERT, &info, TRUE);
    }
    if (top == state.top)
        return;
    state.top = top;
    if (state.list)
        InvalidateRect(state.list, nullptr, TRUE);
}

// The link to the combo arrives as the creation parameter and is stored at WM_NCCREATE. Later
// messages look both states up again and fall back to the default procedure when either is gone.
LRESULT comboListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto state = std::make_shared<ListState>();
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        state->combo = create ? static_cast<HWND>(create->lpCreateParams) : nullptr;
        setControlState(window, state);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto self = stateOf<ListState>(window);
    auto combo = self ? stateOf<ComboState>(self->combo) : nullptr;
    if (!combo)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    // A click on the list must not activate the popup and take activation from the window that
    // holds the combo.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // Nothing to erase: paintComboList fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paintComboList(self->combo, window, dc, *combo); });
        return 0;
    case WM_VSCROLL: {
        // The codes below only compute a wanted position, which may be out of range;
        // scrollComboList clamps it.
        int top = combo->top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= combo->listRows;
            break;
        case SB_PAGEDOWN:
            top += combo->listRows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = static_cast<SHORT>(HIWORD(wParam));
            break;
        default:
            break;
        }
        scrollComboList(self->combo, *combo, top);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
