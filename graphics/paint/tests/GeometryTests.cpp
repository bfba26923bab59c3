/*
 * Pins down the arithmetic of the geometry value types and the transform matrix with plain
 * numbers; no display is needed. Many cases fix conventions that callers depend on: half-open
 * edges, truncation as opposed to flooring, the order of matrix factors, and results that stay
 * unnormalised. The two helpers compare doubles within a tolerance, which is widened where
 * trigonometry or single precision comes in. The tests share no state and can run in any order.
 */
#include "graphics/Geometry.h"
#include "graphics/TransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace graphics;

namespace {

// Compares the raw fields, so a rectangle with negative width or height has to match as it stands
// and not as the area it covers.
void expectRect(const CDoubleRect& r, double x, double y, double w, double h, double tol = 1e-9)
{
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

void expectPoint(const CDoublePoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

} // namespace

// The left and top edges belong to the rectangle, the right and bottom edges do not. Neighbouring
// rectangles that share an edge thus never both claim a point on it.
TEST(Geometry, ContainsIsHalfOpen)
{
    const CDoubleRect r(0, 0, 10, 10);
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {{0, 0, true},   {0, 5, true},   {5, 0, true},       {9.999, 9.999, true},
                 {10, 5, false}, {5, 10, false}, {-0.001, 5, false}, {10, 10, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    // A rectangle does not contain itself, as its far corner (10, 10) is already outside.
    EXPECT_FALSE(r.containsRect(r));
    EXPECT_TRUE(r.containsRect(CDoubleRect(1, 1, 8, 8)));
}

TEST(Geometry, IntersectAndUnite)
{
    // Rectangles that merely touch along an edge do not intersect.
    EXPECT_FALSE(CDoubleRect(0, 0, 10, 10).intersects(CDoubleRect(10, 0, 10, 10)));
    EXPECT_TRUE(CDoubleRect(0, 0, 10, 10).intersects(CDoubleRect(5, 5, 10, 10)));
    expectRect(CDoubleRect(0, 0, 10, 10).intersect(CDoubleRect(5, 5, 10, 10)), 5, 5, 5, 5);
    // Disjoint rectangles give the larger origin with size 0. The raw width would be min(10, 21) -
    // 20 = -10, so negative sizes are clamped.
    expectRect(CDoubleRect(0, 0, 10, 10).intersect(CDoubleRect(20, 20, 1, 1)), 20, 20, 0, 0);

    // A default rectangle counts as a point at the origin and is not neutral for unite: joined
    // with (10, 10, 5, 5) it stretches to (0, 0, 15, 15). Code that accumulates bounds has to
    // start from the first real rectangle.
    CDoubleRect zero;
    zero.unite(CDoubleRect(10, 10, 5, 5));
    expectRect(zero, 0, 0, 15, 15);
    CDoubleRect a(5, 5, 1, 1);
    a.unite(CDoubleRect(-5, 2, 1, 1));
    expectRect(a, -5, 2, 11, 4);
}

TEST(Geometry, IntegralBoundsAndTruncation)
{
    // The origin is floored, so -0.5 becomes -1. The size is its whole part plus one, whatever the
    // fraction of the origin: 10.2 gives 11, 2 gives 3 and 0 gives 1.
    struct Case {
        CDoubleRect in;
        double x, y, w, h;
    } cases[] = {
        {{0.5, 1.5, 10.2, 3.9}, 0, 1, 11, 4}, {{-0.5, 0, 2, 2}, -1, 0, 3, 3}, {{0, 0, 0, 0}, 0, 0, 1, 1}};
    for (const Case& c : cases) {
        expectRect(c.in.toIntegralBounds(), c.x, c.y, c.w, c.h);
    }
    // The wx conversions cut towards zero, unlike the flooring above: -1.7 becomes -1, -3.9
    // becomes -3 and -0.9 becomes 0.
    EXPECT_EQ(CDoublePoint(-1.7, 2.7).toWxPoint(), wxPoint(-1, 2));
    EXPECT_EQ(CDoubleRect(-1.5, 1.5, 2.9, -3.9).toWxRect(), wxRect(-1, 1, 2, -3));
    EXPECT_EQ(CDoubleSize(2.9, -0.9).toWxSize(), wxSize(2, 0));
}

TEST(Geometry, AnchorsCornersNormalize)
{
    const CDoubleRect r(10, 20, 30, 40);
    // Anchor 0 is the top left corner and 1 the bottom right. The other numbers tried, negative
    // included, fall back to the centre, (10 + 15, 20 + 20).
    expectPoint(r.getAnchor(0), 10, 20);
    expectPoint(r.getAnchor(1), 40, 60);
    for (int anchor : {2, 7, -1}) {
        expectPoint(r.getAnchor(anchor), 25, 40);
    }
    // The corners are not sorted: a second corner above and left of the first yields negative
    // sizes.
    expectRect(CDoubleRect::fromCorners(10, 10, 0, 0), 10, 10, -10, -10);
    expectRect(CDoubleRect::fromCenter(0, 0, 10, 4), -5, -2, 10, 4);

    // A zero vector stays zero instead of being divided by its length, and so does one as short as
    // 0.00005.
    expectPoint(CDoublePoint(0, 0).normalized(), 0, 0);
    expectPoint(CDoublePoint(0.00005, 0).normalized(), 0, 0);
    expectPoint(normalize(CDoublePoint(3, 4)), 0.6, 0.8);
    EXPECT_DOUBLE_EQ(distance(CDoublePoint(3, 4)), 5);
    expectPoint(rotateQuarter(1, 0), 0, 1, 1e-12);
}

TEST(Geometry, SizesAndMargins)
{
    // The aspect ratio is kept by taking the smaller factor, min(200 / 100, 200 / 50) = 2. Fitting
    // also enlarges.
    CDoubleSize fitted = CDoubleSize(100, 50).fitInto(CDoubleSize(200, 200));
    EXPECT_DOUBLE_EQ(fitted.width, 200);
    EXPECT_DOUBLE_EQ(fitted.height, 100);
    // The tolerance for a side lies between 0.0009 and 0.0011.
    EXPECT_TRUE(CDoubleSize(1, 1).isNear(CDoubleSize(1.0009, 0.9991)));
    EXPECT_FALSE(CDoubleSize(1, 1).isNear(CDoubleSize(1.0011, 1)));

    CScaleMargins m(1, 2, 3, 4);
    EXPECT_EQ(m.left, 1);
    EXPECT_EQ(m.top, 2);
    EXPECT_EQ(m.right, 3);
    EXPECT_EQ(m.bottom, 4);
    // Emptiness looks at the fixed margins, within a small tolerance; the factors do not count,
    // even at 0.7.
    CScaleMargins tiny(0.0005, 0, 0, 0);
    tiny.leftFactor = tiny.topFactor = 0.7;
    EXPECT_TRUE(tiny.isEmpty());

    CScaleMargins s(10, 5, 10, 5);
    s.leftFactor = s.topFactor = s.rightFactor = s.bottomFactor = 0.5;
    // Where a factor is set, the margin is factor times size and the fixed value is not added: 0.5
    // * 100 = 50, not 60. The result has its left factor cleared, so scaling is not applied to it
    // twice.
    CScaleMargins scaled = s.scaleTo(100, 50);
    EXPECT_DOUBLE_EQ(scaled.left, 50);
    EXPECT_DOUBLE_EQ(scaled.top, 25);
    EXPECT_DOUBLE_EQ(scaled.right, 50);
    EXPECT_DOUBLE_EQ(scaled.bottom, 25);
    EXPECT_EQ(scaled.leftFactor, 0);
    expectRect(CDoubleRect(0, 0, 100, 50).deflate(CScaleMargins(1, 2, 3, 4)), 1, 2, 96, 44);
}

TEST(Geometry, PolygonBoundsAndOutline)
{
    // Point 4 is the centre and point 8 the middle of the bottom edge.
    CPolygon p = CPolygon::fromRect(0, 0, 10, 20, 9);
    expectRect(p.getBounds(), 0, 0, 10, 20);
    expectPoint(p.getPoint(4), 5, 10);
    expectPoint(p.getPoint(8), 5, 20);
    p.translate(5, 5);
    expectRect(p.getBounds(), 5, 5, 10, 20);

    // All nine points are filled in even when the count is 8, but translate moves just the counted
    // ones. Point 8 therefore keeps its original place.
    CPolygon eight = CPolygon::fromRect(0, 0, 10, 20, 8);
    eight.translate(1, 1);
    expectPoint(eight.getPoint(7), 11, 11);
    expectPoint(eight.getPoint(8), 5, 20); // outside the count: untouched

    CPointCollector collector;
    p.collectPoints(collector);
    // The outline consists of the four corners plus the first one again to close it; centre and
    // edge points are left out.
    ASSERT_EQ(collector.getCount(), 5);
    EXPECT_EQ(collector.getPoints()[4], collector.getPoints()[0]);
    EXPECT_EQ(collector.getWxPoints()[2], wxPoint(15, 25));
}

TEST(Matrix, RotationProductAndPush)
{
    expectPoint(CTransformMatrix::transformPoint(CTransformMatrix::rotation(M_PI / 2), CDoublePoint(1, 0)), 0,
                1, 1e-12);

    // The second factor acts first. Here (1, 1) is scaled to (2, 2) and then moved to (12, 2);
    // with the factors swapped below it becomes (1 + 10) * 2 = 22.
    CTransformMatrix scaleThenMove =
        CTransformMatrix::product(CTransformMatrix::translation(10, 0), CTransformMatrix::scaling(2, 2));
    expectPoint(CTransformMatrix::transformPoint(scaleThenMove, CDoublePoint(1, 1)), 12, 2);
    CTransformMatrix moveThenScale =
        CTransformMatrix::product(CTransformMatrix::scaling(2, 2), CTransformMatrix::translation(10, 0));
    expectPoint(CTransformMatrix::transformPoint(moveThenScale, CDoublePoint(1, 1)), 22, 2);

    // The matrix pushed last is applied first: (1, 1) is scaled to (2, 2), then moved by (100,
    // 50).
    CMatrixStack stack;
    stack.push(CTransformMatrix::translation(100, 50));
    stack.push(CTransformMatrix::scaling(2, 2));
    expectPoint(CTransformMatrix::transformPoint(stack, CDoublePoint(1, 1)), 102, 52);
    stack.reset();
    expectPoint(CTransformMatrix::transformPoint(stack, CDoublePoint(1, 1)), 1, 1);
}

TEST(Matrix, SizesRectsPolygons)
{
    // A size is a distance, so translation leaves it alone.
    CDoubleSize s = CTransformMatrix::transformSize(CTransformMatrix::translation(5, 5), CDoubleSize(10, 20));
    EXPECT_DOUBLE_EQ(s.width, 10);
    EXPECT_DOUBLE_EQ(s.height, 20);
    // The result is not normalised. The far corner (10, 20) turns to (-20, 10), which leaves a
    // width of -20.
    expectRect(
        CTransformMatrix::transformRect(CTransformMatrix::rotation(M_PI / 2), CDoubleRect(0, 0, 10, 20)), 0,
        0, -20, 10, 1e-9);

    CPolygon four = CPolygon::fromRect(1, 1, 2, 2, 4);
    CPolygon out = CTransformMatrix::transformPolygon(CTransformMatrix::translation(1, 0), four);
    // The result has nine points even though the input counted four, and those beyond the input's
    // count are zero.
    EXPECT_EQ(out.getCount(), 9);
    expectPoint(out.getPoint(0), 2, 1);
    for (int i = 4; i < 9; ++i) {
        expectPoint(out.getPoint(i), 0, 0);
    }
    // The constructor takes the values row by row with the translation closing each row, while
    // at() takes the column first. The fourth argument, 7, is thus at(3, 0).
    CTransformMatrix columns(1, 0, 0, 7, 0, 1, 0, 9, 0, 0, 1, 0, 0, 0, 0, 1);
    expectPoint(CTransformMatrix::transformPoint(columns, CDoublePoint(0, 0)), 7, 9);
    EXPECT_EQ(columns.at(3, 0), 7);
    EXPECT_EQ(columns.at(3, 1), 9);
}

TEST(Matrix, InverseInSinglePrecision)
{
    auto isZero = [](const CTransformMatrix& m) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (m.at(r, c) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    // A determinant of 0.0001 or less counts as not invertible and gives a matrix of zeros: 0.005
    // * 0.01 and 0.01 * 0.01 fail, whereas 0.02 * 0.01 = 0.0002 below succeeds.
    EXPECT_TRUE(isZero(CTransformMatrix::inverse(CTransformMatrix::scaling(0.005, 0.01))));
    EXPECT_TRUE(isZero(CTransformMatrix::inverse(CTransformMatrix::scaling(0.01, 0.01))));
    CTransformMatrix untouched = CTransformMatrix::translation(1, 1);
    // On failure invert returns false and leaves the output matrix as it was, unlike inverse.
    EXPECT_FALSE(CTransformMatrix::invert(CTransformMatrix::scaling(0.01, 0.01), untouched));
    EXPECT_EQ(untouched.at(3, 0), 1);

    CTransformMatrix inv = CTransformMatrix::inverse(CTransformMatrix::scaling(0.02, 0.01));
    // The elements are exactly the float roundings of the quotients, so the comparison is exact.
    EXPECT_EQ(inv.at(0, 0), double(float(1 / 0.02)));
    EXPECT_EQ(inv.at(1, 1), double(float(1 / 0.01)));
    EXPECT_NEAR(inv.at(0, 0), 50, 1e-4);
    EXPECT_NEAR(inv.at(1, 1), 100, 1e-4);

    CTransformMatrix back = CTransformMatrix::inverse(CTransformMatrix::translation(3, 4));
    expectPoint(CTransformMatrix::transformPoint(back, CDoublePoint(0, 0)), -3, -4, 1e-6);
    EXPECT_NEAR(back.at(0, 0), 1, 1e-7);

    // Single precision survives a round trip only within tolerances.
    CTransformMatrix rot = CTransformMatrix::rotation(0.3);
    CTransformMatrix id = CTransformMatrix::product(CTransformMatrix::inverse(rot), rot);
    expectPoint(CTransformMatrix::transformPoint(id, CDoublePoint(100, 50)), 100, 50, 1e-4);
}

TEST(Geometry, AnglesAndRightAngles)
{
    EXPECT_DOUBLE_EQ(degreesToRadians(180), 180 * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(radiansToDegrees(1), 57.29577951308232);
    // The angle is cut to whole degrees towards zero before it is tested for a multiple of 90. So
    // 270.9 counts as 270, -180.2 as -180 and -0.5 as 0, while 89.99 becomes 89 and fails.
    for (double a : {0.0, 90.0, 180.5, 270.9, 360.0, -90.0, -180.2}) {
        EXPECT_TRUE(isRightAngle(a)) << a;
    }
    EXPECT_TRUE(isRightAngle(90.7));
    EXPECT_FALSE(isRightAngle(89.99));
    EXPECT_TRUE(isRightAngle(-0.5));
}

TEST(Geometry, Greyscale)
{
    EXPECT_EQ(toGreyscale(wxColour(255, 255, 255), 0.299, 0.587, 0.114, 255), wxColour(255, 255, 255, 255));
    EXPECT_EQ(toGreyscale(wxColour(0, 0, 0), 0.299, 0.587, 0.114, 255), wxColour(0, 0, 0, 255));
    // Weights that add up to more than 1 wrap around and are not clamped. The alpha of the result
    // is the last argument, not that of the colour passed in.
    EXPECT_EQ(toGreyscale(wxColour(255, 255, 255), 1, 1, 0, 7),
              wxColour(254, 254, 254, 7)); // low 8 bits of 510
}
