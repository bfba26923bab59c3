// "BUTTON": push, default push, check boxes (two and three states, manual and
// automatic), radio buttons, group boxes and owner-drawn buttons.

#include "user32/WindowManager.h"
#include "user32/controls/Control.h"
#include "winapi/kernel32/system.h"

#include <string>
#include <vector>

namespace winapi::detail {

namespace {

// One per button, attached at WM_NCCREATE. The focus flag and the font come from ControlState; the
// fields here carry a press from the message that starts it to the one that ends it.
struct ButtonState : ControlState {
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;   // shown pushed (BST_PUSHED)
    bool tracking = false; // the mouse holds the capture
    // Set by the first key-down of the space bar and cleared when focus leaves, so a key-up clicks
    // only if this button saw the key go down.
    bool spaceDown = false;
    bool hot = false; // the pointer is over it (tracked with TME_LEAVE)
};

// The types under BS_TYPEMASK are numbers, not flags, so they have to be compared with == after
// masking.
DWORD typeOf(HWND window)
{
    return styleOf(window) & BS_TYPEMASK;
}

bool isCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool isRadioType(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

UINT ownerDrawState(HWND window, const ButtonState& state)
{
    UINT flags = 0;
    if (state.pushed)
        flags |= ODS_SELECTED;
    if (!IsWindowEnabled(window))
        flags |= ODS_DISABLED;
    if (state.focused)
        flags |= ODS_FOCUS;
    return flags;
}

void sendDrawItem(HWND window, HDC dc, const ButtonState& state, UINT action)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    item.itemAction = action;
    item.itemState = ownerDrawState(window, state);
    item.hwndItem = window;
    item.hDC = dc;
    GetClientRect(window, &item.rcItem);
    if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// DrawTextW flags of the alignment bits; `horizontal` and `vertical` are the
// defaults of the type.
UINT textFormat(DWORD style, UINT horizontal, UINT vertical)
{
    UINT format = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM together,
    // so each pair is compared as a whole. Neither bit set means the type's default: centred for
    // push buttons, left for check boxes.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        format |= DT_LEFT;
        break;
    case BS_RIGHT:
        format |= DT_RIGHT;
        break;
    case BS_CENTER:
        format |= DT_CENTER;
        break;
    default:
        format |= horizontal;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP:
        format |= DT_TOP;
        break;
    case BS_BOTTOM:
        format |= DT_BOTTOM;
        break;
    case BS_VCENTER:
        format |= DT_VCENTER;
        break;
    default:
        format |= vertical;
    }
    return format;
}

// The text in `box` with the vertical alignment kept for several lines too
// (DT_VCENTER and DT_BOTTOM need DT_SINGLELINE); the rectangle drawn into.
RECT drawLabel(HDC dc, const std::u16string& text, RECT box, UINT format, bool multiline)
{
    if (!multiline) {
        // DT_CALCRECT only measures. The real drawing gets the full box, and the rectangle
        // returned is worked out from the measured size.
        RECT measured = box;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                  (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_SINGLELINE | DT_CALCRECT);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE);
        const LONG width = measured.right - measured.left;
        const LONG height = measured.bottom - measured.top;
        RECT drawn{box.left, box.top, box.left + width, box.top + height};
        // Left and top have no test because they are the starting values. With a box from 0 to 100
        // and text 40 wide, centring gives 30 to 70 and right alignment 60 to 100.
        if (format & DT_CENTER)
            drawn.left = box.left + (box.right - box.left - width) / 2;
        else if (format & DT_RIGHT)
            drawn.left = box.right - width;
        if (format & DT_VCENTER)
            drawn.top = box.top + (box.bottom - box.top - height) / 2;
        else if (format & DT_BOTTOM)
            drawn.top = box.bottom - height;
        drawn.right = drawn.left + width;
        drawn.bottom = drawn.top + height;
        return drawn;
    }
    // The vertical flags are taken out and replaced by moving the target rectangle. Text 20 high
    // in a box from 0 to 60 is centred by drawing it at the top of a rectangle from 20 to 40.
    const UINT lines = (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_WORDBREAK;
    RECT measured = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, lines | DT_CALCRECT);
    const LONG height = measured.bottom - measured.top;
    RECT target = box;
    if (format & DT_VCENTER)
        target.top = box.top + (box.bottom - box.top - height) / 2;
    else if (format & DT_BOTTOM)
        target.top = box.bottom - height;
    target.bottom = target.top + height;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &target, lines);
    // Spans the full width of the box, not that of the longest line, so a focus rectangle built on
    // it is as wide as the label area.
    return RECT{box.left, target.top, box.right, target.bottom};
}

// The theme library's push-button drawing, looked up by name as a
// program would; none without the library or one of the four calls.
struct ButtonTheme {
    using Open = HANDLE (*)(HWND, LPCWSTR);
    using Close = HRESULT (*)(HANDLE);
    using Background = HRESULT (*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
    using Text = HRESULT (*)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
    Open open = nullptr;
    Close close = nullptr;
    Background background = nullptr;
    Text text = nullptr;

    static ButtonTheme load()
    {
        ButtonTheme theme;
        HMODULE module = LoadLibraryW(u"uxtheme.dll");
        if (!module)
            return theme;
        theme.open = reinterpret_cast<Open>(GetProcAddress(module, "OpenThemeData"));
        theme.close = reinterpret_cast<Close>(GetProcAddress(module, "CloseThemeData"));
        theme.background = reinterpret_cast<Background>(GetProcAddress(module, "DrawThemeBackground"));
        theme.text = reinterpret_cast<Text>(GetProcAddress(module, "DrawThemeText"));
        // All four or none: callers test `open` alone and may then use the other three pointers.
        if (!theme.open || !theme.close || !theme.background || !theme.text)
            theme = ButtonTheme{};
        return theme;
    }
};

constexpr int kPushPart = 1; // BP_PUSHBUTTON; states normal, hot, pressed, disabled, defaulted

// Draws the themed face and label; false when there is no theme.
bool paintThemedPush(HWND window, HDC dc, const ButtonState& state, DWORD style, const std::u16string& text,
                     const RECT& client)
{
    const ButtonTheme theme = ButtonTheme::load();
    // Null when the library is missing and also when it has no theme data for this window; both
    // send paintPush on to the classic drawing.
    HANDLE data = theme.open ? theme.open(window, u"Button") : nullptr;
    if (!data)
        return false;
    const bool enabled = IsWindowEnabled(window);
    // The first match wins, so disabled hides pushed, pushed hides hot, and hot hides the default
    // look. A disabled default button gets 4, not 5.
    const int look = !enabled                                    ? 4
                     : state.pushed                              ? 3
                     : state.hot                                 ? 2
                     : (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? 5
                                                                 : 1;
    theme.background(data, dc, kPushPart, look, &client, nullptr);
    RECT label = client;
    InflateRect(&label, -4, -3);
    const UINT format = textFormat(style, DT_CENTER, DT_VCENTER);
    if (style & BS_MULTILINE) {
        // Several lines go through drawLabel, which places them vertically by measuring. It draws
        // in the DC's text colour, so the disabled look has to be set here by hand.
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        drawLabel(dc, text, label, format, true);
    } else {
        theme.text(data, dc, kPushPart, look, text.c_str(), static_cast<int>(text.size()),
                   format | DT_SINGLELINE, 0, &label);
    }
    theme.close(data);
    if (state.focused) {
        RECT focus = client;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
    return true;
}

void paintPush(HWND window, HDC dc, const ButtonState& state, DWORD style, const std::u16string& text)
{
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = controlColors(window, dc, WM_CTLCOLORBTN);
    // Comes before the theme is tried, since WM_ERASEBKGND paints nothing and parts the face
    // leaves uncovered would keep old pixels.
    FillRect(dc, &client, brush);
    if (paintThemedPush(window, dc, state, style, text, client))
        return;
    RECT face = client;
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        // The default button has a dark outline one pixel wide. The face shrinks by the same
        // pixel, or DrawFrameControl would paint over it.
        FrameRect(dc, &face, GetSysColorBrush(COLOR_3DDKSHADOW));
        InflateRect(&face, -1, -1);
    }
    const bool enabled = IsWindowEnabled(window);
    UINT frame = DFCS_BUTTONPUSH;
    if (state.pushed)
        frame |= DFCS_PUSHED;
    if (!enabled)
        frame |= DFCS_INACTIVE;
    DrawFrameControl(dc, &face, DFC_BUTTON, frame);
    RECT label = face;
    InflateRect(&label, -4, -2);
    if (state.pushed)
        OffsetRect(&label, 1, 1);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    drawLabel(dc, text, label, textFormat(style, DT_CENTER, DT_VCENTER), (style & BS_MULTILINE) != 0);
    if (state.focused) {
        RECT focus = face;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

// Side of the check or radio mark in pixels. Together with the gap, the label starts 13 + 4 = 17
// pixels from the edge that holds the mark.
constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

void paintCheck(HWND window, HDC dc, const ButtonState& state, DWORD style, const std::u16string& text)
{
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = controlColors(window, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    const DWORD type = style & BS_TYPEMASK;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    // Centres the mark vertically: a client area 23 high gives (23 - 13) / 2 = 5, so it runs from
    // 5 to 18.
    const LONG top = client.top + (client.bottom - client.top - kBoxSize) / 2;
    RECT box{client.left, top, client.left + kBoxSize, top + kBoxSize};
    if (leftText)
        box = RECT{client.right - kBoxSize, top, client.right, top + kBoxSize};
    UINT frame = isRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (state.check == BST_CHECKED)
        frame |= DFCS_CHECKED;
    else if (state.check == BST_INDETERMINATE && (type == BS_3STATE || type == BS_AUTO3STATE))
        frame |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (state.pushed)
        frame |= DFCS_PUSHED;
    const bool enabled = IsWindowEnabled(window);
    if (!enabled)
        frame |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, frame);
    RECT label = client;
    if (leftText)
        label.right = box.left - kBoxGap;
    else
        label.left = box.right + kBoxGap;
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const RECT drawn =
        drawLabel(dc, text, label, textFormat(style, DT_LEFT, DT_VCENTER), (style & BS_MULTILINE) != 0);
    // The focus rectangle follows the drawn text rather than the label area, and a button without
    // text shows none. It is one pixel wider on each side, clipped to the client area.
    if (state.focused && !text.empty()) {
        RECT focus{drawn.left - 1, drawn.top, drawn.right + 1, drawn.bottom};
        IntersectRect(&focus, &focus, &client);
        DrawFocusRect(dc, &focus);
    }
}

void paintGroup(HWND window, HDC dc, DWORD style, const std::u16string& text)
{
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = controlColors(window, dc, WM_CTLCOLORSTATIC);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame = client;
    // Lowers the top edge to the middle of the caption line: with a text height of 16 it runs 8
    // pixels down.
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (text.empty())
        return;
    RECT label{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
    RECT measured = label;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    // Covers the edge behind the caption, so it must be filled after DrawEdge and before the text.
    // Text 40 wide measured from 8 to 48 gives 6 to 50, and the cap keeps a long caption from
    // wiping out the right corner.
    RECT back{measured.left - 2, label.top, std::min(measured.right + 2, client.right - 6), label.bottom};
    FillRect(dc, &back, brush);
    if (!IsWindowEnabled(window))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP;
    // Needs the comparison with ==, because BS_CENTER contains the BS_RIGHT bit and a plain bit
    // test would take centred text for right-aligned.
    if ((style & BS_CENTER) == BS_CENTER)
        format = DT_SINGLELINE | DT_CENTER | DT_TOP;
    else if ((style & BS_CENTER) == BS_RIGHT)
        format = DT_SINGLELINE | DT_RIGHT | DT_TOP;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, format);
}

void paint(HWND window, HDC dc, ButtonState& state)
{
    const DWORD style = styleOf(window);
    const DWORD type = style & BS_TYPEMASK;
    // The parent draws the whole button over a filled background, so neither the text nor the font
    // is set up here.
    if (type == BS_OWNERDRAW) {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, controlColors(window, dc, WM_CTLCOLORBTN));
        sendDrawItem(window, dc, state, ODA_DRAWENTIRE);
        return;
    }
    const std::u16string text = windowText(window);
    // The helpers change the font, background mode and text colour freely; RestoreDC undoes all of
    // it before the DC goes back.
    const int saved = SaveDC(dc);
    SelectObject(dc, drawingFont(state));
    SetBkMode(dc, TRANSPARENT);
    if (type == BS_GROUPBOX)
        paintGroup(window, dc, style, text);
    else if (isCheckType(type) || isRadioType(type))
        paintCheck(window, dc, state, style, text);
    else
        paintPush(window, dc, state, style, text);
    RestoreDC(dc, saved);
}

// A state change shows at once: owner draw asks the parent, the others repaint.
void stateChanged(HWND window, ButtonState& state, UINT action)
{
    if (typeOf(window) == BS_OWNERDRAW) {
        if (HDC dc = GetDC(window)) {
            sendDrawItem(window, dc, state, action);
            ReleaseDC(window, dc);
        }
        return;
    }
    // No erase is asked for, because painting fills the background itself.
    InvalidateRect(window, nullptr, FALSE);
}

void setPushed(HWND window, ButtonState& state, bool pushed)
{
    // Mouse moves call this over and over during a press, so only a real change may redraw. It
    // also makes repeated calls harmless, as when losing the capture has already raised the
    // button.
    if (state.pushed == pushed)
        return;
    state.pushed = pushed;
    stateChanged(window, state, ODA_SELECT);
}

// Reached only for check and radio types, so it can invalidate directly without the owner-draw
// path of stateChanged.
void setCheck(HWND window, ButtonState& state, WPARAM check)
{
    if (state.check == check)
        return;
    state.check = check;
    InvalidateRect(window, nullptr, FALSE);
}

// Clears the other automatic radio buttons of the window's WS_GROUP group.
void clearRadioGroup(HWND window)
{
    const std::vector<HWND> siblings = childrenInOrder(GetParent(window));
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != window)
        ++at;
    if (at == siblings.size())
        return;
    // Walks back to the nearest WS_GROUP, or to the first sibling, then forward up to the next
    // one. In [A group, B, C, D group] a click on C starts at index 2, goes back to 0, clears A
    // and B, and stops at D.
    std::size_t first = at;
    while (first > 0 && !(styleOf(siblings[first]) & WS_GROUP))
        --first;
    for (std::size_t i = first; i < siblings.size(); ++i) {
        HWND h = siblings[i];
        if (i > first && (styleOf(h) & WS_GROUP))
            break;
        if (h == window)
            continue;
        // Asks the control what it is before reading its type bits, since in another window class
        // the same style bits mean something else.
        if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            if ((styleOf(h) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The new check value is in place before the parent hears of the click, so its handler can read
// it. Manual types keep their value here and leave it to the parent to change. Nothing follows the
// notification, as the handler may destroy the window.
void clicked(HWND window, ButtonState& state)
{
    switch (typeOf(window)) {
    case BS_AUTOCHECKBOX:
        // Anything but checked becomes checked, a leftover indeterminate value included.
        setCheck(window, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // The values 0, 1 and 2 stand for unchecked, checked and indeterminate, so each click goes
        // one further and 2 wraps to 0.
        setCheck(window, state, (state.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        clearRadioGroup(window);
        setCheck(window, state, BST_CHECKED);
        break;
    default:
        break;
    }
    notifyParent(window, BN_CLICKED);
}

LRESULT dialogCode(HWND window)
{
    // clearRadioGroup relies on the radio answer to recognize its siblings. Owner-drawn buttons
    // answer like plain push buttons, and group boxes like static text.
    switch (typeOf(window)) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

bool insideClient(HWND window, LPARAM lParam)
{
    RECT client{};
    GetClientRect(window, &client);
    return PtInRect(&client, unpackPoint(lParam)) != FALSE;
}

void press(HWND window, ButtonState& state)
{
    SetFocus(window);
    // SetFocus sends messages to this window and to the one losing focus, and a handler may
    // destroy the button; capturing the mouse for it would then be wrong.
    if (!IsWindow(window))
        return;
    SetCapture(window);
    state.tracking = true;
    setPushed(window, state, true);
}

} // namespace

LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<ButtonState>());
    auto state = stateOf<ButtonState>(window);
    // Messages that arrive before WM_NCCREATE, or after the state has been taken away, get the
    // default handling.
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    // The shared handling goes first, and a message it claims never reaches the switch below.
    if (LRESULT result = 0; commonControlMessage(window, *state, message, wParam, lParam, result))
        return result;
    const DWORD type = typeOf(window);
    switch (message) {
    case WM_GETDLGCODE:
        return dialogCode(window);
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case WM_ERASEBKGND:
        return 1; // painting covers the background
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, *state); });
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN.
        // The other types must treat it as a press, or fast clicking would lose every second
        // click.
        if (type == BS_OWNERDRAW || isRadioType(type)) {
            notifyParent(window, BN_DOUBLECLICKED);
            return 0;
        }
        press(window, *state);
        return 0;
    case WM_LBUTTONDOWN:
        if (type != BS_GROUPBOX)
            press(window, *state);
        return 0;
    case WM_MOUSEMOVE:
        // While the mouse is captured, the button rises when the pointer leaves it and sinks again
        // when it returns.
        if (state->tracking)
            setPushed(window, *state, insideClient(window, lParam));
        // Only themed push buttons have a hot look, so others skip the tracking. TME_LEAVE reports
        // once per request; WM_MOUSELEAVE clears the flag, and the next move asks again.
        if (!state->hot && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && ButtonTheme::load().open) {
            state->hot = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSELEAVE:
        if (state->hot) {
            state->hot = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_THEMECHANGED:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        if (!state->tracking)
            return 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that handler would
        // otherwise take the release for a cancelled press.
        state->tracking = false;
        const bool inside = insideClient(window, lParam);
        ReleaseCapture();
        setPushed(window, *state, false);
        // Only a release over the button counts as a click, so dragging off before letting go
        // cancels it. The click comes last, when the button is already raised and the capture is
        // free.
        if (inside)
            clicked(window, *state);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Still tracking here means the capture was lost before the mouse button came up, so the
        // press ends without a click.
        if (state->tracking) {
            state->tracking = false;
            setPushed(window, *state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && type != BS_GROUPBOX) {
            // Bit 30 of lParam tells that the key was already down. Repeats are swallowed, so
            // holding the space bar starts only one press.
            if (!(lParam & 0x40000000)) { // not a repeat
                state->spaceDown = true;
                setPushed(window, *state, true);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && state->spaceDown) {
            // The press is ended completely before the click is reported, since the parent's
            // handler may do anything, including moving the focus.
            state->spaceDown = false;
            setPushed(window, *state, false);
            clicked(window, *state);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        state->focused = true;
        stateChanged(window, *state, ODA_FOCUS);
        if (styleOf(window) & BS_NOTIFY)
            notifyParent(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        state->spaceDown = false;
        // Tracking stays set this time, so the WM_CAPTURECHANGED that follows ends the press
        // without a click. The setPushed below then matters for a press made with the space bar.
        if (state->tracking)
            ReleaseCapture();
        setPushed(window, *state, false);
        stateChanged(window, *state, ODA_FOCUS);
        if (styleOf(window) & BS_NOTIFY)
            notifyParent(window, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return static_cast<LRESULT>(state->check);
    case BM_SETCHECK:
        // Push buttons, group boxes and owner-drawn buttons ignore the message. For the rest, 2 is
        // kept only by three-state types and becomes 1 elsewhere, and anything above 2 becomes 1.
        if (isCheckType(type) || isRadioType(type)) {
            WPARAM check = wParam;
            if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                check = BST_CHECKED;
            else if (check > BST_INDETERMINATE)
                check = BST_CHECKED;
            setCheck(window, *state, check);
        }
        return 0;
    case BM_GETSTATE:
        // The check value fills the low two bits and the flags lie above it: checked, pushed and
        // focused gives 1 + 4 + 8 = 13.
        return static_cast<LRESULT>(state->check) | (state->pushed ? BST_PUSHED : 0) |
               (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        setPushed(window, *state, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const DWORD style = styleOf(window);
        SetWindowLongPtrW(window, GWL_STYLE,
                          static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
        if (lParam)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(window) && type != BS_GROUPBOX) {
            // Goes down and up through setPushed, so an owner-drawn button sends its parent both
            // drawings at once, while the other types only mark themselves for repainting.
            setPushed(window, *state, true);
            setPushed(window, *state, false);
            clicked(window, *state);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
