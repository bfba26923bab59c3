/*
 * Builds, combines, inverts and applies 4x4 matrices for drawing in the plane. Points are row
 * vectors, so translation sits in row 3, and a product applies its second argument before its
 * first. Determinant and inverse both go through 3x3 minors whose entries are rounded to single
 * precision. The matrix stack uses the same product to nest transformations.
 */
#include "graphics/TransformMatrix.h"

#include <cmath>

namespace graphics {

namespace {

// 3x3 determinant by the rule of Sarrus, entries in single precision.
double sarrus(const float a[3][3])
{
    double d = 0;
    d += double(a[0][0]) * a[1][1] * a[2][2];
    d += double(a[0][1]) * a[1][2] * a[2][0];
    d += double(a[0][2]) * a[1][0] * a[2][1];
    d -= double(a[0][2]) * a[1][1] * a[2][0];
    d -= double(a[0][0]) * a[1][2] * a[2][1];
    d -= double(a[0][1]) * a[1][0] * a[2][2];
    return d;
}

// The minor without the given row and column, converted to single precision.
double minorDeterminant(const CTransformMatrix& m, int row, int column)
{
    float a[3][3];
    int r = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == row) {
            continue;
        }
        int c = 0;
        for (int j = 0; j < 4; ++j) {
            if (j == column) {
                continue;
            }
            // r and c advance past kept entries alone, so the nine that remain are packed into a
            // without gaps.
            a[r][c++] = float(m.at(i, j));
        }
        ++r;
    }
    return sarrus(a);
}

} // namespace

CTransformMatrix::CTransformMatrix()
{
    setIdentity();
}

CTransformMatrix::CTransformMatrix(double a0, double a1, double a2, double a3, double a4, double a5,
                                   double a6, double a7, double a8, double a9, double a10, double a11,
                                   double a12, double a13, double a14, double a15)
{
    const double args[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
    for (int k = 0; k < 16; ++k) {
        // Arguments fill the matrix column by column: a0 to a3 form column 0, which makes a3 the x
        // translation and a7 the y translation.
        m[k % 4][k / 4] = args[k];
    }
}

void CTransformMatrix::clear()
{
    for (auto& row : m) {
        for (double& v : row) {
            v = 0;
        }
    }
}

void CTransformMatrix::setIdentity()
{
    clear();
    for (int i = 0; i < 4; ++i) {
        m[i][i] = 1;
    }
}

CTransformMatrix CTransformMatrix::translation(double dx, double dy)
{
    CTransformMatrix t;
    t.m[3][0] = dx;
    t.m[3][1] = dy;
    return t;
}

CTransformMatrix CTransformMatrix::scaling(double sx, double sy)
{
    CTransformMatrix t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    return t;
}

CTransformMatrix CTransformMatrix::rotation(double a)
{
    CTransformMatrix t;
    // A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to about
    // (0, 1).
    t.m[0][0] = std::cos(a);
    t.m[0][1] = std::sin(a);
    t.m[1][0] = -std::sin(a);
    t.m[1][1] = std::cos(a);
    return t;
}

CTransformMatrix CTransformMatrix::product(const CTransformMatrix& a, const CTransformMatrix& b)
{
    // b on the left: out(r, c) = sum b(r, k) * a(k, c).
    CTransformMatrix out;
    // For example, the product of scaling(2, 2) and translation(5, 0) takes x = 1 first to 6 and
    // then to 12; swapping the arguments would give 7.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += b.m[r][k] * a.m[k][c];
            }
            out.m[r][c] = sum;
        }
    }
    return out;
}

double CTransformMatrix::determinant() const
{
    long double d = 0;
    // Expands along row 0 with alternating signs.
    for (int i = 0; i < 4; ++i) {
        double term = m[0][i] * minorDeterminant(*this, 0, i);
        d += (i % 2 == 0) ? term : -term;
    }
    return double(d);
}

bool CTransformMatrix::invert(const CTransformMatrix& matrix, CTransformMatrix& out)
{
    double d = matrix.determinant();
    // Written as a negated test so that a NaN determinant is refused as well. Small scales also
    // fail: 0.005 in both directions has a determinant of 0.000025.
    if (!(std::fabs(d) >= 0.0001)) {
        return false;
    }
    CTransformMatrix result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The 3x3 minor bordered by a 1 has the minor's own determinant.
            double cofactor = minorDeterminant(matrix, i, j);
            if ((i + j) % 2 != 0) {
                cofactor = -cofactor;
            }
            // The swapped indices transpose the cofactors, as the inverse requires.
            result.m[j][i] = double(float(cofactor / d));
        }
    }
    // Written at the very end, so out may be the same object as matrix and stays untouched on
    // failure.
    out = result;
    return true;
}

CTransformMatrix CTransformMatrix::inverse(const CTransformMatrix& matrix)
{
    CTransformMatrix out;
    if (!invert(matrix, out)) {
        // After a failure out would still be the identity; clearing it gives callers an all-zero
        // matrix, which sends each point to (0, 0).
        out.clear();
    }
    return out;
}

CDoublePoint CTransformMatrix::transformPoint(const CTransformMatrix& t, const CDoublePoint& p)
{
    // The point is treated as having z and w equal to 1, so rows 2 and 3 are both added in. There
    // is no division by w.
    return {p.x * t.m[0][0] + p.y * t.m[1][0] + t.m[2][0] + t.m[3][0],
            p.x * t.m[0][1] + p.y * t.m[1][1] + t.m[2][1] + t.m[3][1]};
}

CDoubleSize CTransformMatrix::transformSize(const CTransformMatrix& t, const CDoubleSize& s)
{
    // Row 3 is left out, because moving something must not change its size.
    return {s.width * t.m[0][0] + s.height * t.m[1][0] + t.m[2][0],
            s.width * t.m[0][1] + s.height * t.m[1][1] + t.m[2][1]};
}

CDoubleRect CTransformMatrix::transformRect(const CTransformMatrix& t, const CDoubleRect& r)
{
    // Just two opposite corners are transformed, so the result is not a bounding box under
    // rotation. Mirroring gives negative extents: negating x turns x 10, width 20 into x -10,
    // width -20.
    return CDoubleRect::fromCorners(transformPoint(t, r.getAnchor(0)), transformPoint(t, r.getAnchor(1)));
}

CPolygon CTransformMatrix::transformPolygon(const CTransformMatrix& t, const CPolygon& polygon)
{
    CPolygon out(CPolygon::kPoints);
    int n = polygon.getCount();
    // The count may lie outside the array, so it is limited first. The result reports kPoints as
    // its count, whatever the source had.
    n = n < 0 ? 0 : (n > CPolygon::kPoints ? CPolygon::kPoints : n);
    for (int i = 0; i < n; ++i) {
        out.setPoint(i, transformPoint(t, polygon.getPoint(i)));
    }
    return out;
}

void CMatrixStack::push(const CTransformMatrix& matrix)
{
    m_saved.push_back(m_current);
    // The new matrix acts on points before the ones already in force, so nested content is placed
    // in its parent's coordinates.
    m_current = CTransformMatrix::product(m_current, matrix);
}

void CMatrixStack::reset()
{
    while (!m_saved.empty()) {
        m_saved.pop_back();
    }
    m_current.setIdentity();
}

} // namespace graphics
