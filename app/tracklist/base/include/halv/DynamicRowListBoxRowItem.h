#pragma once

// The timeline item base class, the record that carries the drawing and
// hit-testing state from the list box to rows and items, and the resize
// handles. GUI thread only, except invalidate().

#include "graphics/TransformMatrix.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <cstdint>
#include <vector>

class wxDC;

namespace halv {

class IDynamicRowListBoxRow;
class CDynamicRowListBoxRowItem;

// Copied freely; the items it names are shared, not owned alone.
struct CDynamicRowListBoxPaintContext {
    // From local (time, row) coordinates to window pixels. A row gets it with
    // its top and its line's start folded in, an item with its start as well,
    // so an item always draws (0, 0, duration, row height) through it.
    graphics::CTransformMatrix matrix;
    wxRect rowArea;
    wxPoint mouse;
    // Closer than the time tolerance: no range, nothing is culled.
    double visibleStart = 0;
    double visibleEnd = 0;
    orvo::P<CDynamicRowListBoxRowItem> resizingItem;
    orvo::P<CDynamicRowListBoxRowItem> hoveredItem;
    std::vector<orvo::P<CDynamicRowListBoxRowItem>> selectedItems;

    // A zero matrix, empty rectangle, zero point and times, no items.
    CDynamicRowListBoxPaintContext() { matrix.clear(); }

    bool hasVisibleRange() const;
    bool isSelected(const CDynamicRowListBoxRowItem* item) const;
    // The copy for an item starting at the time: translated along the axis.
    CDynamicRowListBoxPaintContext forItemAt(double start) const;
};

// Two times closer than this are equal.
inline constexpr double kTimeTolerance = 0.0001;

class CDynamicRowListBoxRowItem : public orvo::CObject {
public:
    enum ResizeEdge : std::int32_t { kLeftEdge = 1, kRightEdge = 2 };

    // The row is a back link, not owned.
    CDynamicRowListBoxRowItem(IDynamicRowListBoxRow* row, double start, double end);
    CDynamicRowListBoxRowItem(const CDynamicRowListBoxRowItem&) = delete;
    CDynamicRowListBoxRowItem& operator=(const CDynamicRowListBoxRowItem&) = delete;

    // Enabled, visible, overlapping the context's visible range, and the
    // point strictly inside the item's pixel rectangle.
    virtual bool hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context);
    // -1 left edge, 1 right edge, 0 none: within margin pixels of an allowed
    // edge and inside the 10-pixel band around the row's middle; never for an
    // item narrower than twice the margin.
    virtual int hitTestEdge(int x, int y, int margin, const CDynamicRowListBoxPaintContext& context);
    virtual double getDuration() const { return m_end - m_start; }
    virtual void setStart(double time) { m_start = time; }
    virtual void setEnd(double time) { m_end = time; }
    // Base: a green rectangle with a black outline.
    virtual void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context);
    // Base: a red frame on a hovered or selected item.
    virtual void drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context);
    // Whether the other item's settings can be handed over by assign.
    virtual bool acceptsItem(CDynamicRowListBoxRowItem* other) const { return false; }
    // Base: throws orvo::CError.
    virtual void assign(CDynamicRowListBoxRowItem* other);
    // Called by the row's removeItemAt before the item is erased.
    virtual void onRemoved() {}

    double getStart() const { return m_start; }
    double getEnd() const { return m_end; }
    std::int32_t getHitPriority() const { return m_hitPriority; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isResizable() const { return m_resizable; }
    void setResizable(bool on) { m_resizable = on; }
    bool isDraggable() const { return m_draggable; }
    void setDraggable(bool on) { m_draggable = on; }
    std::int32_t getResizeEdges() const { return m_resizeEdges; }
    void setResizeEdges(std::int32_t edges) { m_resizeEdges = edges; }
    IDynamicRowListBoxRow* getRow() const { return m_row; }
    wxString getCaption() const { return m_caption.Clone(); }
    void setCaption(const wxString& caption) { m_caption = caption.Clone(); }
    // Any thread.
    void invalidate();
    bool isInvalid() const;

    // The item's pixel rectangle through the context (doubles).
    graphics::CDoubleRect pixelRect(const CDynamicRowListBoxPaintContext& context) const;

protected:
    void setHitPriority(std::int32_t priority) { m_hitPriority = priority; }

private:
    double m_start;
    double m_end;
    std::int32_t m_hitPriority = 0;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_resizable = false;
    bool m_draggable = true;
    std::int32_t m_resizeEdges = kLeftEdge | kRightEdge;
    mutable wxCriticalSection m_lock;
    bool m_invalid = false;
    wxString m_caption;
    IDynamicRowListBoxRow* m_row;
};

// Squares of the given side at the allowed edges of the hovered item, in
// skin colour 15 while an edge is under the mouse or being dragged, else 14.
void drawResizeHandles(CDynamicRowListBoxRowItem* item, wxDC& dc, const wxRect& rect, int size,
                       const CDynamicRowListBoxPaintContext& context);

} // namespace halv
