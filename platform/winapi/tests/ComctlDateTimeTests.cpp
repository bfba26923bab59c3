/*
 * Drives the date and time picker with messages, keys and clicks, and checks both its value and
 * the notifications its parent receives. The fixture creates the picker, then hooks onNotify to
 * collect the date changes; value() reads the date back through DTM_GETSYSTEMTIME. Most tests call
 * make() first, and those that step through fields then call focusWithFormat(), which fixes the
 * field order the arrow keys follow. Input is queued, so test::pump() has to run before results
 * are checked.
 */
#include "ComctlTests.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace comctltest;

namespace {

// The last day of a long month makes a step to a shorter month, or past the month's end, show how
// the day is corrected.
constexpr SYSTEMTIME kJan31{2024, 1, 3, 31, 9, 30, 0, 0};

class DateTimePicker : public ComctlTest {
protected:
    // Sets the value before the handler is hooked, then pumps and clears, so that the records
    // begin with the test's own actions.
    HWND make(DWORD style = DTS_SHORTDATEFORMAT, const SYSTEMTIME& value = kJan31)
    {
        picker = control(DATETIMEPICK_CLASSW, WS_BORDER | style, RECT{20, 20, 240, 44});
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&value));
        onNotify = [this](NMHDR* header, LRESULT& result) {
            if (header->code == DTN_DATETIMECHANGE) {
                // Copied, because the header belongs to the sender and need not outlive the
                // notification.
                const auto* note = reinterpret_cast<const NMDATETIMECHANGE*>(header);
                changes.push_back(*note);
            }
            (void)result;
            return false;
        };
        test::pump();
        clear();
        return picker;
    }
    // Expects a date to be set. Tests of the empty state send DTM_GETSYSTEMTIME themselves, since
    // GDT_NONE would fail here.
    SYSTEMTIME value()
    {
        SYSTEMTIME t{};
        EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
        return t;
    }
    // Focused on the first field of a custom format.
    void focusWithFormat(const char16_t* format)
    {
        SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format));
        SetFocus(picker);
        test::pump();
        // Drops whatever the format and the focus change caused, so that later counts cover the
        // test's keys alone.
        clear();
        changes.clear();
    }

    // The DTN_ notifications, in order.
    std::vector<UINT> pickerCodes() const
    {
        std::vector<UINT> out;
        for (UINT code : codes())
            if (code == DTN_DROPDOWN || code == DTN_CLOSEUP || code == DTN_DATETIMECHANGE)
                out.push_back(code);
        return out;
    }

    HWND picker = nullptr;
    // Copies of the DTN_DATETIMECHANGE notes, in order of arrival.
    std::vector<NMDATETIMECHANGE> changes;
};

// Compares the date alone; weekday and time are left to the caller.
void expectDate(const SYSTEMTIME& t, int year, int month, int day)
{
    EXPECT_EQ(t.wYear, year);
    EXPECT_EQ(t.wMonth, month);
    EXPECT_EQ(t.wDay, day);
}

} // namespace

TEST_F(DateTimePicker, MessagesSetAndValidateWithoutNotifying)
{
    make();
    expectDate(value(), 2024, 1, 31);
    EXPECT_TRUE(notes.empty());
    // One fault apiece: month 13, 29 February in a common year, hour 24, minute 60, month 0 and
    // day 0. A refused value must leave the old one in place.
    const SYSTEMTIME bad[] = {{2024, 13, 0, 1, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0},
                              {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 1, 0, 60, 0, 0},
                              {2024, 0, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0}};
    for (const SYSTEMTIME& t : bad)
        EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
    expectDate(value(), 2024, 1, 31);
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0)); // needs DTS_SHOWNONE
    EXPECT_EQ(value().wDayOfWeek, 3);                                   // a Wednesday

    HWND none = control(DATETIMEPICK_CLASSW, DTS_SHOWNONE, RECT{20, 60, 240, 84}, 101);
    EXPECT_TRUE(SendMessageW(none, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    SYSTEMTIME t{};
    EXPECT_EQ(SendMessageW(none, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_NONE);
    EXPECT_TRUE(notes.empty());
}

TEST_F(DateTimePicker, FieldsStepWrapAndClamp)
{
    make();
    focusWithFormat(u"dd'.'MM'.'yyyy");
    test::key(VK_UP); // the day wraps within January
    test::pump();
    expectDate(value(), 2024, 1, 1);
    // One key press gives one notification, already carrying the new date.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].dwFlags, static_cast<DWORD>(GDT_VALID));
    expectDate(changes[0].st, 2024, 1, 1);

    // Setting the value leaves the keyboard on the day field, so one Right reaches the month.
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&kJan31));
    test::key(VK_RIGHT);
    test::key(VK_UP); // the month: February keeps the day within it
    test::pump();
    expectDate(value(), 2024, 2, 29);
    test::key(VK_RIGHT);
    test::key(VK_UP); // 2025 has no 29 February
    test::pump();
    expectDate(value(), 2025, 2, 28);

    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&kJan31));
    // The keyboard is still on the year, so two Lefts lead back to the day.
    test::key(VK_LEFT);
    test::key(VK_LEFT);
    test::typeText(u"15");
    test::pump();
    expectDate(value(), 2024, 1, 15);
    test::key(VK_RIGHT);
    test::key(VK_RIGHT);
    // Four digits fill the year; the day and month typed or set before stay as they are.
    test::typeText(u"1999");
    test::pump();
    expectDate(value(), 1999, 1, 15);
}

TEST_F(DateTimePicker, TimeFieldsWrap)
{
    const SYSTEMTIME late{2024, 5, 0, 6, 23, 59, 58, 250};
    make(DTS_TIMEFORMAT, late);
    focusWithFormat(u"HH':'mm':'ss");
    // 23 wraps to 0 without carrying into the date.
    test::key(VK_UP);
    test::pump();
    SYSTEMTIME t = value();
    EXPECT_EQ(t.wHour, 0);
    expectDate(t, 2024, 5, 6); // the date stays
    EXPECT_EQ(t.wMilliseconds, 250);
    // The minute goes from 59 to 0, then two steps take the second from 58 through 59 to 0. With
    // the hour that makes four changes; moving between fields adds none.
    test::key(VK_RIGHT);
    test::key(VK_UP);
    test::key(VK_RIGHT);
    test::key(VK_UP);
    test::key(VK_UP);
    test::pump();
    t = value();
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(DateTimePicker, TheShowNoneCheckBoxTogglesWithSpace)
{
    make(DTS_SHOWNONE);
    SetFocus(picker);
    // No arrow key comes first: with the focus just set, Space already acts on the check box.
    test::key(VK_SPACE);
    test::pump();
    SYSTEMTIME t{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_NONE);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].dwFlags, static_cast<DWORD>(GDT_NONE));
    test::key(VK_SPACE);
    test::pump();
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
}

TEST_F(DateTimePicker, ThePopupsDayClickSetsTheDateAndCloses)
{
    make();
    RECT client = clientRect(picker);
    // Five pixels in from the right edge, at half height, hits the drop-down button.
    test::click(test::clientPoint(picker, client.right - 5, client.bottom / 2));
    test::pump();
    HWND popup = reinterpret_cast<HWND>(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsWindowVisible(popup));
    // January 2024 begins on a Monday: the 20th is the sixth cell of the third week.
    const int x = MONTHCAL_MARGIN + 5 * MONTHCAL_CELL_WIDTH + MONTHCAL_CELL_WIDTH / 2;
    // Skips the title and the weekday row. Counting from 0, day 20 is cell 19 = 2 * 7 + 5, so row
    // 2 and column 5; the added halves aim at the middle of the cell.
    const int y = MONTHCAL_MARGIN + MONTHCAL_TITLE_HEIGHT + MONTHCAL_WEEKDAY_HEIGHT +
                  2 * MONTHCAL_CELL_HEIGHT + MONTHCAL_CELL_HEIGHT / 2;
    test::click(test::clientPoint(popup, x, y));
    test::pump();
    // Closing destroys the popup rather than hiding it. The change is reported before the
    // close-up.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(pickerCodes(), (std::vector<UINT>{DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}));
    ASSERT_EQ(changes.size(), 1u);
    expectDate(changes[0].st, 2024, 1, 20);
    expectDate(value(), 2024, 1, 20);

    // Escape closes it unchanged.
    clear();
    changes.clear();
    test::key(VK_F4);
    test::pump();
    ASSERT_NE(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
    test::key(VK_ESCAPE);
    test::pump();
    EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
    // No DTN_DATETIMECHANGE between the two: cancelling is not a change.
    EXPECT_EQ(pickerCodes(), (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}));
    expectDate(value(), 2024, 1, 20);
}

TEST_F(DateTimePicker, StartsAtTheLocalTimeAndHonoursTheRange)
{
    const SYSTEMTIME noon{2030, 6, 0, 15, 12, 0, 0, 0};
    test::setWallTime(&noon);
    SYSTEMTIME local{};
    // The expected date comes from GetLocalTime rather than from noon, so the check does not
    // depend on the time zone.
    GetLocalTime(&local);
    HWND fresh = control(DATETIMEPICK_CLASSW, 0, RECT{20, 60, 240, 84}, 102);
    SYSTEMTIME t{};
    SendMessageW(fresh, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
    expectDate(t, local.wYear, local.wMonth, local.wDay);

    make();
    // The start value, 31 January 9:30, lies inside these limits, so setting the range does not
    // have to move it.
    SYSTEMTIME limits[2] = {{2024, 1, 0, 10, 0, 0, 0, 0}, {2024, 1, 0, 31, 23, 59, 59, 0}};
    EXPECT_TRUE(SendMessageW(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(limits)));
    SYSTEMTIME back[2]{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(back)),
              static_cast<LRESULT>(GDTR_MIN | GDTR_MAX));
    EXPECT_EQ(back[0].wDay, 10);
    focusWithFormat(u"d MMMM yyyy");
    test::key(VK_UP); // 31 -> 1 lies below the minimum
    test::pump();
    expectDate(value(), 2024, 1, 31);
    // A step refused by the range sends no notification either.
    EXPECT_TRUE(changes.empty());
}
