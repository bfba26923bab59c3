// The look at a file before it becomes a picture: its content decides, the
// name only for formats without a signature.

#include "PictureFixtures.h"
#include "freeimage/PictureProbe.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PictureProbe, TheContentDecidesAndTheNameOnlyWithoutASignature)
{
    testsupport::TempDir dir;
    const auto paint = [](int x, int y) { return fixtures::Bgra{std::uint8_t(x), std::uint8_t(y), 90, 255}; };
    fixtures::writeJpeg(dir.file("photo.jpg"), 16, 8, paint);
    fixtures::writePng(dir.file("named wrongly.jpg"), 16, 8, paint);
    std::filesystem::create_directory(dir.file("folder.jpg"));
    const struct {
        std::string path;
        bool picture;
    } cases[] = {
        {dir.file("photo.jpg"), true},
        {dir.file("named wrongly.jpg"), true}, // a PNG by its content
        {dir.write("text.jpg", "no picture"), false},
        {dir.write("text.png", "no picture"), false},
        {dir.write("empty.jpg", ""), false},
        {dir.write("notes.txt", "no picture"), false},
        {dir.file("folder.jpg"), false},
        {dir.file("missing.jpg"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(freeimage::looksLikePicture(c.path), c.picture) << c.path;
    }
}

} // namespace
