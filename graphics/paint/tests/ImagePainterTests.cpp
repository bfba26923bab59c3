// The nine-piece algorithm through a recording painter, the two painters on
// real surfaces, the paint matrix targets and the two geometry functions.

#include "RenderTestSupport.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/ForwardingDCImpl.h"
#include "graphics/ImagePainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace graphics;
using rendertest::near;
using rendertest::pixel;

namespace {

// One drawing request as the nine-piece code issued it, kept as plain data so that whole sequences
// can be compared, order included.
struct Call {
    std::string operation;
    wxRect destination;
    wxRect source;
    bool whole;
    bool operator==(const Call&) const = default;
};

// Lets gtest print a readable list of rectangles when two sequences differ. It has to sit in the
// same namespace as Call to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << c.operation << " (" << c.destination.x << ", " << c.destination.y << ", "
               << c.destination.width << ", " << c.destination.height << ") from (" << c.source.x << ", "
               << c.source.y << ", " << c.source.width << ", " << c.source.height << ")"
               << (c.whole ? " whole" : "");
}

// Replaces the three drawing operations with recorders, so paint and paintScaled of the base class
// run their real splitting logic without touching a surface.
class CRecordingPainter : public CImagePainter {
public:
    void drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source, bool whole) override
    {
        // A null source stands for the whole bitmap. It is written out as a full rectangle so that
        // expectations need no special case.
        const wxRect s = source ? *source : wxRect(bitmap.GetSize());
        // An image is drawn unscaled, so the destination takes the size of the source.
        calls.push_back({"image", wxRect(point, s.GetSize()), s, whole});
    }
    void drawBitmapPart(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                        bool whole) override
    {
        calls.push_back({"part", destination, source ? *source : wxRect(bitmap.GetSize()), whole});
    }
    void paintBitmap(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                     bool whole) override
    {
        calls.push_back({"tiles", destination, source ? *source : wxRect(bitmap.GetSize()), whole});
    }

    std::vector<Call> calls;
};

// The contents do not matter here; the recording tests look at the size alone.
wxBitmap bitmapOf(int w, int h)
{
    wxImage image(w, h);
    return wxBitmap(image);
}

} // namespace

TEST(ImagePainter, NinePiecesWithoutAndWithSeamOverlap)
{
    REQUIRE_DISPLAY();
    const wxBitmap bitmap = bitmapOf(30, 30);
    CRecordingPainter painter;
    // Position, size and margins are all cut to whole numbers: (10, 20, 100, 80) with margins 5,
    // 6, 7 and 8. The right column then starts at 10 + 100 - 7 = 103 and the bottom row at 20 + 80
    // - 8 = 92. The middle is 100 - 5 - 7 = 88 by 80 - 6 - 8 = 66, taken from 18 by 16 source
    // pixels.
    painter.paint(CDoubleRect(10.9, 20.2, 100.7, 80.5), bitmap, CScaleMargins(5.9, 6, 7, 8.99), 3.0);
    // The order matters, because the vectors are compared element by element: the corners
    // clockwise from the top left, then the left, right, top and bottom edges, and the centre
    // last.
    const std::vector<Call> expected = {
        {"image", {10, 20, 5, 6}, {0, 0, 5, 6}, false},    {"image", {103, 20, 7, 6}, {23, 0, 7, 6}, false},
        {"image", {103, 92, 7, 8}, {23, 22, 7, 8}, false}, {"image", {10, 92, 5, 8}, {0, 22, 5, 8}, false},
        {"part", {10, 26, 5, 66}, {0, 6, 5, 16}, false},   {"part", {103, 26, 7, 66}, {23, 6, 7, 16}, false},
        {"part", {15, 20, 88, 6}, {5, 0, 18, 6}, false},   {"part", {15, 92, 88, 8}, {5, 22, 18, 8}, false},
        {"part", {15, 26, 88, 66}, {5, 6, 18, 16}, false},
    };
    EXPECT_EQ(painter.calls, expected);

    CRecordingPainter overlapping;
    // The overlap widens the stretched pieces by one pixel at each seam and leaves the corners
    // alone. The left edge goes from y = 26, height 66 to y = 25, height 68, and the top edge from
    // x = 15, width 88 to x = 14, width 90. The centre grows in both directions.
    overlapping.seamOverlap = 1;
    // The margins travel in a wxRect whose x, y, width and height mean left, top, right and
    // bottom.
    overlapping.paintScaled(wxRect(10, 20, 100, 80), bitmap, wxRect(5, 6, 7, 8), 0);
    // Fatal, as the lines below index up to element 8.
    ASSERT_EQ(overlapping.calls.size(), 9u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(overlapping.calls[i], expected[i]);
    }
    EXPECT_EQ(overlapping.calls[4].destination, wxRect(10, 25, 5, 68));
    EXPECT_EQ(overlapping.calls[5].destination, wxRect(103, 25, 7, 68));
    EXPECT_EQ(overlapping.calls[6].destination, wxRect(14, 20, 90, 6));
    EXPECT_EQ(overlapping.calls[7].destination, wxRect(14, 92, 90, 8));
    EXPECT_EQ(overlapping.calls[8].destination, wxRect(14, 25, 90, 68));
}

TEST(ImagePainter, SpecialCasesOfTheNinePieces)
{
    REQUIRE_DISPLAY();
    const wxBitmap bitmap = bitmapOf(30, 30);
    struct Case {
        const char* what;
        wxRect destination;
        wxRect margins;
        std::vector<std::string> operations;
    };
    // Without margins a single piece is enough, and it is copied unscaled if the size matches.
    // With margins the split into nine happens even at the bitmap's own size. In the last case 10
    // + 20 uses up the 30 source columns, so the top edge, bottom edge and centre have no source
    // and are dropped.
    const Case cases[] = {
        {"no margins, own size", {3, 4, 30, 30}, {0, 0, 0, 0}, {"image"}},
        {"no margins, stretched", {3, 4, 60, 30}, {0, 0, 0, 0}, {"part"}},
        {"margins at own size",
         {0, 0, 30, 30},
         {5, 5, 5, 5},
         {"image", "image", "image", "image", "part", "part", "part", "part", "part"}},
        {"margins fill the width",
         {0, 0, 60, 60},
         {10, 5, 20, 5},
         {"image", "image", "image", "image", "part", "part"}},
    };
    for (const Case& c : cases) {
        CRecordingPainter painter;
        painter.paintScaled(c.destination, bitmap, c.margins, 0);
        std::vector<std::string> operations;
        for (const Call& call : painter.calls) {
            operations.push_back(call.operation);
        }
        EXPECT_EQ(operations, c.operations) << c.what;
        // Width and height of this rectangle are the right and bottom margins, so it is empty just
        // for the cases without margins. The single piece has to be flagged as the whole bitmap.
        if (c.margins.IsEmpty() && !painter.calls.empty()) {
            EXPECT_TRUE(painter.calls[0].whole) << c.what;
        }
    }

    // Edge mode 1 repeats the top and bottom edges; other modes skip them.
    CRecordingPainter repeating;
    repeating.edgeMode = 1;
    repeating.paintScaled(wxRect(0, 0, 60, 60), bitmap, wxRect(5, 5, 5, 5), 0);
    // Calls 6 and 7 are the top and bottom edges in the fixed drawing order.
    EXPECT_EQ(repeating.calls[6].operation, "tiles");
    EXPECT_EQ(repeating.calls[7].operation, "tiles");
    CRecordingPainter skipping;
    skipping.edgeMode = 2;
    skipping.paintScaled(wxRect(0, 0, 60, 60), bitmap, wxRect(5, 5, 5, 5), 0);
    // Nine pieces less the two skipped edges.
    EXPECT_EQ(skipping.calls.size(), 7u);
}

TEST(ImagePainter, PaintBitmapRepeatsTilesAndCutsTheLast)
{
    REQUIRE_DISPLAY();
    // Overrides the two drawing calls but leaves paintBitmap alone, as the base version of it is
    // what is being tested.
    class CTiles : public CImagePainter {
    public:
        void drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source, bool) override
        {
            // The source is dereferenced unchecked, so this recorder depends on paintBitmap
            // passing one with each tile.
            calls.push_back({"image", wxRect(point, source->GetSize()), *source, false});
            tileSizes.push_back(bitmap.GetSize());
        }
        void drawBitmapPart(const wxRect&, const wxBitmap&, const wxRect*, bool) override {}
        std::vector<Call> calls;
        std::vector<wxSize> tileSizes;
    } painter;
    const wxRect source(5, 0, 20, 6);
    // Tiles of 20 start at x = 7, 27 and 47. The destination ends at 57, so the last tile is cut
    // to 10. Repetition runs across only: the height stays at the source's 6 although 99 is
    // available.
    painter.paintBitmap(wxRect(7, 9, 50, 99), bitmapOf(30, 30), &source, false);
    const std::vector<Call> expected = {
        {"image", {7, 9, 20, 6}, {0, 0, 20, 6}, false},
        {"image", {27, 9, 20, 6}, {0, 0, 20, 6}, false},
        {"image", {47, 9, 10, 6}, {0, 0, 10, 6}, false},
    };
    EXPECT_EQ(painter.calls, expected);
    // The tile is first cut out into a bitmap of its own, 20 by 6, which is why the recorded
    // sources start at 0 and not at 5.
    EXPECT_EQ(painter.tileSizes.front(), wxSize(20, 6));
}

TEST(ImagePainter, PaintersOnRealSurfacesKeepCornersAndRedStaysRed)
{
    REQUIRE_DISPLAY();
    // Red corners of 4 pixels, a blue rim between them, a green centre.
    wxImage picture(12, 12);
    picture.SetRGB(wxRect(0, 0, 12, 12), 0, 0, 255);
    picture.SetRGB(wxRect(4, 4, 4, 4), 0, 255, 0);
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(8, 0), wxPoint(0, 8), wxPoint(8, 8)}) {
        picture.SetRGB(wxRect(corner, wxSize(4, 4)), 255, 0, 0);
    }
    const wxBitmap bitmap(picture);
    // The margins match the 4 pixel corners of the picture. If a corner were stretched or an edge
    // taken from the wrong place, the colours would show up in the wrong region.
    const CScaleMargins margins(4, 4, 4, 4);

    wxBitmap onDC(80, 60, 24);
    {
        wxMemoryDC dc(onDC);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        CImagePainterDC(&dc).paint(CDoubleRect(10, 10, 60, 40), bitmap, margins, 1.0);
    }
    wxBitmap onContext(80, 60, 24);
    {
        wxMemoryDC memory(onContext);
        memory.SetBackground(*wxBLACK_BRUSH);
        memory.Clear();
        TEffectDC<wxGCDC, wxMemoryDC&> dc(memory);
        orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
        wxGraphicsContext* context = gc->getGraphicsContext();
        // Set explicitly so that the check after painting compares with a known mode, whatever the
        // painter switches to in between.
        context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        // cairo in wx 3.2 keeps no interpolation quality; whatever it reports
        // is reported again afterwards.
        const wxInterpolationQuality interpolation = context->GetInterpolationQuality();
        CImagePainterContext(gc.get()).paint(CDoubleRect(10, 10, 60, 40), bitmap, margins, 1.0);
        EXPECT_EQ(context->GetAntialiasMode(), wxANTIALIAS_DEFAULT) << "restored";
        EXPECT_EQ(context->GetInterpolationQuality(), interpolation) << "restored";
        // Needed before the bitmap is read, since the context may still hold output back.
        gc->getGraphicsContext()->Flush();
    }
    for (const wxBitmap* result : {&onDC, &onContext}) {
        const wxImage image = result->ConvertToImage();
        const char* which = result == &onDC ? "dc" : "context";
        // The corners keep their size, so red covers 10 to 13 at the top left and 66 to 69 by 46
        // to 49 at the bottom right. The samples at (11, 11) and (68, 48) lie inside those small
        // squares, and (5, 5) lies outside the painted area.
        EXPECT_TRUE(near(pixel(image, 11, 11), wxColour(255, 0, 0))) << which;
        EXPECT_TRUE(near(pixel(image, 68, 48), wxColour(255, 0, 0))) << which;
        EXPECT_TRUE(near(pixel(image, 40, 11), wxColour(0, 0, 255))) << which << ": stretched top edge";
        EXPECT_TRUE(near(pixel(image, 40, 30), wxColour(0, 255, 0))) << which << ": stretched centre";
        EXPECT_TRUE(near(pixel(image, 5, 5), wxColour(0, 0, 0))) << which;
        EXPECT_TRUE(rendertest::saveScreenshot(image, wxString("render_nine_piece_") + which + ".png"));
    }

    // Margins wider than the picture draw no piece from outside it (wx would
    // assert).
    wxBitmap wide(40, 40, 24);
    {
        wxMemoryDC dc(wide);
        // The left margin of 20 exceeds the 12 pixel picture. No pixels are compared; the point is
        // that painting gets through without an assertion.
        CImagePainterDC(&dc).paint(CDoubleRect(0, 0, 40, 40), bitmap, CScaleMargins(20, 2, 2, 2), 1.0);
    }
}

// An opaque picture has full coverage, so its corner and its centre must both come out white, with
// no trace of (200, 30, 30).
TEST(ImagePainter, ContextPainterInMaskModePaintsCoverage)
{
    REQUIRE_DISPLAY();
    wxImage picture(12, 12);
    picture.SetRGB(wxRect(0, 0, 12, 12), 200, 30, 30);
    wxBitmap target(40, 40, 24);
    {
        wxMemoryDC memory(target);
        memory.SetBackground(*wxBLACK_BRUSH);
        memory.Clear();
        TEffectDC<wxGCDC, wxMemoryDC&> dc(memory);
        // Set before create, as the wrapper fixes its mode there.
        dc.setMaskMode(true);
        orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
        CImagePainterContext(gc.get()).paint(CDoubleRect(10, 10, 24, 24), wxBitmap(picture),
                                             CScaleMargins(3, 3, 3, 3), 1.0);
        gc->getGraphicsContext()->Flush();
    }
    const wxImage image = target.ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 20, 20), wxColour(255, 255, 255)));
    EXPECT_TRUE(near(pixel(image, 11, 11), wxColour(255, 255, 255)));
    // The target ends at 34, so this pixel must keep the black ground.
    EXPECT_TRUE(near(pixel(image, 36, 36), wxColour(0, 0, 0)));
}

// Red at alpha 128 over black gives (128, 0, 0). If stretching from 4 to 16 pixels lost the alpha,
// the sample would read 255.
TEST(ImagePainter, StretchedPiecesKeepTheirAlphaOnADC)
{
    REQUIRE_DISPLAY();
    wxImage picture(4, 4);
    picture.SetRGB(wxRect(0, 0, 4, 4), 255, 0, 0);
    picture.SetAlpha();
    std::fill(picture.GetAlpha(), picture.GetAlpha() + 16, 128);
    wxBitmap target(20, 20, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        CImagePainterDC(&dc).paint(CDoubleRect(0, 0, 16, 16), wxBitmap(picture, 32), CScaleMargins(), 1.0);
    }
    EXPECT_TRUE(near(pixel(target.ConvertToImage(), 8, 8), wxColour(128, 0, 0), 2));
}

namespace {

// Notes the integer coordinates that reach the implementation level of a DC, then forwards the
// call so that the line is still drawn.
class CLineRecordingImpl : public CForwardingDCImpl {
public:
    using CForwardingDCImpl::CForwardingDCImpl;
    void DoDrawLine(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2) override
    {
        // The rectangle merely holds four integers: its width and height fields are the end point,
        // not an extent.
        lines.push_back(wxRect(x1, y1, x2, y2));
        CForwardingDCImpl::DoDrawLine(x1, y1, x2, y2);
    }
    std::vector<wxRect> lines;
};

class CLineRecordingDC : public wxDC {
public:
    // wxDC takes ownership of the implementation and deletes it, so nothing has to be freed here.
    // The target is merely referenced and has to outlive this object.
    explicit CLineRecordingDC(wxDC& target) : wxDC(new CLineRecordingImpl(this, target)) {}
    // The cast holds because the constructor installs exactly this implementation type.
    std::vector<wxRect>& lines() { return static_cast<CLineRecordingImpl*>(GetImpl())->lines; }
};

} // namespace

TEST(PaintMatrixDC, LinesPassThroughTheMatrixAndAreFloored)
{
    REQUIRE_DISPLAY();
    wxBitmap bitmap(20, 20, 24);
    wxMemoryDC memory(bitmap);
    CLineRecordingDC recording(memory);
    // The fractional offsets make the rounding visible: one end point becomes negative, where
    // flooring and truncation differ.
    CPaintMatrixDC target(&recording, CTransformMatrix::translation(0.5, -0.7));
    target.SetPen(*wxRED_PEN);
    target.drawLine(1.2, 2.6, 3.2, 0.5);
    ASSERT_EQ(recording.lines().size(), 1u);
    // (1.7, 1.9) and (3.7, -0.2).
    EXPECT_EQ(recording.lines()[0], wxRect(1, 1, 3, -1));
    EXPECT_EQ(target.getMatrix().at(3, 0), 0.5);
}

TEST(PaintMatrixDC, PaintToDCCentresMirrorsRotatesAndPlaces)
{
    REQUIRE_DISPLAY();
    wxBitmap bitmap(20, 20, 24);
    wxMemoryDC memory(bitmap);
    struct Case {
        bool mirrorX;
        bool mirrorY;
        double rotation;
        CDoublePoint expected;
    };
    // Content (0, 0, 10, 4): its point (7, 3) lies (2, 1) from the centre. The
    // placement centre is (50, 30); the base matrix scales by 2.
    const Case cases[] = {
        {false, false, 0, {104, 62}}, {false, true, 0, {96, 62}}, {false, false, 90, {98, 64}},
        {true, false, 90, {102, 64}}, {true, true, 0, {96, 58}},
    };
    for (const Case& c : cases) {
        CPaintToDC target(&memory, CTransformMatrix::scaling(2, 2), c.mirrorX, c.mirrorY, c.rotation,
                          CDoubleRect(40, 20, 20, 20), CDoubleRect(0, 0, 10, 4));
        const CDoublePoint p = CTransformMatrix::transformPoint(target.getMatrix(), CDoublePoint(7, 3));
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.rotation;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.rotation;
    }
}

TEST(Geometry, AngleOfLineAndRightAngles)
{
    const double pi = std::numbers::pi;
    struct Case {
        CDoublePoint to;
        double angle;
    };
    // Angles run from 0 up to but not including 2 pi, so directions with negative y come out as 3
    // pi / 2 or 7 pi / 4 and not as negative values.
    const Case cases[] = {
        {{1, 0}, 0}, {{0, 1}, pi / 2}, {{-1, 0}, pi}, {{0, -1}, 3 * pi / 2}, {{1, -1}, 7 * pi / 4},
    };
    for (const Case& c : cases) {
        const double angle = angleOfLine(CDoublePoint(0, 0), c.to);
        EXPECT_NEAR(angle, c.angle, 1e-12) << c.to.x << "," << c.to.y;
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 2 * pi);
    }
    // Only the difference of the points counts: (5, 5) to (5, 9) points the same way as (0, 0) to
    // (0, 1).
    EXPECT_NEAR(angleOfLine(CDoublePoint(5, 5), CDoublePoint(5, 9)), pi / 2, 1e-12);
    EXPECT_TRUE(isRightAngle(-180.0));
    EXPECT_TRUE(isRightAngle(90.7));
    EXPECT_FALSE(isRightAngle(45.0));
}
