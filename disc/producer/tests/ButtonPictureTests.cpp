// Button pictures and the highlight palette: the colours of a button's
// "hover_low" state, the similarity rule, and the pictures' size, placement
// and visible rectangle.

#include "ProducerTestSupport.h"

#include "tovrin/data/DiscMenuContentProducer.h"

#include "halv/Error.h"
#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>

using namespace tovrin::data;
using namespace producertest;
using Palette = CDiscMenuContentProducer::Palette;

namespace {

// Puts the layer into the only state of a fresh skin, hangs the skin on a 40 by 20 button and
// returns what the producer collects from it. The layer gets a second P here while the caller's P
// still holds it, which works only because the reference count belongs to the object. Callers must
// keep their P alive during the call; a temporary in the argument is enough.
Palette coloursOf(graphics::skin::CLayer* layer)
{
    const orvo::P<graphics::skin::CShapeSkin> skin = graphics::skin::CShapeSkin::create("s");
    const orvo::P<graphics::skin::CState> state = graphics::skin::CState::create("HOVER_LOW");
    state->addLayer(orvo::P<graphics::skin::CLayer>(layer));
    skin->addState(state);
    const orvo::P<CGraphicActionButton> button = actionButton(skin.get(), 0, 0, 40, 20);
    Palette palette;
    CDiscMenuContentProducer::collectHoverColours(button.get(), palette);
    return palette;
}

orvo::P<graphics::skin::CAnimationLayer> pictureLayer(const wxImage& image)
{
    const orvo::P<graphics::skin::CAnimationLayer> layer = graphics::skin::CAnimationLayer::create();
    // Depth 32 leaves room for the alpha channel, on which the alpha cases depend.
    layer->setAttachmentBitmap(wxBitmap(image, 32));
    return layer;
}

TEST(HoverColours, PicturePixelsBySimilarity)
{
    registerElementFactories();
    struct Case {
        const char* name;
        wxColour base;
        wxColour spots;
        std::size_t colours;
    };
    // The rows pin both limits. (250, 10, 5) is at most 10 away from pure red in each channel and
    // merges with it; 235 is 20 away from 255 and becomes a second entry. A pixel with alpha 9 is
    // ignored, while one with alpha 10 is counted.
    const Case cases[] = {
        {"a near red is the same colour", wxColour(255, 0, 0, 255), wxColour(250, 10, 5, 255), 1},
        {"a red 20 apart is another", wxColour(255, 0, 0, 255), wxColour(235, 0, 0, 255), 2},
        {"alpha 9 is skipped", wxColour(0, 0, 255, 255), wxColour(255, 255, 0, 9), 1},
        {"alpha 10 counts", wxColour(0, 0, 255, 255), wxColour(255, 255, 0, 10), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxImage image = solidPicture(8, 8, c.base);
        // Three pixels on the diagonal share the spot colour and must add one entry at most. The
        // corner (0, 0) keeps the base colour, so a scan from there meets the base first and
        // palette[0] is known.
        for (int i = 2; i < 5; ++i) {
            image.SetRGB(i, i, c.spots.Red(), c.spots.Green(), c.spots.Blue());
            // wxImage keeps alpha apart from the colour, so it is set separately, and this call
            // needs an image that already has an alpha channel.
            image.SetAlpha(i, i, c.spots.Alpha());
        }
        const Palette palette = coloursOf(pictureLayer(image).get());
        // ASSERT, because palette[0] below must not be read from an empty palette.
        ASSERT_EQ(palette.size(), c.colours);
        EXPECT_EQ(palette[0], c.base);
    }
    // Without an alpha channel every pixel is opaque.
    wxImage flat(4, 4);
    flat.SetRGB(wxRect(0, 0, 4, 4), 10, 200, 30);
    const Palette opaque = coloursOf(pictureLayer(flat).get());
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0].Alpha(), 255);
}

TEST(HoverColours, TextShadowOnlyToTheRightOrBelow)
{
    struct Case {
        double x;
        double y;
        std::size_t colours;
    };
    // One positive offset is enough for the shadow to count: (2, 0) and (0, 3) give two colours.
    // With no offset, or one up and to the left as in (-2, -2), only the text colour remains.
    // White and black are too far apart to merge, so the count shows directly whether the shadow
    // was taken.
    for (const Case& c : {Case{0, 0, 1}, Case{2, 0, 2}, Case{0, 3, 2}, Case{-2, -2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const orvo::P<graphics::skin::CTextLayer> layer = graphics::skin::CTextLayer::create();
        layer->colour = wxColour(255, 255, 255);
        layer->shadowColour = wxColour(0, 0, 0);
        layer->shadowOffset = graphics::CDoublePoint(c.x, c.y);
        const Palette palette = coloursOf(layer.get());
        ASSERT_EQ(palette.size(), c.colours);
        EXPECT_EQ(palette[0], wxColour(255, 255, 255));
    }
}

// A layer that says it is a picture layer but is none.
class CFalseKindLayer : public graphics::skin::CTextLayer {
public:
    // The object is really a text layer, so code that trusts the kind and casts to the picture
    // layer must have that cast checked; the test below expects CCastError from it.
    std::int32_t getKind() const override { return kKindAnimation; }
};

// A skin without states and a button without a skin both leave the palette empty and raise
// nothing; only a layer whose kind does not match its type throws.
TEST(HoverColours, NoStateNoColoursWrongKindThrows)
{
    const orvo::P<graphics::skin::CShapeSkin> skin = graphics::skin::CShapeSkin::create("plain");
    const orvo::P<CGraphicActionButton> button = actionButton(skin.get(), 0, 0, 40, 20);
    Palette palette;
    CDiscMenuContentProducer::collectHoverColours(button.get(), palette);
    EXPECT_TRUE(palette.empty());
    button->setSkin(nullptr);
    CDiscMenuContentProducer::collectHoverColours(button.get(), palette);
    EXPECT_TRUE(palette.empty());

    EXPECT_THROW(coloursOf(orvo::createObject<CFalseKindLayer>().get()), orvo::CCastError);
}

// Each channel is compared by itself, alpha included, and the differences are not added up. The
// second colour is 19 away in all four channels and is dropped; the third differs only in alpha,
// by 255 - 235 = 20, and is kept. The first entry stays as it was, neither replaced nor averaged.
TEST(HoverColours, PaletteKeepsTheFirstOfSimilarColours)
{
    Palette palette;
    CDiscMenuContentProducer::addPaletteColour(wxColour(100, 100, 100, 255), palette);
    CDiscMenuContentProducer::addPaletteColour(wxColour(119, 81, 119, 236), palette);
    CDiscMenuContentProducer::addPaletteColour(wxColour(100, 100, 100, 235), palette);
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0], wxColour(100, 100, 100, 255));
    EXPECT_EQ(palette[1], wxColour(100, 100, 100, 235));
}

// The producer is given the project as a raw pointer, so the fixture holds the project as well.
// Members are destroyed in reverse order, which releases the producer before the project and the
// folder; keep the declarations in this order.
class ButtonPicture : public testing::Test {
protected:
    void SetUp() override
    {
        registerElementFactories();
        project = orvo::createObject<CProject>();
        project->setTVSystem(kTVPal);
        producer = orvo::createObject<CDiscMenuContentProducer>(
            project.get(), wxFileName::DirName(wxString::FromUTF8(folder.path().string())));
    }

    testsupport::TempDir folder;
    orvo::P<CProject> project;
    orvo::P<CDiscMenuContentProducer> producer;
};

TEST_F(ButtonPicture, ScaledUnrotatedSizePlacedByTheRotatedBox)
{
    const auto skin = pictureSkin(solidPicture(16, 16, wxColour(200, 40, 40, 255)));
    // The factors differ so that swapping the axes would show: 40 * 4 = 160 wide and 20 * 2 = 40
    // high.
    const graphics::CTransformMatrix matrix = graphics::CTransformMatrix::scaling(4, 2);
    struct Case {
        double rotation;
        int width;
        int height;
    };
    // All three rotations expect the same size, because the picture is sized from the unrotated
    // button; rotation changes only where the drawing lands in it.
    for (const Case& c : {Case{0, 160, 40}, Case{90, 160, 40}, Case{30, 160, 40}}) {
        SCOPED_TRACE(c.rotation);
        const auto button = actionButton(skin.get(), 20, 30, 40, 20);
        button->setRotation(c.rotation);
        // Each round writes the same file name again, and the image is read back from disk, so the
        // checks cover what was saved.
        const wxFileName file(wxString::FromUTF8(folder.file("button.png")));
        const graphics::CDoubleRect visible = producer->renderButtonPicture(button.get(), file, matrix);
        wxImage image(file.GetFullPath(), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        ASSERT_TRUE(image.HasAlpha());
        if (c.rotation == 0) {
            // Picture and bounding box coincide: the whole picture is drawn.
            EXPECT_NEAR(visible.x, 0, 1);
            EXPECT_NEAR(visible.y, 0, 1);
            // The tolerance of 2 around width - 1 accepts a right edge counted either way and a
            // soft border pixel.
            EXPECT_NEAR(visible.width, c.width - 1, 2);
            EXPECT_NEAR(visible.height, c.height - 1, 2);
            EXPECT_EQ(image.GetAlpha(c.width / 2, c.height / 2), 255);
        } else {
            // The picture's origin is the rotated box's top-left: the skin,
            // drawn at the unrotated place, lies lower by the difference.
            const graphics::CDoubleRect bounds = button->getBoundingRect();
            EXPECT_LT(bounds.y, 30);
            // The gap is scaled by the vertical factor 2. For a turn of 90 degrees about the
            // centre (40, 40), the box starts at y = 20, so the skin begins (30 - 20) * 2 = 20
            // pixels down.
            EXPECT_NEAR(visible.y, (30 - bounds.y) * 2, 1.5);
        }
        // Rendering must leave the button's own size as it was, not at the scaled 160.
        EXPECT_EQ(button->getSize().width, 40);
    }
}

// With every pixel at alpha 0 there is nothing to enclose, and the result is exactly zero in all
// four values, with no tolerance, so callers can compare against 0.
TEST_F(ButtonPicture, NothingVisibleGivesAnEmptyRectangle)
{
    const auto skin = pictureSkin(solidPicture(16, 16, wxColour(200, 40, 40, 0)));
    const auto button = actionButton(skin.get(), 0, 0, 40, 20);
    const wxFileName file(wxString::FromUTF8(folder.file("clear.png")));
    const graphics::CDoubleRect visible =
        producer->renderButtonPicture(button.get(), file, graphics::CTransformMatrix::scaling(2, 2));
    EXPECT_EQ(visible.x, 0);
    EXPECT_EQ(visible.y, 0);
    EXPECT_EQ(visible.width, 0);
    EXPECT_EQ(visible.height, 0);
}

TEST_F(ButtonPicture, AFailedSaveIsAnError)
{
    const auto skin = pictureSkin(solidPicture(16, 16, wxColour(200, 40, 40, 255)));
    const auto button = actionButton(skin.get(), 0, 0, 40, 20);
    // The folders in this path are never created, so the save cannot succeed.
    const wxFileName file(wxString::FromUTF8(folder.file("missing/folder/button.png")));
    // A try block instead of EXPECT_THROW, because the message is checked too. FAIL is reached
    // only when nothing was thrown.
    try {
        producer->renderButtonPicture(button.get(), file, graphics::CTransformMatrix::scaling(2, 2));
        FAIL() << "no error";
    } catch (const halv::CError& error) {
        // Only the fixed wording is compared; what follows the colon is left open.
        EXPECT_NE(std::string(error.getString()).find("button picture could not be written: "),
                  std::string::npos);
    }
}

} // namespace
