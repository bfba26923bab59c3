// The slideshow writer's picture text rendered by the show renderer of the
// disc-authoring plug-in through the program's encoder, then decoded: what
// preview and production read is what the writer wrote.

#include "JuxTestSupport.h"
#include "ShowRenderSupport.h"
#include "WriterTestSupport.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "orvo/URI.h"
#include "testsupport/TempDir.h"
#include "wem/GraphBuilder.h"
#include "wem/GraphBuilderFactory.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cstdlib>
#include <filesystem>

namespace {

using rendertest::decode;
using rendertest::encode;
using rendertest::Frames;
using rendertest::writePicture;

// Three pictures of 2 s with cross-fades of 1 s, the middle one moving, and
// a white box as a title over the last second of the first picture.
std::string show(const std::filesystem::path& folder, bool withTitle)
{
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    const orvo::P<halv::CPluginItem> crossfade =
        plugins->getAnimation(plugins->findAnimationByName("Crossfade"));
    const orvo::P<halv::CKenBurnsParams> motion = halv::CKenBurnsParams::create(4);
    motion->setStart(0, 0, 0);
    motion->setEnd(0.3, 0.1, 0.3);
    const auto writer = orvo::createObject<halv::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false);
    const wxFileName red = writePicture(folder, "red.png", 200, 30, 30);
    const wxFileName green = writePicture(folder, "green.png", 30, 200, 30);
    const wxFileName blue = writePicture(folder, "blue.png", 30, 30, 200);
    const orvo::P<halv::CKenBurnsParams> still = halv::CKenBurnsParams::create(0);
    writer->addPicture(red, 2, 0, 3, 0, *wxBLACK, true, false, false, still.get());
    if (withTitle) {
        const orvo::P<graphics::CGraphicDocument> title = graphics::CGraphicDocument::create();
        title->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
        title->addElement(graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, 10, 60, 30),
                                                              *wxWHITE_PEN, *wxWHITE_BRUSH));
        writer->addSubtitle(0, *title, 1, 1, 0);
    }
    writer->addTransition(crossfade.get(), 2, 1, true, false, 0);
    writer->addPicture(green, 2, 2, 4, 0, *wxBLACK, true, false, false, motion.get());
    writer->addTransition(crossfade.get(), 5, 1, true, false, 0);
    writer->addPicture(blue, 2, 5, 3, 0, *wxBLACK, true, false, false, still.get());
    writer->resetAudioTracklist(true);
    return writertest::bytes(writer->getInfileText());
}

TEST(ShowRender, TheWrittenShowRendersWithItsTransitionsTitleAndMotion)
{
    if (!juxtest::haveTool("ffmpeg"))
        GTEST_SKIP() << "needs ffmpeg";
    testsupport::TempDir dir;
    const std::string plain = (dir.path() / "plain.wmv").string();
    const std::string titled = (dir.path() / "titled.wmv").string();
    ASSERT_TRUE(encode(show(dir.path(), false), plain));
    ASSERT_TRUE(encode(show(dir.path(), true), titled));
    const Frames a = decode(plain);
    const Frames b = decode(titled);
    ASSERT_EQ(a.pictures.size(), 200u);
    ASSERT_EQ(b.pictures.size(), 200u);
    // 0 to 2 s red, 2 to 3 s red into green, 3 to 5 s green moving.
    const std::size_t red = 12, mid = 62, green = 87, later = 112;
    EXPECT_GT(a.difference(mid, red), 10);
    EXPECT_GT(a.difference(mid, green), 10);
    EXPECT_GT(a.difference(green, later), 1) << "the window moves";
    EXPECT_LT(a.difference(5, red), 0.5) << "a picture without motion stands still";
    // The title shows from 1 to 2 s only (frame 37 is at 1.48 s).
    double titleDifference = 0;
    for (std::size_t i = 0; i < a.pictures[37].size(); ++i)
        titleDifference += std::abs(int(a.pictures[37][i]) - int(b.pictures[37][i]));
    EXPECT_GT(titleDifference / double(a.pictures[37].size()), 1);
    double outside = 0;
    for (std::size_t i = 0; i < a.pictures[red].size(); ++i)
        outside += std::abs(int(a.pictures[red][i]) - int(b.pictures[red][i]));
    EXPECT_LT(outside / double(a.pictures[red].size()), 0.5);
}

} // namespace
