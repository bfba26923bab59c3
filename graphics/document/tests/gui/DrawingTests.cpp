// The operations of the model that draw: the pixel-exact transparency test
// with hit testing, and the drawing and menu helpers. Needs a display.

#include "../TestKinds.h"

#include "graphics/GraphicsFunctions.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include <cmath>
#include <cstring>

#include <clocale>
#include <cstdlib>

using namespace graphics;
using testkinds::CTestBox;

namespace {

// Exercises the drawing side of the model on bitmaps in memory: alpha-based hit testing, text and
// gradient drawing, alpha masks, pens, and the menu, toolbar and key helpers. Most tests draw on a
// white bitmap, turn it into an image and check single pixels or compare whole buffers. The flag
// declared here is shared by all of them: main sets it once the toolkit has started, and a test
// that finds it false skips itself. It must therefore be set before the tests run.
bool wxReady = false;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in the test body,
// before the first wx object is made. In a helper it would leave only the helper, and the test
// would go on.
#define REQUIRE_DISPLAY()                                                                                    \
    if (!wxReady) {                                                                                          \
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";                                              \
    }

// Here x and y are the centre. The alpha is a plain field, so changing it later doesn't by itself
// discard a mask the box has already rendered.
orvo::P<CTestBox> box(double x, double y, double w, double h, int alpha)
{
    auto b = CTestBox::create();
    b->setCenter(x, y);
    b->setSize(w, h);
    b->alpha = alpha;
    return b;
}

// There is no device context, and the identity matrix makes one document unit one pixel, so tests
// can give pixel positions directly.
CPaintContext identityContext(CGraphicContainer* container)
{
    CPaintContext context(nullptr, container);
    context.matrix.setIdentity();
    return context;
}

// Draws on a white 24-bit bitmap and hands back the picture.
template <class Draw> wxImage drawOnWhite(int w, int h, Draw draw)
{
    wxBitmap bitmap(w, h, 24);
    {
        // The inner block ends the memory DC, and the bitmap is deselected first, so that the
        // drawing is finished and the bitmap free before it is converted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
        dc.SelectObject(wxNullBitmap);
    }
    return bitmap.ConvertToImage();
}

// The comparison is exact: a single antialiased pixel one step off 255 counts as drawn.
bool isWhite(const wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(Transparency, AlphaNineIsTransparentTenIsNot)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    CPaintContext context = identityContext(doc.get());
    struct Case {
        int alpha;
        bool transparent;
    } cases[] = {{9, true}, {10, false}, {255, false}, {0, true}};
    for (const Case& c : cases) {
        auto b = box(50, 50, 40, 20, c.alpha);
        EXPECT_EQ(b->isTransparentAt(50, 50, context), c.transparent) << c.alpha;
        // The box covers x 30 to 70 and y 40 to 60, so (31, 41) is just inside its top left
        // corner. The answer has to hold up to the edge, not only at the centre.
        EXPECT_EQ(b->isTransparentAt(31, 41, context), c.transparent) << c.alpha;
        EXPECT_TRUE(b->isTransparentAt(10, 10, context)) << c.alpha; // outside the area
    }
}

TEST(Transparency, RenderedOnceWhileTheAreaStays)
{
    REQUIRE_DISPLAY();
    auto b = box(20, 20, 10, 10, 255);
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    CPaintContext context = identityContext(doc.get());
    EXPECT_FALSE(b->isTransparentAt(20, 20, context));
    // A second point in the same area is answered from the mask already rendered, so the paint
    // count stays at 1.
    EXPECT_FALSE(b->isTransparentAt(22, 18, context));
    EXPECT_EQ(b->paintCount, 1);
    // Doubling the scale changes the area in pixels, and the old mask no longer fits: a second
    // rendering follows.
    context.matrix = CTransformMatrix::scaling(2, 2);
    EXPECT_FALSE(b->isTransparentAt(20, 20, context));
    EXPECT_EQ(b->paintCount, 2);
    // With box and matrix unchanged, dropping the mask is what forces the third rendering.
    b->dropAlphaMask();
    EXPECT_FALSE(b->isTransparentAt(20, 20, context));
    EXPECT_EQ(b->paintCount, 3);
}

TEST(Transparency, HitTestPassesOverTransparentPixels)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    auto below = box(50, 50, 60, 60, 255);
    // The small box covers 40 to 60 on both axes and lies over the large one, which covers 20 to
    // 80, because it is added later.
    auto clear = box(50, 50, 20, 20, 0);
    clear->addTag("transparent-hit");
    doc->addElement(below);
    doc->addElement(clear);
    CPaintContext context = identityContext(doc.get());
    EXPECT_EQ(doc->hitTest(50, 50, context, 0x01), below);
    clear->alpha = 255;
    // The mask from the first hit test still says transparent. Without dropping it the new alpha
    // would not be seen, and the hit would still go to the box below.
    clear->dropAlphaMask();
    EXPECT_EQ(doc->hitTest(50, 50, context, 0x01), clear);
    // (25, 25) lies inside the large box but outside the small one, so the now opaque upper box
    // makes no difference.
    EXPECT_EQ(doc->hitTest(25, 25, context, 0x01), below);
}

TEST(Drawing, TextInRectNeedsRoom)
{
    REQUIRE_DISPLAY();
    wxBitmap probe(10, 10, 24);
    wxMemoryDC measure(probe);
    // The same font is set here and in the drawing below; otherwise the measured extent would say
    // nothing about the text drawn.
    measure.SetFont(wxFont(wxFontInfo(10)));
    wxSize extent = measure.GetTextExtent("Wide text");
    measure.SelectObject(wxNullBitmap);

    auto draw = [&](int w, int h, int alignment) {
        return drawOnWhite(200, 60, [&](wxDC& dc) {
            dc.SetFont(wxFont(wxFontInfo(10)));
            dc.SetTextForeground(*wxBLACK);
            drawTextInRect(dc, "Wide text", wxRect(0, 0, w, h), alignment);
        });
    };
    // A rectangle exactly as wide as the text, and in the next check exactly as high, is too
    // small, and nothing at all is drawn. Only with room to spare both ways does the text appear.
    EXPECT_TRUE(isWhite(draw(extent.x, 60, 0)));
    EXPECT_TRUE(isWhite(draw(extent.x + 20, extent.y, 0)));
    EXPECT_FALSE(isWhite(draw(extent.x + 20, 60, 0)));

    // Right alignment leaves the left part of a wide rectangle empty.
    wxImage right = draw(200, 60, wxALIGN_RIGHT);
    // The strip ends one pixel before the place where right-aligned text should begin, which
    // leaves a little slack for the glyphs.
    EXPECT_TRUE(isWhite(right.GetSubImage(wxRect(0, 0, 200 - extent.x - 1, 60))));
    // An empty picture would pass the check above as well, so this one proves that the text was
    // drawn.
    EXPECT_FALSE(isWhite(right));
}

TEST(Drawing, MarkedTextBoxAndGradients)
{
    REQUIRE_DISPLAY();
    wxImage marked = drawOnWhite(120, 40, [](wxDC& dc) { drawMarkedText(dc, "Label", true, 5, 5); });
    EXPECT_LT(marked.GetRed(5, 5), 64); // the black outline's corner
    // One pixel in from the corner is already white, so the outline is one pixel wide and the box
    // is not filled dark.
    EXPECT_EQ(marked.GetRed(6, 6), 255);

    wxImage vertical = drawOnWhite(20, 100, [](wxDC& dc) {
        fillGradient(CGradient(wxColour(255, 0, 0), wxColour(0, 0, 255), 0), dc, wxRect(0, 0, 20, 100));
    });
    EXPECT_GT(vertical.GetRed(10, 1), 240);
    EXPECT_GT(vertical.GetBlue(10, 98), 240);
    wxImage none = drawOnWhite(20, 20, [](wxDC& dc) {
        // With 7 or 1 as the last gradient argument nothing is painted, so both calls can share
        // one page.
        fillGradient(CGradient(*wxRED, *wxBLUE, 7), dc, wxRect(0, 0, 20, 20));
        fillGradient(CGradient(*wxRED, *wxBLUE, 1), dc, wxRect(0, 0, 20, 20));
    });
    EXPECT_TRUE(isWhite(none));
    wxImage split = drawOnWhite(20, 100, [](wxDC& dc) {
        // Both ends have the same grey, so any difference between top and bottom comes from the
        // scaling and not from the colours.
        fillGradient(CGradient(wxColour(100, 100, 100), wxColour(100, 100, 100), 2), dc,
                     wxRect(0, 0, 20, 100));
    });
    EXPECT_NEAR(split.GetRed(10, 0), 120, 3); // start scaled by 1.2 at the top
    EXPECT_NEAR(split.GetRed(10, 99), 80, 3); // end scaled by 0.8 at the bottom
}

TEST(Drawing, AlphaHelpersAndPens)
{
    REQUIRE_DISPLAY();
    wxImage colour(4, 4);
    colour.SetRGB(wxRect(0, 0, 4, 4), 10, 20, 30);
    wxImage mask(4, 4);
    // The whole mask gets red 200, then its two left columns 50. With a maximum of 120 the left
    // pixels keep 50 and the right ones are cut from 200 to 120. Green and blue are 0 throughout,
    // which shows that red alone supplies the alpha.
    mask.SetRGB(wxRect(0, 0, 4, 4), 200, 0, 0);
    mask.SetRGB(wxRect(0, 0, 2, 4), 50, 0, 0);
    wxImage masked = applyAlphaMask(wxBitmap(colour), wxBitmap(mask), 120).ConvertToImage();
    ASSERT_TRUE(masked.HasAlpha());
    EXPECT_EQ(masked.GetAlpha(0, 0), 50);
    EXPECT_EQ(masked.GetAlpha(3, 0), 120);
    EXPECT_EQ(masked.GetRed(3, 3), 10);

    wxImage withAlpha = colour.Copy();
    withAlpha.InitAlpha();
    withAlpha.SetAlpha(1, 1, 33);
    wxImage copied = copyAlphaChannel(wxBitmap(colour), wxBitmap(withAlpha, 32)).ConvertToImage();
    EXPECT_EQ(copied.GetAlpha(1, 1), 33);
    // A source without an alpha channel gives a fully opaque result.
    EXPECT_EQ(copyAlphaChannel(wxBitmap(colour), wxBitmap(colour)).ConvertToImage().GetAlpha(0, 0), 255);

    wxBitmap target(4, 4, 24);
    wxMemoryDC dc(target);
    wxPen pen(*wxRED, 3, wxPENSTYLE_DOT);
    // A scale this close to zero leaves the width at 3 instead of shrinking the pen away.
    EXPECT_EQ(scalePen(dc, pen, 0.00001).GetWidth(), 3);
    wxPen scaled = scalePen(dc, pen, 2.0);
    // The factor is 1 / 25.4, so the scale is taken as millimetres and turned into pixels. At 96
    // pixels per inch, 2.0 gives 7.56, rounded to 8. The pen's own width of 3 does not enter into
    // it.
    EXPECT_EQ(scaled.GetWidth(), int(std::floor(2.0 * dc.GetPPI().x * 0.03937007874015748 + 0.5)));
    EXPECT_EQ(scaled.GetStyle(), wxPENSTYLE_DOT);
    dc.SelectObject(wxNullBitmap);
    wxFont font(wxFontInfo(11).FaceName("DejaVu Sans"));
    EXPECT_EQ(copyFont(font).GetPointSize(), 11);
}

// The alpha mask as it was first written, one pixel at a time through wx.
wxBitmap perPixelAlphaMask(const wxBitmap& bitmap, const wxBitmap& mask, unsigned char maximum)
{
    // Serves as the reference for applyAlphaMask: slow, but plain enough to check by eye. Any
    // change to the rule must be made in both places, or the comparison test fails.
    wxImage image = bitmap.ConvertToImage();
    // No mask bitmap: what the failed size checks answered (-1), quietly.
    const wxImage maskImage = mask.IsOk() ? mask.ConvertToImage() : wxImage();
    // With -1 no x or y is below the size, so a missing mask counts as red 0 everywhere and the
    // picture becomes fully transparent.
    const int maskWidth = maskImage.IsOk() ? maskImage.GetWidth() : -1;
    const int maskHeight = maskImage.IsOk() ? maskImage.GetHeight() : -1;
    if (!image.HasAlpha()) {
        // The initial alpha values don't matter, since the loop overwrites each of them.
        image.InitAlpha();
    }
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Pixels beyond the mask's right or lower edge get alpha 0; the mask is neither
            // stretched nor repeated.
            unsigned char red = (x < maskWidth && y < maskHeight) ? maskImage.GetRed(x, y) : 0;
            image.SetAlpha(x, y, std::min(red, maximum));
        }
    }
    return wxBitmap(image, 32);
}

wxImage patterned(int w, int h, int seed)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The casts keep the low eight bits, so the values wrap: x = 40, y = 0 and seed 3 give
            // 283, stored as 27. Different seeds keep picture and mask from being equal by
            // accident.
            image.SetRGB(x, y, (unsigned char)(x * 7 + y * 13 + seed), (unsigned char)(x * y + seed),
                         (unsigned char)(255 - x - seed));
        }
    }
    return image;
}

// The fatal checks leave only this function, so the calling test goes on to its next case. Sizes
// and alpha presence are compared first because the memory comparisons read both buffers at the
// length taken from the first image.
void expectSameImage(const wxImage& a, const wxImage& b)
{
    ASSERT_TRUE(a.IsOk() && b.IsOk());
    ASSERT_EQ(a.GetSize(), b.GetSize());
    ASSERT_EQ(a.HasAlpha(), b.HasAlpha());
    ASSERT_EQ(a.HasMask(), b.HasMask());
    const std::size_t pixels = std::size_t(a.GetWidth()) * std::size_t(a.GetHeight());
    EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), pixels * 3));
    if (a.HasAlpha()) {
        EXPECT_EQ(0, std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels));
    }
}

TEST(Drawing, AlphaMaskMatchesThePerPixelForm)
{
    REQUIRE_DISPLAY();
    enum Kind { kOpaque, kAlpha, kMasked };
    struct Case {
        wxSize image;
        wxSize mask; // 0 x 0: no mask bitmap
        Kind kind;
        unsigned char maximum;
    };
    // The sizes cover a mask equal to the picture, smaller, larger, larger in one direction only,
    // and absent. A maximum of 0 must clear every pixel.
    const Case cases[] = {
        {{1, 1}, {1, 1}, kOpaque, 255},        {{7, 5}, {7, 5}, kAlpha, 255},
        {{64, 33}, {64, 33}, kOpaque, 120},    {{64, 33}, {20, 40}, kAlpha, 200},
        {{64, 33}, {80, 10}, kMasked, 255},    {{300, 17}, {3, 3}, kOpaque, 0},
        {{31, 29}, {0, 0}, kAlpha, 255},       {{31, 29}, {40, 40}, kMasked, 90},
        {{512, 288}, {512, 288}, kAlpha, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.x << "x" << c.image.y << " mask " << c.mask.x << "x"
                                        << c.mask.y << " kind " << int(c.kind) << " max " << int(c.maximum));
        wxImage picture = patterned(c.image.x, c.image.y, 3);
        if (c.kind == kAlpha) {
            picture.InitAlpha();
            for (int y = 0; y < c.image.y; ++y) {
                for (int x = 0; x < c.image.x; ++x) {
                    picture.SetAlpha(x, y, (unsigned char)(x * 11 + y));
                }
            }
        } else if (c.kind == kMasked) {
            // The mask colour is taken from the first pixel, so at least that one is masked.
            picture.SetMaskColour(picture.GetRed(0, 0), picture.GetGreen(0, 0), picture.GetBlue(0, 0));
        }
        // A depth of 32 keeps the picture's own alpha through the bitmap; the other kinds have
        // none to keep.
        const wxBitmap bitmap(picture, c.kind == kAlpha ? 32 : 24);
        const wxBitmap mask = c.mask.x > 0 ? wxBitmap(patterned(c.mask.x, c.mask.y, 40), 24) : wxBitmap();
        const wxImage fast = applyAlphaMask(bitmap, mask, c.maximum).ConvertToImage();
        expectSameImage(fast, perPixelAlphaMask(bitmap, mask, c.maximum).ConvertToImage());
        // The image form is what the bitmap form converts.
        wxImage maskImage = mask.IsOk() ? mask.ConvertToImage() : wxImage();
        expectSameImage(
            wxBitmap(applyAlphaMask(bitmap.ConvertToImage(), maskImage, c.maximum), 32).ConvertToImage(),
            fast);
    }
    // A shared image keeps its alpha; the copy gets the mask's.
    wxImage shared = patterned(4, 4, 0);
    shared.InitAlpha();
    // Copying a wxImage shares its pixel data, so a write through alias without a private copy
    // would change shared too. InitAlpha filled it with 255, and that value must survive.
    const wxImage alias = shared;
    const wxImage masked = applyAlphaMask(alias, patterned(4, 4, 40), 255);
    EXPECT_EQ(shared.GetAlpha(2, 2), 255);
    // Red at (2, 2) is 14 + 26 + 40 = 80, below the maximum of 255, so it becomes the alpha
    // unchanged.
    EXPECT_EQ(masked.GetAlpha(2, 2), patterned(4, 4, 40).GetRed(2, 2));
    EXPECT_FALSE(applyAlphaMask(wxNullBitmap, wxNullBitmap, 255).IsOk());
}

TEST(Windows, MenusToolbarsAndParents)
{
    REQUIRE_DISPLAY();
    wxMenu menu;
    EXPECT_NE(appendSeparator(&menu), nullptr);
    // The menu already ends in a separator, so none is added and the answer is null.
    EXPECT_EQ(appendSeparator(&menu), nullptr);
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    wxMenuItem* open = appendMenuItem(&menu, 100, "Open", "Ctrl+O", nullptr);
    EXPECT_EQ(open->GetItemLabel(), "Open\tCtrl+O");
    EXPECT_EQ(appendMenuItemText(&menu, 101, "Plain")->GetItemLabel(), "Plain");
    EXPECT_TRUE(appendCheckMenuItem(&menu, 102, "Check", "")->IsCheckable());
    // The parent menu takes ownership of the new submenu, so nothing here deletes it.
    wxMenuItem* sub = appendSubMenu(&menu, new wxMenu, "More", nullptr);
    EXPECT_TRUE(sub->IsSubMenu());
    EXPECT_NE(appendSeparator(&menu), nullptr);
    // Six items: a separator, Open, Plain, Check, More and the closing separator. The refused one
    // is not counted.
    EXPECT_EQ(menu.GetMenuItemCount(), 6u);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "graphics");
    auto* panel = new wxPanel(frame);
    auto* inner = new wxPanel(panel);
    EXPECT_EQ(getTopLevelParent(inner), frame);
    EXPECT_EQ(getTopLevelParent(nullptr), nullptr);
    wxToolBar* toolbar = frame->CreateToolBar();
    wxBitmap icon(16, 16, 24);
    wxToolBarToolBase* tool = addToolBarTool(toolbar, 200, "Save", "Ctrl+S", icon);
    EXPECT_EQ(tool->GetLabel(), "Save\tCtrl+S");
    // The shortcut goes into the label after a tab, but the short help shows the bare name.
    EXPECT_EQ(tool->GetShortHelp(), "Save");
    EXPECT_EQ(addToolBarItem(toolbar, 201, "Load", icon)->GetShortHelp(), "Load");
    // Destroying the frame takes its panels and toolbar with it, so none of those pointers may be
    // used afterwards.
    frame->Destroy();

    // No key is held while the tests run.
    EXPECT_FALSE(isShiftKeyDown());
    EXPECT_FALSE(isAltKeyDown());
    EXPECT_FALSE(isControlKeyDown());

    // A replaced source answers for each key it is asked about; null puts the
    // toolkit's back.
    const KeyStateSource toolkit = setKeyStateSource([](int code) { return code == WXK_CONTROL; });
    EXPECT_FALSE(isAltKeyDown());
    EXPECT_TRUE(isControlKeyDown());
    EXPECT_FALSE(isShiftKeyDown());
    // The setter returns the source it replaces. The first null call hands back the lambda, hence
    // the inequality, and restores the toolkit's source; the second call below then returns that
    // one. Leaving the lambda in place would make Control look held for later callers.
    EXPECT_NE(setKeyStateSource(nullptr), toolkit);
    EXPECT_FALSE(isControlKeyDown());
    EXPECT_EQ(setKeyStateSource(nullptr), toolkit);
}

// Starts the toolkit only when DISPLAY is set and not empty. If there is no display or the start
// fails, the flag stays false and the tests that need it are skipped, not failed.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        // The application object has to be registered before wxEntryStart, which then uses it
        // instead of creating one.
        wxApp::SetInstance(new wxApp);
        if (wxEntryStart(argc, argv)) {
            // Runs the application's initialisation without entering an event loop, as the tests
            // drive everything themselves.
            wxTheApp->CallOnInit();
            wxReady = true;
        }
    }
    // Comes after the toolkit's start, because GTK may take the locale from the environment.
    // Numbers then use a decimal point whatever the user's settings are.
    std::setlocale(LC_NUMERIC, "C");
    wxInitAllImageHandlers();
    int result = RUN_ALL_TESTS();
    if (wxReady) {
        // Cleanup is done only after a successful start, and the test result was stored before it
        // so that it can still be returned.
        wxEntryCleanup();
    }
    return result;
}
