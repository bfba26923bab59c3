// Pictures read with their dates on JPEGs made here: the box, the turn by
// EXIF orientation and extra degrees, unreadable files, the date rules and
// the average colour.

#include "PictureFixtures.h"

#include "halv/PictureThumbnails.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The top-left quarter red, the rest grey.
fixtures::Bgra redQuarter(int x, int y, int width, int height)
{
    // The channels are in blue, green, red, alpha order, so {0, 0, 255, 255} is opaque red. With a
    // single corner marked, each quarter turn puts the red somewhere else and a wrong turn shows.
    return x < width / 2 && y < height / 2 ? fixtures::Bgra{0, 0, 255, 255}
                                           : fixtures::Bgra{128, 128, 128, 255};
}

enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

bool isRed(const wxImage& image, int x, int y)
{
    // The limits leave room for JPEG loss and scaling. Grey fails at once, as its red of 128 is
    // not above 200.
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

// Which quarter of the image holds the red one.
Corner redCorner(const wxImage& image)
{
    // The samples lie at the centres of the quarters, far from the borders between red and grey
    // that compression and scaling blur. Two samples on the left half decide left, two on the
    // upper half decide top.
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const bool left = isRed(image, w / 4, h / 4) || isRed(image, w / 4, 3 * h / 4);
    const bool top = isRed(image, w / 4, h / 4) || isRed(image, 3 * w / 4, h / 4);
    return top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
}

class PictureThumbnails : public ::testing::Test {
protected:
    // A JPEG of width x height with an EXIF segment (orientation 0: none).
    wxFileName jpeg(const std::string& name, int width, int height, int orientation,
                    const std::string& date = "2024:05:06 07:08:09")
    {
        // The plain picture gets its own name, so it never collides with the EXIF copy written
        // under the requested one.
        const std::string plain = dir.file(name + ".plain.jpg");
        fixtures::writeJpeg(plain, width, height,
                            [=](int x, int y) { return redQuarter(x, y, width, height); });
        // Without EXIF there is no place for a date, so the date argument has no effect here.
        if (orientation == 0) {
            return wxFileName(wxString::FromUTF8(plain));
        }
        // The EXIF segment is added to the finished file's bytes, so the stored pixels stay
        // unturned and only the tag asks for the turn.
        return wxFileName(wxString::FromUTF8(
            dir.write(name, fixtures::withExif(fixtures::readBytes(plain), orientation, date, "Cam"))));
    }

    // GoogleTest builds a new fixture object for each test, so the tests do not share this member.
    testsupport::TempDir dir;
};

TEST_F(PictureThumbnails, FitsTheBoxAndTurnsByOrientationPlusDegrees)
{
    // A case's degrees come on top of the turn by its orientation: with 6 and 90 the clockwise and
    // counter-clockwise quarters cancel, and the red is back at the top left. Height decides in
    // the 512 wide box: 288 / 400 = 0.72 gives 600 * 0.72 = 432, and turned, 288 / 600 = 0.48
    // gives 400 * 0.48 = 192.
    struct Case {
        int orientation;
        int degrees;
        int boxWidth;
        double aspect;
        wxSize size;
        Corner red;
    };
    // 600 x 400 into 512 x 288 (16:9) fits 432 x 288; turned 192 x 288.
    // Orientation 6 turns clockwise, 8 and positive degrees counter-clockwise.
    const Case cases[] = {
        {1, 0, 512, 16.0 / 9, {432, 288}, kTopLeft},
        {6, 0, 512, 16.0 / 9, {192, 288}, kTopRight},
        {3, 0, 512, 16.0 / 9, {432, 288}, kBottomRight},
        {8, 0, 512, 16.0 / 9, {192, 288}, kBottomLeft},
        {1, 90, 512, 16.0 / 9, {192, 288}, kBottomLeft},
        {1, -90, 512, 16.0 / 9, {192, 288}, kTopRight},
        {1, 180, 512, 16.0 / 9, {432, 288}, kBottomRight},
        {6, 90, 512, 16.0 / 9, {432, 288}, kTopLeft},
        {3, 180, 512, 16.0 / 9, {432, 288}, kTopLeft},
        // 100 / (4 / 3) = 75, raised to 76: the width decides.
        {1, 0, 100, 4.0 / 3, {100, 67}, kTopLeft},
        // Smaller than the box: scaled up.
        {1, 0, 1200, 1.5, {1200, 800}, kTopLeft},
    };
    // Counts up so that each case writes its own file, even where orientations repeat.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", degrees " << c.degrees
                                        << ", box width " << c.boxWidth);
        const wxFileName file = jpeg("p" + std::to_string(n++) + ".jpg", 600, 400, c.orientation);
        halv::ImageWithDate read =
            halv::loadPictureThumbnailImageWithDate(file, c.degrees, c.boxWidth, c.aspect);
        // Stops the test here on failure, because the size and pixel checks below need a valid
        // image.
        ASSERT_TRUE(read.image.IsOk());
        EXPECT_EQ(c.size, read.image.GetSize());
        EXPECT_EQ(c.red, redCorner(read.image));
        // JPEG carries no alpha, so the loader has to add the channel itself, opaque at the corner
        // checked.
        EXPECT_TRUE(read.image.HasAlpha());
        EXPECT_EQ(255, read.image.GetAlpha(0, 0));
        EXPECT_EQ(wxDateTime(6, wxDateTime::May, 2024, 7, 8, 9), read.date);
    }
}

TEST_F(PictureThumbnails, LargeJpegIsReadReducedToTheBox)
{
    // Orientation 6 stands the picture up as 2000 x 3000, so the height decides: 288 / 3000 =
    // 0.096, and 2000 * 0.096 = 192.
    const wxFileName file = jpeg("large.jpg", 3000, 2000, 6);
    halv::ImageWithDate read = halv::loadPictureThumbnailImageWithDate(file, 0, 512, 16.0 / 9);
    ASSERT_TRUE(read.image.IsOk());
    EXPECT_EQ(wxSize(192, 288), read.image.GetSize());
    EXPECT_EQ(kTopRight, redCorner(read.image));

    // This loader takes no box and keeps the full size. The 90 degrees undo orientation 6, which
    // leaves width, height and the red corner as stored.
    halv::ImageWithDate whole = halv::loadPictureImageWithDate(file, 90);
    ASSERT_TRUE(whole.image.IsOk());
    EXPECT_EQ(wxSize(3000, 2000), whole.image.GetSize());
    EXPECT_EQ(kTopLeft, redCorner(whole.image));
    EXPECT_TRUE(whole.date.IsValid());
}

TEST_F(PictureThumbnails, UnreadableFilesAndBadBoxesGiveNoPicture)
{
    // Has no EXIF, hence no date. At the end it is scaled up by its height: 342 / 48 = 7.125, and
    // 64 * 7.125 = 456.
    const wxFileName good = jpeg("good.jpg", 64, 48, 0);
    const std::string bytes = fixtures::readBytes(good.GetFullPath().utf8_string());
    struct Case {
        const char* what;
        wxFileName file;
        int width;
        double aspect;
    };
    // Each case has one cause of failure: the first five pair a file that cannot be read with a
    // usable box, the last three pair the good file with a useless width or aspect.
    const Case cases[] = {
        {"missing", wxFileName(wxString::FromUTF8(dir.file("missing.jpg"))), 512, 1.5},
        {"garbage", wxFileName(wxString::FromUTF8(dir.write("garbage.jpg", std::string(4000, 'x')))), 512,
         1.5},
        {"empty", wxFileName(wxString::FromUTF8(dir.write("empty.jpg", ""))), 512, 1.5},
        {"truncated", wxFileName(wxString::FromUTF8(dir.write("cut.jpg", bytes.substr(0, bytes.size() / 2)))),
         512, 1.5},
        {"folder", wxFileName(wxString::FromUTF8(dir.path().string()), "x"), 512, 1.5},
        {"width 0", good, 0, 1.5},
        {"aspect 0", good, 512, 0.0},
        {"aspect NaN", good, 512, std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        halv::ImageWithDate read = halv::loadPictureThumbnailImageWithDate(c.file, 0, c.width, c.aspect);
        EXPECT_FALSE(read.image.IsOk());
        // A missing file gives no date here, whereas readPictureDate answers with the present time
        // for one.
        EXPECT_FALSE(read.date.IsValid());
    }
    // Index 1 is the garbage file, so this line depends on the order of the table.
    EXPECT_FALSE(halv::loadPictureImageWithDate(cases[1].file, 0).image.IsOk());
    // The good file itself reads, without a date.
    halv::ImageWithDate read = halv::loadPictureThumbnailImageWithDate(good, 0, 512, 1.5);
    // Box 512 x 342 (341 made even).
    EXPECT_EQ(wxSize(456, 342), read.image.GetSize());
    EXPECT_FALSE(read.date.IsValid());
}

TEST_F(PictureThumbnails, PictureDateRules)
{
    EXPECT_EQ(wxDateTime(31, wxDateTime::Dec, 1999, 23, 59, 58),
              halv::readPictureDate(jpeg("dated.jpg", 32, 32, 1, "1999:12:31 23:59:58")));
    EXPECT_FALSE(halv::readPictureDate(jpeg("nodate.jpg", 32, 32, 0)).IsValid());
    // The EXIF segment is present here, but its date text cannot be parsed.
    EXPECT_FALSE(halv::readPictureDate(jpeg("baddate.jpg", 32, 32, 1, "yesterday noon")).IsValid());
    EXPECT_FALSE(
        halv::readPictureDate(wxFileName(wxString::FromUTF8(dir.write("g.jpg", "garbage")))).IsValid());

    // A file that cannot be opened dates from now.
    const wxDateTime before = wxDateTime::Now();
    // Taken between two clock readings, since the exact moment of the call cannot be known.
    const wxDateTime missing = halv::readPictureDate(wxFileName(wxString::FromUTF8(dir.file("none.jpg"))));
    const wxDateTime after = wxDateTime::Now();
    // Must come before the comparison, as wxDateTime asserts when an invalid date is compared.
    ASSERT_TRUE(missing.IsValid());
    // IsBetween accepts both ends, so a call within the same clock tick still passes.
    EXPECT_TRUE(missing.IsBetween(before, after));
}

TEST(PictureRotation, RadiansToWholeDegreesAndBoxHeight)
{
    const double pi = std::numbers::pi;
    // Half turns keep their sign: -pi stays -180 and is not folded to 180. 0.3 radians are about
    // 17.19 degrees, and the negative twin gives -17, which rules out rounding down to -18.
    const std::pair<double, int> degrees[] = {{0, 0},      {pi / 2, 90},          {-pi / 2, -90},
                                              {pi, 180},   {-pi, -180},           {0.3, 17},
                                              {-0.3, -17}, {pi / 2 + pi / 2, 180}};
    for (const auto& [radians, expected] : degrees) {
        EXPECT_EQ(expected, halv::rotationDegreesFromRadians(radians)) << radians;
    }
    EXPECT_EQ(288, halv::thumbnailBoxHeight(512, 16.0 / 9));
    EXPECT_EQ(384, halv::thumbnailBoxHeight(512, 4.0 / 3));
    // 100 / (4 / 3) is 75, and an odd height is raised to the next even one.
    EXPECT_EQ(76, halv::thumbnailBoxHeight(100, 4.0 / 3));
    EXPECT_EQ(0, halv::thumbnailBoxHeight(512, -1.0));
    // The aspect is positive, but 512 / 1e-300 is far beyond the range of int, so the answer is 0
    // as for a negative aspect.
    EXPECT_EQ(0, halv::thumbnailBoxHeight(512, 1e-300));
}

// The lift traced for grey 128: the value becomes 128 + 25.5 = 153.5, cut to 153, and saturation
// 0.4 puts the other two channels at 153.5 * 0.6 = 92.1, cut to 92.
TEST(AverageColour, MeanLiftedInSaturationAndValue)
{
    auto filled = [](int width, int height, unsigned char r, unsigned char g, unsigned char b) {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), r, g, b);
        return image;
    };
    // Grey: hue 0, saturation 0 becomes 0.4, value 128/255 + 0.1.
    EXPECT_EQ(wxColour(153, 92, 92), halv::averageImageColour(filled(4, 3, 128, 128, 128)));
    // Fully saturated and bright already: unchanged.
    EXPECT_EQ(wxColour(0, 0, 255), halv::averageImageColour(filled(5, 5, 0, 0, 255)));

    // Half black, half white: the mean 127 (truncated), then lifted.
    wxImage halves = filled(10, 10, 0, 0, 0);
    halves.SetRGB(wxRect(0, 0, 10, 5), 255, 255, 255);
    // The mean 127.5 is cut to 127 before the lift: 127 + 25.5 = 152.5 gives 152, and 152.5 * 0.6
    // = 91.5 gives 91.
    EXPECT_EQ(wxColour(152, 91, 91), halv::averageImageColour(halves));

    // An image without data has no pixels to average and gives black.
    EXPECT_EQ(*wxBLACK, halv::averageImageColour(wxImage()));
}

} // namespace
