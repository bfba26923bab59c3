// A show laid out by the slideshow track list, written through the slideshow
// writer and rendered by the show renderer: what the timeline shows is what
// preview and production get.

#include "JuxTestSupport.h"
#include "ShowRenderSupport.h"
#include "WriterTestSupport.h"

#include "graphics/GraphicFigures.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/frame.h>
#include <wx/pen.h>

namespace {

// Three pictures of 2 s with cross-fades of 1 s, the middle one moving, and
// with `withTitle` a white box over the last second of the first picture.
std::string picturesText(const std::filesystem::path& folder, bool withTitle)
{
    // Set before the track list is created, as the other suite over this list does too.
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    // The frame is a raw pointer because toolkit windows are freed through Destroy(); the list is
    // its child and goes with it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "render", wxDefaultPosition, wxSize(600, 240));
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    // With the default motion off, the red and blue pictures stay still and the motion set on the
    // green one can be told apart.
    settings->setKenBurnsEffectType(halv::kKenBurnsNone);
    const orvo::P<halv::CMusicManager> music = halv::createMusicManager();
    auto* list = new halv::CSlideshowTrackListBox(frame, nullptr, settings.get(), music.get());
    // A start of -1 appends the picture behind what the row already holds.
    list->addPicture(rendertest::writePicture(folder, "red.png", 200, 30, 30), 2, -1);
    const orvo::P<halv::CTrackListBoxPictureItem> green =
        list->addPicture(rendertest::writePicture(folder, "green.png", 30, 200, 30), 2, -1);
    list->addPicture(rendertest::writePicture(folder, "blue.png", 30, 30, 200), 2, -1);
    const orvo::P<halv::CKenBurnsParams> motion = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    motion->setStart(0, 0, 0);
    motion->setEnd(0.3, 0.1, 0.3);
    green->setKenBurnsParams(motion.get());
    if (withTitle)
        list->addSubtitle({graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, 10, 60, 30),
                                                               *wxWHITE_PEN, *wxWHITE_BRUSH)},
                          1, 1);
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    const orvo::P<halv::CAnimationItem> crossfade = orvo::dynamicCast<halv::CAnimationItem>(
        plugins->getAnimation(plugins->findAnimationByName("Crossfade")).get());
    // Creates the transitions and settles the times: pictures at 0, 3 and 6 s, cross-fades at 2
    // and 5 s. It has to run before writeTo, which takes the times as they stand.
    list->relayout(crossfade.get(), 2, 1, false, false);
    const auto writer = orvo::createObject<halv::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false);
    list->writeTo(writer.get());
    writer->resetAudioTracklist(true);
    // The text is taken out as a plain string before the window goes, so the caller needs none of
    // the objects made here.
    const std::string text = writertest::bytes(writer->getInfileText());
    frame->Destroy();
    // Destroy() on a frame is deferred; the event loop has to turn for the deletion to happen.
    testsupport::letToolkitWork(2);
    return text;
}

// Renders the same show twice, with and without the title, so that a difference between frames of
// equal number comes from the title.
TEST(SlideshowRender, AShowFromTheListRendersWithItsTransitionsTitleAndMotion)
{
    ASSERT_TRUE(juxtest::haveTool("ffmpeg")) << "the ffmpeg tool is needed";
    testsupport::TempDir dir;
    const std::string plain = (dir.path() / "plain.wmv").string();
    const std::string titled = (dir.path() / "titled.wmv").string();
    const std::string plainText = picturesText(dir.path(), false);
    ASSERT_TRUE(rendertest::encode(plainText, plain)) << plainText;
    ASSERT_TRUE(rendertest::encode(picturesText(dir.path(), true), titled));
    const rendertest::Frames a = rendertest::decode(plain);
    const rendertest::Frames b = rendertest::decode(titled);
    // Pictures at [0, 2], [3, 5] and [6, 8] with transitions between: 8 s.
    ASSERT_EQ(a.pictures.size(), 200u);
    // 8 s in 200 frames is 25 frames per second, the base for the frame numbers below.
    ASSERT_EQ(b.pictures.size(), 200u);
    // Frame 12 is at 0.48 s in the red picture, 62 at 2.48 s inside the first cross-fade, 87 and
    // 112 at 3.48 and 4.48 s, both while green stands alone.
    const std::size_t red = 12, mid = 62, green = 87, later = 112;
    // A frame in the middle of the fade has to differ from both pictures; a hard cut would make it
    // equal to one of them.
    EXPECT_GT(a.difference(mid, red), 10);
    EXPECT_GT(a.difference(mid, green), 10);
    EXPECT_GT(a.difference(green, later), 1) << "the window moves";
    // The title shows from 1 to 2 s only (frame 37 is at 1.48 s).
    rendertest::Frames both;
    // The difference is taken between two frames of one object, so the pairs from both shows are
    // gathered here: 0 and 1 with the title showing, 2 and 3 before it. The limit of 0.5 leaves
    // room for lossy encoding.
    both.pictures = {a.pictures[37], b.pictures[37], a.pictures[red], b.pictures[red]};
    EXPECT_GT(both.difference(0, 1), 1);
    EXPECT_LT(both.difference(2, 3), 0.5);
}

} // namespace
