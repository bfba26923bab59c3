// "msctls_progress32": range, position, step, colours and the marquee.

#include "comctl32/Common.h"

#include <algorithm>
#include <cstdint>

namespace winapi::detail {

namespace {

// Runs the progress bar's window procedure and its painting. WM_NCCREATE attaches a ProgressState
// to the window; later messages look that state up, change it and invalidate the window, and the
// drawing itself waits for WM_PAINT. Position changes go through moveTo and range changes through
// setRange, which together keep the position inside the range. The marquee runs on a window timer
// that advances an offset, which paint then uses in place of the position.
constexpr UINT_PTR kMarqueeTimer = 1;
constexpr UINT kMarqueeDefaultMs = 30;

// low <= position <= high holds between messages, and both clamping and painting rely on it.
struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
    bool marquee = false;
    int marqueeOffset = 0; // pixels from the inner left (or bottom)
};

// Takes 64 bits so that callers can add a delta to an int position without overflow before the
// clamp. std::clamp needs low <= high, which setRange ensures by swapping.
int clampInto(std::int64_t value, const ProgressState& s)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, s.low, s.high));
}

void setRange(ProgressState& s, int low, int high)
{
    if (high < low)
        std::swap(low, high);
    s.low = low;
    s.high = high;
    // Must follow the new bounds: with position 80, a change to 0..50 pulls it down to 50.
    s.position = clampInto(s.position, s);
}

RECT innerRect(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    InflateRect(&r, -1, -1);
    return r;
}

void paint(HWND window, HDC dc, const ProgressState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
    const RECT inner = innerRect(window);
    const COLORREF back = s.background == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s.background;
    const COLORREF bar = s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar;
    HBRUSH backBrush = CreateSolidBrush(back);
    HBRUSH barBrush = CreateSolidBrush(bar);
    FillRect(dc, &inner, backBrush);
    const bool vertical = (styleOf(window) & PBS_VERTICAL) != 0;
    const int extent = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    int from = 0;
    int to = 0;
    if ((styleOf(window) & PBS_MARQUEE) && s.marquee) {
        from = s.marqueeOffset;
        // The moving block is a fifth of the extent, cut off at the far end: extent 100 and offset
        // 95 give 95..100.
        to = std::min(extent, from + std::max(1, extent / 5));
    } else if (s.high > s.low) {
        // The product is widened to 64 bits before the division: range 0..100, position 25 and
        // extent 198 fill 49 pixels. An empty range skips this branch, which avoids dividing by
        // zero.
        to = static_cast<int>(static_cast<std::int64_t>(s.position - s.low) * extent / (s.high - s.low));
    }
    if (to > from) {
        RECT filled = inner;
        // Vertical bars grow upward, so from and to count from the bottom edge.
        if (vertical) {
            filled.bottom = inner.bottom - from;
            filled.top = inner.bottom - to;
        } else {
            filled.left = inner.left + from;
            filled.right = inner.left + to;
        }
        FillRect(dc, &filled, barBrush);
    }
    DeleteObject(backBrush);
    DeleteObject(barBrush);
}

// Sets the position and repaints; the previous one.
LRESULT moveTo(HWND window, ProgressState& s, std::int64_t position)
{
    const int previous = s.position;
    s.position = clampInto(position, s);
    if (s.position != previous)
        InvalidateRect(window, nullptr, FALSE);
    return previous;
}

} // namespace

LRESULT progressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<ProgressState>());
    auto state = stateOf<ProgressState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    ProgressState& s = *state;
    LRESULT result = 0;
    if (commonControlMessage(window, s, message, wParam, lParam, result))
        return result;
    switch (message) {
    case PBM_SETRANGE: {
        // The reply has room for 16 bits of each bound, so an old high of 70000 comes back as
        // 4464; PBM_GETRANGE gives full values.
        const LRESULT previous = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
        setRange(s, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        InvalidateRect(window, nullptr, FALSE);
        return previous;
    }
    case PBM_SETRANGE32: {
        const LRESULT previous = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
        setRange(s, static_cast<int>(wParam), static_cast<int>(lParam));
        InvalidateRect(window, nullptr, FALSE);
        return previous;
    }
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
            range->iLow = s.low;
            range->iHigh = s.high;
        }
        return wParam ? s.low : s.high;
    case PBM_SETPOS:
        return moveTo(window, s, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return moveTo(window, s, static_cast<std::int64_t>(s.position) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return s.position;
    case PBM_SETSTEP: {
        const int previous = s.step;
        s.step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        // Stepping past an end wraps by the overshoot: in 0..100, 95 with step 10 gives 5, and 5
        // with step -10 gives 95. A step larger than the range can still land outside, and moveTo
        // clamps that.
        std::int64_t next = static_cast<std::int64_t>(s.position) + s.step;
        if (next > s.high)
            next = s.low + (next - s.high);
        else if (next < s.low)
            next = s.high - (s.low - next);
        return moveTo(window, s, next);
    }
    case PBM_SETBARCOLOR: {
        const COLORREF previous = s.bar;
        s.bar = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, FALSE);
        return previous;
    }
    case PBM_SETBKCOLOR: {
        const COLORREF previous = s.background;
        s.background = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, FALSE);
        return previous;
    }
    case PBM_SETMARQUEE:
        s.marquee = wParam != 0;
        s.marqueeOffset = 0;
        // Setting a timer under the same id replaces the running one, so a repeated start changes
        // the interval without adding a second timer.
        if (s.marquee)
            SetTimer(window, kMarqueeTimer, lParam ? static_cast<UINT>(lParam) : kMarqueeDefaultMs, nullptr);
        else
            KillTimer(window, kMarqueeTimer);
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    case WM_TIMER:
        if (wParam != kMarqueeTimer)
            break;
        {
            const RECT inner = innerRect(window);
            const int extent =
                (styleOf(window) & PBS_VERTICAL) ? inner.bottom - inner.top : inner.right - inner.left;
            // Wraps at the extent, so 99 of 100 moves to 2. A window too small to have an inner
            // area must not reach the modulo.
            s.marqueeOffset = extent > 0 ? (s.marqueeOffset + 3) % extent : 0;
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        // paint covers the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, s); });
        return 0;
    case WM_DESTROY:
        KillTimer(window, kMarqueeTimer);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
