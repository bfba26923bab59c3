/*
 * Checks the Win32 cores of the progress bar, slider and date-time picker by the window messages
 * they send and answer. A test sets values on a portable control, adds it to the fixture's top
 * window so that the native window comes into being, and compares the messages a spy recorded with
 * expected numbers. The way back runs through scroll and notify, which send the top window what a
 * control would send its parent; values, listeners and callbacks are compared after that. A spy on
 * a window class must exist before the control is added, or it misses the creation messages.
 */
#include "ValueControlsFixture.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/CTabView.h"
#include "orvo/gui/CValueControls.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreDateTimePicker.h"
#include "orvo/gui/win32/CCoreProgressBar.h"
#include "orvo/gui/win32/CCoreSliderBar.h"
#include "orvo/gui/win32/CCoreTabView.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/comctl32.h"
#include "winapi/gdi32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace valuetest;

// Creation fails here in three ways: for a progress bar with no parent, for a window of another
// class, and when the native call is refused. The first two must end in a failed cast before a
// native window is made, which the empty spy shows.
TEST_F(ValueControls, CreationNeedsAWin32ParentAndAWindow)
{
    auto* factory =
        dynamicCast<gui::ICoreProgressBarFactory>(system->findFactory(gui::factory::kCoreProgressBar).get());
    P<gui::CProgressBar> orphan = createObject<gui::CProgressBar>();
    auto spy = wa::test::MessageSpy::ofClass(wa::PROGRESS_CLASSW);
    EXPECT_THROW(factory->create(orphan.get(), nullptr, false), CCastError);
    // A window that is no progress bar.
    P<CTestWindow> plain = add(createObject<CTestWindow>());
    EXPECT_THROW(factory->create(plain.get(), nullptr, false), CCastError);
    EXPECT_TRUE(spy.records().empty());

    // A refused creation raises instead of wrapping a null handle.
    wa::test::failCall("CreateWindowExW", wa::TRACKBAR_CLASSW, wa::ERROR_NOT_ENOUGH_MEMORY);
    P<gui::CSliderBar> slider = createObject<gui::CSliderBar>();
    slider->setBounds({0, 0, 100, 30});
    try {
        top->addChild(slider.get(), nullptr);
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(std::string(error.what()), "Error creating window.");
    }
    EXPECT_FALSE(slider->hasCoreWindow());
}

// ---- Progress bar ----

// Makes its core window without telling it the value, as the bare core does.
class BareProgressBar : public gui::CProgressBar {
protected:
    // Fetches the factory through the window system, so the control has to be linked before this
    // runs. It stops after attaching the core and forwards no value.
    void makeCoreWindow() override
    {
        P<IBase> factory = getWindowSystem()->getCoreWindowFactory(gui::factory::kCoreProgressBar);
        P<gui::ICoreProgressBar> made =
            checkedCast<gui::ICoreProgressBarFactory>(factory.get())->create(this, nullptr, false);
        setCoreWindow(made.get());
    }
};

// The range stays 0 to 65535 and the position is value / maximum * 65535, rounded. 50 of 100 gives
// 32767.5 and so 32768; -5 of 100 gives -3276.75 and so -3277. Ratios above 1 are cut to 65535,
// while a zero maximum or a NaN on either side gives 0.
TEST_F(ValueControls, ProgressBarMapsValueAndMaximumOntoTheFixedRange)
{
    auto spy = wa::test::MessageSpy::ofClass(wa::PROGRESS_CLASSW);
    P<BareProgressBar> bar = createObject<BareProgressBar>();
    bar->setValue(50);
    add(bar);
    wa::HWND handle = handleOf(bar.get());
    ASSERT_TRUE(handle);
    auto ranges = spy.recordsOf(wa::PBM_SETRANGE);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].lParam, wa::MAKELPARAM(0, 65535));
    EXPECT_TRUE(spy.recordsOf(wa::PBM_SETPOS).empty());
    EXPECT_TRUE(wa::GetWindowLongW(handle, wa::GWL_EXSTYLE) & static_cast<wa::LONG>(wa::WS_EX_COMPOSITED));

    struct Case {
        double value;
        double maximum;
        long long position;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the last case 1e300 / 1e-300 overflows a double to infinity, which must still end at
    // 65535.
    const Case cases[] = {{50, 100, 32768}, {100, 100, 65535}, {120, 100, 65535}, {7, 0, 0},
                          {-5, 100, -3277}, {nan, 100, 0},     {5, nan, 0},       {1e300, 1e-300, 65535}};
    for (const Case& c : cases) {
        // The maximum goes first and the spy is cleared after it, so the one PBM_SETPOS counted
        // belongs to setValue.
        bar->setMaximum(c.maximum);
        spy.clear();
        bar->setValue(c.value);
        auto sets = spy.recordsOf(wa::PBM_SETPOS);
        ASSERT_EQ(sets.size(), 1u) << c.value << " of " << c.maximum;
        EXPECT_EQ(static_cast<long long>(static_cast<wa::INT_PTR>(sets[0].wParam)), c.position)
            << c.value << " of " << c.maximum;
    }
    // The last case left the maximum at 1e-300. With 100 again, -5 is sent as a negative position
    // and the control itself clamps it, so it reads back 0.
    bar->setMaximum(100);
    bar->setValue(-5);
    EXPECT_EQ(wa::SendMessageW(handle, wa::PBM_GETPOS, 0, 0), 0);
}

// The height hint is the line count times the text height of the control's font: 1.5 * 16 = 24.
// Arguments 0 and 1 both give it with width 0, and 2 gives -1 for both sizes.
TEST_F(ValueControls, ProgressBarHintsFollowTheFontsTextHeight)
{
    P<gui::CProgressBar> bar = add(createObject<gui::CProgressBar>());
    wa::HFONT handle = wa::CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Sans");
    P<gui::IFont> font = createObject<gw::CFont>(handle, nullptr, true);
    bar->setFont(font.get());
    auto* core = coreOf<gw::CCoreProgressBar>(bar.get());
    ASSERT_TRUE(core);
    const std::int32_t textHeight = core->measureTextInWindowFont(String(u"")).height;
    ASSERT_EQ(textHeight, 16);

    // Paints what is still pending. Otherwise the empty update rectangle checked below would say
    // nothing about setHeightInLines, which must change the hints without causing a repaint.
    wa::UpdateWindow(handleOf(bar.get()));
    auto spy = wa::test::MessageSpy(handleOf(bar.get()));
    bar->setHeightInLines(1.5);
    EXPECT_TRUE(spy.messages({wa::WM_PAINT, wa::WM_ERASEBKGND}).empty());
    EXPECT_EQ(wa::GetUpdateRect(handleOf(bar.get()), nullptr, wa::FALSE), wa::FALSE);
    EXPECT_EQ(core->getDefaultLayoutHints(0), (gui::LayoutHints{0, 24, true, true}));
    EXPECT_EQ(core->getDefaultLayoutHints(1), (gui::LayoutHints{0, 24, true, true}));
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
}

// ---- Slider ----

class Counter : public CObject {
public:
    explicit Counter(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onSlider(gui::ISliderBar*) { m_log->push_back(m_name); }
    void onDateTime(gui::IDateTimePicker*, const DateParts& parts)
    {
        m_log->push_back(m_name + " " + std::to_string(parts.day));
    }

    gui::SliderCallbackList* removeFrom = nullptr;
    Counter* removeNext = nullptr;
    // Logs first and then unlinks another entry while the slider is still walking the list.
    // removeFrom and removeNext are used unchecked, so both must be set before this can run.
    void onSliderRemoving(gui::ISliderBar* slider)
    {
        onSlider(slider);
        removeFrom->remove(removeNext);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Records what the core window tells the portable slider.
class RecordingSlider : public gui::CSliderBar {
public:
    std::vector<double> setValues;
    void setValue(double value) override
    {
        setValues.push_back(value);
        gui::CSliderBar::setValue(value);
    }
};

// Builds a slider that is not linked yet, so adding it creates the native window with all four
// values in place. The record is cleared last, as the setValue call here would otherwise look like
// one from the core window.
P<RecordingSlider> slider(double maximum, double step, double interval, double value)
{
    P<RecordingSlider> made = createObject<RecordingSlider>();
    made->setMaximum(maximum);
    made->setStepSize(step);
    made->setTickInterval(interval);
    made->setValue(value);
    made->setValues.clear();
    return made;
}

// The position count is maximum / step, 32767 when the step is zero or negative, and at most
// 2147483647. With 10 and 0.1 there are 100 positions, a tick interval of 1 gives a tick every 100
// / (10 / 1) = 10 of them, and 2.5 lands on 2.5 / 10 * 100 = 25. A zero interval makes the
// frequency equal to the whole range.
TEST_F(ValueControls, SliderMapsValuesOntoPositions)
{
    struct Case {
        double maximum, step, interval, value;
        long long range, frequency, position;
    };
    // In the third row 5 of 10 on 32767 positions is 16383.5 and goes to 16384. For -3, -3 + 0.5 =
    // -2.5 is cut to -2. 1e12 / 1e-3 would be 1e15 positions and is capped; there the interval
    // 1e-9 asks for more ticks than positions, so the frequency falls to 0.
    const Case cases[] = {
        {100, 1, 10, 50, 100, 10, 50},
        {10, 0.1, 1, 2.5, 100, 10, 25},
        {10, 0, 0, 5, 32767, 32767, 16384},
        {10, -2, 0, 5, 32767, 32767, 16384},
        // Ticks every 10 / (10 / 2) positions.
        {10, 1, 2, 12, 10, 2, 10},
        // Nearest truncates towards zero and there is no lower clamp.
        {10, 1, 2, -3, 10, 2, -2},
        {1e12, 1e-3, 0, 1, 2147483647, 2147483647, 0},
        {1e12, 1e-3, 1e-9, 1e12, 2147483647, 0, 2147483647},
        {0, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto spy = wa::test::MessageSpy::ofClass(wa::TRACKBAR_CLASSW);
        P<RecordingSlider> made = add(slider(c.maximum, c.step, c.interval, c.value));
        const std::string label = std::to_string(c.maximum) + " " + std::to_string(c.step);
        // The order matters: a trackbar limits a position to its current range, so the range must
        // arrive before the position.
        EXPECT_EQ(spy.messages({wa::TBM_SETRANGEMAX, wa::TBM_SETTICFREQ, wa::TBM_SETPOS}),
                  (std::vector<wa::UINT>{wa::TBM_SETRANGEMAX, wa::TBM_SETTICFREQ, wa::TBM_SETPOS}))
            << label;
        auto range = spy.recordsOf(wa::TBM_SETRANGEMAX);
        auto frequency = spy.recordsOf(wa::TBM_SETTICFREQ);
        auto position = spy.recordsOf(wa::TBM_SETPOS);
        ASSERT_EQ(range.size(), 1u);
        EXPECT_EQ(range[0].wParam, 0u) << label;
        EXPECT_EQ(range[0].lParam, c.range) << label;
        EXPECT_EQ(static_cast<long long>(frequency[0].wParam), c.frequency) << label;
        EXPECT_EQ(position[0].wParam, 1u) << label;
        EXPECT_EQ(position[0].lParam, c.position) << label;
        EXPECT_EQ(coreOf<gw::CCoreSliderBar>(made.get())->getPositionCount(), c.range) << label;
        top->removeChild(made.get());
    }
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN must end as position 0 of 0 positions, since converting it to an integer is undefined.
    const auto mapping = gw::CCoreSliderBar::mappingFor(nan, 10, nan, 1);
    EXPECT_EQ(mapping.positionCount, 0);
    EXPECT_EQ(mapping.position, 0);
}

// Setting the value it already has sends nothing. Setting the maximum sends range, tick frequency
// and position together even when the number is the same.
TEST_F(ValueControls, SliderSendsOnlyWhatChanges)
{
    P<RecordingSlider> made = add(slider(10, 1, 2, 5));
    wa::HWND handle = handleOf(made.get());
    auto spy = wa::test::MessageSpy(handle);
    made->setValue(5);
    EXPECT_TRUE(spy.messages({wa::TBM_SETRANGEMAX, wa::TBM_SETTICFREQ, wa::TBM_SETPOS}).empty());
    made->setMaximum(10);
    EXPECT_EQ(spy.messages({wa::TBM_SETRANGEMAX, wa::TBM_SETTICFREQ, wa::TBM_SETPOS}).size(), 3u);
}

// Keeps the flags of the frame changes that reach the window.
std::vector<wa::UINT> g_positionFlags;
wa::WNDPROC g_sliderProc = nullptr;
// Notes the flags and forwards every message to the former procedure. That one is kept in a
// global, because a window procedure is a plain function with no object to hold it.
wa::LRESULT positionFlagsProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message == wa::WM_WINDOWPOSCHANGING) {
        g_positionFlags.push_back(reinterpret_cast<wa::WINDOWPOS*>(lParam)->flags);
    }
    return wa::CallWindowProcW(g_sliderProc, window, message, wParam, lParam);
}

// Swaps in positionFlagsProc to see the frame change a new orientation causes. The switch to
// vertical must cause exactly one, with all bits of the 0x37 mask set; further bits are allowed.
// Repeating the orientation must send no message at all.
TEST_F(ValueControls, SliderOrientationRefreshesTheFrameOnce)
{
    P<RecordingSlider> made = add(slider(10, 1, 2, 5));
    wa::HWND handle = handleOf(made.get());
    g_positionFlags.clear();
    g_sliderProc = reinterpret_cast<wa::WNDPROC>(
        wa::SetWindowLongPtrW(handle, wa::GWLP_WNDPROC, reinterpret_cast<wa::LONG_PTR>(&positionFlagsProc)));
    auto spy = wa::test::MessageSpy(handle);
    made->setOrientation(1);
    EXPECT_TRUE(wa::GetWindowLongW(handle, wa::GWL_STYLE) & static_cast<wa::LONG>(wa::TBS_VERT));
    ASSERT_EQ(g_positionFlags.size(), 1u);
    EXPECT_EQ(g_positionFlags[0] & 0x37u, 0x37u);
    spy.clear();
    made->setOrientation(1);
    EXPECT_TRUE(spy.records().empty());
    made->setOrientation(0);
    EXPECT_FALSE(wa::GetWindowLongW(handle, wa::GWL_STYLE) & static_cast<wa::LONG>(wa::TBS_VERT));
    wa::SetWindowLongPtrW(handle, wa::GWLP_WNDPROC, reinterpret_cast<wa::LONG_PTR>(g_sliderProc));
}

// The parent gets three scroll messages, as in a drag, but only the first finds a new position. So
// one setValue and one round of callbacks come out: position 25 of 100 on a maximum of 10 is 2.5.
TEST_F(ValueControls, SliderTellsAUserChangeOnce)
{
    std::vector<std::string> log;
    P<RecordingSlider> made = add(slider(10, 0.1, 1, 0));
    P<Counter> first = createObject<Counter>(&log, "first");
    P<Counter> second = createObject<Counter>(&log, "second");
    gui::TMemberCallback<gui::ISliderBar*> callback;
    pushListNode(*made->getValueChangeCallbacks(),
                 gui::bindMemberCallback(callback, first.get(), &Counter::onSlider, true));
    pushListNode(*made->getValueChangeCallbacks(),
                 gui::bindMemberCallback(callback, second.get(), &Counter::onSlider, true));
    wa::HWND handle = handleOf(made.get());
    // Moves the thumb silently; a trackbar tells its parent only about the user's moves, so scroll
    // has to supply the message.
    wa::SendMessageW(handle, wa::TBM_SETPOS, wa::TRUE, 25);
    scroll(handle, wa::TB_THUMBTRACK);
    scroll(handle, wa::TB_THUMBPOSITION);
    scroll(handle, wa::TB_ENDTRACK);
    EXPECT_EQ(made->setValues, std::vector<double>{2.5});
    EXPECT_DOUBLE_EQ(made->getValue(), 2.5);
    EXPECT_DOUBLE_EQ(coreOf<gw::CCoreSliderBar>(made.get())->getValue(), 2.5);
    // From the head: the last linked first.
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));

    // A callback that unlinks the next entry does not break the walk.
    log.clear();
    second->removeFrom = made->getValueChangeCallbacks();
    second->removeNext = first.get();
    made->getValueChangeCallbacks()->clear();
    pushListNode(*made->getValueChangeCallbacks(),
                 gui::bindMemberCallback(callback, first.get(), &Counter::onSlider, true));
    pushListNode(*made->getValueChangeCallbacks(),
                 gui::bindMemberCallback(callback, second.get(), &Counter::onSliderRemoving, true));
    // Position 30 differs from the 25 reported before; an unchanged one would call nobody.
    wa::SendMessageW(handle, wa::TBM_SETPOS, wa::TRUE, 30);
    scroll(handle, wa::TB_THUMBTRACK);
    // The entry unlinked during the walk is still called this time, yet the list ends up with one
    // entry.
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(made->getValueChangeCallbacks()->head()->next, nullptr);
    made->getValueChangeCallbacks()->clear();
}

// A maximum of 0 gives 0 / 1 = 0 positions, so no position can be turned into a value. A scroll
// message must then change nothing and call nobody.
TEST_F(ValueControls, SliderWithoutPositionsIgnoresScrolling)
{
    std::vector<std::string> log;
    P<RecordingSlider> made = add(slider(0, 1, 1, 0));
    P<Counter> counter = createObject<Counter>(&log, "called");
    gui::TMemberCallback<gui::ISliderBar*> callback;
    pushListNode(*made->getValueChangeCallbacks(),
                 gui::bindMemberCallback(callback, counter.get(), &Counter::onSlider, true));
    scroll(handleOf(made.get()), wa::TB_THUMBTRACK);
    scroll(handleOf(made.get()), wa::TB_PAGEDOWN);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(made->setValues.empty());
    made->getValueChangeCallbacks()->clear();
}

// The height hint is 2 lines times the text height even though the slider stands upright.
// Orientation and height are set before add, so the window is created with the vertical style.
TEST_F(ValueControls, SliderHintsAreTheBarsHintsInBothOrientations)
{
    P<RecordingSlider> made = slider(10, 1, 1, 0);
    made->setOrientation(1);
    made->setHeightInLines(2);
    add(made);
    auto* core = coreOf<gw::CCoreSliderBar>(made.get());
    const std::int32_t textHeight = core->measureTextInWindowFont(String(u"")).height;
    EXPECT_EQ(core->getDefaultLayoutHints(0), (gui::LayoutHints{0, 2 * textHeight, true, true}));
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
    EXPECT_TRUE(wa::GetWindowLongW(handleOf(made.get()), wa::GWL_STYLE) &
                static_cast<wa::LONG>(wa::TBS_VERT | wa::TBS_AUTOTICKS));
}

// ---- Date-time picker ----

class DateListener : public CObject, public virtual gui::IDateTimePickerDateTimeChangeListener {
public:
    DateListener(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onDateTimeChange(gui::IDateTimePicker*, bool isDate, const DateParts& parts) override
    {
        m_log->push_back(m_name + (isDate ? " date " : " time ") + std::to_string(parts.day));
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

wa::SYSTEMTIME controlTime(wa::HWND picker)
{
    wa::SYSTEMTIME time{};
    wa::SendMessageW(picker, wa::DTM_GETSYSTEMTIME, 0, reinterpret_cast<wa::LPARAM>(&time));
    return time;
}

// A date picker drops the time: hour 13 goes in, and both the control and getDateTime have hour 0.
// 29 February is a valid date because 2024 is a leap year.
TEST_F(ValueControls, DatePickerTakesAndGivesTheDateOnly)
{
    auto spy = wa::test::MessageSpy::ofClass(wa::DATETIMEPICK_CLASSW);
    P<gui::CDateTimePicker> picker = add(createObject<gui::CDateTimePicker>(true));
    wa::HWND handle = handleOf(picker.get());
    ASSERT_TRUE(handle);
    // The mask takes off the top four style bits, WS_CHILD and WS_VISIBLE among them. The rest is
    // compared for equality, which is what rules out the other formats, as DTS_SHORTDATEFORMAT is
    // itself 0.
    EXPECT_EQ(wa::GetWindowLongW(handle, wa::GWL_STYLE) & 0x0FFFFFFF,
              static_cast<wa::LONG>(wa::WS_BORDER | wa::DTS_SHORTDATEFORMAT));

    DateParts parts;
    parts.year = 2024;
    parts.month = 2;
    parts.day = 29;
    parts.hour = 13;
    picker->setDateTime(parts);
    auto sets = spy.recordsOf(wa::DTM_SETSYSTEMTIME);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].wParam, static_cast<wa::WPARAM>(wa::GDT_VALID));
    const wa::SYSTEMTIME shown = controlTime(handle);
    EXPECT_EQ(shown.wYear, 2024);
    EXPECT_EQ(shown.wMonth, 2);
    EXPECT_EQ(shown.wDay, 29);
    EXPECT_EQ(shown.wHour, 0);
    const DateParts back = picker->getDateTime();
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 29);
    EXPECT_EQ(back.hour + back.minute + back.second + back.millisecond, 0);
    EXPECT_EQ(back.microsecond + back.dayOfWeek, 0);
    EXPECT_EQ(back.zoneOffset + back.appliedOffset, 0);
}

// A time picker keeps the time to the millisecond and ignores the year 1999 it is given. The
// native control still holds a full date, so today's is stored there, and getDateTime leaves it
// out again.
TEST_F(ValueControls, TimePickerSetsTheTimeOnTodaysDate)
{
    wa::SYSTEMTIME fixed{};
    fixed.wYear = 2026;
    fixed.wMonth = 3;
    fixed.wDay = 10;
    fixed.wHour = 12;
    // Fixes the clock, so the date cannot change between here and the picker's own reading. The
    // expected day then comes from GetLocalTime and not from the fields above, which keeps it the
    // local date.
    wa::test::setWallTime(&fixed);
    wa::SYSTEMTIME today{};
    wa::GetLocalTime(&today);

    P<gui::CDateTimePicker> picker = add(createObject<gui::CDateTimePicker>(false));
    wa::HWND handle = handleOf(picker.get());
    EXPECT_TRUE(wa::GetWindowLongW(handle, wa::GWL_STYLE) & static_cast<wa::LONG>(wa::DTS_TIMEFORMAT));
    DateParts parts;
    parts.year = 1999;
    parts.hour = 13;
    parts.minute = 5;
    parts.second = 7;
    parts.millisecond = 250;
    picker->setDateTime(parts);
    const wa::SYSTEMTIME shown = controlTime(handle);
    EXPECT_EQ(shown.wYear, today.wYear);
    EXPECT_EQ(shown.wMonth, today.wMonth);
    EXPECT_EQ(shown.wDay, today.wDay);
    const DateParts back = picker->getDateTime();
    EXPECT_EQ(back.hour, 13);
    EXPECT_EQ(back.minute, 5);
    EXPECT_EQ(back.second, 7);
    EXPECT_EQ(back.millisecond, 250);
    EXPECT_EQ(back.year + back.month + back.day, 0);
}

// Listeners run from the last added to the first, whether added before the window existed or
// after. The callback list is walked from its head, where pushListNode inserts, so the node pushed
// last runs first.
TEST_F(ValueControls, PickerTellsListenersLastFirstThenTheCallbacks)
{
    std::vector<std::string> log;
    P<gui::CDateTimePicker> picker = createObject<gui::CDateTimePicker>(true);
    P<DateListener> a = createObject<DateListener>(&log, "A");
    P<DateListener> b = createObject<DateListener>(&log, "B");
    P<DateListener> c = createObject<DateListener>(&log, "C");
    P<DateListener> never = createObject<DateListener>(&log, "never");
    picker->addDateTimeChangeListener(a.get());
    picker->addOwnedDateTimeChangeListener(b.get());
    add(picker);
    // Added to the core window as well while it lives.
    picker->addDateTimeChangeListener(c.get());
    EXPECT_FALSE(picker->removeDateTimeChangeListener(never.get()));
    P<Counter> first = createObject<Counter>(&log, "first");
    P<Counter> second = createObject<Counter>(&log, "second");
    gui::TMemberCallback<gui::IDateTimePicker*, const DateParts&> callback;
    pushListNode(*picker->getDateTimeCallbacks(),
                 gui::bindMemberCallback(callback, second.get(), &Counter::onDateTime, true));
    pushListNode(*picker->getDateTimeCallbacks(),
                 gui::bindMemberCallback(callback, first.get(), &Counter::onDateTime, true));

    wa::HWND handle = handleOf(picker.get());
    wa::NMDATETIMECHANGE change{};
    // Only code and date need filling in: notify adds the sender, and the zeroed dwFlags equal
    // GDT_VALID, a picker with a value.
    change.nmhdr.code = wa::DTN_DATETIMECHANGE;
    change.st.wYear = 2024;
    change.st.wMonth = 3;
    change.st.wDay = 1;
    change.st.wHour = 9;
    notify(handle, &change.nmhdr);
    EXPECT_EQ(log, (std::vector<std::string>{"C date 1", "B date 1", "A date 1", "first 1", "second 1"}));

    log.clear();
    wa::NMHDR dropDown{};
    dropDown.code = wa::DTN_DROPDOWN;
    // Another notification from the same control must not pass for a date change.
    notify(handle, &dropDown);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(picker->removeDateTimeChangeListener(c.get()));
    EXPECT_TRUE(picker->removeDateTimeChangeListener(a.get()));
    picker->getDateTimeCallbacks()->clear();
}

// Answers GDT_NONE: a picker whose check box is cleared.
wa::WNDPROC g_pickerProc = nullptr;
// Fills in a year and an hour besides returning GDT_NONE, so a reader that ignored the result
// would show them instead of zero.
wa::LRESULT noValueProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message == wa::DTM_GETSYSTEMTIME) {
        auto* time = reinterpret_cast<wa::SYSTEMTIME*>(lParam);
        time->wYear = 2000;
        time->wHour = 5;
        return wa::GDT_NONE;
    }
    return wa::CallWindowProcW(g_pickerProc, window, message, wParam, lParam);
}

TEST_F(ValueControls, PickerWithoutAValueReadsAllZero)
{
    P<gui::CDateTimePicker> picker = add(createObject<gui::CDateTimePicker>(false));
    wa::HWND handle = handleOf(picker.get());
    g_pickerProc = reinterpret_cast<wa::WNDPROC>(
        wa::SetWindowLongPtrW(handle, wa::GWLP_WNDPROC, reinterpret_cast<wa::LONG_PTR>(&noValueProc)));
    const DateParts parts = picker->getDateTime();
    EXPECT_EQ(parts.year + parts.hour + parts.minute, 0);
    wa::SetWindowLongPtrW(handle, wa::GWLP_WNDPROC, reinterpret_cast<wa::LONG_PTR>(g_pickerProc));

    // A destroyed window sends nothing and reads all zero.
    auto* core = coreOf<gw::CCoreDateTimePicker>(picker.get());
    // Holds a reference of its own, so the core can be used after its window is gone.
    P<gui::ICoreDateTimePicker> keep(core);
    wa::DestroyWindow(handle);
    core->setDateTime(DateParts{2024, 1, 1});
    EXPECT_EQ(core->getDateTime().year, 0);
}

// The window needs 28 pixels more than the text in width and 10 in height: 100 by 16 becomes 128
// by 26. The layout hint adds the same to the measured sample date, for arguments 0 and 1 alike.
TEST_F(ValueControls, PickerHintsMeasureTheSampleDate)
{
    P<gui::CDateTimePicker> picker = add(createObject<gui::CDateTimePicker>(true));
    auto* core = coreOf<gw::CCoreDateTimePicker>(picker.get());
    EXPECT_EQ(std::u16string(gw::CCoreDateTimePicker::kSampleDate).size(), 13u);
    EXPECT_EQ(core->contentToWindowSize({100, 16}), (gui::CSize{128, 26}));
    const gui::CSize text = core->measureTextInWindowFont(String(gw::CCoreDateTimePicker::kSampleDate));
    const gui::LayoutHints hints = core->getDefaultLayoutHints(0);
    EXPECT_EQ(hints, core->getDefaultLayoutHints(1));
    EXPECT_EQ(hints, (gui::LayoutHints{text.width + 28, text.height + 10, true, true}));
    EXPECT_GT(text.width, 0);
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
}

} // namespace
