// Animated GIFs: frames composed by the disposal methods, per-frame delays,
// the delay fallbacks and the XML.

#include "SkinTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/animation/GIFAnimation.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <string>

using graphics::animation::CGIFAnimation;

namespace {

// One letter a pixel, row by row: r red, g green, b blue (the background).
std::string pixels(const wxImage& image)
{
    // Rows are joined by a slash with none after the last, so a 4 x 4 image gives 19 characters.
    // Only exactly pure colours get a letter; a pixel off by one in any channel becomes '?' and
    // fails the comparison.
    std::string text;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            text += r == 255 && g == 0 && b == 0   ? 'r'
                    : r == 0 && g == 255 && b == 0 ? 'g'
                    : r == 0 && g == 0 && b == 255 ? 'b'
                                                   : '?';
        }
        text += y + 1 < image.GetHeight() ? "/" : "";
    }
    return text;
}

} // namespace

TEST(GIFAnimation, FramesComposeByTheirDisposalMethods)
{
    // The macro returns from the function it stands in, so it belongs in the test body itself,
    // before the first bitmap is made.
    REQUIRE_DISPLAY();
    const struct {
        const char* file;
        std::vector<std::string> frames;
        std::vector<int> delays;
    } cases[] = {
        // 1: kept; the transparent pixel of frame 1 shows frame 0.
        {"disposal1.gif", {"rrrr/rrrr/rrrr/rrrr", "rrrr/rgrr/rggr/rrrr"}, {100, 200}},
        // 2: frame 0's area goes back to the background.
        {"disposal2.gif", {"rrbb/rrbb/bbbb/bbbb", "bbbb/bbbb/bbgg/bbgg"}, {100, 300}},
        // 3: frame 1 is undone before frame 2.
        {"disposal3.gif",
         {"rrrr/rrrr/rrrr/rrrr", "ggrr/ggrr/rrrr/rrrr", "rrrr/rrrr/rrgg/rrgg"},
         {100, 100, 400}},
    };
    for (const auto& c : cases) {
        auto gif = CGIFAnimation::create();
        ASSERT_TRUE(gif->load(wxFileName(RENDER_TEST_DATA_DIR "/gif/" + std::string(c.file)))) << c.file;
        EXPECT_EQ(gif->getWidth(), 4);
        EXPECT_EQ(gif->getHeight(), 4);
        // ASSERT, since the loop below indexes the animation's frames by the expected count.
        ASSERT_EQ(gif->getFrameCount(), c.frames.size()) << c.file;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(pixels(gif->getFrame(i)->ConvertToImage()), c.frames[i]) << c.file << " frame " << i;
            EXPECT_EQ(gif->getFrameDelay(i), c.delays[i]) << c.file << " frame " << i;
        }
        // The delay follows the current frame.
        gif->nextFrame();
        // One step leads from frame 0 to frame 1. The first two files tell the frames apart by
        // delay (200 and 300 against 100); in disposal3.gif both delays are 100.
        EXPECT_EQ(gif->getDelay(), c.delays[1]) << c.file;
    }
}

TEST(GIFAnimation, RefusedInputLeavesTheAnimationUnchanged)
{
    REQUIRE_DISPLAY();
    auto gif = CGIFAnimation::create();
    ASSERT_TRUE(gif->load(wxFileName(RENDER_TEST_DATA_DIR "/gif/disposal1.gif")));
    const std::string good = skintest::readFile(RENDER_TEST_DATA_DIR "/gif/disposal1.gif");
    std::string huge = good;
    // A GIF's width and height are two little-endian 16-bit values right after the six-byte
    // signature.
    huge[6] = huge[7] = huge[8] = huge[9] = static_cast<char>(0xff); // 65535 x 65535 screen
    // No signature, a signature alone, an oversized screen, and a file cut off shortly after its
    // 13-byte header.
    for (const std::string& bytes :
         {std::string("not a gif"), std::string("GIF89a"), huge, good.substr(0, 20)}) {
        wxMemoryInputStream input(bytes.data(), bytes.size());
        EXPECT_FALSE(gif->load(input));
        // The same object goes through all four inputs, so its two frames from the good load must
        // outlast each refusal.
        EXPECT_EQ(gif->getFrameCount(), 2u);
    }
    EXPECT_FALSE(gif->load(wxFileName("/nonexistent/a.gif")));
}

TEST(GIFAnimation, DelayOutsideTheFramesFallsBack)
{
    REQUIRE_DISPLAY();
    auto empty = CGIFAnimation::create();
    EXPECT_EQ(empty->getDelay(), 100);
    EXPECT_EQ(empty->getTypeName(), "gif");
    EXPECT_TRUE(empty->newInstance()->isEmpty());

    // Read from XML with fewer delays than the current index.
    wxXmlNode node(wxXML_ELEMENT_NODE, "animation");
    auto source = CGIFAnimation::create();
    ASSERT_TRUE(source->load(wxFileName(RENDER_TEST_DATA_DIR "/gif/disposal3.gif")));
    source->setLoop(true);
    auto out = graphics::CBase64Resources::create();
    source->writeXml(&node, out.get());
    EXPECT_EQ(node.GetAttribute("count"), "3");

    auto read = CGIFAnimation::create();
    auto in = graphics::CBase64Resources::create();
    // Reading goes through a second resources object, so what is read must have travelled in the
    // node.
    read->readXml(&node, in.get());
    ASSERT_EQ(read->getFrameCount(), 3u);
    EXPECT_TRUE(read->isLoop());
    EXPECT_EQ(read->getWidth(), 4);
    EXPECT_EQ(read->getFrameDelay(2), 400);
    EXPECT_EQ(pixels(read->getFrame(2)->ConvertToImage()), "rrrr/rrrr/rrgg/rrgg");
    read->nextFrame();
    read->nextFrame();
    // Only frame 2 has the delay 400, so this also shows that two steps led there.
    EXPECT_EQ(read->getDelay(), 400);
    read->clear();
    // The index stood at 2 when the frames went away; the delay must then be the fallback, as for
    // an animation that never had frames.
    EXPECT_EQ(read->getDelay(), 100);
}
