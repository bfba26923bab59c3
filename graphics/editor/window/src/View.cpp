/*
 * Shows a document and its extra layers in a window, scaled to fit and centred. The zoom is stored
 * merely as an optional rectangle in document coordinates; the zoom methods set or drop it and ask
 * for a repaint, and the matrix is worked out from it and the current window size when needed.
 * Painting runs from the paint event through an off-screen bitmap: lower layers, document, upper
 * layers, the optional painter, then the status line.
 */
#include "graphics/components/View.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "wxutil/StringLocalizer.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

namespace graphics::components {

namespace {

constexpr double kZoomStep = 1.25;
constexpr int kStatusLineHeight = 20;

// Guards the divisions in fitScale(). A NaN size fails as well, since its comparison with 0 is
// false.
bool isUsable(const CDoubleRect& rect)
{
    return rect.width > 0 && rect.height > 0 && std::isfinite(rect.width) && std::isfinite(rect.height);
}

} // namespace

CView::CView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxWindow(parent, id, position, size, style | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS)
{
    // Tells wxWidgets that the paint handler covers the whole window, so the background is not
    // erased first and does not flicker. paintTo() keeps to this by copying a full-size bitmap.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxColour(64, 64, 64));
    Bind(wxEVT_PAINT, &CView::onPaint, this);
    // Binds a whole range of ids, so kIdZoomOut arrives here only as long as its value lies
    // between the two given. onZoomCommand() skips others in the range.
    Bind(wxEVT_MENU, &CView::onZoomCommand, this, kIdZoomIn, kIdZoomAll);
}

CView::~CView() = default;

void CView::setDocument(graphics::CGraphicContainer* document)
{
    m_document = document;
    // The old rectangle was in the previous document's coordinates and would show an arbitrary
    // part of the new one.
    m_hasZoomRect = false;
    Refresh(false);
}

void CView::addContentLayer(std::int32_t level, graphics::CGraphicContainer* container)
{
    if (!container) {
        return;
    }
    // Keeps the layers sorted by level and puts a new one behind those of equal level. Adding
    // level 0 to -1, 0, 5 gives -1, 0, 0, 5, with the newcomer painted over the older 0.
    auto at = std::upper_bound(m_layers.begin(), m_layers.end(), level,
                               [](std::int32_t value, const Layer& layer) { return value < layer.level; });
    m_layers.insert(at, Layer{level, orvo::P<graphics::CGraphicContainer>(container)});
    Refresh(false);
}

void CView::removeAllLayers()
{
    m_layers.clear();
    Refresh(false);
}

void CView::resetZoom()
{
    m_hasZoomRect = false;
    Refresh(false);
}

void CView::zoomToRect(const graphics::CDoubleRect& rect)
{
    // An empty or non-finite rectangle switches the zoom off, so the view returns to the full
    // content instead of dividing by zero later.
    m_hasZoomRect = isUsable(rect);
    if (m_hasZoomRect) {
        m_zoomRect = rect;
    }
    Refresh(false);
}

// Shrinks the visible area around its centre: 100 by 50 at (0, 0) becomes 80 by 40 at (10, 5).
void CView::zoomIn()
{
    const CDoubleRect visible = getVisibleDocumentRect();
    const double w = visible.width / kZoomStep;
    const double h = visible.height / kZoomStep;
    zoomToRect(CDoubleRect(visible.x + (visible.width - w) / 2, visible.y + (visible.height - h) / 2, w, h));
}

// The reverse of zoomIn(), with the same centre: 80 by 40 at (10, 5) becomes 100 by 50 at (0, 0)
// again.
void CView::zoomOut()
{
    const CDoubleRect visible = getVisibleDocumentRect();
    const double w = visible.width * kZoomStep;
    const double h = visible.height * kZoomStep;
    zoomToRect(CDoubleRect(visible.x + (visible.width - w) / 2, visible.y + (visible.height - h) / 2, w, h));
}

namespace {

// Prefers the document's content box, then its bounding box. If neither has a usable size, the
// window's own size is taken, at least 1 by 1, so the result can be divided by.
CDoubleRect contentBoxOf(graphics::CGraphicContainer* document, const wxSize& client)
{
    if (document) {
        if (document->hasContentBox() && isUsable(document->getContentBox())) {
            return document->getContentBox();
        }
        const CDoubleRect box = document->getBoundingBox();
        if (isUsable(box)) {
            return box;
        }
    }
    return CDoubleRect(0, 0, std::max(1, client.GetWidth()), std::max(1, client.GetHeight()));
}

// The smaller ratio wins, so the whole area fits: 400 by 200 in a window of 800 by 600 gives
// min(2, 3) = 2. The area's sides must be greater than 0.
double fitScale(const CDoubleRect& area, const wxSize& client)
{
    return std::min(std::max(1, client.GetWidth()) / area.width,
                    std::max(1, client.GetHeight()) / area.height);
}

} // namespace

graphics::CDoubleRect CView::getVisibleDocumentRect() const
{
    return m_hasZoomRect ? m_zoomRect : contentBoxOf(m_document.get(), GetClientSize());
}

// Relative to the fitted content, not to pixels: 1 means the whole content just fits, and one
// zoomIn() from there gives 1.25. The zoom set in paintTo() is the matrix scale instead.
double CView::getZoom() const
{
    const wxSize client = GetClientSize();
    return fitScale(getVisibleDocumentRect(), client) /
           fitScale(contentBoxOf(m_document.get(), client), client);
}

// A document point is moved by the area's origin, then scaled, then centred. For a window of 800
// by 600 and an area of 400 by 200 at (10, 20), the scale is 2 and the margins are 0 and 100, so
// (10, 20) lands on (0, 100).
graphics::CTransformMatrix CView::getTransform() const
{
    const wxSize client = GetClientSize();
    const CDoubleRect area = getVisibleDocumentRect();
    const double scale = fitScale(area, client);
    CMatrixStack stack;
    stack.push(CTransformMatrix::translation((client.GetWidth() - scale * area.width) / 2,
                                             (client.GetHeight() - scale * area.height) / 2));
    stack.push(CTransformMatrix::scaling(scale, scale));
    stack.push(CTransformMatrix::translation(-area.x, -area.y));
    return stack.getMatrix();
}

void CView::setStatusText(const wxString& text)
{
    m_statusText = text;
    Refresh(false);
}

void CView::setShowStatusLine(bool show)
{
    m_showStatusLine = show;
    Refresh(false);
}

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
        break;
    }
    if (!accelerator.empty()) {
        label << '\t' << accelerator;
    }
    return label;
}

namespace {

wxBitmap artBitmap(const wxString& name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, false);
    return bitmap ? *bitmap : wxNullBitmap;
}

} // namespace

void CView::appendViewMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    graphics::appendMenuItemBitmap(menu, kIdZoomAll, getCommandLabel(kIdZoomAll, "F8"),
                                   artBitmap("16x16_Zoom_All.png"));
    graphics::appendMenuItemBitmap(menu, kIdZoomIn, getCommandLabel(kIdZoomIn, "Ctrl+U"),
                                   artBitmap("16x16_Zoom_Plus.png"));
    graphics::appendMenuItemBitmap(menu, kIdZoomOut, getCommandLabel(kIdZoomOut, "Ctrl+J"),
                                   artBitmap("16x16_Zoom_Minus.png"));
}

void CView::appendToolBar(wxToolBar* toolBar)
{
    if (!toolBar) {
        return;
    }
    graphics::addToolBarItem(toolBar, kIdZoomAll, getCommandLabel(kIdZoomAll, wxString()),
                             artBitmap("16x16_Zoom_All.png"));
    graphics::addToolBarItem(toolBar, kIdZoomIn, getCommandLabel(kIdZoomIn, wxString()),
                             artBitmap("16x16_Zoom_Plus.png"));
    graphics::addToolBarItem(toolBar, kIdZoomOut, getCommandLabel(kIdZoomOut, wxString()),
                             artBitmap("16x16_Zoom_Minus.png"));
}

void CView::onZoomCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kIdZoomAll:
        resetZoom();
        break;
    case kIdZoomIn:
        zoomIn();
        break;
    case kIdZoomOut:
        zoomOut();
        break;
    default:
        event.Skip();
        break;
    }
}

void CView::paintLayers(graphics::CPaintContext& context, bool upper)
{
    for (const Layer& layer : m_layers) {
        // Negative levels belong to the pass below the document, 0 and above to the pass over it.
        if ((layer.level >= 0) == upper) {
            // The layer paints with a context derived for its own container, so the document's
            // context stays as it is for what follows.
            CPaintContext layerContext = context.derive(context.dc, layer.container.get());
            layer.container->paint(layerContext);
        }
    }
}

void CView::paintContent(graphics::CPaintContext& context)
{
    paintLayers(context, false);
    if (m_document) {
        m_document->paint(context);
    }
    paintLayers(context, true);
}

void CView::paintTo(wxDC& target)
{
    const wxSize client = GetClientSize();
    // A window without area has nothing to show, and a bitmap of that size would be invalid.
    if (client.GetWidth() <= 0 || client.GetHeight() <= 0) {
        return;
    }
    wxBitmap canvas(client.GetWidth(), client.GetHeight(), 24);
    {
        CMemoryEffectDC dc(canvas);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        CPaintContext context(&dc, m_document.get());
        context.matrix = getTransform();
        context.targetRect = CDoubleRect(0, 0, client.GetWidth(), client.GetHeight());
        context.visibleRect = context.targetRect;
        context.documentRect = getVisibleDocumentRect();
        // Taken from the matrix, so it is the number of pixels per document unit.
        context.zoom = context.matrix.getScaleX();
        context.unitMode = CPaintContext::kUnitModePixels;
        context.quality = true;
        context.mode = 1;
        paintContent(context);
        if (m_painter) {
            m_painter->paint(this, context);
        }
        // The line is painted last and covers the bottom 20 pixels; getTransform() does not
        // reserve room for it.
        if (m_showStatusLine && !m_statusText.empty()) {
            const wxRect line(0, client.GetHeight() - kStatusLineHeight, client.GetWidth(),
                              kStatusLineHeight);
            dc.SetBrush(wxBrush(wxColour(0, 0, 0)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(line);
            dc.SetTextForeground(*wxWHITE);
            dc.DrawLabel(m_statusText, line, wxALIGN_CENTER);
        }
        // The canvas must be released from the memory DC before it is drawn, because wxWidgets
        // does not allow drawing a bitmap that is still selected into a DC.
        dc.getWrappedDC().SelectObject(wxNullBitmap);
    }
    target.DrawBitmap(canvas, 0, 0, false);
}

void CView::onPaint(wxPaintEvent&)
{
    // Created even if paintTo() then draws nothing: wxWidgets requires a wxPaintDC in the paint
    // handler, or the area can stay invalid and be reported again and again.
    wxPaintDC dc(this);
    paintTo(dc);
}

} // namespace graphics::components
