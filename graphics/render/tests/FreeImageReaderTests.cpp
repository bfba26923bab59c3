// The picture reader on files made here: EXIF orientation and tags, the fit
// layout with its border, the exact copy, damaged and huge files, the error
// text, the log and the crossing into wx bitmaps.

#include "CameraFixtures.h"
#include "PictureFixtures.h"
#include "RenderTestSupport.h"

#include "freeimage/FreeImageReader.h"
#include "graphics/BGRAPixels.h"
#include "orvo/String.h"
#include "testsupport/TempDir.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>

#include <cstdlib>
#include <numbers>
#include <vector>

using fixtures::Bgra;
using freeimage::CError;
using freeimage::CFreeImageReader;

namespace {

// Turns the UTF-8 paths of the temporary directory into the UTF-16 names that
// CFreeImageReader::create takes.
std::u16string wide(const std::string& utf8)
{
    orvo::String text = orvo::String::fromUTF8(utf8.data(), int(utf8.size())).toUTF16();
    // getDataSize counts bytes, so half of it is the number of UTF-16 units.
    return std::u16string(static_cast<const char16_t*>(text->getData()),
                          std::size_t(text->getDataSize()) / 2);
}

// Grey everywhere, a red 40 x 40 square at the top-left corner.
Bgra markedCorner(int x, int y)
{
    // Bgra lists blue first, so {0, 0, 255, 255} is opaque red.
    return x < 40 && y < 40 ? Bgra{0, 0, 255, 255} : Bgra{128, 128, 128, 255};
}

// A reader's output as packed rows of four bytes per pixel in the order blue, green, red, alpha.
// The row stride is width * 4, which render() must pass to renderTo for at() to find the right
// pixel.
struct Rendered {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // In a picture 300 pixels wide, (2, 1) starts at byte (1 * 300 + 2) * 4 = 1208. The
    // coordinates must lie inside the picture.
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
    bool isReddish(int x, int y) const
    {
        // The limits leave room for JPEG loss around pure red, while the grey of 128 fails each of
        // the three.
        const std::uint8_t* p = at(x, y);
        return p[2] > 200 && p[1] < 60 && p[0] < 60;
    }
};

// The buffer takes its size from the reader, so a load has to come first. It is filled with a
// known byte beforehand, so that a test can tell bytes which renderTo wrote from those it left
// alone.
Rendered render(const freeimage::IFreeImageReader& reader, std::uint8_t fill = 0xAB)
{
    Rendered out;
    out.width = reader.getWidth();
    out.height = reader.getHeight();
    out.pixels.assign(std::size_t(out.width) * out.height * 4, fill);
    reader.renderTo(out.pixels.data(), std::ptrdiff_t(out.width) * 4);
    return out;
}

class PictureReader : public ::testing::Test {
protected:
    // Writes a JPEG with the marked corner, splices an EXIF block with the given orientation into
    // its bytes and stores that under the given name. Width and height are those of the stored
    // picture, before any turn; the date and the model are the same for each file.
    std::string exifJpeg(const std::string& name, int width, int height, int orientation)
    {
        const std::string plain = dir.file(name + ".plain.jpg");
        fixtures::writeJpeg(plain, width, height, markedCorner);
        return dir.write(
            name, fixtures::withExif(fixtures::readBytes(plain), orientation, "2024:05:06 07:08:09", "Cam1"));
    }

    testsupport::TempDir dir;
};

TEST_F(PictureReader, OrientationSixTurnsClockwiseAndTagsAreRead)
{
    const std::string path = exifJpeg("turned.jpg", 3000, 2000, 6);
    auto reader = CFreeImageReader::create(wide(path));
    reader->loadRotated32();
    // The reader reports its own code, not the EXIF value: 6 becomes 2 here, and the table of
    // OrientationCodesAndTheirTurns holds the others.
    EXPECT_EQ(reader->getOrientation(), 2);
    EXPECT_EQ(reader->getDateTime(), "2024:05:06 07:08:09");
    EXPECT_EQ(reader->getModel(), "Cam1");
    ASSERT_EQ(reader->getWidth(), 2000);
    ASSERT_EQ(reader->getHeight(), 3000);
    Rendered out = render(*reader);
    // The stored top-left corner is the upright picture's top-right corner.
    EXPECT_TRUE(out.isReddish(2000 - 20, 20));
    // Red at the top left would mean no turn, and red at the bottom left a turn the wrong way
    // round.
    EXPECT_FALSE(out.isReddish(20, 20));
    EXPECT_FALSE(out.isReddish(20, 3000 - 20));
}

TEST_F(PictureReader, ExtraQuarterTurnCancelsOrientationSix)
{
    const std::string path = exifJpeg("cancel.jpg", 300, 200, 6);
    auto reader = CFreeImageReader::create(wide(path));
    // The angle is in radians and positive means counter-clockwise, so it undoes the clockwise
    // turn of orientation 6: size and corner are again those stored.
    reader->setRotation(std::numbers::pi / 2);
    reader->loadRotated32();
    EXPECT_EQ(reader->getWidth(), 300);
    EXPECT_EQ(reader->getHeight(), 200);
    EXPECT_TRUE(render(*reader).isReddish(20, 20));
}

TEST_F(PictureReader, OrientationCodesAndTheirTurns)
{
    // The EXIF value written, the code the reader reports, the upright size and a point inside the
    // red square after the turn. For a half turn that point is (300 - 20, 200 - 20) = (280, 180).
    // The mirrored orientation 2 and the value 9, which EXIF does not define, both count as
    // upright.
    struct Case {
        int exif;
        int code;
        int width;
        int height;
        int redX;
        int redY;
    };
    // 300 x 200 stored, red at the stored top-left corner.
    const Case cases[] = {
        {1, 1, 300, 200, 20, 20},  {3, 3, 300, 200, 280, 180}, {6, 2, 200, 300, 180, 20},
        {8, 4, 200, 300, 20, 280}, {2, 1, 300, 200, 20, 20},   {9, 1, 300, 200, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exif);
        auto reader =
            CFreeImageReader::create(wide(exifJpeg("o" + std::to_string(c.exif) + ".jpg", 300, 200, c.exif)));
        reader->loadRotated32();
        EXPECT_EQ(reader->getOrientation(), c.code);
        EXPECT_EQ(reader->getWidth(), c.width);
        EXPECT_EQ(reader->getHeight(), c.height);
        EXPECT_TRUE(render(*reader).isReddish(c.redX, c.redY));
    }
}

TEST_F(PictureReader, TargetFitsAndCentresWithBorder)
{
    const std::string path = exifJpeg("fit.jpg", 3000, 2000, 1);
    auto reader = CFreeImageReader::create(wide(path));
    reader->setTargetSize(100, 100);
    // Only the low byte counts as alpha: 0x107 gives 7, which isBorder below expects.
    reader->setBorderAlpha(0x107);
    reader->loadRotated32();
    // The JPEG decodes at 1/8, still above the target.
    EXPECT_EQ(reader->getSourceWidth(), 375);
    EXPECT_EQ(reader->getSourceHeight(), 250);
    EXPECT_EQ(reader->getWidth(), 100);
    EXPECT_EQ(reader->getHeight(), 100);
    // The wider side decides the scale: 3000 to 100 is 1/30, and 2000 / 30 = 66.7 rounds to 67. Of
    // the 33 spare rows 16 go above the picture and 17 below.
    EXPECT_EQ(reader->getFittedWidth(), 100);
    EXPECT_EQ(reader->getFittedHeight(), 67);
    EXPECT_EQ(reader->getLeftOffset(), 0);
    EXPECT_EQ(reader->getTopOffset(), 16);
    Rendered out = render(*reader);
    auto isBorder = [&](int x, int y) {
        const std::uint8_t* p = out.at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 7;
    };
    for (int y = 0; y < 100; ++y) {
        // The picture covers rows 16 to 82, since 16 + 67 = 83 is the first border row below it.
        const bool border = y < 16 || y >= 83;
        for (int x : {0, 50, 99}) {
            EXPECT_EQ(isBorder(x, y), border) << x << "," << y;
        }
    }
    // The red square of 40 pixels shrinks to about 1.3 pixels, so only the first pixel of the
    // first picture row is sure to be red.
    EXPECT_TRUE(out.isReddish(0, 16));
    EXPECT_FALSE(out.isReddish(5, 30));
}

TEST_F(PictureReader, WithoutTargetTheCopyIsExactAndNoBorderIsWritten)
{
    const std::string path = dir.file("exact.png");
    auto paint = [](int x, int y) {
        // The products stay within a byte (36 * 7 = 252, 22 * 5 = 110). Colours that differ from
        // pixel to pixel expose swapped channels or shifted rows, and an alpha of 200 exposes a
        // copy that forces pixels opaque or multiplies alpha into the colours.
        return Bgra{std::uint8_t(x * 7), std::uint8_t(y * 5), std::uint8_t(x ^ y), 200};
    };
    // PNG is lossless, which allows the comparison byte for byte below.
    fixtures::writePng(path, 37, 23, paint);
    auto reader = CFreeImageReader::create(wide(path));
    reader->loadRotated32();
    ASSERT_EQ(reader->getWidth(), 37);
    ASSERT_EQ(reader->getHeight(), 23);
    EXPECT_EQ(reader->getLeftOffset(), 0);
    EXPECT_EQ(reader->getTopOffset(), 0);
    Rendered out = render(*reader);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            const Bgra want = paint(x, y);
            const std::uint8_t* p = out.at(x, y);
            ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int>{want.b, want.g, want.r, want.a}))
                << x << "," << y;
        }
    }
}

TEST_F(PictureReader, HalfATargetIsNoTarget)
{
    const std::string path = dir.file("half.png");
    fixtures::writePng(path, 12, 8, markedCorner);
    auto reader = CFreeImageReader::create(wide(path));
    // With one side at 0 the target is ignored as a whole, and the size stays the picture's own 12
    // x 8 instead of being fitted to the width.
    reader->setTargetSize(100, 0);
    reader->loadRotated32();
    EXPECT_EQ(reader->getWidth(), 12);
    EXPECT_EQ(reader->getHeight(), 8);
    for (std::uint8_t byte : render(*reader).pixels) {
        ASSERT_EQ(byte, 0xAB);
    }
}

TEST_F(PictureReader, PictureWithoutExifHasNoTags)
{
    const std::string path = dir.file("plain.jpg");
    fixtures::writeJpeg(path, 20, 10, markedCorner);
    auto reader = CFreeImageReader::create(wide(path));
    reader->loadRotated32();
    EXPECT_EQ(reader->getDateTime(), "");
    EXPECT_EQ(reader->getModel(), "");
    EXPECT_EQ(reader->getOrientation(), 1);
}

TEST_F(PictureReader, MetadataAloneHoldsNoPicture)
{
    auto reader = CFreeImageReader::create(wide(exifJpeg("meta.jpg", 64, 48, 8)));
    // This reads the tags and works out the orientation without keeping pixels, so renderTo has
    // nothing to write and the fill must survive.
    reader->loadMetadata();
    EXPECT_EQ(reader->getDateTime(), "2024:05:06 07:08:09");
    EXPECT_EQ(reader->getOrientation(), 4);
    Rendered out = render(*reader);
    for (std::uint8_t byte : out.pixels) {
        ASSERT_EQ(byte, 0xAB);
    }
}

// Collects the log texts in memory, whatever their level, and drops the first argument of each
// call. It becomes the reader's log through setMessageLog.
class RecordingLog : public orvo::CObject, public virtual wxutil::ILogManager {
public:
    void logInfo(const wxString&, const wxString& text) override { lines.push_back(text.utf8_string()); }
    void logError(const wxString&, const wxString& text) override { lines.push_back(text.utf8_string()); }
    void log(const wxString&, const wxString& text) override { lines.push_back(text.utf8_string()); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }

    // Matches a part of a line, so that a test does not depend on what else the line holds.
    bool has(const std::string& part) const
    {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> lines;
};

TEST_F(PictureReader, BadFilesGiveAnErrorWithTheirReasonAndNoPicture)
{
    auto log = orvo::createObject<RecordingLog>();
    // The log is set for the module and not for one reader, so it receives the messages of each
    // reader in the loop below.
    freeimage::setMessageLog(log);

    const std::string jpeg = dir.file("whole.jpg");
    fixtures::writeJpeg(jpeg, 200, 100, markedCorner);
    const std::string jpegBytes = fixtures::readBytes(jpeg);
    const std::string png = dir.file("whole.png");
    fixtures::writePng(png, 200, 100, markedCorner);
    const std::string pngBytes = fixtures::readBytes(png);
    // A folder with a picture's name: the path exists but cannot be read as a file, which gives
    // the same reason as a missing one.
    std::filesystem::create_directory(dir.path() / "folder.jpg");

    // With create false nothing is written, and the path leads to the folder made above or to
    // nothing.
    struct Case {
        std::string name;
        std::string bytes;
        bool create;
        CError::Reason reason;
    };
    // Half of a file keeps its header but loses pixel data, hence damaged and not "no picture".
    // The huge PNG merely claims 40000 x 40000, so its size must be refused from the header.
    const Case cases[] = {
        {"truncated.jpg", jpegBytes.substr(0, jpegBytes.size() / 2), true, CError::Reason::kDamaged},
        {"truncated.png", pngBytes.substr(0, pngBytes.size() / 2), true, CError::Reason::kDamaged},
        {"empty.jpg", "", true, CError::Reason::kNotAPicture},
        {"huge.png", fixtures::pngHeaderClaiming(40000, 40000), true, CError::Reason::kTooLarge},
        {"words.jpg", "This is a text file, not a picture.\n", true, CError::Reason::kNotAPicture},
        {"folder.jpg", "", false, CError::Reason::kUnreadable},
        {"missing.jpg", "", false, CError::Reason::kUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.create ? dir.write(c.name, c.bytes) : dir.file(c.name);
        auto reader = CFreeImageReader::create(wide(path));
        reader->setBorderAlpha(9);
        try {
            reader->loadRotated32();
            ADD_FAILURE() << "no error";
        } catch (const CError& error) {
            EXPECT_EQ(error.getCode(), 0);
            // The error's text is the file URI alone; the reason travels separately and is put
            // into words in the log line.
            EXPECT_EQ(std::string(error.getText()), "file://" + path);
            EXPECT_EQ(error.getReason(), c.reason);
            EXPECT_TRUE(log->has("The picture file://" + path + " " + CError::reasonText(c.reason)));
        }
        // After a failed load the reader stays usable and reports no picture.
        EXPECT_EQ(reader->getWidth(), 0);
        reader->loadMetadata(); // never throws
        EXPECT_EQ(reader->getDateTime(), "");
    }
    // FreeImage's own words reach the log as well.
    EXPECT_TRUE(log->has("JPEG: Not a JPEG file"));
    EXPECT_TRUE(log->has("JPEG: Premature end of JPEG file"));
    // Taken out again, so that later tests do not write into this test's log.
    freeimage::setMessageLog(nullptr);
}

TEST_F(PictureReader, HugeJpegIsRefusedUnlessItDecodesReduced)
{
    const std::string small = dir.file("small.jpg");
    fixtures::writeJpeg(small, 64, 48, markedCorner);
    std::string bytes = fixtures::readBytes(small);
    // The frame header (SOF0) claims 12000 x 12000 (144 M pixels); the data
    // stays that of the small picture.
    const std::size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come two for the length and one for the precision, so the height
    // starts at offset 5 and the width at 7. Both are stored high byte first: 12000 is 0x2EE0,
    // written as 2E E0.
    for (std::size_t at : {sof + 5, sof + 7}) {
        bytes[at] = char(12000 >> 8);
        bytes[at + 1] = char(12000 & 0xFF);
    }
    const std::string path = dir.write("claims.jpg", bytes);

    auto reader = CFreeImageReader::create(wide(path));
    try {
        reader->loadRotated32();
        ADD_FAILURE() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(error.getReason(), CError::Reason::kTooLarge);
    }
    // Decoded at 1/8 towards a small target it fits the budget (1500 x 1500)
    // and is read; its data ends early, so it is damaged.
    reader->setTargetSize(100, 100);
    try {
        reader->loadRotated32();
        ADD_FAILURE() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(error.getReason(), CError::Reason::kDamaged);
    }
    // The failed second load leaves no source size behind, although the reduced size had passed
    // the limit.
    EXPECT_EQ(reader->getSourceWidth(), 0);
}

TEST(PictureErrorText, FileNamesBecomeFileUris)
{
    // Spaces are percent-encoded while the umlaut stays as UTF-8, and backslashes become slashes.
    // A drive letter gets a third slash in front, whereas a network path's server takes the host's
    // place after two.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"/home/u/a.jpg", "file:///home/u/a.jpg"},
        {u"/home/u/my pictures/\u00e4.jpg", "file:///home/u/my%20pictures/\u00e4.jpg"},
        {u"C:\\a.bmp", "file:///C:/a.bmp"},
        {u"C:/a.bmp", "file:///C:/a.bmp"},
        {u"\\\\server\\share\\a.jpg", "file://server/share/a.jpg"},
    };
    for (const auto& [name, uri] : cases) {
        EXPECT_EQ(freeimage::toFileURI(name), uri);
    }
}

TEST(PictureReaderCreation, LoadPictureHandsOutOneReference)
{
    // Creating a reader does not touch the file: a missing one still yields an object, and the
    // error comes with loadRotated32.
    freeimage::IFreeImageReader* reader = freeimage::loadPicture(u"/nonexistent/a.jpg");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(dynamic_cast<orvo::CReferencable*>(reader)->getReferenceCount(), 1);
    EXPECT_EQ(reader->getWidth(), 0);
    EXPECT_THROW(reader->loadRotated32(), CError);
    // loadPicture returns a plain pointer whose single reference belongs to the caller, so it has
    // to be released by hand.
    reader->release();
}

TEST_F(PictureReader, RedStaysRedFromFileToWxBitmap)
{
    REQUIRE_DISPLAY();
    const std::string path = dir.file("red.png");
    // Red on the left and green on the right: exchanged red and blue channels would turn the left
    // half blue, and a mirrored copy would swap the halves.
    fixtures::writePng(path, 8, 4, [](int x, int) {
        return x < 4 ? Bgra{0, 0, 255, 255} : Bgra{0, 255, 0, 255};
    });
    auto reader = CFreeImageReader::create(wide(path));
    reader->loadRotated32();
    // As the application does: the reader's rows, then the one crossing.
    Rendered rows = render(*reader);
    wxImage picture = graphics::bitmapFromBGRA(rows.pixels.data(), rows.width, rows.height, rows.width * 4)
                          .ConvertToImage();
    EXPECT_TRUE(rendertest::near(rendertest::pixel(picture, 1, 1), *wxRED));
    EXPECT_TRUE(rendertest::near(rendertest::pixel(picture, 6, 2), wxColour(0, 255, 0)));
}

} // namespace

TEST_F(PictureReader, CameraExifIsReadAndTheDamagedInputLoads)
{
    const std::string plain = dir.file("camera.plain.jpg");
    fixtures::writeJpeg(plain, 300, 200, markedCorner);
    // EXIF numbers may be stored in either byte order, marked MM for big-endian and II for
    // little-endian. Both must give the same tags and the same turn.
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "MM" : "II");
        picture::test::CameraExif camera;
        camera.orientation = 8;
        camera.bigEndian = big;
        const std::string path =
            dir.write("camera.jpg", picture::test::afterSoi(fixtures::readBytes(plain),
                                                            picture::test::exifSegment(camera)));
        auto reader = CFreeImageReader::create(wide(path));
        reader->loadRotated32();
        EXPECT_EQ(reader->getOrientation(), 4);
        EXPECT_EQ(reader->getWidth(), 200);
        EXPECT_EQ(reader->getHeight(), 300);
        EXPECT_EQ(reader->getDateTime(), "2023:07:14 16:05:09");
        EXPECT_EQ(reader->getModel(), "VX-100");
        // Turned by +90 degrees: the marked corner is now bottom-left.
        const Rendered out = render(*reader);
        EXPECT_TRUE(out.isReddish(5, 295));
        EXPECT_FALSE(out.isReddish(5, 5));
    }
    // Its directory claims 16131 entries and offsets past its end, and its
    // scan is cut short: the tags that lie inside are read, and the picture
    // is damaged, as libjpeg reports it.
    const std::string damaged = std::string(PICTURE_BAD_INPUT) + "/damaged-exif.jpg";
    // Checked first, because a missing file would otherwise fail further down with the reason
    // kUnreadable and hide the real cause.
    ASSERT_TRUE(std::filesystem::exists(damaged)) << damaged;
    auto reader = CFreeImageReader::create(wide(damaged));
    // Orientation 1 is also what a picture without tags reports, so the damaged directory must
    // neither raise an error here nor produce a turn.
    reader->loadMetadata();
    EXPECT_EQ(reader->getOrientation(), 1);
    reader->setTargetSize(32, 32);
    try {
        reader->loadRotated32();
        ADD_FAILURE() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(error.getReason(), CError::Reason::kDamaged);
    }
}
