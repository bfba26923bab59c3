// Painting skins: the offscreen and device-resolution passes, the layer
// transformation, the skinned button's states, factory and XML, and
// screenshots of the default menu button at zoom 1 and 4 (and its mask).

#include "SkinTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"
#include "graphics/skin/Package.h"
#include "graphics/skin/SkinButton.h"
#include "halv/SkinElementFactory.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/xml/xml.h>

#include <cmath>

using namespace graphics;
using namespace graphics::skin;

namespace {

// Records where and how it was asked to paint.
class CRecordingLayer : public CLayer {
public:
    // One flag stands for both sorts of layer: true acts as a text layer that asks for the
    // transformation, false as an animation picture that is painted straight into its rectangle.
    explicit CRecordingLayer(bool transformed) : m_transformed(transformed) {}
    void paint(CPaintContext&, TEffectGraphicsContext& gc, const CDoubleRect& rect, ITextSource*,
               IAnimationSource*, ICustomLayerPainter*) override
    {
        // Keeps just the latest rectangle and transformation, so a test that paints the same layer
        // twice must check the first result before the second paint. The call counter alone adds
        // up.
        painted = rect;
        double a, b, c, d, tx, ty;
        // Read during the paint call, because the caller may set the transformation for this one
        // layer and take it back afterwards. The tests need the horizontal scale and shift; the
        // other four values are dropped.
        gc.getTransform().Get(&a, &b, &c, &d, &tx, &ty);
        scaleX = a;
        translateX = tx;
        ++calls;
    }
    wxString getTypeName() const override { return "recording"; }
    bool wantsTransformedPainting() const override { return m_transformed; }
    std::int32_t getKind() const override { return m_transformed ? kKindText : kKindAnimation; }

    CDoubleRect painted;
    // Zero until the first paint, so a layer that was skipped can't pass for one painted at scale
    // 1.
    double scaleX = 0;
    double translateX = 0;
    int calls = 0;

private:
    bool m_transformed;
};

constexpr double kPixelsPerMm96 = 96 / 25.4;

// Uses the committed package, not the code of MenuSkinWriter, so a change to the writer reaches
// these tests only once the package has been written again. Callers assert the returned skin
// before they use it.
orvo::P<CSkin> menuButtonSkin()
{
    auto package = CPackage::create();
    package->load(VELMORA_DATA_DIR "/themes/menu/default.grskn");
    return package->findSkin("menu.button");
}

// The button painted onto a white bitmap at a zoom (96 ppi target).
struct Rendering {
    wxImage image;
    // Stays an empty image when the painter kept no bitmap of its own.
    wxImage offscreen;
};

// The zoom enters the context twice, inside the matrix and as a value of its own, and the two have
// to agree. The mode is passed through unchanged and takes part in choosing the button's state.
Rendering render(CGraphicSkinButton& button, int mode, double zoom, bool mask = false)
{
    const CDoubleSize size = button.getSize();
    // Rounds up and leaves 8 spare pixels, so the right and bottom edges aren't cut off. A 40 by
    // 10 mm button gives 152 + 8 = 160 by 38 + 8 = 46 pixels at zoom 1, and 613 by 160 at zoom 4.
    const int w = int(std::ceil(size.width * kPixelsPerMm96 * zoom)) + 8;
    const int h = int(std::ceil(size.height * kPixelsPerMm96 * zoom)) + 8;
    wxBitmap bitmap(w, h, 24);
    Rendering result;
    {
        // The inner block ends the DC's life before the bitmap is converted: a bitmap should not
        // be read while it is still selected into a memory DC.
        CMemoryEffectDC dc(bitmap);
        dc.setResolution(wxSize(96, 96));
        // A mask is judged by its light pixels, so it starts from black. The ordinary picture
        // starts from white, which inkPixels doesn't count.
        dc.SetBackground(mask ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
        dc.Clear();
        dc.setMaskMode(mask);
        CPaintContext context(&dc, nullptr);
        context.matrix = CTransformMatrix::scaling(kPixelsPerMm96 * zoom, kPixelsPerMm96 * zoom);
        context.mode = mode;
        context.zoom = zoom;
        button.paint(context);
    }
    result.image = bitmap.ConvertToImage();
    // Copied into the result at once, because the next paint of the same button can replace the
    // painter's bitmap.
    if (const wxBitmap* offscreen = button.getStatePainter()->getLastBitmap()) {
        result.offscreen = offscreen->ConvertToImage();
    }
    return result;
}

// Pixels close to the text colour (46, 52, 54) of the menu button.
int inkPixels(const wxImage& image)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // A nearly clear pixel can carry a dark colour that nobody sees, so it must not count
            // as text. Images without an alpha channel are counted in full.
            if (image.HasAlpha() && image.GetAlpha(x, y) < 200) {
                continue;
            }
            // All three channels must be dark. A blue such as (26, 95, 180), which the menu skin
            // uses for borders, fails on green and blue and is not taken for text.
            if (image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

TEST(LayerTransformation, DeviceAndOffscreenSizes)
{
    // 100 mm are 377.95 pixels at 96 ppi and 377 is expected: device sizes are cut, not rounded.
    // The height of 25.4 mm is exactly one inch, hence 96.
    EXPECT_EQ(CStatePainter::deviceRect(CDoubleRect(0, 0, 100, 25.4), wxSize(96, 96)).width, 377);
    EXPECT_EQ(CStatePainter::deviceRect(CDoubleRect(0, 0, 100, 25.4), wxSize(96, 96)).height, 96);
    // Offscreen sizes are reckoned at 300 dpi and cut as well: 50 mm give 590.55 and 20 mm give
    // 236.22. The second argument is a lower limit for each axis: 700 beats 590, but 10 loses to
    // 236.
    EXPECT_EQ(CStatePainter::offscreenSize(CDoubleRect(0, 0, 50, 20), CDoubleSize(0, 0)), wxSize(590, 236));
    EXPECT_EQ(CStatePainter::offscreenSize(CDoubleRect(0, 0, 50, 20), CDoubleSize(700, 10)),
              wxSize(700, 236));
}

TEST(LayerTransformation, OnlyTextLayersOutsideTheOffscreenPassAreTransformed)
{
    // The macro skips by returning from the test body, so it has to come before the first bitmap
    // or DC is made.
    REQUIRE_DISPLAY();
    wxBitmap bitmap(400, 200, 24);
    CMemoryEffectDC target(bitmap);
    target.setResolution(wxSize(96, 96));
    CMemoryGCEffectDC dc(target);
    orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
    CPaintContext context(&target, nullptr);
    // A matrix scale equal to the device's pixels per millimetre: k = 1.
    context.matrix = CTransformMatrix::scaling(kPixelsPerMm96, kPixelsPerMm96);
    const CDoubleRect target377(10, 20, 377, 96);
    const CDoubleRect layerRect(0, 0, 100, 25.4);

    auto text = orvo::createObject<CRecordingLayer>(true);
    CStatePainter::paintElement(text.get(), context, *gc, target377, layerRect, nullptr, nullptr, nullptr);
    // A transformed layer is given a rectangle at its own origin; the position of 10 moves into
    // the context's translation, checked below.
    EXPECT_EQ(text->painted.x, 0);
    EXPECT_EQ(text->painted.width, 377);
    EXPECT_EQ(text->painted.height, 96);
    EXPECT_NEAR(text->scaleX, 1, 1e-9);
    // D is centred on the target: 10 + 377 / 2 - 377 / 2.
    EXPECT_NEAR(text->translateX, 10, 1e-9);

    // With the offscreen flag set, the same text layer must get its position in the rectangle
    // again, which is how the test sees that the transformation was left out.
    context.offscreen = 1;
    CStatePainter::paintElement(text.get(), context, *gc, target377, layerRect, nullptr, nullptr, nullptr);
    EXPECT_EQ(text->painted.x, 10); // directly, untransformed
    context.offscreen = 0;

    auto picture = orvo::createObject<CRecordingLayer>(false);
    CStatePainter::paintElement(picture.get(), context, *gc, target377, layerRect, nullptr, nullptr, nullptr);
    EXPECT_EQ(picture->painted.x, 10);
    EXPECT_EQ(picture->painted.width, 377);
}

TEST(StatePainter, PicturesGoOffscreenAt300DpiTextOnTheTarget)
{
    REQUIRE_DISPLAY();
    auto state = CState::create("normal");
    auto picture = orvo::createObject<CRecordingLayer>(false);
    auto text = orvo::createObject<CRecordingLayer>(true);
    // Both sorts of layer sit in one state, so a single paint has to split them between the
    // offscreen bitmap and the target.
    state->addLayer(picture);
    state->addLayer(text);
    wxBitmap bitmap(300, 120, 24);
    CMemoryEffectDC target(bitmap);
    target.setResolution(wxSize(96, 96));
    CMemoryGCEffectDC dc(target);
    orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
    CPaintContext context(&target, nullptr);
    context.matrix = CTransformMatrix::scaling(kPixelsPerMm96, kPixelsPerMm96);
    auto painter = CStatePainter::create();
    painter->paint(state.get(), context, *gc, CDoubleRect(0, 0, 50, 20), nullptr, nullptr, nullptr);
    ASSERT_NE(painter->getLastBitmap(), nullptr);
    EXPECT_EQ(painter->getLastBitmap()->GetSize(), wxSize(590, 236));
    EXPECT_EQ(picture->painted.width, 590);
    EXPECT_EQ(text->calls, 1);
    // Text is measured in target pixels, 188.976 cut to 188, while the picture beside it was
    // painted 590 wide in the 300 dpi bitmap.
    EXPECT_EQ(text->painted.width, std::trunc(50 * kPixelsPerMm96));

    // Direct: everything on the target, no bitmap of its own.
    auto direct = CStatePainter::create();
    // A new painter is used because the first one still holds its bitmap. In direct mode the
    // picture's width stays uncut at 188.976, unlike the text's 188 above.
    context.direct = true;
    direct->paint(state.get(), context, *gc, CDoubleRect(0, 0, 50, 20), nullptr, nullptr, nullptr);
    EXPECT_EQ(direct->getLastBitmap(), nullptr);
    EXPECT_NEAR(picture->painted.width, 50 * kPixelsPerMm96, 1e-9);
}

TEST(SkinButton, StateFollowsModeFlagsAndName)
{
    REQUIRE_DISPLAY();
    // In the cases below, only mode 6 lets the flags count: highlighted gives "hover", highlighted
    // and pressed give "down", pressed alone stays "normal". A state name beats mode and flags,
    // whatever its letter case.
    auto button = CGraphicSkinButton::create(CButtonSkin::create("b"));
    const struct {
        int mode;
        bool highlighted;
        bool pressed;
        const char* name;
        const char* expected;
    } cases[] = {
        {6, true, true, "", "down"},
        {6, true, false, "", "hover"},
        {6, false, true, "", "normal"},
        {6, false, false, "", "normal"},
        {0, true, true, "", "normal"},
        {2, true, false, "", "normal"},
        {6, true, true, "selected", "selected"},
        {0, false, false, "SELECTED", "selected"},
    };
    for (const auto& c : cases) {
        // The button is reused, so each round sets all three inputs; one left out would keep its
        // value from the case before.
        button->setHighlighted(c.highlighted);
        button->setPressed(c.pressed);
        button->setStateName(c.name);
        orvo::P<CState> state = button->getStateSkin(c.mode);
        ASSERT_TRUE(state) << c.expected;
        EXPECT_EQ(state->getName(), c.expected) << c.mode << c.highlighted << c.pressed << c.name;
    }
    // An unknown name yields no state instead of falling back to "normal", and so does a button
    // without a skin. Callers have to expect null.
    button->setStateName("nothing");
    EXPECT_FALSE(button->getStateSkin(0));
    EXPECT_FALSE(CGraphicSkinButton::create()->getStateSkin(0));
}

TEST(SkinButton, FactoryMakesDefaultButtons)
{
    REQUIRE_DISPLAY();
    orvo::P<IGraphicElementFactory> factory = halv::createSkinElementFactory();
    // The factory ignores letter case but insists on the hyphen: "skinbutton" further down gives
    // null.
    auto element = factory->createElement("Skin-Button");
    ASSERT_TRUE(element);
    auto* button = dynamic_cast<CGraphicSkinButton*>(element.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLabel(), "SkinButton");
    EXPECT_DOUBLE_EQ(button->getSize().width, 200);
    EXPECT_DOUBLE_EQ(button->getSize().height, 40);
    EXPECT_DOUBLE_EQ(button->getTopLeft().x, 0);
    EXPECT_DOUBLE_EQ(button->getTopLeft().y, 0);
    EXPECT_FALSE(button->getSkin());
    EXPECT_EQ(button->getType(), 15);
    EXPECT_EQ(button->getTypeName(), "skin-button");
    EXPECT_FALSE(factory->createElement("skinbutton"));
    EXPECT_EQ(CGraphicSkinButton::create()->getLabel(), "StateButton");
}

TEST(SkinButton, XmlSharesSkinsAndCopiesPictures)
{
    REQUIRE_DISPLAY();
    auto skin = CButtonSkin::create("shared");
    auto first = CGraphicSkinButton::create(skin);
    auto second = CGraphicSkinButton::create(skin);
    wxImage picture = skintest::solidImage(3, 3, 1, 2, 3);
    picture.InitAlpha();
    first->setBitmap(wxBitmap(picture));
    first->setLabel("Play");
    wxXmlNode a(wxXML_ELEMENT_NODE, "state-button");
    wxXmlNode b(wxXML_ELEMENT_NODE, "state-button");
    wxXmlNode none(wxXML_ELEMENT_NODE, "state-button");
    // Both buttons must write through the same resources object, which remembers the skin from the
    // first call. That is why the second node holds a mere reference without "states".
    auto out = CBase64Resources::create();
    first->writeXml(&a, out.get());
    second->writeXml(&b, out.get());
    CGraphicSkinButton::create()->writeXml(&none, out.get());
    EXPECT_EQ(a.GetAttribute("label"), "Play");
    wxXmlNode* skinA = findXmlChild(&a, "skin");
    wxXmlNode* skinB = findXmlChild(&b, "skin");
    ASSERT_TRUE(skinA && skinB);
    EXPECT_TRUE(findXmlChild(skinA, "states"));
    EXPECT_FALSE(findXmlChild(skinB, "states")); // only "unique" and "type"
    EXPECT_EQ(skinB->GetAttribute("type"), "buttonskin");
    EXPECT_TRUE(findXmlChild(&a, "attachment-bitmap"));
    EXPECT_FALSE(findXmlChild(&b, "attachment-bitmap"));
    EXPECT_FALSE(findXmlChild(&none, "skin"));

    // Reading needs one shared object too, and the first node has to be read first, since it alone
    // holds the skin's states. Both buttons then end up with the same skin object, not two equal
    // ones.
    auto in = CBase64Resources::create();
    auto readA = CGraphicSkinButton::create();
    auto readB = CGraphicSkinButton::create();
    readA->readXml(&a, in.get());
    readB->readXml(&b, in.get());
    ASSERT_TRUE(readA->getSkin());
    EXPECT_EQ(readA->getSkin().get(), readB->getSkin().get());
    EXPECT_EQ(readA->getSkin()->getUniqueId(), skin->getUniqueId());
    EXPECT_EQ(readA->getLabel(), "Play");
    ASSERT_NE(readA->getBitmap(""), nullptr);
    EXPECT_EQ(readB->getBitmap(""), nullptr);

    // A shape skin is read and dropped.
    wxXmlNode shaped(wxXML_ELEMENT_NODE, "state-button");
    wxXmlNode* child = newXmlChild(&shaped, "skin");
    CBase64Resources::create()->writeResource(child, "shapeskin", CShapeSkin::create().get());
    // Starts with a button skin on purpose: the null afterwards shows that reading replaced the
    // old skin, not that there never was one.
    auto dropped = CGraphicSkinButton::create(CButtonSkin::create());
    dropped->readXml(&shaped, CBase64Resources::create().get());
    EXPECT_FALSE(dropped->getSkin());

    // A clone shares the skin and owns a copy of the picture.
    auto clone = first->clone();
    auto* copied = dynamic_cast<CGraphicSkinButton*>(clone.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getSkin().get(), skin.get());
    ASSERT_NE(copied->getBitmap(""), nullptr);
    EXPECT_NE(copied->getBitmap(""), first->getBitmap(""));
}

TEST(SkinButton, MeasuringOutsidePaintEqualsPaintTime)
{
    REQUIRE_DISPLAY();
    orvo::P<CSkin> skin = menuButtonSkin();
    ASSERT_TRUE(skin);
    auto button = CGraphicSkinButton::create(skin);
    button->setLabel("Chapter 12");
    // Measures without a graphics context; the result must match the size found with a real one
    // exactly, or a layout made before painting would not fit what is drawn.
    const CDoubleSize measured = skin->measureForWindow(nullptr, button.get(), button.get());
    wxBitmap bitmap(100, 50, 24);
    CMemoryEffectDC target(bitmap);
    CMemoryGCEffectDC dc(target);
    orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
    const CDoubleSize painted = skin->getStateSize(gc.get(), button.get(), button.get());
    EXPECT_EQ(measured.width, painted.width);
    EXPECT_EQ(measured.height, painted.height);
    EXPECT_GT(measured.width, 64); // the text is wider than the face picture
    // A fresh skin without layers has a width of 1, not 0, and needs neither a context nor a
    // button to say so.
    EXPECT_DOUBLE_EQ(CButtonSkin::create()->getStateSize(nullptr, nullptr, nullptr).width, 1);
}

// The menu button in paint mode 6 (normal, hover, down) and with the state
// "selected", at zoom 1 and 4; the mask of the same button.
TEST(SkinButton, ScreenshotsAtZoomOneAndFour)
{
    REQUIRE_DISPLAY();
    orvo::P<CSkin> skin = menuButtonSkin();
    ASSERT_TRUE(skin);
    auto button = CGraphicSkinButton::create(skin);
    button->setSize(40, 10);
    button->setTopLeft(CDoublePoint(0, 0));
    button->setLabel("Play movie");
    const struct {
        const char* name;
        bool highlighted;
        bool pressed;
        const char* stateName;
    } states[] = {
        {"normal", false, false, ""},
        {"hover", true, false, ""},
        {"down", true, true, ""},
        {"selected", false, false, "selected"},
    };
    for (double zoom : {1.0, 4.0}) {
        std::vector<wxImage> row;
        for (const auto& s : states) {
            button->setHighlighted(s.highlighted);
            button->setPressed(s.pressed);
            button->setStateName(s.stateName);
            Rendering r = render(*button, 6, zoom);
            // Text is drawn on the target, never into the 300 dpi bitmap.
            EXPECT_EQ(inkPixels(r.offscreen), 0) << s.name;
            // The selected state is left out because MenuSkinWriter gives it white text, so dark
            // pixels can't be demanded there.
            if (std::string(s.name) != "selected") {
                EXPECT_GT(inkPixels(r.image), 20 * zoom) << s.name << " at zoom " << zoom;
            }
            row.push_back(r.image);
        }
        int width = 0;
        for (const wxImage& image : row) {
            width += image.GetWidth();
        }
        // The four pictures share one height, since the button's size never changes within the
        // loop, so the first can speak for all.
        wxImage sheet(width, row.front().GetHeight(), true);
        int x = 0;
        for (const wxImage& image : row) {
            sheet.Paste(image, x, 0);
            x += image.GetWidth();
        }
        skintest::saveScreenshot(sheet,
                                 zoom == 1 ? "render_skin_button_zoom1.png" : "render_skin_button_zoom4.png");
    }

    // Sharp text at zoom 4: the glyph edges are as narrow as at zoom 1 (a
    // scaled-up bitmap would smear them over several pixels).
    button->setStateName("normal");
    // Compares half-dark pixels with dark ones in the red channel. The normal face's border has a
    // red of 192, above the limit of 180, so it doesn't count as a soft glyph edge.
    const auto edgeShare = [](const wxImage& image) {
        int ink = 0, grey = 0;
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                const int v = image.GetRed(x, y);
                ink += v < 90 ? 1 : 0;
                grey += v >= 90 && v < 180 ? 1 : 0;
            }
        }
        // A picture without any ink returns 99, so a blank rendering fails the limit of 1.5
        // instead of passing with a share of 0.
        return ink > 0 ? double(grey) / ink : 99.0;
    };
    const double edges4 = edgeShare(render(*button, 0, 4).image);
    EXPECT_LT(edges4, 1.5);

    // The mask: greys only, the face and the text light on black.
    Rendering mask = render(*button, 0, 1, true);
    skintest::saveScreenshot(mask.image, "render_skin_button_mask.png");
    int lit = 0;
    for (int y = 0; y < mask.image.GetHeight(); ++y) {
        for (int x = 0; x < mask.image.GetWidth(); ++x) {
            const int r = mask.image.GetRed(x, y), g = mask.image.GetGreen(x, y),
                      b = mask.image.GetBlue(x, y);
            EXPECT_TRUE(std::abs(r - g) <= 1 && std::abs(g - b) <= 1) << x << "," << y;
            lit += r > 200 ? 1 : 0;
            // Leaves at the first pixel whose red and green differ too far, so a coloured mask
            // doesn't report a failure for thousands of pixels.
            if (std::abs(r - g) > 1) {
                return;
            }
        }
    }
    // An all-black mask would pass the grey check as well, so some light pixels are demanded too.
    EXPECT_GT(lit, 100);
}
