/*
 * Checks how image scans are converted between pixel formats, first by single pixel values and
 * then by which factory gets to build the converter. Data flows from an image's bytes through a
 * scan, optionally wrapped in a converter, to row bytes that are read back as little-endian
 * numbers. A scan starts before its first row, so rows are fetched only after nextRow() or
 * skipRows(). The later tests share one source format and vary the factory or target, down to the
 * exceptions raised when nothing can convert.
 */
#include "orvo/Exceptions.h"
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/ImageScanConverters.h"
#include "orvo/win32/PlatformBinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace orvo;
using namespace orvo::gui;

P<CRGBAImage> makeImage(std::int32_t width, std::int32_t height, const CRGBAPixelFormat& format)
{
    return createObject<CRGBAImage>(nullptr, CSize{width, height}, format, 0, true);
}

// Count may be 0 to 4; a larger one would shift past the 32-bit result.
std::uint32_t readLE(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Widened before the shift: a byte of 0x80 or more moved up by 24 as a plain int would
        // reach the sign bit.
        value |= std::uint32_t(bytes[i]) << (8 * i);
    }
    return value;
}

void writeLE(std::uint8_t* bytes, int count, std::uint32_t value)
{
    for (int i = 0; i < count; ++i) {
        bytes[i] = std::uint8_t(value >> (8 * i));
    }
}

// The first pixel of a one-row image in `from`, converted to `to`.
std::uint32_t convertOne(const CRGBAPixelFormat& from, const CRGBAPixelFormat& to, std::uint32_t value)
{
    // Two equal pixels, so that a converter stepping by the wrong pixel size on either side shows
    // up as a difference between them.
    P<CRGBAImage> image = makeImage(2, 1, from);
    writeLE(image->getData(), from.getBytesPerPixel(), value);
    writeLE(image->getData() + from.getBytesPerPixel(), from.getBytesPerPixel(), value);
    CRGBAPixelFormat target(to);
    P<IImageScan> scan = image->createScan(&target, nullptr, false, nullptr);
    EXPECT_TRUE(scan->nextRow());
    // The row is expected to be packed: two 24-bit pixels give 6 bytes, with no rounding up to a
    // multiple of four.
    EXPECT_EQ(scan->getRowBytes(0), 2 * to.getBytesPerPixel());
    const std::uint8_t* row = scan->getRowData(0);
    EXPECT_EQ(readLE(row, to.getBytesPerPixel()), readLE(row + to.getBytesPerPixel(), to.getBytesPerPixel()));
    return readLE(row, to.getBytesPerPixel());
}

TEST(RGBAImageScanConverter, SwapsChannelsThroughOneSharedTable)
{
    // Red 0x11 and blue 0x33 trade places while green 0x22 and alpha 0x80 stay where they are.
    EXPECT_EQ(convertOne(bgraPixelFormat(), rgbaPixelFormat(), 0x80112233u), 0x80332211u);

    P<CRGBAImage> image = makeImage(1, 1, bgraPixelFormat());
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CRGBAImageScanConverter converter(source.get(), rgbaPixelFormat());
    // Source and target both have 8 bits in all four channels, so one lookup table has to serve
    // them all; the comparison is by pointer, not by content.
    for (int channel = 1; channel < 4; ++channel) {
        EXPECT_EQ(converter.getTable(channel), converter.getTable(0));
    }
}

struct ConversionCase {
    const char* name;
    CRGBAPixelFormat from;
    CRGBAPixelFormat to;
    std::uint32_t value;
    std::uint32_t expected;
};

TEST(RGBAImageScanConverter, ConvertsBetweenWidthsAndDepths)
{
    // The arguments are the bits per pixel, then width and shift for red, green, blue and alpha. A
    // width of 0 means the channel is absent.
    const CRGBAPixelFormat red5(8, 5, 0, 0, 0, 0, 0, 0, 0);
    const CRGBAPixelFormat red8(8, 8, 0, 0, 0, 0, 0, 0, 0);
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    const CRGBAPixelFormat bgr24(24, 8, 16, 8, 8, 8, 0, 0, 0);
    // Depths are expected to scale by the channel maximum and round down, not to shift: 16 of 31
    // becomes 16 * 255 / 31 = 131, and 8 of 255 becomes 8 * 31 / 255 = 0, where a shift by three
    // would give 1. A source without alpha yields a fully opaque pixel.
    const ConversionCase cases[] = {
        {"24 to 32 adds opaque alpha", bgr24, bgraPixelFormat(), 0x123456, 0xFF123456},
        {"24 to 32 reorders", rgbPixelFormat(), bgraPixelFormat(), 0x123456, 0xFF563412},
        {"32 to 24 drops alpha", bgraPixelFormat(), rgbPixelFormat(), 0x80112233, 0x332211},
        {"5 bits 0", red5, red8, 0, 0},
        {"5 bits 31", red5, red8, 31, 255},
        {"5 bits 16", red5, red8, 16, 131},
        {"8 bits 255 to 5", red8, red5, 255, 31},
        {"8 bits 8 to 5", red8, red5, 8, 0},
        {"565 white", rgb565, bgraPixelFormat(), 0xFFFF, 0xFFFFFFFF},
        {"565 green", rgb565, bgraPixelFormat(), 0x07E0, 0xFF00FF00},
        {"32 to 565", bgraPixelFormat(), rgb565, 0xFF0000FF, 0x001F},
        {"16 to 8 bits per pixel", rgb565, red8, 0xF800, 0xFF},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(convertOne(c.from, c.to, c.value), c.expected) << c.name;
    }
}

TEST(RGBAImageScanConverter, ConvertsEachRowOnce)
{
    P<CRGBAImage> image = makeImage(3, 3, bgraPixelFormat());
    image->fill(0x010203, 1.0);
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CRGBAImageScanConverter converter(source.get(), rgbaPixelFormat());
    // No row is current before the first nextRow(), so there is no data and nothing is converted.
    EXPECT_EQ(converter.getRowData(0), nullptr);
    ASSERT_TRUE(converter.nextRow());
    converter.getRowData(0);
    converter.getRowData(0);
    // Conversion happens on request and its result is kept for the current row: two reads count as
    // one conversion.
    EXPECT_EQ(converter.getConvertedRowCount(), 1);
    ASSERT_TRUE(converter.nextRow());
    converter.getRowData(0);
    EXPECT_EQ(converter.getConvertedRowCount(), 2);
    // From row 1 of 3 only one row is left, so a request for five moves by one and lands on row 2,
    // which is still readable.
    EXPECT_EQ(converter.skipRows(5), 1);
    EXPECT_EQ(readLE(converter.getRowData(0), 4), 0xFF010203u);
    EXPECT_EQ(converter.getConvertedRowCount(), 3);
    // At the last row nothing can be skipped, and asking for data again must not convert again.
    EXPECT_EQ(converter.skipRows(5), 0);
    converter.getRowData(0);
    EXPECT_EQ(converter.getConvertedRowCount(), 3);
    converter.reset();
    EXPECT_EQ(converter.getRowIndex(), -1);
    // These scans have a single plane of data, index 0; other indices are refused even with no
    // current row.
    EXPECT_THROW(converter.getRowData(1), CInvalidArgError);
    EXPECT_THROW(converter.getRowBytes(2), CInvalidArgError);
}

// Converts to anything by copying the source; counts its uses.
class CopyFactory : public CObject, public virtual IImageScanConverterFactory {
public:
    P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat*) override
    {
        ++uses;
        // The very scan passed in comes back and the format is ignored, so a test can recognise
        // this factory's result by comparing pointers.
        return source;
    }
    P<IImageScan> createConverter(IImageScan* source, IPixelFormat* format) override
    {
        // Goes through the other method, so both ways of asking add to the same count.
        return tryCreateConverter(source, format);
    }
    int uses = 0;
};

// A format that is not an RGBA one, which makes the RGBA factory decline.
class OtherFormat : public CObject, public virtual IPixelFormat {};

TEST(ImageScanConverterManager, AsksTheLastRegisteredFactoryFirst)
{
    P<CImageScanConverterManager> manager = orvo::win32::newImageScanConverterManager();
    P<CopyFactory> first = createObject<CopyFactory>();
    P<CopyFactory> second = createObject<CopyFactory>();
    manager->registerFactory(first.get());
    manager->registerFactory(second.get());
    P<CRGBAImage> image = makeImage(1, 1, bgraPixelFormat());
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CRGBAPixelFormat target = rgbaPixelFormat();
    // Both factories would accept, so the counts below, not the result, tell which one was asked.
    EXPECT_EQ(manager->tryCreateConverter(source.get(), &target), source);
    EXPECT_EQ(second->uses, 1);
    EXPECT_EQ(first->uses, 0);
    manager->unregisterFactory(second.get());
    // Removing a factory that is already gone must do nothing; in particular it must leave the
    // first one registered, as the next call shows.
    manager->unregisterFactory(second.get());
    EXPECT_EQ(manager->createConverter(source.get(), &target), source);
    EXPECT_EQ(first->uses, 1);
    manager->unregisterFactory(first.get());
    // With both removed, even BGRA to RGBA finds no converter: a new manager brings no factory of
    // its own.
    EXPECT_EQ(manager->tryCreateConverter(source.get(), &target), nullptr);
}

TEST(ImageScanConverterManager, FailureQuotesBothFormats)
{
    P<CRGBAImage> image = makeImage(1, 1, bgraPixelFormat());
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    P<OtherFormat> other = createObject<OtherFormat>();
    // The try variant reports an impossible conversion as null, while createScan() throws for the
    // same arguments.
    EXPECT_EQ(image->tryCreateScan(other.get(), nullptr, false, nullptr), nullptr);
    try {
        image->createScan(other.get(), nullptr, false, nullptr);
        FAIL() << "no error";
    } catch (const CImageConversionError& error) {
        const std::string text = error.what();
        // The expected text stops at the quote that opens the target's description, leaving the
        // wording for OtherFormat open.
        EXPECT_NE(text.find("Error converting image data (No suitable converter could be created from "
                            "'RGBA pixel format (bpp: 32, r: 8 bits at 16, g:8 bits at 8, b:8 bits at 0, "
                            "a:8 bits at 24)' to '"),
                  std::string::npos)
            << text;
    }
    // Asked directly, the factory follows the same pattern of null or exception, but with a
    // message of its own.
    P<CRGBAImageScanConverterFactory> factory = orvo::win32::newRGBAImageScanConverterFactory();
    EXPECT_EQ(factory->tryCreateConverter(source.get(), other.get()), nullptr);
    try {
        factory->createConverter(source.get(), other.get());
        FAIL() << "no error";
    } catch (const CImageConversionError& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot convert from 'RGBA pixel format (bpp: 32"),
                  std::string::npos);
    }
    // A given factory is asked instead of the manager.
    P<CopyFactory> copy = createObject<CopyFactory>();
    // The copying factory accepts the format refused above, and the rectangle is that of the
    // one-pixel source.
    EXPECT_EQ(image->createScan(other.get(), nullptr, false, copy.get())->getRect(), CRect(0, 0, 1, 1));
    EXPECT_EQ(copy->uses, 1);
}

TEST(ImageScanConverterManager, ProcessManagerHasTheRGBAFactory)
{
    const P<IImageScanConverterManager>& manager = getImageScanConverterManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(getImageScanConverterManager().get(), manager.get());
    P<CRGBAImage> image = makeImage(1, 1, bgraPixelFormat());
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CRGBAPixelFormat target = rgbaPixelFormat();
    P<IImageScan> converter = manager->createConverter(source.get(), &target);
    // The converter's type proves that the RGBA factory answered, with no registration done by
    // this test.
    EXPECT_NE(dynamicCast<CRGBAImageScanConverter>(converter.get()), nullptr);
}

TEST(ImageConversionError, TextsWithAndWithoutDetails)
{
    EXPECT_STREQ(CImageConversionError().what(), "Error converting image data.");
    EXPECT_STREQ(CImageConversionError(String("x")).what(), "Error converting image data (x).");
    // Cloned through the base class, the error must keep its own type so that a handler for it
    // still matches.
    P<CException> copy = CImageConversionError(String("y")).clone();
    EXPECT_NE(dynamicCast<CImageConversionError>(copy.get()), nullptr);
}

} // namespace
