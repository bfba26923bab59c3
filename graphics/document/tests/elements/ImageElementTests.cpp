// The picture element: scale margins, mirroring, rotation and grey through
// the drawing layer, its render cache and its XML.

#include "ElementTestSupport.h"

#include "graphics/GraphicImage.h"
#include "graphics/SkinManager.h"
#include "graphics/XmlValues.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cstring>

using namespace graphics;
using namespace elementtest;
using rendertest::near;
using rendertest::pixel;

namespace {

const wxColour kRed(220, 30, 30), kBlue(30, 30, 220), kGreen(30, 200, 30);

// 40 x 40: a red frame 8 pixels wide around blue.
wxBitmap framedPicture()
{
    return picture(40, 40,
                   [](int x, int y) { return (x < 8 || y < 8 || x >= 32 || y >= 32) ? kRed : kBlue; });
}

// Red on the left half, green on the right.
wxBitmap halvesPicture(int w, int h, int split)
{
    return picture(w, h, [split](int x, int) { return x < split ? kRed : kGreen; });
}

orvo::P<CGraphicImage> image(const CDoubleRect& rect, const wxBitmap& bitmap)
{
    return orvo::P<CGraphicImage>(new CGraphicImage(rect, bitmap), orvo::takeOver);
}

void setUpArt()
{
    CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
}

} // namespace

TEST(ImageElement, MarginsMirrorRotationAndGreyOnOnePage)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    // Lower than the picture, so that the margins apply.
    auto framed = image(CDoubleRect(10, 10, 160, 30), framedPicture());
    framed->setScaleMargins(CScaleMargins(8, 8, 8, 8));
    auto mirrored = image(CDoubleRect(200, 10, 100, 80), halvesPicture(40, 40, 20));
    mirrored->setAttributeFlag(CGraphicBase::kSwitchMirrorY, true);
    auto rotated = image(CDoubleRect(40, 140, 120, 60), halvesPicture(40, 40, 20));
    rotated->setRotation(30);
    auto grey = image(CDoubleRect(200, 130, 100, 80), framedPicture());
    grey->setColoured(false);
    for (auto* e : {framed.get(), mirrored.get(), rotated.get(), grey.get()}) {
        doc->addElement(orvo::P<CGraphicElement>(e));
    }

    const wxImage page = paintOnWhite(320, 240, *doc, 0);
    rendertest::saveScreenshot(page, "elements_image_page.png");

    // Margins stay 8 pixels wide while the middle stretches.
    EXPECT_TRUE(near(pixel(page, 14, 25), kRed, 12));
    EXPECT_TRUE(near(pixel(page, 22, 25), kBlue, 12));
    EXPECT_TRUE(near(pixel(page, 150, 25), kBlue, 12));
    EXPECT_TRUE(near(pixel(page, 166, 25), kRed, 12));
    EXPECT_TRUE(near(pixel(page, 90, 14), kRed, 12));
    EXPECT_TRUE(near(pixel(page, 90, 36), kRed, 12));
    // Mirrored left to right: green now on the left.
    EXPECT_TRUE(near(pixel(page, 215, 50), kGreen, 12));
    EXPECT_TRUE(near(pixel(page, 285, 50), kRed, 12));
    // Turned 30 degrees about its centre (100, 170): the unrotated corners
    // stay white, a point on the turned axis is coloured.
    EXPECT_TRUE(near(pixel(page, 42, 142), *wxWHITE, 0));
    EXPECT_TRUE(near(pixel(page, 158, 198), *wxWHITE, 0));
    const double a = 30 * M_PI / 180;
    EXPECT_TRUE(near(pixel(page, int(100 + 45 * std::cos(a)), int(170 + 45 * std::sin(a))), kGreen, 20));
    EXPECT_TRUE(near(pixel(page, int(100 - 45 * std::cos(a)), int(170 - 45 * std::sin(a))), kRed, 20));
    // Grey: equal channels, the frame brighter than the blue middle would be.
    for (const wxPoint p : {wxPoint(204, 170), wxPoint(250, 170)}) {
        const wxColour c = pixel(page, p.x, p.y);
        EXPECT_NEAR(c.Red(), c.Green(), 1) << p.x;
        EXPECT_NEAR(c.Green(), c.Blue(), 1) << p.x;
    }
    const int frameGrey = int(0.299 * kRed.Red() + 0.587 * kRed.Green() + 0.114 * kRed.Blue());
    EXPECT_NEAR(pixel(page, 204, 170).Red(), frameGrey, 3);
}

TEST(ImageElement, RenderCacheIsPerContainerAndSize)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicDocument> first = CGraphicDocument::create();
    orvo::P<CGraphicDocument> second = CGraphicDocument::create();
    auto picture = image(CDoubleRect(0, 0, 50, 30), halvesPicture(20, 20, 10));
    first->addElement(orvo::P<CGraphicElement>(picture.get()));

    paintOnWhite(60, 40, *first, 0);
    EXPECT_EQ(picture->getRenderCount(), 1u);
    paintOnWhite(60, 40, *first, 0);
    EXPECT_EQ(picture->getRenderCount(), 1u);
    // The same element painted for another container keeps a rendering of
    // its own; another quality flag too.
    {
        wxBitmap target(60, 40, 24);
        wxMemoryDC dc(target);
        CPaintContext context(&dc, second.get());
        context.matrix.setIdentity();
        context.unitMode = 2;
        context.quality = true;
        picture->paint(context);
        EXPECT_EQ(picture->getRenderCount(), 2u);
        context.quality = false;
        picture->paint(context);
        EXPECT_EQ(picture->getRenderCount(), 3u);
        dc.SelectObject(wxNullBitmap);
    }
    // A change of look drops every rendering.
    picture->setAttributeFlag(CGraphicBase::kSwitchMirrorX, true);
    EXPECT_EQ(picture->getRenderCount(), 0u);
}

TEST(ImageElement, ATurnReusesTheRenderingAndPaintsWhatANewElementDoes)
{
    REQUIRE_DISPLAY();
    // One element painted, turned and painted again, against a new element
    // at each rotation; a change of colour after a turn is not hidden by the
    // rendering kept from before it.
    orvo::P<CGraphicDocument> turned = CGraphicDocument::create();
    auto picture = image(CDoubleRect(20, 20, 90, 60), halvesPicture(300, 200, 150));
    picture->setScaleMargins(CScaleMargins());
    turned->addElement(orvo::P<CGraphicElement>(picture.get()));
    paintOnWhite(130, 100, *turned, 0);
    const auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() &&
               std::memcmp(a.GetData(), b.GetData(), std::size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
    };
    for (const double degrees : {30.0, 90.0, 0.0, 200.0}) {
        picture->setRotation(degrees);
        EXPECT_EQ(picture->getRenderCount(), 0u) << "the cache itself is emptied";
        orvo::P<CGraphicDocument> single = CGraphicDocument::create();
        auto fresh = image(CDoubleRect(20, 20, 90, 60), halvesPicture(300, 200, 150));
        fresh->setRotation(degrees);
        single->addElement(orvo::P<CGraphicElement>(fresh.get()));
        EXPECT_TRUE(same(paintOnWhite(130, 100, *turned, 0), paintOnWhite(130, 100, *single, 0))) << degrees;
    }
    picture->setRotation(45);
    picture->setColoured(false);
    const wxImage grey = paintOnWhite(130, 100, *turned, 0);
    const wxColour middle = pixel(grey, 50, 50);
    EXPECT_EQ(middle.Red(), middle.Green());
    EXPECT_EQ(middle.Green(), middle.Blue());
}

TEST(ImageElement, SmallPictureWithMarginsIsSimplyStretched)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    // 10 x 10 with a 2-pixel red left border: stretched ten times the red
    // reaches x = 20; drawn with its margins it would end at x = 2.
    auto small = image(CDoubleRect(0, 0, 100, 100), halvesPicture(10, 10, 2));
    small->setScaleMargins(CScaleMargins(2, 2, 2, 2));
    doc->addElement(orvo::P<CGraphicElement>(small.get()));
    const wxImage page = paintOnWhite(100, 100, *doc, 0);
    EXPECT_TRUE(near(pixel(page, 10, 50), kRed, 16));
    EXPECT_TRUE(near(pixel(page, 60, 50), kGreen, 16));
    EXPECT_EQ(small->getRenderCount(), 0u);
}

TEST(ImageElement, UnderOnePixelPaintsNothing)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    auto tiny = image(CDoubleRect(5, 5, 0.4, 30), halvesPicture(10, 10, 5));
    doc->addElement(orvo::P<CGraphicElement>(tiny.get()));
    const wxImage page = paintOnWhite(20, 40, *doc, 0);
    EXPECT_EQ(find(page, wxRect(0, 0, 20, 40), isNotWhite).count, 0);
    EXPECT_EQ(tiny->getRenderCount(), 0u);
}

TEST(ImageElement, PlaceholderOnlyInTheEditorModes)
{
    REQUIRE_DISPLAY();
    setUpArt();
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    auto empty = CGraphicImage::create();
    empty->setCenter(60, 40);
    empty->setSize(100, 60);
    doc->addElement(empty);
    EXPECT_EQ(find(paintOnWhite(120, 80, *doc, 0), wxRect(0, 0, 120, 80), isNotWhite).count, 0);
    for (int mode : {1, 2}) {
        const wxImage page = paintOnWhite(120, 80, *doc, mode);
        // The outline in editor colour 0 and the art and caption inside.
        EXPECT_TRUE(near(pixel(page, 60, 10), CSkinManager::getColour(0), 2)) << mode;
        EXPECT_GT(find(page, wxRect(20, 20, 80, 40), isDark).count, 20) << mode;
        if (mode == 1) {
            rendertest::saveScreenshot(page, "elements_image_placeholder.png");
        }
    }
}

TEST(ImageElement, XmlWritesNoScaleOnlyWhenSetAndKeepsThePicture)
{
    REQUIRE_DISPLAY();
    for (bool noScale : {false, true}) {
        orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
        auto picture = image(CDoubleRect(1, 2, 30, 40), halvesPicture(6, 4, 3));
        picture->setNoScale(noScale);
        picture->setScaleMargins(CScaleMargins(1, 2, 3, 4));
        picture->setFileName(wxFileName("/pictures/holiday.png"));
        doc->addElement(orvo::P<CGraphicElement>(picture.get()));
        wxXmlNode* written = nullptr;
        orvo::P<CGraphicDocument> back = roundTrip(*doc, &written);
        wxXmlNode* node = findXmlChild(written, "image");
        ASSERT_TRUE(node);
        EXPECT_EQ(node->HasAttribute("noscale"), noScale);
        ASSERT_EQ(back->getElementCount(), 1);
        auto* read = dynamic_cast<CGraphicImage*>(back->getElement(0).get());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->isNoScale(), noScale);
        EXPECT_DOUBLE_EQ(read->getScaleMargins().bottom, 4);
        EXPECT_EQ(node->GetAttribute("filename"), "/pictures/holiday.png");
        ASSERT_TRUE(read->getBitmap());
        EXPECT_EQ(read->getBitmap()->GetSize(), wxSize(6, 4));
        EXPECT_TRUE(near(pixel(read->getBitmap()->ConvertToImage(), 5, 1), kGreen, 8));
    }
}

TEST(ImageElement, TransparencyTestSeesThePicturesAlpha)
{
    REQUIRE_DISPLAY();
    // Transparent on the left half, opaque on the right.
    auto half = image(CDoubleRect(0, 0, 40, 20),
                      picture(40, 20, [](int x, int) { return x < 20 ? wxColour(0, 0, 0, 0) : kBlue; }));
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->addElement(orvo::P<CGraphicElement>(half.get()));
    CPaintContext context(nullptr, doc.get());
    context.matrix.setIdentity();
    context.unitMode = 2;
    EXPECT_TRUE(half->isTransparentAt(10, 10, context));
    EXPECT_FALSE(half->isTransparentAt(30, 10, context));
}
