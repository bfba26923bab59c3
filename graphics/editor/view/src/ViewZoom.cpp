// The view's zoom, scroll bars and commands: both change the zoom factor and
// the view rectangle; the bars only mirror and move that rectangle.

#include "graphics/components/View.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "wxutil/StringLocalizer.h"

#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

namespace graphics::components {

namespace {

// Turns a missing picture into wxNullBitmap, so the menu and tool bar code can pass the result on
// without a check.
wxBitmap artBitmap(const wxString& name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
    return bitmap ? *bitmap : wxNullBitmap;
}

// One row per view command, read by both the menu and the tool bar. The accelerator is label text;
// the key codes themselves are listed in appendAccelerators and have to agree with it.
struct Command {
    int id;
    const char* accelerator;
    const char* art;
};

// In menu and tool-bar order.
constexpr Command kCommands[] = {
    {CView::kIdZoomAll, "F8", "16x16_Zoom_All.png"},
    {CView::kIdZoomIn, "Ctrl+U", "16x16_Zoom_Plus.png"},
    {CView::kIdZoomOut, "Ctrl+J", "16x16_Zoom_Minus.png"},
};

} // namespace

// ---- zoom ----

void CView::zoomAt(double factor, const graphics::CDoublePoint& anchor)
{
    const double zoom = std::clamp(factor, kMinZoom, kMaxZoom);
    Refresh(false);
    // An anchor with a coordinate of 0 or less counts as none, and the zoom then changes without
    // moving the view.
    if (anchor.x > 0 && anchor.y > 0 && m_document) {
        // The point under the anchor before (at the old zoom) and after.
        layoutView();
        const graphics::CDoublePoint before = screenToDocument(anchor);
        m_zoom = zoom;
        layoutView();
        const graphics::CDoublePoint after = screenToDocument(anchor);
        // The view moves by the distance the anchored point has drifted. If the anchor showed
        // (100, 40) before and (60, 30) after, a view at (10, 10) goes to (50, 20), which brings
        // (100, 40) back under the pointer.
        graphics::CDoubleRect view = getDocumentBounds(false);
        view.x += before.x - after.x;
        view.y += before.y - after.y;
        setVisibleDocumentRect(view);
    }
    m_zoom = zoom;
    layoutView();
    updateScrollBars();
}

// Doubles the factor as zoomOut halves it, so one undoes the other unless zoomAt had to clamp the
// result.
void CView::zoomIn(const graphics::CDoublePoint& anchor)
{
    zoomAt(m_zoom * 2, anchor);
}

void CView::zoomOut(const graphics::CDoublePoint& anchor)
{
    zoomAt(m_zoom * 0.5, anchor);
}

void CView::resetZoom()
{
    zoomAt(1.0);
    // Comes last, so the empty rectangle replaces the view rectangle that zoomAt worked with.
    setVisibleDocumentRect(graphics::CDoubleRect());
}

void CView::onMouseWheel(wxMouseEvent& event)
{
    if (event.GetEventType() != wxEVT_MOUSEWHEEL) {
        event.Skip();
        return;
    }
    // GTK also delivers horizontal and zero-rotation (smooth scrolling)
    // events: they zoom nothing.
    const int rotation = event.GetWheelRotation();
    // Events that don't zoom are skipped, which leaves them to other handlers; a plain wheel turn
    // without Control is one of them.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || rotation == 0 || !graphics::isControlKeyDown()) {
        event.Skip();
        return;
    }
    const graphics::CDoublePoint pointer(event.GetX(), event.GetY());
    // A negative rotation zooms in and a positive one zooms out, both around the pointer.
    if (rotation < 0) {
        zoomIn(pointer);
    } else {
        zoomOut(pointer);
    }
}

// ---- scroll bars ----

void CView::setScrollBarMode(std::int32_t mode)
{
    if (mode == m_scrollBarMode) {
        return;
    }
    m_scrollBarMode = mode;
    // A visible bar may be hidden here but a hidden one isn't shown; updateScrollBars does that.
    // Hiding can't be left to it, because it returns at once when the mode is kBarsNone.
    if (m_verticalBar->IsShown()) {
        m_verticalBar->Show(mode == kBarsVertical || mode == kBarsBoth);
    }
    if (m_horizontalBar->IsShown()) {
        m_horizontalBar->Show(mode == kBarsHorizontal || mode == kBarsBoth);
    }
    positionScrollBars();
    updateScrollBars();
}

// Places the bars along the right and bottom edges of the client area. With both shown, each is
// shortened by the other's thickness: an area of 400x300 and bars 16 thick give lengths of 384 and
// 284, leaving the corner that paint() fills.
void CView::positionScrollBars()
{
    if (m_scrollBarMode == kBarsNone) {
        return;
    }
    const graphics::CDoubleRect area = getClientArea();
    const int barWidth = m_verticalBar->GetBestSize().GetWidth();
    const int barHeight = m_horizontalBar->GetBestSize().GetHeight();
    const bool both = m_scrollBarMode == kBarsBoth;
    const int x = int(area.x);
    const int y = int(area.y);
    const int width = std::max(1, int(area.width) - (both ? barWidth : 0));
    const int height = std::max(1, int(area.height) - (both ? barHeight : 0));
    if (m_scrollBarMode == kBarsVertical || both) {
        m_verticalBar->SetSize(x + int(area.width) - barWidth, y, barWidth, height);
    }
    if (m_scrollBarMode == kBarsHorizontal || both) {
        m_horizontalBar->SetSize(x, y + int(area.height) - barHeight, width, barHeight);
    }
}

// Makes the bars mirror the view. Their range is the union of the visible rectangle and the
// content, so a view scrolled past the content still has a valid position.
void CView::updateScrollBars()
{
    if (m_scrollBarMode == kBarsNone) {
        return;
    }
    m_verticalBar->Show(m_scrollBarMode == kBarsVertical || m_scrollBarMode == kBarsBoth);
    m_horizontalBar->Show(m_scrollBarMode == kBarsHorizontal || m_scrollBarMode == kBarsBoth);
    // Without a document the bars stay visible but disabled, and the origin returns to zero.
    if (!m_document) {
        m_verticalBar->Enable(false);
        m_horizontalBar->Enable(false);
        m_scrollOrigin = graphics::CDoublePoint();
        return;
    }
    const graphics::CDoubleRect visible = getVisibleDocumentRect();
    const graphics::CDoubleRect content = m_contentBox;
    const graphics::CDoublePoint topLeft =
        graphics::CDoublePoint::minimum(visible.getAnchor(0), content.getAnchor(0));
    const graphics::CDoublePoint bottomRight =
        graphics::CDoublePoint::maximum(visible.getAnchor(1), content.getAnchor(1));
    const graphics::CDoubleRect total = graphics::CDoubleRect::fromCorners(topLeft, bottomRight);
    // Scroll positions count from 0, so the range's corner is kept for onScroll to add back. With
    // content from 0 to 1000 and a view from -100 to 300, the origin is -100, the range 1100 and
    // the position 0.
    m_scrollOrigin = topLeft;
    // A bar is enabled when more than one unit lies outside the view; smaller differences count as
    // rounding.
    const bool vertical = std::abs(visible.height - total.height) > 1;
    const bool horizontal = std::abs(visible.width - total.width) > 1;
    m_verticalBar->Enable(vertical);
    m_horizontalBar->Enable(horizontal);
    if (m_verticalBar->IsShown() && vertical) {
        const int page = int(visible.height);
        m_verticalBar->SetScrollbar(int(visible.y - m_scrollOrigin.y), page, int(total.height), page, true);
    }
    if (m_horizontalBar->IsShown() && horizontal) {
        const int page = int(visible.width);
        m_horizontalBar->SetScrollbar(int(visible.x - m_scrollOrigin.x), page, int(total.width), page, true);
    }
}

// Turns a bar position into a shift of the view along that bar's axis. With an origin of -100,
// position 30 means a visible left edge of -70; the difference from the old edge is added to the
// view rectangle.
void CView::onScroll(wxScrollEvent& event)
{
    const graphics::CDoubleRect old = getVisibleDocumentRect();
    graphics::CDoubleRect moved = old;
    if (event.GetId() == kIdHorizontalBar) {
        moved.x = event.GetPosition() + m_scrollOrigin.x;
    } else if (event.GetId() == kIdVerticalBar) {
        moved.y = event.GetPosition() + m_scrollOrigin.y;
    }
    graphics::CDoubleRect view = getDocumentBounds(false);
    view.x += moved.x - old.x;
    view.y += moved.y - old.y;
    // A shift too small to see causes no repaint, but the listeners below are told in either case.
    if (!view.isNear(m_viewRect, 0.001)) {
        m_viewRect = view;
        Refresh(false);
        layoutView();
    }
    CNotifyEvent notify;
    m_scrollHub->fireEvent(notify);
}

void CView::onSize(wxSizeEvent& event)
{
    // Skipped first so that the default size handling still runs, also before the view is
    // initialised.
    event.Skip();
    if (!m_initialised) {
        return;
    }
    // The layout comes before the bars are updated, because their range and page are taken from
    // the visible rectangle for the new size.
    layoutView();
    positionScrollBars();
    updateScrollBars();
    Refresh(true);
    CNotifyEvent notify;
    m_resizeHub->fireEvent(notify);
}

// Moves the view just far enough on each side where the rectangle sticks out, and leaves it alone
// when both corners are visible already. With 0 to 100 visible, a rectangle from 120 to 150 moves
// the view right by 50.
void CView::scrollIntoView(const graphics::CDoubleRect& rect)
{
    const graphics::CDoubleRect visible = getVisibleDocumentRect();
    const auto inside = [&visible](const graphics::CDoublePoint& p) {
        return p.x >= visible.x && p.x <= visible.x + visible.width && p.y >= visible.y &&
               p.y <= visible.y + visible.height;
    };
    if (inside(rect.getAnchor(0)) && inside(rect.getAnchor(1))) {
        return;
    }
    graphics::CDoubleRect view = getDocumentBounds(false);
    if (visible.x > rect.x) {
        view.x = rect.x;
    }
    if (rect.x + rect.width > visible.x + visible.width) {
        view.x += rect.x + rect.width - (visible.x + visible.width);
    }
    if (visible.y > rect.y) {
        view.y = rect.y;
    }
    if (rect.y + rect.height > visible.y + visible.height) {
        view.y += rect.y + rect.height - (visible.y + visible.height);
    }
    setVisibleDocumentRect(view);
}

// ---- commands ----

wxString CView::getCommandLabel(int id, const wxString& accelerator) const
{
    wxString label;
    switch (id) {
    case kIdZoomAll:
        label = wxutil::localizeToWxString("graphics.CView.ZoomSelection", "Zoom all Objects");
        break;
    case kIdZoomIn:
        label = wxutil::localizeToWxString("graphics.CView.ZoomPlus", "Zoom In");
        break;
    case kIdZoomOut:
        label = wxutil::localizeToWxString("graphics.CView.ZoomMinus", "Zoom Out");
        break;
    default:
        // Returns before the accelerator is added, so an unknown id gives an empty label and not a
        // lone key name.
        return wxString();
    }
    if (!accelerator.empty()) {
        // wxWidgets splits a menu label at the tab and shows the second part as the shortcut. The
        // tool bar passes an empty accelerator to get the bare name.
        label << '\t' << accelerator;
    }
    return label;
}

void CView::appendViewMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    for (const Command& command : kCommands) {
        graphics::appendMenuItemBitmap(menu, command.id, getCommandLabel(command.id, command.accelerator),
                                       artBitmap(command.art));
    }
}

void CView::appendToolBar(wxToolBar* toolBar)
{
    if (!toolBar) {
        return;
    }
    for (const Command& command : kCommands) {
        graphics::addToolBarItem(toolBar, command.id, getCommandLabel(command.id, wxString()),
                                 artBitmap(command.art));
    }
}

// Adds to the list and leaves earlier entries in place. The keys must match the accelerator texts
// in kCommands, or the menu would show the wrong ones.
void CView::appendAccelerators(std::vector<wxAcceleratorEntry>& entries)
{
    entries.emplace_back(wxACCEL_NORMAL, WXK_F8, kIdZoomAll);
    entries.emplace_back(wxACCEL_CTRL, int('U'), kIdZoomIn);
    entries.emplace_back(wxACCEL_CTRL, int('J'), kIdZoomOut);
}

void CView::installAccelerators()
{
    std::vector<wxAcceleratorEntry> entries;
    appendAccelerators(entries);
    // Entries past the limit are cut from the end, so those appended first are kept.
    if (entries.size() > kMaxAccelerators) {
        entries.resize(kMaxAccelerators);
    }
    SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}

// Handles the ids used by the menu, tool bar and accelerators. These commands pass no pointer
// position, unlike the mouse wheel; other ids are skipped for further handlers.
void CView::onZoomCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kIdZoomIn:
        zoomIn();
        break;
    case kIdZoomAll:
        resetZoom();
        break;
    case kIdZoomOut:
        zoomOut();
        break;
    default:
        event.Skip();
        break;
    }
}

} // namespace graphics::components
