#pragma once

// The row list box's geometry without a window: the time-to-pixel mapping in
// the normal and the wrapped layout, the wrapped lines and their cache, the
// line and the row under a y, the item under a point, the auto-scroll zones
// and the smooth-scrolling step. The window keeps one and feeds it its size
// and scroll offset before each use; tests drive it directly.

#include "halv/DynamicRowListBoxRow.h"

#include <wx/gdicmn.h>

#include <functional>
#include <utility>
#include <vector>

namespace halv {

// The distance the smooth-scrolling worker covers in one 5 ms step: none
// below half a pixel; at most one pixel in slow mode; otherwise
// min(|d|, (|d| / 64)^2 + 1) towards the target.
double smoothScrollStep(double target, double current, bool slow);

struct CDynamicRowListBoxGeometry {
    static constexpr int kLeftMargin = 5;

    using Rows = std::vector<orvo::P<IDynamicRowListBoxRow>>;
    // The time range a wrapped line starting at from with the bound to covers.
    using TimeRangeFunction = std::function<void(double from, double to, double& first, double& last)>;
    using LengthFunction = std::function<double()>;

    Rows rows;
    // Pixels per time unit.
    double zoom = 1.0;
    bool wrapped = false;
    // Line ranges are not rebuilt and nothing is hit while it is set.
    bool updating = false;
    // The drawn scroll offset in pixels: horizontal in the normal layout,
    // vertical in the wrapped one.
    int scrollOffset = 0;
    wxSize windowSize;
    // Width of the vertical bar of the wrapped layout.
    int scrollBarWidth = 0;
    // Below 1: not computed.
    int lineCount = -1;
    std::vector<std::pair<double, double>> lineRanges;
    // Empty: combineRowTimeRanges. The window routes them to its virtuals.
    TimeRangeFunction timeRange;
    LengthFunction totalLength;

    // The rows' answers combined: the earliest first and the earliest last
    // of the rows that hold items (a line never runs past the last whole
    // item of any row).
    void combineRowTimeRanges(double from, double to, double& first, double& last) const;
    // The largest row length, 0 without rows.
    double rowsLength() const;
    void getTimeRange(double from, double to, double& first, double& last) const;
    double getTotalLength() const;

    // (5, 0, width - bar - 10, height) wrapped, the whole window otherwise.
    wxRect getRowArea() const;
    int getRowsHeight(int count) const;
    int getLineHeight() const { return getRowsHeight(int(rows.size())); }
    // Row area width over the zoom, the width taken as at least one pixel.
    double getVisibleDuration() const;
    int getContentWidth() const;
    int getContentHeight() { return getLineCount() * getLineHeight(); }

    // From (time, row y) to window pixels: x = zoom * t + 5 - s in the normal
    // layout; x = zoom * t + 5, y - s in the wrapped one, where a line's
    // start and top are folded in by the caller. Scale only: widths.
    graphics::CTransformMatrix getTimeTransform(bool scaleOnly = false) const;

    int getLineCount();
    bool linesStale() { return wrapped && int(lineRanges.size()) != getLineCount(); }
    // All lines with first < 0, else lines first..last from first's stored
    // start; only in the wrapped layout and outside an update.
    void rebuildLines(int first = -1, int last = -1);

    // The line under the window y and its top in content pixels; -1 above
    // the first line and below the last.
    int lineAtY(int y, int* top = nullptr);
    // The row under the window y (running sum of heights reaching it), -1
    // below the last row or outside every line.
    int rowIndexAtY(int y);
    double timeAtPosition(int x, int y);
    // One point in the normal layout, at most two in the wrapped one.
    std::vector<wxPoint> getTimePositions(double time);

    // The context used to hit-test the row in the line under y: the matrix
    // with the line's start and the row's top folded in, the line's range
    // (the window's width of time in the normal layout). False when y lies
    // in no line or the row does not exist.
    bool rowContext(int y, int row, CDynamicRowListBoxPaintContext& context);
    // The first row from the top that has an item under the point.
    orvo::P<CDynamicRowListBoxRowItem> itemAtPoint(int x, int y, int& dx, int& dy, int& index,
                                                   int* rowIndex = nullptr);

    // -1/1 at the left/right border (normal), -2/2 at the top/bottom border
    // (wrapped), 0 elsewhere or without an enabled bar.
    int autoScrollZone(const wxPoint& mouse, bool barEnabled, int zoneWidth);
    // The worker's next target for the zone; the current target for zone 0.
    int autoScrollTarget(int zone, int target, int barRange);
};

} // namespace halv
