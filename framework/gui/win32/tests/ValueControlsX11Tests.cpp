/*
 * Drives the value controls, a scroll panel and a tab view on a real X display with pointer and
 * key input made through XTest. The fixture installs the X11 backend and opens a top window, build
 * fills it with the controls, and the one test then drags, turns the wheel, clicks and types in
 * turn. Results are awaited with waitFor and read both from the portable controls and from pixels
 * or messages of the native windows. The steps share one window and run in order.
 */
#include "CTestWindow.h"
#include "orvo/gui/CScrollPanel.h"
#include "orvo/gui/CTabView.h"
#include "orvo/gui/CValueControls.h"
#include "orvo/gui/win32/CCoreScrollPanel.h"
#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/XTestInput.h"
#include "winapi/comctl32.h"
#include "winapi/test/Harness.h"
#include "winapi/x11/Backend.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;
namespace gw = orvo::gui::win32;

// Used both to fill the pages and as the expected pixels, so the page on show can be told from the
// others.
constexpr std::uint32_t kPageColours[3] = {0x3050D0, 0x30B040, 0xC04030};

// A core window that paints itself with a function.
class PaintedCore : public gw::CCoreWindow {
public:
    using Painter = std::function<void(gui::IDraw& draw)>;
    PaintedCore(gui::IWindow* window, gw::IWin32WindowSystem* system, wa::HWND handle, Painter painter)
        : gw::CCoreWindow(window, system, handle, true), m_painter(std::move(painter))
    {
    }

protected:
    // Takes over WM_PAINT alone; returning true with a result of 0 marks it as handled.
    bool handleMessage(wa::LRESULT* result, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam) override
    {
        if (message != wa::WM_PAINT) {
            return gw::CCoreWindow::handleMessage(result, message, wParam, lParam);
        }
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
        wa::PAINTSTRUCT paint{};
        wa::HDC dc = wa::BeginPaint(getHandle(), &paint);
        {
            // The inner block ends the drawing object before EndPaint gives up the device context
            // it draws on.
            gw::CDCDraw draw(dc, false);
            m_painter(draw);
            draw.flush();
        }
        wa::EndPaint(getHandle(), &paint);
        *result = 0;
        return true;
    }

private:
    Painter m_painter;
};

// The painter is copied into coreMaker, because the core is made only when the window is linked,
// after this function has returned.
P<CTestWindow> painted(gui::CSize size, PaintedCore::Painter painter)
{
    P<CTestWindow> window = createObject<CTestWindow>();
    window->setSize(size);
    window->coreMaker = [painter](CTestWindow* portable, gw::IWin32WindowSystem* system, wa::HWND handle) {
        return P<gw::CCoreWindow>(createObject<PaintedCore>(portable, system, handle, painter).get());
    };
    return window;
}

// A grid of numbered 100-pixel cells, a cell's colour after its column.
void drawGrid(gui::IDraw& draw)
{
    // Twelve columns by nine rows of 100 pixels fill the 1200 by 900 content exactly. The last
    // column has a colour of its own, which the test looks for after scrolling. Numbers run by
    // row: row 1, column 11 is 1 * 12 + 11 + 1 = 24.
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 12; ++column) {
            const CRect cell(column * 100, row * 100, 100, 100);
            draw.setColour(column == 11 ? 0x40C0F0 : ((row + column) % 2 ? 0xF0F0F0 : 0xD8D8D8));
            draw.fillRectangle(cell);
            draw.setColour(0x404040);
            draw.drawRectangle(cell);
            draw.drawText({cell.x + 8, cell.y + 8}, String(std::to_string(row * 12 + column + 1).c_str()));
        }
    }
}

// Uses the grid's 100-pixel columns, so a header scrolled by the same amount as the content keeps
// its captions above their cells.
void drawHeader(gui::IDraw& draw)
{
    draw.setColour(0x705030);
    draw.fillRectangle(CRect(0, 0, 1200, 30));
    draw.setColour(0xFFFFFF);
    for (int column = 0; column < 12; ++column) {
        draw.drawLine({column * 100, 0}, {column * 100, 30});
        draw.drawText({column * 100 + 8, 8}, String(("Column " + std::to_string(column + 1)).c_str()));
    }
}

class DateLog : public CObject, public virtual gui::IDateTimePickerDateTimeChangeListener {
public:
    void onDateTimeChange(gui::IDateTimePicker*, bool isDate, const DateParts& parts) override
    {
        if (isDate) {
            days.push_back(parts.day);
        }
    }
    std::vector<int> days;
};

class SliderLog : public CObject {
public:
    void changed(gui::ISliderBar* slider) { values.push_back(slider->getValue()); }
    std::vector<double> values;
};

// The pointer helpers take screen positions, while the controls give theirs in client coordinates.
wa::POINT screenOf(wa::HWND window, int x, int y)
{
    wa::POINT point{x, y};
    wa::ClientToScreen(window, &point);
    return point;
}

// Gives null for a window whose core is not a Win32 one.
wa::HWND handleOf(gui::IWindow* window)
{
    P<gui::ICoreWindow> core = window->getNativeWindow();
    auto* native = dynamicCast<gw::IWin32CoreWindow>(core.get());
    return native ? native->getHandle() : nullptr;
}

class ValueControlsX11 : public ::testing::Test {
protected:
    // The backend has to be in place before the first window is made. A failed ASSERT leaves SetUp
    // at once, so no window is made when the backend or XTest is not available.
    void SetUp() override
    {
        ASSERT_TRUE(wa::x11::install());
        ASSERT_TRUE(testsupport::xtestAvailable());
        std::filesystem::create_directories(VELMORA_SCREENSHOTS);
        system = createObject<gw::CWindowSystem>();
        system->registerFactories();
        frame = CTestWindow::createTopLevel(system.get(), {60, 60, 720, 400});
        frame->setBackgroundColour(0xE0E0E0);
        frame->link();
    }
    // Lets go of the frame and pumps the remaining messages while the backend is still there, then
    // removes it.
    void TearDown() override
    {
        frame = nullptr;
        wa::test::pump();
        wa::x11::uninstall();
    }

    template <class T> P<T> add(P<T> window, const CRect& bounds)
    {
        window->setBounds(bounds);
        frame->addChild(window.get(), nullptr);
        return window;
    }

    // Input comes back through the X server with a delay, so a check has to let the window system
    // run until its condition holds.
    bool waitFor(const std::function<bool()>& done) { return guitest::runUntil(system.get(), done); }

    // The stand-in's pixel of the window's client point.
    wa::COLORREF pixel(wa::HWND window, int x, int y)
    {
        wa::HDC dc = wa::GetDC(window);
        const wa::COLORREF colour = wa::GetPixel(dc, x, y);
        wa::ReleaseDC(window, dc);
        return colour;
    }

    void build()
    {
        panel = createObject<gui::CScrollPanel>();
        panel->setLineFractions(0.1, 0.1);
        panel->setContentWindow(painted({1200, 900}, &drawGrid).get());
        panel->setTopWindow(painted({1200, 30}, &drawHeader).get());
        add(panel, {10, 10, 320, 240});

        progress = createObject<gui::CProgressBar>();
        progress->setValue(50);
        add(progress, {350, 10, 300, 20});

        slider = createObject<gui::CSliderBar>();
        slider->setMaximum(10);
        // 10 / 0.1 makes 100 positions, so position 25 is the value 2.5 that the drag aims at.
        slider->setStepSize(0.1);
        slider->setTickInterval(1);
        add(slider, {350, 40, 300, 32});
        vertical = createObject<gui::CSliderBar>();
        vertical->setOrientation(1);
        vertical->setMaximum(10);
        vertical->setStepSize(1);
        vertical->setTickInterval(1);
        vertical->setValue(3);
        add(vertical, {670, 10, 32, 240});

        datePicker = createObject<gui::CDateTimePicker>(true);
        // Puts the day at the left edge of the control, where the test clicks.
        datePicker->setFormat(String(u"dd.MM.yyyy"));
        DateParts date;
        date.year = 2024;
        date.month = 2;
        // 2024 is a leap year, so one step up from the 28th gives the 29th.
        date.day = 28;
        datePicker->setDateTime(date);
        datePicker->addDateTimeChangeListener(dates.get());
        add(datePicker, {350, 84, 140, 24});
        timePicker = createObject<gui::CDateTimePicker>(false);
        DateParts time;
        time.hour = 13;
        time.minute = 5;
        time.second = 7;
        timePicker->setDateTime(time);
        add(timePicker, {510, 84, 140, 24});

        tabs = createObject<gui::CTabView>();
        for (int i = 0; i < 3; ++i) {
            P<CTestWindow> page = createObject<CTestWindow>();
            page->setBackgroundColour(kPageColours[i]);
            const std::string text = "Page " + std::to_string(i + 1);
            tabs->addTab(String::fromUTF8(text.data(), static_cast<int>(text.size())), page.get());
        }
        tabs->selectIndex(0);
        add(tabs, {10, 260, 690, 130});
        wa::test::pump();
    }

    wa::test::Harness harness;
    P<gw::CWindowSystem> system;
    P<CTestWindow> frame;
    P<gui::CScrollPanel> panel;
    P<gui::CProgressBar> progress;
    P<gui::CSliderBar> slider;
    P<gui::CSliderBar> vertical;
    P<gui::CDateTimePicker> datePicker;
    P<gui::CDateTimePicker> timePicker;
    P<gui::CTabView> tabs;
    P<DateLog> dates = createObject<DateLog>();
};

TEST_F(ValueControlsX11, TheControlsTakeTheRealPointerAndKeys)
{
    build();
    wa::HWND top = frame->handle();
    ASSERT_TRUE(top);
    EXPECT_TRUE(waitFor(
        [&] { return pixel(handleOf(tabs->getTabAt(0)->getPage().get()), 20, 20) == kPageColours[0]; }));
    EXPECT_TRUE(wa::test::snapshotWindow(top, VELMORA_SCREENSHOTS "/value_controls.png"));

    // The horizontal bar's thumb dragged to the end shows the last column,
    // the header scrolled with it.
    wa::HWND panelHandle = handleOf(panel.get());
    auto* panelCore = dynamicCast<gw::CCoreScrollPanel>(panel->getNativeWindow().get());
    ASSERT_TRUE(panelCore);
    const gui::CPoint maxima = panelCore->getMaxima();
    ASSERT_GT(maxima.x, 0);
    wa::RECT bounds{};
    wa::GetWindowRect(panelHandle, &bounds);
    const int barY = bounds.bottom - 8;
    // The drag starts near the left end, where the thumb rests at scroll position 0, and ends 200
    // pixels beyond the panel, so the thumb is pushed against its limit whatever the track length.
    testsupport::dragFromTo(bounds.left + 17 + 6, barY, bounds.right + 200, barY, 8);
    EXPECT_TRUE(waitFor([&] { return panel->getScrollPosition().x == maxima.x; }));
    // Scrolling moves the child windows: content and header both sit at the negative scroll
    // offset.
    EXPECT_EQ(panel->getContentWindow()->getPosition().x, -maxima.x);
    EXPECT_EQ(panel->getTopWindow()->getPosition().x, -maxima.x);
    EXPECT_EQ(wa::GetScrollPos(panelHandle, wa::SB_HORZ), maxima.x);
    wa::HWND content = handleOf(panel->getContentWindow().get());
    // The pixel is asked for in content coordinates. With maxima.x at 1200 less the visible width,
    // the point is x = 1150, the middle of the last column, and y = 150 lies in the second row.
    const gui::CSize visible = panelCore->getViewportSize();
    // The last column's colour at the right edge of the visible area.
    EXPECT_TRUE(waitFor([&] { return pixel(content, maxima.x + visible.width - 50, 150) == 0x40C0F0; }));
    EXPECT_TRUE(wa::test::snapshotWindow(top, VELMORA_SCREENSHOTS "/scroll_panel.png"));

    // Two wheel notches towards the user scroll down by two line steps; the
    // wheel goes to the window with the focus.
    panel->setFocus();
    // Step and start are read and not assumed, so the check holds wherever the panel stands.
    const int step = panelCore->getLineSteps().height;
    const int before = panel->getScrollPosition().y;
    const wa::POINT overContent = screenOf(panelHandle, 100, 100);
    testsupport::pointerTo(overContent.x, overContent.y);
    testsupport::turnWheel(true);
    testsupport::turnWheel(true);
    EXPECT_TRUE(waitFor([&] { return panel->getScrollPosition().y == before + 2 * step; }));

    // The slider's thumb dragged to a quarter.
    P<SliderLog> values = createObject<SliderLog>();
    gui::TMemberCallback<gui::ISliderBar*> callback;
    pushListNode(*slider->getValueChangeCallbacks(),
                 gui::bindMemberCallback(callback, values.get(), &SliderLog::changed, true));
    wa::HWND sliderHandle = handleOf(slider.get());
    wa::RECT thumb{};
    wa::RECT channel{};
    wa::SendMessageW(sliderHandle, wa::TBM_GETTHUMBRECT, 0, reinterpret_cast<wa::LPARAM>(&thumb));
    wa::SendMessageW(sliderHandle, wa::TBM_GETCHANNELRECT, 0, reinterpret_cast<wa::LPARAM>(&channel));
    // Finds the pixel of a quarter within the channel, 2 pixels in from each end. For a channel
    // from 10 to 290 the margin is 12 and the span 276, so the target is 12 + 25 * 276 / 100 = 81.
    const int margin = channel.left + 2;
    const int span = channel.right - 2 - margin;
    // A RECT's right edge is exclusive, hence the 1 taken off for the middle: 5 to 16 gives 10.
    const wa::POINT from =
        screenOf(sliderHandle, (thumb.left + thumb.right - 1) / 2, (thumb.top + thumb.bottom) / 2);
    const wa::POINT to = screenOf(sliderHandle, margin + 25 * span / 100, (thumb.top + thumb.bottom) / 2);
    testsupport::dragFromTo(from.x, from.y, to.x, to.y, 5);
    EXPECT_TRUE(waitFor([&] { return slider->getValue() == 2.5; }));
    // Handles what is left of the drag before the position and the log are compared.
    wa::test::pump();
    EXPECT_EQ(wa::SendMessageW(sliderHandle, wa::TBM_GETPOS, 0, 0), 25);
    ASSERT_FALSE(values->values.empty());
    // The drag goes in steps, so earlier entries may hold values on the way; only the last one is
    // certain.
    EXPECT_EQ(values->values.back(), 2.5);
    slider->getValueChangeCallbacks()->clear();

    // The day field and Up: the next day.
    wa::HWND dateHandle = handleOf(datePicker.get());
    const wa::POINT dayField = screenOf(dateHandle, 8, 12);
    testsupport::clickAt(dayField.x, dayField.y);
    wa::test::pump();
    testsupport::pressKeysym(XK_Up);
    EXPECT_TRUE(waitFor([&] { return !dates->days.empty(); }));
    // Exactly one entry: the key press is reported once, and the click on the field not at all.
    EXPECT_EQ(dates->days, std::vector<int>{29});
    EXPECT_EQ(datePicker->getDateTime().day, 29);
    datePicker->removeDateTimeChangeListener(dates.get());

    // The third tab shows its page.
    wa::HWND tabHandle = handleOf(tabs.get());
    wa::RECT item{};
    // The index counts from 0, so 2 is the third tab. The rectangle comes in client coordinates,
    // which screenOf converts for the click.
    wa::SendMessageW(tabHandle, wa::TCM_GETITEMRECT, 2, reinterpret_cast<wa::LPARAM>(&item));
    const wa::POINT third = screenOf(tabHandle, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    testsupport::clickAt(third.x, third.y);
    EXPECT_TRUE(waitFor([&] { return tabs->getSelectedIndex() == 2; }));
    wa::HWND page = handleOf(tabs->getTabAt(2)->getPage().get());
    // Visibility alone would not show that the page was painted, so its colour is checked as well.
    EXPECT_TRUE(waitFor([&] { return wa::IsWindowVisible(page) && pixel(page, 30, 30) == kPageColours[2]; }));
    EXPECT_FALSE(wa::IsWindowVisible(handleOf(tabs->getTabAt(0)->getPage().get())));
    EXPECT_TRUE(wa::test::snapshotWindow(top, VELMORA_SCREENSHOTS "/tab_view.png"));
}

} // namespace
