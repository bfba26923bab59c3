// "tooltips_class32": tools, the show and pop timers, the tip's layout and
// paint, and the watching of TTF_SUBCLASS tool windows through message
// observers of the window manager.

#include "comctl32/Common.h"
#include "user32/Clock.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace winapi::detail {

namespace {

// Runs the tooltip control: each tip window keeps a list of tools and shows the tip of at most
// one. Mouse messages reach relay() through an observer on a TTF_SUBCLASS tool's window or through
// TTM_RELAYEVENT; relay() finds the tool under the pointer and arms the show timer, whose tick
// calls show(). The pop timer, a press, or the watch timer finding the pointer gone calls hide().
// These steps share TipState, whose hovered and shown fields are indexes into tools, so code that
// removes a tool must reset or shift them.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kWatchTimer = 3;
constexpr UINT kWatchMs = 100;
constexpr UINT kInitialMs = 500;
constexpr UINT kPopMs = 5000;
constexpr UINT kReshowMs = 100;
constexpr int kMargin = 4; // inside the frame, each side of the text
constexpr int kBelowPointer = 20;

// The pair of hwnd and id identifies a tool. With TTF_IDISHWND the id is itself a window handle
// and that whole window is the tool, so hit tests skip rect; otherwise rect is in client
// coordinates of hwnd.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::u16string text;
    // When set, text stays empty and resolvedText() asks hwnd for the text each time it is needed.
    bool callback = false;
    LPARAM param = 0;
};

struct TipState : ControlState {
    std::vector<Tool> tools;
    std::map<HWND, int> observers; // watched tool windows and their observer ids
    bool active = true;
    // Negative means no wrapping; zero or more makes textFormat() and tipSize() break lines at
    // this width.
    int maxWidth = -1;
    UINT initial = kInitialMs;
    UINT pop = kPopMs;
    UINT reshow = kReshowMs;
    int hovered = -1;             // the tool under the pointer
    int shown = -1;               // the tool whose tip shows
    bool suppressed = false;      // a press hid the tip until the pointer moves to another tool
    // Zero means no tip has been hidden yet, which relay() checks before it compares times.
    std::uint64_t lastHidden = 0; // on the message clock
};

HWND toolWindow(const Tool& t)
{
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

int findTool(const TipState& s, HWND hwnd, UINT_PTR id)
{
    for (std::size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// The tool of `window` under its client point.
int toolAt(const TipState& s, HWND window, POINT p)
{
    // Tools are searched in the order they were added, so the first one wins where rectangles
    // overlap.
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (toolWindow(t) != window)
            continue;
        if ((t.flags & TTF_IDISHWND) || PtInRect(&t.rect, p))
            return static_cast<int>(i);
    }
    return -1;
}

// Asks where the pointer is now instead of trusting the last mouse message, so the timers can use
// it when no messages arrive. A tool that is hidden, destroyed or covered by an unrelated window
// at that point does not count; a child of the tool window does.
bool pointerOver(const Tool& t)
{
    POINT screen{};
    GetCursorPos(&screen);
    HWND window = toolWindow(t);
    if (!IsWindow(window) || !IsWindowVisible(window))
        return false;
    HWND under = WindowFromPoint(screen);
    if (under != window && !IsChild(window, under))
        return false;
    if (t.flags & TTF_IDISHWND)
        return true;
    POINT p = screen;
    ScreenToClient(window, &p);
    return PtInRect(&t.rect, p) != FALSE;
}

// The header may be the first member of a larger structure such as NMTTDISPINFOW, so the owner can
// fill in the rest through the same pointer. Returns 0 when the owner window is gone, which show()
// reads as "not placed by the owner".
LRESULT notifyOwner(HWND tip, const Tool& t, NMHDR& header, UINT code)
{
    header.hwndFrom = tip;
    header.idFrom = t.id;
    header.code = code;
    return IsWindow(t.hwnd) ? SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&header)) : 0;
}

std::u16string resolvedText(HWND tip, const Tool& t)
{
    if (!t.callback)
        return t.text;
    NMTTDISPINFOW info{};
    info.lParam = t.param;
    info.uFlags = t.flags;
    notifyOwner(tip, t, info.hdr, TTN_GETDISPINFOW);
    // Only a real string pointer is followed: the callback marker and values below 0x10000, which
    // are resource ids and not addresses, fall through to the szText buffer.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW &&
        reinterpret_cast<std::uintptr_t>(info.lpszText) >= 0x10000)
        return info.lpszText;
    // The owner may have filled all 80 units, so the last one is forced to be the terminator.
    info.szText[79] = 0;
    return info.szText;
}

UINT textFormat(HWND tip, const TipState& s)
{
    UINT format = DT_LEFT | DT_TOP;
    if (styleOf(tip) & TTS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (s.maxWidth >= 0)
        format |= DT_WORDBREAK;
    return format;
}

SIZE tipSize(HWND tip, const TipState& s, const std::u16string& text)
{
    HDC dc = GetDC(tip);
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    // Without a maximum width the layout gets a very wide rectangle, so only line breaks in the
    // text itself start new lines. The result adds the margin on both sides and the one-pixel
    // frame: text of 60 by 13 gives a tip of 70 by 23.
    RECT r{0, 0, s.maxWidth >= 0 ? std::max(1, s.maxWidth) : 0x7FFF, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, textFormat(tip, s) | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    return SIZE{r.right - r.left + 2 * kMargin + 2, r.bottom - r.top + 2 * kMargin + 2};
}

// Places the tip below the pointer (or centred below the tool), on screen.
void place(HWND tip, const TipState& s, const Tool& t, const std::u16string& text)
{
    const SIZE size = tipSize(tip, s, text);
    POINT at{};
    GetCursorPos(&at);
    at.y += kBelowPointer;
    if (t.flags & TTF_CENTERTIP) {
        RECT bounds = t.rect;
        HWND window = toolWindow(t);
        if (t.flags & TTF_IDISHWND)
            GetClientRect(window, &bounds);
        POINT corner{bounds.left, bounds.bottom};
        ClientToScreen(window, &corner);
        // A tool that starts at screen x 100 and is 80 wide, with a tip 60 wide, puts the tip at
        // 100 + (80 - 60) / 2 = 110.
        at.x = corner.x + (bounds.right - bounds.left - size.cx) / 2;
        at.y = corner.y + 2;
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // A tip that would pass the bottom edge goes above the pointer instead. With the pointer at y
    // 750, a height of 23 and a screen of 768, y starts at 770 and becomes 770 - 20 - 2 - 23 =
    // 725, so the tip ends 2 above the pointer.
    if (at.y + size.cy > screenHeight)
        at.y = std::max(0, static_cast<int>(at.y) - kBelowPointer - 2 - static_cast<int>(size.cy));
    // The inner max keeps the upper bound from going below 0 when the tip is wider than the
    // screen, since std::clamp needs ordered bounds.
    at.x = std::clamp(static_cast<int>(at.x), 0, std::max(0, screenWidth - static_cast<int>(size.cx)));
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
}

// Also cancels a pending show, which is why the show timer is killed before the test for a visible
// tip. With no tip showing it sends no TTN_POP and leaves lastHidden alone.
void hide(HWND tip, TipState& s)
{
    KillTimer(tip, kShowTimer);
    if (s.shown < 0)
        return;
    // The tool is copied and shown is cleared before the owner hears of it: its TTN_POP handler
    // may change the tool list, and a nested hide() then finds nothing to do.
    const Tool tool = s.tools[static_cast<std::size_t>(s.shown)];
    s.shown = -1;
    KillTimer(tip, kPopTimer);
    ShowWindow(tip, SW_HIDE);
    s.lastHidden = tickCount();
    NMHDR header{};
    notifyOwner(tip, tool, header, TTN_POP);
}

// Fetches the text first, because an empty text means no tip and no TTN_SHOW. The window text is
// set before the owner is notified, and paint() later draws from that window text.
void show(HWND tip, TipState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.tools.size()) || !s.active)
        return;
    const Tool tool = s.tools[static_cast<std::size_t>(index)];
    const std::u16string text = resolvedText(tip, tool);
    // Asking for the text can run the owner's code, which may have destroyed the tip, so its state
    // is looked up again before anything is changed.
    if (!stateOf<TipState>(tip) || text.empty())
        return;
    s.shown = index;
    SetWindowTextW(tip, text.c_str());
    NMHDR header{};
    if (!notifyOwner(tip, tool, header, TTN_SHOW)) // non-zero: the owner placed it
        place(tip, s, tool, text);
    ShowWindow(tip, SW_SHOWNA);
    InvalidateRect(tip, nullptr, TRUE);
    SetTimer(tip, kPopTimer, s.pop, nullptr);
}

void dropToolsOf(HWND tip, TipState& s, HWND window)
{
    // The tip has to be hidden while its index is still valid, because hide() reads the tool from
    // the list.
    if (s.shown >= 0 && toolWindow(s.tools[static_cast<std::size_t>(s.shown)]) == window)
        hide(tip, s);
    s.tools.erase(std::remove_if(s.tools.begin(), s.tools.end(),
                                 [&](const Tool& t) { return toolWindow(t) == window; }),
                  s.tools.end());
    // Erasing moves the remaining tools, so old indexes mean nothing now. A show timer still
    // pending does no harm, as its handler ignores a negative hovered.
    s.hovered = -1;
    s.shown = -1;
    s.observers.erase(window); // the window manager drops its observers with it
}

// Handles one message of a tool window, whether observed or relayed by the application. The window
// must be the one toolWindow() gives for the tool, or toolAt() finds nothing.
void relay(HWND tip, TipState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        // The coordinates are signed 16-bit values; going through short keeps positions left of or
        // above the client area negative.
        const POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                      static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
        const int tool = toolAt(s, window, p);
        if (tool != s.hovered) {
            hide(tip, s);
            s.hovered = tool;
            s.suppressed = false;
            if (tool >= 0) // notices the pointer leaving the tool window
                SetTimer(tip, kWatchTimer, kWatchMs, nullptr);
        }
        if (tool >= 0 && s.shown < 0 && !s.suppressed && s.active) {
            // hide() above may have just set lastHidden, so moving from a visible tip straight to
            // a neighbouring tool waits only the reshow time, 100 ms by default instead of 500.
            const bool recently = s.lastHidden && tickCount() - s.lastHidden < s.reshow;
            SetTimer(tip, kShowTimer, recently ? s.reshow : s.initial, nullptr); // restarts while moving
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_MOUSEWHEEL:
        hide(tip, s);
        s.suppressed = true;
        break;
    case WM_MOUSELEAVE:
        hide(tip, s);
        s.hovered = -1;
        break;
    case WM_SHOWWINDOW:
        if (!wParam && s.shown >= 0 && toolWindow(s.tools[static_cast<std::size_t>(s.shown)]) == window)
            hide(tip, s);
        break;
    case WM_NCDESTROY:
        dropToolsOf(tip, s, window);
        break;
    default:
        break;
    }
}

// One observer serves all tools of a window; a second would relay each message twice. The callback
// holds only the tip's handle and looks the state up on every call, so it does nothing once that
// state is gone.
void watch(HWND tip, TipState& s, HWND window)
{
    if (!window || s.observers.count(window))
        return;
    const int id = addMessageObserver(window, [tip](HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        if (auto state = stateOf<TipState>(tip))
            relay(tip, *state, w, message, wParam, lParam);
    });
    if (id)
        s.observers[window] = id;
}

// Must run after a tool has left the list. An observer stays as long as any remaining TTF_SUBCLASS
// tool lives in its window.
void unwatchUnused(TipState& s)
{
    for (auto it = s.observers.begin(); it != s.observers.end();) {
        const bool used = std::any_of(s.tools.begin(), s.tools.end(), [&](const Tool& t) {
            return (t.flags & TTF_SUBCLASS) && toolWindow(t) == it->first;
        });
        if (used) {
            ++it;
            continue;
        }
        removeMessageObserver(it->first, it->second);
        it = s.observers.erase(it);
    }
}

// Accepts any size from the first version of the structure up to the current one. The shortest
// form lacks lParam, so that field needs its own size check before it is read.
bool validInfo(const TOOLINFOW* info)
{
    return info && info->cbSize >= TTTOOLINFOW_V1_SIZE && info->cbSize <= sizeof(TOOLINFOW);
}

// A null pointer or a resource id (below 0x10000) leaves the text empty, and show() then displays
// nothing for the tool.
void setText(Tool& t, LPCWSTR text)
{
    t.callback = text == LPSTR_TEXTCALLBACKW;
    t.text = !t.callback && text && reinterpret_cast<std::uintptr_t>(text) >= 0x10000 ? std::u16string(text)
                                                                                      : std::u16string();
}

void paint(HWND tip, HDC dc, const TipState& s)
{
    RECT client{};
    GetClientRect(tip, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
    char16_t text[1024]{};
    GetWindowTextW(tip, text, 1024);
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // Insets by the one-pixel frame plus the margin, matching what tipSize() added, and uses the
    // same format flags, so lines break where they were measured.
    RECT r{client.left + 1 + kMargin, client.top + 1 + kMargin, client.right - 1 - kMargin,
           client.bottom - 1 - kMargin};
    DrawTextW(dc, text, -1, &r, textFormat(tip, s));
    SelectObject(dc, old);
}

} // namespace

LRESULT toolTipsProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is created on the first message that needs it; messages before that go to the
    // default procedure.
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<TipState>());
    auto state = stateOf<TipState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    TipState& s = *state;
    switch (message) {
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case TTM_ADDTOOLW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        // A second tool with the same hwnd and id is refused, since every later lookup could only
        // reach the first.
        if (!validInfo(info) || findTool(s, info->hwnd, info->uId) >= 0)
            return FALSE;
        Tool t;
        t.flags = info->uFlags;
        t.hwnd = info->hwnd;
        t.id = info->uId;
        t.rect = info->rect;
        setText(t, info->lpszText);
        if (info->cbSize >= offsetof(TOOLINFOW, lParam) + sizeof(LPARAM))
            t.param = info->lParam;
        if (!IsWindow(toolWindow(t)))
            return FALSE;
        s.tools.push_back(t);
        if (t.flags & TTF_SUBCLASS)
            watch(window, s, toolWindow(t));
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        const int index = validInfo(info) ? findTool(s, info->hwnd, info->uId) : -1;
        if (index < 0)
            return 0;
        if (s.shown == index)
            hide(window, s);
        // Tools after the erased one move down by one: with tool 3 showing, deleting tool 1 makes
        // it tool 2.
        if (s.shown > index)
            --s.shown;
        // The hovered tool is forgotten rather than shifted; the next mouse move finds it again by
        // position.
        s.hovered = -1;
        s.tools.erase(s.tools.begin() + index);
        unwatchUnused(s);
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        const int index = validInfo(info) ? findTool(s, info->hwnd, info->uId) : -1;
        if (index < 0)
            return 0;
        setText(s.tools[static_cast<std::size_t>(index)], info->lpszText);
        if (s.shown == index) { // a shown tip changes at once
            const Tool tool = s.tools[static_cast<std::size_t>(index)];
            const std::u16string text = resolvedText(window, tool);
            SetWindowTextW(window, text.c_str());
            place(window, s, tool, text);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        const int index = validInfo(info) ? findTool(s, info->hwnd, info->uId) : -1;
        if (index >= 0)
            s.tools[static_cast<std::size_t>(index)].rect = info->rect;
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s.tools.size());
    case TTM_SETMAXTIPWIDTH: {
        const int previous = s.maxWidth;
        s.maxWidth = static_cast<int>(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return s.maxWidth;
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        if (!s.active)
            hide(window, s);
        return 0;
    case TTM_POP:
        hide(window, s);
        return 0;
    case TTM_SETDELAYTIME: {
        // The low word is read as signed, and a negative value restores the default for that
        // delay.
        const int value = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
        auto pick = [&](UINT fallback) { return value < 0 ? fallback : static_cast<UINT>(value); };
        switch (wParam) {
        // One value sets all three delays: 1000 gives 1000 ms before showing, 10000 ms on screen
        // and 200 ms for a reshow. The defaults of 500, 5000 and 100 have the same ratios.
        case TTDT_AUTOMATIC:
            s.initial = pick(kInitialMs);
            s.pop = value < 0 ? kPopMs : s.initial * 10;
            s.reshow = value < 0 ? kReshowMs : s.initial / 5;
            break;
        case TTDT_RESHOW:
            s.reshow = pick(kReshowMs);
            break;
        case TTDT_AUTOPOP:
            s.pop = pick(kPopMs);
            break;
        case TTDT_INITIAL:
            s.initial = pick(kInitialMs);
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_RELAYEVENT:
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
            relay(window, s, msg->hwnd, msg->message, msg->wParam, msg->lParam);
        return 0;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            // Timers repeat until killed, so this makes the show timer fire once. The pointer is
            // checked again because it may have left the tool during the delay.
            KillTimer(window, kShowTimer);
            if (s.hovered >= 0 && s.shown < 0 && pointerOver(s.tools[static_cast<std::size_t>(s.hovered)]))
                show(window, s, s.hovered);
            return 0;
        }
        if (wParam == kPopTimer) {
            hide(window, s);
            // Keeps the tip from returning while the pointer stays on the same tool after its time
            // ran out.
            s.suppressed = true;
            return 0;
        }
        if (wParam == kWatchTimer) {
            // Covers a pointer that left without a further message to relay(). Clearing hovered
            // makes the next move onto any tool count as a new one, and the timer stops itself
            // until then.
            if (s.hovered < 0 || !pointerOver(s.tools[static_cast<std::size_t>(s.hovered)])) {
                hide(window, s);
                s.hovered = -1;
                s.suppressed = false;
                KillTimer(window, kWatchTimer);
            }
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        // Hit testing passes through the tip to the window beneath, so the tip does not take the
        // mouse from its own tool.
        return HTTRANSPARENT;
    case WM_DESTROY:
        // The tool windows may outlive the tip, so its observers are removed here and not left to
        // their destruction.
        for (const auto& [tool, id] : s.observers)
            removeMessageObserver(tool, id);
        s.observers.clear();
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, s); });
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
