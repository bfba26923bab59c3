// The effect graphics context in mask mode on a graphics DC over a bitmap,
// checked by pixels.

#include "RenderTestSupport.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"

#include <gtest/gtest.h>

#include <cairo.h>

using namespace graphics;
using rendertest::near;
using rendertest::pixel;

namespace {

// The gradient test lays its axis over exactly this width, so pixel 32 sits at the middle of the
// ramp.
constexpr int kSize = 64;

// The tests read brightness against a black ground, so white painted at alpha a shows up as grey
// a. Opaque grey a would look the same, which means the pixel checks accept either way of
// producing it.
wxBitmap blackBitmap()
{
    wxBitmap bitmap(kSize, kSize, 24);
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxBLACK_BRUSH);
    memory.Clear();
    return bitmap;
}

// Draws through a wrapper made on a graphics effect DC over a black bitmap.
template <class Draw> wxImage drawMasked(bool maskMode, Draw draw)
{
    wxBitmap bitmap = blackBitmap();
    {
        // The inner block ends the life of the context and the DC before the bitmap is converted,
        // so the image is read with nothing still drawing on it.
        TEffectDC<wxGCDC, wxBitmap&> dc(bitmap);
        // The mode has to be set before create, because the wrapper takes it over at that moment
        // and ignores later changes on the DC.
        dc.setMaskMode(maskMode);
        orvo::P<TEffectGraphicsContext> context = TEffectGraphicsContext::create(dc);
        EXPECT_EQ(context->isMaskMode(), maskMode);
        draw(*context, dc);
        // Flush hands pending cairo output to the surface before the context goes away.
        context->getGraphicsContext()->Flush();
    }
    return bitmap.ConvertToImage();
}

} // namespace

// In mask mode the colour's red, green and blue are dropped and its alpha becomes the brightness.
// The fills (200, 10, 10) with alphas 255, 0 and 64 must read as 255, 0 and 64, and the blue pen
// with alpha 128 as 128.
TEST(EffectGraphicsContext, MaskModeBrushesBecomeTheGreyOfTheirAlpha)
{
    REQUIRE_DISPLAY();
    const wxImage image = drawMasked(true, [](TEffectGraphicsContext& gc, CEffectDC&) {
        gc.getGraphicsContext()->SetPen(wxNullPen);
        const unsigned char alphas[] = {255, 0, 64};
        for (int i = 0; i < 3; ++i) {
            gc.setBrush(wxBrush(wxColour(200, 10, 10, alphas[i])));
            // The squares start at x = 4, 24 and 44, so the samples at x = 12, 32 and 52 hit their
            // middles.
            gc.drawRectangle(4 + 20 * i, 4, 16, 16);
        }
        gc.setPen(wxPen(wxColour(0, 0, 255, 128), 4));
        // A pen 4 wide centred on y = 40 covers 38 to 42, so row 40 is fully covered and shows no
        // antialiased blend.
        gc.getGraphicsContext()->StrokeLine(0, 40, kSize, 40);
    });
    EXPECT_TRUE(near(pixel(image, 12, 12), wxColour(255, 255, 255)));
    EXPECT_TRUE(near(pixel(image, 32, 12), wxColour(0, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 52, 12), wxColour(64, 64, 64), 1));
    EXPECT_TRUE(near(pixel(image, 32, 40), wxColour(128, 128, 128), 1));
}

TEST(EffectGraphicsContext, OutsideMaskModeColoursPassUnchangedAndRedStaysRed)
{
    REQUIRE_DISPLAY();
    const wxImage image = drawMasked(false, [](TEffectGraphicsContext& gc, CEffectDC& dc) {
        // Greyscale of the DC does not reach the wrapper.
        dc.setGreyscale(true);
        gc.getGraphicsContext()->SetPen(wxNullPen);
        gc.setBrush(wxBrush(wxColour(255, 0, 0)));
        gc.drawRectangle(4, 4, 16, 16);
        wxImage red(8, 8);
        red.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
        // The 8 pixel bitmap is stretched to 16, and the sample at (38, 38) is its centre, away
        // from edges that scaling may blend. Pure red also exposes swapped red and blue channels.
        gc.DrawBitmap(wxBitmap(red), 30, 30, 16, 16);
    });
    EXPECT_TRUE(near(pixel(image, 12, 12), wxColour(255, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 38, 38), wxColour(255, 0, 0)));
}

// The end colours differ in hue and in alpha, but the ramp has to follow alpha alone: 255 at the
// left, 0 at the right.
TEST(EffectGraphicsContext, MaskModeGradientRunsBetweenTheAlphaGreys)
{
    REQUIRE_DISPLAY();
    const wxImage image = drawMasked(true, [](TEffectGraphicsContext& gc, CEffectDC&) {
        wxGraphicsContext* context = gc.getGraphicsContext();
        context->SetPen(wxNullPen);
        context->SetBrush(
            gc.createLinearGradientBrush(0, 0, kSize, 0, wxColour(255, 0, 0, 255), wxColour(0, 0, 255, 0)));
        context->DrawRectangle(0, 0, kSize, kSize);
    });
    // The tolerance of 4 covers sampling at pixel centres. Pixel 0 lies at 0.5 / 64 of the axis
    // and gives about 253, pixel 32 about 125.5 and the last pixel about 2.
    EXPECT_TRUE(near(pixel(image, 0, 32), wxColour(255, 255, 255), 4));
    EXPECT_TRUE(near(pixel(image, 32, 32), wxColour(128, 128, 128), 4));
    EXPECT_TRUE(near(pixel(image, kSize - 1, 32), wxColour(0, 0, 0), 4));
    // No colour of either end survives.
    EXPECT_EQ(pixel(image, 16, 32).Red(), pixel(image, 16, 32).Blue());
}

TEST(EffectGraphicsContext, MaskModeBitmaps)
{
    REQUIRE_DISPLAY();
    wxImage alpha(8, 8);
    alpha.SetRGB(wxRect(0, 0, 8, 8), 10, 200, 10);
    alpha.SetAlpha();
    std::fill(alpha.GetAlpha(), alpha.GetAlpha() + 64, 128);
    wxImage masked(8, 8);
    // The left four columns carry the mask colour and must stay unpainted. Stretched to 16 pixels
    // at x = 30 they cover 30 to 37, and the kept half covers 38 to 45, hence the samples at 33
    // and 42.
    masked.SetRGB(wxRect(0, 0, 4, 8), 255, 0, 255);
    masked.SetRGB(wxRect(4, 0, 4, 8), 10, 200, 10);
    masked.SetMaskColour(255, 0, 255);
    wxImage plain(8, 8);
    plain.SetRGB(wxRect(0, 0, 8, 8), 10, 200, 10);

    wxGraphicsContext* raw = nullptr;
    const wxImage image = drawMasked(true, [&](TEffectGraphicsContext& gc, CEffectDC&) {
        raw = gc.getGraphicsContext();
        // Depth 32 keeps the alpha channel when the image becomes a bitmap.
        gc.DrawBitmap(wxBitmap(alpha, 32), 4, 4, 16, 16);
        gc.DrawBitmap(wxBitmap(masked), 30, 4, 16, 16);
        gc.DrawBitmap(wxBitmap(plain), 20, 40, 20, 20);
        // White pen and brush stay selected: an unselected rectangle is white.
        raw->DrawRectangle(50, 50, 8, 8);
    });
    // White at alpha 128 over black.
    EXPECT_TRUE(near(pixel(image, 12, 12), wxColour(128, 128, 128), 2));
    EXPECT_TRUE(near(pixel(image, 33, 12), wxColour(0, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 42, 12), wxColour(255, 255, 255)));
    // The plain bitmap covers (x - 1, y - 1, w, h).
    EXPECT_TRUE(near(pixel(image, 19, 39), wxColour(255, 255, 255), 2));
    // With the shift by one, the last covered pixel is 19 + 20 - 1 = 38 across and 39 + 20 - 1 =
    // 58 down, and (41, 61) is outside.
    EXPECT_TRUE(near(pixel(image, 38, 58), wxColour(255, 255, 255), 2));
    EXPECT_TRUE(near(pixel(image, 41, 61), wxColour(0, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 54, 54), wxColour(255, 255, 255)));
}

TEST(EffectGraphicsContext, MaskModeIsFixedAtCreationAndStateCallsForward)
{
    REQUIRE_DISPLAY();
    wxBitmap bitmap = blackBitmap();
    {
        TEffectDC<wxGCDC, wxBitmap&> dc(bitmap);
        orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
        // The switch comes after create, so the wrapper must keep reporting and painting in its
        // original mode. The red pixels at the end confirm that for painting.
        dc.setMaskMode(true);
        EXPECT_FALSE(gc->isMaskMode());
        // A fatal check, since the pointer is handed to cairo on the next line.
        ASSERT_NE(gc->getNativeContext(), nullptr);
        EXPECT_NE(cairo_status(static_cast<cairo_t*>(gc->getNativeContext())), CAIRO_STATUS_NULL_POINTER);

        gc->pushState();
        wxGraphicsMatrix m = gc->createMatrix(1, 0, 0, 1, 0, 0);
        m.Concat(gc->getTransform());
        m.Translate(10, 0);
        gc->setTransform(m);
        // The clip is given in the translated coordinates, so it covers 10 to 20 on the bitmap.
        // The rectangle, 10 to 40 after translation, is therefore visible only from 10 to 20.
        // Clipping before setTransform would cut at 0 to 10 instead.
        gc->clip(0, 0, 10, kSize);
        gc->getGraphicsContext()->SetPen(wxNullPen);
        gc->setBrush(wxBrush(wxColour(255, 0, 0)));
        gc->drawRectangle(0, 0, 30, 10);
        // Restores the untranslated matrix and lifts the clip, without which the rounded rectangle
        // at x = 40 would be cut away. The red brush set in between still fills it, as the sample
        // at (50, 50) shows.
        gc->popState();
        gc->resetClip();
        gc->drawEllipse(0, 40, 10, 10);
        gc->drawRoundedRectangle(40, 40, 20, 20, 3);
        gc->getGraphicsContext()->Flush();
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 5, 5), wxColour(0, 0, 0))) << "translated by 10";
    EXPECT_TRUE(near(pixel(image, 15, 5), wxColour(255, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 25, 5), wxColour(0, 0, 0))) << "clipped at 20";
    EXPECT_TRUE(near(pixel(image, 50, 50), wxColour(255, 0, 0)));
}
