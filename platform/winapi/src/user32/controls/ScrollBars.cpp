// The window scroll bars: their state, the non-client painter and the
// tracking of a press.

#include "base/FailureSwitches.h"
#include "user32/Draw.h"
#include "user32/WindowManager.h"
#include "user32/controls/Control.h"

#include "winapi/user32/scroll.h"

#include <algorithm>

namespace winapi::detail {

namespace {

// Keeps the state of one window scroll bar, which the setters change through withBars under the
// window lock. The painter, the tracker and the getters work on a copy from barCopy, so drawing
// and message sends happen after the lock is released. A press handled by trackBar moves
// trackPosition and tells the window by message; position itself changes when a setter is called,
// usually from the window's own scroll handler.
struct Bar {
    int minimum = 0;
    // The range includes both ends, so the default 0 to 100 has 101 positions.
    int maximum = 100;
    // Zero means no page size: the thumb is then as long as the bar is thick, and the position can
    // go up to maximum.
    UINT page = 0;
    int position = 0;
    // Has meaning while tracking is set; layoutOf and GetScrollInfo then use it in place of
    // position.
    int trackPosition = 0;
    bool tracking = false;
    UINT disabledArrows = 0;       // ESB_DISABLE_*
    bool disabledNoScroll = false; // shown disabled by SIF_DISABLENOSCROLL
};

struct Bars {
    Bar horizontal;
    Bar vertical;
};

// In pixels. A track shorter than this gets no thumb at all.
constexpr int kMinimumThumb = 8;
// Reserved on the window during a press: SetTimer replaces a timer that has the same id, and
// trackBar kills this one when it ends.
constexpr UINT_PTR kRepeatTimer = 0xFFF0;
// Milliseconds from the press to the first repeat; later repeats come at kRepeat.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 50;

// The window's bars, made on first use (a copy through `edit` under the lock).
template <class Edit> auto withBars(HWND window, Edit edit) -> decltype(edit(std::declval<Bars&>(), DWORD{}))
{
    LockedWindow w(window, Roots::Refused);
    if (!w) {
        // When the window can't be locked, the edit runs on throwaway defaults with style 0, so a
        // reader gets default values and a write is lost.
        Bars none;
        return edit(none, DWORD{0});
    }
    // The cast below is unchecked, so nothing but a Bars may be stored in scrollBars.
    if (!w->scrollBars)
        w->scrollBars = std::make_shared<Bars>();
    // The edit runs with the lock held: it should return values, not references into the bars, and
    // should send no messages.
    return edit(*std::static_pointer_cast<Bars>(w->scrollBars), w->style);
}

// Anything other than SB_HORZ selects the vertical bar, so the public functions validate the bar
// number first.
Bar& pick(Bars& bars, int bar)
{
    return bar == SB_HORZ ? bars.horizontal : bars.vertical;
}

// The last position at which a full page still fits. With 0 to 100 and page 10 it is 100 - 10 + 1
// = 91; with page 0 the span counts as 1 and it is 100. It never falls below minimum, which
// std::clamp in clampPosition needs.
int maximumPosition(const Bar& b)
{
    const int span = std::max<int>(static_cast<int>(b.page), 1);
    return std::max(b.minimum, b.maximum - span + 1);
}

int clampPosition(const Bar& b, int position)
{
    return std::clamp(position, b.minimum, maximumPosition(b));
}

// Whether the page covers the whole range: the bar is of no use.
bool covered(const Bar& b)
{
    // For 0 to 100 a page of 101 covers the range and a page of 100 does not, as one step is left.
    // The subtraction is done in 64 bits because the span of two ints can overflow an int.
    return b.maximum <= b.minimum ||
           (b.page > 0 && static_cast<long long>(b.page) > static_cast<long long>(b.maximum) - b.minimum);
}

DWORD styleBit(int bar)
{
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

void setStyleBits(HWND window, DWORD bits, bool on)
{
    const DWORD style = styleOf(window);
    const DWORD changed = on ? (style | bits) : (style & ~bits);
    // Leaving early when nothing changes spares the window a needless frame recalculation and its
    // messages.
    if (changed == style)
        return;
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(changed));
    // Changing the style alone leaves the client area as it was; SWP_FRAMECHANGED has it
    // recalculated so that the bar gains or gives up its strip.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Geometry of one bar in window coordinates.
struct Layout {
    RECT bar{};
    RECT lowArrow{};  // up or left
    RECT highArrow{}; // down or right
    RECT thumb{};     // empty when there is no room
    // Measured along the bar from its own start, not from the window's edge.
    int trackStart = 0;
    int trackLength = 0;
    // Zero means that there is no thumb; partAt and paintBar test this rather than the rectangle.
    int thumbLength = 0;
};

// Fails when the window can't be locked or lacks the bar's style bit, which is how hidden bars
// drop out of painting and tracking. The bar lies just outside the client area, along its right or
// bottom edge.
bool barRect(HWND window, int bar, RECT& rect)
{
    LockedWindow w(window, Roots::Refused);
    if (!w || !(w->style & styleBit(bar)))
        return false;
    // Subtracting the window's origin turns the client rectangle into window coordinates, which
    // the window DC uses.
    const RECT client = rectOffset(w->client, -w->window.left, -w->window.top);
    if (bar == SB_VERT)
        rect = RECT{client.right, client.top, client.right + fixedMetric(SM_CXVSCROLL), client.bottom};
    else
        rect = RECT{client.left, client.bottom, client.right, client.bottom + fixedMetric(SM_CYHSCROLL)};
    return true;
}

Layout layoutOf(const RECT& rect, int bar, const Bar& b)
{
    Layout l;
    l.bar = rect;
    const bool vertical = bar == SB_VERT;
    const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    const int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    // A bar too short for two full arrows shares its length between them: with length 20 and
    // thickness 17 each arrow gets 10 and the track is empty.
    const int arrow = std::min(thickness, length / 2);
    if (vertical) {
        l.lowArrow = RECT{rect.left, rect.top, rect.right, rect.top + arrow};
        l.highArrow = RECT{rect.left, rect.bottom - arrow, rect.right, rect.bottom};
    } else {
        l.lowArrow = RECT{rect.left, rect.top, rect.left + arrow, rect.bottom};
        l.highArrow = RECT{rect.right - arrow, rect.top, rect.right, rect.bottom};
    }
    l.trackStart = arrow;
    l.trackLength = std::max(length - 2 * arrow, 0);
    const long long range = static_cast<long long>(b.maximum) - b.minimum + 1;
    // The thumb takes the page's share of the track. A track of 200 with page 10 and range 101
    // gives 200 * 10 / 101 = 19. The product is 64-bit because a large page would overflow an int.
    int thumb = b.page
                    ? static_cast<int>(l.trackLength * static_cast<long long>(b.page) / std::max(range, 1LL))
                    : thickness;
    thumb = std::max(thumb, kMinimumThumb);
    // Returning here leaves thumb empty and thumbLength 0, either for lack of room or because
    // there is nothing to scroll.
    if (thumb > l.trackLength || covered(b))
        return l; // no thumb
    l.thumbLength = thumb;
    const int span = maximumPosition(b) - b.minimum;
    const int position = b.tracking ? b.trackPosition : b.position;
    // Spreads the positions over the room the thumb can move in. With track 200, thumb 19, span 91
    // and position 45 the offset is 181 * 45 / 91 = 89. A zero span would divide by zero, so the
    // thumb then stays at the start.
    const int offset =
        span > 0
            ? static_cast<int>(static_cast<long long>(l.trackLength - thumb) * (position - b.minimum) / span)
            : 0;
    const int start = l.trackStart + offset;
    if (vertical)
        l.thumb = RECT{rect.left, rect.top + start, rect.right, rect.top + start + thumb};
    else
        l.thumb = RECT{rect.left + start, rect.top, rect.left + start + thumb, rect.bottom};
    return l;
}

Bar barCopy(HWND window, int bar)
{
    // The lambda's deduced return type drops the reference from pick, so a real copy leaves the
    // lock.
    return withBars(window, [bar](Bars& bars, DWORD) { return pick(bars, bar); });
}

void paintBar(HWND window, HDC dc, int bar)
{
    RECT rect{};
    if (!barRect(window, bar, rect))
        return;
    const Bar b = barCopy(window, bar);
    const Layout l = layoutOf(rect, bar, b);
    // Either cause greys both arrows and hides the thumb, while disabledArrows greys its own arrow
    // and leaves the thumb.
    const bool disabled = b.disabledNoScroll || !IsWindowEnabled(window);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT low = l.lowArrow;
    RECT high = l.highArrow;
    const bool vertical = bar == SB_VERT;
    const UINT lowInactive = (disabled || (b.disabledArrows & ESB_DISABLE_LTUP)) ? DFCS_INACTIVE : 0;
    const UINT highInactive = (disabled || (b.disabledArrows & ESB_DISABLE_RTDN)) ? DFCS_INACTIVE : 0;
    DrawFrameControl(dc, &low, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | lowInactive);
    DrawFrameControl(dc, &high, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | highInactive);
    if (!disabled && l.thumbLength > 0) {
        RECT thumb = l.thumb;
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

enum class Part { None, LowArrow, LowTrack, Thumb, HighTrack, HighArrow };

// The arrows are tested first because they lie inside the bar's rectangle. Without a thumb the
// track counts as None, so a press there does nothing.
Part partAt(const Layout& l, int bar, POINT p)
{
    if (PtInRect(&l.lowArrow, p))
        return Part::LowArrow;
    if (PtInRect(&l.highArrow, p))
        return Part::HighArrow;
    if (!PtInRect(&l.bar, p))
        return Part::None;
    if (l.thumbLength == 0)
        return Part::None;
    if (PtInRect(&l.thumb, p))
        return Part::Thumb;
    const bool before = bar == SB_VERT ? p.y < l.thumb.top : p.x < l.thumb.left;
    return before ? Part::LowTrack : Part::HighTrack;
}

WORD codeOf(Part part, int bar)
{
    switch (part) {
    case Part::LowArrow:
        return bar == SB_VERT ? SB_LINEUP : SB_LINELEFT;
    case Part::HighArrow:
        return bar == SB_VERT ? SB_LINEDOWN : SB_LINERIGHT;
    case Part::LowTrack:
        // The page and line codes have the same values for both directions, so the vertical names
        // serve a horizontal bar too.
        return SB_PAGEUP;
    case Part::HighTrack:
        return SB_PAGEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// The message carries just the low 16 bits of the position: 70000 arrives as 4464. A handler with
// a larger range has to read nTrackPos through GetScrollInfo while the thumb is dragged. The zero
// lParam marks a window's own bar rather than a scroll bar control.
void sendScroll(HWND window, int bar, WORD code, int position = 0)
{
    SendMessageW(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

POINT windowPoint(HWND window, POINT screen)
{
    RECT w{};
    GetWindowRect(window, &w);
    return POINT{screen.x - w.left, screen.y - w.top};
}

// Paints straight into the window DC instead of invalidating, so the change shows at once, even
// inside trackBar's loop.
void redrawBars(HWND window)
{
    if (HDC dc = GetWindowDC(window)) {
        paintBar(window, dc, SB_VERT);
        paintBar(window, dc, SB_HORZ);
        ReleaseDC(window, dc);
    }
}

// The position the thumb stands for when its leading edge is at `offset`
// pixels into the track.
int positionAtOffset(const Layout& l, const Bar& b, int offset)
{
    // The inverse of the offset computed in layoutOf. Adding half the room rounds to the nearest
    // position: with room 181 and span 91, offset 89 gives (8099 + 90) / 181 = 45, the position
    // that produced it.
    const int room = l.trackLength - l.thumbLength;
    if (room <= 0)
        return b.minimum;
    const int span = maximumPosition(b) - b.minimum;
    offset = std::clamp(offset, 0, room);
    return b.minimum + static_cast<int>((static_cast<long long>(offset) * span + room / 2) / room);
}

// Runs its own message loop and returns when the button is released, the capture is lost, the bar
// or window goes away, or WM_QUIT arrives. The point is in screen coordinates.
void trackBar(HWND window, int bar, POINT screen)
{
    RECT rect{};
    if (!barRect(window, bar, rect))
        return;
    // A thumb drag is measured against this snapshot throughout, even if the window changes its
    // range meanwhile.
    const Bar start = barCopy(window, bar);
    if (start.disabledNoScroll)
        return;
    const Layout layout = layoutOf(rect, bar, start);
    const Part part = partAt(layout, bar, windowPoint(window, screen));
    if (part == Part::None)
        return;
    if ((part == Part::LowArrow && (start.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == Part::HighArrow && (start.disabledArrows & ESB_DISABLE_RTDN)))
        return;
    const bool vertical = bar == SB_VERT;
    const POINT pressed = windowPoint(window, screen);
    const int grab =
        part == Part::Thumb ? (vertical ? pressed.y - layout.thumb.top : pressed.x - layout.thumb.left) : 0;
    // Capture keeps mouse messages coming when the pointer leaves the window, and losing it is one
    // of the ways the loop below ends.
    SetCapture(window);
    if (part == Part::Thumb) {
        withBars(window, [bar](Bars& bars, DWORD) {
            Bar& b = pick(bars, bar);
            b.tracking = true;
            b.trackPosition = b.position;
            return 0;
        });
    } else {
        // The first step is sent at once; the timer adds more while the button stays down.
        sendScroll(window, bar, codeOf(part, bar));
        SetTimer(window, kRepeatTimer, kFirstRepeat, nullptr);
    }
    POINT pointer = pressed;
    MSG message{};
    bool released = false;
    // Checked again after each message, since a scroll handler may destroy the window or move the
    // capture.
    while (!released && GetCapture() == window && IsWindow(window)) {
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            // WM_QUIT is posted again so that the outer message loop also sees it and ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (message.hwnd == window && message.message == WM_TIMER && message.wParam == kRepeatTimer) {
            // Setting the timer again under the same id switches it from the long first delay to
            // the short one.
            SetTimer(window, kRepeatTimer, kRepeat, nullptr);
            // The track repeats only while the pointer is still beyond the thumb.
            const Bar now = barCopy(window, bar);
            RECT current{};
            if (!barRect(window, bar, current))
                break;
            // State and geometry are read afresh because the handler may have moved the thumb. The
            // same test pauses an arrow's repeat while the pointer is off the arrow and resumes it
            // on return.
            if (partAt(layoutOf(current, bar, now), bar, pointer) == part)
                sendScroll(window, bar, codeOf(part, bar));
            continue;
        }
        const bool mouse = message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST;
        if (message.hwnd == window && mouse) {
            POINT client = unpackPoint(message.lParam);
            // Mouse messages carry client coordinates, while the layout is in window coordinates,
            // so the point goes through the screen.
            ClientToScreen(window, &client);
            pointer = windowPoint(window, client);
            if (message.message == WM_MOUSEMOVE && part == Part::Thumb) {
                const int along = vertical ? pointer.y : pointer.x;
                const int position = positionAtOffset(layout, start, along - grab - layout.trackStart);
                withBars(window, [bar, position](Bars& bars, DWORD) {
                    pick(bars, bar).trackPosition = position;
                    return 0;
                });
                redrawBars(window);
                sendScroll(window, bar, SB_THUMBTRACK, position);
            } else if (message.message == WM_LBUTTONUP) {
                released = true;
            }
            // The window never sees mouse messages taken here, the button release among them.
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(window, kRepeatTimer);
    // Released only if still held here, so that a window which took the capture meanwhile keeps
    // it.
    if (GetCapture() == window)
        ReleaseCapture();
    if (!IsWindow(window))
        return;
    if (part == Part::Thumb) {
        // Tracking ends before SB_THUMBPOSITION is sent. Unless the handler stores the new
        // position, the last redraw puts the thumb back at the old one. This also runs when the
        // drag ended by loss of capture.
        const int position = withBars(window, [bar](Bars& bars, DWORD) {
            Bar& b = pick(bars, bar);
            b.tracking = false;
            return b.trackPosition;
        });
        sendScroll(window, bar, SB_THUMBPOSITION, position);
    }
    sendScroll(window, bar, SB_ENDSCROLL);
    redrawBars(window);
}

} // namespace

void paintScrollBars(HWND window, HDC dc)
{
    paintBar(window, dc, SB_VERT);
    paintBar(window, dc, SB_HORZ);
    const DWORD style = styleOf(window);
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
        RECT vertical{};
        RECT horizontal{};
        barRect(window, SB_VERT, vertical);
        barRect(window, SB_HORZ, horizontal);
        // The square where the bars meet belongs to neither: it takes its columns from the
        // vertical bar and its rows from the horizontal one.
        RECT corner{vertical.left, horizontal.top, vertical.right, horizontal.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

// Returns true for a hit on either bar, even if the press had no effect, and does so after the
// whole press has been tracked. The lParam holds screen coordinates, as in non-client mouse
// messages.
bool scrollBarPress(HWND window, WPARAM hit, LPARAM lParam)
{
    const auto code = static_cast<LRESULT>(hit);
    if (code != HTVSCROLL && code != HTHSCROLL)
        return false;
    trackBar(window, code == HTVSCROLL ? SB_VERT : SB_HORZ, unpackPoint(lParam));
    return true;
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

namespace {

bool validBar(int bar)
{
    return bar == SB_HORZ || bar == SB_VERT;
}

// The common path of SetScrollInfo, SetScrollPos and SetScrollRange. Range comes first, then page,
// then position, because each is limited by the ones before it. Returns the position after
// clamping, or 0 with an error set for bad arguments.
int applyScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || !validBar(bar) || info->cbSize != sizeof(SCROLLINFO) || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct Outcome {
        int position;
        bool show;
        bool decideVisibility;
    };
    const Outcome outcome = withBars(window, [&](Bars& bars, DWORD) {
        Bar& b = pick(bars, bar);
        if (info->fMask & SIF_RANGE) {
            b.minimum = info->nMin;
            // A maximum below the minimum collapses the range to a single position.
            b.maximum = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE) {
            const long long range = static_cast<long long>(b.maximum) - b.minimum + 1;
            b.page = static_cast<UINT>(std::min<long long>(info->nPage, range));
        }
        if (info->fMask & SIF_POS)
            b.position = info->nPos;
        // Done even without SIF_POS, since a new range or page can strand the old position: with 0
        // to 100 and a new page of 10, position 95 becomes 91.
        b.position = clampPosition(b, b.position);
        const bool decide = (info->fMask & (SIF_RANGE | SIF_PAGE)) != 0;
        // A call that sets just the position leaves the disabled look as it was.
        b.disabledNoScroll =
            decide ? (covered(b) && (info->fMask & SIF_DISABLENOSCROLL)) : b.disabledNoScroll;
        return Outcome{b.position, !covered(b) || (info->fMask & SIF_DISABLENOSCROLL) != 0, decide};
    });
    // Happens after the lock is released, because SetWindowPos sends messages. A call with neither
    // range nor page never shows or hides the bar.
    if (outcome.decideVisibility)
        setStyleBits(window, styleBit(bar), outcome.show);
    if (redraw)
        redrawBars(window);
    return outcome.position;
}

} // namespace

// Logged for the harness; the stand-in's own calls are not.
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    detail::noteCall("SetScrollInfo", bar);
    return applyScrollInfo(window, bar, info, redraw);
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (!info || !validBar(bar) || info->cbSize != sizeof(SCROLLINFO) || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Bar b = barCopy(window, bar);
    // Fields that the mask doesn't ask for keep the caller's values.
    if (info->fMask & SIF_RANGE) {
        info->nMin = b.minimum;
        info->nMax = b.maximum;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b.page;
    if (info->fMask & SIF_POS)
        info->nPos = b.position;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b.tracking ? b.trackPosition : b.position;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    if (!validBar(bar) || !IsWindow(window))
        return 0;
    // Read before the change, as the result is the old position. A result of 0 may also mean a bad
    // window or bar.
    const int previous = barCopy(window, bar).position;
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
    applyScrollInfo(window, bar, &info, redraw);
    return previous;
}

int GetScrollPos(HWND window, int bar)
{
    if (!validBar(bar) || !IsWindow(window))
        return 0;
    return barCopy(window, bar).position;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    if (!validBar(bar) || !IsWindow(window))
        return FALSE;
    // Setting the range also decides visibility: equal ends, such as 0 and 0, hide the bar.
    SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
    applyScrollInfo(window, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum)
{
    if (!validBar(bar) || !minimum || !maximum || !IsWindow(window))
        return FALSE;
    const Bar b = barCopy(window, bar);
    *minimum = b.minimum;
    *maximum = b.maximum;
    return TRUE;
}

// Changes just the style bits, so range, page and position survive hiding. The logged number packs
// both arguments: showing the vertical bar gives 1 * 2 + 1 = 3.
BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    detail::noteCall("ShowScrollBar", bar * 2 + (show ? 1 : 0));
    if (!IsWindow(window))
        return FALSE;
    DWORD bits = 0;
    if (bar == SB_HORZ)
        bits = WS_HSCROLL;
    else if (bar == SB_VERT)
        bits = WS_VSCROLL;
    else if (bar == SB_BOTH)
        bits = WS_HSCROLL | WS_VSCROLL;
    else
        return FALSE;
    setStyleBits(window, bits, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bars, UINT arrows)
{
    if (!IsWindow(window) || (bars != SB_HORZ && bars != SB_VERT && bars != SB_BOTH))
        return FALSE;
    const bool changed = withBars(window, [&](Bars& all, DWORD) {
        bool any = false;
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (bars != SB_BOTH && static_cast<int>(bars) != bar)
                continue;
            Bar& b = pick(all, bar);
            // Compared before the flags are overwritten; the result is TRUE when at least one
            // chosen bar really changed.
            any = any || b.disabledArrows != (arrows & ESB_DISABLE_BOTH);
            b.disabledArrows = arrows & ESB_DISABLE_BOTH;
        }
        return any;
    });
    redrawBars(window);
    return changed ? TRUE : FALSE;
}

} // namespace winapi
