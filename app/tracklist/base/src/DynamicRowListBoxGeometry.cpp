/*
 * Converts between time on an axis and pixels in a window for a stack of rows, shown either as one
 * strip scrolled sideways or, when wrapped, as lines stacked below each other and scrolled
 * vertically. zoom, scrollOffset and windowSize feed getTimeTransform, on which the point
 * conversions and row contexts are built. Wrapped mode also relies on lineRanges, the time span of
 * each line, which rebuildLines fills by walking the axis; the conversions refresh it first when
 * linesStale reports true. Hit testing goes through rowContext to the rows themselves.
 */
#include "halv/DynamicRowListBoxGeometry.h"

#include <algorithm>
#include <cmath>

namespace halv {

using graphics::CDoublePoint;
using graphics::CTransformMatrix;

// Returns the signed distance to move in one step; repeated calls approach the target and yield 0
// once it is under half a unit away.
double smoothScrollStep(double target, double current, bool slow)
{
    const double d = target - current;
    const double distance = std::fabs(d);
    if (distance < 0.5) {
        return 0;
    }
    if (slow) {
        return std::clamp(d, -1.0, 1.0);
    }
    // The step grows with the square of the distance: 128 away gives 2 * 2 + 1 = 5, 640 away gives
    // 101. Capping at the distance prevents overshoot, and the + 1 keeps short moves from
    // stalling.
    const double ramp = distance / 64;
    const double step = std::min(distance, ramp * ramp + 1);
    return d < 0 ? -step : step;
}

void CDynamicRowListBoxGeometry::combineRowTimeRanges(double from, double to, double& first,
                                                      double& last) const
{
    // Both bounds start at the far end because both are minimised: the line must break where the
    // first row needs it. For 0 to 100, rows reporting 0-80 and 5-95 combine to 0-80.
    first = to;
    last = to;
    bool any = false;
    for (const auto& row : rows) {
        if (row->getItemCount() == 0) {
            continue;
        }
        double rowFirst = from;
        double rowLast = to;
        row->getTimeRange(from, to, rowFirst, rowLast);
        first = std::min(first, rowFirst);
        last = std::min(last, rowLast);
        any = true;
    }
    // With no filled row, or an empty result, the whole requested span is used so that callers
    // still advance.
    if (!any || last <= first) {
        first = from;
        last = to;
    }
}

double CDynamicRowListBoxGeometry::rowsLength() const
{
    double length = 0;
    for (const auto& row : rows) {
        length = std::max(length, row->getLength());
    }
    return length;
}

void CDynamicRowListBoxGeometry::getTimeRange(double from, double to, double& first, double& last) const
{
    // A timeRange callback, when set, replaces the combination of the rows' own ranges.
    if (timeRange) {
        timeRange(from, to, first, last);
    } else {
        combineRowTimeRanges(from, to, first, last);
    }
}

double CDynamicRowListBoxGeometry::getTotalLength() const
{
    return totalLength ? totalLength() : rowsLength();
}

wxRect CDynamicRowListBoxGeometry::getRowArea() const
{
    if (wrapped) {
        return wxRect(kLeftMargin, 0, windowSize.x - scrollBarWidth - 10, windowSize.y);
    }
    return wxRect(0, 0, windowSize.x, windowSize.y);
}

// Sums the first count rows, so passing a row's index gives that row's top within its line. Counts
// beyond the last row are cut off.
int CDynamicRowListBoxGeometry::getRowsHeight(int count) const
{
    int height = 0;
    for (int i = 0; i < count && i < int(rows.size()); ++i) {
        height += rows[std::size_t(i)]->getHeight();
    }
    return height;
}

double CDynamicRowListBoxGeometry::getVisibleDuration() const
{
    // A window narrower than its margins still advances along the axis.
    return std::max(getRowArea().width, 1) / zoom;
}

int CDynamicRowListBoxGeometry::getContentWidth() const
{
    return int(zoom * getTotalLength());
}

// Maps time t to x = zoom * t plus the left margin. scrollOffset is a vertical distance when
// wrapped and a horizontal one otherwise, hence the two translations.
CTransformMatrix CDynamicRowListBoxGeometry::getTimeTransform(bool scaleOnly) const
{
    const CTransformMatrix scale = CTransformMatrix::scaling(zoom, 1);
    if (scaleOnly) {
        return scale;
    }
    if (wrapped) {
        return CTransformMatrix::product(CTransformMatrix::translation(kLeftMargin, -scrollOffset), scale);
    }
    return CTransformMatrix::product(CTransformMatrix::translation(kLeftMargin - scrollOffset, 0), scale);
}

// Counts by the same walk rebuildLines uses and caches the result until lineCount is reset. With a
// duration of 200, a total of 500 and unshortened ranges, lines start at 0, 200 and 400, giving 3.
// A zero length gives 0, which is recomputed on each call.
int CDynamicRowListBoxGeometry::getLineCount()
{
    if (!wrapped) {
        return 1;
    }
    if (lineCount >= 1) {
        return lineCount;
    }
    const double duration = getVisibleDuration();
    const double total = getTotalLength();
    int count = 0;
    double x = 0;
    while (x < total) {
        double first = x;
        double last = x + duration;
        getTimeRange(x, x + duration, first, last);
        ++count;
        // A range that does not advance would never end.
        x = last > x ? last : x + duration;
    }
    lineCount = count;
    return count;
}

// Recomputes all lines, or only first to last when first is an existing line; lines outside that
// part keep their stored ranges.
void CDynamicRowListBoxGeometry::rebuildLines(int first, int last)
{
    if (!wrapped || updating) {
        return;
    }
    // Resetting the cache forces getLineCount to count again with the current zoom, width and
    // rows.
    lineCount = -1;
    const int count = getLineCount();
    const double duration = getVisibleDuration();
    int from = 0;
    int to = count - 1;
    double x = 0;
    double bound = duration;
    // A partial rebuild resumes at the stored start of its first line and keeps at least that
    // line's old end as the search bound. Clamping to count - 1 keeps the loop inside the resized
    // vector.
    if (first >= 0 && first < int(lineRanges.size())) {
        from = first;
        to = std::min(last, count - 1);
        x = lineRanges[std::size_t(first)].first;
        bound = std::max(x + duration, lineRanges[std::size_t(first)].second);
    }
    lineRanges.resize(std::size_t(std::max(count, 0)));
    for (int i = from; i <= to; ++i) {
        double start = x;
        double end = bound;
        getTimeRange(x, bound, start, end);
        lineRanges[std::size_t(i)] = {start, end};
        // The next line begins where this one ended, so a range cut short at 180 instead of 200
        // carries the rest over.
        x = end > x ? end : x + duration;
        bound = x + duration;
    }
}

int CDynamicRowListBoxGeometry::lineAtY(int y, int* top)
{
    const int height = getLineHeight();
    if (height <= 0) {
        return -1;
    }
    const int content = wrapped ? y + scrollOffset : y;
    if (content < 0) {
        return -1;
    }
    // With height 100, scrollOffset 250 and y 30, content is 280, so the line is 2 and top is 200.
    // That top is in content pixels, before scrolling, and stays untouched on failure.
    const int line = content / height;
    if (line >= getLineCount()) {
        return -1;
    }
    if (top) {
        *top = line * height;
    }
    return line;
}

int CDynamicRowListBoxGeometry::rowIndexAtY(int y)
{
    int value = y;
    if (wrapped) {
        int top = 0;
        if (lineAtY(y, &top) < 0) {
            return -1;
        }
        // Reduces y to an offset inside its line, since each line repeats the full stack of rows.
        value = y + scrollOffset - top;
    }
    int sum = 0;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        sum += rows[j]->getHeight();
        if (sum >= value) {
            return int(j);
        }
    }
    return -1;
}

// Inverts the transform, which knows nothing of line starts, then adds the start of the line under
// y. At zoom 4, 40 pixels right of the margin on a line starting at 200 gives 210. If y hits no
// line, nothing is added.
double CDynamicRowListBoxGeometry::timeAtPosition(int x, int y)
{
    double lineStart = 0;
    if (wrapped) {
        if (linesStale()) {
            rebuildLines();
        }
        const int line = lineAtY(y);
        if (line >= 0 && line < int(lineRanges.size())) {
            lineStart = lineRanges[std::size_t(line)].first;
        }
    }
    const CTransformMatrix inverse = CTransformMatrix::inverse(getTimeTransform());
    return CTransformMatrix::transformPoint(inverse, CDoublePoint(x, 0)).x + lineStart;
}

std::vector<wxPoint> CDynamicRowListBoxGeometry::getTimePositions(double time)
{
    if (linesStale()) {
        rebuildLines();
    }
    const CTransformMatrix transform = getTimeTransform();
    std::vector<wxPoint> points;
    const auto add = [&](double t, double y) {
        const CDoublePoint p = CTransformMatrix::transformPoint(transform, CDoublePoint(t, y));
        points.emplace_back(int(p.x), int(p.y));
    };
    if (!wrapped || lineRanges.empty()) {
        add(time, 0);
        return points;
    }
    const double tolerance = windowSize.x / 2.0 / zoom;
    const int height = getLineHeight();
    for (std::size_t i = 0; i < lineRanges.size() && points.size() < 2; ++i) {
        const auto [start, end] = lineRanges[i];
        if (start - tolerance <= time && time <= end + tolerance) {
            add(time - start, double(i) * height);
        }
    }
    return points;
}

// Prepares the matrix and visible time span for one row; y only selects the line in wrapped mode.
// On false the context may be partly filled and must not be used.
bool CDynamicRowListBoxGeometry::rowContext(int y, int row, CDynamicRowListBoxPaintContext& context)
{
    if (row < 0 || row >= int(rows.size())) {
        return false;
    }
    CTransformMatrix base = getTimeTransform();
    context.rowArea = getRowArea();
    if (wrapped) {
        if (linesStale()) {
            rebuildLines();
        }
        int top = 0;
        const int line = lineAtY(y, &top);
        if (line < 0 || line >= int(lineRanges.size())) {
            return false;
        }
        const auto [start, end] = lineRanges[std::size_t(line)];
        // Shifts by the line's start in time and its top in pixels, so the line's first moment
        // falls on the left margin.
        base = CTransformMatrix::product(base, CTransformMatrix::translation(-start, top));
        context.visibleStart = start;
        context.visibleEnd = end;
    } else {
        // The time at window x = 0, found by solving the transform for t; it is negative while the
        // left margin is in view.
        const double offset = double(scrollOffset - kLeftMargin) / zoom;
        context.visibleStart = offset;
        context.visibleEnd = offset + windowSize.x / zoom;
    }
    context.matrix = CTransformMatrix::product(base, CTransformMatrix::translation(0, getRowsHeight(row)));
    return true;
}

orvo::P<CDynamicRowListBoxRowItem> CDynamicRowListBoxGeometry::itemAtPoint(int x, int y, int& dx, int& dy,
                                                                           int& index, int* rowIndex)
{
    // rebuildLines does nothing during an update, so the line ranges might not match the rows.
    if (updating) {
        return nullptr;
    }
    CDynamicRowListBoxPaintContext context;
    for (int j = 0; j < int(rows.size()); ++j) {
        if (!rowContext(y, j, context)) {
            return nullptr;
        }
        context.mouse = wxPoint(x, y);
        // Each row is asked in order and the first hit wins; its items decide whether the point is
        // theirs.
        orvo::P<CDynamicRowListBoxRowItem> item = rows[std::size_t(j)]->hitTest(context, x, y, dx, dy, index);
        if (item) {
            if (rowIndex) {
                *rowIndex = j;
            }
            return item;
        }
    }
    return nullptr;
}

// Returns -1 or 1 for the left or right edge, -2 or 2 for top or bottom, and 0 when the mouse is
// in no zone or nothing is left to scroll that way.
int CDynamicRowListBoxGeometry::autoScrollZone(const wxPoint& mouse, bool barEnabled, int zoneWidth)
{
    if (!barEnabled) {
        return 0;
    }
    if (!wrapped) {
        if (mouse.x <= zoneWidth && scrollOffset > 0) {
            return -1;
        }
        if (mouse.x >= windowSize.x - zoneWidth && scrollOffset + windowSize.x < getContentWidth()) {
            return 1;
        }
        return 0;
    }
    if (mouse.y <= zoneWidth && scrollOffset > 0) {
        return -2;
    }
    if (mouse.y >= windowSize.y - zoneWidth && scrollOffset + windowSize.y < getContentHeight()) {
        return 2;
    }
    return 0;
}

int CDynamicRowListBoxGeometry::autoScrollTarget(int zone, int target, int barRange)
{
    switch (zone) {
    case -1:
    case -2:
        return std::max(target - 30, 0);
    case 1:
        return std::min(target + 30, barRange);
    case 2:
        // Stops at the last full window: content 1000, window 400 and target 590 give 600, not
        // 620.
        return std::min(target + 30, getContentHeight() - windowSize.y);
    default:
        return target;
    }
}

} // namespace halv
