// The action button: the centre and size of its embedded element, hint,
// copies, the animation operations, painting through its skin with the
// element in the custom layer and the hover overlay, and its XML.

#include "ElementTestSupport.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/ModelValues.h"
#include "tovrin/data/MovieImage.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicImage.h"
#include "graphics/XmlValues.h"

#include <wx/xml/xml.h>

namespace {

using namespace tovrin::data;
using disctest::near;
using disctest::pixel;

const wxColour kGrey(128, 128, 128);
const wxColour kYellow(255, 220, 0);
const wxColour kRed(220, 0, 0);

// The thumbnail is solid kRed, so a single pixel is enough to tell the embedded movie from the
// grey skin around it.
orvo::P<CSlideshow> redShow()
{
    orvo::P<CSlideshow> show = newSlideshow();
    show->title = "Trip";
    show->setThumbnailLarge(disctest::solidBitmap(160, 90, kRed));
    return show;
}

// A 100 x 100 button at (50, 10) on a 200 x 120 page, showing a movie.
orvo::P<CGraphicActionButton> movieButton()
{
    orvo::P<CGraphicActionButton> button = orvo::createObject<CGraphicActionButton>(disctest::testSkin());
    // The element goes in before the size and centre are set, so the tests using this button rely
    // on both being passed on to it.
    button->setElement(newMovieImage(redShow().get()).get());
    button->setSize(100, 100);
    button->setCenter(100, 60);
    return button;
}

TEST(ActionButton, EmbeddedElementKeepsTheButtonsCentreAndSize)
{
    REQUIRE_DISPLAY();
    const orvo::P<CGraphicActionButton> button = newActionButton();
    EXPECT_EQ(button->getTypeName(), "tovrin-state-button-action");
    EXPECT_EQ(button->getType(), graphics::kTypeStateButton);
    EXPECT_EQ(button->getHint(), "Undefined");
    EXPECT_FALSE(button->getElement());

    button->setSize(80, 30);
    button->setCenter(40, 25);
    const orvo::P<CGraphicMovieImage> image = newMovieImage(redShow().get());
    // A size unlike the button's, so that the width of 80 below can only come from setElement
    // overwriting it.
    image->setSize(5, 5);
    button->setElement(image.get());
    EXPECT_EQ(image->getCenter().x, 40);
    EXPECT_EQ(image->getSize().width, 80);
    // From here on the element is already embedded, and each later change of the button has to
    // reach it too.
    button->setSize(120, 60);
    EXPECT_EQ(image->getSize().width, 120);
    EXPECT_EQ(image->getSize().height, 60);
    button->setCenter(70, 35);
    EXPECT_EQ(image->getCenter().x, 70);
    EXPECT_EQ(image->getCenter().y, 35);
    // The hint puts the movie's title from redShow before the text that the button alone gave
    // above.
    EXPECT_EQ(button->getHint(), "Trip Undefined");
}

TEST(ActionButton, AnimationOperationsGoToTheEmbeddedAnimationElement)
{
    REQUIRE_DISPLAY();
    const orvo::P<CGraphicActionButton> button = movieButton();
    // The button reports that it can animate although no animation object exists yet; getAnimation
    // stays null until something creates one.
    EXPECT_TRUE(button->hasAnimation());
    EXPECT_FALSE(button->isPlaying());
    EXPECT_FALSE(button->getAnimation());
    button->setHighlighted(true);
    EXPECT_TRUE(button->isHighlighted());

    // A plain picture element is no animation element.
    button->setElement(graphics::CGraphicImage::create().get());
    EXPECT_FALSE(button->hasAnimation());
    // Playing without an animation element must do nothing, neither fail nor leave the button
    // marked as playing.
    button->play();
    EXPECT_FALSE(button->isPlaying());
    EXPECT_FALSE(button->getAnimation());
}

TEST(ActionButton, CopySharesTheElementCloneCopiesIt)
{
    REQUIRE_DISPLAY();
    const orvo::P<CGraphicActionButton> button = movieButton();
    button->getAction()->setType(kActionPlay);
    button->getAction()->setMovieId(7);

    const orvo::P<CGraphicActionButton> copy = newActionButton();
    copy->copyFrom(button.get());
    // The pointers show what is shared: copyFrom takes over the same element and the same skin,
    // but fills the copy's own action with the values. Changing the copy's action therefore leaves
    // the original alone, while changing its element does not.
    EXPECT_EQ(copy->getElement().get(), button->getElement().get());
    EXPECT_NE(copy->getAction().get(), button->getAction().get());
    EXPECT_EQ(copy->getAction()->getMovieId(), 7);
    EXPECT_EQ(copy->getSkin().get(), button->getSkin().get());

    const orvo::P<graphics::CGraphicElement> cloned = button->clone();
    // clone() hands back the base type, so the cast also checks that the clone is a full action
    // button.
    auto* clone = dynamic_cast<CGraphicActionButton*>(cloned.get());
    ASSERT_TRUE(clone);
    ASSERT_TRUE(clone->getElement());
    EXPECT_NE(clone->getElement().get(), button->getElement().get());
    EXPECT_EQ(clone->getAction()->getType(), kActionPlay);
    // The cloned element keeps the centre that movieButton set through the button.
    EXPECT_EQ(clone->getElement()->getCenter().x, 100);
}

TEST(ActionButton, PaintsItsSkinWithTheElementAndTheHoverOverlay)
{
    REQUIRE_DISPLAY();
    const orvo::P<CGraphicActionButton> button = movieButton();
    struct Case {
        const char* name;
        int mode;
        bool selected;
        bool hover;
    };
    // Room for four pictures of 200 x 120 side by side, one for each case below.
    wxImage sheet(800, 120);
    int column = 0;
    // The overlay needs both a selected button and a mode other than 0: the selected button in
    // mode 0 and the unselected one in mode 1 show none.
    for (const Case& c : {Case{"output", 0, true, false}, Case{"editor 1", 1, true, true},
                          Case{"editor 2", 2, true, true}, Case{"editor 1 unselected", 1, false, false}}) {
        SCOPED_TRACE(c.name);
        // One button serves all cases, so the flag is cleared as well as set; otherwise the last
        // case would inherit the selection of the one before.
        button->setFlags(c.selected
                             ? (button->getFlags() | graphics::CGraphicBase::kFlagSelected)
                             : (button->getFlags() & ~std::uint32_t(graphics::CGraphicBase::kFlagSelected)));
        const wxImage picture = disctest::paintElement(*button, 200, 120, c.mode);
        // The button covers x 50 to 150 and y 10 to 110, and the custom layer, inset by 10 %,
        // covers 60 to 140 and 20 to 100. So (54, 60) lies on the frame, (100, 60) on the movie,
        // (100, 14) on the top edge where the hover bar is drawn, and (20, 60) outside the button
        // on the untouched white page.
        EXPECT_TRUE(near(pixel(picture, 54, 60), kGrey, 12));
        EXPECT_TRUE(near(pixel(picture, 100, 60), kRed, 12));
        EXPECT_TRUE(near(pixel(picture, 100, 14), c.hover ? kYellow : kGrey, 12));
        EXPECT_TRUE(near(pixel(picture, 20, 60), wxColour(255, 255, 255), 0));
        sheet.Paste(picture, 200 * column++, 0);
    }
    disctest::saveScreenshot(sheet, "disc_button_states.png");

    // Without a state for the context the button paints as a skin button.
    button->setSkin(nullptr);
    const wxImage plain = disctest::paintElement(*button, 200, 120, 0);
    // The movie is drawn through the skin's custom layer, so its red disappears from the centre
    // along with the skin.
    EXPECT_FALSE(near(pixel(plain, 100, 60), kRed, 12));
}

TEST(ActionButton, XmlRoundTripWithActionAndElement)
{
    REQUIRE_DISPLAY();
    // The embedded movie image is created from its type name while reading, which needs the disc
    // factory to be registered first.
    disctest::registerDiscElements();
    const orvo::P<CGraphicActionButton> button = movieButton();
    button->getAction()->setType(kActionChangePage);
    button->getAction()->setChangePageType(kGotoPage);
    button->getAction()->setPageName("chapters");
    const orvo::P<graphics::CBase64Resources> out = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    button->writeXml(&node, out.get());
    ASSERT_TRUE(graphics::findXmlChild(&node, "action"));
    const wxXmlNode* element = graphics::findXmlChild(&node, "element");
    ASSERT_TRUE(element);

    const orvo::P<CGraphicActionButton> read = newActionButton();
    // The reader gets a new resource store, not the one that was written to, so the checks below
    // use values held in the node itself, not the thumbnail's pixels.
    read->readXml(&node, graphics::CBase64Resources::create().get());
    EXPECT_EQ(read->getAction()->getType(), kActionChangePage);
    EXPECT_EQ(read->getAction()->getPageName(), "chapters");
    ASSERT_TRUE(read->getSkin());
    auto* image = dynamic_cast<CGraphicMovieImage*>(read->getElement().get());
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->getMovie());
    EXPECT_EQ(image->getMovie()->title, "Trip");
    EXPECT_EQ(image->getCenter().x, 100);
    EXPECT_EQ(image->getSize().width, 100);

    // A new button writes its default action and no element.
    wxXmlNode fresh(wxXML_ELEMENT_NODE, "element");
    newActionButton()->writeXml(&fresh, out.get());
    EXPECT_TRUE(graphics::findXmlChild(&fresh, "action"));
    EXPECT_FALSE(graphics::findXmlChild(&fresh, "element"));

    // An empty "element" child reads as no element; "ACTION" is found too.
    wxXmlNode empty(wxXML_ELEMENT_NODE, "element");
    button->writeXml(&empty, out.get());
    wxXmlNode* embedded = graphics::findXmlChild(&empty, "element");
    // RemoveChild only detaches a node and leaves its ownership to the caller, hence the delete.
    // GetChildren returns the first remaining child, and null ends the loop.
    while (wxXmlNode* child = embedded->GetChildren()) {
        embedded->RemoveChild(child);
        delete child;
    }
    graphics::findXmlChild(&empty, "action")->SetName("ACTION");
    const orvo::P<CGraphicActionButton> bare = newActionButton();
    bare->readXml(&empty, graphics::CBase64Resources::create().get());
    EXPECT_FALSE(bare->getElement());
    // The action type written by movieButton's owner above survives the upper-case name, so the
    // lookup ignores case.
    EXPECT_EQ(bare->getAction()->getType(), kActionChangePage);
}

} // namespace
