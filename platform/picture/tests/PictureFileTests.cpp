// The opening path on files made here: only regular files, JPEG metadata
// kept from FreeImage (the damaged EXIF input, segments between scans),
// EXIF turns, and decodes at the needed size.

#include "CameraFixtures.h"
#include "picture/PictureFile.h"
#include "testsupport/TempDir.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>

using picture::Failure;
using picture::PictureFile;

namespace {

// The members stand in blue, green, red order, so the braces used below read blue first: Bgr{0, 0,
// 255} is red.
struct Bgr {
    std::uint8_t b, g, r;
};
using Painter = std::function<Bgr(int x, int y)>;

// Builds a bitmap by asking the painter for each pixel, with (0, 0) at the top-left. Only 24 and
// 32 bits per pixel fit the byte arithmetic and the three channels written here.
picture::Bitmap paint(int width, int height, int bpp, const Painter& painter)
{
    picture::Bitmap bitmap(FreeImage_Allocate(width, height, bpp));
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Bgr c = painter(x, y);
            // Multiplied before the division: at 24 bits pixel 5 starts at byte 5 * 24 / 8 = 15,
            // at 32 bits at byte 20.
            BYTE* p = line + x * bpp / 8;
            p[FI_RGBA_BLUE] = c.b;
            p[FI_RGBA_GREEN] = c.g;
            p[FI_RGBA_RED] = c.r;
            // Only 32-bit pixels have a fourth byte. Writing it at 24 bits would touch the next
            // pixel, or run past the end of the line at the last one.
            if (bpp == 32)
                p[FI_RGBA_ALPHA] = 255;
        }
    }
    return bitmap;
}

// Paints a picture, writes it under `name` and returns its path. A second call with the same name
// writes to the same path, which the loops below use.
std::string saved(testsupport::TempDir& dir, const std::string& name, FREE_IMAGE_FORMAT format, int width,
                  int height, const Painter& painter, int flags = 0)
{
    const std::string path = dir.file(name);
    // PNG is saved with an alpha channel; the other format used here, JPEG, is written from 24
    // bits because FreeImage's JPEG writer takes no 32-bit bitmap.
    picture::Bitmap bitmap = paint(width, height, format == FIF_PNG ? 32 : 24, painter);
    if (!FreeImage_Save(format, bitmap.get(), path.c_str(), flags))
        throw std::runtime_error("cannot write " + path);
    return path;
}

// Red in the top-left quarter, green top-right, blue bottom-left, grey
// bottom-right.
Bgr quarters(int x, int y, int width, int height)
{
    // The halves are exact only for even sizes; with an odd one the middle column or row belongs
    // to the right or bottom part.
    const bool left = x < width / 2, top = y < height / 2;
    if (top)
        return left ? Bgr{0, 0, 255} : Bgr{0, 255, 0};
    return left ? Bgr{255, 0, 0} : Bgr{128, 128, 128};
}

// Which of the four colours a pixel of a 24- or 32-bit bitmap is (0 red,
// 1 green, 2 blue, 3 grey; -1 none), (x, y) from the top-left.
int colourAt(FIBITMAP* bitmap, int x, int y)
{
    const unsigned height = FreeImage_GetHeight(bitmap);
    // The row is flipped as in paint(), and the bitmap's own depth gives the step between pixels,
    // so both 24 and 32 bits work.
    const BYTE* p =
        FreeImage_GetScanLine(bitmap, int(height) - 1 - y) + x * int(FreeImage_GetBPP(bitmap)) / 8;
    // JPEG changes the values a little, so each channel may be off by up to 39. Any two of the
    // four colours differ by at least 127 in some channel, so no pixel can match two of them.
    auto near = [&](int b, int g, int r) {
        return std::abs(p[FI_RGBA_BLUE] - b) < 40 && std::abs(p[FI_RGBA_GREEN] - g) < 40 &&
               std::abs(p[FI_RGBA_RED] - r) < 40;
    };
    if (near(0, 0, 255))
        return 0;
    if (near(0, 255, 0))
        return 1;
    if (near(255, 0, 0))
        return 2;
    if (near(128, 128, 128))
        return 3;
    return -1;
}

// Exact comparison. Size and depth come first because the row loop takes its bounds from `a` alone
// and would read outside a smaller `b`.
bool samePixels(FIBITMAP* a, FIBITMAP* b)
{
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
        FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
        return false;
    // Both bitmaps keep their rows in the same order, so no flip is needed. FreeImage_GetLine is
    // the row's length without its padding, whose bytes say nothing about the picture.
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)),
                        FreeImage_GetLine(a)) != 0)
            return false;
    return true;
}

// Runs the action and gives the failure it raised as picture::Error. Exceptions of other types
// pass through and fail the test by themselves.
Failure failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const picture::Error& error) {
        return error.failure();
    }
    // An action that raises nothing has already failed the test here. The value returned next only
    // satisfies the signature, so a caller expecting kDamaged does not pass by accident.
    ADD_FAILURE() << "no error";
    return Failure::kDamaged;
}

// Builds one JPEG segment: FF, the marker byte, a two-byte length with the high byte first, then
// the payload.
std::string segment(int marker, const std::string& payload)
{
    // The length counts its own two bytes but not the marker: the payload "x" gives 3, written as
    // 00 03. Two bytes hold at most 65535, so a payload may have up to 65533 bytes.
    const std::size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}

class PictureFileTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

} // namespace

TEST_F(PictureFileTest, TheDamagedExifInputOpensAndDecodesWithoutItsTags)
{
    const std::string path = std::string(PICTURE_BAD_INPUT) + "/damaged-exif.jpg";
    struct stat info {};
    // Stops the test with a plain message when the input is absent; otherwise open() would fail
    // below and look like a fault in reading.
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << "the damaged inputs are missing: " << path;
    auto file = PictureFile::open(path);
    EXPECT_EQ(file->format(), FIF_JPEG);
    picture::Size size;
    ASSERT_TRUE(file->headerSize(size));
    picture::Bitmap bitmap = file->decode(0);
    ASSERT_TRUE(bitmap);
    // The size read from the header has to agree with a full decode, which is what a long side of
    // 0 asks for.
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), unsigned(size.width));
    // Its directory claims more than it holds: what lies inside is read.
    EXPECT_EQ(file->exif().orientation(), 1);
}

TEST_F(PictureFileTest, OnlyRegularFilesOpenAndNothingBlocks)
{
    // Opening a FIFO for reading normally waits for a writer, and none comes here: an open that
    // blocked would hang this test instead of failing it.
    const std::string fifo = dir.file("pipe.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.jpg");
    // These two are regular files, so they pass the file check and are refused for their content,
    // hence the other failure in the table.
    const std::string empty = dir.write("empty.jpg", "");
    const std::string words = dir.write("words.jpg", "no picture here\n");
    struct Case {
        std::string path;
        Failure failure;
    };
    const Case cases[] = {
        {fifo, Failure::kUnreadable},        {dir.file("folder.jpg"), Failure::kUnreadable},
        {"/dev/zero", Failure::kUnreadable}, {dir.file("missing.jpg"), Failure::kUnreadable},
        {empty, Failure::kNotAPicture},      {words, Failure::kNotAPicture},
    };
    for (const Case& c : cases) {
        // Names the path in any failure message, since all cases share the one check below.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(failureOf([&] { PictureFile::open(c.path); }), c.failure);
    }
}

TEST_F(PictureFileTest, CameraOrientationsTurnAsFreeImageDoes)
{
    // The quarters' colours at the corners (top-left, top-right,
    // bottom-left, bottom-right) once turned upright.
    const int corners[9][4] = {
        {},           {0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1},
        {0, 2, 1, 3}, {2, 0, 3, 1}, {3, 1, 2, 0}, {1, 3, 0, 2},
    };
    // The sides differ, so a turn that fails to swap them shows in the size. The quarters meet at
    // 48 and 32, both multiples of 16, which keeps their edges on JPEG block borders.
    const int width = 96, height = 64;
    const std::string plain = saved(
        dir, "plain.jpg", FIF_JPEG, width, height,
        [&](int x, int y) { return quarters(x, y, width, height); }, 95);
    // Each orientation is written in both byte orders of the EXIF data, 16 passes over the pixels
    // of the same saved JPEG.
    for (bool big : {true, false}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::to_string(orientation) + (big ? " MM" : " II"));
            picture::test::CameraExif camera;
            camera.orientation = orientation;
            camera.bigEndian = big;
            const std::string path =
                dir.write("o.jpg", picture::test::afterSoi(testsupport::readFile(plain),
                                                           picture::test::exifSegment(camera)));
            auto file = PictureFile::open(path);
            EXPECT_EQ(file->exif().orientation(), orientation);
            EXPECT_EQ(file->exif().texts.at("DateTime"), "2023:07:14 16:05:09");
            // The table of corners holds only if decode() leaves the pixels as stored; if it
            // turned them too, they would be turned twice here.
            picture::Bitmap upright = picture::applyOrientation(file->decode(0), orientation);
            ASSERT_TRUE(upright);
            // Orientations 5 to 8 exchange the axes: the stored 96 x 64 becomes 64 x 96.
            const bool turned = orientation >= 5;
            const int w = turned ? height : width, h = turned ? width : height;
            ASSERT_EQ(int(FreeImage_GetWidth(upright.get())), w);
            ASSERT_EQ(int(FreeImage_GetHeight(upright.get())), h);
            // Samples two pixels in from each corner, away from the edge: with w = 64 the
            // right-hand column is 61.
            const int seen[4] = {colourAt(upright.get(), 2, 2), colourAt(upright.get(), w - 3, 2),
                                 colourAt(upright.get(), 2, h - 3), colourAt(upright.get(), w - 3, h - 3)};
            // For orientation 6 the row is {2, 0, 3, 1}: the stored bottom-left quarter, blue,
            // comes to the top-left and red to the top-right, a quarter turn clockwise.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(seen[i], corners[orientation][i]) << "corner " << i;
        }
    }
}

TEST_F(PictureFileTest, MetadataSegmentsAnywhereLeaveThePixelsAsTheyAre)
{
    const int width = 80, height = 60;
    // Every channel changes across the picture, so lost or shifted data shows. Within 80 x 60
    // nothing wraps: x * 3 ends at 237 and y * 4 at 236.
    auto texture = [](int x, int y) {
        return Bgr{std::uint8_t(x * 3), std::uint8_t(y * 4), std::uint8_t(x ^ y)};
    };
    // The low bits of the flags are the quality. The progressive variant has several scans, which
    // the insertion between scans needs.
    for (int flags : {95, 95 | JPEG_PROGRESSIVE}) {
        SCOPED_TRACE(flags);
        const std::string plain = saved(dir, "plain.jpg", FIF_JPEG, width, height, texture, flags);
        const std::string bytes = testsupport::readFile(plain);
        // Segments FreeImage would parse: EXIF, an ICC chunk, IPTC, a
        // comment; also between the scans of a progressive picture, and
        // garbage before a marker, which libjpeg skips as well.
        std::string withSegments = picture::test::afterSoi(
            bytes, picture::test::exifSegment({}) + segment(0xE2, "ICC_PROFILE\0\x01\x01junk") +
                       segment(0xED, "Photoshop 3.0\0 8BIM") + segment(0xFE, "a comment"));
        // The second search begins just behind the first start-of-scan marker. A baseline picture
        // has one scan, so nothing is found and nothing is inserted there.
        const std::size_t secondScan = withSegments.find("\xFF\xDA", withSegments.find("\xFF\xDA") + 2);
        if (secondScan != std::string::npos)
            withSegments.insert(secondScan,
                                segment(0xE1, "Exif\0\0MM\0\x2A\xFF\xFF\xFF\xFF") + segment(0xFE, "x"));
        // The damaged input's EXIF behind a marker libjpeg takes alone (an
        // unknown one: "\xFF\x61", then what looks like a length).
        const std::string damaged =
            testsupport::readFile(std::string(PICTURE_BAD_INPUT) + "/damaged-exif.jpg");
        // The next line reads bytes 4 and 5, and the copy after it starts at byte 2.
        ASSERT_GT(damaged.size(), 6u);
        // Offset just past the first segment: two bytes of picture start and two of marker come
        // before the length, which counts itself. A length of 00 10 gives 4 + 16 = 20, so 18 bytes
        // are copied from offset 2. The casts keep bytes above 7F from turning negative.
        const std::size_t app1 = 4 + (std::size_t(std::uint8_t(damaged[4])) << 8 | std::uint8_t(damaged[5]));
        withSegments.insert(withSegments.find("\xFF\xDB"), "\xFF\x61\x76\x63" + damaged.substr(2, app1 - 2));
        const std::string path = dir.write("segments.jpg", withSegments);
        auto reference = PictureFile::open(plain);
        auto file = PictureFile::open(path);
        // The tags must still come from the intact EXIF segment, not from the damaged one added
        // later.
        EXPECT_EQ(file->exif().texts.at("Model"), "VX-100");
        // Both decodes use the same flags, so the pixels can be compared exactly rather than
        // within a tolerance.
        picture::Bitmap expected = reference->decode(0, JPEG_ACCURATE);
        picture::Bitmap decoded = file->decode(0, JPEG_ACCURATE);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(samePixels(decoded.get(), expected.get()));
        // The bitmap itself carries no tags or comments, although exif() has just given the model:
        // the two are separate paths.
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, decoded.get()), 0u);
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, decoded.get()), 0u);
    }
}

TEST_F(PictureFileTest, PicturesDecodeAtTheSizeAsked)
{
    auto grey = [](int x, int y) { return Bgr{std::uint8_t(x), std::uint8_t(y), 100}; };
    const std::string jpeg = saved(dir, "big.jpg", FIF_JPEG, 3000, 2000, grey, 90);
    // Above the PNG threshold (5000 x 4000 = 20 M pixels), and below it.
    auto blocks = [](int x, int y) { return (x / 8 + y / 8) % 2 ? Bgr{200, 100, 0} : Bgr{0, 50, 250}; };
    const std::string bigPng = saved(dir, "big.png", FIF_PNG, 5000, 4000, blocks);
    const std::string smallPng = saved(dir, "small.png", FIF_PNG, 3000, 2000, blocks);
    struct Case {
        std::string path;
        int longSide;
        int width, height;
    };
    // The result is the smallest of full, 1/2, 1/4 and 1/8 size whose long side is not below the
    // one asked. For 3000, 350 takes 1/8 (375), 400 needs 1/4 (750), and 1600 stays full because
    // 1/2 is 1500. Zero asks for full size, and the small PNG is not reduced at all.
    const Case cases[] = {
        {jpeg, 0, 3000, 2000},    {jpeg, 350, 375, 250},       {jpeg, 400, 750, 500},
        {jpeg, 1600, 3000, 2000}, {bigPng, 600, 625, 500},     {bigPng, 2600, 5000, 4000},
        {bigPng, 0, 5000, 4000},  {smallPng, 300, 3000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.longSide));
        auto file = PictureFile::open(c.path);
        picture::Size size;
        ASSERT_TRUE(file->headerSize(size));
        // The prediction is made from the header alone and must match what decode() then delivers.
        const picture::Size predicted = file->decodedSize(size, c.longSide);
        EXPECT_EQ(predicted.width, c.width);
        EXPECT_EQ(predicted.height, c.height);
        picture::Bitmap bitmap = file->decode(c.longSide);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(int(FreeImage_GetWidth(bitmap.get())), c.width);
        EXPECT_EQ(int(FreeImage_GetHeight(bitmap.get())), c.height);
    }
    // The reduced PNG is the mean of each 8 x 8 block: one whole block of
    // each colour.
    auto file = PictureFile::open(bigPng);
    // 5000 / 8 = 625 is still at least 600, so each result pixel covers exactly one painted block
    // and its mean is that block's exact colour.
    picture::Bitmap reduced = file->decode(600);
    // The last scan line is the top row of the picture.
    const BYTE* top = FreeImage_GetScanLine(reduced.get(), int(FreeImage_GetHeight(reduced.get())) - 1);
    // Block (0, 0) has an even sum and so the colour {0, 50, 250}; the neighbour four bytes on is
    // block (1, 0), odd, whose blue is 200.
    EXPECT_EQ(top[FI_RGBA_BLUE], 0);
    EXPECT_EQ(top[FI_RGBA_GREEN], 50);
    EXPECT_EQ(top[FI_RGBA_RED], 250);
    EXPECT_EQ(top[4 + FI_RGBA_BLUE], 200);
    EXPECT_EQ(top[FI_RGBA_ALPHA], 255);
}

TEST_F(PictureFileTest, DamagedAndTruncatedPicturesGiveTheirError)
{
    // At 20 million pixels the picture is above the PNG threshold, so asking for 600 goes through
    // the reduced reader.
    const std::string png = saved(dir, "whole.png", FIF_PNG, 5000, 4000, [](int, int) {
        return Bgr{1, 2, 3};
    });
    const std::string bytes = testsupport::readFile(png);
    // Cut in its pixel data: the reduced reader meets the end of the file.
    const std::string cut = dir.write("cut.png", bytes.substr(0, bytes.size() * 3 / 4));
    // Outside failureOf() on purpose: the header is intact, so opening must succeed and only the
    // decode may fail.
    auto file = PictureFile::open(cut);
    EXPECT_EQ(failureOf([&] { file->decode(600); }), Failure::kDamaged);
    // A JPEG of nothing but markers holds no picture.
    std::string markers = "\xFF\xD8";
    // These are restart markers, which stand alone without a length, so a reader finds one marker
    // after another and no frame.
    for (int i = 0; i < 5000; ++i)
        markers += "\xFF\xD0";
    // Opening and decoding share one action, so the error may come from either step.
    EXPECT_EQ(failureOf([&] { PictureFile::open(dir.write("markers.jpg", markers))->decode(0); }),
              Failure::kDamaged);
}

TEST_F(PictureFileTest, HeadersThatFreeImageWouldOverrunAreCaught)
{
    // A GIF of a 48 x 32 screen whose first frame claims 65535 x 65535:
    // FreeImage decodes the frame at its own size, so that is the size.
    std::string gif = std::string("GIF89a\x30\x00\x20\x00\x00\x00\x00", 13);
    // The literal holds zero bytes, which would end a C string; the explicit length keeps all 8.
    gif += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8); // a graphic control extension
    gif += std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16);
    auto file = PictureFile::open(dir.write("frame.gif", gif));
    picture::Size size;
    ASSERT_TRUE(file->headerSize(size));
    // Only the header is asked for. Decoding would mean 65535 x 65535, over four billion pixels.
    EXPECT_EQ(size.width, 65535);
    EXPECT_EQ(size.height, 65535);
    // A TGA whose identifier runs past its end: FreeImage's loader would
    // read outside its buffer.
    std::string tga(18, '\0');
    // 0xFC is 252, so the pixel data would begin at 18 + 252 = 270, while the whole file has 18 +
    // 100 = 118 bytes.
    tga[0] = char(0xFC); // identifier length
    tga[2] = 10;         // run-length truecolour
    tga[12] = 48, tga[14] = 32, tga[16] = 24;
    tga += std::string(100, '\x85');
    EXPECT_EQ(failureOf([&] { PictureFile::open(dir.write("short.tga", tga))->decode(0); }),
              Failure::kDamaged);
}
