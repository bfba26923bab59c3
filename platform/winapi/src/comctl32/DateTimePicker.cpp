// "SysDateTimePick32": the value, its format's fields, editing by mouse,
// keys and digits, the DTS_SHOWNONE check box, the range, and the month
// calendar popup of the date styles.

#include "comctl32/DateTime.h"
#include "threads/Calendar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace winapi::detail {

const char16_t* const kDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                      u"Thursday", u"Friday", u"Saturday"};
// Zero-based, while wMonth counts from 1: textOf maps month 1 to index 0 with (1 + 11) % 12.
const char16_t* const kMonthNames[12] = {u"January",   u"February", u"March",    u"April",
                                         u"May",       u"June",     u"July",     u"August",
                                         u"September", u"October",  u"November", u"December"};

// Refuses an invalid date without touching it; otherwise overwrites wDayOfWeek, whatever the
// caller put there. commit relies on this, because it compares whole structures.
bool normaliseDate(SYSTEMTIME& date)
{
    if (!isValidSystemTime(date))
        return false;
    date.wDayOfWeek = static_cast<WORD>(weekday(daysFromCivil(date.wYear, date.wMonth, date.wDay)));
    return true;
}

long long dayNumber(const SYSTEMTIME& date)
{
    return daysFromCivil(date.wYear, date.wMonth, date.wDay);
}

SYSTEMTIME dateOfDay(long long day, const SYSTEMTIME& timeOfDay)
{
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned d = 0;
    civilFromDays(day, year, month, d);
    SYSTEMTIME result = timeOfDay;
    // 1601 to 30827 are the years a SYSTEMTIME may hold; the clamp also keeps the cast to WORD
    // from wrapping.
    result.wYear = static_cast<WORD>(std::clamp<std::int64_t>(year, 1601, 30827));
    result.wMonth = static_cast<WORD>(month);
    result.wDay = static_cast<WORD>(d);
    normaliseDate(result);
    return result;
}

namespace {

constexpr int kButtonWidth = 17;
constexpr int kCheckSize = 13;
constexpr int kPadding = 2;

enum class Kind { Literal, Day, DayName, Month, Year, Hour12, Hour24, Minute, Second, AmPm };

// One piece of a parsed format. A Literal uses `literal` and leaves `letters` at 0; the other
// kinds do the reverse.
struct Field {
    Kind kind = Kind::Literal;
    int letters = 0; // the run's length ("dd": 2)
    std::u16string literal;
};

// What one picker keeps between messages, made at WM_NCCREATE. `value` is stored after
// normaliseDate has been over it, and it stays in place while `checked` is false, so ticking the
// box brings the old date back.
struct PickerState : ControlState {
    SYSTEMTIME value{};
    bool checked = true;
    bool customFormat = false;
    std::vector<Field> fields;
    int selected = -1; // the field being edited
    // Digits typed into the selected field that another digit may still follow; emptied when the
    // number is complete or the selection changes.
    std::u16string typed;
    // GDTR_MIN and GDTR_MAX bits saying which entries of `range` count.
    WPARAM rangeFlags = 0;
    SYSTEMTIME range[2]{};
    // The open month calendar, or null. drop sets it; monthCalendarClosed and WM_DESTROY clear it
    // before they destroy the window.
    HWND popup = nullptr;
};

bool isTime(DWORD style)
{
    return (style & 0x8) != 0;
}

bool hasUpDown(DWORD style)
{
    return (style & DTS_UPDOWN) != 0;
}

// Cuts a date or time format into fields: a run of one format letter is one field, and other
// characters gather in literal fields. "dd/MM" gives Day with 2 letters, Literal "/" and Month
// with 2 letters.
std::vector<Field> parse(const std::u16string& format)
{
    std::vector<Field> fields;
    auto literal = [&](char16_t c) {
        if (fields.empty() || fields.back().kind != Kind::Literal)
            fields.push_back(Field{});
        fields.back().literal.push_back(c);
    };
    for (std::size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        if (c == u'\'') {
            std::size_t end = i + 1;
            if (end < format.size() && format[end] == u'\'') { // '' is a quote
                literal(u'\'');
                i = end + 1;
                continue;
            }
            // A quote left open takes the rest of the format as literal text; `end + 1` then lies
            // past the end and the loop stops.
            while (end < format.size() && format[end] != u'\'')
                literal(format[end++]);
            i = end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        const int n = static_cast<int>(run);
        Field field;
        field.letters = n;
        switch (c) {
        case u'd':
            field.kind = n >= 3 ? Kind::DayName : Kind::Day;
            break;
        case u'M':
            field.kind = Kind::Month;
            break;
        case u'y':
            field.kind = Kind::Year;
            break;
        case u'h':
            field.kind = Kind::Hour12;
            break;
        case u'H':
            field.kind = Kind::Hour24;
            break;
        case u'm':
            field.kind = Kind::Minute;
            break;
        case u's':
            field.kind = Kind::Second;
            break;
        case u't':
            field.kind = Kind::AmPm;
            break;
        default:
            for (std::size_t k = 0; k < run; ++k)
                literal(c);
            i += run;
            continue;
        }
        fields.push_back(field);
        i += run;
    }
    return fields;
}

// Pads with leading zeros and never cuts: number(7, 2) is "07", number(12, 1) is "12".
std::u16string number(int value, int digits)
{
    std::string text = std::to_string(value);
    while (static_cast<int>(text.size()) < digits)
        text.insert(text.begin(), '0');
    return std::u16string(text.begin(), text.end());
}

// Turns one field into the text shown for `t`. layoutOf measures this text and paint draws it, so
// both must keep using it for the click areas to match the picture.
std::u16string textOf(const Field& f, const SYSTEMTIME& t)
{
    switch (f.kind) {
    case Kind::Literal:
        return f.literal;
    case Kind::Day:
        return number(t.wDay, f.letters >= 2 ? 2 : 1);
    case Kind::DayName: {
        const std::u16string name = kDayNames[t.wDayOfWeek % 7];
        return f.letters == 3 ? name.substr(0, 3) : name;
    }
    case Kind::Month:
        if (f.letters >= 3) {
            const std::u16string name = kMonthNames[(t.wMonth + 11) % 12];
            return f.letters == 3 ? name.substr(0, 3) : name;
        }
        return number(t.wMonth, f.letters);
    case Kind::Year:
        // For 2033, "yyy" and longer show 2033, "yy" shows 33 and "y" shows 3.
        if (f.letters >= 3)
            return number(t.wYear, 4);
        return f.letters == 2 ? number(t.wYear % 100, 2) : number(t.wYear % 10, 1);
    case Kind::Hour12:
        // Hours 0 and 12 both read 12, and 13 reads 1.
        return number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, std::min(f.letters, 2));
    case Kind::Hour24:
        return number(t.wHour, std::min(f.letters, 2));
    case Kind::Minute:
        return number(t.wMinute, std::min(f.letters, 2));
    case Kind::Second:
        return number(t.wSecond, std::min(f.letters, 2));
    case Kind::AmPm: {
        const std::u16string mark = t.wHour < 12 ? u"AM" : u"PM";
        return f.letters == 1 ? mark.substr(0, 1) : mark;
    }
    }
    return {};
}

// The locale's short text of a probe value turned back into a format.
std::u16string formatFromProbe(const std::u16string& text, bool time)
{
    struct Token {
        const char16_t* text;
        const char16_t* format;
    };
    // The first match wins, so "November" has to stand before "Nov". Year, month and day of the
    // probe all differ, so a token names one part: "22/11/2033" becomes "dd/MM/yyyy".
    static const Token dateTokens[] = {{u"2033", u"yyyy"}, {u"November", u"MMMM"}, {u"Nov", u"MMM"},
                                       {u"22", u"dd"},     {u"11", u"MM"},         {u"33", u"yy"}};
    // "13" and "01" must be tried before the lone "1", which "13" also begins with. "1:44:55 PM"
    // becomes "h:mm:ss tt".
    static const Token timeTokens[] = {{u"13", u"HH"}, {u"01", u"hh"}, {u"44", u"mm"}, {u"55", u"ss"},
                                       {u"PM", u"tt"}, {u"pm", u"tt"}, {u"1", u"h"}};
    std::u16string format;
    for (std::size_t i = 0; i < text.size();) {
        bool matched = false;
        for (const Token& t : time ? std::vector<Token>(std::begin(timeTokens), std::end(timeTokens))
                                   : std::vector<Token>(std::begin(dateTokens), std::end(dateTokens))) {
            const std::u16string token = t.text;
            if (text.compare(i, token.size(), token) == 0) {
                format += t.format;
                i += token.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const char16_t c = text[i++];
        // A letter that matched no token, such as part of a word, is quoted so that parse does not
        // take it for a format letter.
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'') {
            format += u'\'';
            format += c == u'\'' ? std::u16string(u"''") : std::u16string(1, c);
            format += u'\'';
        } else {
            format += c;
        }
    }
    return format;
}

// Picks the format used when the program sets none. For a time or a short date the locale formats
// a probe value and formatFromProbe reads the pattern back; the long date and the fallbacks for a
// failed call are fixed.
std::u16string defaultFormat(DWORD style)
{
    if (isTime(style)) {
        // Tuesday 22 November 2033, 13:44:55; the third number is the weekday. An hour past noon
        // tells a 24-hour locale ("13") from a 12-hour one ("1" or "01").
        SYSTEMTIME probe{2033, 11, 2, 22, 13, 44, 55, 0};
        char16_t text[64]{};
        if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &probe, nullptr, text, 64) > 0)
            return formatFromProbe(text, true);
        return u"HH:mm:ss";
    }
    if (style & DTS_LONGDATEFORMAT)
        return u"dddd, MMMM d, yyyy";
    SYSTEMTIME probe{2033, 11, 2, 22, 0, 0, 0, 0};
    char16_t text[64]{};
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &probe, nullptr, text, 64) > 0)
        return formatFromProbe(text, false);
    return u"M/d/yyyy";
}

bool editable(const Field& f)
{
    return f.kind != Kind::Literal;
}

// Client rectangles of the picker's parts. `fields` runs parallel to PickerState::fields, literals
// included, so one index serves both.
struct Layout {
    RECT check{};
    RECT button{}; // the drop button or the up-down pair
    std::vector<RECT> fields;
};

// Works out the positions afresh from window size, style, font and current value, since a new
// value can change the text widths. paint and press both call it, so a click lands on what was
// drawn.
Layout layoutOf(HWND window, const PickerState& s)
{
    Layout l;
    RECT client{};
    GetClientRect(window, &client);
    const DWORD style = styleOf(window);
    int x = kPadding;
    if (style & DTS_SHOWNONE) {
        const int top = (client.bottom - kCheckSize) / 2;
        l.check = RECT{x, top, x + kCheckSize, top + kCheckSize};
        // With the check box the text starts at 2 + 13 + 4 = 19 pixels, otherwise at 2.
        x += kCheckSize + 4;
    }
    l.button = RECT{client.right - kButtonWidth, 0, client.right, client.bottom};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    for (const Field& f : s.fields) {
        const std::u16string text = textOf(f, s.value);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        l.fields.push_back(RECT{x, kPadding, x + extent.cx, client.bottom - kPadding});
        x += extent.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return l;
}

// Both limits are included, and a limit whose flag is not set is not looked at.
bool inRange(const PickerState& s, const SYSTEMTIME& t)
{
    auto key = [](const SYSTEMTIME& v) {
        // Milliseconds since 1970-01-01: 01:00:00 on 1970-01-02 gives 86400000 + 3600000 =
        // 90000000.
        return dayNumber(v) * 86400000LL + ((v.wHour * 60LL + v.wMinute) * 60 + v.wSecond) * 1000 +
               v.wMilliseconds;
    };
    if ((s.rangeFlags & GDTR_MIN) && key(t) < key(s.range[0]))
        return false;
    if ((s.rangeFlags & GDTR_MAX) && key(t) > key(s.range[1]))
        return false;
    return true;
}

void notifyChange(HWND window, const PickerState& s)
{
    NMDATETIMECHANGE note{};
    note.dwFlags = s.checked ? static_cast<DWORD>(GDT_VALID) : static_cast<DWORD>(GDT_NONE);
    note.st = s.value;
    notifyParent(window, note.nmhdr, DTN_DATETIMECHANGE);
}

// A user's change: taken when valid and in range, then notified.
void commit(HWND window, PickerState& s, SYSTEMTIME next)
{
    // `next` is a copy, so a refused date leaves the picker as it was, with no repaint and no
    // notification.
    if (!normaliseDate(next) || !inRange(s, next))
        return;
    // SYSTEMTIME is eight WORDs without padding, so comparing bytes compares fields.
    const bool changed = std::memcmp(&next, &s.value, sizeof next) != 0;
    // Stored before the parent is told, so a handler that asks for the value gets the new one.
    s.value = next;
    InvalidateRect(window, nullptr, TRUE);
    if (changed)
        notifyChange(window, s);
}

void setChecked(HWND window, PickerState& s, bool checked)
{
    if (s.checked == checked)
        return;
    s.checked = checked;
    InvalidateRect(window, nullptr, TRUE);
    notifyChange(window, s);
}

// Carries a value over the ends of low..high. For 1..31, 32 gives 1, and 0 gives (0 - 1) % 31 =
// -1, plus 31 = 30, hence 31. Adding span is needed because % keeps the sign of a negative left
// side.
int wrap(int value, int low, int high)
{
    const int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

// Moves the selected field by `delta` and passes the result to commit. The year stops at its ends;
// other numbers wrap inside their field and carry into no other: hour 23 plus 1 is hour 0 of the
// same day.
void step(HWND window, PickerState& s, int delta)
{
    if (s.selected < 0 || !s.checked)
        return;
    SYSTEMTIME t = s.value;
    const int days = static_cast<int>(daysInMonth(t.wYear, t.wMonth));
    switch (s.fields[static_cast<std::size_t>(s.selected)].kind) {
    case Kind::Day:
    case Kind::DayName:
        t.wDay = static_cast<WORD>(wrap(t.wDay + delta, 1, days));
        break;
    case Kind::Month:
        t.wMonth = static_cast<WORD>(wrap(t.wMonth + delta, 1, 12));
        // 31 January stepped to February becomes the 28th or 29th; without this normaliseDate
        // would refuse the date and the step would do nothing.
        t.wDay = static_cast<WORD>(std::min<unsigned>(t.wDay, daysInMonth(t.wYear, t.wMonth)));
        break;
    case Kind::Year:
        t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 30827));
        t.wDay = static_cast<WORD>(std::min<unsigned>(t.wDay, daysInMonth(t.wYear, t.wMonth)));
        break;
    case Kind::Hour12:
    case Kind::Hour24:
        t.wHour = static_cast<WORD>(wrap(t.wHour + delta, 0, 23));
        break;
    case Kind::Minute:
        t.wMinute = static_cast<WORD>(wrap(t.wMinute + delta, 0, 59));
        break;
    case Kind::Second:
        t.wSecond = static_cast<WORD>(wrap(t.wSecond + delta, 0, 59));
        break;
    case Kind::AmPm:
        // Either direction swaps the halves of the day: 9 becomes 21 and 21 becomes 9.
        t.wHour = static_cast<WORD>((t.wHour + 12) % 24);
        break;
    case Kind::Literal:
        return;
    }
    commit(window, s, t);
}

// A digit typed into the selected field.
void type(HWND window, PickerState& s, char16_t digit)
{
    if (s.selected < 0 || !s.checked)
        return;
    const Field& f = s.fields[static_cast<std::size_t>(s.selected)];
    SYSTEMTIME t = s.value;
    const int days = static_cast<int>(daysInMonth(t.wYear, t.wMonth));
    int low = 0;
    int high = 59;
    std::size_t digits = 2;
    switch (f.kind) {
    case Kind::Day:
        low = 1;
        high = days;
        break;
    case Kind::Month:
        low = 1;
        high = 12;
        break;
    case Kind::Year:
        digits = f.letters >= 3 ? 4 : 2;
        break;
    case Kind::Hour12:
        low = 1;
        high = 12;
        break;
    case Kind::Hour24:
        high = 23;
        break;
    case Kind::Minute:
    case Kind::Second:
        break;
    default:
        return;
    }
    // Day, month and time fields commit after each accepted digit: 1 then 2 in the month gives
    // month 1, then 12. A year waits for its full count of digits.
    s.typed.push_back(digit);
    int value = std::stoi(std::string(s.typed.begin(), s.typed.end()));
    if (f.kind == Kind::Year) {
        if (s.typed.size() < digits)
            return;
        s.typed.clear();
        // Two digits below 50 mean 20xx and the others 19xx: 49 is 2049, 50 is 1950.
        t.wYear = static_cast<WORD>(digits == 4 ? value : (value < 50 ? 2000 + value : 1900 + value));
        // Four digits can spell a year below the range, such as 0999; it is dropped and the old
        // year stays.
        if (t.wYear < 1601)
            return;
        t.wDay = static_cast<WORD>(std::min<unsigned>(t.wDay, daysInMonth(t.wYear, t.wMonth)));
        commit(window, s, t);
        return;
    }
    // With "1" pending in the month, a 5 makes 15, above 12, so the 5 starts a new number. A digit
    // out of range by itself, like 0 for a month, is dropped.
    if (value < low || value > high) { // start again from this digit
        s.typed.assign(1, digit);
        value = digit - u'0';
        if (value < low || value > high) {
            s.typed.clear();
            return;
        }
    }
    // The number is complete when no further digit could fit. In a 31-day month a 4 ends the day
    // at once (40 > 31), while a 3 waits, as 30 and 31 are possible.
    if (s.typed.size() >= digits || value * 10 > high)
        s.typed.clear();
    switch (f.kind) {
    case Kind::Day:
        t.wDay = static_cast<WORD>(value);
        break;
    case Kind::Month:
        t.wMonth = static_cast<WORD>(value);
        t.wDay = static_cast<WORD>(std::min<unsigned>(t.wDay, daysInMonth(t.wYear, t.wMonth)));
        break;
    case Kind::Hour12:
        // Keeps the half of the day: 12 gives hour 0 in the morning and 12 in the afternoon, 3
        // gives 3 or 15.
        t.wHour = static_cast<WORD>(value % 12 + (t.wHour >= 12 ? 12 : 0));
        break;
    case Kind::Hour24:
        t.wHour = static_cast<WORD>(value);
        break;
    case Kind::Minute:
        t.wMinute = static_cast<WORD>(value);
        break;
    case Kind::Second:
        t.wSecond = static_cast<WORD>(value);
        break;
    default:
        return;
    }
    commit(window, s, t);
}

void select(HWND window, PickerState& s, int field)
{
    if (field == s.selected)
        return;
    s.selected = field;
    // Pending digits belong to the field they were typed in.
    s.typed.clear();
    InvalidateRect(window, nullptr, TRUE);
}

// Looks for the next editable field in `direction`, skipping literals; at either end the selection
// stays where it is.
void selectNext(HWND window, PickerState& s, int direction)
{
    const int count = static_cast<int>(s.fields.size());
    for (int i = s.selected + direction; i >= 0 && i < count; i += direction)
        if (editable(s.fields[static_cast<std::size_t>(i)])) {
            select(window, s, i);
            return;
        }
    // With nothing selected, going left starts at -2 and finds nothing above, so the search begins
    // again from the far end.
    if (s.selected < 0)
        for (int i = direction > 0 ? 0 : count - 1; i >= 0 && i < count; i += direction)
            if (editable(s.fields[static_cast<std::size_t>(i)])) {
                select(window, s, i);
                return;
            }
}

void applyFormat(HWND window, PickerState& s, const std::u16string& format)
{
    s.fields = parse(format);
    // The index refers to the old field list and may lie outside the new one.
    s.selected = -1;
    s.typed.clear();
    InvalidateRect(window, nullptr, TRUE);
}

void drop(HWND window, PickerState& s)
{
    const DWORD style = styleOf(window);
    if (isTime(style) || hasUpDown(style) || s.popup)
        return;
    notifyCode(window, DTN_DROPDOWN);
    // The parent handles DTN_DROPDOWN before this goes on and may destroy the picker meanwhile, so
    // the state is looked up again first.
    if (!stateOf<PickerState>(window) || s.popup)
        return;
    s.popup = openMonthCalendar(window, s.value);
}

void paint(HWND window, HDC dc, const PickerState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    const bool enabled = IsWindowEnabled(window);
    // Covers the whole client area, which is why WM_ERASEBKGND can skip erasing.
    FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const Layout l = layoutOf(window, s);
    const DWORD style = styleOf(window);
    if (style & DTS_SHOWNONE) {
        RECT box = l.check;
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (s.checked ? DFCS_CHECKED : 0));
    }
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    SetBkMode(dc, TRANSPARENT);
    // A disabled picker and an unticked one both get grey text and no highlight.
    const bool grey = !enabled || !s.checked;
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
        RECT r = l.fields[i];
        const bool highlighted = s.focused && static_cast<int>(i) == s.selected && !grey;
        if (highlighted)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT
                                     : grey      ? COLOR_GRAYTEXT
                                                 : COLOR_WINDOWTEXT));
        const std::u16string text = textOf(s.fields[i], s.value);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    if (hasUpDown(style)) {
        // Split at the same middle line as in press; the two must change together.
        RECT up{l.button.left, l.button.top, l.button.right, (l.button.top + l.button.bottom) / 2};
        RECT down{l.button.left, up.bottom, l.button.right, l.button.bottom};
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        RECT button = l.button;
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (s.popup ? DFCS_PUSHED : 0));
    }
}

void press(HWND window, PickerState& s, POINT p)
{
    // Taking the focus runs WM_SETFOCUS, which selects the first editable field if none is; a
    // click on another field then overrides that choice.
    SetFocus(window);
    const Layout l = layoutOf(window, s);
    const DWORD style = styleOf(window);
    if ((style & DTS_SHOWNONE) && PtInRect(&l.check, p)) {
        setChecked(window, s, !s.checked);
        return;
    }
    if (PtInRect(&l.button, p)) {
        if (hasUpDown(style)) {
            if (s.selected < 0)
                selectNext(window, s, 1);
            step(window, s, p.y < (l.button.top + l.button.bottom) / 2 ? 1 : -1);
        } else {
            drop(window, s);
        }
        return;
    }
    // The height is not compared, so a click above or below the text still selects the field.
    for (std::size_t i = 0; i < l.fields.size(); ++i)
        if (editable(s.fields[i]) && p.x >= l.fields[i].left && p.x < l.fields[i].right) {
            select(window, s, static_cast<int>(i));
            return;
        }
}

} // namespace

// Forgets and destroys the popup, takes the date, then sends DTN_CLOSEUP, so the parent hears of a
// changed date before the close. A null `date` skips the change but still reports the close.
void monthCalendarClosed(HWND picker, const SYSTEMTIME* date)
{
    auto state = stateOf<PickerState>(picker);
    if (!state || !state->popup)
        return;
    HWND popup = state->popup;
    // Cleared before DestroyWindow, so a second call made while the popup goes away returns at the
    // check above.
    state->popup = nullptr;
    DestroyWindow(popup);
    InvalidateRect(picker, nullptr, TRUE);
    if (date) {
        // The calendar supplies year, month and day; the time of day stays the picker's own.
        SYSTEMTIME next = state->value;
        next.wYear = date->wYear;
        next.wMonth = date->wMonth;
        next.wDay = date->wDay;
        // Set before commit, so its notification carries GDT_VALID.
        state->checked = true;
        commit(picker, *state, next);
    }
    // The parent may have destroyed the picker while handling the change notification.
    if (IsWindow(picker))
        notifyCode(picker, DTN_CLOSEUP);
}

// Makes the state at WM_NCCREATE, offers each later message to commonControlMessage first, and
// handles what that leaves in the switch. A case that breaks out of the switch ends in the default
// procedure.
LRESULT dateTimePickerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto made = std::make_shared<PickerState>();
        GetLocalTime(&made->value);
        normaliseDate(made->value);
        setControlState(window, made);
    }
    auto state = stateOf<PickerState>(window);
    // Messages that arrive before WM_NCCREATE find no state and get the default answer.
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    PickerState& s = *state;
    LRESULT result = 0;
    if (commonControlMessage(window, s, message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_CREATE:
        applyFormat(window, s, defaultFormat(styleOf(window)));
        return 0;
    case DTM_GETSYSTEMTIME: {
        auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!out)
            return GDT_ERROR;
        // The caller's structure is left unwritten when the box is unticked.
        if ((styleOf(window) & DTS_SHOWNONE) && !s.checked)
            return GDT_NONE;
        *out = s.value;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        if (static_cast<LRESULT>(wParam) == GDT_NONE) {
            if (!(styleOf(window) & DTS_SHOWNONE))
                return FALSE;
            s.checked = false;
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (static_cast<LRESULT>(wParam) != GDT_VALID || !in)
            return FALSE;
        SYSTEMTIME next = *in;
        if (!normaliseDate(next))
            return FALSE;
        // A value set by the program sends no DTN_DATETIMECHANGE; that is kept for changes made
        // through commit and setChecked.
        s.value = next;
        s.checked = true;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case DTM_SETFORMATW: {
        const auto* format = reinterpret_cast<LPCWSTR>(lParam);
        s.customFormat = format != nullptr;
        // A null format brings back the default for the window's style.
        applyFormat(window, s, format ? std::u16string(format) : defaultFormat(styleOf(window)));
        return TRUE;
    }
    case DTM_SETRANGE: {
        const auto* limits = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (wParam & (GDTR_MIN | GDTR_MAX)) {
            if (!limits)
                return FALSE;
            // Both limits are checked on copies before either is stored, so a bad one leaves the
            // old range in force. An entry whose flag is not given may hold anything.
            for (int i = 0; i < 2; ++i) {
                SYSTEMTIME v = limits[i];
                if ((wParam & (i == 0 ? GDTR_MIN : GDTR_MAX)) && !normaliseDate(v))
                    return FALSE;
            }
            s.range[0] = limits[0];
            s.range[1] = limits[1];
        }
        // With neither flag given, the range is lifted.
        s.rangeFlags = wParam & (GDTR_MIN | GDTR_MAX);
        return TRUE;
    }
    case DTM_GETRANGE:
        if (auto* limits = reinterpret_cast<SYSTEMTIME*>(lParam)) {
            limits[0] = (s.rangeFlags & GDTR_MIN) ? s.range[0] : SYSTEMTIME{};
            limits[1] = (s.rangeFlags & GDTR_MAX) ? s.range[1] : SYSTEMTIME{};
        }
        return static_cast<LRESULT>(s.rangeFlags);
    case DTM_GETMONTHCAL:
        return reinterpret_cast<LRESULT>(s.popup);
    case WM_GETDLGCODE:
        // Asks a dialog to leave arrow keys and characters to the picker, which needs them to
        // move, step and type.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        s.focused = true;
        if (s.selected < 0)
            selectNext(window, s, 1);
        InvalidateRect(window, nullptr, TRUE);
        notifyCode(window, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        s.typed.clear();
        InvalidateRect(window, nullptr, TRUE);
        notifyCode(window, NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        press(window, s, pointOf(lParam));
        return 0;
    case WM_KEYDOWN:
        // An open calendar gets the key first; what it does not use goes on to the fields.
        if (s.popup && monthCalendarKey(s.popup, wParam))
            return 0;
        switch (wParam) {
        case VK_LEFT:
            selectNext(window, s, -1);
            return 0;
        case VK_RIGHT:
            selectNext(window, s, 1);
            return 0;
        case VK_UP:
            step(window, s, 1);
            return 0;
        case VK_DOWN:
            if (GetKeyState(VK_MENU) < 0)
                drop(window, s);
            else
                step(window, s, -1);
            return 0;
        case VK_F4:
            drop(window, s);
            return 0;
        default:
            break;
        }
        break;
    case WM_SYSKEYDOWN:
        // Down pressed with Alt held normally arrives here and not as WM_KEYDOWN.
        if (wParam == static_cast<WPARAM>(VK_DOWN)) {
            drop(window, s);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam >= u'0' && wParam <= u'9') {
            type(window, s, static_cast<char16_t>(wParam));
            return 0;
        }
        if (wParam == u' ' && (styleOf(window) & DTS_SHOWNONE)) {
            setChecked(window, s, !s.checked);
            return 0;
        }
        break;
    case WM_DESTROY:
        if (s.popup) {
            HWND popup = s.popup;
            // With `popup` already null, monthCalendarClosed does nothing if it is called while
            // the window goes away.
            s.popup = nullptr;
            DestroyWindow(popup);
        }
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
