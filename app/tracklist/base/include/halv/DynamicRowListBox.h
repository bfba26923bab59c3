#pragma once

// The row list box: a custom-drawn window that shows rows of items over a
// common time axis, in the normal layout (one band scrolled horizontally) or
// the wrapped one (the axis broken into lines, scrolled vertically). It owns
// the selection and tracks hover, drags of the selection and edge drags,
// telling its listeners; the track list derives from it and moves the items.
// Scrolling glides on a worker thread that only moves the position and asks
// the GUI thread for one coalesced repaint. GUI thread only.

#include "halv/DynamicRowListBoxGeometry.h"
#include "halv/DynamicRowListBoxListeners.h"

#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class wxBitmap;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;

namespace halv {

struct CDynamicRowListBoxHit {
    orvo::P<CDynamicRowListBoxRowItem> item;
    int itemIndex = 0;
    int rowIndex = 0;
    // The item's top-left pixel minus the mouse point.
    wxPoint offset;

    void clear() { *this = CDynamicRowListBoxHit(); }
};

class CDynamicRowListBox : public wxWindow {
public:
    using ItemList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

    static constexpr int kTimerId = 6199;
    static constexpr int kDeleteMenuId = 1;
    static constexpr int kDragThreshold = 5;
    static constexpr int kEdgeMargin = 10;
    static constexpr int kMaxDragImages = 10;
    static constexpr unsigned char kDragImageAlpha = 180;

    // Moves the scroll position towards the target; joined by the window.
    class CSmoothScrolling : public wxThread {
    public:
        explicit CSmoothScrolling(CDynamicRowListBox* owner);

        int getTarget() const { return m_target.load(); }
        // Wakes the worker.
        void setTarget(int target);
        double getCurrent() const { return m_current.load(); }
        // Target and position at once: no animation.
        void setPosition(int position);
        bool isSlow() const { return m_slow.load(); }
        void setSlow(bool slow) { m_slow.store(slow); }
        // The target becomes the position, truncated.
        void stopHere() { m_target.store(int(m_current.load())); }
        // Runs the worker; false when it could not be started.
        bool start();
        // Asks the worker to end and joins it (also when it has ended
        // already).
        void stopAndJoin();

    protected:
        ExitCode Entry() override;

    private:
        // False when asked to stop while waiting.
        bool sleepFor(int milliseconds);

        CDynamicRowListBox* m_owner;
        std::atomic<int> m_target{0};
        std::atomic<double> m_current{0};
        std::atomic<bool> m_slow{false};
        std::atomic<bool> m_stop{false};
        bool m_started = false;
        std::mutex m_wakeLock;
        std::condition_variable m_wake;
    };

    CDynamicRowListBox(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = 0, const wxString& name = "CDynamicRowListBox");
    ~CDynamicRowListBox() override;

    // The box keeps a reference and tells the row it shows it.
    void addRow(IDynamicRowListBoxRow* row);
    const CDynamicRowListBoxGeometry::Rows& getRows() const { return m_geometry.rows; }
    void setWrapped(bool on);
    bool isWrapped() const { return m_geometry.wrapped; }
    double getZoom() const { return m_geometry.zoom; }

    virtual void updateScrollbar();
    virtual void deleteSelection();
    virtual void onResize(wxSizeEvent& event);
    virtual bool isInDoubleClick() const { return m_inDoubleClick; }
    // While updates are open the window shows the picture it had before.
    virtual void beginUpdate();
    // An end without a begin is ignored.
    virtual void endUpdate();
    virtual bool isUpdating() const { return m_updateDepth > 0; }
    virtual void setZoom(double zoom);
    virtual void selectAll();
    virtual double getTotalLength();
    virtual void getTimeRange(double from, double to, double& first, double& last);
    virtual void removeItemAt(int row, int index);
    virtual void removeItem(CDynamicRowListBoxRowItem* item);
    virtual void beginDrag();
    virtual void updateDrag();
    virtual void endDrag(bool cancelled);
    virtual void beginResize();
    virtual void updateResize();
    virtual void endResize(bool cancelled);
    // Rows, drag images, scroll zones; no background.
    virtual void paintContent(wxDC& dc);
    virtual void drawScrollZones(wxDC& dc) {}
    virtual wxRect getRowArea();
    // Base: adds nothing and shows no menu.
    virtual void showContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show) { show = false; }
    virtual void onMouseMotion(wxMouseEvent& event);
    virtual void onLeftDown(wxMouseEvent& event);
    virtual void onLeftDClick(wxMouseEvent& event);

    int getRowsHeight(int count) const { return m_geometry.getRowsHeight(count); }
    int getLineHeight() const { return m_geometry.getLineHeight(); }
    int getLineCount();
    int lineAtY(int y, int* top = nullptr);
    int rowIndexAtY(int y);
    double timeAtPosition(int x, int y);
    std::vector<wxPoint> getTimePositions(double time);
    graphics::CTransformMatrix getTimeTransform(bool scaleOnly = false);
    // Null while an update is in progress.
    orvo::P<CDynamicRowListBoxRowItem> itemAtPoint(int x, int y, int& dx, int& dy, int& index);
    void rebuildLines(int first = -1, int last = -1);
    const std::vector<std::pair<double, double>>& getLineRanges() const { return m_geometry.lineRanges; }

    void setItemChangeListener(IDynamicRowItemChangeListener* listener) { m_itemChangeListener = listener; }
    void setSelectTimeListener(IDynamicRowListBoxSelectTimeListener* listener)
    {
        m_selectTimeListener = listener;
    }
    void setDragListener(IDynamicRowListBoxDragListener* listener) { m_dragListener = listener; }
    void setResizeListener(IDynamicRowListBoxResizeListener* listener) { m_resizeListener = listener; }

    ItemList getSelection() const { return m_selection; }
    int getSelectionRow() const { return m_selectionRow; }
    void setSelection(const ItemList& items);
    void selectItem(CDynamicRowListBoxRowItem* item, bool notify);
    void addToSelection(CDynamicRowListBoxRowItem* item, bool notify);
    bool isSelected(const CDynamicRowListBoxRowItem* item) const;

    const ItemList& getDraggedItems() const { return m_dragged; }
    bool isDragging() const { return !m_dragged.empty(); }
    bool isResizing() const { return bool(m_resize.item); }
    const CDynamicRowListBoxHit& getHover() const { return m_hover; }
    std::size_t getDragImageCount() const { return m_dragImages.size(); }
    bool isAutoScrollRunning() const { return m_timer.IsRunning(); }
    bool isScrollbarEnabled() const { return m_barEnabled; }
    wxScrollBar* getScrollBar() const { return m_scrollBar; }
    CSmoothScrolling& getSmoothScrolling() { return *m_scrolling; }
    // The drawn scroll offset: the worker's position, truncated.
    int getScrollOffset() const { return int(m_scrolling->getCurrent()); }
    const wxPoint& getMousePosition() const { return m_mouse; }
    bool isMouseInside() const { return m_mouseInside; }
    // The item whose edge is dragged, empty otherwise.
    const CDynamicRowListBoxHit& getResizing() const { return m_resize; }

protected:
    virtual void onScroll(wxScrollEvent& event);
    // The offset listeners get with a mouse x.
    int listenerScrollOffset() const;
    // The geometry with the window's current size, offset and update state.
    CDynamicRowListBoxGeometry& geometry();
    void clearSelection() { m_selection.clear(); }
    // Where the pointer was when the context menu opened.
    const wxPoint& getMenuPoint() const { return m_menuPoint; }
    void setAutoScrollZoneWidth(int width) { m_scrollZoneWidth = width; }
    // What a running drag or edge drag recorded when it began.
    const wxPoint& getDragGrabOffset() const { return m_dragGrabOffset; }
    int getDragRowIndex() const { return m_dragRowIndex; }
    bool isResizingLeftEdge() const { return m_resizeLeftEdge; }
    IDynamicRowListBoxResizeListener* getResizeListener() const { return m_resizeListener; }

private:
    void onPaint(wxPaintEvent& event);
    void onSizeEvent(wxSizeEvent& event) { onResize(event); }
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onWheel(wxMouseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onDeleteMenu(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);
    // Served on the GUI thread for the worker.
    void requestScrollRepaint();
    void onScrollRepaint();

    void paintFrame(wxDC& dc);
    void drawRows(wxDC& dc);
    void drawDragImages(wxDC& dc);
    void rebuildDragImages();
    void createScrollBar();
    void placeScrollBar();
    void updateTooltip(const CDynamicRowListBoxRowItem* item);
    void updateHover(const wxPoint& point);
    bool findItem(const CDynamicRowListBoxRowItem* item, int& row, int& index) const;

    CDynamicRowListBoxGeometry m_geometry;
    wxPoint m_mouse;
    bool m_mouseInside = false;
    int m_updateDepth = 0;
    ItemList m_selection;
    int m_selectionRow = -1;
    ItemList m_dragged;
    int m_dragItemIndex = 0;
    int m_dragRowIndex = 0;
    wxPoint m_dragGrabOffset;
    CDynamicRowListBoxHit m_hover;
    CDynamicRowListBoxHit m_resize;
    bool m_resizeLeftEdge = false;
    bool m_overEdge = false;
    CDynamicRowListBoxHit m_pressed;
    wxPoint m_pressPoint;
    orvo::P<CDynamicRowListBoxRowItem> m_menuItem;
    wxPoint m_menuPoint;
    int m_scrollZoneWidth = 15;
    IDynamicRowListBoxDragListener* m_dragListener = nullptr;
    IDynamicRowListBoxSelectTimeListener* m_selectTimeListener = nullptr;
    IDynamicRowListBoxResizeListener* m_resizeListener = nullptr;
    IDynamicRowItemChangeListener* m_itemChangeListener = nullptr;
    wxScrollBar* m_scrollBar = nullptr;
    bool m_barEnabled = false;
    std::vector<std::unique_ptr<wxBitmap>> m_dragImages;
    wxTimer m_timer;
    bool m_inDoubleClick = false;
    std::unique_ptr<wxBitmap> m_snapshot;
    std::unique_ptr<CSmoothScrolling> m_scrolling;
    std::atomic<bool> m_repaintPending{false};
    wxCriticalSection m_lock;
    wxString m_tooltip;
};

} // namespace halv
