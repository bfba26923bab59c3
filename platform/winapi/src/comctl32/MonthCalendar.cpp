// The date-time picker's month calendar popup: a month with its title and
// arrows, the weekdays from Monday and six weeks, today framed; it holds
// the capture, so a press outside closes it.

#include "comctl32/DateTime.h"
#include "threads/Calendar.h"

#include <string>

namespace winapi::detail {

namespace {

// Shows a popup with one month as a grid of 42 days and turns clicks and keys into a date for the
// picker. openMonthCalendar creates the window, fills its state and takes the mouse capture;
// afterwards monthCalendarProcedure handles painting and clicks, while keys arrive through
// monthCalendarKey. Both report through monthCalendarClosed, with a date when one was picked and
// null when the popup is dismissed. Painting and clicking derive the days from the same
// firstCellDay and cellRect, so a click gets the day drawn there.
constexpr int kArrowWidth = 20;

struct CalendarState : ControlState {
    HWND picker = nullptr;
    SYSTEMTIME chosen{}; // the date shown selected, with the picker's time of day
    // The month on view, with month from 1 to 12. The arrows change it without touching chosen, so
    // paging does not alter the choice.
    int year = 2000;
    int month = 1;
    SYSTEMTIME today{};
};

// The first cell's day number: the Monday on or before the 1st.
long long firstCellDay(const CalendarState& s)
{
    const long long first = daysFromCivil(s.year, static_cast<unsigned>(s.month), 1);
    // Turns a week counted from Sunday into days since Monday: a 1st on Wednesday gives (3 + 6) %
    // 7 = 2, so the grid starts two days earlier, and one on Sunday gives 6.
    const long long monday = (static_cast<long long>(weekday(first)) + 6) % 7;
    return first - monday;
}

// Cells count row by row from the top left: index 9 is row 1, column 2, the second week's
// Wednesday.
RECT cellRect(int index)
{
    const int row = index / 7;
    const int column = index % 7;
    const int left = MONTHCAL_MARGIN + column * MONTHCAL_CELL_WIDTH;
    const int top =
        MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT + MONTHCAL_WEEKDAY_HEIGHT + row * MONTHCAL_CELL_HEIGHT;
    return RECT{left, top, left + MONTHCAL_CELL_WIDTH, top + MONTHCAL_CELL_HEIGHT};
}

RECT previousArrow()
{
    return RECT{MONTHCAL_MARGIN, MONTHCAL_MARGIN, MONTHCAL_MARGIN + kArrowWidth,
                MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT};
}

RECT nextArrow()
{
    const int right = MONTHCAL_MARGIN + 7 * MONTHCAL_CELL_WIDTH;
    return RECT{right - kArrowWidth, MONTHCAL_MARGIN, right, MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT};
}

void showMonth(HWND window, CalendarState& s, int delta)
{
    // Counting in months lets the year carry by itself: January 2000 is 24000, one less is 23999,
    // which gives year 1999 and month 12.
    int index = s.year * 12 + (s.month - 1) + delta;
    // January 1601 to December 30827, the years a SYSTEMTIME can hold.
    index = std::clamp(index, 1601 * 12, 30827 * 12 + 11);
    s.year = index / 12;
    s.month = index % 12 + 1;
    InvalidateRect(window, nullptr, TRUE);
}

void paint(HWND window, HDC dc, const CalendarState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT previous = previousArrow();
    RECT next = nextArrow();
    DrawFrameControl(dc, &previous, DFC_SCROLL, DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &next, DFC_SCROLL, DFCS_SCROLLRIGHT);
    std::u16string title = kMonthNames[s.month - 1];
    title += u" ";
    for (char c : std::to_string(s.year))
        title.push_back(static_cast<char16_t>(c));
    RECT titleRect{previous.right, previous.top, next.left, previous.bottom};
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    for (int d = 0; d < 7; ++d) {
        // The names start with Sunday and the columns with Monday, hence the shift by one; two
        // letters are shown.
        const std::u16string name(kDayNames[(d + 1) % 7], 2);
        RECT r{MONTHCAL_MARGIN + d * MONTHCAL_CELL_WIDTH, MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT,
               MONTHCAL_MARGIN + (d + 1) * MONTHCAL_CELL_WIDTH,
               MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT + MONTHCAL_WEEKDAY_HEIGHT - 1};
        DrawTextW(dc, name.c_str(), 2, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    // Lies in the last pixel row of the weekday strip, which the name rectangles above leave free.
    RECT line{MONTHCAL_MARGIN, MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT + MONTHCAL_WEEKDAY_HEIGHT - 1,
              MONTHCAL_MARGIN + 7 * MONTHCAL_CELL_WIDTH,
              MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT + MONTHCAL_WEEKDAY_HEIGHT};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    const long long first = firstCellDay(s);
    const long long chosen = dayNumber(s.chosen);
    const long long today = dayNumber(s.today);
    for (int i = 0; i < 42; ++i) {
        const long long day = first + i;
        std::int64_t y = 0;
        unsigned m = 0;
        unsigned d = 0;
        civilFromDays(day, y, m, d);
        RECT r = cellRect(i);
        // Days of the neighbouring months fill up the grid in grey; they can be picked like the
        // others.
        COLORREF text =
            static_cast<int>(m) == s.month ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        if (day == chosen) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (day == today)
            FrameRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        const std::string number = std::to_string(d);
        const std::u16string label(number.begin(), number.end());
        SetTextColor(dc, text);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

void press(HWND window, CalendarState& s, POINT p)
{
    RECT client{};
    GetClientRect(window, &client);
    // The popup holds the capture, so presses outside it arrive here too, with coordinates beyond
    // the client area. They close it without a date.
    if (!PtInRect(&client, p)) {
        monthCalendarClosed(s.picker, nullptr);
        return;
    }
    RECT previous = previousArrow();
    RECT next = nextArrow();
    if (PtInRect(&previous, p)) {
        showMonth(window, s, -1);
        return;
    }
    if (PtInRect(&next, p)) {
        showMonth(window, s, 1);
        return;
    }
    // A press on the title or the weekday names matches no cell and leaves the popup open.
    for (int i = 0; i < 42; ++i) {
        const RECT r = cellRect(i);
        if (PtInRect(&r, p)) {
            // Passes the old choice along so that the picker's time of day carries over to the new
            // date.
            const SYSTEMTIME date = dateOfDay(firstCellDay(s) + i, s.chosen);
            monthCalendarClosed(s.picker, &date);
            return;
        }
    }
}

} // namespace

HWND openMonthCalendar(HWND picker, const SYSTEMTIME& date)
{
    RECT bounds{};
    GetWindowRect(picker, &bounds);
    RECT size{0, 0, 2 * MONTHCAL_MARGIN + 7 * MONTHCAL_CELL_WIDTH,
              2 * MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT + MONTHCAL_WEEKDAY_HEIGHT +
                  6 * MONTHCAL_CELL_HEIGHT};
    // The size so far is the client area; this adds the border. It moves left and top below zero,
    // so the window's size is taken as a difference of edges.
    AdjustWindowRectEx(&size, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    HWND owner = GetAncestor(picker, GA_ROOT);
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, MONTHCAL_CLASSW, u"", WS_POPUP | WS_BORDER,
                                 bounds.left, bounds.bottom, size.right - size.left, size.bottom - size.top,
                                 owner, nullptr, nullptr, nullptr);
    if (!popup)
        return nullptr;
    // The state was created during WM_NCCREATE, and the popup is still hidden, so it is filled
    // before the first paint.
    if (auto state = stateOf<CalendarState>(popup)) {
        state->picker = picker;
        state->chosen = date;
        state->year = date.wYear;
        state->month = date.wMonth;
        GetLocalTime(&state->today);
        state->font = reinterpret_cast<HFONT>(SendMessageW(picker, WM_GETFONT, 0, 0));
    }
    // Shown without activation, so the keyboard focus stays where it was.
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    return popup;
}

// Returns true when the popup used the key, so the caller can handle the others itself.
bool monthCalendarKey(HWND popup, WPARAM key)
{
    auto state = stateOf<CalendarState>(popup);
    if (!state)
        return false;
    CalendarState& s = *state;
    int step = 0;
    switch (key) {
    case VK_ESCAPE:
        monthCalendarClosed(s.picker, nullptr);
        return true;
    case VK_RETURN: {
        const SYSTEMTIME date = s.chosen;
        monthCalendarClosed(s.picker, &date);
        return true;
    }
    case VK_LEFT:
        step = -1;
        break;
    case VK_RIGHT:
        step = 1;
        break;
    case VK_UP:
        step = -7;
        break;
    case VK_DOWN:
        step = 7;
        break;
    default:
        return false;
    }
    // Stepping by day number crosses month ends without special cases: 31 January and one step
    // right is 1 February. The month on view then follows the choice.
    s.chosen = dateOfDay(dayNumber(s.chosen) + step, s.chosen);
    s.year = s.chosen.wYear;
    s.month = s.chosen.wMonth;
    InvalidateRect(popup, nullptr, TRUE);
    return true;
}

LRESULT monthCalendarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state has to exist before other messages need it; those arriving earlier get the default
    // handling.
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<CalendarState>());
    auto state = stateOf<CalendarState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    CalendarState& s = *state;
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click must not activate the popup, or the focus would leave the picker.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        press(window, s, pointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window dismisses the popup. A hidden popup or a destroyed
        // picker has nothing left to report.
        if (reinterpret_cast<HWND>(lParam) != window && IsWindow(s.picker) && IsWindowVisible(window))
            monthCalendarClosed(s.picker, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // paint fills the whole client area itself, so erasing first would only flicker.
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
