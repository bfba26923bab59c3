// Frame animations: the ".anm" reader (order by the digits of the names,
// skipped entries, limits, damaged archives), the delay rules and the XML.

#include "SkinTestSupport.h"

#include "../src/FrameArchive.h"
#include "graphics/Base64Resources.h"
#include "graphics/animation/Animation.h"
#include "testsupport/TempDir.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <filesystem>

using graphics::animation::AnimationLimits;
using graphics::animation::CAnimation;
using testsupport::TempDir;

namespace {

// A frame whose red channel tells which one it is.
std::string frame(int tag, wxBitmapType type = wxBITMAP_TYPE_PNG, int w = 8, int h = 6)
{
    return skintest::encodeImage(skintest::solidImage(w, h, static_cast<unsigned char>(tag), 0, 0), type);
}

// Gives -1 for a missing frame, a value no tag has, so the check fails instead of reading through
// a null pointer.
int redOf(const wxBitmap* bitmap)
{
    return bitmap ? bitmap->ConvertToImage().GetRed(1, 1) : -1;
}

} // namespace

// The digits are joined across the whole entry name, folder included: "a1b2" gives 12 and
// "dir3/x4" gives 34. A name without digits and a number too large for an int both give 0.
TEST(FrameNumbers, AllDigitsOfTheNameInOrder)
{
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"frame_012.png", 12},          {"a1b2.png", 12}, {"dir3/x4.png", 34}, {"none.png", 0},
        {"99999999999.png", 0}, // beyond 32 bits: does not parse
        {"2147483647.png", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphics::animation::frameNumberOfEntryName(c.name), c.number) << c.name;
    }
}

TEST(FrameArchive, FramesOrderedByNumberOthersSkipped)
{
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string path = dir.file("a.anm");
    // Stored as 10, 9, 2, the frames must come out as 2, 9, 10. Sorting by text would put "10.png"
    // first, so this tells number order from both the stored and the text order.
    skintest::writeFile(path, skintest::makeZip({{"10.png", frame(100)},
                                                 {"9.png", frame(90)},
                                                 {"frame2.jpg", frame(20, wxBITMAP_TYPE_JPEG)},
                                                 {"notes.txt", "hello"}}));
    auto animation = CAnimation::create();
    ASSERT_TRUE(animation->load(wxFileName(path), wxSize(-1, -1)));
    ASSERT_EQ(animation->getFrameCount(), 3u);
    EXPECT_EQ(animation->getKeyFrameCount(), 3u);
    EXPECT_NEAR(redOf(animation->getFrame(0)), 20, 4); // jpg
    EXPECT_EQ(redOf(animation->getFrame(1)), 90);
    EXPECT_EQ(redOf(animation->getFrame(2)), 100);
    // No delay was given, so one pass takes a second: 1000 / 3 in whole numbers is 333.
    EXPECT_EQ(animation->getDelay(), 333);
    EXPECT_EQ(animation->getWidth(), 8);
    EXPECT_EQ(animation->getHeight(), 6);

    // Stepping: no wrap of its own; the user rewinds.
    EXPECT_TRUE(animation->nextFrame());
    EXPECT_TRUE(animation->nextFrame());
    // The third step from frame 0 has nowhere to go: it reports false and leaves the index on the
    // last frame.
    EXPECT_FALSE(animation->nextFrame());
    EXPECT_EQ(animation->getCurrentIndex(), 2);
    animation->rewind();
    EXPECT_EQ(animation->getCurrentIndex(), 0);

    // A given size resizes every frame.
    ASSERT_TRUE(animation->load(wxFileName(path), wxSize(120, 120)));
    EXPECT_EQ(animation->getFrameCount(), 3u);
    EXPECT_EQ(animation->getWidth(), 120);
    EXPECT_EQ(animation->getHeight(), 120);
}

// Both names give number 0, and equal numbers must not push each other out. "b.BMP" also shows
// that an upper-case extension is accepted.
TEST(FrameArchive, NamesWithoutDigitsBothLoad)
{
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string path = dir.file("b.anm");
    skintest::writeFile(path,
                        skintest::makeZip({{"a.png", frame(1)}, {"b.BMP", frame(2, wxBITMAP_TYPE_BMP)}}));
    auto animation = CAnimation::create();
    ASSERT_TRUE(animation->load(wxFileName(path), wxSize(-1, -1)));
    EXPECT_EQ(animation->getFrameCount(), 2u);
    EXPECT_EQ(animation->getDelay(), 500);
}

// Archives that give no frames: load is false and the animation empty,
// whatever it held before.
TEST(FrameArchive, RejectedArchivesGiveFalse)
{
    REQUIRE_DISPLAY();
    const std::string good = skintest::makeZip({{"1.png", frame(1)}, {"2.png", frame(2)}});
    // Cutting off the end takes away the zip's central directory, which lists its entries.
    std::string truncated = good.substr(0, good.size() / 3);
    std::string flipped = good;
    // Changes every seventh byte but keeps the length, so here the end of the archive is present,
    // unlike in the truncated case.
    for (std::size_t i = 30; i < flipped.size(); i += 7) {
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    }
    // A picture whose header claims 100000 x 100000 pixels.
    std::string huge = frame(1);
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, high byte first:
    // 0x000186a0 is 65536 + 34304 + 160 = 100000.
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = static_cast<char>(0x86);
    huge[19] = static_cast<char>(0xa0);
    huge[20] = 0;
    huge[21] = 1;
    huge[22] = static_cast<char>(0x86);
    huge[23] = static_cast<char>(0xa0);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"only other types", skintest::makeZip({{"readme.txt", "x"}, {"frame.gif", "GIF89a"}})},
        {"empty zip", skintest::makeZip({})},
        {"no zip", "plain text, no archive"},
        {"empty file", ""},
        {"truncated", truncated},
        {"damaged", flipped},
        {"picture that does not decode", skintest::makeZip({{"1.png", "\x89PNG\r\n\x1a\n broken"}})},
        {"picture too large", skintest::makeZip({{"1.png", huge}})},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("x.anm");
        skintest::writeFile(path, c.bytes);
        auto animation = CAnimation::create();
        // A frame is put in first, so that an empty animation afterwards proves the failed load
        // cleared it.
        animation->addFrame(std::make_unique<wxBitmap>(4, 4), true);
        EXPECT_FALSE(animation->load(wxFileName(path), wxSize(-1, -1))) << c.what;
        EXPECT_TRUE(animation->isEmpty()) << c.what;
    }
    auto missing = CAnimation::create();
    EXPECT_FALSE(missing->load(wxFileName(dir.file("missing.anm")), wxSize(-1, -1)));
}

// The limits act differently: too many entries refuse the whole archive, here six against 5, while
// the pixel total keeps the frames that fit.
TEST(FrameArchive, LimitsBoundEntriesAndPixels)
{
    REQUIRE_DISPLAY();
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 6; ++i) {
        entries.emplace_back(std::to_string(i) + ".png", frame(i + 1));
    }
    TempDir dir;
    const std::string path = dir.file("many.anm");
    skintest::writeFile(path, skintest::makeZip(entries));

    AnimationLimits fewEntries;
    fewEntries.maxEntries = 5;
    auto animation = CAnimation::create();
    EXPECT_FALSE(animation->load(wxFileName(path), wxSize(-1, -1), fewEntries));

    AnimationLimits fewPixels;
    // Each frame has 8 * 6 = 48 pixels, so 192 is enough for exactly four; reaching the limit ends
    // the frames, yet load() still succeeds.
    fewPixels.maxTotalPixels = 8 * 6 * 4;
    ASSERT_TRUE(animation->load(wxFileName(path), wxSize(-1, -1), fewPixels));
    EXPECT_EQ(animation->getFrameCount(), 4u);

    AnimationLimits smallPictures;
    // 47 is one below the 48 of each picture, so none passes and there is nothing to load.
    smallPictures.maxPixels = 8 * 6 - 1;
    EXPECT_FALSE(animation->load(wxFileName(path), wxSize(-1, -1), smallPictures));
}

// The damaged fixtures that the fuzz target starts from: the reader takes
// every one without a crash (run under the sanitizers too).
TEST(FrameArchive, DamagedFixturesAreRead)
{
    const std::filesystem::path folder = RENDER_TEST_DATA_DIR "/anm";
    std::size_t count = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = skintest::readFile(file.path().string());
        // The stream reads from bytes without copying, so bytes must outlive it.
        wxMemoryInputStream input(bytes.data(), bytes.size());
        std::vector<graphics::animation::FramePicture> pictures;
        // The result is not checked, since a damaged file may rightly give no pictures; those that
        // do come out must be usable.
        graphics::animation::readFrameArchive(input, wxSize(-1, -1), AnimationLimits(), pictures);
        for (const auto& picture : pictures) {
            EXPECT_TRUE(picture.image.IsOk()) << file.path();
        }
        ++count;
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GE(count, 5u);
}

// A delay given at construction is used as it is; otherwise 1000 is shared out over the frames.
TEST(AnimationDelay, StoredOrOneSecondPerPass)
{
    REQUIRE_DISPLAY();
    auto animation = CAnimation::create();
    EXPECT_EQ(animation->getDelay(), 1000); // no frames and no delay: no division by 0
    EXPECT_EQ(animation->getWidth(), -1);
    EXPECT_EQ(animation->getFirstFrame(), nullptr);
    EXPECT_EQ(animation->getCurrentFrame(), nullptr);
    EXPECT_FALSE(animation->nextFrame());
    for (int i = 0; i < 4; ++i) {
        animation->addFrame(std::make_unique<wxBitmap>(2, 2), i % 2 == 0);
    }
    // 1000 / 4: all frames count, not just the two key frames, which would give 500.
    EXPECT_EQ(animation->getDelay(), 250);
    EXPECT_EQ(animation->getKeyFrameCount(), 2u);
    auto timed = orvo::createObject<CAnimation>(40);
    timed->addFrame(std::make_unique<wxBitmap>(2, 2), true);
    // The given 40 wins over the 1000 that a single frame would give.
    EXPECT_EQ(timed->getDelay(), 40);
    animation->clear();
    EXPECT_TRUE(animation->isEmpty());
    EXPECT_EQ(animation->getKeyFrameCount(), 0u);
}

TEST(AnimationXml, RoundTripThroughTheBase64Store)
{
    REQUIRE_DISPLAY();
    auto animation = orvo::createObject<CAnimation>(40);
    animation->setLoop(true);
    for (int tag : {10, 20, 30}) {
        animation->addFrame(std::make_unique<wxBitmap>(skintest::solidImage(5, 4, tag, 0, 0)), true);
    }
    wxXmlNode node(wxXML_ELEMENT_NODE, "animation");
    auto out = graphics::CBase64Resources::create();
    animation->writeXml(&node, out.get());
    EXPECT_EQ(node.GetAttribute("count"), "3");
    EXPECT_EQ(node.GetAttribute("delay"), "40");
    EXPECT_EQ(node.GetAttribute("loop"), "true");

    auto read = CAnimation::create();
    // A second store for reading, so the frames cannot come from what the writing store still
    // holds.
    auto in = graphics::CBase64Resources::create();
    read->readXml(&node, in.get());
    ASSERT_EQ(read->getFrameCount(), 3u);
    EXPECT_EQ(read->getDelay(), 40); // stays 40 whatever the frame count
    EXPECT_TRUE(read->isLoop());
    EXPECT_NEAR(redOf(read->getFrame(2)), 30, 4); // stored as jpg

    // A count beyond the frames present reads only what is there.
    node.DeleteAttribute("count");
    node.AddAttribute("count", "2000000000");
    auto bounded = CAnimation::create();
    bounded->readXml(&node, in.get());
    // Only an upper bound is checked; fewer frames would pass too.
    EXPECT_LE(bounded->getFrameCount(), 3u);
}
