/*
 * Draws on the context of a real window through CDCDraw and judges the result by reading pixels
 * back with GetPixel. The fixture creates the window for each test; draw() attaches a drawing to a
 * fresh context, while at() and countNot() fetch contexts of their own, so they see what has
 * reached the window and not what the drawing still holds back. Some tests also log GDI calls to
 * check which path an image took. Window colours are COLORREF values with red in the low byte,
 * whereas imageOf takes pixels with blue in the low byte.
 */
#include "DrawingTestSupport.h"
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/CIcon.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace orvo;
using namespace orvo::gui;
using namespace orvo::gui::win32;
namespace wa = winapi;
using guitest::imageOf;

// A 200 x 100 black window and a drawing on its context.
class WindowDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        wa::WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &wa::DefWindowProcW;
        windowClass.lpszClassName = u"GuiDrawingTest";
        windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::BLACK_BRUSH));
        // The result is not looked at; a class that is missing shows up as a null window in the
        // assertion below.
        wa::RegisterClassW(&windowClass);
        // A popup without a border has a client area equal to its bounds, so all 200 x 100 pixels
        // belong to the drawing. It must be visible, because GetPixel gives CLR_INVALID where a
        // window context shows nothing.
        window = wa::CreateWindowExW(0, u"GuiDrawingTest", u"", wa::WS_POPUP | wa::WS_VISIBLE, 0, 0, 200, 100,
                                     nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        blacken();
    }
    // The drawings are locals of the test bodies, so they are gone before the window is destroyed
    // here.
    void TearDown() override { wa::DestroyWindow(window); }

    void blacken()
    {
        wa::HDC dc = wa::GetDC(window);
        const wa::RECT all{0, 0, 200, 100};
        wa::FillRect(dc, &all, static_cast<wa::HBRUSH>(wa::GetStockObject(wa::BLACK_BRUSH)));
        wa::ReleaseDC(window, dc);
    }
    P<CDCDraw> draw() { return createObject<CDCDraw>(wa::GetDC(window), true, window); }
    wa::COLORREF at(int x, int y)
    {
        wa::HDC dc = wa::GetDC(window);
        const wa::COLORREF colour = wa::GetPixel(dc, x, y);
        wa::ReleaseDC(window, dc);
        return colour;
    }
    // A result of 0 means that the whole area has the colour. A point outside the window reads as
    // CLR_INVALID and counts as different, so an area that is too large cannot pass as uniform.
    int countNot(wa::COLORREF colour, const CRect& area)
    {
        wa::HDC dc = wa::GetDC(window);
        int count = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                count += wa::GetPixel(dc, x, y) != colour;
            }
        }
        wa::ReleaseDC(window, dc);
        return count;
    }

    // Constructed before SetUp and destroyed after TearDown, so it spans the whole life of the
    // window.
    wa::test::Harness harness;
    wa::HWND window = nullptr;
};

TEST_F(WindowDrawing, OpacityIsClampedAndZeroDrawsNothing)
{
    P<CDCDraw> d = draw();
    d->setOpacity(1.5);
    EXPECT_EQ(d->getOpacity(), 1.0);
    d->setOpacity(-1);
    EXPECT_EQ(d->getOpacity(), 0.0);
    d->setColour(0xFFFFFF);
    d->fillRectangle(CRect(0, 0, 200, 100));
    d->drawLine(CPoint{0, 0}, CPoint{100, 50});
    d->drawText(CPoint{5, 5}, String("text"));
    d->fillEllipse(CRect(0, 0, 50, 50));
    d->drawImage(CPoint{0, 0}, imageOf(10, 10, 0xFFFFFFFF).get(), nullptr, false);
    P<CIcon> icon = createObject<CIcon>(wa::LoadIconW(nullptr, wa::IDI_APPLICATION), false);
    d->drawIcon(CPoint{20, 20}, icon.get());
    // Brings out whatever a buffer might hold, so that the check below also covers delayed
    // drawing.
    d->flush();
    EXPECT_EQ(countNot(0, CRect(0, 0, 200, 100)), 0);

    d->setOpacity(1.0);
    // The factor is kept apart from the opacity: getOpacity() stays at 1.0, while the level
    // combines both as 1.0 * 0.5 * 255 = 127.5, truncated to 127.
    d->multiplyOpacityFactor(0.5);
    EXPECT_EQ(d->getOpacity(), 1.0);
    EXPECT_EQ(d->getOpacityLevel(), 127);
    d->multiplyOpacityFactor(0.0);
    d->drawIcon(CPoint{20, 20}, icon.get());
    EXPECT_EQ(countNot(0, CRect(0, 0, 200, 100)), 0);
}

TEST_F(WindowDrawing, ClipStackRestoresTheAttachClip)
{
    P<CDCDraw> d = draw();
    const CRect base = d->getClipRect();
    EXPECT_EQ(base, CRect(0, 0, 200, 100));
    // With nothing pushed, a pop must leave the clip found at attach in place.
    d->popClipRect();
    EXPECT_EQ(d->getClipRect(), base);
    d->intersectClipRect(CRect(10, 10, 100, 50));
    // Columns 10 to 109 meet 50 to 149 and rows 10 to 59 meet 0 to 29, which leaves x 50 to 109
    // and y 10 to 29, hence (50, 10, 60, 20).
    d->intersectClipRect(CRect(50, 0, 100, 30));
    EXPECT_EQ(d->getClipRect(), CRect(50, 10, 60, 20));
    // Replaces the top entry and is cut by the one below it, (10, 10, 100, 50), which gives (10,
    // 10, 10, 10). Cutting by the old top, which starts at x = 50, would have left nothing.
    d->setClipRect(CRect(0, 0, 20, 20));
    EXPECT_EQ(d->getClipRect(), CRect(10, 10, 10, 10));
    // Two pops undo the two intersectClipRect calls; setClipRect added no entry of its own.
    d->popClipRect();
    d->popClipRect();
    EXPECT_EQ(d->getClipRect(), base);
    d->setColour(0xFFFFFF);
    d->fillRectangle(CRect(0, 0, 200, 100));
    EXPECT_EQ(countNot(0xFFFFFF, CRect(0, 0, 200, 100)), 0);
}

TEST_F(WindowDrawing, LinesTextAndSavedStates)
{
    P<CDCDraw> d = draw();
    d->setColour(0xFFFFFF);
    // GDI's LineTo leaves out the end point, so a line of zero length shows a pixel only if the
    // drawing adds that point itself.
    d->drawLine(CPoint{3, 3}, CPoint{3, 3});
    EXPECT_EQ(countNot(0, CRect(0, 0, 10, 10)), 1);
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);

    const CSize extent = d->getTextExtent(String("Centre"));
    ASSERT_GT(extent.width, 0);
    EXPECT_EQ(d->getTextWidth(String("Centre")), extent.width);
    const CRect box(20, 20, 120, 40);
    d->drawTextInRect(box, String("Centre"), 0.5, 0.5, true);
    int minX = 1000, maxX = -1;
    wa::HDC dc = wa::GetDC(window);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Finds the leftmost and rightmost ink in the whole window, skipping the pixel that
            // the line above left at (3, 3).
            if (wa::GetPixel(dc, x, y) != 0 && !(x == 3 && y == 3)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    wa::ReleaseDC(window, dc);
    const int left = box.x + (box.width - extent.width) / 2;
    EXPECT_GE(minX, left);
    EXPECT_LE(maxX, left + extent.width);
    // The ink need not fill the measured extent evenly, so its middle may be up to 3 pixels from
    // the box centre at x = 80.
    EXPECT_LE(std::abs((minX + maxX) / 2 - (box.x + box.width / 2)), 3);

    // A text wider than the box starts left of it, and is clipped to it.
    blacken();
    const CRect narrow(100, 60, 10, 20);
    d->drawTextInRect(narrow, String("A much wider text"), 0.5, 0.0, true);
    EXPECT_EQ(countNot(0, CRect(0, 0, 100, 100)), 0);
    EXPECT_GT(countNot(0, narrow), 0);

    blacken();
    // The saved state has to bring back the origin, the clip and the colour together. The pixel at
    // (1, 1) proves the origin: with the translation still active it would land at (11, 11).
    P<IDrawState> state = d->saveState();
    d->translate(CPoint{10, 10});
    d->intersectClipRect(CRect(0, 0, 5, 5));
    d->setColour(0x0000FF);
    d->restoreState(state.get());
    EXPECT_EQ(d->getColour(), 0xFFFFFFu);
    EXPECT_EQ(d->getClipRect(), CRect(0, 0, 200, 100));
    d->drawPixel(CPoint{1, 1});
    EXPECT_EQ(at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(at(11, 11), 0u);
}

TEST_F(WindowDrawing, OpaqueImagesGoRowByRow)
{
    wa::test::CallLog log({"SetDIBitsToDevice", "AlphaBlend"});
    P<CDCDraw> d = draw();
    d->drawImage(CPoint{10, 10}, imageOf(8, 5, 0xFF0000FF).get(), nullptr, false);
    // SetDIBitsToDevice returns the number of scan lines it set, so five ones mean five calls of
    // one row each. Taking the entries also empties the log, which the count of 2 further down
    // relies on.
    EXPECT_EQ(log.take("SetDIBitsToDevice"), (std::vector<long long>{1, 1, 1, 1, 1}));
    EXPECT_EQ(at(10, 10), 0xFF0000u);
    // The last pixel of the image, 10 + 8 - 1 and 10 + 5 - 1; the next check is one column beyond
    // it.
    EXPECT_EQ(at(17, 14), 0xFF0000u);
    EXPECT_EQ(at(18, 14), 0u);
    // Cut by the clip: only the visible rows.
    d->intersectClipRect(CRect(0, 0, 200, 12));
    d->drawImage(CPoint{40, 10}, imageOf(8, 5, 0xFF00FF00).get(), nullptr, false);
    EXPECT_EQ(log.take("SetDIBitsToDevice").size(), 2u);
    EXPECT_EQ(at(40, 11), 0x00FF00u);
    EXPECT_EQ(at(40, 12), 0u);
}

TEST_F(WindowDrawing, AlphaBlendAndCopyBlendCopyAgree)
{
    P<CRGBAImage> image = imageOf(16, 16, 0x80FF8040);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Gives each of the 256 pixels its own alpha, from 0 at (0, 0) to 255 at (15, 15), so
            // the comparison covers the full range.
            image->getRow(y)[4 * x + 3] = std::uint8_t(x * 16 + y);
        }
    }
    image->updateOpaque();
    wa::test::CallLog log({"AlphaBlend", "BitBlt"});
    {
        P<CDCDraw> d = draw();
        d->setColour(0x204060);
        d->fillRectangle(CRect(0, 0, 200, 100));
        d->setOpacity(0.5);
        d->drawImage(CPoint{0, 0}, image.get(), nullptr, false);
    }
    EXPECT_EQ(log.take("AlphaBlend").size(), 1u);
    wa::COLORREF blended[16][16];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            blended[y][x] = at(x, y);
        }
    }
    wa::test::setExportAvailable("msimg32.dll", "AlphaBlend", false);
    // Drops the remembered lookup so that the next drawing notices the export is gone; the same
    // pair of calls after the second pass brings the function back for later tests.
    CDCDrawBase::forgetAlphaBlend();
    {
        P<CDCDraw> d = draw();
        d->setColour(0x204060);
        d->fillRectangle(CRect(0, 0, 200, 100));
        d->setOpacity(0.5);
        d->drawImage(CPoint{0, 0}, image.get(), nullptr, false);
    }
    wa::test::setExportAvailable("msimg32.dll", "AlphaBlend", true);
    CDCDrawBase::forgetAlphaBlend();
    EXPECT_TRUE(log.take("AlphaBlend").empty());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const wa::COLORREF copied = at(x, y);
            for (int shift : {0, 8, 16}) {
                const int a = int((blended[y][x] >> shift) & 0xFF);
                const int b = int((copied >> shift) & 0xFF);
                // The two paths may round differently, so each channel may be off by one.
                ASSERT_LE(std::abs(a - b), 1) << x << "," << y << " shift " << shift;
            }
        }
    }
}

TEST_F(WindowDrawing, TranslucentDrawingWaitsForFlush)
{
    P<CDCDraw> d = draw();
    d->setColour(0xFFFFFF);
    d->setOpacity(0.5);
    d->fillRectangle(CRect(10, 10, 20, 20));
    EXPECT_TRUE(d->isRedirected());
    EXPECT_EQ(at(15, 15), 0u);
    d->setOpacity(1.0);
    // Once redirected, even opaque drawing goes to the buffer; sent straight to the window, it
    // would overtake the translucent rectangle drawn before it.
    d->fillRectangle(CRect(40, 10, 5, 5));
    EXPECT_EQ(at(41, 11), 0u);
    d->flush();
    EXPECT_FALSE(d->isRedirected());
    // White at level 127 over black gives 127, or 0x7F, in each channel.
    EXPECT_EQ(at(15, 15), 0x7F7F7Fu);
    EXPECT_EQ(at(41, 11), 0xFFFFFFu);
    EXPECT_EQ(at(5, 5), 0u);
    // The buffer is reused for the next redirection.
    d->setOpacity(0.5);
    d->translate(CPoint{100, 0});
    d->fillRectangle(CRect(10, 10, 20, 20));
    d->flush();
    EXPECT_EQ(at(115, 15), 0x7F7F7Fu);
    // The second flush must leave the result of the first one as it was.
    EXPECT_EQ(at(15, 15), 0x7F7F7Fu);
}

TEST_F(WindowDrawing, NothingToShowMakesNoBuffer)
{
    wa::HDC dc = wa::GetDC(window);
    // Empties the context's clip before the drawing attaches, since the drawing takes its base
    // clip from the context.
    wa::IntersectClipRect(dc, 0, 0, 0, 0);
    P<CDCDraw> d = createObject<CDCDraw>(dc, true, window);
    EXPECT_TRUE(d->getClipRect().isEmpty());
    d->setColour(0xFFFFFF);
    d->setOpacity(0.5);
    d->fillRectangle(CRect(0, 0, 200, 100));
    d->drawText(CPoint{0, 0}, String("hidden"));
    EXPECT_FALSE(d->isRedirected());
    d->flush();
    d = nullptr;
    EXPECT_EQ(countNot(0, CRect(0, 0, 200, 100)), 0);
}

TEST_F(WindowDrawing, ScaledImagesOnlyDrawTheVisiblePart)
{
    wa::test::CallLog log({"SetDIBitsToDevice", "AlphaBlend"});
    P<CDCDraw> d = draw();
    d->intersectClipRect(CRect(10, 10, 20, 10));
    d->drawImageScaled(CRect(-50000, -50000, 100000, 100000), imageOf(2, 2, 0xFF0000FF).get(), nullptr,
                       false);
    // The target has 100000 rows, but the clip shows only rows 10 to 19, so ten calls suffice.
    EXPECT_EQ(log.take("SetDIBitsToDevice").size(), 10u);
    d->setOpacity(0.5);
    d->drawImageScaled(CRect(-50000, -50000, 100000, 100000), imageOf(2, 2, 0xFF00FF00).get(), nullptr,
                       false);
    d->flush();
    // Green at level 127 over blue: green becomes 127 (0x7F) and blue keeps 255 - 127 = 128
    // (0x80).
    EXPECT_EQ(at(10, 10), 0x807F00u);
    EXPECT_EQ(at(9, 10), 0u);
}

} // namespace
