#pragma once

// The two rows the track list box adds to the generic ones: the time ruler
// with its tick table, and the subtitle row that stacks overlapping
// subtitles in lanes of 16 pixels. GUI thread only.

#include "halv/DynamicRowListBoxRow.h"

#include <wx/bitmap.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace halv {

class CTrackListBox;
class CTrackListBoxSubtitleItem;

// One tick of the ruler: a whole second, the tick's length in pixels up from
// the ruler's bottom, and whether the second's time label is drawn.
struct CRulerTick {
    int second = 0;
    int length = 0;
    bool label = false;
};

// The ticks for the seconds from trunc(t0 - 10) while below trunc(t0) + span
// + 10 at the scale pps (pixels per second); seconds without a tick are left
// out.
std::vector<CRulerTick> computeRulerTicks(double t0, double span, double pps);
// 24 pixels at 96 dots per inch, in proportion elsewhere (truncated).
int rulerHeightForDpi(int dpi);

// Lanes for spans in row order: the first lane no other span overlapping
// it holds, every span starting in lane 4; `height` becomes 16 pixels per
// lane up to the highest lane looked at.
std::vector<int> assignSubtitleLanes(const std::vector<std::pair<double, double>>& spans, int& height);

class CTrackListBoxSubtitleRow : public CDynamicRowListBoxRowImpl {
public:
    static constexpr int kLaneHeight = 16;

    CTrackListBoxSubtitleRow() { setHeight(0); }

    // Each runs the base operation, then assignLanes.
    void addItem(CDynamicRowListBoxRowItem* item) override;
    void removeItem(CDynamicRowListBoxRowItem* item) override;
    void clear() override;
    void removeItemAt(int index) override;
    // Draws every subtitle, wherever it lies (no culling).
    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;

    // Gives every subtitle its lane, sets the height and refreshes the list box.
    void assignLanes();
    // Throws orvo::CCastError when the item at the index is no subtitle.
    orvo::P<CTrackListBoxSubtitleItem> getSubtitleAt(int index);
    void clearEditorMarks();
    // Ends included: spans that only touch overlap.
    static bool spansOverlap(double s1, double e1, double s2, double e2);
};

class CTrackListBoxTimelineRow : public orvo::CObject, public IDynamicRowListBoxRow {
public:
    // Dots per inch, horizontally.
    using DpiSource = std::function<int()>;

    // The list box is a back link; its width is the ruler's, its DPI the
    // height's unless a DPI source is set.
    explicit CTrackListBoxTimelineRow(CTrackListBox* listBox);
    ~CTrackListBoxTimelineRow() override;

    void setLength(double length) { m_length = length; }
    void setDpiSource(DpiSource source) { m_dpiSource = std::move(source); }

    int getItemCount() override { return 0; }
    orvo::P<CDynamicRowListBoxRowItem> getItem(int) override { return nullptr; }
    void removeItemAt(int) override {}
    CDynamicRowListBox* getListBox() override;
    void setListBox(CDynamicRowListBox*) override {}
    int getHeight() override;
    double getLength() override { return m_length; }
    void getTimeRange(double from, double to, double& first, double& last) override
    {
        first = from;
        last = to;
    }
    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    orvo::P<CDynamicRowListBoxRowItem> hitTest(const CDynamicRowListBoxPaintContext&, int, int, int&, int&,
                                               int&) override
    {
        return nullptr;
    }
    void invalidateItems() override {}

private:
    double m_length = 0;
    CTrackListBox* m_listBox;
    std::unique_ptr<wxBitmap> m_background;
    DpiSource m_dpiSource;
};

} // namespace halv
