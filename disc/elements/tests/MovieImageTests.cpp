// The movie image: the three scale modes against their numbers, the skin's
// "normal" state with the picture in its custom layer, the animation it
// makes, copying and its XML.

#include "ElementTestSupport.h"

#include "tovrin/data/MovieAnimation.h"
#include "tovrin/data/MovieImage.h"

#include "graphics/Base64Resources.h"
#include "graphics/XmlValues.h"

#include <wx/xml/xml.h>

namespace {

using namespace tovrin::data;
using disctest::near;
using disctest::pixel;

const wxColour kGreen(0, 200, 0);
const wxColour kRed(220, 0, 0);
const wxColour kBlue(0, 0, 220);

// 200 x 100: green columns 0-49, red 50-149, blue 150-199.
wxBitmap bandedPicture()
{
    // Each third of the picture has its own colour, so a probe's colour tells which picture
    // columns landed there and a crop or a scale shows up in one row of pixels.
    wxImage image(200, 100);
    image.SetRGB(wxRect(0, 0, 50, 100), kGreen.Red(), kGreen.Green(), kGreen.Blue());
    image.SetRGB(wxRect(50, 0, 100, 100), kRed.Red(), kRed.Green(), kRed.Blue());
    image.SetRGB(wxRect(150, 0, 50, 100), kBlue.Red(), kBlue.Green(), kBlue.Blue());
    return wxBitmap(image, 32);
}

orvo::P<CSlideshow> showWithPicture()
{
    orvo::P<CSlideshow> show = newSlideshow();
    show->title = "Holidays";
    show->duration = 10;
    show->setThumbnailLarge(bandedPicture());
    return show;
}

// A 100 x 100 image at (50, 10) on a 200 x 120 page.
orvo::P<CGraphicMovieImage> imageOf(CMovie* movie, std::int32_t mode)
{
    // The centre (100, 60) less half the size gives the corner (50, 10), so the image covers x
    // 50-149 and y 10-109; the probes in these tests count from those edges.
    orvo::P<CGraphicMovieImage> image = newMovieImage(movie);
    image->setScaleMode(mode);
    image->setSize(100, 100);
    image->setCenter(100, 60);
    return image;
}

TEST(MovieImage, ScaleModesDrawTheThumbnailByTheirNumbers)
{
    REQUIRE_DISPLAY();
    const orvo::P<CSlideshow> show = showWithPicture();
    const wxColour white(255, 255, 255);
    // A page coordinate and the colour expected there; white means the page was left unpainted.
    struct Probe {
        int x;
        int y;
        wxColour colour;
    };
    // One scale mode with its probes. In mode 0 the factor is 100 / 200 = 0.5, so the picture
    // fills y 35 to 85, and the probes at y 36 and 84 sit just inside its edges. Page x 60 shows
    // picture column (60 - 50) * 2 = 20, which is green, and x 140 shows column 180, which is
    // blue. Modes 3 and -1 are outside the known range and must draw nothing.
    struct Case {
        std::int32_t mode;
        std::vector<Probe> probes;
    };
    // Mode 0: 100 x 50 at a vertical offset of 25 on black. Mode 1: 200 x
    // 100 centred, 50 beyond each side. Mode 2: the middle 100 x 100 of the
    // picture stretched over the rectangle, no black.
    const std::vector<Case> cases = {
        {0,
         {{100, 20, *wxBLACK},
          {100, 100, *wxBLACK},
          {60, 60, kGreen},
          {100, 60, kRed},
          {140, 60, kBlue},
          {100, 36, kRed},
          {100, 84, kRed},
          {20, 60, white}}},
        {1,
         {{20, 60, kGreen},
          {180, 60, kBlue},
          {55, 60, kRed},
          {145, 60, kRed},
          {100, 15, kRed},
          {100, 115, white}}},
        {2, {{53, 13, kRed}, {147, 107, kRed}, {100, 60, kRed}, {20, 60, white}, {180, 60, white}}},
        {3, {{100, 60, white}}},
        {-1, {{100, 60, white}}},
    };
    // Room for three pages of 200 x 120 side by side, one for each valid mode; the two invalid
    // modes are checked but not pasted.
    wxImage sheet(600, 120);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].mode);
        const wxImage picture = disctest::paintElement(*imageOf(show.get(), cases[i].mode), 200, 120);
        // In mode 1 the picture keeps its 200 pixels and starts at page x 0, so x 20 is green and
        // x 55 already red, both matching the picture's own columns. In mode 2 only the red
        // columns 50-149 are used, so probes near opposite corners of the rectangle are red.
        for (const Probe& p : cases[i].probes) {
            EXPECT_TRUE(near(pixel(picture, p.x, p.y), p.colour)) << p.x << "," << p.y;
        }
        if (i < 3) {
            sheet.Paste(picture, int(i) * 200, 0);
        }
    }
    disctest::saveScreenshot(sheet, "disc_movie_image_modes.png");
}

TEST(MovieImage, SkinNormalStateShowsThePictureInItsCustomLayer)
{
    REQUIRE_DISPLAY();
    // The pointer to the show ends with this statement, so the picture probed below also depends
    // on the image holding its movie.
    const orvo::P<CGraphicMovieImage> image = imageOf(showWithPicture().get(), 0);
    image->setSkin(disctest::testSkin().get());
    ASSERT_TRUE(image->getSkin());
    const wxImage picture = disctest::paintElement(*image, 200, 120);
    disctest::saveScreenshot(picture, "disc_movie_image_skin.png");
    // The frame around, the picture scaled into the inner 80 x 80 (80 x 40
    // high, on black above and below).
    EXPECT_TRUE(near(pixel(picture, 54, 60), wxColour(128, 128, 128), 12));
    EXPECT_TRUE(near(pixel(picture, 100, 26), *wxBLACK, 12));
    // The inner square runs from (60, 20) to (140, 100). The factor is 80 / 200 = 0.4, so the
    // picture is 40 high and lies at y 40 to 80; y 26 and y 94 therefore fall into the black bars.
    EXPECT_TRUE(near(pixel(picture, 100, 60), kRed, 12));
    // Page x 66 is picture column (66 - 60) / 0.4 = 15, inside the green band.
    EXPECT_TRUE(near(pixel(picture, 66, 60), kGreen, 12));
    EXPECT_TRUE(near(pixel(picture, 100, 94), *wxBLACK, 12));
    EXPECT_TRUE(near(pixel(picture, 20, 60), wxColour(255, 255, 255), 0));
}

TEST(MovieImage, WithoutMovieItIsEmptyAndMakesNoAnimation)
{
    REQUIRE_DISPLAY();
    const orvo::P<CGraphicMovieImage> image = imageOf(nullptr, 0);
    EXPECT_TRUE(image->isEmpty());
    EXPECT_FALSE(image->hasAnimation());
    // Playing with no movie must be harmless and must not create an animation as a side effect.
    image->play();
    EXPECT_FALSE(image->getAnimation());
    const wxImage picture = disctest::paintElement(*image, 200, 120);
    EXPECT_TRUE(near(pixel(picture, 100, 60), wxColour(255, 255, 255), 0));
    EXPECT_EQ(image->getTypeName(), "movie-image");
    EXPECT_EQ(image->getText("label"), "");
}

TEST(MovieImage, AnimationFromTheMovieAndItsChapter)
{
    REQUIRE_DISPLAY();
    const orvo::P<CSlideshow> show = showWithPicture();
    show->width = 1280;
    show->height = 720;
    // Chapters are addressed from 0: number 2 is the third stamp, 9.5. Numbers past the end, 3 and
    // 99, start the animation at 0.
    for (double stamp : {0.0, 4.0, 9.5}) {
        orvo::P<CChapter> chapter = newChapter();
        chapter->setTimestamp(stamp);
        show->addChapter(chapter.get());
    }
    const orvo::P<CGraphicMovieImage> image = imageOf(show.get(), 2);
    EXPECT_TRUE(image->hasAnimation());
    EXPECT_EQ(image->getHint(), "Holidays");
    struct Case {
        std::int32_t chapter;
        double start;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 9.5}, Case{3, 0}, Case{99, 0}}) {
        image->setChapter(c.chapter);
        // From the second pass on, the previous pass has left an animation behind, so this shows
        // that setChapter drops it.
        EXPECT_FALSE(image->getAnimation());
        // The cast yields a bare pointer out of a temporary; it stays usable because the image
        // keeps the animation it made, until the next setter drops it.
        const auto animation = orvo::dynamicCast<CMovieAnimation>(image->ensureAnimation(320, 0).get());
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->getStartTime(), c.start) << c.chapter;
        EXPECT_EQ(animation->getMaxWidth(), 320);
        EXPECT_EQ(animation->getSettings().width, 320);
        // A height of 0 is filled in from the movie's proportions: 320 * 720 / 1280 = 180.
        EXPECT_EQ(animation->getSettings().height, 180);
        EXPECT_EQ(animation->getFitMode(), 2);
        EXPECT_FALSE(animation->isFileBased());
        ASSERT_TRUE(animation->getFirstFrame());
        // The first frame is the thumbnail at its own width of 200, not scaled to the 320 asked
        // for.
        EXPECT_EQ(animation->getFirstFrame()->GetWidth(), 200);
    }
    image->setScaleMode(1);
    EXPECT_FALSE(image->getAnimation());
    // A new animation is needed here, or the check after setMovie would pass without proving
    // anything. Setting the same movie again drops it too.
    image->ensureAnimation(0, 0);
    EXPECT_TRUE(image->getAnimation());
    image->setMovie(show.get());
    EXPECT_FALSE(image->getAnimation());
}

TEST(MovieImage, CopiesShareMovieAndSkin)
{
    REQUIRE_DISPLAY();
    const orvo::P<CSlideshow> show = showWithPicture();
    const orvo::P<CGraphicMovieImage> image = imageOf(show.get(), 1);
    image->setSkin(disctest::testSkin().get());
    image->setChapter(2);
    // The original gets an animation before it is cloned, so that its absence in the copy means
    // something.
    image->ensureAnimation(100, 100);
    const orvo::P<graphics::CGraphicElement> clone = image->clone();
    auto* copy = dynamic_cast<CGraphicMovieImage*>(clone.get());
    ASSERT_TRUE(copy);
    // The same object is expected, not an equal one: a copy shares its movie and skin with the
    // original.
    EXPECT_EQ(copy->getMovie().get(), show.get());
    EXPECT_EQ(copy->getSkin().get(), image->getSkin().get());
    EXPECT_EQ(copy->getChapter(), 2);
    EXPECT_EQ(copy->getScaleMode(), 1);
    EXPECT_FALSE(copy->getAnimation());
    EXPECT_EQ(copy->getCenter().x, 100);
}

TEST(MovieImage, XmlWritesChapterScaleModeSkinAndMovie)
{
    REQUIRE_DISPLAY();
    const orvo::P<CSlideshow> show = showWithPicture();
    show->id = 812;
    const orvo::P<CGraphicMovieImage> image = imageOf(show.get(), 2);
    image->setSkin(disctest::testSkin().get());
    // Made only to show that an existing animation is not written to the XML.
    image->ensureAnimation(100, 100);
    const orvo::P<graphics::CBase64Resources> out = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    image->writeXml(&node, out.get());
    // Chapter 0 is left out of the XML; a chapter above 0, such as the 2 further down, is written
    // as its number.
    EXPECT_FALSE(node.HasAttribute("chapter"));
    EXPECT_EQ(node.GetAttribute("scale-mode"), "scale-fitting");
    EXPECT_FALSE(graphics::findXmlChild(&node, "animation"));
    const wxXmlNode* movie = graphics::findXmlChild(&node, "movie");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetAttribute("type"), "slideshow");
    EXPECT_TRUE(graphics::findXmlChild(&node, "skin"));

    const orvo::P<CGraphicMovieImage> read = newMovieImage();
    // Reading gets a new resource store instead of the one used for writing, so the movie, scale
    // mode and skin must come from the node alone.
    read->readXml(&node, graphics::CBase64Resources::create().get());
    ASSERT_TRUE(read->getMovie());
    EXPECT_EQ(read->getMovie()->id, 812);
    EXPECT_EQ(read->getMovie()->getType(), kMovieSlideshow);
    EXPECT_EQ(read->getScaleMode(), 2);
    ASSERT_TRUE(read->getSkin());
    EXPECT_TRUE(read->getSkin()->findState("normal"));
    EXPECT_EQ(read->getCenter().x, 100);

    image->setChapter(2);
    wxXmlNode withChapter(wxXML_ELEMENT_NODE, "element");
    image->writeXml(&withChapter, graphics::CBase64Resources::create().get());
    EXPECT_EQ(withChapter.GetAttribute("chapter"), "2");
    // A chapter below 0 from outside reads as 0.
    withChapter.DeleteAttribute("chapter");
    // The old attribute has to go first: AddAttribute appends without replacing, and a lookup
    // would still find the "2".
    withChapter.AddAttribute("chapter", "-3");
    read->readXml(&withChapter, graphics::CBase64Resources::create().get());
    EXPECT_EQ(read->getChapter(), 0);
}

} // namespace
