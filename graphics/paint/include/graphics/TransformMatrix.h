#pragma once

// The affine transformation of graphic documents: a 4x4 matrix of doubles,
// stored row by row, applied to points as row vectors (x, y, 1, 1) from the
// left. product(a, b) applies b first, then a.

#include "graphics/Geometry.h"

#include <deque>

namespace graphics {

class CTransformMatrix {
public:
    // The identity.
    CTransformMatrix();
    // Arguments run column by column: the k-th goes to m(k mod 4, k div 4).
    CTransformMatrix(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                     double a8, double a9, double a10, double a11, double a12, double a13, double a14,
                     double a15);

    void clear();
    void setIdentity();

    double& at(int row, int column) { return m[row][column]; }
    double at(int row, int column) const { return m[row][column]; }

    static CTransformMatrix translation(double dx, double dy);
    static CTransformMatrix translationTo(const CDoublePoint& point) { return translation(point.x, point.y); }
    static CTransformMatrix scaling(double sx, double sy);
    // Clockwise on screen for a positive angle (y grows downwards).
    static CTransformMatrix rotation(double radians);

    double getScaleX() const { return m[0][0]; }
    double getScaleY() const { return m[1][1]; }

    // The matrix b x a: transforming by it is transforming by b, then by a.
    static CTransformMatrix product(const CTransformMatrix& a, const CTransformMatrix& b);
    // Expansion along row 0 with 3x3 minors in single precision.
    double determinant() const;
    // False when |determinant| < 0.0001; out then is untouched. Entries of the
    // inverse carry single precision.
    static bool invert(const CTransformMatrix& matrix, CTransformMatrix& out);
    // The inverse, or the all-zero matrix for a singular one.
    static CTransformMatrix inverse(const CTransformMatrix& matrix);

    static CDoublePoint transformPoint(const CTransformMatrix& matrix, const CDoublePoint& point);
    // Without the translation row.
    static CDoubleSize transformSize(const CTransformMatrix& matrix, const CDoubleSize& size);
    // The two transformed corners (anchors 0 and 1); extents may turn negative.
    static CDoubleRect transformRect(const CTransformMatrix& matrix, const CDoubleRect& rect);
    // The first count points transformed, the rest (0, 0); count 9.
    static CPolygon transformPolygon(const CTransformMatrix& matrix, const CPolygon& polygon);

private:
    double m[4][4];
};

class CMatrixStack {
public:
    CMatrixStack() = default;

    // Saves the current matrix; current = product(current, matrix): the pushed
    // matrix applies first, inside the frame the earlier pushes set up.
    void push(const CTransformMatrix& matrix);
    void reset();
    const CTransformMatrix& getMatrix() const { return m_current; }
    operator const CTransformMatrix&() const { return m_current; }

private:
    CTransformMatrix m_current;
    std::deque<CTransformMatrix> m_saved;
};

} // namespace graphics
