/*
 * Checks how an image display paints, scales and reports its size, by reading single pixels back
 * from its window and by asking its core window directly. The fixture links a popup frame and
 * creates a display that is not yet in it; show adds it on first use, sizes it and paints it at
 * once. Painting is forced by repaint, so a test that changes the image or the background has to
 * call it before it reads pixels. Two tests also use the call log and the forced failures of the
 * winapi test support.
 */
#include "DrawingTestSupport.h"
#include "FrameTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/CImageDisplay.h"
#include "orvo/gui/win32/CCoreImageDisplay.h"
#include "winapi/gdi32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvo;
using namespace frametest;
using guitest::imageOf;
namespace wa = winapi;

// The background that the display uses until a test sets another.
constexpr wa::COLORREF kGrey = 0xC0C0C0;
constexpr wa::COLORREF kRed = 0x0000FF;
// Image pixels are 0xAARRGGBB while a COLORREF is 0xBBGGRR, so the same red is 0xFFFF0000 here and
// 0x0000FF above.
constexpr std::uint32_t kRedPixel = 0xFFFF0000;
constexpr std::uint32_t kGreenPixel = 0xFF00FF00;

class ImageDisplay : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        host = makeFrame({0, 0, 400, 400});
        host->setFrameStyle(gui::IFrameWindow::kPopup);
        host->setResizable(false);
        host->link();
        display = createObject<gui::CImageDisplay>();
    }

    // The display linked at (0, 0) of the host with the size, painted.
    void show(gui::CSize size)
    {
        // Added once, so that a test can call show repeatedly with other sizes.
        if (!display->hasCoreWindow()) {
            host->addChild(display.get(), nullptr);
        }
        display->setBounds({0, 0, size.width, size.height});
        repaint();
    }
    void repaint()
    {
        // Marks the whole window as invalid and paints it before the call returns, so the next
        // pixel read sees the new content.
        wa::RedrawWindow(handleOf(display.get()), nullptr, nullptr, wa::RDW_INVALIDATE | wa::RDW_UPDATENOW);
    }
    wa::COLORREF pixel(int x, int y)
    {
        wa::HWND window = handleOf(display.get());
        wa::HDC dc = wa::GetDC(window);
        wa::COLORREF colour = wa::GetPixel(dc, x, y);
        wa::ReleaseDC(window, dc);
        return colour;
    }
    // The plain pointer is good only while the display keeps this core window.
    gui::win32::CCoreImageDisplay* core()
    {
        return dynamicCast<gui::win32::CCoreImageDisplay>(display->getWin32Window().get());
    }

    P<gui::CFrameWindow> host;
    P<gui::CImageDisplay> display;
};

TEST_F(ImageDisplay, ALargerImageOverflowsWithoutBands)
{
    display->setImage(imageOf(200, 100, kRedPixel).get());
    show({100, 50});
    // The four corners and the centre: a band on any side would show up in one of them.
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {99, 49}, {50, 25}}) {
        EXPECT_EQ(pixel(x, y), kRed) << x << ", " << y;
    }
}

TEST_F(ImageDisplay, KeepingTheAspectRatioScalesAndFillsTheBands)
{
    struct Case {
        gui::CSize image;
        gui::CSize window;
        // Points inside the image and inside the bands.
        std::vector<std::pair<int, int>> inside;
        std::vector<std::pair<int, int>> bands;
    };
    // The points lie on both sides of an edge, such as rows 74 and 75. The odd width of 301 leaves
    // 201 columns over, and half of that is cut to 100 on the left.
    const std::vector<Case> cases = {
        // Scaled to 300 x 150 at (0, 75): bands above and below.
        {{200, 100},
         {300, 300},
         {{150, 75}, {150, 224}, {0, 100}, {299, 100}},
         {{150, 74}, {150, 225}, {0, 0}}},
        // Unscaled at (100, 0): bands left (100 wide) and right (101 wide).
        {{100, 100},
         {301, 100},
         {{100, 50}, {199, 50}, {150, 0}, {150, 99}},
         {{99, 50}, {200, 50}, {300, 99}}},
    };
    display->setKeepAspectRatio(true);
    for (const Case& c : cases) {
        display->setImage(imageOf(c.image.width, c.image.height, kRedPixel).get());
        show(c.window);
        for (auto [x, y] : c.inside) {
            EXPECT_EQ(pixel(x, y), kRed) << x << ", " << y;
        }
        for (auto [x, y] : c.bands) {
            EXPECT_EQ(pixel(x, y), kGrey) << x << ", " << y;
        }
    }
}

TEST_F(ImageDisplay, ATranslucentImageGoesThroughABackgroundFilledBuffer)
{
    display->setKeepAspectRatio(true);
    display->setImage(imageOf(200, 100, 0x80800000).get());
    host->addChild(display.get(), nullptr);
    display->setBounds({0, 0, 300, 300});
    // Created after the setup, so that it records the repaint below and not the calls before it.
    wa::test::CallLog log({"BitBlt", "SetDIBitsToDevice"});
    repaint();
    // One copy of the whole buffer onto the window, no band of its own.
    long long lines = 0;
    for (long long count : log.take("SetDIBitsToDevice")) {
        lines += count;
    }
    // The sum of the lines is compared, not the number of calls. 300 is the full window height;
    // the scaled image alone would give 150.
    EXPECT_EQ(lines, 300);
    EXPECT_TRUE(log.take("BitBlt").empty());
    EXPECT_EQ(pixel(150, 10), kGrey);
    // Some mixture of image and background is enough; the exact shade is left open.
    const wa::COLORREF blended = pixel(150, 150);
    EXPECT_NE(blended, kGrey);
    EXPECT_NE(blended, kRed);
}

TEST_F(ImageDisplay, AnEmptyDisplayShowsTheBackground)
{
    show({50, 40});
    EXPECT_EQ(pixel(0, 0), kGrey);
    EXPECT_EQ(pixel(49, 39), kGrey);
    display->setBackgroundColour(0xFF0000);
    repaint();
    // In COLORREF order this is pure blue.
    EXPECT_EQ(pixel(25, 20), wa::COLORREF{0xFF0000});
}

TEST_F(ImageDisplay, AnImageWithoutPixelsShowsOnlyTheBackground)
{
    // A width of 0 leaves no ratio to scale by, so both modes are tried.
    for (bool keep : {true, false}) {
        display->setKeepAspectRatio(keep);
        display->setImage(imageOf(0, 10, kRedPixel).get());
        show({60, 30});
        EXPECT_EQ(pixel(30, 15), kGrey) << keep;
    }
    display->setKeepAspectRatio(true);
    display->setImage(imageOf(10, 10, kRedPixel).get());
    // The other way round: a real image in a window of height 0 shrinks to nothing in both
    // directions.
    EXPECT_EQ(core()->getDisplaySize({20, 0}), (gui::CSize{0, 0}));
}

TEST_F(ImageDisplay, LayoutHintsAndSizeConstraint)
{
    display->setImage(imageOf(200, 100, kRedPixel).get());
    show({50, 50});
    gui::ICoreWindow* native = core();
    EXPECT_EQ(native->getDefaultLayoutHints(2).width, -1);
    EXPECT_EQ(native->getDefaultLayoutHints(2).height, -1);
    EXPECT_EQ(native->getDefaultLayoutHints(0).width, 200);
    EXPECT_EQ(native->getDefaultLayoutHints(1).height, 100);
    display->setKeepAspectRatio(true);
    // With the ratio kept, the image's own size is no longer given as a hint; kind 2 stays at -1
    // in both modes.
    for (std::int32_t kind : {0, 1}) {
        EXPECT_EQ(native->getDefaultLayoutHints(kind).width, 0);
        EXPECT_EQ(native->getDefaultLayoutHints(kind).height, 0);
    }
    EXPECT_EQ(native->getDefaultLayoutHints(2).width, -1);

    EXPECT_TRUE(native->hasSizeConstraint());
    gui::CSize proposed{300, 300};
    native->constrainSize(&proposed);
    // The width is kept and the height follows from the 2:1 image: 300 * 100 / 200 = 150.
    EXPECT_EQ(proposed, (gui::CSize{300, 150}));
    // Lifts the constraint although the aspect ratio is still kept, and constrainSize then leaves
    // the proposal as it is.
    display->setFreeSize(true);
    EXPECT_FALSE(native->hasSizeConstraint());
    proposed = {300, 300};
    native->constrainSize(&proposed);
    EXPECT_EQ(proposed, (gui::CSize{300, 300}));
}

TEST_F(ImageDisplay, ANewImageWaitsForTheCallersRedraw)
{
    display->setImage(imageOf(40, 40, kRedPixel).get());
    show({40, 40});
    ASSERT_EQ(pixel(20, 20), kRed);
    display->setImage(imageOf(40, 40, kGreenPixel).get());
    // No part of the window is marked for painting, so the old image stays visible until the
    // caller repaints.
    EXPECT_FALSE(wa::GetUpdateRect(handleOf(display.get()), nullptr, wa::FALSE));
    EXPECT_EQ(pixel(20, 20), kRed);
    repaint();
    EXPECT_EQ(pixel(20, 20), wa::COLORREF{0x00FF00});
}

TEST_F(ImageDisplay, CreationFailureIsReported)
{
    // SetUp has not added the display to the host, so the addChild below is what first creates its
    // window and meets the failure.
    wa::test::failCall("CreateWindowExW", gui::win32::CCoreImageDisplay::kClassName, 8);
    EXPECT_THROW(host->addChild(display.get(), nullptr), CError);
    EXPECT_FALSE(display->hasCoreWindow());
}

} // namespace
