// "STATIC": text (wrapped or one line per line break), icons, bitmaps,
// rectangles and etched lines.

#include "user32/WindowManager.h"
#include "user32/controls/Control.h"

#include <string>

namespace winapi::detail {

namespace {

// Holds the images of a static control, beside what ControlState keeps for controls in general.
// staticProcedure creates it at WM_NCCREATE, the image messages swap its handles, and WM_PAINT
// passes it to paint, which picks image, text or plain shape by the style's type. A replaced
// handle goes back to the sender and is not deleted here.
struct StaticState : ControlState {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

// The types are numbers in the low style bits, not separate flags, so they must be masked out and
// compared whole.
DWORD typeOf(HWND window)
{
    return styleOf(window) & SS_TYPEMASK;
}

// Stays 0 by 0 when there is no image of the given type or it can't be measured.
SIZE imageSize(const StaticState& state, DWORD type)
{
    SIZE size{};
    if (type == SS_BITMAP && state.bitmap) {
        BITMAP info{};
        if (GetObjectW(state.bitmap, sizeof info, &info)) {
            size.cx = info.bmWidth;
            // A negative height marks a bitmap stored top-down; the size needs its magnitude.
            size.cy = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
        }
    } else if (type == SS_ICON && state.icon) {
        ICONINFO info{};
        // GetIconInfo hands out new bitmaps that the caller owns, so both are deleted below
        // whether or not the measuring works.
        if (GetIconInfo(state.icon, &info)) {
            BITMAP bits{};
            // A colour bitmap has the icon's true size. Without one the mask is measured and
            // halved, so a 32 by 64 mask means a 32 by 32 icon.
            HBITMAP measured = info.hbmColor ? info.hbmColor : info.hbmMask;
            if (GetObjectW(measured, sizeof bits, &bits)) {
                size.cx = bits.bmWidth;
                size.cy = bits.bmHeight < 0 ? -bits.bmHeight : bits.bmHeight;
                if (!info.hbmColor)
                    size.cy /= 2; // a monochrome icon's mask holds AND and XOR halves
            }
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        }
    }
    return size;
}

void paintImage(HWND window, HDC dc, const StaticState& state, DWORD type, const RECT& client)
{
    const SIZE size = imageSize(state, type);
    POINT at{client.left, client.top};
    if (styleOf(window) & SS_CENTERIMAGE) {
        // An image larger than the control sticks out equally on both sides: 32 pixels in a width
        // of 20 start at -6.
        at.x = client.left + (client.right - client.left - size.cx) / 2;
        at.y = client.top + (client.bottom - client.top - size.cy) / 2;
    }
    if (type == SS_ICON && state.icon) {
        DrawIconEx(dc, at.x, at.y, state.icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
    } else if (type == SS_BITMAP && state.bitmap) {
        HDC memory = CreateCompatibleDC(dc);
        if (!memory)
            return;
        HGDIOBJ old = SelectObject(memory, state.bitmap);
        BitBlt(dc, at.x, at.y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        // The bitmap must be taken out of the DC before the DC goes, because a bitmap can't be
        // selected into two DCs at once and will be needed at the next paint.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
}

void paintText(HWND window, HDC dc, const StaticState& state, DWORD style, const RECT& client)
{
    const std::u16string text = windowText(window);
    UINT format = 0;
    // The type chooses alignment and wrapping. The modifier styles below then adjust that format,
    // and their order matters.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format = DT_LEFT | DT_EXPANDTABS;
        break;
    case SS_SIMPLE:
        format = DT_LEFT | DT_SINGLELINE;
        break;
    default:
        format = DT_LEFT | DT_WORDBREAK;
    }
    format |= DT_EXPANDTABS;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // An ellipsis needs lines that don't wrap, so word breaking is dropped here.
    if (style & SS_ENDELLIPSIS)
        format = (format & ~DT_WORDBREAK) | DT_END_ELLIPSIS;
    // Tested after the ellipsis step, which clears DT_WORDBREAK: SS_CENTER with SS_ENDELLIPSIS is
    // centred vertically, while plain SS_CENTER still wraps and stays at the top.
    if ((style & SS_CENTERIMAGE) && !(format & DT_WORDBREAK))
        format |= DT_SINGLELINE | DT_VCENTER; // DT_VCENTER works only on one line
    // Saving the DC lets one RestoreDC undo the font, background mode and text colour.
    const int saved = SaveDC(dc);
    SelectObject(dc, drawingFont(state));
    SetBkMode(dc, TRANSPARENT);
    // Comes after paint has called controlColors, so grey wins over a colour chosen there.
    if (!IsWindowEnabled(window))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT box = client;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
    RestoreDC(dc, saved);
}

void paint(HWND window, HDC dc, const StaticState& state)
{
    const DWORD style = styleOf(window);
    const DWORD type = style & SS_TYPEMASK;
    RECT client{};
    GetClientRect(window, &client);
    // Rectangles and etched lines return from the switch, so they ask for no control colours and
    // draw no text.
    switch (type) {
    case SS_BLACKRECT:
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYRECT:
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        return;
    case SS_WHITERECT:
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        return;
    case SS_ETCHEDHORZ: {
        RECT line = client;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT line = client;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_ETCHEDFRAME: {
        RECT frame = client;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        return;
    }
    default:
        break;
    }
    // WM_ERASEBKGND is answered without erasing, so this fill is what clears old text or an old
    // image before the new one is drawn.
    HBRUSH brush = controlColors(window, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    if (type == SS_ICON || type == SS_BITMAP)
        paintImage(window, dc, state, type, client);
    else
        paintText(window, dc, state, style, client);
}

} // namespace

LRESULT staticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Must come first: the code below and later messages look the state up through the window.
        setControlState(window, std::make_shared<StaticState>());
        if (styleOf(window) & SS_SUNKEN)
            SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_STATICEDGE);
        const DWORD type = typeOf(window);
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && (type == SS_ICON || type == SS_BITMAP)) {
            // The window name of an image control names a resource, not a text.
            auto state = stateOf<StaticState>(window);
            // A resource may be named by a number below 0x10000 in place of a pointer. Such a
            // value must not be dereferenced, so the test below checks for an ordinal before it
            // looks at the first character. A null or empty name loads nothing.
            const bool ordinal = reinterpret_cast<ULONG_PTR>(create->lpszName) < 0x10000;
            if (create->lpszName && (ordinal || *create->lpszName)) {
                if (type == SS_ICON)
                    state->icon = LoadIconW(create->hInstance, create->lpszName);
                else
                    state->bitmap = static_cast<HBITMAP>(
                        LoadImageW(create->hInstance, create->lpszName, IMAGE_BITMAP, 0, 0, 0));
            }
            // Creation of an image control ends here, so DefWindowProcW doesn't take the resource
            // name as window text. Other types go on below.
            return TRUE;
        }
    }
    auto state = stateOf<StaticState>(window);
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when there is no
    // state yet.
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    // The shared handler goes first; the switch sees what it leaves.
    if (LRESULT result = 0; commonControlMessage(window, *state, message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the control lets the mouse through to the window beneath it, so a
        // label doesn't block clicks meant for its parent.
        if (!(styleOf(window) & SS_NOTIFY))
            return HTTRANSPARENT;
        break;
    case WM_ERASEBKGND:
        return 1; // painting covers the background
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, *state); });
        return 0;
    case WM_LBUTTONDOWN:
        if (styleOf(window) & SS_NOTIFY)
            notifyParent(window, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (styleOf(window) & SS_NOTIFY)
            notifyParent(window, STN_DBLCLK);
        return 0;
    // The icon is stored whatever the control's type, but paint draws it just for SS_ICON. The
    // sender gets the old handle back.
    case STM_SETICON: {
        HICON previous = state->icon;
        state->icon = reinterpret_cast<HICON>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    case STM_SETIMAGE: {
        LRESULT previous = 0;
        // wParam chooses which handle is swapped, and the result is the old one of that same kind.
        // An unknown kind changes nothing, returns 0 and causes no repaint.
        if (wParam == IMAGE_BITMAP) {
            previous = reinterpret_cast<LRESULT>(state->bitmap);
            state->bitmap = reinterpret_cast<HBITMAP>(lParam);
        } else if (wParam == IMAGE_ICON) {
            previous = reinterpret_cast<LRESULT>(state->icon);
            state->icon = reinterpret_cast<HICON>(lParam);
        } else {
            return 0;
        }
        InvalidateRect(window, nullptr, TRUE);
        return previous;
    }
    case STM_GETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(state->bitmap);
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(state->icon);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
