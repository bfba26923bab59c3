/*
 * Draws a bitmap into a rectangle, either in one piece or as fixed corners with resized edges and
 * centre. CImagePainter works out the pieces and hands each to drawImage() or drawBitmapPart(),
 * which the DC and graphics context variants implement in their own way. The context variant also
 * wraps the whole run in saved state and temporary rendering modes. Besides this, lines can be
 * drawn on a DC through a matrix, which CPaintToDC composes from mirroring, rotation and the
 * centres of two rectangles.
 */
#include "graphics/ImagePainter.h"

#include "graphics/EffectGraphicsContext.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <cmath>
#include <numbers>

namespace graphics {

namespace {

// The source part, cut to the bitmap: a margin larger than the bitmap would
// otherwise ask wx for a sub-bitmap outside it. Empty when nothing is left.
wxBitmap sourcePart(const wxBitmap& bitmap, const wxRect* source)
{
    if (!source) {
        return bitmap;
    }
    // Cutting shrinks the part but not the destination the caller worked out. A source 20 wide on
    // a bitmap 15 wide yields 15 columns, which drawBitmapPart() then stretches over 20.
    const wxRect part = source->Intersect(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    if (part.IsEmpty()) {
        return wxNullBitmap;
    }
    return bitmap.GetSubBitmap(part);
}

wxRect unscaledRect(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source)
{
    // Takes the requested source size, before any cut to the bitmap.
    const wxSize size = source ? source->GetSize() : bitmap.GetSize();
    return wxRect(point, size);
}

} // namespace

// ---- CImagePainter ----

void CImagePainter::paint(const CDoubleRect& destination, const wxBitmap& bitmap,
                          const CScaleMargins& margins, double zoom)
{
    const wxRect rect(int(destination.x), int(destination.y), int(destination.width),
                      int(destination.height));
    // This wxRect is no rectangle but a carrier for four margins: x is left, y top, width right
    // and height bottom. paintScaled() unpacks it in the same order.
    const wxRect ltrb(int(margins.left), int(margins.top), int(margins.right), int(margins.bottom));
    paintScaled(rect, bitmap, ltrb, zoom);
}

void CImagePainter::paintScaled(const wxRect& destination, const wxBitmap& bitmap, const wxRect& margins,
                                double zoom)
{
    const int x = destination.x;
    const int y = destination.y;
    const int w = destination.width;
    const int h = destination.height;
    const int W = bitmap.GetWidth();
    const int H = bitmap.GetHeight();
    const int l = margins.x;
    const int t = margins.y;
    const int r = margins.width;
    const int b = margins.height;
    const int o = seamOverlap;

    // Without margins there is nothing to keep unscaled, so the bitmap goes out in one piece,
    // stretched if its size differs from the destination.
    if (l == 0 && t == 0 && r == 0 && b == 0) {
        if (w == W && h == H) {
            drawImage(wxPoint(x, y), bitmap, nullptr, true);
        } else {
            drawBitmapPart(destination, bitmap, nullptr, true);
        }
        return;
    }

    struct Corner {
        wxRect source;
        wxPoint at;
    };
    // Corners keep their source size and are pinned to the corners of the destination, clockwise
    // from the top left.
    const Corner corners[] = {
        {{0, 0, l, t}, {x, y}},
        {{W - r, 0, r, t}, {x + w - r, y}},
        {{W - r, H - b, r, b}, {x + w - r, y + h - b}},
        {{0, H - b, l, b}, {x, y + h - b}},
    };
    for (const Corner& corner : corners) {
        if (corner.source.width > 0 && corner.source.height > 0) {
            drawImage(corner.at, bitmap, &corner.source, false);
        }
    }

    enum Operation { kPart, kByMode };
    struct Piece {
        Operation operation;
        wxRect destination;
        wxRect source;
    };
    // Left, right, top and bottom edges, then the centre, in drawing order. Destinations reach o
    // pixels past each inner seam while sources do not, so later pieces cover the joins with
    // earlier ones. With l and r 10, w 100 and o 1, the top edge starts at x + 9 and is 82 wide,
    // lying over one column of each corner.
    const Piece pieces[] = {
        {kPart, {x, y + t - o, l, h - t - b + 2 * o}, {0, t, l, H - t - b}},
        {kPart, {x + w - r, y + t - o, r, h - t - b + 2 * o}, {W - r, t, r, H - t - b}},
        {kByMode, {x + l - o, y, w - l - r + 2 * o, t}, {l, 0, W - l - r, t}},
        {kByMode, {x + l - o, y + h - b, w - l - r + 2 * o, b}, {l, H - b, W - l - r, b}},
        {kPart, {x + l - o, y + t - o, w - l - r + 2 * o, h - t - b + 2 * o}, {l, t, W - l - r, H - t - b}},
    };
    for (const Piece& piece : pieces) {
        // Margins that use up the destination or the bitmap leave a piece with no positive extent,
        // which is skipped.
        if (piece.destination.width > 0 && piece.destination.height > 0 && piece.source.width > 0 &&
            piece.source.height > 0) {
            // The side edges and the centre are stretched whatever edgeMode says; it affects just
            // the top and bottom edges.
            if (piece.operation == kPart) {
                drawBitmapPart(piece.destination, bitmap, &piece.source, false);
            } else {
                paintByMode(piece.destination, bitmap, &piece.source, false);
            }
        }
    }
}

void CImagePainter::paintByMode(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                                bool whole)
{
    // Mode 0 stretches the piece and mode 1 repeats it. With another value nothing is drawn.
    if (edgeMode == 0) {
        drawBitmapPart(destination, bitmap, source, whole);
    } else if (edgeMode == 1) {
        paintBitmap(destination, bitmap, source, whole);
    }
}

void CImagePainter::paintBitmap(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                                bool whole)
{
    const wxBitmap tile = source ? sourcePart(bitmap, source) : bitmap;
    // The loop below advances by the tile width, so a width of 0 would keep it from ending.
    if (!tile.IsOk() || tile.GetWidth() < 1) {
        return;
    }
    const int tileWidth = tile.GetWidth();
    const int tileHeight = tile.GetHeight();
    const int end = destination.x + destination.width;
    // Repeats in the x direction alone, at the tile's own height; the destination height is not
    // consulted. The last tile is cut to what remains: a width of 82 with tiles of 30 gives 30, 30
    // and 22.
    for (int c = destination.x; c < end; c += tileWidth) {
        const int rest = end - c;
        const wxRect part(0, 0, rest > tileWidth ? tileWidth : rest, tileHeight);
        // The part is relative to the tile, which has already been cut out of the bitmap, so the
        // original source must not be applied again.
        drawImage(wxPoint(c, destination.y), tile, &part, whole);
    }
}

// ---- CImagePainterDC ----

void CImagePainterDC::drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source,
                                bool whole)
{
    drawBitmapPart(unscaledRect(point, bitmap, source), bitmap, source, whole);
}

void CImagePainterDC::drawBitmapPart(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                                     bool whole)
{
    const wxBitmap part = sourcePart(bitmap, source);
    // Rescale() needs a positive width and height, so empty destinations have to leave before it.
    if (!part.IsOk() || destination.width <= 0 || destination.height <= 0) {
        return;
    }
    // At equal size the part is drawn directly, sparing the conversion to an image and back.
    // drawImage() normally ends up here.
    if (destination.GetSize() == part.GetSize()) {
        m_dc->DrawBitmap(part, destination.x, destination.y, true);
        return;
    }
    wxImage image = part.ConvertToImage();
    image.Rescale(destination.width, destination.height, wxIMAGE_QUALITY_NORMAL);
    // Screen depth, which keeps an alpha channel.
    m_dc->DrawBitmap(wxBitmap(image), destination.x, destination.y, true);
}

// ---- CImagePainterContext ----

void CImagePainterContext::paint(const CDoubleRect& destination, const wxBitmap& bitmap,
                                 const CScaleMargins& margins, double zoom)
{
    wxGraphicsContext* context = m_context->getGraphicsContext();
    // The state stack keeps the transformation and clipping; the two
    // rendering modes are put back by hand.
    const wxAntialiasMode antialias = context->GetAntialiasMode();
    // Both modes must be read before they are changed below, or the old values would be lost.
    const wxInterpolationQuality interpolation = context->GetInterpolationQuality();
    m_context->pushState();
    context->SetAntialiasMode(wxANTIALIAS_NONE);
    // A bitmap without margins is resized smoothly, while the separate pieces are drawn without
    // interpolation. The test sees the margins before they are cut to whole pixels.
    context->SetInterpolationQuality(margins.isEmpty() ? wxINTERPOLATION_BEST : wxINTERPOLATION_NONE);
    // The qualified name matters: a plain paint() would call this method again. The base layout
    // comes back through the drawing overrides below.
    CImagePainter::paint(destination, bitmap, margins, zoom);
    m_context->popState();
    context->SetAntialiasMode(antialias);
    context->SetInterpolationQuality(interpolation);
}

void CImagePainterContext::drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source,
                                     bool whole)
{
    drawBitmapPart(unscaledRect(point, bitmap, source), bitmap, source, whole);
}

void CImagePainterContext::drawBitmapPart(const wxRect& destination, const wxBitmap& bitmap,
                                          const wxRect* source, bool whole)
{
    const wxBitmap part = sourcePart(bitmap, source);
    if (!part.IsOk()) {
        return;
    }
    // The context does the scaling itself, so no resized image is made as in the DC variant.
    m_context->DrawBitmap(part, destination.x, destination.y, destination.width, destination.height);
}

// ---- CPaintMatrixDC ----

void CPaintMatrixDC::drawLine(double x1, double y1, double x2, double y2)
{
    const CDoublePoint a = CTransformMatrix::transformPoint(m_matrix, CDoublePoint(x1, y1));
    const CDoublePoint b = CTransformMatrix::transformPoint(m_matrix, CDoublePoint(x2, y2));
    // Rounds down after the transformation, so that coordinates on either side of zero move the
    // same way: -0.5 goes to -1, where a plain cast would give 0.
    m_dc->DrawLine(wxCoord(std::floor(a.x)), wxCoord(std::floor(a.y)), wxCoord(std::floor(b.x)),
                   wxCoord(std::floor(b.y)));
}

void CPaintMatrixDC::SetPen(const wxPen& pen)
{
    m_dc->SetPen(pen);
}

void CPaintMatrixDC::SetBrush(const wxBrush& brush)
{
    m_dc->SetBrush(brush);
}

CPaintToDC::CPaintToDC(wxDC* dc, const CTransformMatrix& base, bool mirrorX, bool mirrorY, double rotation,
                       const CDoubleRect& placement, const CDoubleRect& content)
    : CPaintMatrixDC(dc, base)
{
    const CDoublePoint from = content.getCenter();
    const CDoublePoint to = placement.getCenter();
    // Mirroring about the y axis negates x, and the other way round, hence the crossed names.
    const double sx = mirrorY ? -1 : 1;
    const double sy = mirrorX ? -1 : 1;
    // Each product applies its second argument first, so the steps run in the order written:
    // content centre to the origin, mirror, rotate, then out to the placement centre. Mirroring
    // and turning therefore happen about the content's centre. With centres (50, 50) and (200,
    // 100), mirrorY and no rotation, (60, 50) goes to (10, 0), (-10, 0) and finally (190, 100).
    // The content is not scaled to the placement.
    CTransformMatrix m = CTransformMatrix::translation(-from.x, -from.y);
    m = CTransformMatrix::product(CTransformMatrix::scaling(sx, sy), m);
    m = CTransformMatrix::product(CTransformMatrix::rotation(degreesToRadians(rotation)), m);
    m = CTransformMatrix::product(CTransformMatrix::translation(to.x, to.y), m);
    // The base comes last, so it acts on the content once that is placed.
    m_matrix = CTransformMatrix::product(base, m);
}

// ---- free functions ----

double angleOfLine(const CDoublePoint& from, const CDoublePoint& to)
{
    const CDoublePoint d = to - from;
    // The arc cosine covers just 0 to pi and loses the direction in y, which the sign change below
    // restores. From (0, 0) to (0, -1) it gives pi/2, then -pi/2, and finally 3 pi/2. The two
    // points must differ, as a zero length leads to NaN.
    double angle = std::acos(d.x / d.length());
    if (from.y > to.y) {
        angle = -angle;
    }
    while (angle < 0) {
        angle += 2 * std::numbers::pi;
    }
    return angle;
}

} // namespace graphics
