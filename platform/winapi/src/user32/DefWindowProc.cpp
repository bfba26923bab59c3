// DefWindowProcW: the default behaviours of every window.

#include "user32/WindowManager.h"
#include "user32/touch/Touch.h"
#include "winapi/user32/paint.h"

#include <algorithm>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

// Allocated once and not deleted, so the hook can still be read while static objects are being
// destroyed.
HookSlot<MenuHook>& menuHookSlot()
{
    static auto* slot = new HookSlot<MenuHook>;
    return *slot;
}

// The parent a child passes messages on to; null for top-level windows.
HWND parentOfChild(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    // A child window whose parent is the root counts as top-level here, so no messages are passed
    // to the root.
    if (!w || !(w->style & WS_CHILD) || isRootLocked(w->parent))
        return nullptr;
    return w->parent;
}

HWND rootOf(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return rootLocked(window);
}

// Turns the proposed window rectangle into the client rectangle in place. With a nonzero wParam it
// is the first of the rectangles in the structure, otherwise lParam points at the rectangle
// itself.
LRESULT calcSize(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return 0;
    RECT* rect =
        wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    HMENU menu = GetMenu(window);
    int rows = 1;
    if (menu) {
        DWORD style = 0;
        DWORD exStyle = 0;
        {
            // The styles are copied in a lock scope of their own, so the lock is free again while
            // menuBarRows runs. The window may be gone by then, which is why it is looked up a
            // second time below.
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            Window* w = findWindowLocked(window);
            if (!w)
                return 0;
            style = w->style;
            exStyle = w->exStyle;
        }
        const LONG frame = frameThickness(style, exStyle);
        // The bar wraps within the width inside both frame edges: a window 200 wide with a frame
        // of 4 leaves 192. A window narrower than its frame counts as 0.
        rows = menuBarRows(menu, std::max<LONG>(0, rect->right - rect->left - 2 * frame));
    }
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w)
        return 0;
    // Stored before the call below, which is handed this window and so sees the new row count.
    // Without a menu the count is 1.
    w->menuRows = rows;
    *rect = defaultClientRect(*w, *rect);
    return 0;
}

// Limits a proposed size by changing pos in place. Children and minimised windows keep the size
// they were given, and so does a change that carries SWP_NOSIZE.
LRESULT clampToTracking(HWND window, WINDOWPOS* pos)
{
    if (!pos || (pos->flags & SWP_NOSIZE))
        return 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w || !isTopLevelLocked(*w) || (w->style & WS_MINIMIZE))
            return 0;
    }
    // Asked for only after the lock scope above has ended.
    const MINMAXINFO limits = minMaxInfo(window);
    // The minimum is applied last, so it wins when the limits conflict: a maximum of 100 and a
    // minimum of 120 give 120.
    pos->cx = std::max<int>(std::min<int>(pos->cx, limits.ptMaxTrackSize.x), limits.ptMinTrackSize.x);
    pos->cy = std::max<int>(std::min<int>(pos->cy, limits.ptMaxTrackSize.y), limits.ptMinTrackSize.y);
    return 0;
}

// Derives WM_MOVE and WM_SIZE from a finished position change. A window procedure that handles
// WM_WINDOWPOSCHANGED without passing it on therefore gets neither from here.
void sendPlacementMessages(HWND window, const WINDOWPOS* pos)
{
    if (!pos)
        return;
    RECT client{};
    DWORD style = 0;
    {
        // Client rectangle and style are copied so that the messages go out with the lock
        // released; their handlers may call USER32 functions that take it.
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return;
        client = w->client;
        style = w->style;
    }
    if (!(pos->flags & SWP_NOCLIENTMOVE))
        SendMessageW(window, WM_MOVE, 0, packPoint(client.left, client.top));
    if (!(pos->flags & SWP_NOCLIENTSIZE)) {
        // Minimised is tested first, so a window with both style bits set reports SIZE_MINIMIZED.
        const WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                            : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED;
        SendMessageW(window, WM_SIZE, kind,
                     MAKELONG(static_cast<WORD>(client.right - client.left),
                              static_cast<WORD>(client.bottom - client.top)));
    }
}

// Asks the parent first. A parent that passes the message on to DefWindowProcW asks its own parent
// in the same way, so the outermost window decides first, and a nonzero answer ends the search.
LRESULT setCursor(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (HWND parent = parentOfChild(window))
        if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    // A parent asked about its child's cursor lets the child choose.
    if (reinterpret_cast<HWND>(wParam) != window)
        return FALSE;
    // Hit codes are signed: without the cast to SHORT, HTERROR (-2) would arrive as 65534 and
    // match no case.
    const auto hit = static_cast<SHORT>(LOWORD(lParam));
    LPCWSTR shape = IDC_ARROW;
    switch (hit) {
    case HTCLIENT: {
        HCURSOR classCursor = nullptr;
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            if (Window* w = findWindowLocked(window))
                classCursor = w->windowClass->cursor;
        }
        // A class without a cursor leaves the current shape alone.
        if (!classCursor)
            return FALSE;
        SetCursor(classCursor);
        return TRUE;
    }
    case HTLEFT:
    case HTRIGHT:
        shape = IDC_SIZEWE;
        break;
    case HTTOP:
    case HTBOTTOM:
        shape = IDC_SIZENS;
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        shape = IDC_SIZENWSE;
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        shape = IDC_SIZENESW;
        break;
    case HTERROR:
        return FALSE;
    // The caption and the remaining frame parts keep the arrow.
    default:
        break;
    }
    SetCursor(LoadCursorW(nullptr, shape));
    return TRUE;
}

LRESULT systemCommand(HWND window, WPARAM command, LPARAM lParam)
{
    // The low four bits carry the hit code or sizing edge, so they are masked off for the choice:
    // SC_MOVE | HTCAPTION is 0xF012 and selects 0xF010. runMoveSizeLoop still gets the full value.
    switch (command & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE:
        runMoveSizeLoop(window, command);
        return 0;
    case SC_CLOSE:
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case SC_MINIMIZE:
        ShowWindow(window, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(window, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(window, SW_RESTORE);
        return 0;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
        // Menus are run by the hook. When none is set, the command does nothing.
        if (MenuHook hook = menuHook())
            hook(window, command, lParam);
        return 0;
    default:
        return 0;
    }
}

// Turns a press on the frame into a system command. It is sent rather than carried out here, so
// the window procedure can intercept it.
LRESULT frameButtonDown(HWND window, WPARAM hit, LPARAM lParam)
{
    const auto code = static_cast<LRESULT>(hit);
    switch (code) {
    case HTCAPTION:
        SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        // The HT and WMSZ edge codes run in the same order, so an offset converts one to the
        // other: HTBOTTOMRIGHT (17) minus HTLEFT (10) plus WMSZ_LEFT (1) is 8, WMSZ_BOTTOMRIGHT.
        SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(code - HTLEFT) + WMSZ_LEFT, lParam);
        break;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON:
        // A result of 0 means there is no command to send.
        if (const WPARAM command = trackCaptionButton(window, code))
            SendMessageW(window, WM_SYSCOMMAND, command, lParam);
        break;
    case HTMENU:
        SendMessageW(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
        break;
    default:
        break;
    }
    return 0;
}

// Reads and clears the flag in one step under the lock, so one lone press of Alt opens the menu
// once.
bool takeAltAlone()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    auto queue = currentQueueLocked();
    return std::exchange(queue->altAlone, false);
}

} // namespace

void setMenuHook(MenuHook hook)
{
    menuHookSlot().set(std::move(hook));
}

MenuHook menuHook()
{
    return menuHookSlot().get();
}

} // namespace detail

using namespace detail;

// The paint and touch handlers get each message first and end the call when they claim it; the
// switch sees the rest. Many cases only send a further message, so the window procedure has a say
// at each step: a press on the close button becomes WM_SYSCOMMAND, then WM_CLOSE, and only the
// default for that destroys the window.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT result = 0; defaultPaintMessage(window, message, wParam, lParam, result))
        return result;
    if (LRESULT result = 0; defaultTouchMessage(window, message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A name value below 0x10000 is an integer and not a string pointer, so it must not be
        // read as text.
        if (create && reinterpret_cast<ULONG_PTR>(create->lpszName) >= 0x10000)
            storeWindowText(window, create->lpszName);
        return TRUE;
    }
    case WM_NCCALCSIZE:
        return calcSize(window, wParam, lParam);
    case WM_NCHITTEST:
        return defaultHitTest(window, unpackPoint(lParam));
    case WM_SETTEXT:
        storeWindowText(window,
                        lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string());
        // Only the frame shows the text, so the children are left out of the redraw.
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        const std::u16string text = windowText(window);
        // wParam counts the terminator too: with room for 5, "Hello" is copied as "Hell" and 4 is
        // returned. The test above keeps wParam - 1 from wrapping at 0.
        const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
        std::copy_n(text.begin(), count, buffer);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(windowText(window).size());
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_WINDOWPOSCHANGING:
        return clampToTracking(window, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGED:
        sendPlacementMessages(window, reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_SETCURSOR:
        return setCursor(window, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // The position in lParam is in screen coordinates, so it can go up the parent chain
        // unchanged.
        if (HWND parent = parentOfChild(window))
            return SendMessageW(parent, message, wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        // A nonzero answer from the parent settles the matter; 0 falls back to activating.
        if (HWND parent = parentOfChild(window))
            if (const LRESULT answer = SendMessageW(parent, message, wParam, lParam))
                return answer;
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The high word is nonzero for a minimised window, which gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(window);
        return 0;
    case WM_NCACTIVATE: // the caption changes colour
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        return TRUE;
    case WM_RBUTTONUP: {
        // WM_RBUTTONUP carries client coordinates while WM_CONTEXTMENU expects screen ones. The
        // non-client message below already has screen coordinates and passes them on as they are.
        POINT at = unpackPoint(lParam);
        ClientToScreen(window, &at);
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), packPoint(at.x, at.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held down, so F4 without Alt doesn't close the window.
        if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29)))
            SendMessageW(rootOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // The flag is taken only when the key is Alt; releasing another key leaves it in place.
        if ((wParam == VK_MENU && takeAltAlone()) || wParam == VK_F10)
            SendMessageW(rootOf(window), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR:
        // The character travels as lParam and reaches the menu hook that way; the plain Alt or F10
        // case sends 0.
        SendMessageW(rootOf(window), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        return systemCommand(window, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        // Scroll bars lie in the non-client area too, so they get the press before the frame does.
        if (scrollBarPress(window, wParam, lParam))
            return 0;
        return frameButtonDown(window, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        // On the caption it maximises or restores; elsewhere (a caption
        // button pressed twice quickly) it is a press like the first.
        if (scrollBarPress(window, wParam, lParam))
            return 0;
        if (static_cast<LRESULT>(wParam) != HTCAPTION)
            return frameButtonDown(window, wParam, lParam);
        // Without a maximise box a double click on the caption does nothing.
        if (GetWindowLongW(window, GWL_STYLE) & static_cast<LONG>(WS_MAXIMIZEBOX))
            SendMessageW(window, WM_SYSCOMMAND,
                         (IsZoomed(window) || IsIconic(window)) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_CANCELMODE:
        // Releases the capture only if this window holds it, so another window's capture isn't
        // disturbed.
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    case WM_SETFONT:
    case WM_GETFONT:
    default:
        return 0;
    }
}

} // namespace winapi
