/*
 * Checks a scroll panel that moves a content window and an optional header across a visible area.
 * The fixture fixes the bar sizes at kBar, so expected sizes can be worked out by hand: the
 * visible size is the panel minus the bars and the header, and the maxima are the content minus
 * the visible size. Bar and wheel messages go to the native window, whose core computes a position
 * within the maxima and hands it back through setScrollPosition(), where RecordingPanel notes it.
 */
#include "ValueControlsFixture.h"
#include "orvo/gui/CScrollPanel.h"
#include "orvo/gui/CValueControls.h"
#include "orvo/gui/win32/CCoreScrollPanel.h"
#include "orvo/gui/win32/CCoreSliderBar.h"

#include <string>
#include <vector>

namespace {

using namespace valuetest;

// Set as the system metric by SetUp(), so the results do not depend on the desktop: a panel of 200
// with one bar leaves 183.
constexpr int kBar = 17;

// The calls of one function in a call log's take.
std::vector<long long> callsOf(const std::vector<wa::test::CallLog::Call>& calls, const std::string& function)
{
    std::vector<long long> arguments;
    for (const auto& call : calls) {
        if (call.function == function) {
            arguments.push_back(call.argument);
        }
    }
    return arguments;
}

// Fixed hints of one window for every kind.
class FixedHints : public CObject, public virtual gui::ILayoutHintAdjuster {
public:
    explicit FixedHints(gui::LayoutHints hints) : m_hints(hints) {}
    // The hints passed in are overwritten as a whole, so whatever the window worked out for itself
    // has no effect on the tests.
    void adjustLayoutHints(gui::IWindow*, gui::LayoutHints* hints) override { *hints = m_hints; }

private:
    gui::LayoutHints m_hints;
};

void fixHints(gui::IWindow* window, gui::LayoutHints hints)
{
    P<FixedHints> adjuster = createObject<FixedHints>(hints);
    // Covers kinds 0 to 2. A later call for the same window puts new hints in the place of the old
    // ones.
    for (std::int32_t kind = 0; kind < 3; ++kind) {
        window->setHintAdjuster(kind, adjuster.get());
    }
}

// Records the positions the core window hands back.
class RecordingPanel : public gui::CScrollPanel {
public:
    std::vector<gui::CPoint> positions;
    void setScrollPosition(gui::CPoint position) override
    {
        // Noted before the base class sees it, so the list holds the positions exactly as they
        // were handed over, repeated ones included.
        positions.push_back(position);
        gui::CScrollPanel::setScrollPosition(position);
    }
};

class ScrollPanel : public ValueControls {
protected:
    void SetUp() override
    {
        ValueControls::SetUp();
        // The metrics have to be in place before a test creates its panel, because the layout is
        // computed from them.
        for (int index : {wa::SM_CXVSCROLL, wa::SM_CYHSCROLL, wa::SM_CXHSCROLL, wa::SM_CYVSCROLL}) {
            wa::test::setMetric(index, kBar);
        }
    }

    // A panel of the size over a content and a top panel of the sizes.
    P<RecordingPanel> panel(gui::CSize content, gui::CSize topSize, gui::CSize size, std::int32_t mode)
    {
        // Bit 1 of the mode allows the horizontal bar and bit 2 the vertical one. The windows are
        // set before the panel is added, so its first layout already knows them.
        P<RecordingPanel> made = createObject<RecordingPanel>();
        made->setScrollBarMode(mode);
        P<gui::CScrollSubPanel> contentPanel = createObject<gui::CScrollSubPanel>(false);
        contentPanel->setSize(content);
        made->setContentWindow(contentPanel.get());
        if (topSize.width > 0 || topSize.height > 0) {
            P<gui::CScrollSubPanel> topPanel = createObject<gui::CScrollSubPanel>(true);
            topPanel->setSize(topSize);
            made->setTopWindow(topPanel.get());
        }
        add(made, {0, 0, size.width, size.height});
        // Positions handed over during creation are dropped, so a test sees only those it causes
        // itself.
        made->positions.clear();
        return made;
    }

    gw::CCoreScrollPanel* core(RecordingPanel* made) { return coreOf<gw::CCoreScrollPanel>(made); }

    wa::SCROLLINFO barInfo(wa::HWND handle, int bar)
    {
        wa::SCROLLINFO info{};
        info.cbSize = sizeof(info);
        // Only range and page are asked for; nPos stays 0 whatever the bar shows.
        info.fMask = wa::SIF_RANGE | wa::SIF_PAGE;
        wa::GetScrollInfo(handle, bar, &info);
        return info;
    }

    void scrollPanel(wa::HWND handle, wa::UINT message, wa::WORD code)
    {
        // An lParam of 0 means that the message comes from the window's own bar and not from a
        // control.
        wa::SendMessageW(handle, message, wa::MAKEWPARAM(code, 0), 0);
    }

    void wheel(wa::HWND handle, int delta)
    {
        // The distance travels in the high word as 16 bits, so a negative one such as -60 goes
        // through WORD and is read back with its sign.
        wa::SendMessageW(handle, wa::WM_MOUSEWHEEL, wa::MAKEWPARAM(0, static_cast<wa::WORD>(delta)),
                         wa::MAKELPARAM(50, 50));
    }
};

TEST_F(ScrollPanel, TheBarsFollowTheVisibleSize)
{
    struct Case {
        gui::CSize content, top;
        std::int32_t mode;
        gui::CSize visible;
        gui::CPoint maxima;
        // SB_BOTH is 3, so 7 stands for showing both bars and 6 for hiding both.
        std::vector<long long> shown; // ShowScrollBar: bar * 2 + show
        bool horizontalInfo, verticalInfo;
    };
    // In the first case both bars take 17, which leaves 183 x 183 and maxima of 500 - 183 = 317
    // and 300 - 183 = 117. In the fourth, 400 does not fit the height, the vertical bar cuts the
    // width to 183, and 190 no longer fits either; the height is then 200 - 17 - 30 = 153.
    const Case cases[] = {
        {{500, 300}, {0, 0}, 3, {183, 183}, {317, 117}, {wa::SB_BOTH * 2 + 1}, true, true},
        {{150, 150}, {0, 0}, 3, {200, 200}, {0, 0}, {wa::SB_BOTH * 2}, false, false},
        // No room is reserved for a bar the mode leaves out, but it is shown.
        {{150, 400}, {0, 0}, 1, {200, 200}, {0, 200}, {wa::SB_HORZ * 2, wa::SB_VERT * 2 + 1}, false, true},
        // The vertical bar makes the horizontal one needed in the second pass.
        {{190, 400}, {0, 30}, 3, {183, 153}, {7, 247}, {wa::SB_BOTH * 2 + 1}, true, true},
        // The top's width reserves the horizontal bar's room; the need
        // follows the content only.
        {{150, 100}, {250, 30}, 3, {200, 153}, {0, 0}, {wa::SB_BOTH * 2}, false, false},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.content.width) + "x" + std::to_string(c.content.height);
        P<RecordingPanel> made = panel(c.content, c.top, {200, 200}, c.mode);
        // Started after the panel exists, so it holds only the calls of the one update below.
        wa::test::CallLog log({"ShowScrollBar", "SetScrollInfo"});
        made->updateScrollBars();
        EXPECT_EQ(core(made.get())->getViewportSize(), c.visible) << label;
        EXPECT_EQ(core(made.get())->getMaxima(), c.maxima) << label;
        const auto calls = log.take();
        EXPECT_EQ(callsOf(calls, "ShowScrollBar"), c.shown) << label;
        // The horizontal bar is expected first, as the comparison includes the order.
        std::vector<long long> infos;
        if (c.horizontalInfo) {
            infos.push_back(wa::SB_HORZ);
        }
        if (c.verticalInfo) {
            infos.push_back(wa::SB_VERT);
        }
        EXPECT_EQ(callsOf(calls, "SetScrollInfo"), infos) << label;
        wa::HWND handle = handleOf(made.get());
        if (c.horizontalInfo) {
            const wa::SCROLLINFO info = barInfo(handle, wa::SB_HORZ);
            EXPECT_EQ(info.nMin, 0);
            EXPECT_EQ(info.nMax, c.content.width) << label;
            EXPECT_EQ(static_cast<int>(info.nPage), c.visible.width) << label;
        }
        if (c.verticalInfo) {
            const wa::SCROLLINFO info = barInfo(handle, wa::SB_VERT);
            EXPECT_EQ(info.nMax, c.content.height) << label;
            EXPECT_EQ(static_cast<int>(info.nPage), c.visible.height) << label;
        }
        // The position was already within the maxima, so the update has nothing to hand back.
        EXPECT_TRUE(made->positions.empty()) << label;
        top->removeChild(made.get());
    }
}

TEST_F(ScrollPanel, CreationRegistersTheClassesAndPlacesTheWindows)
{
    P<RecordingPanel> made = panel({500, 300}, {500, 30}, {200, 200}, 3);
    wa::HWND handle = handleOf(made.get());
    char16_t name[64] = {};
    wa::GetClassNameW(handle, name, 64);
    EXPECT_EQ(std::u16string(name), gw::CCoreScrollPanel::kClassName);
    const auto style = static_cast<wa::DWORD>(wa::GetWindowLongW(handle, wa::GWL_STYLE));
    EXPECT_EQ(style & (wa::WS_CHILD | wa::WS_CLIPSIBLINGS | wa::WS_CLIPCHILDREN | wa::WS_VISIBLE),
              wa::WS_CHILD | wa::WS_CLIPSIBLINGS | wa::WS_CLIPCHILDREN | wa::WS_VISIBLE);
    wa::HWND content = handleOf(made->getContentWindow().get());
    wa::HWND header = handleOf(made->getTopWindow().get());
    ASSERT_TRUE(content && header);
    EXPECT_EQ(wa::GetParent(content), handle);
    wa::GetClassNameW(content, name, 64);
    EXPECT_EQ(std::u16string(name), gw::CCoreScrollContentPanel::kClassName);
    wa::GetClassNameW(header, name, 64);
    EXPECT_EQ(std::u16string(name), gw::CCoreScrollTopPanel::kClassName);

    made->setScrollPosition({40, 25});
    // The content starts below the header of 30, so scrolling down by 25 puts it at 30 - 25 = 5.
    // The header follows sideways only and stays at the top.
    EXPECT_EQ(made->getContentWindow()->getPosition(), (gui::CPoint{-40, 5}));
    EXPECT_EQ(made->getTopWindow()->getPosition(), (gui::CPoint{-40, 0}));
    EXPECT_EQ(wa::GetScrollPos(handle, wa::SB_HORZ), 40);
    EXPECT_EQ(wa::GetScrollPos(handle, wa::SB_VERT), 25);
}

TEST_F(ScrollPanel, StepsComeFromTheVisibleSize)
{
    // Visible 183 x 99.
    P<RecordingPanel> made = panel({100, 500}, {0, 0}, {200, 99}, 2);
    EXPECT_EQ(core(made.get())->getViewportSize(), (gui::CSize{183, 99}));
    // A page is four fifths of the visible size and a line one tenth, both cut to whole pixels:
    // 146.4 gives 146 and 9.9 gives 9.
    EXPECT_EQ(core(made.get())->getPageSteps(), (gui::CSize{146, 79}));
    EXPECT_EQ(core(made.get())->getLineSteps(), (gui::CSize{18, 9}));
    made->setLineFractions(0.001, 0.001);
    // 183 * 0.001 would be cut to 0, and a line step of 0 could never scroll, so 1 is the least.
    EXPECT_EQ(core(made.get())->getLineSteps(), (gui::CSize{1, 1}));
    // For a size of its own the panel goes by the windows' kind-0 hints.
    fixHints(made->getContentWindow().get(), {100, 500, true, true});
    // At a height of 99 the content of 500 needs the vertical bar, which takes 17 from the width.
    // At 600 it fits and no bar is counted.
    EXPECT_EQ(core(made.get())->getViewportSizeFor({200, 99}), (gui::CSize{183, 99}));
    EXPECT_EQ(core(made.get())->getViewportSizeFor({200, 600}), (gui::CSize{200, 600}));
}

TEST_F(ScrollPanel, BarMessagesScrollWithinTheMaxima)
{
    P<RecordingPanel> made = panel({500, 300}, {0, 0}, {200, 200}, 3);
    // 0.06 of 183 is 10.98, cut to 10, so a vertical line differs from a horizontal one and a
    // mix-up would show.
    made->setLineFractions(0.1, 0.06);
    wa::HWND handle = handleOf(made.get());
    ASSERT_EQ(core(made.get())->getLineSteps(), (gui::CSize{18, 10}));

    // The thumb's track position above the maximum scrolls to the maximum.
    wa::SCROLLINFO wide{};
    wide.cbSize = sizeof(wide);
    wide.fMask = wa::SIF_RANGE | wa::SIF_PAGE | wa::SIF_POS;
    wide.nMax = 2000;
    wide.nPage = 10;
    wide.nPos = 900;
    // Writes a range and position straight into the native bar. The message below carries a
    // position of 0, so arriving at 317 shows that the position is read from the bar and then
    // limited.
    wa::SetScrollInfo(handle, wa::SB_HORZ, &wide, wa::FALSE);
    scrollPanel(handle, wa::WM_HSCROLL, wa::SB_THUMBTRACK);
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{317, 0}));
    scrollPanel(handle, wa::WM_HSCROLL, wa::SB_PAGELEFT);
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{317 - 146, 0}));
    scrollPanel(handle, wa::WM_VSCROLL, wa::SB_LINEDOWN);
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{171, 10}));
    scrollPanel(handle, wa::WM_VSCROLL, wa::SB_PAGEDOWN);
    // A page of 146 from 10 would reach 156, beyond the maximum of 117.
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{171, 117}));

    // At 0 a line left still hands the position back.
    made->setScrollPosition({0, 50});
    made->positions.clear();
    scrollPanel(handle, wa::WM_HSCROLL, wa::SB_LINELEFT);
    scrollPanel(handle, wa::WM_HSCROLL, wa::SB_ENDSCROLL);
    // One entry for the line left, limited to 0, and one for the end of scrolling, which hands
    // over the current position.
    EXPECT_EQ(made->positions, (std::vector<gui::CPoint>{{0, 50}, {0, 50}}));
}

TEST_F(ScrollPanel, TheWheelScrollsByLineSteps)
{
    P<RecordingPanel> made = panel({500, 300}, {0, 0}, {200, 200}, 3);
    made->setLineFractions(0.1, 0.06);
    wa::HWND handle = handleOf(made.get());
    made->setScrollPosition({30, 100});
    wheel(handle, 240);
    // 240 is two notches of 120, so two line steps of 10 upwards.
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{30, 80}));
    wheel(handle, -60);
    // Half a notch scrolls half a line step: 5 pixels down.
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{30, 85}));
    wheel(handle, -120 * 40);
    // Forty notches would move 400 pixels, so the position stops at the maximum.
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{30, 117}));

    made->setWheelScrolling(false);
    made->positions.clear();
    wheel(handle, 240);
    EXPECT_TRUE(made->positions.empty());
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{30, 117}));
}

// The lParam names the slider, so the panel has to pass the message on and leave its own position
// alone. The slider then reads its native position of 25 and multiplies it by the step size of
// 0.1.
TEST_F(ScrollPanel, AChildControlsScrollMessageGoesToTheControl)
{
    P<RecordingPanel> made = panel({500, 300}, {0, 0}, {200, 200}, 3);
    P<gui::CSliderBar> slider = createObject<gui::CSliderBar>();
    slider->setMaximum(10);
    slider->setStepSize(0.1);
    slider->setBounds({0, 0, 100, 30});
    made->getContentWindow()->addChild(slider.get(), nullptr);
    wa::HWND control = handleOf(slider.get());
    wa::SendMessageW(control, wa::TBM_SETPOS, wa::TRUE, 25);
    wa::SendMessageW(handleOf(made.get()), wa::WM_HSCROLL, wa::MAKEWPARAM(wa::SB_THUMBTRACK, 0),
                     reinterpret_cast<wa::LPARAM>(control));
    EXPECT_TRUE(made->positions.empty());
    EXPECT_DOUBLE_EQ(slider->getValue(), 2.5);
}

TEST_F(ScrollPanel, AShrunkContentPullsThePositionBack)
{
    P<RecordingPanel> made = panel({500, 300}, {0, 0}, {200, 200}, 3);
    made->setScrollPosition({300, 100});
    made->positions.clear();
    made->getContentWindow()->setSize({100, 100});
    made->updateScrollBars();
    // A content of 100 x 100 fits without bars, so both maxima fall to 0. Resizing and updating
    // together hand over one position, not one for each direction.
    EXPECT_EQ(made->positions, (std::vector<gui::CPoint>{{0, 0}}));
    EXPECT_EQ(core(made.get())->getMaxima(), (gui::CPoint{0, 0}));
}

TEST_F(ScrollPanel, TheModeSetsTheStyleBits)
{
    P<RecordingPanel> made = panel({150, 400}, {0, 0}, {200, 200}, 3);
    wa::HWND handle = handleOf(made.get());
    made->setScrollBarMode(2);
    const auto style = static_cast<wa::DWORD>(wa::GetWindowLongW(handle, wa::GWL_STYLE));
    EXPECT_EQ(style & (wa::WS_HSCROLL | wa::WS_VSCROLL), wa::WS_VSCROLL);
    // The content is 150 wide and fits beside the vertical bar, so the full height of 200 stays
    // visible.
    EXPECT_EQ(core(made.get())->getViewportSize(), (gui::CSize{183, 200}));
}

TEST_F(ScrollPanel, HintsAndWindowSizes)
{
    P<RecordingPanel> made = panel({500, 300}, {500, 30}, {200, 200}, 3);
    auto* panelCore = core(made.get());
    fixHints(made->getContentWindow().get(), {400, 300, true, true});
    fixHints(made->getTopWindow().get(), {450, 30, true, false});
    // With both bars allowed, kind 0 asks for three bar widths each way, plus the header's 30 in
    // height.
    EXPECT_EQ(panelCore->getDefaultLayoutHints(0), (gui::LayoutHints{51, 51 + 30, true, false}));
    // Kind 1 counts as mode 0: the larger width, the summed heights.
    EXPECT_EQ(panelCore->getDefaultLayoutHints(1), (gui::LayoutHints{450, 330, true, true}));
    // Kind 2: the top's narrower width, the content's height, as a window size.
    EXPECT_EQ(panelCore->getDefaultLayoutHints(2), (gui::LayoutHints{400, 300, true, true}));
    fixHints(made->getContentWindow().get(), {-1, -1, false, true});
    // A width of -1 stands for no value, so it does not count as the narrower one and the header's
    // 450 is taken.
    EXPECT_EQ(panelCore->getDefaultLayoutHints(2), (gui::LayoutHints{450, -1, true, true}));
    made->setScrollBarMode(2);
    EXPECT_EQ(panelCore->getDefaultLayoutHints(0),
              (gui::LayoutHints{450 + kBar, 30 + 2 * kBar, false, false}));
    made->setScrollBarMode(1);
    EXPECT_EQ(panelCore->getDefaultLayoutHints(0), (gui::LayoutHints{2 * kBar, -1 + 30 + kBar, true, true}));

    made->setScrollBarMode(2);
    // The width grows by the vertical bar. The height of 10 is raised to the least that holds the
    // header and two bar lengths, 30 + 34 = 64; the 200 below is above that and stays.
    EXPECT_EQ(panelCore->contentToWindowSize({100, 10}), (gui::CSize{117, 30 + 2 * kBar}));
    EXPECT_EQ(panelCore->contentToWindowSize({100, 200}), (gui::CSize{117, 200}));
    made->setScrollBarMode(1);
    // The same rule turned round: the width is raised to 34 and the height grows by the horizontal
    // bar.
    EXPECT_EQ(panelCore->contentToWindowSize({10, 100}), (gui::CSize{2 * kBar, 117}));
    made->setScrollBarMode(0);
    EXPECT_EQ(panelCore->contentToWindowSize({10, 100}), (gui::CSize{10, 100}));
}

TEST_F(ScrollPanel, APanelWithoutWindowsIsEmpty)
{
    P<RecordingPanel> made = createObject<RecordingPanel>();
    // Started before the panel is added, so the calls made during creation are checked too.
    wa::test::CallLog log({"ShowScrollBar", "SetScrollInfo"});
    add(made, {0, 0, 200, 200});
    auto* panelCore = core(made.get());
    ASSERT_TRUE(panelCore);
    EXPECT_EQ(panelCore->getMaxima(), (gui::CPoint{0, 0}));
    const auto calls = log.take();
    EXPECT_TRUE(callsOf(calls, "SetScrollInfo").empty());
    EXPECT_FALSE(callsOf(calls, "ShowScrollBar").empty());
    for (long long shown : callsOf(calls, "ShowScrollBar")) {
        EXPECT_EQ(shown, wa::SB_BOTH * 2);
    }
    EXPECT_EQ(panelCore->getDefaultLayoutHints(0), (gui::LayoutHints{0, 0, true, true}));
    EXPECT_EQ(panelCore->getDefaultLayoutHints(1), (gui::LayoutHints{0, 0, true, true}));
    EXPECT_EQ(panelCore->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
    // Without a content both maxima are 0, so neither the wheel nor a page step may move the
    // position.
    wheel(handleOf(made.get()), -240);
    scrollPanel(handleOf(made.get()), wa::WM_VSCROLL, wa::SB_PAGEDOWN);
    EXPECT_EQ(made->getScrollPosition(), (gui::CPoint{0, 0}));
}

} // namespace
