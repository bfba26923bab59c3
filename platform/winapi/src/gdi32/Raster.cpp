// GDI32 primitives: lines, rectangles, ellipses, rounded rectangles,
// polygons, pixels, pattern blits and region painting, by integer rules.

#include "gdi32/Pixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace winapi {
namespace detail {

// Turns GDI drawing calls into clipped writes of 32-bit pixels. A public call opens a Canvas on
// the context, maps logical points to surface coordinates, makes an Ink from a brush, pen or
// colour, and breaks the shape into rectangles, row spans or dots. Those pieces go through
// paintRect or paintPixel, which clip, report the touched area and write, using mixRop2 where a
// plain fill will not do. Outlines come either from Stroke, which steps along lines and carries
// the dash phase, or from row spans compared with their neighbours.
std::uint32_t mixRop2(int rop2, std::uint32_t d, std::uint32_t p)
{
    std::uint32_t r;
    switch (rop2) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(d | p);
        break;
    case R2_MASKNOTPEN:
        r = d & ~p;
        break;
    case R2_NOTCOPYPEN:
        r = ~p;
        break;
    case R2_MASKPENNOT:
        r = p & ~d;
        break;
    case R2_NOT:
        r = ~d;
        break;
    case R2_XORPEN:
        r = d ^ p;
        break;
    case R2_NOTMASKPEN:
        r = ~(d & p);
        break;
    case R2_MASKPEN:
        r = d & p;
        break;
    case R2_NOTXORPEN:
        r = ~(d ^ p);
        break;
    case R2_NOP:
        r = d;
        break;
    case R2_MERGENOTPEN:
        r = d | ~p;
        break;
    case R2_MERGEPENNOT:
        r = p | ~d;
        break;
    case R2_MERGEPEN:
        r = d | p;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    // R2_COPYPEN lands here, and so does any value not listed above.
    default:
        r = p;
        break;
    }
    // The inverting cases also set the top byte, and the mask clears it again. With d = 0 and p =
    // 0x0000FF, R2_NOTMERGEPEN gives 0xFFFFFF00, which becomes 0x00FFFF00.
    return r & 0x00FFFFFFu;
}

Ink solidInk(const Canvas& canvas, COLORREF color, int rop2)
{
    Ink ink;
    // On a monochrome surface the ink is reduced to 0 or 0xFFFFFF before any mixing. A bitwise mix
    // of two such values is again one of the two, so the surface stays two-valued.
    const bool mono = canvas.surface && canvas.surface->monochrome;
    ink.value = mono ? monoPixelOf(color) : pixelOf(color);
    ink.rop2 = rop2;
    return ink;
}

Ink brushInk(const Canvas& canvas, const Brush& brush, int rop2)
{
    if (brush.style == BS_NULL) {
        Ink ink;
        ink.none = true;
        return ink;
    }
    // A pattern style without a pattern surface falls through to the solid case below and uses the
    // brush's colour.
    if (brush.style == BS_PATTERN && brush.pattern) {
        Ink ink;
        const DcState& s = canvas.dc->state;
        const bool mono = canvas.surface && canvas.surface->monochrome;
        // The ink only borrows the pattern surface, so the brush must stay alive for as long as
        // the ink is in use.
        ink.pattern = brush.pattern.get();
        // Tiles are anchored to the context, not to the shape being filled, so two neighbouring
        // fills continue the same pattern across their shared edge.
        ink.origin =
            POINT{s.brushOrg.x + canvas.dc->deviceOrigin().x, s.brushOrg.y + canvas.dc->deviceOrigin().y};
        ink.foreground = mono ? monoPixelOf(s.textColor) : pixelOf(s.textColor);
        ink.background = mono ? monoPixelOf(s.bkColor) : pixelOf(s.bkColor);
        ink.rop2 = rop2;
        return ink;
    }
    return solidInk(canvas, brush.dcBrush ? canvas.dc->state.dcBrushColor : brush.color, rop2);
}

COLORREF penColor(const Canvas& canvas)
{
    const Pen& pen = *canvas.dc->state.pen;
    return pen.dcPen ? canvas.dc->state.dcPenColor : pen.logPen.lopnColor;
}

namespace {

void writeSpan(std::uint32_t* row, LONG x0, LONG x1, LONG y, const Ink& ink)
{
    // A plain copy ignores the old pixel, and a solid ink already has a zero top byte, so the bulk
    // fill stores what mixRop2 would return.
    if (ink.rop2 == R2_COPYPEN && !ink.pattern) {
        std::fill(row + x0, row + x1, ink.value);
        return;
    }
    for (LONG x = x0; x < x1; ++x)
        row[x] = mixRop2(ink.rop2, row[x], ink.at(x, y));
}

} // namespace

void paintPixel(Canvas& canvas, LONG x, LONG y, const Ink& ink)
{
    // This is the only clipping a single pixel gets, so it must come before the row is indexed.
    if (ink.none || !canvas.surface || !canvas.visible(x, y))
        return;
    canvas.touched(RECT{x, y, x + 1, y + 1});
    std::uint32_t& p = canvas.surface->row(y)[x];
    p = mixRop2(ink.rop2, p, ink.at(x, y));
}

void paintSpan(Canvas& canvas, LONG y, LONG x0, LONG x1, const Ink& ink)
{
    paintRect(canvas, RECT{x0, y, x1, y + 1}, ink);
}

namespace {

// A solid copy through pixman, part by part of the clip; false when pixman
// cannot address the surface (bottom-up).
bool fillSolid(Canvas& canvas, const RECT& rect, std::uint32_t value)
{
    Surface* surface = canvas.surface;
    // False means that nothing has been painted or reported yet; paintRect relies on this to do
    // the whole rectangle by its row path instead.
    if (!surface || surface->stride() <= 0)
        return false;
    const RECT part = rectIntersection(rect, canvas.clipBox);
    // An empty intersection counts as done, which keeps the caller from trying the same rectangle
    // again.
    if (rectEmpty(part))
        return true;
    canvas.touched(part);
    auto* bits = reinterpret_cast<std::uint32_t*>(surface->top());
    // pixman takes the stride in 32-bit words, so rows of 400 bytes give 100.
    const int stride = static_cast<int>(surface->stride() / 4);
    auto fill = [&](const RECT& r) {
        pixman_fill(bits, stride, 32, r.left, r.top, r.right - r.left, r.bottom - r.top, value);
    };
    if (canvas.simpleClip) {
        fill(part);
        return true;
    }
    int count = 0;
    const pixman_box32_t* boxes = canvas.clip->boxes(count);
    for (int i = 0; i < count; ++i) {
        // The boxes are ordered from top to bottom: those above the part are passed over, and the
        // first one that starts at or below its bottom ends the search.
        if (boxes[i].y2 <= part.top)
            continue;
        if (boxes[i].y1 >= part.bottom)
            break;
        const RECT piece = rectIntersection(part, RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
        if (!rectEmpty(piece))
            fill(piece);
    }
    return true;
}

} // namespace

void paintRect(Canvas& canvas, const RECT& rect, const Ink& ink)
{
    if (ink.none)
        return;
    // Only a solid copy can go to fillSolid, which knows neither mixing nor patterns. Anything
    // else, or a surface it declines, is written row by row.
    if (ink.rop2 == R2_COPYPEN && !ink.pattern && fillSolid(canvas, rect, ink.value))
        return;
    forClipped(canvas, rect,
               [&](std::uint32_t* row, LONG x0, LONG x1, LONG y) { writeSpan(row, x0, x1, y, ink); });
}

bool fillWithBrush(HDC dc, const RECT& logical, HBRUSH brush)
{
    const Brush* object = peekBrush(brush);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    Canvas canvas;
    if (!canvas.open(dc))
        return false;
    // A context without a surface and an empty rectangle both succeed with nothing painted.
    if (!canvas.surface || rectEmpty(logical))
        return true;
    // The common case, a solid brush, without making its ink.
    const bool solid = object->style == BS_SOLID && !canvas.surface->monochrome;
    // Monochrome surfaces are kept off the short path because pixelOf does not reduce the colour
    // to black or white; brushInk does. When fillSolid declines the surface, the second call
    // paints the full rectangle, so no pixel is missed.
    if (!solid || !fillSolid(canvas, canvas.toSurface(logical),
                             pixelOf(object->dcBrush ? canvas.dc->state.dcBrushColor : object->color)))
        paintRect(canvas, canvas.toSurface(logical), brushInk(canvas, *object));
    return true;
}

void paintRegion(Canvas& canvas, const Rgn& region, const Ink& ink)
{
    // The boxes of a region do not overlap, so inks that depend on the old pixel, such as R2_NOT,
    // are applied once to each pixel.
    int count = 0;
    const pixman_box32_t* boxes = region.boxes(count);
    for (int i = 0; i < count; ++i)
        paintRect(canvas, RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2}, ink);
}

namespace {

// The dash pattern of a pen style (on and off runs), empty for solid.
std::vector<int> dashesOf(int style)
{
    // Lengths count dots along the line, and even positions in the list are the drawn runs.
    // PS_DASHDOT draws 9, skips 6, draws 3 and skips 6, then starts over. Each list has an even
    // length, so drawn and skipped runs still alternate after the wrap.
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// A pen stroke: nibs along lines, with the dash phase kept across segments.
class Stroke {
public:
    // Pen, mix mode and background settings are read once here, so a stroke keeps the look it was
    // created with. The canvas is held by reference and must outlive the stroke.
    explicit Stroke(Canvas& canvas) : m_canvas(canvas)
    {
        const DcState& s = canvas.dc->state;
        const Pen& pen = *s.pen;
        m_none = pen.style() == PS_NULL;
        // Broken styles are drawn one pixel wide whatever width the pen carries; only solid and
        // inside-frame pens use it.
        m_width = pen.style() == PS_SOLID || pen.style() == PS_INSIDEFRAME ? pen.width() : 1;
        m_ink = solidInk(canvas, penColor(canvas), s.rop2);
        m_dashes = dashesOf(pen.style());
        // With an opaque background the gaps are painted in the background colour; otherwise dot
        // skips them and the destination shows through.
        if (s.bkMode == OPAQUE && !m_dashes.empty()) {
            m_gap = solidInk(canvas, s.bkColor, s.rop2);
            m_fillGaps = true;
        }
    }

    bool none() const { return m_none; }
    int width() const { return m_width; }

    // Surface coordinates; the end pixel is left out.
    void line(LONG x0, LONG y0, LONG x1, LONG y1)
    {
        if (m_none)
            return;
        // Integer line stepping: dx is positive and dy negative, and err tells which axis is
        // behind. From (0,0) to (3,1), err starts at 2 and the dots are (0,0), (1,0) and (2,1).
        const LONG dx = std::abs(x1 - x0);
        const LONG dy = -std::abs(y1 - y0);
        const LONG sx = x0 < x1 ? 1 : -1;
        const LONG sy = y0 < y1 ? 1 : -1;
        LONG err = dx + dy;
        LONG x = x0, y = y0;
        // The test comes before the dot, so the end pixel is left to the next segment and a joint
        // is not drawn twice. A line of zero length draws nothing and leaves the dash phase alone.
        while (x != x1 || y != y1) {
            dot(x, y);
            // Both tests must use the value from before either update; a diagonal step is the case
            // where both succeed.
            const LONG e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    void dot(LONG x, LONG y)
    {
        const Ink* ink = &m_ink;
        if (!m_dashes.empty()) {
            // The state is read before the run advances, so this dot still belongs to the current
            // run. For PS_DOT, dots 0 to 2 are drawn and 3 to 5 are gaps. The count advances even
            // for clipped or skipped dots, so the pattern does not shift with the clip.
            const bool on = (m_dashIndex % 2) == 0;
            if (++m_dashRun >= m_dashes[m_dashIndex]) {
                m_dashRun = 0;
                m_dashIndex = (m_dashIndex + 1) % m_dashes.size();
            }
            if (!on) {
                if (!m_fillGaps)
                    return;
                ink = &m_gap;
            }
        }
        if (m_width == 1) {
            paintPixel(m_canvas, x, y, *ink);
            return;
        }
        // The nib is a square around the point, with the odd pixel of an even width on the left
        // and top. Width 3 covers x - 1 to x + 1, and width 4 covers x - 2 to x + 1.
        const LONG a = m_width / 2;
        paintRect(m_canvas, RECT{x - a, y - a, x - a + m_width, y - a + m_width}, *ink);
    }

private:
    Canvas& m_canvas;
    bool m_none = false;
    int m_width = 1;
    Ink m_ink;
    Ink m_gap;
    bool m_fillGaps = false;
    std::vector<int> m_dashes;
    std::size_t m_dashIndex = 0;
    int m_dashRun = 0;
};

// Row spans (inclusive x) of a shape, one per row from `top`.
struct Spans {
    // Entry i of rows belongs to surface row top + i, so empty rows must keep their place in the
    // list.
    LONG top = 0;
    std::vector<std::pair<LONG, LONG>> rows; // first > second: an empty row
};

// The largest integer whose square does not exceed v, or 0 when v is not positive. The
// floating-point root may be off by a little for large values, so the two loops correct it with
// exact integers.
long long isqrt(long long v)
{
    if (v <= 0)
        return 0;
    auto r = static_cast<long long>(std::sqrt(static_cast<double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The insets of the rows of the ellipse inscribed in a cw x ch box: the
// pixels whose centres lie inside; -1 for an empty row.
std::vector<LONG> ellipseInsets(LONG cw, LONG ch)
{
    std::vector<LONG> insets(static_cast<std::size_t>(std::max<LONG>(ch, 0)), -1);
    if (cw <= 0 || ch <= 0)
        return insets;
    // The products below take the sides to the fourth power, so the work is done in 64 bits.
    const long long W = cw, H = ch;
    for (LONG i = 0; i < ch; ++i) {
        // Doubled offsets from the centre: u for columns, v for the row.
        const long long v = 2 * i + 1 - H;
        // A centre is inside when u * u * H * H + v * v * W * W <= W * W * H * H; room is what the
        // row leaves for the u term. For a 4 x 4 box, row 0 has v = -3 and room 256 - 144 = 112.
        const long long room = W * W * H * H - v * v * W * W;
        if (room < 0)
            continue;
        long long u = isqrt(room / (H * H));
        while (u * u * H * H > room)
            --u;
        // Column centres lie at every second value of u, so a root that falls between two of them
        // moves inward. In the 4 x 4 box, row 0 has root 2, which becomes 1 and gives an inset of
        // 1; row 1 has root 3 and an inset of 0.
        if ((u - (W + 1)) % 2 != 0)
            --u; // u has the parity of W + 1
        // This happens on narrow even widths, where even the two middle columns miss the ellipse;
        // the row keeps its -1.
        if (u < 0)
            continue;
        // Column x has u = 2x + 1 - W; the leftmost inside has u = -umax.
        insets[static_cast<std::size_t>(i)] = static_cast<LONG>((W - 1 - u) / 2);
    }
    return insets;
}

// A rectangle with rounded corners (cw x ch ellipse quarters); an ellipse
// when the corners are the whole box.
Spans roundedSpans(const RECT& box, LONG cw, LONG ch)
{
    Spans spans;
    spans.top = box.top;
    const LONG w = box.right - box.left;
    const LONG h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return spans;
    // Corners larger than the box shrink to it, so the upper and lower quarters cannot overlap.
    cw = std::clamp<LONG>(cw, 0, w);
    ch = std::clamp<LONG>(ch, 0, h);
    const std::vector<LONG> insets = ellipseInsets(cw, ch);
    for (LONG y = 0; y < h; ++y) {
        LONG inset = 0;
        if (ch > 0 && cw > 0) {
            LONG i = -1;
            // The upper half of the insets serves the top rows and the lower half the bottom rows;
            // rows between them run the full width. With h = 10 and ch = 4, rows 0 and 1 use
            // insets 0 and 1, and rows 8 and 9 use insets 2 and 3. For an odd ch the middle inset
            // is not used, and that row is full width too.
            if (y < ch / 2)
                i = y;
            else if (h - 1 - y < ch / 2)
                i = ch - 1 - (h - 1 - y);
            if (i >= 0)
                inset = insets[static_cast<std::size_t>(i)];
        }
        // An empty row is stored as a reversed pair instead of being dropped, which keeps the row
        // index in step with the surface row.
        if (inset < 0)
            spans.rows.emplace_back(1, 0);
        else
            spans.rows.emplace_back(box.left + inset, box.right - 1 - inset);
    }
    return spans;
}

bool rowEmpty(const std::pair<LONG, LONG>& r)
{
    return r.first > r.second;
}

// Fill and one-pixel outline of a shape: outline pixels have a neighbour
// (left, right, up or down) outside it.
void paintShape(Canvas& canvas, const Spans& spans, const Ink* fill, const Ink* outline)
{
    const std::size_t n = spans.rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto row = spans.rows[i];
        if (rowEmpty(row))
            continue;
        const LONG y = spans.top + static_cast<LONG>(i);
        const std::pair<LONG, LONG> none{1, 0};
        const auto up = i > 0 ? spans.rows[i - 1] : none;
        const auto down = i + 1 < n ? spans.rows[i + 1] : none;
        // in0 to in1 are the pixels with all four neighbours inside. The ends of the row are
        // excluded here, and the rows above and below narrow the interval further. In the spans
        // (1,2), (0,3), (0,3), (1,2), the second row gets 1 to 2 as its interior and 0 and 3 as
        // its outline.
        LONG in0 = row.first + 1, in1 = row.second - 1;
        // Next to an empty row each pixel is an edge pixel, so the interior is made empty.
        if (rowEmpty(up) || rowEmpty(down)) {
            in0 = 1;
            in1 = 0;
        } else {
            in0 = std::max({in0, up.first, down.first});
            in1 = std::min({in1, up.second, down.second});
        }
        // Without an outline the interior does not matter, and the fill takes the whole row, edge
        // pixels included.
        if (!outline) {
            if (fill)
                paintSpan(canvas, y, row.first, row.second + 1, *fill);
            continue;
        }
        if (in0 > in1) {
            paintSpan(canvas, y, row.first, row.second + 1, *outline);
            continue;
        }
        paintSpan(canvas, y, row.first, in0, *outline);
        if (fill)
            paintSpan(canvas, y, in0, in1 + 1, *fill);
        paintSpan(canvas, y, in1 + 1, row.second + 1, *outline);
    }
}

// Like paintShape for a pen wider than one pixel: the outline is the band
// between the box grown by half the width and the box shrunk by the rest.
void paintWideShape(Canvas& canvas, const RECT& box, LONG cw, LONG ch, int width, const Ink* fill,
                    const Ink& outline)
{
    const LONG a = width / 2;
    // For a box from 0 to 10 and width 3, outer runs from -1 to 11 and inner from 2 to 8, which
    // leaves bands of three pixels on both sides.
    const RECT outer{box.left - a, box.top - a, box.right + (width - 1 - a), box.bottom + (width - 1 - a)};
    const RECT inner{outer.left + width, outer.top + width, outer.right - width, outer.bottom - width};
    // Corner sizes change by the same amounts as the boxes, so an ellipse stays an ellipse in
    // both. A zero corner stays zero, to keep square corners square at any pen width.
    const Spans out = roundedSpans(outer, cw ? cw + width - 1 : 0, ch ? ch + width - 1 : 0);
    const Spans in =
        roundedSpans(inner, std::max<LONG>(cw - width - 1, 0), std::max<LONG>(ch - width - 1, 0));
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        const auto row = out.rows[i];
        if (rowEmpty(row))
            continue;
        const LONG y = out.top + static_cast<LONG>(i);
        const LONG j = y - in.top;
        // Rows above or below the inner box have no hole, and a pen wide enough to leave no inner
        // box gives no inner rows at all. In both cases the outline covers the full row.
        const auto hole = (j >= 0 && j < static_cast<LONG>(in.rows.size()))
                              ? in.rows[static_cast<std::size_t>(j)]
                              : std::pair<LONG, LONG>{1, 0};
        if (rowEmpty(hole)) {
            paintSpan(canvas, y, row.first, row.second + 1, outline);
            continue;
        }
        paintSpan(canvas, y, row.first, hole.first, outline);
        if (fill)
            paintSpan(canvas, y, hole.first, hole.second + 1, *fill);
        paintSpan(canvas, y, hole.second + 1, row.second + 1, outline);
    }
}

// Callers may give the corners in any order; they are sorted before mapping, and the result
// excludes its right and bottom edges.
RECT orderedBox(const Canvas& canvas, int left, int top, int right, int bottom)
{
    const RECT r = canvas.toSurface(
        RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return r;
}

BOOL drawRounded(HDC dc, int left, int top, int right, int bottom, int cw, int ch, bool ellipse)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    if (!canvas.surface)
        return TRUE;
    const RECT box = orderedBox(canvas, left, top, right, bottom);
    if (rectEmpty(box))
        return TRUE;
    // Taking the corner size from the mapped box makes the quarters meet, which turns the rounded
    // rectangle into an ellipse.
    if (ellipse) {
        cw = box.right - box.left;
        ch = box.bottom - box.top;
    }
    const Ink fill = brushInk(canvas, *canvas.dc->state.brush, canvas.dc->state.rop2);
    // The stroke only supplies the pen's visibility and width here. The outline itself is painted
    // from spans, so an outline pixel is mixed once even with an inverting mode.
    Stroke stroke(canvas);
    const Ink* fillInk = fill.none ? nullptr : &fill;
    const Ink pen = solidInk(canvas, penColor(canvas), canvas.dc->state.rop2);
    if (stroke.none()) {
        if (fillInk)
            paintShape(canvas, roundedSpans(box, cw, ch), fillInk, nullptr);
        return TRUE;
    }
    if (stroke.width() > 1)
        paintWideShape(canvas, box, cw, ch, stroke.width(), fillInk, pen);
    else
        paintShape(canvas, roundedSpans(box, cw, ch), fillInk, &pen);
    return TRUE;
}

struct Crossing {
    double x;
    int direction;
};

void fillPolygon(Canvas& canvas, const std::vector<POINT>& points, int mode, const Ink& ink)
{
    if (points.size() < 3 || ink.none)
        return;
    LONG top = points[0].y, bottom = points[0].y;
    for (const POINT& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rows outside the clip box are dropped before any edge is examined, so a very tall polygon
    // costs no more than its visible rows.
    top = std::max(top, canvas.clipBox.top);
    bottom = std::min(bottom, canvas.clipBox.bottom);
    std::vector<Crossing> crossings;
    for (LONG y = top; y < bottom; ++y) {
        // Rows are sampled at pixel centres. Vertices have whole coordinates, so a sample never
        // passes through one, and horizontal edges can be ignored.
        const double sy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const POINT a = points[i];
            const POINT b = points[(i + 1) % points.size()];
            if (a.y == b.y)
                continue;
            const bool down = a.y < b.y;
            const double y0 = down ? a.y : b.y;
            const double y1 = down ? b.y : a.y;
            if (sy < y0 || sy >= y1)
                continue;
            // Where the edge meets the sample line; the division is safe from zero because
            // horizontal edges were skipped above.
            const double x = a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            crossings.push_back(Crossing{x, down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            // In WINDING mode the signed sum counts how often the outline encloses this stretch,
            // so overlapping loops of the same direction stay filled. Otherwise every second
            // stretch is filled.
            const bool inside = mode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            // A pixel belongs to the stretch when its centre lies at or right of the first
            // crossing and left of the second. Crossings at 2.0 and 5.0 give pixels 2 to 4.
            // Because a centre exactly on an edge counts for one side only, polygons that share an
            // edge neither overlap nor leave a gap.
            const auto x0 = static_cast<LONG>(std::ceil(crossings[i].x - 0.5));
            const auto x1 = static_cast<LONG>(std::ceil(crossings[i + 1].x - 0.5));
            if (x1 > x0)
                paintSpan(canvas, y, x0, x1, ink);
        }
    }
}

// A blit without a source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,
// WHITENESS) over a surface rectangle; false for other operations.
bool patternBlit(Canvas& canvas, const RECT& rect, DWORD rop)
{
    // The operation alone decides the mix; the context's own ROP2 mode plays no part here.
    switch (rop) {
    case PATCOPY:
        paintRect(canvas, rect, brushInk(canvas, *canvas.dc->state.brush));
        return true;
    case PATINVERT:
        paintRect(canvas, rect, brushInk(canvas, *canvas.dc->state.brush, R2_XORPEN));
        return true;
    case DSTINVERT: {
        // R2_NOT looks only at the destination, so the ink's colour has no effect.
        Ink ink = solidInk(canvas, 0, R2_NOT);
        paintRect(canvas, rect, ink);
        return true;
    }
    case BLACKNESS:
        paintRect(canvas, rect, solidInk(canvas, RGB(0, 0, 0)));
        return true;
    case WHITENESS:
        paintRect(canvas, rect, solidInk(canvas, RGB(255, 255, 255)));
        return true;
    default:
        return false;
    }
}

} // namespace

bool patBltSurface(Canvas& canvas, const RECT& rect, DWORD rop)
{
    return patternBlit(canvas, rect, rop);
}

} // namespace detail

using namespace detail;

BOOL LineTo(HDC dc, int x, int y)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    DcState& s = canvas.dc->state;
    // The start must be taken before the position is overwritten below. The position is kept in
    // logical coordinates and moves even when there is no surface to draw on.
    const POINT from = canvas.toSurface(s.position);
    const POINT to = canvas.toSurface(POINT{x, y});
    s.position = POINT{x, y};
    if (canvas.surface) {
        Stroke stroke(canvas);
        stroke.line(from.x, from.y, to.x, to.y);
    }
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    if (!canvas.surface)
        return TRUE;
    // One stroke serves all segments, so dashes run on around the corners. The last point itself
    // is not painted, and the current position is neither used nor changed.
    Stroke stroke(canvas);
    for (int i = 0; i + 1 < count; ++i) {
        const POINT a = canvas.toSurface(points[i]);
        const POINT b = canvas.toSurface(points[i + 1]);
        stroke.line(a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count)
{
    // One point is enough here because the first line starts at the current position.
    if (!points || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    DcState& s = canvas.dc->state;
    Stroke stroke(canvas);
    POINT from = s.position;
    for (DWORD i = 0; i < count; ++i) {
        if (canvas.surface) {
            const POINT a = canvas.toSurface(from);
            const POINT b = canvas.toSurface(points[i]);
            stroke.line(a.x, a.y, b.x, b.y);
        }
        // The walk goes on without a surface, so the position still ends at the last point given.
        from = points[i];
    }
    s.position = from;
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    if (!canvas.surface)
        return TRUE;
    const RECT box = orderedBox(canvas, left, top, right, bottom);
    if (rectEmpty(box))
        return TRUE;
    const DcState& s = canvas.dc->state;
    const Ink fill = brushInk(canvas, *s.brush, s.rop2);
    Stroke stroke(canvas);
    // Without a pen the brush covers the whole box, including the edge pixels an outline would
    // have taken.
    if (stroke.none()) {
        paintRect(canvas, box, fill);
        return TRUE;
    }
    const Ink pen = solidInk(canvas, penColor(canvas), s.rop2);
    const int w = stroke.width();
    const LONG a = w / 2;
    // The right and bottom edges are made inclusive here, since the pen runs along the last pixels
    // inside the box. For a box from 0 to 10 and a pen of width 1, the outline sits at 0 and 9 and
    // the fill covers 1 to 8.
    const LONG l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
    paintRect(canvas, RECT{l - a + w, t - a + w, r - a, b - a}, fill);
    // Broken pens walk the four sides in one circuit, so the dash phase carries over each corner
    // and each side leaves its end pixel to the next. The fill stops short of this outline, so
    // transparent gaps show what was there before.
    if (s.pen->style() != PS_SOLID && s.pen->style() != PS_INSIDEFRAME) {
        stroke.line(l, t, r, t);
        stroke.line(r, t, r, b);
        stroke.line(r, b, l, b);
        stroke.line(l, b, l, t);
        return TRUE;
    }
    // The top and bottom bands run the full width and the side bands fit between them, so the
    // sides do not mix the corner pixels again.
    paintRect(canvas, RECT{l - a, t - a, r - a + w, t - a + w}, pen);
    paintRect(canvas, RECT{l - a, b - a, r - a + w, b - a + w}, pen);
    paintRect(canvas, RECT{l - a, t - a + w, l - a + w, b - a}, pen);
    paintRect(canvas, RECT{r - a, t - a + w, r - a + w, b - a}, pen);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    // The zero corner sizes are placeholders; drawRounded replaces them with the size of the box.
    return drawRounded(dc, left, top, right, bottom, 0, 0, true);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    // Only the magnitude of the corner size counts, so negative values give the same shape.
    return drawRounded(dc, left, top, right, bottom, std::abs(width), std::abs(height), false);
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    if (!canvas.surface)
        return TRUE;
    std::vector<POINT> surfacePoints;
    surfacePoints.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        surfacePoints.push_back(canvas.toSurface(points[i]));
    const DcState& s = canvas.dc->state;
    // The fill goes first so that the outline ends up on top. With only two points nothing is
    // filled, and the outline runs there and back.
    fillPolygon(canvas, surfacePoints, s.polyFillMode, brushInk(canvas, *s.brush, s.rop2));
    Stroke stroke(canvas);
    for (std::size_t i = 0; i < surfacePoints.size(); ++i) {
        const POINT a = surfacePoints[i];
        // The index wraps to close the figure. If the caller has already repeated the first point
        // at the end, the closing line has zero length and draws nothing.
        const POINT b = surfacePoints[(i + 1) % surfacePoints.size()];
        stroke.line(a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return CLR_INVALID;
    const POINT p = canvas.toSurface(POINT{x, y});
    if (!canvas.surface || !canvas.visible(p.x, p.y))
        return CLR_INVALID;
    // The top byte of the colour is dropped, and the pixel is copied whatever mix mode the context
    // has.
    const Ink ink = solidInk(canvas, color & 0xFFFFFF);
    paintPixel(canvas, p.x, p.y, ink);
    // The colour returned is the one stored, so a monochrome surface answers with black or white.
    // Its top byte is zero, so it cannot be mistaken for CLR_INVALID, which SetPixelV depends on.
    return colorOf(ink.value);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color)
{
    return SetPixel(dc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return CLR_INVALID;
    const POINT p = canvas.toSurface(POINT{x, y});
    if (!canvas.surface || !canvas.visible(p.x, p.y))
        return CLR_INVALID;
    // colorOf leaves out the top byte, so alpha held in the surface does not reach the caller.
    return colorOf(canvas.surface->row(p.y)[p.x]);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    // A negative extent reaches left or up from the given point. With x = 10 and width = -4, the
    // rectangle starts at 6 and covers 6 to 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (!canvas.surface)
        return TRUE;
    if (!patternBlit(canvas, canvas.toSurface(RECT{x, y, x + width, y + height}), rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

namespace {

BOOL paintRegionWith(HDC dc, HRGN region, const Brush* brush, int rop2)
{
    auto shape = regionOf(region);
    Canvas canvas;
    if (!shape) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!canvas.open(dc))
        return FALSE;
    if (!canvas.surface)
        return TRUE;
    const DcState& s = canvas.dc->state;
    // Region coordinates are logical.
    shape->translate(canvas.dx, canvas.dy);
    // A null brush stands for the one selected in the context, which is how PaintRgn shares this
    // path with FillRgn.
    const Ink ink = brush ? brushInk(canvas, *brush, rop2) : brushInk(canvas, *s.brush, rop2);
    paintRegion(canvas, *shape, ink);
    return TRUE;
}

} // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    auto object = brushObject(brush);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The object found above stays in scope during the call, which keeps the borrowed pointer
    // valid while painting.
    return paintRegionWith(dc, region, object.get(), R2_COPYPEN);
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    return paintRegionWith(dc, region, nullptr, R2_COPYPEN);
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    auto shape = regionOf(region);
    Canvas canvas;
    if (!shape) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!canvas.open(dc))
        return FALSE;
    shape->translate(canvas.dx, canvas.dy);
    // The boxes do not overlap, so each visible pixel is inverted once, and a second call with the
    // same region and clip brings the colours back.
    paintRegion(canvas, *shape, solidInk(canvas, 0, R2_NOT));
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    auto shape = regionOf(region);
    auto object = brushObject(brush);
    Canvas canvas;
    // Both handles are checked before the context is opened, so a bad region or brush fails
    // without a canvas being set up.
    if (!shape || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!canvas.open(dc))
        return FALSE;
    if (!canvas.surface || width <= 0 || height <= 0)
        return TRUE;
    shape->translate(canvas.dx, canvas.dy);
    // The inside: pixels whose neighbours within width x height all belong.
    Rgn inner = *shape;
    for (int dx = -width + 1; dx < width; ++dx) {
        Rgn moved = *shape;
        moved.translate(dx, 0);
        inner.intersect(moved);
    }
    Rgn tall = inner;
    for (int dy = -height + 1; dy < height; ++dy) {
        Rgn moved = tall;
        moved.translate(0, dy);
        inner.intersect(moved);
    }
    Rgn frame = *shape;
    frame.subtract(inner);
    // The ink uses the default copy mode, so the frame replaces what is below it whatever mix mode
    // the context has.
    paintRegion(canvas, frame, brushInk(canvas, *object));
    return TRUE;
}

} // namespace winapi
