// The EXIF reader on camera-style segments in both byte orders and on
// damaged ones: the tags that lie inside the segment are read, nothing
// outside it is touched (ASan checks the reads in the sanitizer build).

#include "CameraFixtures.h"
#include "picture/Exif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using picture::ExifTags;
using picture::readExif;
using picture::test::CameraExif;

namespace {

// The payload in a buffer of exactly its size, so a read past it is seen.
bool read(const std::string& payload, ExifTags& tags)
{
    std::vector<std::uint8_t> exact(payload.begin(), payload.end());
    return readExif(exact.data(), exact.size(), tags);
}

} // namespace

TEST(Exif, CameraSegmentsGiveTheMainDirectoryInBothByteOrders)
{
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "MM" : "II");
        CameraExif camera;
        camera.bigEndian = big;
        camera.orientation = 6;
        ExifTags tags;
        ASSERT_TRUE(read(picture::test::exifPayload(camera), tags));
        EXPECT_EQ(tags.texts["DateTime"], "2023:07:14 16:05:09");
        EXPECT_EQ(tags.texts["Model"], "VX-100");
        EXPECT_EQ(tags.texts["Make"], "Velmora Optics");
        EXPECT_EQ(tags.texts["Software"], "Firmware 1.02");
        EXPECT_EQ(tags.numbers["Orientation"], 6);
        EXPECT_EQ(tags.numbers["ResolutionUnit"], 2);
        EXPECT_EQ(tags.orientation(), 6);
        // The EXIF directory's and the thumbnail directory's tags are not
        // the main directory's.
        EXPECT_EQ(tags.texts.count("DateTimeOriginal"), 0u);
        EXPECT_EQ(tags.numbers.count("Compression"), 0u);
        EXPECT_EQ(tags.numbers.count("XResolution"), 0u); // rationals are left out
    }
}

TEST(Exif, OrientationOutsideOneToEightIsUpright)
{
    for (int value : {0, 9, 65535}) {
        CameraExif camera;
        camera.orientation = value;
        ExifTags tags;
        ASSERT_TRUE(read(picture::test::exifPayload(camera), tags));
        EXPECT_EQ(tags.orientation(), 1) << value;
    }
}

TEST(Exif, DamagedSegmentsAreReadOnlyAsFarAsTheyHold)
{
    CameraExif camera;
    camera.bigEndian = false;
    const std::string good = picture::test::exifPayload(camera);
    // Offsets in the little-endian layout: the TIFF starts at 6, the main
    // directory at TIFF offset 8 (count, then 12-byte entries).
    const std::size_t tiff = 6, directory = tiff + 8, firstEntry = directory + 2;
    auto patched32 = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    auto patched16 = [&](std::size_t at, std::uint16_t value) {
        std::string bytes = good;
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char(value >> 8);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string payload;
        bool header;   // readExif's answer
        bool hasModel; // entry 1: Model, out of line
        bool hasMake;  // entry 0: Make, out of line
    };
    const Case cases[] = {
        {"whole", good, true, true, true},
        {"no Exif name", "Exuf" + good.substr(4), false, false, false},
        {"no byte order", patched16(tiff, 0x4949 ^ 0x0101), false, false, false},
        {"not 42", patched16(tiff + 2, 43), false, false, false},
        {"directory past the end", patched32(tiff + 4, 0x7FFFFFF0), false, false, false},
        {"directory inside the header", patched32(tiff + 4, 2), false, false, false},
        {"entry count far too large", patched16(directory, 0xFFFF), true, true, true},
        {"value offset past the end", patched32(firstEntry + 8, 0xFFFFFFF0), true, true, false},
        {"value count past the end", patched32(firstEntry + 4, 0x40000000), true, true, false},
        {"count times size wraps", patched32(firstEntry + 4, 0xFFFFFFFF), true, true, false},
        {"cut in the directory", good.substr(0, firstEntry + 12 + 6), true, false, false},
        {"header only", good.substr(0, tiff + 8), false, false, false},
        {"empty", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifTags tags;
        EXPECT_EQ(read(c.payload, tags), c.header);
        EXPECT_EQ(tags.texts.count("Model") == 1, c.hasModel);
        EXPECT_EQ(tags.texts.count("Make") == 1, c.hasMake);
    }
}

TEST(Exif, TextsEndAtTheirFirstNulOrTheirCount)
{
    CameraExif camera;
    camera.bigEndian = false;
    camera.model = std::string("AB\0CD", 5);
    ExifTags tags;
    ASSERT_TRUE(read(picture::test::exifPayload(camera), tags));
    EXPECT_EQ(tags.texts["Model"], "AB");
    // A text without NUL inside its count ends with the count.
    std::string payload = picture::test::exifPayload(CameraExif{});
    ExifTags unterminated;
    const std::size_t at = payload.find("VX-100");
    ASSERT_NE(at, std::string::npos);
    payload[at + 6] = 'X';
    ASSERT_TRUE(read(payload, unterminated));
    EXPECT_EQ(unterminated.texts["Model"], "VX-100X");
}
