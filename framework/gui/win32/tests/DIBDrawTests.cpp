/*
 * Checks software drawing pixel by pixel: solid and blended shapes, text, images, clipping, and
 * the double buffers that the window system pools. Tests draw into small surfaces, read 32-bit
 * values back through one helper and compare them with values worked out by hand. Colours are set
 * as 0xBBGGRR but read back as 0xAARRGGBB, so 0x0000FF comes back as the red 0xFFFF0000. Two tests
 * leave that pattern: one reads the bits of a rendered bitmap, the other makes GDI calls fail and
 * checks the errors.
 */
#include "DrawingTestSupport.h"
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/win32/CDIBDraw.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace orvo;
using namespace orvo::gui;
using namespace orvo::gui::win32;
namespace wa = winapi;
using guitest::imageOf;

// Finds the row by the stride and copies four bytes, which needs no aligned pointer. Coordinates
// count from the corner of the bits, whatever offset a double buffer draws with. There is no range
// check here, so x and y must lie inside the image.
std::uint32_t pixel(CDIBDraw& draw, std::int32_t x, std::int32_t y)
{
    P<IRGBAImage> image = draw.getRGBAImage();
    std::uint32_t value;
    std::memcpy(&value, image->getFirstRow() + std::ptrdiff_t(y) * image->getStride() + 4 * x, 4);
    return value;
}

TEST(DIBDraw, StartsOpaqueBlack)
{
    CDIBDraw draw(CSize{10, 10});
    EXPECT_TRUE(draw.getImage()->isOpaque());
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 10; ++x) {
            ASSERT_EQ(pixel(draw, x, y), 0xFF000000u);
        }
    }
    EXPECT_EQ(draw.getClipRect(), CRect(0, 0, 10, 10));
    EXPECT_EQ(draw.getImage()->getAttachedObject().get(), static_cast<IBase*>(draw.getBitmap().get()));
}

TEST(DIBDraw, FillsRectanglesDirectlyAndBlended)
{
    CDIBDraw draw(CSize{10, 10});
    draw.setColour(0x0000FF);
    // CRect takes x, y, width and height, so this covers 1 to 3 both ways: (3, 3) is the last red
    // pixel and (4, 4) stays black.
    draw.fillRectangle(CRect(1, 1, 3, 3));
    EXPECT_EQ(pixel(draw, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(draw, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(draw, 4, 4), 0xFF000000u);

    draw.setColour(0xFFFFFF);
    draw.setOpacity(0.5);
    draw.fillRectangle(CRect(0, 0, 10, 10));
    // (old + new) / 2, truncated: red 255 -> 255, others 0 -> 127.
    EXPECT_EQ(pixel(draw, 2, 2), 0xFFFF7F7Fu);
    EXPECT_EQ(pixel(draw, 8, 8), 0xFF7F7F7Fu);
}

TEST(DIBDraw, BlendedLinesAndRectanglesTouchEachPixelOnce)
{
    CDIBDraw draw(CSize{8, 8});
    draw.setColour(0xFFFFFF);
    draw.setOpacity(0.5);
    // Both ends belong to the line: (0, 0), (1, 0), (2, 1), (3, 1). White at half opacity over
    // black gives 0x7F; a pixel blended twice would give (127 + 255) / 2 = 191, or 0xBF, and fail.
    draw.drawLine(CPoint{0, 0}, CPoint{3, 1});
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) {
            const bool on = (y == 0 && (x == 0 || x == 1)) || (y == 1 && (x == 2 || x == 3));
            EXPECT_EQ(pixel(draw, x, y), on ? 0xFF7F7F7Fu : 0xFF000000u) << x << "," << y;
        }
    }

    CDIBDraw frame(CSize{8, 8});
    frame.setColour(0xFFFFFF);
    frame.setOpacity(0.5);
    // Only two rows high, so the outline has no interior and its sides fall on pixels of the top
    // and bottom edges. In the next one, one row high, top and bottom are the same line. Neither
    // may blend a pixel twice.
    frame.drawRectangle(CRect(1, 1, 4, 2));
    frame.drawRectangle(CRect(1, 5, 4, 1));
    for (std::int32_t x = 0; x < 6; ++x) {
        const std::uint32_t expected = x >= 1 && x <= 4 ? 0xFF7F7F7Fu : 0xFF000000u;
        EXPECT_EQ(pixel(frame, x, 1), expected) << x;
        EXPECT_EQ(pixel(frame, x, 2), expected) << x;
        EXPECT_EQ(pixel(frame, x, 5), expected) << x;
    }
    EXPECT_EQ(pixel(frame, 1, 3), 0xFF000000u);
}

TEST(DIBDraw, BlendsStayInsideTheClip)
{
    CDIBDraw draw(CSize{8, 8});
    draw.setColour(0xFFFFFF);
    draw.setOpacity(0.5);
    // Leaves pixels 2 and 3 both ways, so the fill is cut on all sides and the single pixel at (0,
    // 0) is dropped.
    draw.intersectClipRect(CRect(2, 2, 2, 2));
    draw.fillRectangle(CRect(0, 0, 8, 8));
    draw.drawPixel(CPoint{0, 0});
    EXPECT_EQ(pixel(draw, 2, 2), 0xFF7F7F7Fu);
    EXPECT_EQ(pixel(draw, 1, 1), 0xFF000000u);
    EXPECT_EQ(pixel(draw, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(draw, 4, 4), 0xFF000000u);
}

TEST(DIBDraw, BlendedTextHasProportionalEdges)
{
    CDIBDraw draw(CSize{120, 40});
    draw.setColour(0xFFFFFF);
    draw.fillRectangle(CRect(0, 0, 120, 40));
    draw.setColour(0);
    draw.setOpacity(0.5);
    draw.drawText(CPoint{4, 4}, String("Wavy"));
    int grey = 0;
    int edges = 0;
    for (std::int32_t y = 0; y < 40; ++y) {
        for (std::int32_t x = 0; x < 120; ++x) {
            const std::uint32_t value = pixel(draw, x, y);
            ASSERT_EQ(value >> 24, 0xFFu);
            const std::uint32_t blue = value & 0xFF;
            // Equal blue and green mean grey smoothing; subpixel smoothing would tint the edges.
            EXPECT_EQ(blue, (value >> 8) & 0xFF);
            // Full coverage at half opacity gives 128; edges lie between.
            EXPECT_GE(blue, 128u);
            grey += blue == 128;
            // Values strictly between full coverage and the white ground show that partial
            // coverage was blended in proportion, not rounded to on or off.
            edges += blue > 128 && blue < 255;
        }
    }
    EXPECT_GT(grey, 0);
    EXPECT_GT(edges, 0);
}

TEST(DIBDraw, BlendedEllipsesReuseOneScratch)
{
    CDIBDraw single(CSize{40, 40});
    single.setColour(0x00FF00);
    single.setOpacity(0.5);
    single.fillEllipse(CRect(5, 5, 30, 20));

    CDIBDraw many(CSize{40, 40});
    many.setColour(0x00FF00);
    many.setOpacity(0.5);
    for (int i = 0; i < 100; ++i) {
        // Back to opaque black, the state a new surface starts in, so that the last round can
        // match the single ellipse byte for byte.
        many.getRGBAImage()->fill(0, 1.0);
        many.fillEllipse(CRect(5, 5, 30, 20));
        // Drawn between the two fills so that anything it left in the shared scratch would show in
        // the next fill and break the comparison.
        many.drawEllipse(CRect(5, 5, 30, 20), 2);
        many.getRGBAImage()->fill(0, 1.0);
        many.fillEllipse(CRect(5, 5, 30, 20));
    }
    ASSERT_NE(many.getScratch(), nullptr);
    // The scratch has made none of its own, so the nesting ends at one level.
    EXPECT_EQ(many.getScratch()->getScratch(), nullptr);
    EXPECT_EQ(std::memcmp(single.getRGBAImage()->getData(), many.getRGBAImage()->getData(), 40 * 40 * 4), 0);
    EXPECT_EQ(pixel(single, 20, 15), 0xFF007F00u);
    EXPECT_EQ(pixel(single, 1, 1), 0xFF000000u);
}

TEST(DIBDraw, BlendsImages)
{
    CDIBDraw draw(CSize{4, 1});
    draw.setColour(0x336699);
    draw.fillRectangle(CRect(0, 0, 4, 1));
    const std::uint32_t before = pixel(draw, 0, 0);
    // Alpha 0 wins over the white colour bits: the target must not change.
    draw.drawImage(CPoint{0, 0}, imageOf(1, 1, 0x00FFFFFF).get(), nullptr, false);
    EXPECT_EQ(pixel(draw, 0, 0), before);
    draw.drawImage(CPoint{1, 0}, imageOf(1, 1, 0xFF102030).get(), nullptr, false);
    EXPECT_EQ(pixel(draw, 1, 0), 0xFF102030u);
    draw.setOpacity(0.5);
    // For blue, 255 * 32640 + 51 * 32897 = 10000947, which shifted right by 16 gives 152. The old
    // blue is 0x33 = 51 because the colour 0x336699 has blue in its top byte.
    draw.drawImage(CPoint{2, 0}, imageOf(1, 1, 0xFFFFFFFF).get(), nullptr, false);
    // s' = 127: (255 * F[127] + d * F[128]) >> 16.
    EXPECT_EQ(pixel(draw, 2, 0) & 0xFF, (255u * 32640u + 0x33u * 32897u) >> 16);
    // Drawing outside the bits changes nothing and reads nothing.
    draw.drawImage(CPoint{-5, 3}, imageOf(2, 2, 0xFFFFFFFF).get(), nullptr, false);
}

TEST(DIBDraw, ScalesOnlyTheVisiblePart)
{
    CDIBDraw draw(CSize{200, 100});
    P<CRGBAImage> source = imageOf(2, 2, 0xFF00FF00);
    // The target runs from -50000 to 50000 both ways. Scaled in full it would need 100000 * 100000
    // * 4 bytes, about 40 GB, so only the 200 by 100 pixels in view can be worked out.
    draw.drawImageScaled(CRect(-50000, -50000, 100000, 100000), source.get(), nullptr, false);
    EXPECT_EQ(pixel(draw, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(draw, 199, 99), 0xFF00FF00u);
    draw.setOpacity(0.5);
    draw.drawImageScaled(CRect(10, 10, 4, 4), imageOf(2, 2, 0xFFFFFFFF).get(), nullptr, false);
    EXPECT_EQ(pixel(draw, 10, 10), 0xFF7FFF7Fu);
}

TEST(RenderImageToBitmap, PremultipliesAndKeepsTransparency)
{
    P<CRGBAImage> image = imageOf(2, 1, 0x80FF0000);
    std::uint32_t clear = 0;
    // Clears the second pixel, four bytes into the row, to cover full transparency as well.
    std::memcpy(image->getRow(0) + 4, &clear, 4);
    P<CWin32Bitmap> bitmap = renderImageToBitmap(image.get());
    ASSERT_TRUE(bitmap);
    wa::DIBSECTION section{};
    // GetObjectW returns the full DIBSECTION size only for a DIB section, so this check also makes
    // sure that bmBits can be read below.
    ASSERT_EQ(wa::GetObjectW(bitmap->getHandle(), sizeof section, &section), int(sizeof section));
    std::uint32_t pixels[2];
    std::memcpy(pixels, section.dsBm.bmBits, sizeof pixels);
    // Red 255 at alpha 0x80 is stored premultiplied as 0x80; the alpha comes out as 0x81.
    EXPECT_EQ(pixels[0], 0x81800000u);
    EXPECT_EQ(pixels[1], 0u);
    // The bitmap made here serves through its handle: asking for its size or a scan throws.
    EXPECT_THROW(bitmap->getSize(), CException);
    EXPECT_THROW(bitmap->createScan(nullptr, nullptr, false, nullptr), CException);
}

TEST(DIBDraw, GDIFailuresLeaveNothingBehind)
{
    wa::test::Harness harness;
    wa::test::failCall("CreateCompatibleDC", wa::ERROR_NOT_ENOUGH_MEMORY);
    try {
        // The constructor throws, so the destructor of draw does not run and cleaning up cannot be
        // left to it.
        CDIBDraw draw(CSize{4, 4});
        FAIL();
    } catch (const CError& error) {
        EXPECT_STREQ(error.what(), "Error creating a GDI object of type 'Memory Device Context'.");
    }
    // Error 0 ends the forced failure, so that the second case gets past the device context and
    // fails at the DIB section.
    wa::test::failCall("CreateCompatibleDC", 0);
    wa::test::failCall("CreateDIBSection", wa::ERROR_NOT_ENOUGH_MEMORY);
    try {
        CDIBDraw draw(CSize{4, 4});
        FAIL();
    } catch (const CError& error) {
        EXPECT_STREQ(error.what(), "Error creating a GDI object of type 'DIBSection'.");
    }
}

TEST(DoubleBuffer, DrawsInTheTargetsCoordinates)
{
    CDIBDraw target(CSize{300, 200});
    target.intersectClipRect(CRect(100, 50, 30, 20));
    CDoubleBuffer buffer(CSize{64, 64});
    // Maps the corner of the target's clip, (100, 50), to the buffer's (0, 0). Callers go on
    // drawing in target coordinates, and the buffer may be larger than the 30 by 20 pixels asked
    // for.
    buffer.prepare(&target, CSize{30, 20});
    EXPECT_EQ(buffer.getTargetRect(), CRect(100, 50, 30, 20));
    buffer.setColour(0x0000FF);
    buffer.fillRectangle(CRect(100, 50, 2, 2));
    EXPECT_EQ(pixel(buffer, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(buffer, 2, 2), 0xFF000000u);
    buffer.drawTo(&target);
    EXPECT_EQ(pixel(target, 100, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(target, 102, 52), 0xFF000000u);
    // Drops the mapping as well as the pixels: the clip is the whole buffer again, counted from
    // (0, 0).
    buffer.reset();
    EXPECT_EQ(pixel(buffer, 0, 0), 0xFF000000u);
    EXPECT_EQ(buffer.getClipRect(), CRect(0, 0, 64, 64));
}

TEST(WindowSystemDrawing, ImageDrawsAndThePool)
{
    wa::test::Harness harness;
    P<CWindowSystem> system = createObject<CWindowSystem>();
    P<IImageDraw> image = system->createImageDraw(CSize{3, 3});
    // Unlike a plain surface, which starts opaque black, an image draw starts fully transparent.
    EXPECT_FALSE(image->getImage()->isOpaque());
    EXPECT_EQ(pixel(*dynamicCast<CDIBDraw>(image.get()), 1, 1), 0u);

    CDIBDraw target(CSize{400, 400});
    target.intersectClipRect(CRect(0, 0, 200, 100));
    P<CDoubleBuffer> first = system->acquireDoubleBuffer(nullptr, &target);
    EXPECT_EQ(first->getBufferSize(), (CSize{200, 100}));
    system->releaseDoubleBuffer(first.get());
    target.setClipRect(CRect(0, 0, 150, 100));
    // 150 by 100 fits into the pooled 200 by 100 buffer, so that one comes back. The result is not
    // stored, as first already names the same object to release.
    EXPECT_EQ(system->acquireDoubleBuffer(nullptr, &target), first);
    system->releaseDoubleBuffer(first.get());
    target.setClipRect(CRect(0, 0, 150, 120));
    // A height of 120 exceeds the pooled 100, so a new buffer is made although the old one is wide
    // enough.
    P<CDoubleBuffer> larger = system->acquireDoubleBuffer(nullptr, &target);
    EXPECT_NE(larger, first);
    target.setClipRect(CRect(0, 0, 0, 0));
    P<CDoubleBuffer> tiny = system->acquireDoubleBuffer(nullptr, &target);
    // An empty clip fits any buffer, so the one left in the pool is taken; the next two calls find
    // the pool empty.
    EXPECT_EQ(tiny, first);
    P<CDoubleBuffer> fourth = system->acquireDoubleBuffer(nullptr, &target);
    P<CDoubleBuffer> fifth = system->acquireDoubleBuffer(nullptr, &target);
    for (CDoubleBuffer* buffer : {larger.get(), tiny.get(), fourth.get(), fifth.get()}) {
        // The order of release decides which buffer is oldest: larger goes back first and is
        // dropped when the fourth one arrives.
        system->releaseDoubleBuffer(buffer);
    }
    EXPECT_EQ(system->getPooledDoubleBufferCount(), 3u);
    // The oldest (the larger one) was dropped.
    target.setClipRect(CRect(0, 0, 150, 120));
    // The test still holds larger, so a new buffer cannot reuse its address and the comparison is
    // reliable.
    EXPECT_NE(system->acquireDoubleBuffer(nullptr, &target), larger);
}

} // namespace
