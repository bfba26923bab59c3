// "msctls_trackbar32": range, position, line and page sizes, ticks, thumb
// drags, channel presses that page with auto-repeat, and the keys.

#include "comctl32/Common.h"

#include <algorithm>
#include <cstdint>

namespace winapi::detail {

namespace {

// Implements the slider control. TrackbarState holds the range, the position and the current mouse
// mode; pixelOf() and positionAt() convert between positions and pixels along the channel, and
// layout, painting and mouse handling all build on them. Presses, timer ticks and keys change the
// position first and then call scrollParent(), so a parent that asks for the position while
// handling the message gets the new one. Code that treats vertical and horizontal controls alike
// works in (along, across) coordinates and converts through oriented() and alongOf().
constexpr int kMargin = 8;      // from the ends to the thumb's centre at min and max
constexpr int kThumbHalf = 5;   // the thumb is 11 across the channel's direction
constexpr int kThumbReach = 10; // and 21 along the other axis
constexpr int kTickLength = 4;
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatFirstMs = 300;
constexpr UINT kRepeatMs = 100;

struct TrackbarState : ControlState {
    int low = 0;
    int high = 100;
    int position = 0;
    int line = 1;
    int page = 20;
    // Once the application has chosen a page size, setRange() stops deriving one from the range.
    bool pageSet = false;
    int tickFrequency = 1;
    // Thumb is a drag and Page a press on the channel; any mode but None means a press is being
    // tracked with the mouse captured.
    enum class Mode { None, Thumb, Page } mode = Mode::None;
    int grabOffset = 0; // pointer minus the thumb's centre while dragging
    int pageDirection = 0;
    POINT pointer{};
    WPARAM keyDown = 0; // the key whose release ends its track
};

bool vertical(HWND window)
{
    return (styleOf(window) & TBS_VERT) != 0;
}

// Along the channel and across it, in client coordinates.
int lengthOf(HWND window)
{
    RECT c{};
    GetClientRect(window, &c);
    return vertical(window) ? c.bottom : c.right;
}

// Leaves room for the ticks on the side where they are drawn. With TBS_TOP the channel sits near
// the far edge: 40 across gives 40 - 10 - 3 = 27. By default it sits at 13, with the ticks after
// it.
int channelCentre(HWND window)
{
    RECT c{};
    GetClientRect(window, &c);
    const int across = vertical(window) ? c.right : c.bottom;
    const DWORD style = styleOf(window);
    if (style & TBS_BOTH)
        return across / 2;
    if (style & TBS_TOP)
        return std::max(across - kThumbReach - 3, kThumbReach + 1);
    return kThumbReach + 3;
}

// Maps low to kMargin and high to the length minus kMargin, rounding down. With a length of 216, a
// span of 200, and a range of 0 to 100, position 26 lands on 8 + 26 * 200 / 100 = 60. The product
// is 64-bit because wide ranges would overflow an int. An empty range puts everything at the
// start.
int pixelOf(HWND window, const TrackbarState& s, int position)
{
    const int span = std::max(0, lengthOf(window) - 2 * kMargin);
    if (s.high <= s.low)
        return kMargin;
    return kMargin + static_cast<int>(static_cast<std::int64_t>(position - s.low) * span / (s.high - s.low));
}

// The inverse of pixelOf(), rounded to the nearest position. With a span of 200 and a range of 0
// to 100, pixel 59 is offset 51, and (51 * 100 + 100) / 200 gives 26. Pixels beyond the ends are
// clamped to low or high, so a drag may leave the control.
int positionAt(HWND window, const TrackbarState& s, int pixel)
{
    const int span = lengthOf(window) - 2 * kMargin;
    if (span <= 0 || s.high <= s.low)
        return s.low;
    const std::int64_t range = static_cast<std::int64_t>(s.high) - s.low;
    const std::int64_t offset = std::clamp<std::int64_t>(pixel - kMargin, 0, span);
    return static_cast<int>(s.low + (offset * range + span / 2) / span);
}

// Rectangles from (along, across) coordinates.
RECT oriented(HWND window, int alongFrom, int acrossFrom, int alongTo, int acrossTo)
{
    return vertical(window) ? RECT{acrossFrom, alongFrom, acrossTo, alongTo}
                            : RECT{alongFrom, acrossFrom, alongTo, acrossTo};
}

RECT thumbRect(HWND window, const TrackbarState& s)
{
    const int along = pixelOf(window, s, s.position);
    const int across = channelCentre(window);
    // The + 1 makes up for the exclusive right and bottom edges: centred on 60, the thumb covers
    // pixels 55 to 65.
    return oriented(window, along - kThumbHalf, across - kThumbReach, along + kThumbHalf + 1,
                    across + kThumbReach + 1);
}

RECT channelRect(HWND window)
{
    const int across = channelCentre(window);
    // Reaches 2 pixels past the thumb's centre at either extreme: a length of 216 gives 6 to 210.
    return oriented(window, kMargin - 2, across - 2, lengthOf(window) - kMargin + 2, across + 2);
}

// Takes a 64-bit value so that callers can add a line or page to a position near the int limits
// before clamping. Needs low <= high, which setRange() keeps true.
int clampInto(std::int64_t value, const TrackbarState& s)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, s.low, s.high));
}

// All range changes come through here: a reversed pair is swapped, and the position is pulled into
// the new range without telling the parent.
void setRange(HWND window, TrackbarState& s, int low, int high, bool redraw)
{
    if (high < low)
        std::swap(low, high);
    s.low = low;
    s.high = high;
    // The default page is a fifth of the range but at least 1: 0 to 100 gives 20, and 0 to 3 gives
    // 1, not 0.
    if (!s.pageSet)
        s.page = std::max(1, static_cast<int>((static_cast<std::int64_t>(high) - low) / 5));
    s.position = clampInto(s.position, s);
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
}

// Clamps and repaints only on a real change. It does not notify the parent; callers do that
// afterwards with their own scroll code.
void setPosition(HWND window, TrackbarState& s, std::int64_t position)
{
    const int next = clampInto(position, s);
    if (next == s.position)
        return;
    s.position = next;
    InvalidateRect(window, nullptr, TRUE);
}

void scrollParent(HWND window, const TrackbarState& s, WORD code)
{
    HWND parent = GetParent(window);
    if (!parent)
        return;
    // Only the two thumb codes carry the position, and only its low 16 bits: 70000 arrives as
    // 4464. A parent with a wider range has to ask with TBM_GETPOS.
    const WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(s.position) : 0;
    SendMessageW(parent, vertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(window));
}

void paintTicks(HWND window, HDC dc, const TrackbarState& s)
{
    // A tick frequency of zero or less draws no ticks at all, which also protects the division
    // below.
    const DWORD style = styleOf(window);
    if ((style & TBS_NOTICKS) || s.tickFrequency <= 0)
        return;
    // The two ends get a tick whether or not the frequency hits them: 0 to 25 in steps of 10 draws
    // 0, 25, 10 and 20.
    std::vector<int> ticks{s.low, s.high};
    if (style & TBS_AUTOTICKS) {
        // The cap limits the work of one paint when a large range meets a small frequency.
        const int count =
            std::min<std::int64_t>((static_cast<std::int64_t>(s.high) - s.low) / s.tickFrequency, 4096);
        for (int i = 1; i <= count; ++i)
            ticks.push_back(static_cast<int>(s.low + static_cast<std::int64_t>(i) * s.tickFrequency));
    }
    const int centre = channelCentre(window);
    // TBS_BOTH draws on both sides; otherwise TBS_TOP picks the side before the channel and its
    // absence the side after, as in channelCentre().
    const bool before = (style & TBS_BOTH) || (style & TBS_TOP);
    const bool after = (style & TBS_BOTH) || !(style & TBS_TOP);
    HBRUSH brush = GetSysColorBrush(COLOR_BTNTEXT);
    for (int tick : ticks) {
        const int along = pixelOf(window, s, tick);
        if (after) {
            const int from = centre + kThumbReach + 2;
            RECT r = oriented(window, along, from, along + 1, from + kTickLength);
            FillRect(dc, &r, brush);
        }
        if (before) {
            const int to = centre - kThumbReach - 2;
            RECT r = oriented(window, along, to - kTickLength, along + 1, to);
            FillRect(dc, &r, brush);
        }
    }
}

void paint(HWND window, HDC dc, const TrackbarState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, controlColors(window, dc, WM_CTLCOLORSTATIC));
    RECT channel = channelRect(window);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    paintTicks(window, dc, s);
    if (!(styleOf(window) & TBS_NOTHUMB)) {
        RECT thumb = thumbRect(window, s);
        const bool pressed = s.mode == TrackbarState::Mode::Thumb;
        FillRect(dc, &thumb, GetSysColorBrush(pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
    if (s.focused) {
        RECT focus = client;
        DrawFocusRect(dc, &focus);
    }
}

int alongOf(HWND window, POINT p)
{
    return vertical(window) ? p.y : p.x;
}

// One page towards the pointer while it is beyond the thumb; false when it
// is not (the repeat stops).
bool pageTowardsPointer(HWND window, TrackbarState& s)
{
    const int along = alongOf(window, s.pointer);
    const int thumb = pixelOf(window, s, s.position);
    const int direction = along < thumb - kThumbHalf ? -1 : along > thumb + kThumbHalf ? 1 : 0;
    // The direction is fixed by the press, so the repeat stops when the thumb passes the pointer
    // and does not swing back. With a span of 200, pages of 20 and the pointer at pixel 70, the
    // thumb goes from 8 to 48 to 88 and stays there.
    if (direction == 0 || direction != s.pageDirection)
        return false;
    setPosition(window, s,
                static_cast<std::int64_t>(s.position) + direction * static_cast<std::int64_t>(s.page));
    scrollParent(window, s, direction < 0 ? TB_PAGEUP : TB_PAGEDOWN);
    return true;
}

// Ends a drag or a channel press. A drag reports TB_THUMBPOSITION with the final position first,
// and both kinds close with TB_ENDTRACK.
void endTracking(HWND window, TrackbarState& s, bool notify)
{
    const TrackbarState::Mode mode = s.mode;
    // The mode is cleared before the capture is released, because ReleaseCapture sends
    // WM_CAPTURECHANGED and its handler would otherwise end the same track a second time.
    s.mode = TrackbarState::Mode::None;
    KillTimer(window, kRepeatTimer);
    if (GetCapture() == window)
        ReleaseCapture();
    InvalidateRect(window, nullptr, TRUE);
    if (!notify)
        return;
    if (mode == TrackbarState::Mode::Thumb)
        scrollParent(window, s, TB_THUMBPOSITION);
    if (mode != TrackbarState::Mode::None)
        scrollParent(window, s, TB_ENDTRACK);
}

// On the thumb the press starts a drag; anywhere else it pages once at once and then repeats,
// after 300 ms at first and every 100 ms from then on.
void pressAt(HWND window, TrackbarState& s, POINT p)
{
    SetFocus(window);
    s.pointer = p;
    const RECT thumb = thumbRect(window, s);
    if (!(styleOf(window) & TBS_NOTHUMB) && PtInRect(&thumb, p)) {
        s.mode = TrackbarState::Mode::Thumb;
        // Remembering where the thumb was gripped keeps it from jumping to the pointer. Gripped at
        // 63 with its centre at 60, the offset is 3, so moving to 83 puts the centre at 80.
        s.grabOffset = alongOf(window, p) - pixelOf(window, s, s.position);
        SetCapture(window);
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    const int thumbAt = pixelOf(window, s, s.position);
    s.pageDirection = alongOf(window, p) < thumbAt ? -1 : 1;
    s.mode = TrackbarState::Mode::Page;
    SetCapture(window);
    pageTowardsPointer(window, s);
    SetTimer(window, kRepeatTimer, kRepeatFirstMs, nullptr);
}

// Returns false for other keys, so they reach the default procedure. Left and Up both decrease the
// position, whatever the orientation. The parent is notified even when the position is already at
// its limit.
bool keyAction(HWND window, TrackbarState& s, WPARAM key)
{
    std::int64_t next = s.position;
    WORD code = 0;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        next -= s.line;
        code = TB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        next += s.line;
        code = TB_LINEDOWN;
        break;
    case VK_PRIOR:
        next -= s.page;
        code = TB_PAGEUP;
        break;
    case VK_NEXT:
        next += s.page;
        code = TB_PAGEDOWN;
        break;
    case VK_HOME:
        next = s.low;
        code = TB_TOP;
        break;
    case VK_END:
        next = s.high;
        code = TB_BOTTOM;
        break;
    default:
        return false;
    }
    setPosition(window, s, next);
    // The release of this key sends TB_ENDTRACK; auto-repeated presses just store the same key
    // again.
    s.keyDown = key;
    scrollParent(window, s, code);
    return true;
}

} // namespace

LRESULT trackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<TrackbarState>());
    auto state = stateOf<TrackbarState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    TrackbarState& s = *state;
    LRESULT result = 0;
    // The shared handler sees each message first; what it reports as handled never reaches the
    // switch below.
    if (commonControlMessage(window, s, message, wParam, lParam, result))
        return result;
    switch (message) {
    case TBM_GETPOS:
        return s.position;
    case TBM_GETRANGEMIN:
        return s.low;
    case TBM_GETRANGEMAX:
        return s.high;
    case TBM_SETPOS:
        // The application's own change is not reported back to the parent, and it is repainted
        // only on request.
        s.position = clampInto(static_cast<int>(lParam), s);
        if (wParam)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case TBM_SETRANGE:
        // Both ends are unsigned 16-bit values here, 0 to 65535. Negative or larger limits need
        // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        setRange(window, s, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)),
                 wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        setRange(window, s, static_cast<int>(lParam), s.high, wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        setRange(window, s, s.low, static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETTICFREQ:
        s.tickFrequency = static_cast<int>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case TBM_SETPAGESIZE: {
        const int previous = s.page;
        s.page = static_cast<int>(lParam);
        s.pageSet = true;
        return previous;
    }
    case TBM_GETPAGESIZE:
        return s.page;
    case TBM_SETLINESIZE: {
        const int previous = s.line;
        s.line = static_cast<int>(lParam);
        return previous;
    }
    case TBM_GETLINESIZE:
        return s.line;
    case TBM_GETTHUMBRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = thumbRect(window, s);
        return 0;
    case TBM_GETCHANNELRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = channelRect(window);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys to the control instead of moving the focus with
        // them.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, TRUE);
        notifyCode(window, s.focused ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; handling it as a press lets fast
    // clicks page every time.
    case WM_LBUTTONDBLCLK:
        pressAt(window, s, pointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        // Stored in every mode, since the page repeat reads it on timer ticks that carry no
        // position.
        s.pointer = pointOf(lParam);
        if (s.mode == TrackbarState::Mode::Thumb) {
            setPosition(window, s, positionAt(window, s, alongOf(window, s.pointer) - s.grabOffset));
            scrollParent(window, s, TB_THUMBTRACK);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.mode != TrackbarState::Mode::None)
            endTracking(window, s, true);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so no button release will arrive and the track has to
        // end here.
        if (s.mode != TrackbarState::Mode::None && reinterpret_cast<HWND>(lParam) != window)
            endTracking(window, s, true);
        return 0;
    case WM_TIMER:
        if (wParam != kRepeatTimer)
            break;
        // Setting the timer again under the same id replaces the long first delay with the short
        // repeat. Once paging stops, the mode stays Page until the release, which still sends
        // TB_ENDTRACK.
        if (s.mode != TrackbarState::Mode::Page || !pageTowardsPointer(window, s))
            KillTimer(window, kRepeatTimer);
        else
            SetTimer(window, kRepeatTimer, kRepeatMs, nullptr);
        return 0;
    case WM_KEYDOWN:
        if (keyAction(window, s, wParam))
            return 0;
        break;
    case WM_KEYUP:
        // Only the key pressed last ends the track, so releasing an earlier one sends nothing.
        if (s.keyDown && wParam == s.keyDown) {
            s.keyDown = 0;
            scrollParent(window, s, TB_ENDTRACK);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, s); });
        return 0;
    case WM_DESTROY:
        KillTimer(window, kRepeatTimer);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
