// Turned pictures: what the toolkit's own bitmap drawing shows, kept while
// the transform stays, made again when it or the picture changes, inside the
// clip.

#include "RenderTestSupport.h"

#include "graphics/TurnedPicture.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace graphics;
using rendertest::near;
using rendertest::pixel;

namespace {

constexpr int kSize = 160;

wxBitmap stripes(unsigned char seed)
{
    wxImage image(60, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            image.SetRGB(x, y, static_cast<unsigned char>(x * 4 + seed), static_cast<unsigned char>(y * 6),
                         x < 30 ? 200 : 40);
        }
    }
    return wxBitmap(image);
}

// A white page with whatever the call draws through a graphics context.
wxImage page(const std::function<void(wxGraphicsContext&)>& draw)
{
    wxBitmap target(kSize, kSize, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(dc));
        draw(*context);
    }
    return target.ConvertToImage();
}

void turn(wxGraphicsContext& context, double degrees, double dx = 0)
{
    context.Translate(80 + dx, 80);
    context.Rotate(degrees * M_PI / 180);
    context.Translate(-50, -35);
}

double psnr(const wxImage& a, const wxImage& b)
{
    double squares = 0;
    const std::size_t n = std::size_t(a.GetWidth()) * a.GetHeight() * 3;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = double(a.GetData()[i]) - b.GetData()[i];
        squares += d * d;
    }
    return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (squares / double(n)));
}

} // namespace

TEST(TurnedPicture, ShowsWhatTheToolkitDrawsAndKeepsItsPixels)
{
    REQUIRE_DISPLAY();
    const wxBitmap picture = stripes(0);
    CTurnedPicture turned;
    const wxImage expected = page([&](wxGraphicsContext& gc) {
        turn(gc, 30);
        gc.DrawBitmap(picture, 0, 0, 100, 70);
    });
    const wxImage shown = page([&](wxGraphicsContext& gc) {
        turn(gc, 30);
        turned.draw(gc, picture, 0, 0, 100, 70);
    });
    rendertest::saveScreenshot(shown, "render_turned_picture.png");
    EXPECT_GT(psnr(shown, expected), 35.0);
    // Inside, away from the edges, the same filtered pixels.
    for (const wxPoint p : {wxPoint(80, 80), wxPoint(60, 70), wxPoint(100, 95)}) {
        EXPECT_TRUE(near(pixel(shown, p.x, p.y), pixel(expected, p.x, p.y), 2)) << p.x << "," << p.y;
    }
    EXPECT_TRUE(near(pixel(shown, 2, 2), *wxWHITE));
    EXPECT_EQ(turned.getTurnCount(), 1);

    // The same transform, or one shifted by whole pixels, copies the kept
    // pixels; a new angle or a changed picture makes them again.
    const wxImage again = page([&](wxGraphicsContext& gc) {
        turn(gc, 30);
        turned.draw(gc, picture, 0, 0, 100, 70);
    });
    EXPECT_EQ(0, std::memcmp(again.GetData(), shown.GetData(), std::size_t(kSize) * kSize * 3));
    const wxImage shifted = page([&](wxGraphicsContext& gc) {
        turn(gc, 30, 7);
        turned.draw(gc, picture, 0, 0, 100, 70);
    });
    EXPECT_EQ(turned.getTurnCount(), 1);
    EXPECT_TRUE(near(pixel(shifted, 87, 80), pixel(shown, 80, 80)));
    page([&](wxGraphicsContext& gc) {
        turn(gc, 31);
        turned.draw(gc, picture, 0, 0, 100, 70);
    });
    EXPECT_EQ(turned.getTurnCount(), 2);
    const wxBitmap other = stripes(100);
    const wxImage changed = page([&](wxGraphicsContext& gc) {
        turn(gc, 31);
        turned.draw(gc, other, 0, 0, 100, 70);
    });
    EXPECT_EQ(turned.getTurnCount(), 3);
    const wxImage otherExpected = page([&](wxGraphicsContext& gc) {
        turn(gc, 31);
        gc.DrawBitmap(other, 0, 0, 100, 70);
    });
    EXPECT_TRUE(near(pixel(changed, 80, 80), pixel(otherExpected, 80, 80), 2));
}

TEST(TurnedPicture, KeepsToTheClipAndToTransparency)
{
    REQUIRE_DISPLAY();
    // Left half transparent: the page shows through it.
    wxImage halves(40, 40);
    halves.SetRGB(wxRect(0, 0, 40, 40), 0, 0, 255);
    halves.InitAlpha();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 20; ++x) {
            halves.SetAlpha(x, y, 0);
        }
    }
    const wxBitmap picture(halves, 32);
    CTurnedPicture turned;
    const wxImage shown = page([&](wxGraphicsContext& gc) {
        gc.Clip(0, 0, kSize, 100);
        gc.Translate(80, 80);
        gc.Rotate(M_PI);
        gc.Translate(-40, -40);
        turned.draw(gc, picture, 0, 0, 80, 80);
    });
    // Turned half a turn the opaque half lies left of the centre, the
    // transparent one right of it; below the clip the page stays white.
    EXPECT_TRUE(near(pixel(shown, 60, 80), wxColour(0, 0, 255), 2));
    EXPECT_TRUE(near(pixel(shown, 100, 80), *wxWHITE));
    EXPECT_TRUE(near(pixel(shown, 60, 110), *wxWHITE));
    EXPECT_TRUE(near(pixel(shown, 20, 20), *wxWHITE));
}
