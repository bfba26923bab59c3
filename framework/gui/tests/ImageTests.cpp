/*
 * Checks the image classes by building small images in memory and comparing pixels, rows and
 * errors with values worked out by hand. Pixels are written and read as raw 32-bit words in the
 * image's own buffer, so a test can compare what an operation leaves there. Scans are created from
 * an image and start before their first row, and nextRow or skipRows moves them on. The scaling
 * tests wrap such a scan in a second one, which drives the first. The opacity table is tested on
 * its own, without an image.
 */
#include "orvo/Exceptions.h"
#include "orvo/gui/COpacityFactorTable.h"
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/CScalingImageScan.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::gui;

// The null buffer pointer leaves the image to provide its own storage. A stride of 0 lets the
// image work it out, 12 bytes for three 32-bit pixels, and a negative stride asks for a bottom-up
// image.
P<CRGBAImage> makeImage(std::int32_t width, std::int32_t height, const CRGBAPixelFormat& format,
                        std::int32_t stride = 0)
{
    return createObject<CRGBAImage>(nullptr, CSize{width, height}, format, stride, true);
}

// Valid for 32-bit formats alone, since the offset is four bytes a pixel. Going through getRow
// keeps the coordinates right for either sign of stride, and memcpy avoids an aliased or
// misaligned read.
std::uint32_t pixelAt(CRGBAImage& image, std::int32_t x, std::int32_t y)
{
    std::uint32_t value = 0;
    std::memcpy(&value, image.getRow(y) + 4 * x, 4);
    return value;
}

void setPixel(CRGBAImage& image, std::int32_t x, std::int32_t y, std::uint32_t value)
{
    std::memcpy(image.getRow(y) + 4 * x, &value, 4);
}

TEST(RGBAPixelFormat, DescribesAndComparesItself)
{
    const CRGBAPixelFormat bgra = bgraPixelFormat();
    EXPECT_EQ(testsupport::utf8(bgra.toString()),
              "RGBA pixel format (bpp: 32, r: 8 bits at 16, g:8 bits at 8, "
              "b:8 bits at 0, a:8 bits at 24)");
    EXPECT_EQ(bgra.getChannelBits(0), 8);
    EXPECT_EQ(bgra.getChannelOffset(0), 16);
    EXPECT_EQ(bgra.getChannelOffset(3), 24);
    EXPECT_TRUE(bgra.equals(&bgra));
    // The cast picks the constructor that takes the interface; without it the ordinary copy
    // constructor would be tested.
    const CRGBAPixelFormat copy(static_cast<const IRGBAPixelFormat&>(bgra));
    EXPECT_TRUE(copy.equals(&bgra));
    const CRGBAPixelFormat noAlpha = bgrxPixelFormat();
    EXPECT_FALSE(bgra.equals(&noAlpha));
    EXPECT_FALSE(bgra.equals(nullptr));
}

TEST(RGBAImage, ZeroSizeHasNoBufferAndNoRows)
{
    // One zero side is enough to make an image empty, so each side is tried alone and then both.
    // Creating a scan must still succeed, and it simply has no rows.
    for (CSize size : {CSize{0, 5}, CSize{5, 0}, CSize{0, 0}}) {
        P<CRGBAImage> image = makeImage(size.width, size.height, bgraPixelFormat());
        EXPECT_EQ(image->getData(), nullptr);
        EXPECT_EQ(image->getDataSize(), 0u);
        P<IImageScan> scan = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
        EXPECT_FALSE(scan->nextRow());
        EXPECT_EQ(scan->skipRows(3), 0);
    }
}

TEST(RGBAImage, RefusesBadArguments)
{
    EXPECT_THROW(makeImage(-1, 2, bgraPixelFormat()), CInvalidArgError);
    // Four 32-bit pixels need 16 bytes a row, so a stride of 8 is too short.
    EXPECT_THROW(makeImage(4, 2, bgraPixelFormat(), 8), CInvalidArgError);
    // 40000 * 40000 * 4 is 6,400,000,000 bytes, more than a 32-bit size can hold.
    EXPECT_THROW(makeImage(40000, 40000, bgraPixelFormat()), CInvalidArgError);
    EXPECT_THROW(makeImage(2, 2, CRGBAPixelFormat(40, 8, 0, 8, 8, 8, 16, 8, 24)), CInvalidArgError);
    P<CRGBAImage> image = makeImage(4, 4, bgraPixelFormat());
    // A rectangle is x, y, width, height: columns 2 to 4 are asked for, but a width of 4 ends at
    // column 3.
    const CRect outside(2, 2, 3, 1);
    EXPECT_THROW(image->createScan(image->getPixelFormat().get(), &outside, false, nullptr),
                 CInvalidArgError);
}

TEST(RGBAImage, MirrorsRows)
{
    // An odd width has a middle pixel that stays in place, an even one has none, and a width of 1
    // must come out unchanged.
    for (std::int32_t width : {5, 4, 1}) {
        P<CRGBAImage> image = makeImage(width, 2, bgraPixelFormat());
        for (std::int32_t y = 0; y < 2; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                setPixel(*image, x, y, std::uint32_t(x + 10 * y));
            }
        }
        image->mirrorRows();
        for (std::int32_t y = 0; y < 2; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                // With width 5, the pixel at 0,1 must now hold 4 + 10 = 14, which was written at
                // 4,1. The tens show that the rows did not mix.
                EXPECT_EQ(pixelAt(*image, x, y), std::uint32_t(width - 1 - x + 10 * y)) << width;
            }
        }
    }
}

TEST(RGBAImage, FlipRowsTurnsTheStrideAndTwiceRestores)
{
    P<CRGBAImage> image = makeImage(3, 4, bgraPixelFormat());
    std::uint8_t* first = image->getFirstRow();
    image->flipRows();
    // The first row is now the last one in memory: three rows of 12 bytes into the buffer, with
    // the stride leading back towards its start.
    EXPECT_EQ(image->getFirstRow(), image->getData() + 3 * 12);
    EXPECT_EQ(image->getStride(), -12);
    image->flipRows();
    EXPECT_EQ(image->getFirstRow(), first);
    EXPECT_EQ(image->getStride(), 12);

    P<CRGBAImage> bottomUp = makeImage(3, 4, bgraPixelFormat(), -12);
    EXPECT_EQ(bottomUp->getFirstRow(), bottomUp->getData() + 36);
}

TEST(RGBAImage, FillSetAlphaAndOpaqueFlag)
{
    P<CRGBAImage> image = makeImage(3, 2, bgraPixelFormat());
    image->fill(0x0000FF, 1.0);
    // The fill colour has red in its low byte, while this format keeps red at bit 16 and alpha at
    // bit 24, so 0x0000FF becomes 0xFFFF0000.
    EXPECT_EQ(pixelAt(*image, 2, 1), 0xFFFF0000u);
    EXPECT_TRUE(image->isOpaque());
    image->fill(0x0000FF, 0.5);
    // 0.5 * 255 is 127.5, and the fraction is dropped: alpha is 0x7F, not 0x80.
    EXPECT_EQ(pixelAt(*image, 0, 0), 0x7FFF0000u);
    EXPECT_FALSE(image->isOpaque());
    image->updateOpaque();
    EXPECT_FALSE(image->isOpaque());
    image->setAlpha(1.0);
    EXPECT_EQ(pixelAt(*image, 1, 1), 0xFFFF0000u);
    EXPECT_TRUE(image->isOpaque());
    // This write goes straight to the buffer, behind the image's back. One pixel with zero alpha
    // is enough for updateOpaque to clear the flag.
    setPixel(*image, 2, 1, 0x00FF0000u);
    image->updateOpaque();
    EXPECT_FALSE(image->isOpaque());

    // Without alpha bits the flag is set without reading a pixel: an image
    // over a buffer that must not be touched.
    P<CRGBAImage> noAlpha = createObject<CRGBAImage>(reinterpret_cast<std::uint8_t*>(16), CSize{1000, 1000},
                                                     bgrxPixelFormat(), 0, false);
    noAlpha->updateOpaque();
    EXPECT_TRUE(noAlpha->isOpaque());
}

TEST(RGBAImage, FillsNarrowFormats)
{
    // The arguments are bits per pixel, then bits and offset for red, green, blue and alpha.
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    P<CRGBAImage> image = makeImage(2, 1, rgb565);
    image->fill(0x00FF00, 1.0);
    // Full green is six set bits at offset 5: 0x3F << 5 = 0x07E0, stored low byte first.
    EXPECT_EQ(image->getData()[0] | image->getData()[1] << 8, 0x07E0);
}

TEST(RGBAImage, KeepsAttachments)
{
    P<CRGBAImage> image = makeImage(1, 1, bgraPixelFormat());
    P<CRGBAImage> owner = makeImage(1, 1, bgraPixelFormat());
    image->setAttachedObject(owner.get());
    // The image takes its own reference to the attached object and gives it back when null is
    // attached.
    EXPECT_EQ(owner->getReferenceCount(), 2);
    EXPECT_EQ(image->getAttachedObject().get(), static_cast<IBase*>(owner.get()));
    image->setAttachedObject(nullptr);
    EXPECT_EQ(owner->getReferenceCount(), 1);
    image->setAttachedInterface(owner.get());
    EXPECT_EQ(image->getAttachedInterface().get(), static_cast<IBase*>(owner.get()));
    // The interface and the object are kept in separate slots: setting one does not show up in the
    // other.
    EXPECT_EQ(image->getAttachedObject(), nullptr);
}

TEST(RGBAImageScan, WalksARectangleOfRows)
{
    P<CRGBAImage> image = makeImage(4, 6, bgraPixelFormat());
    for (std::int32_t y = 0; y < 6; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            setPixel(*image, x, y, std::uint32_t(100 * y + x));
        }
    }
    const CRect rows(1, 2, 2, 3);
    P<IImageScan> scan = image->createScan(image->getPixelFormat().get(), &rows, false, nullptr);
    EXPECT_EQ(scan->getRect(), rows);
    EXPECT_EQ(scan->getRowBytes(0), 8);
    EXPECT_EQ(scan->getRowIndex(), -1);
    for (std::int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(scan->nextRow());
        EXPECT_EQ(scan->getRowIndex(), i);
        std::uint32_t value;
        std::memcpy(&value, scan->getRowData(0), 4);
        // Row indexes count from the top of the rectangle, so scan row 0 is image row 2 and its
        // first pixel is column 1: 100 * 2 + 1 = 201.
        EXPECT_EQ(value, std::uint32_t(100 * (i + 2) + 1));
    }
    EXPECT_FALSE(scan->nextRow());
    // Running off the end leaves the index on the last row.
    EXPECT_EQ(scan->getRowIndex(), 2);
    scan->reset();
    EXPECT_EQ(scan->getRowIndex(), -1);
    // The result is the number of rows really skipped, here the three that exist.
    EXPECT_EQ(scan->skipRows(10), 3);
    EXPECT_EQ(scan->getRowIndex(), 2);
    scan->reset();
    ASSERT_TRUE(scan->nextRow());
    std::uint32_t value;
    std::memcpy(&value, scan->getRowData(0), 4);
    EXPECT_EQ(value, 201u);
    EXPECT_THROW(scan->getRowData(1), CInvalidArgError);
    EXPECT_THROW(scan->getRowBytes(1), CInvalidArgError);

    // A bottom-up image is scanned top row first all the same.
    image->flipRows();
    P<IImageScan> flipped = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    ASSERT_TRUE(flipped->nextRow());
    std::memcpy(&value, flipped->getRowData(0), 4);
    // After the flip the former row 5 is on top, and its first pixel holds 100 * 5 + 0.
    EXPECT_EQ(value, 500u);
}

TEST(ScalingImageScan, StretchesTwoByTwoToThreeByThree)
{
    const CRGBAPixelFormat format = rgbaPixelFormat();
    P<CRGBAImage> image = makeImage(2, 2, format);
    // Channel values by column and row: 10/30 in the top row, 50/91 below.
    const std::uint8_t values[2][2] = {{10, 30}, {50, 91}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::memset(image->getRow(y) + 4 * x, values[y][x], 4);
        }
    }
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CScalingImageScan scan(source.get(), CSize{3, 3});
    EXPECT_EQ(scan.getRect(), CRect(0, 0, 3, 3));
    EXPECT_EQ(scan.getRowBytes(0), 12);
    // Corners map to corners, so a step is (2 - 1) / (3 - 1) = 0.5 source pixel. The centre is (10
    // + 30 + 50 + 91) / 4 = 45.25, stored as 45; (30 + 91) / 2 = 60.5 becomes 60. Fractions are
    // dropped, not rounded.
    const std::uint8_t expected[3][3] = {{10, 20, 30}, {30, 45, 60}, {50, 70, 91}};
    for (int y = 0; y < 3; ++y) {
        ASSERT_TRUE(scan.nextRow());
        const std::uint8_t* row = scan.getRowData(0);
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(row[4 * x + c], expected[y][x]) << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(scan.nextRow());
    scan.reset();
    EXPECT_EQ(scan.getRowIndex(), -1);
    ASSERT_TRUE(scan.nextRow());
    EXPECT_EQ(scan.getRowData(0)[4], 20);
}

TEST(ScalingImageScan, SameSizePassesTheSourceThrough)
{
    P<CRGBAImage> image = makeImage(3, 2, bgraPixelFormat());
    image->fill(0x123456, 1.0);
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CScalingImageScan scan(source.get(), CSize{3, 2});
    EXPECT_EQ(scan.getRect(), source->getRect());
    EXPECT_TRUE(bgraPixelFormat().equals(scan.getPixelFormat().get()));
    ASSERT_TRUE(scan.nextRow());
    // Equal pointers show that the row is handed on without a copy.
    EXPECT_EQ(scan.getRowData(0), image->getFirstRow());
}

TEST(ScalingImageScan, ConvertsOtherFormatsAndScalesWideRanges)
{
    // 16-bit source: read through a converter into 24-bit red-green-blue.
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    P<CRGBAImage> image = makeImage(7, 5, rgb565);
    image->fill(0xFFFFFF, 1.0);
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    // The sizes shrink both ways, or stretch one way while shrinking the other. They share one
    // source scan, which the previous round has already moved, so a new scaling scan must not rely
    // on where it stands.
    for (CSize target : {CSize{1, 1}, CSize{20, 3}, CSize{3, 11}, CSize{2, 2}}) {
        CScalingImageScan scan(source.get(), target);
        EXPECT_TRUE(rgbPixelFormat().equals(scan.getPixelFormat().get()));
        std::int32_t rows = 0;
        while (scan.nextRow()) {
            const std::uint8_t* row = scan.getRowData(0);
            for (std::int32_t i = 0; i < target.width * 3; ++i) {
                ASSERT_EQ(row[i], 255) << target.width << "x" << target.height;
            }
            ++rows;
        }
        EXPECT_EQ(rows, target.height);
        // Skipping may end one past the last row, which repeats the last.
        EXPECT_EQ(scan.skipRows(5), 1);
        EXPECT_EQ(scan.skipRows(5), 0);
        EXPECT_EQ(scan.getRowData(0)[0], 255);
    }
}

TEST(ScalingImageScan, ComputesRowsOnlyWhenAsked)
{
    P<CRGBAImage> image = makeImage(2, 2, rgbaPixelFormat());
    image->fill(0, 1.0);
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CScalingImageScan scan(source.get(), CSize{4, 9});
    // Rows are computed only when asked for: skipping leaves the source alone.
    EXPECT_EQ(scan.skipRows(4), 4);
    EXPECT_EQ(source->getRowIndex(), -1);
    ASSERT_NE(scan.getRowData(0), nullptr);
    // Row 3 of 9 lies 3 * (2 - 1) / (9 - 1) = 0.375 of the way from source row 0 to row 1, so both
    // source rows have to be read.
    EXPECT_EQ(source->getRowIndex(), 1);
}

TEST(OpacityFactorTable, FactorsScaleEightBitValues)
{
    // The expected factors fit opacity * 65536 / 255 without its fraction, plus 1. For 128 that is
    // 32896 + 1. The extra 1 keeps full opacity from losing a unit when a product is cut down
    // again.
    EXPECT_EQ(COpacityFactorTable::get(0), 1u);
    EXPECT_EQ(COpacityFactorTable::get(1), 258u);
    EXPECT_EQ(COpacityFactorTable::get(128), 32897u);
    EXPECT_EQ(COpacityFactorTable::get(255), 65537u);
    EXPECT_EQ(COpacityFactorTable::scale(255, 255), 255u);
    for (std::uint32_t value = 0; value < 256; ++value) {
        EXPECT_EQ(COpacityFactorTable::scale(value, 255), value);
        EXPECT_EQ(COpacityFactorTable::scale(value, 0), 0u);
    }
}

} // namespace
