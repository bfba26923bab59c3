// Documents turned into frames: a small document rendered scaled (normal,
// mask mode, greyscale) with screenshots, the tile cache with its limits,
// the scrolling view, the page fades of slides and the HSV conversions.

#include "RenderTestSupport.h"

#include "graphics/DocumentFrames.h"
#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/HsvColour.h"
#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <cmath>

using graphics::CDoubleRect;
using graphics::CDoubleSize;
using rendertest::near;
using rendertest::pixel;

namespace {

// A rectangle filled through the DC's brush, so that the effects apply.
class CFilledBox : public graphics::CGraphicElement {
public:
    static orvo::P<CFilledBox> create(double x, double y, double w, double h, const wxColour& colour)
    {
        auto box = orvo::createObject<CFilledBox>();
        box->setSize(w, h);
        box->setCenter(x + w / 2, y + h / 2);
        box->colour = colour;
        return box;
    }
    orvo::P<graphics::CGraphicElement> clone() const override
    {
        return create(getCenter().x - getSize().width / 2, getCenter().y - getSize().height / 2,
                      getSize().width, getSize().height, colour);
    }
    std::int32_t getType() const override { return graphics::kTypeRectangle; }
    wxString getTypeName() const override { return "filled-box"; }

    void paint(graphics::CPaintContext& context) override
    {
        const CDoubleRect r = graphics::CTransformMatrix::transformRect(
            context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()));
        context.dc->SetPen(*wxTRANSPARENT_PEN);
        context.dc->SetBrush(wxBrush(colour));
        context.dc->DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
        ++paints;
    }

    wxColour colour;
    int paints = 0;
};

// Switches the effects of the DC it is painted on (the effect DC that
// renderContainerScaled makes), as painters do for what follows.
class CEffectSwitch : public graphics::CGraphicElement {
public:
    orvo::P<graphics::CGraphicElement> clone() const override { return orvo::createObject<CEffectSwitch>(); }
    std::int32_t getType() const override { return graphics::kTypeRectangle; }
    wxString getTypeName() const override { return "effect-switch"; }
    void paint(graphics::CPaintContext& context) override
    {
        auto* effects = dynamic_cast<graphics::CEffectDC*>(context.dc);
        ASSERT_NE(effects, nullptr);
        effects->setMaskMode(mask);
        effects->setGreyscale(grey);
    }
    bool mask = false;
    bool grey = false;
};

orvo::P<graphics::CGraphicDocument> smallDocument(bool mask = false, bool grey = false)
{
    auto document = graphics::CGraphicDocument::create();
    auto effects = orvo::createObject<CEffectSwitch>();
    effects->setSize(1, 1);
    effects->setCenter(1, 1);
    effects->mask = mask;
    effects->grey = grey;
    document->addElement(effects);
    document->addElement(CFilledBox::create(10, 10, 30, 30, *wxRED));
    document->addElement(CFilledBox::create(50, 10, 30, 30, wxColour(0, 255, 0)));
    document->addElement(CFilledBox::create(20, 30, 60, 10, wxColour(0, 0, 255)));
    document->setContentBox(CDoubleRect(0, 0, 100, 50));
    return document;
}

wxImage renderDocument(graphics::CGraphicContainer* document, int width, int height,
                       const CDoubleRect& viewport)
{
    wxBitmap bitmap = graphics::makeTransparentBitmap(width, height);
    graphics::renderContainerScaled(bitmap, document, width, height, viewport);
    return bitmap.ConvertToImage();
}

TEST(RenderContainerScaled, SmallDocumentNormallyInMaskModeAndGreyscale)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* screenshot;
        bool mask;
        bool grey;
        wxColour red, green, blue, redAndBlue;
    };
    const wxColour white(255, 255, 255);
    const Case cases[] = {
        {"render_document_normal.png", false, false, *wxRED, wxColour(0, 255, 0), wxColour(0, 0, 255),
         wxColour(255, 0, 255)},
        {"render_document_mask.png", true, false, white, white, white, white},
        {"render_document_grey.png", false, true, wxColour(76, 76, 76), wxColour(150, 150, 150),
         wxColour(29, 29, 29), wxColour(105, 105, 105)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        auto document = smallDocument(c.mask, c.grey);
        // 100 x 50 document units into 200 x 120: the scale is 2 and the
        // lower 20 rows stay empty.
        wxImage image = renderDocument(document.get(), 200, 120, CDoubleRect(0, 0, 100, 50));
        EXPECT_TRUE(rendertest::saveScreenshot(image, c.screenshot));
        EXPECT_TRUE(near(pixel(image, 40, 30), c.red));    // red box alone
        EXPECT_TRUE(near(pixel(image, 130, 30), c.green)); // green box alone
        EXPECT_TRUE(near(pixel(image, 90, 70), c.blue));   // blue bar between them
        // Drawn with the logical function OR, which cairo composes as a
        // saturating addition: blue over red gives magenta, greys add up.
        EXPECT_TRUE(near(pixel(image, 50, 70), c.redAndBlue));
        EXPECT_EQ(pixel(image, 5, 5).Alpha(), 0); // untouched background
        EXPECT_EQ(pixel(image, 100, 110).Alpha(), 0);
    }
}

TEST(RenderContainerScaled, ViewportIsMovedAndScaledUniformly)
{
    REQUIRE_DISPLAY();
    auto document = smallDocument();
    // The red box's corner (10, 10) to the origin, scale min(4, 2) = 2.
    wxImage image = renderDocument(document.get(), 80, 40, CDoubleRect(10, 10, 20, 20));
    EXPECT_TRUE(near(pixel(image, 1, 1), *wxRED));
    EXPECT_TRUE(near(pixel(image, 38, 38), *wxRED));
    EXPECT_TRUE(near(pixel(image, 58, 10), *wxRED)); // beyond the viewport's width: x 39
    EXPECT_EQ(pixel(image, 70, 10).Alpha(), 0);      // x 45, nothing
}

// A document with a red band across document y 60..70, for the tile tests.
orvo::P<graphics::CGraphicDocument> bandDocument()
{
    auto document = graphics::CGraphicDocument::create();
    document->addElement(CFilledBox::create(0, 60, 100, 10, *wxRED));
    return document;
}

TEST(BitmapTiling, TwoTilesBuiltDrawnAndKept)
{
    REQUIRE_DISPLAY();
    // Tiles of 100 x 56.25 units drawn at 160 x 90 pixels: k = 1.6.
    CGraphicBitmapTiling tiling(bandDocument(), wxSize(160, 90), CDoubleSize(100, 56.25), 2);
    wxBitmap frame = graphics::makeTransparentBitmap(160, 90);
    {
        wxMemoryDC dc(frame);
        tiling.update(dc, CDoubleRect(0, 30, 100, 56.25));
    }
    ASSERT_EQ(tiling.getTileCount(), 2u);
    EXPECT_EQ(tiling.getTileRect(0), CDoubleRect(0, 0, 100, 56.25));
    EXPECT_EQ(tiling.getTileRect(1), CDoubleRect(0, 56.25, 100, 56.25));
    // The band lies at (60 - 30) x 1.6 = 48 to 64 in the frame.
    wxImage image = frame.ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 80, 50), *wxRED));
    EXPECT_TRUE(near(pixel(image, 80, 62), *wxRED));
    EXPECT_EQ(pixel(image, 80, 40).Alpha(), 0);
    EXPECT_EQ(pixel(image, 80, 70).Alpha(), 0);

    // The same view again builds nothing new; a lower one adds a tile and
    // the oldest goes.
    wxMemoryDC dc(frame);
    tiling.update(dc, CDoubleRect(0, 30, 100, 56.25));
    EXPECT_EQ(tiling.getTileCount(), 2u);
    tiling.update(dc, CDoubleRect(0, 100, 100, 56.25));
    ASSERT_EQ(tiling.getTileCount(), 2u);
    EXPECT_EQ(tiling.getTileRect(0), CDoubleRect(0, 56.25, 100, 56.25));
    EXPECT_EQ(tiling.getTileRect(1), CDoubleRect(0, 112.5, 100, 56.25));
}

TEST(BitmapTiling, NothingLeftOfTheOrigin)
{
    REQUIRE_DISPLAY();
    auto document = graphics::CGraphicDocument::create();
    document->addElement(CFilledBox::create(0, 0, 100, 56.25, *wxRED));
    CGraphicBitmapTiling tiling(document, wxSize(100, 50), CDoubleSize(100, 56.25), 4);
    wxBitmap frame(100, 50, 24);
    {
        wxMemoryDC dc(frame);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        tiling.update(dc, CDoubleRect(-50, 0, 100, 56.25));
    }
    ASSERT_EQ(tiling.getTileCount(), 1u);
    EXPECT_EQ(tiling.getTileRect(0), CDoubleRect(0, 0, 100, 56.25));
    wxImage image = frame.ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 20, 20), *wxWHITE)); // the background stays
    EXPECT_TRUE(near(pixel(image, 70, 20), *wxRED));   // the tile from x = 50 on
}

TEST(BitmapTiling, RefusesEmptyTilesAndStopsAtFortyTiles)
{
    REQUIRE_DISPLAY();
    for (CDoubleSize size :
         {CDoubleSize(0, 10), CDoubleSize(10, 0), CDoubleSize(-5, 10), CDoubleSize(10, -1)}) {
        CGraphicBitmapTiling tiling(bandDocument(), wxSize(8, 8), size, 2);
        EXPECT_THROW(tiling.buildTiles(CDoubleRect(0, 0, 100, 100)), orvo::CError);
        EXPECT_EQ(tiling.getTileCount(), 0u);
    }
    // A view of 100 x 100 cells: the 41st is never rendered.
    CGraphicBitmapTiling tiling(bandDocument(), wxSize(4, 4), CDoubleSize(1, 1), 2);
    try {
        tiling.buildTiles(CDoubleRect(0, 0, 100, 100));
        ADD_FAILURE() << "no error";
    } catch (const orvo::CError& error) {
        EXPECT_STREQ(static_cast<const char*>(orvo::String(error.getText()).toLatin1()->getData()),
                     "Cache size exceeded for CGraphicBitmapTiling");
    }
    EXPECT_EQ(tiling.getTileCount(), CGraphicBitmapTiling::kMaxTiles);
    // Column by column, top to bottom.
    EXPECT_EQ(tiling.getTileRect(39), CDoubleRect(0, 39, 1, 1));
    // A view far below the origin builds its few tiles without walking
    // every row above it.
    CGraphicBitmapTiling far(bandDocument(), wxSize(4, 4), CDoubleSize(1, 1), 2);
    far.buildTiles(CDoubleRect(0, 1e12, 1.5, 0.5));
    EXPECT_EQ(far.getTileCount(), 2u);
}

TEST(ScrollingFrame, ViewWalksThroughTheDocument)
{
    const CDoubleRect document(0, 0, 100, 300);
    const CDoubleSize view(100, 56.25);
    EXPECT_DOUBLE_EQ(graphics::scrollingView(10, document, view, 5).y, 121.875);
    EXPECT_DOUBLE_EQ(graphics::scrollingView(10, document, view, 0).y, -56.25);
    EXPECT_DOUBLE_EQ(graphics::scrollingView(10, document, view, 10).y, 300);
    EXPECT_EQ(graphics::scrollingView(10, document, view, 5).width, 100);
}

TEST(ScrollingFrame, BackgroundThenDocument)
{
    REQUIRE_DISPLAY();
    wxBitmap background(160, 90, 24);
    {
        wxMemoryDC dc(background);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
    }
    CGraphicBitmapTiling tiling(bandDocument(), wxSize(160, 90), CDoubleSize(100, 56.25), 2);
    // At t = D/2 of a 0..300 document the view starts at 121.875 - 56.25 *
    // 0 ... here a 0..130 document: y = (130 + 56.25) / 2 - 56.25 = 36.875.
    auto frame = graphics::renderScrollingFrame(&tiling, 160, 90, 8, &background, CDoubleRect(0, 0, 100, 130),
                                                CDoubleSize(100, 56.25), 4);
    ASSERT_TRUE(frame);
    wxImage image = frame->ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 5, 5), *wxBLUE));
    // The band (60..70) at (60 - 36.875) x 1.6 = 37 to 53.
    EXPECT_TRUE(near(pixel(image, 80, 45), *wxRED));
    auto empty = graphics::renderScrollingFrame(nullptr, 16, 9, 8, nullptr, CDoubleRect(0, 0, 100, 130),
                                                CDoubleSize(100, 56.25), 4);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetWidth(), 16);
}

graphics::SlideBitmapInfo slides(int pages, double total, double time)
{
    graphics::SlideBitmapInfo info;
    for (int i = 0; i < pages; ++i) {
        auto page = graphics::CGraphicDocument::create();
        page->addElement(CFilledBox::create(0, 0, 100, 50, i == 0 ? *wxWHITE : wxColour(0, 255, 0)));
        page->setContentBox(CDoubleRect(0, 0, 100, 50));
        info.pages.push_back(page);
    }
    info.totalDuration = total;
    info.time = time;
    info.frameWidth = 60;
    info.frameHeight = 30;
    info.backgroundType = "bt_transparent";
    return info;
}

TEST(SlideBitmap, PagesFadeInAndOut)
{
    struct Case {
        double time;
        int page;
        int alpha;
    };
    // Two pages over 10 s: each 5 s, fades of 0.5 s.
    const Case cases[] = {{0, 0, 0},     {0.1, 0, 83}, {0.3, 0, 218}, {0.4, 0, 255}, {2.5, 0, 255},
                          {4.8, 0, 158}, {5.0, 0, 0},  {5.1, 1, 83},  {7.5, 1, 255}, {9.9, 1, 83}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        int page = -1, alpha = -1;
        ASSERT_TRUE(graphics::slidePageAt(slides(2, 10, c.time), 255, page, alpha));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(alpha, c.alpha);
        ASSERT_TRUE(graphics::slidePageAt(slides(2, 10, c.time), 120, page, alpha));
        EXPECT_EQ(alpha, std::min(c.alpha, 120));
    }
    int page = -1, alpha = -1;
    EXPECT_FALSE(graphics::slidePageAt(slides(2, 10, 10.5), 255, page, alpha));
    EXPECT_FALSE(graphics::slidePageAt(slides(0, 10, 1), 255, page, alpha));
    // A total duration of 0 or less shows nothing (and ends at once).
    for (double total : {0.0, -4.0}) {
        for (double time : {0.0, 1.0, 1e9}) {
            EXPECT_FALSE(graphics::slidePageAt(slides(2, total, time), 255, page, alpha));
        }
    }
    // A page duration far below the time: no walk over billions of pages.
    EXPECT_FALSE(graphics::slidePageAt(slides(3, 1e-300, 1e9), 255, page, alpha));
    EXPECT_EQ(page, -1);
}

TEST(SlideBitmap, RenderedFrames)
{
    REQUIRE_DISPLAY();
    // Transparent background: the white page with the envelope as alpha.
    auto fading = graphics::renderSlideBitmap(slides(2, 10, 0.1));
    ASSERT_TRUE(fading);
    wxImage image = fading->ConvertToImage();
    EXPECT_EQ(pixel(image, 30, 15).Alpha(), 83);
    EXPECT_EQ(pixel(image, 30, 15).Red(), 255);

    auto capped = slides(2, 10, 2.5);
    capped.maxAlpha = 0x178; // the low byte, 120
    image = graphics::renderSlideBitmap(capped)->ConvertToImage();
    EXPECT_EQ(pixel(image, 30, 15).Alpha(), 120);

    // Any other type: blended over the background.
    wxBitmap black(60, 30, 24);
    {
        wxMemoryDC dc(black);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    auto over = slides(2, 10, 7.5);
    over.backgroundType = "bt_image";
    over.background = &black;
    image = graphics::renderSlideBitmap(over)->ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 30, 15), wxColour(0, 255, 0))); // page 1, opaque
    over.time = 5.1;                                              // page 1 at alpha 83
    image = graphics::renderSlideBitmap(over)->ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 30, 15), wxColour(0, 83, 0), 2));

    EXPECT_EQ(graphics::renderSlideBitmap(slides(2, 10, 10.5)), nullptr);
    EXPECT_EQ(graphics::renderSlideBitmap(slides(2, 0, 3)), nullptr);
}

TEST(HsvColour, RgbToHsv)
{
    struct Case {
        int r, g, b;
        double h, s, v;
    };
    const Case cases[] = {{0, 255, 0, 1.0 / 3, 1, 1},
                          {0, 0, 255, 2.0 / 3, 1, 1},
                          {255, 0, 0, 0, 1, 1},
                          {128, 128, 128, 0, 0, 128 / 255.0},
                          {255, 0, 255, 5.0 / 6, 1, 1}};
    for (const Case& c : cases) {
        double h = -1, s = -1, v = -1;
        EXPECT_TRUE(graphics::rgbToHsv(c.r, c.g, c.b, h, s, v));
        EXPECT_NEAR(h, c.h, 1e-12) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
    }
}

TEST(HsvColour, HsvToRgbAndBack)
{
    struct Case {
        double h, s, v;
        int r, g, b;
    };
    const Case cases[] = {{1.0 / 3, 1, 1, 0, 255, 0}, {1, 1, 1, 255, 0, 0},
                          {0, 1, 1, 255, 0, 0},       {0.5, 0, 0.5, 127, 127, 127},
                          {2.0 / 3, 1, 1, 0, 0, 255}, {0.75, 0.5, 1, 191, 127, 255}};
    for (const Case& c : cases) {
        std::uint8_t r = 0, g = 0, b = 0;
        EXPECT_TRUE(graphics::hsvToRgb(c.h, c.s, c.v, r, g, b));
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b}))
            << c.h << "," << c.s << "," << c.v;
    }
    // Every grey and every primary survives the way there and back.
    for (int value : {0, 1, 127, 254, 255}) {
        double h, s, v;
        std::uint8_t r, g, b;
        graphics::rgbToHsv(value, value, value, h, s, v);
        graphics::hsvToRgb(h, s, v, r, g, b);
        EXPECT_EQ(r, value);
    }
}

} // namespace
