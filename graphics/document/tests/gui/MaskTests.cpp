// Mask documents, masked painting and rendering documents into bitmaps.

#include "FigureTestSupport.h"

#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicText.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstring>

using namespace graphics;
using namespace figuretests;

namespace {

// A filled rectangle whose integral device bounds at zoom 1 are exactly rect.
orvo::P<CGraphicRectangle> block(const CDoubleRect& rect, const wxColour& colour)
{
    // The one-unit pen adds its own width to the outline, so the rectangle is made one unit
    // smaller each way. For a rect of 100 x 50 the shape is 99 x 49 and covers columns 0 to 99 and
    // rows 0 to 49, which is what the pixel probes below rely on.
    return CGraphicRectangle::create(CDoubleRect(rect.x, rect.y, rect.width - 1, rect.height - 1),
                                     wxPen(colour), wxBrush(colour));
}

// A bitmap without an alpha channel counts as opaque, so a test that expects 0 fails on it instead
// of asking wxImage for a channel that is not there. Each call converts the whole bitmap, which
// suits single probes but not loops over pixels.
int alphaAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

} // namespace

TEST(RenderToBitmap, NothingToDrawIsTransparentEverywhere)
{
    // The container count is 0 and both arrays are null, yet a bitmap must come back: having
    // nothing to draw is a valid render, not a failure.
    std::unique_ptr<wxBitmap> bitmap =
        renderToBitmap(50, 40, 0, 0, 10, 10, 0, nullptr, nullptr, true, CDoublePoint(), 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetSize(), wxSize(50, 40));
    const wxImage image = bitmap->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            ASSERT_EQ(image.GetAlpha(x, y), 0) << x << "," << y;
        }
    }
    // Sizes outside the range give null. Half a pixel is too narrow and kMaxRenderSide + 1 is one
    // too wide, so callers have to check the pointer before using it.
    EXPECT_FALSE(renderToBitmap(0.5, 40, nullptr, nullptr, false, CDoublePoint(), 2));
    EXPECT_FALSE(renderToBitmap(kMaxRenderSide + 1, 40, nullptr, nullptr, false, CDoublePoint(), 2));
}

TEST(RenderToBitmap, ScaleOneFromTheCornerOrCentred)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->addElement(block(CDoubleRect(0, 0, 100, 50), *wxRED));
    // The content box is what gets fitted into the target, and the fit leaves two pixels free each
    // way: (102 - 2) / 100 = 1 and (102 - 2) / 50 = 2, of which the smaller, 1, applies to both
    // axes.
    document->setContentBox(CDoubleRect(0, 0, 100, 50));

    std::unique_ptr<wxBitmap> corner =
        renderToBitmap(102, 102, document.get(), nullptr, false, CDoublePoint(), 2);
    ASSERT_TRUE(corner);
    saveScreenshot(corner->ConvertToImage(), "figure_render_corner");
    // Uncentred, the block starts at pixel 0,0. Each edge is probed on both sides: columns end at
    // 99 and rows at 49, so 100 and 50 are already bare.
    EXPECT_EQ(alphaAt(*corner, 0, 0), 255);
    EXPECT_EQ(alphaAt(*corner, 99, 25), 255);
    EXPECT_EQ(alphaAt(*corner, 50, 49), 255);
    EXPECT_EQ(alphaAt(*corner, 100, 25), 0);
    EXPECT_EQ(alphaAt(*corner, 50, 50), 0);
    EXPECT_TRUE(isColour(corner->ConvertToImage(), 50, 25, 255, 0, 0));

    std::unique_ptr<wxBitmap> centred =
        renderToBitmap(102, 102, document.get(), nullptr, true, CDoublePoint(), 2);
    ASSERT_TRUE(centred);
    // Centring halves the space left over: (102 - 100) / 2 = 1 column and (102 - 50) / 2 = 26
    // rows. The block therefore covers columns 1 to 100 and rows 26 to 75, and the probes sit just
    // inside and just outside those limits.
    EXPECT_EQ(alphaAt(*centred, 1, 26), 255);
    EXPECT_EQ(alphaAt(*centred, 0, 26), 0);
    EXPECT_EQ(alphaAt(*centred, 1, 25), 0);
    EXPECT_EQ(alphaAt(*centred, 100, 50), 255);
    EXPECT_EQ(alphaAt(*centred, 50, 75), 255);
    EXPECT_EQ(alphaAt(*centred, 101, 75), 0);
    EXPECT_EQ(alphaAt(*centred, 50, 76), 0);

    // 202 x 102 over 100 x 100: min(2, 1) = 1.
    orvo::P<CGraphicDocument> square = CGraphicDocument::create();
    square->addElement(block(CDoubleRect(0, 0, 100, 100), *wxBLUE));
    // This form takes the box as four numbers and the containers as an array with its count, so
    // the square needs no content box of its own.
    CGraphicContainer* containers[] = {square.get()};
    std::unique_ptr<wxBitmap> wide =
        renderToBitmap(202, 102, 0, 0, 100, 100, 1, containers, nullptr, false, CDoublePoint(), 2);
    ASSERT_TRUE(wide);
    // Had the width decided the scale, the square would reach column 199. Column 100 being bare
    // shows that the height did.
    EXPECT_EQ(alphaAt(*wide, 99, 50), 255);
    EXPECT_EQ(alphaAt(*wide, 100, 50), 0);

    // The origin moves everything.
    std::unique_ptr<wxBitmap> moved =
        renderToBitmap(102, 102, document.get(), nullptr, false, CDoublePoint(2, 3), 2);
    EXPECT_EQ(alphaAt(*moved, 1, 2), 0);
    EXPECT_EQ(alphaAt(*moved, 2, 3), 255);
}

TEST(RenderToBitmap, TheImageFormIsTheBitmapsPicture)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->addElement(block(CDoubleRect(0, 0, 60, 30), *wxRED));
    // This block overlaps the first and has fractional edges, so even the 102 x 52 target, whose
    // scale is exactly 1, gets edges that fall between pixels.
    document->addElement(block(CDoubleRect(30.3, 10.6, 50.2, 33.1), wxColour(20, 200, 90)));
    document->setContentBox(CDoubleRect(0, 0, 100, 50));
    // Fractional scales give edges between covered and bare.
    for (const wxSize size : {wxSize(333, 207), wxSize(102, 52), wxSize(17, 9)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const wxImage image = renderToImage(size.x, size.y, CDoubleRect(0, 0, 100, 50), document.get(),
                                            nullptr, true, CDoublePoint(), 2);
        const std::unique_ptr<wxBitmap> bitmap = renderToBitmap(
            size.x, size.y, CDoubleRect(0, 0, 100, 50), document.get(), nullptr, true, CDoublePoint(), 2);
        ASSERT_TRUE(image.IsOk() && bitmap && image.HasAlpha());
        const wxImage converted = bitmap->ConvertToImage();
        // The sizes have to agree before the buffers are compared, because both are read for the
        // same number of bytes.
        ASSERT_EQ(converted.GetSize(), image.GetSize());
        ASSERT_TRUE(converted.HasAlpha());
        const std::size_t pixels = std::size_t(size.x) * std::size_t(size.y);
        // wxImage keeps three colour bytes a pixel and the alpha in a separate plane of one byte a
        // pixel. The colours are compared under transparent pixels as well, so both forms must
        // leave the same values there.
        EXPECT_EQ(0, std::memcmp(converted.GetData(), image.GetData(), pixels * 3));
        EXPECT_EQ(0, std::memcmp(converted.GetAlpha(), image.GetAlpha(), pixels));
    }
    // An image is returned by value and cannot be null, so a refused size shows as an image that
    // is not Ok.
    EXPECT_FALSE(
        renderToImage(0.5, 40, CDoubleRect(0, 0, 10, 10), nullptr, nullptr, false, CDoublePoint(), 2).IsOk());
}

namespace {

wxBitmap filled(int width, int height, const wxColour& colour)
{
    // A depth of 24 gives a bitmap without alpha, as a background has to be for the renders below.
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // The bitmap must be released from the DC before it is handed out, since wxWidgets does not
    // allow other uses while it is selected.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

TEST(RenderOverBackground, PlacedAsTheRenderOverAnUntouchedBackground)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->addElement(block(CDoubleRect(0, 0, 60, 30), *wxRED));
    document->addElement(block(CDoubleRect(30.3, 10.6, 50.2, 33.1), wxColour(20, 200, 90)));
    document->setContentBox(CDoubleRect(0, 0, 100, 50));
    const wxColour grey(128, 128, 128);
    for (const wxSize size : {wxSize(333, 207), wxSize(102, 52)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        // The expected picture is put together from a plain render with the same arguments: where
        // its alpha is 255 its colour must appear, where it is 0 the grey must remain. Partly
        // covered pixels are left out, as their colour mixes both.
        const wxBitmap background = filled(size.x, size.y, grey);
        const wxImage over = renderOverBackground(background, CDoubleRect(0, 0, 100, 50), document.get(),
                                                  nullptr, true, CDoublePoint(1, 2), 2);
        const wxImage render = renderToImage(size.x, size.y, CDoubleRect(0, 0, 100, 50), document.get(),
                                             nullptr, true, CDoublePoint(1, 2), 2);
        ASSERT_TRUE(over.IsOk());
        ASSERT_EQ(over.GetSize(), size);
        EXPECT_FALSE(over.HasAlpha());
        // Mismatches are counted and checked once, so a displaced render gives one failure and not
        // one for each pixel.
        int mismatches = 0;
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                const int alpha = render.GetAlpha(x, y);
                if (alpha == 255) {
                    mismatches += !isColour(over, x, y, render.GetRed(x, y), render.GetGreen(x, y),
                                            render.GetBlue(x, y));
                } else if (alpha == 0) {
                    mismatches += !isColour(over, x, y, 128, 128, 128);
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        // The blocks cover the centre of the render, so grey there shows that the result was drawn
        // into a copy and the caller's background was left as it was.
        EXPECT_TRUE(isColour(background.ConvertToImage(), size.x / 2, size.y / 2, 128, 128, 128));

        // Drawn onto the canvas itself: the same picture.
        wxBitmap canvas = filled(size.x, size.y, grey);
        ASSERT_TRUE(
            renderOnto(canvas, CDoubleRect(0, 0, 100, 50), document.get(), true, CDoublePoint(1, 2), 2));
        const wxImage onto = canvas.ConvertToImage();
        ASSERT_EQ(onto.GetSize(), size);
        // Byte equality also covers the partly covered pixels that the loop above skips, so both
        // ways of rendering must blend edges alike.
        EXPECT_EQ(std::memcmp(onto.GetData(), over.GetData(), std::size_t(size.x) * size.y * 3), 0);
    }
    wxBitmap none;
    // A bitmap that is not Ok cannot be drawn on. renderOnto reports that with false, and
    // renderOverBackground with an image that is not Ok, as it also does for a background wider
    // than kMaxRenderSide.
    EXPECT_FALSE(renderOnto(none, CDoubleRect(0, 0, 10, 10), document.get(), false, CDoublePoint(), 2));
    EXPECT_FALSE(renderOverBackground(wxBitmap(), CDoubleRect(0, 0, 10, 10), document.get(), nullptr, false,
                                      CDoublePoint(), 2)
                     .IsOk());
    EXPECT_FALSE(renderOverBackground(filled(kMaxRenderSide + 1, 1, grey), CDoubleRect(0, 0, 10, 10),
                                      document.get(), nullptr, false, CDoublePoint(), 2)
                     .IsOk());
}

TEST(RenderOverBackground, WhiteTextEdgesAreNeverDarkerThanTheBackground)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicElement> text = CGraphicText::create();
    wxRichTextBuffer buffer;
    buffer.BeginTextColour(*wxWHITE);
    buffer.BeginFont(wxFont(28, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    buffer.AddParagraph("MWOS");
    buffer.EndFont();
    buffer.EndTextColour();
    orvo::checkedCast<CGraphicText>(text.get())->setRichTextBuffer(&buffer);
    text->setSize(CDoubleSize(100, 28));
    text->setTopLeft(CDoublePoint(0, 0));
    document->addElement(text);

    // The height decides the scale here: (187 - 2) / 56.25 is about 3.29, against (333 - 2) / 100
    // = 3.31.
    const wxImage over =
        renderOverBackground(filled(333, 187, wxColour(150, 150, 150)), CDoubleRect(0, 0, 100, 56.25),
                             document.get(), nullptr, true, CDoublePoint(), CPaintContext::kUnitModeCredits);
    ASSERT_TRUE(over.IsOk());
    saveScreenshot(over, "figure_render_over_grey");
    int darker = 0;
    int edges = 0;
    for (int y = 0; y < over.GetHeight(); ++y) {
        for (int x = 0; x < over.GetWidth(); ++x) {
            const int red = over.GetRed(x, y);
            // White blended onto 150 can only give values from 150 to 255; half coverage gives
            // about 202. A lower value means that black got into the edge: at coverage 0.2, white
            // already dimmed to 51 and then blended again would give 0.2 * 51 + 0.8 * 150, about
            // 130.
            darker += red < 150;
            edges += red > 150 && red < 255;
        }
    }
    EXPECT_EQ(darker, 0);
    // Without this check the test would also pass if no text were drawn at all.
    EXPECT_GT(edges, 0) << "the text is drawn, with antialiased edges";
}

TEST(MaskedPainting, OnlyWhereTheMaskDrawsTheTargetChanges)
{
    orvo::P<CGraphicDocument> content = CGraphicDocument::create();
    content->addElement(block(CDoubleRect(0, 0, 100, 50), *wxRED));
    orvo::P<CGraphicDocumentMask> mask = CGraphicDocumentMask::create();
    mask->addElement(block(CDoubleRect(0, 0, 50, 50), *wxWHITE));

    // Each call paints the red content on a fresh blue bitmap, so the results do not affect one
    // another. The DC lives in an inner scope and lets go of the bitmap before the conversion
    // reads it.
    auto paintOnBlue = [&](CGraphicDocumentMask* stencil) {
        wxBitmap bitmap(100, 50, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLUE_BRUSH);
            dc.Clear();
            CPaintContext context = identityContext(&dc, 100, 50);
            content->paintMasked(context, stencil);
            dc.SelectObject(wxNullBitmap);
        }
        return bitmap.ConvertToImage();
    };
    const wxImage masked = paintOnBlue(mask.get());
    saveScreenshot(masked, "figure_masked_left_half");
    EXPECT_TRUE(isColour(masked, 10, 25, 255, 0, 0));
    // The mask covers columns 0 to 49, so 49 is the last red column and 50 the first that stays
    // blue.
    EXPECT_TRUE(isColour(masked, 49, 25, 255, 0, 0));
    EXPECT_TRUE(isColour(masked, 50, 25, 0, 0, 255));
    EXPECT_TRUE(isColour(masked, 90, 25, 0, 0, 255));

    // An empty mask document is no mask.
    const wxImage plain = paintOnBlue(CGraphicDocumentMask::create().get());
    EXPECT_TRUE(isColour(plain, 90, 25, 255, 0, 0));
    EXPECT_TRUE(isColour(paintOnBlue(nullptr), 90, 25, 255, 0, 0));

    // Through renderToBitmap the alpha follows the mask too.
    CGraphicContainer* containers[] = {content.get()};
    CGraphicDocumentMask* masks[] = {mask.get()};
    // The single count of 1 serves both arrays, which run in parallel: masks[0] belongs to
    // containers[0].
    std::unique_ptr<wxBitmap> rendered =
        renderToBitmap(102, 52, 0, 0, 100, 50, 1, containers, masks, false, CDoublePoint(), 2);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(alphaAt(*rendered, 10, 25), 255);
    EXPECT_EQ(alphaAt(*rendered, 90, 25), 0);
}

TEST(MaskedPainting, TheMaskIsCachedUntilAnElementMoves)
{
    orvo::P<CGraphicDocumentMask> mask = CGraphicDocumentMask::create();
    orvo::P<CGraphicRectangle> element = block(CDoubleRect(0, 0, 20, 20), *wxWHITE);
    mask->addElement(element);
    wxBitmap target(100, 50, 24);
    wxMemoryDC dc(target);
    CPaintContext context = identityContext(&dc, 100, 50);

    const wxBitmap* first = mask->renderMask(context);
    ASSERT_TRUE(first);
    // An equal pointer proves that the second call reused the bitmap. The mask owns it, so the
    // pointer is only good until the mask renders again, which is why first is read before the
    // element moves.
    EXPECT_EQ(mask->renderMask(context), first);
    EXPECT_TRUE(isColour(first->ConvertToImage(), 10, 10, 255, 255, 255));

    // The element is moved directly and the mask is not told, so renderMask has to notice the
    // change by itself. The 20 wide block now lies around x = 80, clear of its old place around x
    // = 10.
    element->setCenter(80, 10);
    const wxBitmap* second = mask->renderMask(context);
    ASSERT_TRUE(second);
    const wxImage moved = second->ConvertToImage();
    // The pixels are checked and not the pointer, because a new bitmap may be allocated at the old
    // address. The mask is black where nothing is drawn and white under the block.
    EXPECT_TRUE(isColour(moved, 10, 10, 0, 0, 0));
    EXPECT_TRUE(isColour(moved, 80, 10, 255, 255, 255));

    // Another target size renders again.
    context.targetRect = CDoubleRect(0, 0, 60, 50);
    const wxBitmap* smaller = mask->renderMask(context);
    ASSERT_TRUE(smaller);
    // The width follows targetRect and not the DC's bitmap, which is still 100 wide.
    EXPECT_EQ(smaller->GetWidth(), 60);
    dc.SelectObject(wxNullBitmap);
}
