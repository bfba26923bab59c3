/*
 * Shows rows of timed items in a scrolling window, either as one long line or wrapped into
 * several, and lets the user select, drag, resize and delete them. Mouse handlers turn a point
 * into an item through the geometry object, change the selection or the drag state, inform the
 * listeners and ask for a repaint; painting then draws from that state. A worker thread glides the
 * scroll position towards a target that the scroll bar, wheel or auto-scroll timer sets, and
 * reaches the window by queued repaint calls. The accessor for the geometry must be used where
 * current window size, offset or bar width matter, since it refreshes them. Batches between
 * beginUpdate and endUpdate show a frozen picture and recompute the lines when the outermost one
 * ends.
 */
#include "halv/DynamicRowListBox.h"

#include "wxutil/GuiThread.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace halv {

using graphics::CTransformMatrix;

// The worker.

CDynamicRowListBox::CSmoothScrolling::CSmoothScrolling(CDynamicRowListBox* owner)
    : wxThread(wxTHREAD_JOINABLE), m_owner(owner)
{
}

// Called without taking the wake lock, so a notification can fall between the worker's test and
// its wait; the 100 ms limit on the idle wait in Entry then picks up the new target.
void CDynamicRowListBox::CSmoothScrolling::setTarget(int target)
{
    m_target.store(target);
    m_wake.notify_all();
}

// Places the view without a glide: with current and target equal there is no distance left to
// cover. Use setTarget where the view should move there in steps.
void CDynamicRowListBox::CSmoothScrolling::setPosition(int position)
{
    m_current.store(position);
    m_target.store(position);
}

// Records whether the thread really runs, because stopAndJoin may wait only for a thread that was
// started. If Run fails the window still works, but nobody carries the position towards a target.
bool CDynamicRowListBox::CSmoothScrolling::start()
{
    m_started = Run() == wxTHREAD_NO_ERROR;
    return m_started;
}

void CDynamicRowListBox::CSmoothScrolling::stopAndJoin()
{
    {
        // The flag is set under the lock the waits use. Otherwise the worker could test it, find
        // it false, and miss the notification just before going to sleep.
        std::lock_guard<std::mutex> hold(m_wakeLock);
        m_stop.store(true);
    }
    m_wake.notify_all();
    // Joined even when it has ended already: an unjoined thread keeps its
    // stack until the program ends.
    if (m_started) {
        Wait();
        m_started = false;
    }
}

// A pause that stopAndJoin can cut short, so closing the window need not sit out the full time.
// Returns false when the worker has to end; Entry ignores the result because its loop tests the
// same flag.
bool CDynamicRowListBox::CSmoothScrolling::sleepFor(int milliseconds)
{
    std::unique_lock<std::mutex> hold(m_wakeLock);
    m_wake.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return m_stop.load(); });
    return !m_stop.load();
}

wxThread::ExitCode CDynamicRowListBox::CSmoothScrolling::Entry()
{
    while (!m_stop.load()) {
        // Not const, because a failed compare_exchange_strong writes the value it found into it.
        // The next round reads the position afresh anyway. Example: read 100, step 8; 108 is
        // stored only if the position is still 100, and after a setPosition(0) in between the next
        // step starts from 0.
        double current = m_current.load();
        const double step = smoothScrollStep(m_target.load(), current, m_slow.load());
        if (step == 0) {
            // Idle until the distance changes; setTarget wakes it early.
            std::unique_lock<std::mutex> hold(m_wakeLock);
            m_wake.wait_for(hold, std::chrono::milliseconds(100), [this] {
                return m_stop.load() ||
                       smoothScrollStep(m_target.load(), m_current.load(), m_slow.load()) != 0;
            });
            continue;
        }
        // The GUI thread may have placed the view meanwhile: its value wins.
        if (m_current.compare_exchange_strong(current, current + step)) {
            // The one call the worker makes into the window. It must stay limited to queueing,
            // since wx windows may be touched on the GUI thread only.
            m_owner->requestScrollRepaint();
        }
        // Paces the glide at about one step per 5 ms.
        sleepFor(5);
    }
    return nullptr;
}

// The window.

CDynamicRowListBox::CDynamicRowListBox(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                       const wxSize& size, long style, const wxString& name)
    : m_timer(this, kTimerId)
{
    // The style has to be set before the window is created, hence the two-step construction.
    // wxAutoBufferedPaintDC in onPaint relies on it, and it stops the system from erasing the
    // background, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, position, size, style, name);
    SetMinSize(wxSize(10, 10));
    // The geometry asks the window back for time ranges and the total length. These calls can come
    // while m_lock is held, for instance out of rebuildLines, so keep both methods free of work
    // that waits for another thread.
    m_geometry.timeRange = [this](double from, double to, double& first, double& last) {
        getTimeRange(from, to, first, last);
    };
    m_geometry.totalLength = [this] { return getTotalLength(); };
    createScrollBar();

    Bind(wxEVT_SIZE, &CDynamicRowListBox::onSizeEvent, this);
    Bind(wxEVT_PAINT, &CDynamicRowListBox::onPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &CDynamicRowListBox::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CDynamicRowListBox::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDynamicRowListBox::onCaptureLost, this);
    Bind(wxEVT_MOTION, &CDynamicRowListBox::onMouseMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CDynamicRowListBox::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CDynamicRowListBox::onLeftUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CDynamicRowListBox::onWheel, this);
    Bind(wxEVT_LEFT_DCLICK, &CDynamicRowListBox::onLeftDClick, this);
    Bind(wxEVT_CHAR_HOOK, &CDynamicRowListBox::onCharHook, this);
    Bind(wxEVT_KEY_DOWN, &CDynamicRowListBox::onKeyDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CDynamicRowListBox::onRightDown, this);
    Bind(wxEVT_MENU, &CDynamicRowListBox::onDeleteMenu, this, kDeleteMenuId);
    Bind(wxEVT_TIMER, &CDynamicRowListBox::onTimer, this, kTimerId);
    // One handler serves all scroll events. Several of them may report the same position at the
    // end of a thumb drag; onScroll compares with the current offset before it sets a target.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE,
          wxEVT_SCROLL_CHANGED}) {
        Bind(type, &CDynamicRowListBox::onScroll, this);
    }

    // Started last, since the worker may call back into the window as soon as it runs.
    m_scrolling = std::make_unique<CSmoothScrolling>(this);
    m_scrolling->start();
}

CDynamicRowListBox::~CDynamicRowListBox()
{
    // First the worker: after it has ended nothing more is queued to us, and
    // what is queued dies with the window's pending events.
    m_scrolling->stopAndJoin();
    m_timer.Stop();
    // wx does not allow a window to be destroyed while it holds the mouse capture.
    if (HasCapture()) {
        ReleaseMouse();
    }
    // The rows are reference-held and may live on elsewhere, so their pointer back to this window
    // is cleared before the window goes.
    for (const auto& row : m_geometry.rows) {
        row->invalidateItems();
        row->setListBox(nullptr);
    }
    m_geometry.rows.clear();
    m_snapshot.reset();
}

// Copies the window-dependent values into the geometry before handing it out. Code that reads
// m_geometry directly sees the values of the last call here, which is fine for rows and zoom but
// not for the size or scroll offset. The bar takes width away from the rows only in wrapped mode,
// where it stands upright.
CDynamicRowListBoxGeometry& CDynamicRowListBox::geometry()
{
    m_geometry.windowSize = GetClientSize();
    m_geometry.scrollOffset = getScrollOffset();
    m_geometry.updating = isUpdating();
    m_geometry.scrollBarWidth = m_geometry.wrapped && m_scrollBar ? m_scrollBar->GetSize().x : 0;
    return m_geometry;
}

// A wxScrollBar cannot change its direction after creation, so a change of mode needs a new one.
// The new bar counts as disabled, and the wheel does nothing, until updateScrollbar has compared
// the content with the window.
void CDynamicRowListBox::createScrollBar()
{
    if (m_scrollBar) {
        m_scrollBar->Destroy();
    }
    m_scrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  m_geometry.wrapped ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    m_barEnabled = false;
}

// Holds the row, which must not be null, and gives it this window as its list box. Lines and
// scroll bar are not recomputed here; adding rows between beginUpdate and endUpdate does that once
// at the end.
void CDynamicRowListBox::addRow(IDynamicRowListBoxRow* row)
{
    m_geometry.rows.emplace_back(row);
    row->setListBox(this);
    Refresh();
}

void CDynamicRowListBox::setWrapped(bool on)
{
    if (m_geometry.wrapped == on) {
        return;
    }
    m_geometry.lineCount = -1;
    m_geometry.wrapped = on;
    createScrollBar();
    rebuildLines();
    Refresh();
}

wxRect CDynamicRowListBox::getRowArea()
{
    return geometry().getRowArea();
}

int CDynamicRowListBox::getLineCount()
{
    return geometry().getLineCount();
}

int CDynamicRowListBox::lineAtY(int y, int* top)
{
    return geometry().lineAtY(y, top);
}

int CDynamicRowListBox::rowIndexAtY(int y)
{
    return geometry().rowIndexAtY(y);
}

// Takes the lock that rebuildLines holds, so a conversion and a rebuild of the lines exclude each
// other. getTimePositions and itemAtPoint do the same.
double CDynamicRowListBox::timeAtPosition(int x, int y)
{
    wxCriticalSectionLocker hold(m_lock);
    return geometry().timeAtPosition(x, y);
}

std::vector<wxPoint> CDynamicRowListBox::getTimePositions(double time)
{
    wxCriticalSectionLocker hold(m_lock);
    return geometry().getTimePositions(time);
}

graphics::CTransformMatrix CDynamicRowListBox::getTimeTransform(bool scaleOnly)
{
    return geometry().getTimeTransform(scaleOnly);
}

orvo::P<CDynamicRowListBoxRowItem> CDynamicRowListBox::itemAtPoint(int x, int y, int& dx, int& dy, int& index)
{
    wxCriticalSectionLocker hold(m_lock);
    return geometry().itemAtPoint(x, y, dx, dy, index);
}

void CDynamicRowListBox::rebuildLines(int first, int last)
{
    wxCriticalSectionLocker hold(m_lock);
    geometry().rebuildLines(first, last);
}

double CDynamicRowListBox::getTotalLength()
{
    return m_geometry.rowsLength();
}

void CDynamicRowListBox::getTimeRange(double from, double to, double& first, double& last)
{
    m_geometry.combineRowTimeRanges(from, to, first, last);
}

// What listeners add to a mouse x to get a position in the scrolled content. With an offset of 300
// and the mouse at 50 they receive 350 in wrapped mode, and 350 less the left margin otherwise.
int CDynamicRowListBox::listenerScrollOffset() const
{
    return getScrollOffset() - (m_geometry.wrapped ? 0 : CDynamicRowListBoxGeometry::kLeftMargin);
}

// Painting.

void CDynamicRowListBox::onPaint(wxPaintEvent&)
{
    wxutil::requireGuiThread("painting the row list box");
    // Made before the early return below: a paint handler must create a paint DC even when it
    // draws nothing, or some platforms keep sending paint events.
    wxAutoBufferedPaintDC dc(this);
    // During a batch the rows may be half changed, so the picture taken by beginUpdate is shown
    // instead. There is none when the window had no area at that time.
    if (m_updateDepth >= 1) {
        if (m_snapshot) {
            dc.DrawBitmap(*m_snapshot, 0, 0);
        }
        return;
    }
    paintContent(dc);
    paintFrame(dc);
}

void CDynamicRowListBox::paintFrame(wxDC& dc)
{
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}

// The order gives the stacking: rows at the bottom, dragged pictures over them, scroll zones on
// top. beginUpdate uses the same path for its snapshot, so whatever is drawn here also appears in
// the frozen picture.
void CDynamicRowListBox::paintContent(wxDC& dc)
{
    drawRows(dc);
    drawDragImages(dc);
    drawScrollZones(dc);
}

// Called from drawRows, so the tip follows the hovered item at the next repaint. No item, or an
// empty caption, removes the tip.
void CDynamicRowListBox::updateTooltip(const CDynamicRowListBoxRowItem* item)
{
    // Setting the same tip again makes GTK flicker: only changes are passed.
    const wxString text = item ? item->getCaption() : wxString();
    if (text == m_tooltip) {
        return;
    }
    m_tooltip = text;
    if (text.empty()) {
        UnsetToolTip();
    } else {
        SetToolTip(text);
    }
}

void CDynamicRowListBox::drawRows(wxDC& dc)
{
    CDynamicRowListBoxGeometry& g = geometry();
    if (g.rows.empty()) {
        return;
    }
    CDynamicRowListBoxPaintContext context;
    const CTransformMatrix transform = g.getTimeTransform();
    context.matrix = transform;
    context.rowArea = g.getRowArea();
    context.mouse = m_mouse;
    context.resizingItem = m_resize.item;
    // While items are dragged the context carries no hovered item and no selection, so the rows
    // are drawn without them, and the tooltip stays as it was.
    if (m_dragged.empty()) {
        updateTooltip(m_hover.item.get());
        context.hoveredItem = m_hover.item;
        context.selectedItems = m_selection;
    }
    if (g.wrapped) {
        // Lines that went stale since the last rebuild are brought up to date here, because the
        // loop below indexes lineRanges directly.
        if (g.linesStale()) {
            wxCriticalSectionLocker hold(m_lock);
            g.rebuildLines();
        }
        const int height = g.getLineHeight();
        // Guards the divisions below; without rows of any height there is nothing to show either.
        if (height <= 0) {
            return;
        }
        // Only the lines on the window are drawn.
        const int lines = int(g.lineRanges.size());
        const int firstLine = std::max(g.scrollOffset / height, 0);
        const int lastLine = std::min((g.scrollOffset + g.windowSize.y) / height, lines - 1);
        for (int line = firstLine; line <= lastLine; ++line) {
            const std::size_t i = std::size_t(line);
            const auto [start, end] = g.lineRanges[i];
            context.visibleStart = start;
            context.visibleEnd = end;
            for (std::size_t j = 0; j < g.rows.size(); ++j) {
                context.matrix = CTransformMatrix::product(
                    transform,
                    CTransformMatrix::translation(-start, double(i) * height + g.getRowsHeight(int(j))));
                g.rows[j]->draw(dc, context);
            }
        }
        return;
    }
    // Unwrapped, the rows are drawn once and no line cuts the time, so no range is given: both
    // ends are 0.
    context.visibleStart = 0;
    context.visibleEnd = 0;
    for (std::size_t j = 0; j < g.rows.size(); ++j) {
        context.matrix =
            CTransformMatrix::product(transform, CTransformMatrix::translation(0, g.getRowsHeight(int(j))));
        g.rows[j]->draw(dc, context);
    }
}

// Makes the pictures that follow the mouse, at most kMaxDragImages of them. m_dragged must not be
// empty. All pictures share one size: the longest duration among all dragged items times the zoom,
// and the height of the first item's row. Durations of 2 s and 5 s at zoom 40 give 200 pixels.
// With no width or height the list stays empty and drawDragImages tries again at the next paint.
void CDynamicRowListBox::rebuildDragImages()
{
    m_dragImages.clear();
    const std::size_t count = std::min<std::size_t>(m_dragged.size(), kMaxDragImages);
    double longest = 0;
    for (const auto& item : m_dragged) {
        longest = std::max(longest, item->getDuration());
    }
    const int width = int(longest * m_geometry.zoom);
    const int height = m_dragged.front()->getRow() ? m_dragged.front()->getRow()->getHeight() : 0;
    if (width <= 0 || height <= 0) {
        return;
    }
    CDynamicRowListBoxPaintContext context;
    // Scale only: the picture has its own origin, so scroll offset and margins must not shift the
    // item out of it.
    context.matrix = m_geometry.getTimeTransform(true);
    context.rowArea = wxRect(0, 0, width, height);
    for (std::size_t k = 0; k < count; ++k) {
        // Cairo DCs have no OR operation: the item is drawn over transparent
        // pixels, then its alpha capped.
        wxImage blank(width, height);
        blank.InitAlpha();
        std::fill_n(blank.GetAlpha(), std::size_t(width) * std::size_t(height),
                    static_cast<unsigned char>(0));
        wxBitmap canvas(blank, 32);
        {
            // The inner block ends the DC's life before the conversion, because a bitmap should
            // not be read while it is selected into a memory DC.
            wxMemoryDC dc(canvas);
            m_dragged[k]->draw(dc, context);
        }
        wxImage picture = canvas.ConvertToImage();
        if (!picture.HasAlpha()) {
            picture.InitAlpha();
        }
        unsigned char* alpha = picture.GetAlpha();
        for (std::size_t p = 0, n = std::size_t(width) * std::size_t(height); p < n; ++p) {
            // A cap rather than a fixed value, so pixels the item left transparent stay
            // transparent.
            alpha[p] = std::min(alpha[p], kDragImageAlpha);
        }
        m_dragImages.push_back(std::make_unique<wxBitmap>(picture, 32));
    }
}

void CDynamicRowListBox::drawDragImages(wxDC& dc)
{
    if (m_dragged.empty()) {
        return;
    }
    const std::size_t wanted = std::min<std::size_t>(m_dragged.size(), kMaxDragImages);
    // beginDrag empties the list, so the pictures are made at the first paint of a drag and reused
    // for the following ones.
    if (m_dragImages.size() != wanted) {
        rebuildDragImages();
    }
    const int n = int(m_dragImages.size());
    for (int k = 0; k < n; ++k) {
        // Stacks the pictures like a pile of cards. With three of them the offsets are (4, 2), (2,
        // 1) and (0, 0); the last is drawn on top, exactly where the mouse holds it.
        const int back = n - 1 - k;
        dc.DrawBitmap(*m_dragImages[std::size_t(k)], m_mouse.x + m_dragGrabOffset.x + 2 * back,
                      m_mouse.y + m_dragGrabOffset.y + back, true);
    }
}

// Update batches.

void CDynamicRowListBox::beginUpdate()
{
    // Just the outermost call takes the picture, and it does so before the depth is raised, while
    // the rows still are in their old, complete state.
    if (m_updateDepth == 0) {
        const wxSize size = GetClientSize();
        m_snapshot.reset();
        if (size.x > 0 && size.y > 0) {
            m_snapshot = std::make_unique<wxBitmap>(size);
            wxMemoryDC dc(*m_snapshot);
            paintContent(dc);
            paintFrame(dc);
        }
    }
    ++m_updateDepth;
}

// Must pair with beginUpdate; a surplus call does nothing. The depth is back at 0 before the lines
// are rebuilt, so the geometry is no longer told that an update runs.
void CDynamicRowListBox::endUpdate()
{
    if (m_updateDepth <= 0) {
        return;
    }
    if (--m_updateDepth > 0) {
        return;
    }
    rebuildLines();
    m_snapshot.reset();
    updateScrollbar();
    Refresh();
}

// Scrolling.

void CDynamicRowListBox::updateScrollbar()
{
    CDynamicRowListBoxGeometry& g = geometry();
    const wxSize size = g.windowSize;
    const int thumb = m_scrollBar->GetThumbPosition();
    // Wrapped, the bar is vertical and compares heights. The position is handed to the worker as a
    // jump, so a glide in progress ends at the thumb; content that fits puts the view back to 0.
    if (g.wrapped) {
        const int content = g.getContentHeight();
        m_barEnabled = content > size.y;
        m_scrollBar->Enable(m_barEnabled);
        if (m_barEnabled) {
            const int position = std::min(thumb, content);
            m_scrollBar->SetScrollbar(position, size.y, content, size.y);
            if (position < thumb) {
                m_scrollBar->SetThumbPosition(position);
            }
            m_scrolling->setPosition(position);
        } else {
            m_scrolling->setPosition(0);
        }
        return;
    }
    const int content = g.getContentWidth();
    // The bar comes on slightly before the content fills the window: 795 pixels of content in a
    // window of 800 already enable it, since 805 > 800.
    m_barEnabled = content + 10 > size.x;
    m_scrollBar->Enable(m_barEnabled);
    if (!m_barEnabled) {
        m_scrollBar->SetScrollbar(0, 0, 0, 0);
        m_scrolling->setPosition(0);
        return;
    }
    // Leaves 30 pixels of room behind the last item. Content of 1000 in a window of 800 gives a
    // range of 1030 and a largest position of 230. A thumb at 400, left over from longer content,
    // is brought back to 230 and the view jumps along; a thumb within the limit leaves a running
    // glide alone.
    const int range = content + 30;
    const int position = std::min(thumb, range);
    m_scrollBar->SetScrollbar(position, size.x, range, size.x);
    const int largest = std::max(range - size.x, 0);
    if (position > largest) {
        m_scrollBar->SetThumbPosition(largest);
        m_scrolling->setPosition(largest);
    }
}

// Puts the bar along the right edge in wrapped mode, else along the bottom, one pixel in from the
// border so that the frame stays visible. In a window 800 wide a bar of 15 starts at 784 and ends
// at 798. The lower limit of 1 avoids a zero or negative length in tiny windows.
void CDynamicRowListBox::placeScrollBar()
{
    const wxSize size = GetClientSize();
    const wxSize bar = m_scrollBar->GetBestSize();
    if (m_geometry.wrapped) {
        m_scrollBar->SetSize(size.x - bar.x - 1, 1, bar.x, std::max(size.y - 2, 1));
    } else {
        m_scrollBar->SetSize(1, size.y - bar.y - 1, std::max(size.x - 2, 1), bar.y);
    }
}

// The bar is placed before the lines are rebuilt, because geometry() reads its width, and the
// bar's range is set last, because it depends on the rebuilt content.
void CDynamicRowListBox::onResize(wxSizeEvent&)
{
    m_geometry.lineCount = -1;
    placeScrollBar();
    getLineCount();
    rebuildLines();
    updateScrollbar();
    Refresh();
}

void CDynamicRowListBox::onScroll(wxScrollEvent& event)
{
    const int position = event.GetPosition();
    // The bar has already moved; the view follows it in the worker's steps. The offset is the
    // view's present position, so the two differ during a glide.
    if (position != getScrollOffset()) {
        m_scrolling->setTarget(position);
    }
    Refresh();
}

void CDynamicRowListBox::onWheel(wxMouseEvent& event)
{
    // The event is not passed on in either case, so a wheel turn here does not scroll a parent
    // window.
    if (!m_mouseInside || !m_barEnabled) {
        return;
    }
    int thumb = m_scrollBar->GetThumbPosition();
    // Counts from the thumb, not from the view, so quick turns add up while the view still glides.
    // Turning up at thumb 20 gives -30, which the clamp makes 0.
    thumb += event.GetWheelRotation() <= 0 ? 50 : -50;
    thumb = std::clamp(thumb, 0, m_scrollBar->GetRange());
    m_scrollBar->SetThumbPosition(thumb);
    if (thumb != getScrollOffset()) {
        m_scrolling->setTarget(thumb);
    }
    Refresh();
}

void CDynamicRowListBox::setZoom(double zoom)
{
    if (zoom == m_geometry.zoom) {
        return;
    }
    const int before = getScrollOffset();
    m_geometry.zoom = zoom;
    rebuildLines();
    updateScrollbar();
    // Shorter content can force the view back in updateScrollbar. Observers of scrolling hear of
    // it through a scroll event, but not for shifts of 5 pixels or less.
    if (std::abs(getScrollOffset() - before) > 5) {
        wxScrollEvent event(wxEVT_SCROLL_CHANGED, GetId(), m_barEnabled ? m_scrollBar->GetThumbPosition() : 0,
                            m_geometry.wrapped ? wxVERTICAL : wxHORIZONTAL);
        event.SetEventObject(this);
        // The event lives on the stack and QueueEvent takes ownership of what it gets, hence the
        // copy.
        GetEventHandler()->QueueEvent(event.Clone());
    }
    Refresh();
}

void CDynamicRowListBox::requestScrollRepaint()
{
    // Worker thread: one queued call at a time, served on the GUI thread.
    if (!m_repaintPending.exchange(true)) {
        CallAfter(&CDynamicRowListBox::onScrollRepaint);
    }
}

void CDynamicRowListBox::onScrollRepaint()
{
    wxutil::requireGuiThread("the scroll repaint");
    // Cleared before the repaint, so that a worker step arriving from now on queues a new call and
    // its position is not left undrawn.
    m_repaintPending.store(false);
    Refresh();
}

// Selection.

bool CDynamicRowListBox::isSelected(const CDynamicRowListBoxRowItem* item) const
{
    return std::any_of(
        m_selection.begin(), m_selection.end(),
        [item](const orvo::P<CDynamicRowListBoxRowItem>& selected) { return selected.get() == item; });
}

// Searches all rows for this very object. row and index are written only when it is found; on
// false they keep the caller's values.
bool CDynamicRowListBox::findItem(const CDynamicRowListBoxRowItem* item, int& row, int& index) const
{
    for (std::size_t r = 0; r < m_geometry.rows.size(); ++r) {
        IDynamicRowListBoxRow* candidate = m_geometry.rows[r].get();
        for (int i = 0, n = candidate->getItemCount(); i < n; ++i) {
            if (candidate->getItem(i).get() == item) {
                row = int(r);
                index = i;
                return true;
            }
        }
    }
    return false;
}

// Replaces the selection without telling the listener. The selection row is taken from the first
// item and becomes -1 when the list is empty or that item is in no row; a click in a different row
// then clears the selection.
void CDynamicRowListBox::setSelection(const ItemList& items)
{
    m_selectionRow = -1;
    int row = -1;
    int index = 0;
    if (!items.empty() && findItem(items.front().get(), row, index)) {
        m_selectionRow = row;
    }
    m_selection = items;
    Refresh();
}

void CDynamicRowListBox::selectItem(CDynamicRowListBoxRowItem* item, bool notify)
{
    m_selection.clear();
    m_selection.emplace_back(item);
    if (notify && m_itemChangeListener) {
        m_itemChangeListener->onSelectionChanged(this, item);
    }
    Refresh();
}

// Keeps the selection free of duplicates; an item already in it causes no notification either. No
// repaint is requested here, so callers do that after their last change.
void CDynamicRowListBox::addToSelection(CDynamicRowListBoxRowItem* item, bool notify)
{
    if (isSelected(item)) {
        return;
    }
    m_selection.emplace_back(item);
    if (notify && m_itemChangeListener) {
        m_itemChangeListener->onSelectionChanged(this, item);
    }
}

// Takes the items of all rows, disabled ones included, and does not inform the listener.
void CDynamicRowListBox::selectAll()
{
    m_selection.clear();
    for (const auto& row : m_geometry.rows) {
        for (int i = 0, n = row->getItemCount(); i < n; ++i) {
            m_selection.push_back(row->getItem(i));
        }
    }
    Refresh();
}

void CDynamicRowListBox::deleteSelection()
{
    beginUpdate();
    // A copy, because removeItemAt erases from m_selection while this loop runs. The batch around
    // it saves rebuilding the lines for each item, and an item that is no longer in a row is
    // skipped by removeItem.
    const ItemList selected = m_selection;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        removeItem(it->get());
    }
    m_selection.clear();
    endUpdate();
}

void CDynamicRowListBox::removeItem(CDynamicRowListBoxRowItem* item)
{
    int row = -1;
    int index = 0;
    if (!findItem(item, row, index)) {
        return;
    }
    removeItemAt(row, index);
    updateScrollbar();
}

void CDynamicRowListBox::removeItemAt(int row, int index)
{
    IDynamicRowListBoxRow* target = m_geometry.rows[std::size_t(row)].get();
    // Holds the item through the removal: the row and the selection let go of it below, and the
    // listener still gets its pointer afterwards.
    const orvo::P<CDynamicRowListBoxRowItem> item = target->getItem(index);
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
    target->removeItemAt(index);
    if (m_itemChangeListener) {
        m_itemChangeListener->onItemsChanged(this, item.get());
    }
    if (!isUpdating()) {
        updateScrollbar();
        Refresh();
    }
}

// The mouse.

void CDynamicRowListBox::onEnter(wxMouseEvent& event)
{
    m_mouseInside = true;
    event.Skip();
}

void CDynamicRowListBox::onLeave(wxMouseEvent& event)
{
    // Read by onWheel, which scrolls only while the mouse is over the window.
    m_mouseInside = false;
    Refresh();
    event.Skip();
}

// wx expects this handler from a window that captures the mouse. Losing the capture cancels the
// action, so the listeners get no end call.
void CDynamicRowListBox::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (isDragging()) {
        endDrag(true);
    }
    if (isResizing()) {
        endResize(true);
    }
}

// Finds what is under the mouse and picks the cursor: arrow over nothing, hand over an item,
// sideways arrows over an edge that can be pulled. It also leaves m_overEdge and m_resizeLeftEdge
// behind, from which onMouseMotion and updateResize learn that a resize may start and at which
// end.
void CDynamicRowListBox::updateHover(const wxPoint& point)
{
    CDynamicRowListBoxHit hit;
    int dx = 0;
    int dy = 0;
    int index = 0;
    hit.item = itemAtPoint(point.x, point.y, dx, dy, index);
    if (hit.item) {
        hit.itemIndex = index;
        hit.offset = wxPoint(dx, dy);
        hit.rowIndex = rowIndexAtY(point.y);
    }
    m_hover = hit;
    m_overEdge = false;
    if (!m_hover.item) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        return;
    }
    if (!m_hover.item->isResizable()) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        return;
    }
    CDynamicRowListBoxPaintContext context;
    int edge = 0;
    if (geometry().rowContext(point.y, m_hover.rowIndex, context)) {
        // The sign tells the end: negative is the left one, positive the right one, 0 none.
        edge = m_hover.item->hitTestEdge(point.x, point.y, kEdgeMargin,
                                         context.forItemAt(m_hover.item->getStart()));
    }
    if (edge != 0) {
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        m_resizeLeftEdge = edge < 0;
        m_overEdge = true;
    } else {
        SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void CDynamicRowListBox::onMouseMotion(wxMouseEvent& event)
{
    if (isUpdating()) {
        return;
    }
    const wxPoint point = event.GetPosition();
    // Tested before dragging, so that pulling an edge resizes the item and does not move it. The
    // edge was found by an earlier motion; the flag is cleared so that one pull starts one resize.
    if (m_overEdge && !isResizing() && event.LeftIsDown() && m_hover.item && m_hover.item->isResizable()) {
        m_overEdge = false;
        beginResize();
    }
    if (!isResizing() && !isDragging() && event.LeftIsDown()) {
        const bool far = std::abs(point.x - m_pressPoint.x) > kDragThreshold ||
                         std::abs(point.y - m_pressPoint.y) > kDragThreshold;
        // Besides enough movement this needs a real press: onLeftUp sets the press point to -100,
        // which fails the tests against 0.
        if (m_pressed.item && m_pressed.item->isDraggable() && m_pressPoint.x >= 0 && m_pressPoint.y >= 0 &&
            far) {
            beginDrag();
        }
    }
    // Set after the start checks and before the updates, since updateResize and the drawing of
    // drag pictures read the position from here.
    m_mouse = point;
    if (isResizing()) {
        updateResize();
    } else if (isDragging()) {
        updateDrag();
    } else {
        updateHover(point);
    }
    Refresh();
}

void CDynamicRowListBox::onLeftDown(wxMouseEvent& event)
{
    SetFocus();
    m_pressPoint = event.GetPosition();
    m_mouse = m_pressPoint;
    int dx = 0;
    int dy = 0;
    int index = 0;
    const orvo::P<CDynamicRowListBoxRowItem> item =
        itemAtPoint(m_pressPoint.x, m_pressPoint.y, dx, dy, index);
    if (!item) {
        m_selection.clear();
        if (m_selectTimeListener) {
            m_selectTimeListener->onSelectTime(this, timeAtPosition(m_pressPoint.x, m_pressPoint.y), 1);
        }
        m_pressed.clear();
        Refresh();
        return;
    }
    const int row = rowIndexAtY(m_pressPoint.y);
    // Clicks keep the selection within one row; going to another row starts a new one.
    if (row != m_selectionRow) {
        m_selection.clear();
    }
    m_selectionRow = row;
    m_pressed.item = item;
    m_pressed.itemIndex = index;
    m_pressed.rowIndex = row;
    m_pressed.offset = wxPoint(dx, dy);

    if (event.ControlDown()) {
        if (isSelected(item.get())) {
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
        } else {
            addToSelection(item.get(), true);
        }
    } else if (event.ShiftDown() && !m_selection.empty()) {
        // Shift selects from the first selected item to the clicked one, in either direction. With
        // the anchor at 10 to 15 s and the click on 30 to 35 s, enabled items starting between
        // 10.01 and 34.99 are taken; the 0.01 keeps out a neighbour that starts right at 35. The
        // anchor is added first, so it stays the anchor for the next Shift click.
        const orvo::P<CDynamicRowListBoxRowItem> anchor = m_selection.front();
        m_selection.clear();
        const bool anchorFirst = anchor->getStart() < item->getStart();
        const double lo =
            (anchorFirst || anchor->getStart() == item->getStart() ? anchor : item)->getStart() + 0.01;
        const double hi =
            (anchorFirst ? item : (item->getStart() < anchor->getStart() ? anchor : item))->getEnd() - 0.01;
        addToSelection(anchor.get(), true);
        IDynamicRowListBoxRow* selectionRow = m_geometry.rows[std::size_t(row)].get();
        for (int i = 0, n = selectionRow->getItemCount(); i < n; ++i) {
            const orvo::P<CDynamicRowListBoxRowItem> candidate = selectionRow->getItem(i);
            if (candidate == anchor || candidate == item || !candidate->isEnabled()) {
                continue;
            }
            if (candidate->getStart() >= lo && candidate->getStart() <= hi) {
                addToSelection(candidate.get(), true);
            }
        }
        addToSelection(item.get(), true);
    } else {
        // The old selection is kept for now, because the press may begin a drag of several items.
        // If no drag follows, onLeftUp reduces the selection to the pressed item.
        addToSelection(item.get(), true);
    }
    Refresh();
}

void CDynamicRowListBox::onLeftUp(wxMouseEvent& event)
{
    // Marks that no button press is pending; onMouseMotion accepts only points from 0 up.
    m_pressPoint = wxPoint(-100, -100);
    // A drag ends where the button went up, even when the toolkit delivered
    // the last motion late or merged it away.
    if ((isResizing() || isDragging()) && event.GetPosition() != m_mouse) {
        m_mouse = event.GetPosition();
        if (isResizing()) {
            updateResize();
        } else {
            updateDrag();
        }
    }
    if (isDragging()) {
        endDrag(false);
    } else if (!event.ShiftDown() && !event.ControlDown() && m_selection.size() >= 2 && m_pressed.item) {
        selectItem(m_pressed.item.get(), true);
    }
    if (isResizing()) {
        endResize(false);
    }
    m_pressed.clear();
    Refresh();
}

void CDynamicRowListBox::onLeftDClick(wxMouseEvent& event)
{
    // True just while the listener runs, so it can tell a double click from the single click that
    // makes the same call.
    m_inDoubleClick = true;
    m_selection.clear();
    if (m_selectTimeListener) {
        const wxPoint point = event.GetPosition();
        m_selectTimeListener->onSelectTime(this, timeAtPosition(point.x, point.y), 1);
    }
    m_inDoubleClick = false;
    Refresh();
}

void CDynamicRowListBox::onRightDown(wxMouseEvent& event)
{
    m_pressPoint = event.GetPosition();
    int dx = 0;
    int dy = 0;
    int index = 0;
    const orvo::P<CDynamicRowListBoxRowItem> item =
        itemAtPoint(m_pressPoint.x, m_pressPoint.y, dx, dy, index);
    if (item) {
        // A right click on a selected item keeps the whole selection, so the menu can act on all
        // of it; on another item it selects that one alone.
        if (!isSelected(item.get())) {
            m_selection.clear();
        }
        addToSelection(item.get(), true);
    } else {
        m_selection.clear();
        if (m_selectTimeListener) {
            m_selectTimeListener->onSelectTime(this, timeAtPosition(m_pressPoint.x, m_pressPoint.y), 2);
        }
        m_pressed.clear();
    }
    if (isDragging()) {
        return;
    }
    Refresh();
    wxMenu menu;
    // Kept for onDeleteMenu, which gets a menu event that does not name the item.
    m_menuItem = item;
    m_menuPoint = m_pressPoint;
    bool show = false;
    // Fills the menu and decides through show whether it appears; it is also called for a click
    // beside all items, with a null item.
    showContextMenu(item.get(), menu, show);
    if (show) {
        PopupMenu(&menu);
    }
}

void CDynamicRowListBox::onDeleteMenu(wxCommandEvent&)
{
    if (!m_menuItem) {
        return;
    }
    // The local hold keeps the item alive until the listener call at the end. If the item is
    // selected the whole selection is deleted, otherwise just this item.
    const orvo::P<CDynamicRowListBoxRowItem> item = std::move(m_menuItem);
    if (isSelected(item.get())) {
        deleteSelection();
    } else {
        removeItem(item.get());
    }
    if (m_itemChangeListener) {
        m_itemChangeListener->onItemsChanged(this, item.get());
    }
}

// Keys: only Delete and Ctrl+A are taken, every other key goes on to the
// parents (the frame's shortcuts).

void CDynamicRowListBox::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_DELETE) {
        deleteSelection();
        return;
    }
    event.Skip();
}

void CDynamicRowListBox::onKeyDown(wxKeyEvent& event)
{
    if (event.ControlDown() && event.GetKeyCode() == 'A') {
        selectAll();
        return;
    }
    event.Skip();
}

// Dragging the selection.

void CDynamicRowListBox::beginDrag()
{
    if (!m_pressed.item) {
        endDrag(true);
        return;
    }
    m_dragged.clear();
    // A selection that belongs to another row is not dragged along; the pressed item replaces it.
    if (m_selectionRow != m_pressed.rowIndex) {
        m_selection.clear();
        m_selection.push_back(m_pressed.item);
        m_selectionRow = m_pressed.rowIndex;
    }
    // Selected items that cannot be dragged stay behind but remain selected.
    for (const auto& item : m_selection) {
        if (item->isDraggable()) {
            m_dragged.push_back(item);
        }
    }
    m_dragGrabOffset = m_pressed.offset;
    m_dragItemIndex = m_pressed.itemIndex;
    m_dragRowIndex = m_pressed.rowIndex;
    if (m_dragListener) {
        m_dragListener->onDragBegin(this, m_dragRowIndex, m_dragItemIndex);
    }
    if (!HasCapture()) {
        CaptureMouse();
    }
    m_dragImages.clear();
    // Runs onTimer for as long as the drag lasts, so the view can scroll while the mouse rests
    // near an edge and sends no motion.
    m_timer.Start(5, wxTIMER_CONTINUOUS);
}

// Moves nothing itself: the pictures follow m_mouse at the next paint, and what happens to the
// items is up to the listener.
void CDynamicRowListBox::updateDrag()
{
    if (m_dragListener) {
        m_dragListener->onDragMove(this, m_dragRowIndex, m_dragItemIndex);
    }
}

void CDynamicRowListBox::endDrag(bool cancelled)
{
    if (HasCapture()) {
        ReleaseMouse();
    }
    // Told before m_dragged is emptied, so the listener can still ask what was dragged. A
    // cancelled drag ends without this call.
    if (!cancelled && m_dragListener) {
        m_dragListener->onDragEnd(this, m_dragRowIndex, m_dragItemIndex, m_mouse.x + listenerScrollOffset());
    }
    m_timer.Stop();
    m_scrolling->setSlow(false);
    m_scrolling->stopHere();
    m_dragImages.clear();
    m_dragged.clear();
    Refresh();
}

// Dragging an edge.

void CDynamicRowListBox::beginResize()
{
    if (!m_hover.item) {
        endResize(true);
        return;
    }
    // A copy, so the resize keeps its item and indexes independent of the hover state.
    m_resize = m_hover;
    if (m_resizeListener) {
        m_resizeListener->onResizeBegin(this, m_resize.rowIndex, m_resize.itemIndex);
    }
    if (!HasCapture()) {
        CaptureMouse();
    }
    m_timer.Start(5, wxTIMER_CONTINUOUS);
}

void CDynamicRowListBox::updateResize()
{
    CDynamicRowListBoxRowItem* item = m_resize.item.get();
    if (!item) {
        return;
    }
    // -1 means no limit; the listener may fill in either value, and only values above 0 are
    // applied.
    double minimum = -1;
    double maximum = -1;
    if (m_resizeListener) {
        m_resizeListener->onResizeUpdate(this, m_resize.rowIndex, m_resize.itemIndex, minimum, maximum);
    }
    double t = timeAtPosition(m_mouse.x, m_mouse.y);
    // Left edge: the end stays fixed. With the end at 20 s, a minimum of 3 and a maximum of 8, the
    // start may lie from 12 to 17, so a mouse at 5 s gives 12. Without limits the item keeps at
    // least 1 s, except that a start below 0 is not allowed: an end at 0.5 gives a start of 0.
    if (m_resizeLeftEdge) {
        const double end = item->getEnd();
        t = std::min(t, end - 1);
        t = std::max(t, 0.0);
        if (minimum > 0) {
            t = std::min(t, end - minimum);
        }
        if (maximum > 0) {
            t = std::max(t, end - maximum);
        }
        item->setStart(t);
    } else {
        const double start = item->getStart();
        // Right edge: the start stays fixed. With the start at 10 s, a total length of 60 and a
        // maximum of 8, the end may lie from 11 to 18. The minimum is applied last and so wins
        // over both the maximum and the total length.
        t = std::max(t, start + 1);
        double limit = getTotalLength();
        if (maximum > 0) {
            limit = std::min(limit, start + maximum);
        }
        t = std::min(t, limit);
        if (minimum > 0) {
            t = std::max(t, start + minimum);
        }
        item->setEnd(t);
    }
    Refresh();
}

// The item already has its new times from updateResize, and cancelling does not restore the old
// ones; it only leaves out the listener's end call.
void CDynamicRowListBox::endResize(bool cancelled)
{
    if (HasCapture()) {
        ReleaseMouse();
    }
    if (!cancelled && m_resizeListener) {
        m_resizeListener->onResizeEnd(this, m_resize.rowIndex, m_resize.itemIndex,
                                      m_mouse.x + listenerScrollOffset());
    }
    m_timer.Stop();
    m_scrolling->setSlow(false);
    m_scrolling->stopHere();
    m_resize.clear();
    Refresh();
}

// Auto-scroll while a drag or a resize runs.

void CDynamicRowListBox::onTimer(wxTimerEvent&)
{
    CDynamicRowListBoxGeometry& g = geometry();
    // Zone 0 means the mouse is not at a place that scrolls, and the glide halts where it is.
    const int zone = g.autoScrollZone(m_mouse, m_barEnabled, m_scrollZoneWidth);
    const int current = getScrollOffset();
    if (zone == 0) {
        m_scrolling->stopHere();
    } else {
        m_scrolling->setSlow(true);
        // Works on from the worker's present target, not from the view, so successive ticks carry
        // it further up to the bar's range.
        const int target = g.autoScrollTarget(zone, m_scrolling->getTarget(), m_scrollBar->GetRange());
        if (target != current) {
            m_scrolling->setTarget(target);
        }
    }
    // The worker moves the view but not the bar, so the thumb is set to follow it here.
    m_scrollBar->SetThumbPosition(current);
    m_scrollBar->Refresh();
}

} // namespace halv
