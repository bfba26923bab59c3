/*
 * Implements a wxWidgets window that fits a graphic document into its client area and passes
 * pointer events on to the elements drawn there. Document coordinates become window coordinates
 * through m_transform, which layoutView builds from the free area, the shown document rectangle
 * and the zoom; painting contexts, hit tests and coordinate conversions all read that same matrix.
 * Layers add content, controls or painters around the document, and a hit test asks them in a
 * fixed order. Setters mostly store a value and call Refresh, leaving the drawing to a later paint
 * event. The window must exist before init runs, either through the parent constructor or through
 * create on a default-constructed view. An XRC handler at the end builds views from resource files
 * by that second way.
 */
#include "graphics/components/View.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/SkinManager.h"
#include "graphics/components/GraphicControl.h"

#include <wx/dcclient.h>
#include <wx/scrolbar.h>

#include <cmath>

namespace graphics::components {

// The wx class factory builds objects through the default constructor, which makes no window,
// timers or scroll bars. Such a view needs create before use.
wxIMPLEMENT_DYNAMIC_CLASS(CView, wxWindow);

// The first matching entry handles an event; mouse events that none of the
// earlier entries took reach onMouseWheel.
// clang-format off
wxBEGIN_EVENT_TABLE(CView, wxWindow)
    EVT_PAINT(CView::onPaint)
    EVT_TIMER(CView::kIdTransitionTimer, CView::onTransitionTimer)
    EVT_TIMER(CView::kIdAnimationTimer, CView::onAnimationTimer)
    EVT_MOTION(CView::onMouseMotion)
    EVT_LEFT_DOWN(CView::onMouseDown)
    EVT_LEFT_UP(CView::onMouseUp)
    EVT_RIGHT_DOWN(CView::onMouseDown)
    EVT_RIGHT_UP(CView::onMouseUp)
    EVT_LEFT_DCLICK(CView::onDoubleClick)
    EVT_MIDDLE_DCLICK(CView::onMiddleDoubleClick)
    EVT_LEAVE_WINDOW(CView::onMouseLeave)
    EVT_ERASE_BACKGROUND(CView::onEraseBackground)
    EVT_SCROLL(CView::onScroll)
    EVT_SIZE(CView::onSize)
    EVT_MOUSE_EVENTS(CView::onMouseWheel)
    EVT_MENU(CView::kIdZoomIn, CView::onZoomCommand)
    EVT_MENU(CView::kIdZoomAll, CView::onZoomCommand)
    EVT_MENU(CView::kIdZoomOut, CView::onZoomCommand)
wxEND_EVENT_TABLE()
    // clang-format on

    // ---- CRulerParam ----

    orvo::P<CRulerParam> CRulerParam::create()
{
    return orvo::createObject<CRulerParam>();
}

// ---- construction ----

CView::CView() = default;

// With a parent given, the wxWindow constructor creates the window at once, so init can already
// add child scroll bars. Here the caller's style decides m_noBorder, while create takes no style
// at all.
CView::CView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxWindow(parent, id, position, size, style | wxWANTS_CHARS | wxTAB_TRAVERSAL),
      m_noBorder((style & wxBORDER_NONE) != 0)
{
    init();
}

bool CView::create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
{
    m_scrollBarMode = kBarsNone;
    if (!wxWindow::Create(parent, id, position, size, wxWANTS_CHARS)) {
        // Leaves m_initialised false, so the destructor will not touch timers that were never
        // made.
        return false;
    }
    init();
    return true;
}

// Second half of both construction paths. It makes child windows and timers bound to this window,
// so it must run after the window itself has been created.
void CView::init()
{
    m_titleColour = *wxBLACK;
    // The timer ids must match the EVT_TIMER entries in the event table, since the id is what
    // leads a tick to its handler.
    m_animationTimer = std::make_unique<CTimer>(this, kIdAnimationTimer);
    m_transitionTimer = std::make_unique<CTimer>(this, kIdTransitionTimer);
    m_zoom = 1.0;
    m_overlayTexts = true;
    m_titlePlacement = 0;
    m_background = graphics::CGradient(wxColour(218, 235, 253), wxColour(173, 206, 237), 0);
    m_resizeHub = createNotifyEventHub();
    m_scrollHub = createNotifyEventHub();
    // The bars are children of this window, so wxWidgets deletes them together with it; the raw
    // pointers must not be deleted here.
    m_verticalBar = new wxScrollBar(this, kIdVerticalBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    m_horizontalBar =
        new wxScrollBar(this, kIdHorizontalBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // Hidden bars count as zero width and height in getViewArea, so the document gets the full
    // area until they are shown.
    for (wxScrollBar* bar : {m_verticalBar, m_horizontalBar}) {
        bar->Hide();
        bar->Enable(false);
    }
    positionScrollBars();
    // Painted whole into one memory bitmap per paint; never erased.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Set last, because the destructor takes it as proof that the timers exist.
    m_initialised = true;
}

CView::~CView()
{
    // A view that was default-constructed and never created has null timers, and stopping them
    // would crash.
    if (!m_initialised) {
        return;
    }
    stopTransition();
    m_animationTimer->Stop();
    // Elements can outlive the view, and the highlight flag is stored in the element, so it has to
    // be switched off here.
    for (const auto& item : m_highlighted) {
        item->setHighlighted(false);
    }
}

// ---- IView ----

void CView::destroy()
{
    Destroy();
}

orvo::P<graphics::CGraphicDocument> CView::getDocument() const
{
    return m_document;
}

// Emptying m_viewRect drops the visible rectangle chosen for the previous document, so
// getDocumentBounds falls back to the content box of the new one. The zoom is kept.
void CView::setDocument(graphics::CGraphicDocument* document)
{
    m_document = document;
    m_contentBox = graphics::CDoubleRect();
    m_viewRect = graphics::CDoubleRect();
    Refresh(false);
}

// Client area in window pixels, less one pixel on each side when there is a border: 200 by 100
// becomes 198 by 98, starting at (1, 1).
wxRect CView::getInnerRect() const
{
    wxRect r(GetClientSize());
    if (hasBorder()) {
        r.Deflate(1);
    }
    return r;
}

graphics::CDoubleRect CView::getClientArea() const
{
    const wxRect r = getInnerRect();
    graphics::CDoubleRect area = graphics::CDoubleRect::fromIntegers(r.x, r.y, r.width, r.height);
    if (m_showRulers) {
        // The extra pixel is taken along with the ruler: with a ruler size of 20 the area starts
        // 21 pixels further right and down, and is 21 smaller in both directions.
        const double ruler = getRulerSize() + 1;
        area.x += ruler;
        area.y += ruler;
        area.width -= ruler;
        area.height -= ruler;
    }
    return area;
}

int CView::shownVerticalBarWidth() const
{
    return m_verticalBar && m_verticalBar->IsShown() ? m_verticalBar->GetSize().GetWidth() : 0;
}

int CView::shownHorizontalBarHeight() const
{
    return m_horizontalBar && m_horizontalBar->IsShown() ? m_horizontalBar->GetSize().GetHeight() : 0;
}

// The area the document may fill. A fixed area replaces the computed one completely, so border,
// rulers and scroll bars no longer matter, but insets are still taken off when asked for.
graphics::CDoubleRect CView::getViewArea(bool withInsets) const
{
    graphics::CDoubleRect area;
    // Both sides must be non-zero; setting an empty rectangle therefore goes back to the computed
    // area.
    if (m_fixedViewArea.width != 0 && m_fixedViewArea.height != 0) {
        area = m_fixedViewArea;
    } else {
        area = getClientArea();
        area.width -= shownVerticalBarWidth();
        area.height -= shownHorizontalBarHeight();
    }
    if (withInsets) {
        // The insets are ordered left, top, right, bottom. With 10, 5, 10, 5 an area of 200 by 100
        // moves by (10, 5) and shrinks to 180 by 90.
        area.x += m_insets[0];
        area.y += m_insets[1];
        area.width -= m_insets[0] + m_insets[2];
        area.height -= m_insets[1] + m_insets[3];
    }
    return area;
}

// ---- mask and layers ----

void CView::setMask(graphics::CGraphicDocumentMask* mask)
{
    m_mask = mask;
    Refresh(false);
}

// Wraps the element in a new mask, so it replaces the current mask and is not added to it.
void CView::setMaskElement(graphics::CGraphicElement* element)
{
    orvo::P<graphics::CGraphicDocumentMask> mask = graphics::CGraphicDocumentMask::create();
    mask->addElement(orvo::P<graphics::CGraphicElement>(element));
    setMask(mask.get());
}

void CView::setMaskRectangle(const graphics::CDoubleRect& rect)
{
    // The temporary returned by create lives until the end of this statement, long enough for
    // setMaskElement to take its own reference.
    setMaskElement(graphics::CGraphicRectangle::create(rect, *wxWHITE_PEN, *wxWHITE_BRUSH).get());
}

// Returns the position of the new layer, 0 for the first. Removing an earlier layer moves later
// ones down by one, so a kept index is valid only while the layers before it stay. No repaint is
// requested.
std::int32_t CView::appendLayer(const Layer& layer)
{
    m_layers.push_back(layer);
    return std::int32_t(m_layers.size()) - 1;
}

// A painter layer has no object, so removeLayer passes over it; it goes with removeAllLayers or
// clear.
std::int32_t CView::addPainterLayer(std::int32_t level, IPainter* painter)
{
    return appendLayer({.level = level, .painter = painter});
}

// The same pointer is stored twice on purpose: object is what removeLayer compares, editorControls
// is what hitTest asks.
std::int32_t CView::addEditorControlsLayer(std::int32_t level, CGraphicControls* controls, bool extraFlag)
{
    return appendLayer(
        {.level = level, .object = controls, .editorControls = controls, .extraFlag = extraFlag});
}

std::int32_t CView::addControlsLayer(std::int32_t level, CGraphicScreenControls* screenControls,
                                     bool extraFlag)
{
    return appendLayer(
        {.level = level, .object = screenControls, .screenControls = screenControls, .extraFlag = extraFlag});
}

std::int32_t CView::addContentLayer(std::int32_t level, graphics::CGraphicContainer* container,
                                    graphics::CGraphicDocumentMask* maskContainer, bool blinking)
{
    return appendLayer({.level = level,
                        .object = container,
                        .container = container,
                        .blinking = blinking,
                        .mask = maskContainer});
}

void CView::removeLayer(const orvo::IBase* object)
{
    if (!object) {
        return;
    }
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        // Both sides are compared as IBase pointers, because addresses of different base classes
        // of one object may differ.
        if (it->object && static_cast<const orvo::IBase*>(it->object.get()) == object) {
            m_layers.erase(it);
            // Erasing invalidates the iterator, so the loop must end here. If an object was added
            // twice, only its first layer goes.
            return;
        }
    }
}

void CView::removeAllLayers()
{
    m_layers.clear();
    Refresh(false);
}

void CView::clear()
{
    m_document = nullptr;
    m_mask = nullptr;
    m_layers.clear();
    Refresh(false);
}

void CView::setLayerVisible(std::int32_t index, bool visible)
{
    // The cast turns a negative index into a huge one, so at throws std::out_of_range for it just
    // as for an index past the end.
    m_layers.at(std::size_t(index)).visible = visible;
    Refresh(false);
}

// ---- look and options ----

void CView::setBackground(const graphics::CGradient& gradient)
{
    m_background = gradient;
    Refresh(false);
}

void CView::setFixedViewArea(const graphics::CDoubleRect& rect)
{
    m_fixedViewArea = rect;
}

void CView::setOverlayTexts(bool overlay)
{
    m_overlayTexts = overlay;
    Refresh(false);
}

void CView::setOverlayPainter(IPainter* painter)
{
    m_overlayPainter = painter;
}

orvo::P<CNotifyEventHub> CView::getResizeHub() const
{
    return m_resizeHub;
}

orvo::P<CNotifyEventHub> CView::getScrollHub() const
{
    return m_scrollHub;
}

// ---- geometry ----

graphics::CDoublePoint CView::screenToDocument(const graphics::CDoublePoint& point) const
{
    // Uses the matrix of the last layout and does not refresh it, whereas documentToScreen lays
    // out first. After a change of size, zoom or document the result is current only once
    // layoutView has run.
    return graphics::CTransformMatrix::transformPoint(graphics::CTransformMatrix::inverse(m_transform),
                                                      point);
}

graphics::CDoublePoint CView::documentToScreen(const graphics::CDoublePoint& point)
{
    layoutView();
    return graphics::CTransformMatrix::transformPoint(m_transform, point);
}

graphics::CDoubleRect CView::getVisibleDocumentRect() const
{
    const graphics::CDoubleRect area = getViewArea(true);
    return graphics::CDoubleRect::fromCorners(screenToDocument(area.getAnchor(0)),
                                              screenToDocument(area.getAnchor(1)));
}

// Gives the rectangle to be shown: the explicitly set one if it has a real width, otherwise the
// content box of the document, otherwise an empty one.
graphics::CDoubleRect CView::getDocumentBounds(bool scaledByZoom) const
{
    graphics::CDoubleRect bounds;
    if (m_viewRect.width > 0.001) {
        bounds = m_viewRect;
    } else if (m_document) {
        bounds = m_document->getContentBox();
    }
    if (scaledByZoom) {
        const graphics::CDoublePoint centre = bounds.getCenter();
        // Zooming in means fitting a smaller part around the same centre. At zoom 2 a box of 100
        // by 50 becomes 50 by 25, which layoutView then stretches over the same area.
        bounds = graphics::CDoubleRect::fromCenter(centre.x, centre.y, bounds.width / m_zoom,
                                                   bounds.height / m_zoom);
    }
    return bounds;
}

void CView::setVisibleDocumentRect(const graphics::CDoubleRect& rect)
{
    m_viewRect = rect;
    Refresh(false);
    // Refresh only queues a paint, so the layout is done now to let callers convert coordinates
    // correctly straight after this call.
    layoutView();
    updateScrollBars();
}

// Fills the context from the current state without laying out, so the matrix is the one from the
// last layoutView. The target is the whole client area, while visibleRect is the smaller part left
// for the document.
void CView::getViewParams(graphics::CPaintContext& context) const
{
    const wxSize client = GetClientSize();
    context.targetRect = graphics::CDoubleRect::fromIntegers(0, 0, client.GetWidth(), client.GetHeight());
    context.visibleRect = getViewArea(true);
    context.matrix = m_transform.getMatrix();
    context.zoom = m_zoom;
    context.unitMode = m_unitMode;
    context.mode = 1;
    context.quality = true;
}

void CView::setUnitMode(std::int32_t mode)
{
    m_unitMode = mode;
    Refresh(false);
}

graphics::CPaintContext CView::makeViewContext()
{
    graphics::CPaintContext context(nullptr, m_document.get());
    getViewParams(context);
    return context;
}

// A control's place on screen depends on the view, so it is worked out from a fresh context on
// each call. A null control gives a default point.
graphics::CDoublePoint CView::getScreenControlOrigin(CGraphicScreenControl* control)
{
    if (!control) {
        return graphics::CDoublePoint();
    }
    const graphics::CPaintContext context = makeViewContext();
    return control->getScreenRect(context).getAnchor(0);
}

graphics::CDoubleSize CView::measureScreenControl(CGraphicScreenControl* control)
{
    if (!control) {
        return graphics::CDoubleSize();
    }
    const graphics::CPaintContext context = makeViewContext();
    return control->getScreenRect(context).getSize();
}

// Rebuilds m_transform so that the shown rectangle fits the free area, centred and without
// distortion. Without a document the previous transform stays.
void CView::layoutView()
{
    if (!m_document) {
        return;
    }
    graphics::CDoubleRect area = getViewArea(true);
    const graphics::CDoubleRect rect = getDocumentBounds(true);
    if (!m_viewMargins.isEmpty()) {
        area.x += m_viewMargins.left;
        area.y += m_viewMargins.top;
        area.width -= m_viewMargins.left + m_viewMargins.right;
        area.height -= m_viewMargins.top + m_viewMargins.bottom;
    }
    // When texts are not laid over the drawing, they get strips of their own: the status line
    // takes height away, and a title with placement 1 also pushes the top down. A title 14 pixels
    // high takes 16.
    if (!m_overlayTexts) {
        if (m_showStatusLine && !m_statusText.empty()) {
            area.height -= kStatusLineHeight;
        }
        if (!m_title.empty() && m_titlePlacement == 1) {
            wxClientDC dc(this);
            dc.SetFont(GetFont());
            const int height = dc.GetTextExtent(m_title).GetHeight() + 2;
            area.y += height;
            area.height -= height;
        }
    }
    m_transform.reset();
    // An empty or zero-size box (an empty document without a content box)
    // keeps the identity: no infinity or NaN reaches the transform.
    if (!(rect.width > 0 && rect.height > 0)) {
        return;
    }
    // The smaller ratio wins so that both sides fit, with two pixels kept free. An area of 202 by
    // 102 and a box of 100 by 100 give min(2, 1) = 1, and then an offset of (51, 1).
    const double scale = std::min((area.width - 2) / rect.width, (area.height - 2) / rect.height);
    // An area less than two pixels wide or high gives a negative scale, which would mirror the
    // drawing; the identity is kept instead.
    if (!std::isfinite(scale) || scale <= 0) {
        return;
    }
    const graphics::CDoublePoint offset(area.width / 2 - rect.width / 2 * scale,
                                        area.height / 2 - rect.height / 2 * scale);
    m_transform.push(graphics::CTransformMatrix::translation(area.x + offset.x, area.y + offset.y));
    m_transform.push(graphics::CTransformMatrix::scaling(scale, scale));
    m_transform.push(graphics::CTransformMatrix::translation(-rect.x, -rect.y));
}

// ---- hit test and pointer ----

orvo::P<graphics::CGraphicElement> CView::hitTest(double x, double y, graphics::CPaintContext& context,
                                                  std::uint32_t mask)
{
    // Containers are asked in document coordinates, while both kinds of controls get the raw
    // window position and the context.
    const graphics::CDoublePoint at = screenToDocument(graphics::CDoublePoint(x, y));
    const auto test = [&](const Layer& layer) -> orvo::P<graphics::CGraphicElement> {
        if (layer.container) {
            if (orvo::P<graphics::CGraphicElement> hit =
                    layer.container->hitTest(at.x, at.y, context, mask)) {
                return hit;
            }
        }
        if (layer.editorControls) {
            if (orvo::P<CGraphicControl> hit = layer.editorControls->hitTest(x, y, context, mask)) {
                return hit;
            }
        }
        if (layer.screenControls) {
            if (orvo::P<CGraphicScreenControl> hit = layer.screenControls->hitTest(x, y, context, mask)) {
                return hit;
            }
        }
        return nullptr;
    };
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        if (m_layers[i].visible && m_layers[i].level >= 0) {
            if (orvo::P<graphics::CGraphicElement> hit = test(m_layers[i])) {
                return hit;
            }
        }
    }
    if (m_document) {
        // Wrapping the document in a temporary layer lets it go through the same test as the real
        // layers.
        Layer document;
        document.container = m_document;
        if (orvo::P<graphics::CGraphicElement> hit = test(document)) {
            return hit;
        }
    }
    for (const Layer& layer : m_layers) {
        if (layer.visible && layer.level < 0) {
            if (orvo::P<graphics::CGraphicElement> hit = test(layer)) {
                return hit;
            }
        }
    }
    return nullptr;
}

// Keeps m_highlighted in step with the pointer, then reports the move and sets the cursor. Several
// elements can be highlighted together, since one stays on as long as the pointer is still over
// it, even when another is the hit. All changes end in a single repaint.
void CView::onMouseMotion(wxMouseEvent& event)
{
    graphics::CPaintContext context = makeViewContext();
    const graphics::CDoublePoint window(event.GetX(), event.GetY());
    const graphics::CDoublePoint at = screenToDocument(window);
    orvo::P<graphics::CGraphicElement> hit = hitTest(window.x, window.y, context, kHitMask);
    bool changed = false;
    // Counting down keeps the remaining indices valid when an entry is erased.
    for (std::size_t i = m_highlighted.size(); i-- > 0;) {
        graphics::CGraphicElement* item = m_highlighted[i].get();
        if (item == hit.get()) {
            continue;
        }
        bool stays = true;
        if (auto* control = dynamic_cast<CGraphicControl*>(item)) {
            stays = control->hitTest(window.x, window.y, context);
        } else {
            stays = item->containsPoint(at.x, at.y);
        }
        if (!stays) {
            // Must come before the erase, because item is a plain pointer and the list entry may
            // be what keeps the element alive.
            item->setHighlighted(false);
            m_highlighted.erase(m_highlighted.begin() + std::ptrdiff_t(i));
            changed = true;
        }
    }
    // The flag check keeps an already highlighted element from being listed twice and from getting
    // a second enter call.
    if (hit && !hit->isHighlighted()) {
        hit->setHighlighted(true);
        m_highlighted.push_back(hit);
        onElementEnter(event, hit.get());
        changed = true;
    }
    onElementMouseMove(event, hit.get());
    updateCursor(hit.get());
    if (!(m_lastPointer == window)) {
        m_lastPointer = window;
        // The status line dodges the pointer: it moves when the pointer
        // enters or leaves the band around it.
        if (m_showStatusLine && !m_statusText.empty() && isPointerNearStatusLine() != m_statusLineAtTop) {
            changed = true;
        }
    }
    if (changed) {
        Refresh(false);
    }
}

orvo::P<graphics::CGraphicElement> CView::hitAtPointer(const wxMouseEvent& event)
{
    graphics::CPaintContext context = makeViewContext();
    return hitTest(event.GetX(), event.GetY(), context, kHitMask);
}

// Serves the left and the right button alike, so code in onElementMouseDown has to ask the event
// which one was pressed. The element passed on is null when nothing was hit.
void CView::onMouseDown(wxMouseEvent& event)
{
    if (m_document) {
        onElementMouseDown(event, hitAtPointer(event).get());
    }
}

void CView::onMouseUp(wxMouseEvent& event)
{
    if (m_document) {
        onElementMouseUp(event, hitAtPointer(event).get());
    }
}

void CView::onDoubleClick(wxMouseEvent& event)
{
    if (m_document) {
        onElementDoubleClick(event, hitAtPointer(event).get());
    }
}

void CView::onMiddleDoubleClick(wxMouseEvent&)
{
    resetZoom();
}

// No further motion events arrive once the pointer is outside, so highlights, pointer position and
// cursor are reset here.
void CView::onMouseLeave(wxMouseEvent&)
{
    bool changed = !m_highlighted.empty();
    for (const auto& item : m_highlighted) {
        item->setHighlighted(false);
    }
    m_highlighted.clear();
    if (m_lastPointer.x > 0) {
        m_lastPointer = graphics::CDoublePoint();
        // A status line that moved to the top to avoid the pointer needs a repaint to go back.
        changed = changed || (m_showStatusLine && m_statusLineAtTop);
    }
    SetCursor(*wxSTANDARD_CURSOR);
    if (changed) {
        Refresh(false);
    }
}

void CView::onEraseBackground(wxEraseEvent& event)
{
    event.Skip();
}

// A null element or a negative cursor index gives the standard cursor; other indices are looked up
// in the skin manager.
void CView::updateCursor(graphics::CGraphicElement* item)
{
    const int index = item ? item->getHoverCursor() : -1;
    if (index < 0) {
        SetCursor(*wxSTANDARD_CURSOR);
    } else {
        SetCursor(graphics::CSkinManager::getInstance()->getCursor(index));
    }
}

void CView::onElementMouseDown(wxMouseEvent&, graphics::CGraphicElement*) {}

void CView::onElementDoubleClick(wxMouseEvent&, graphics::CGraphicElement*) {}

void CView::onElementMouseLeave(wxMouseEvent&, graphics::CGraphicElement*) {}

void CView::onElementEnter(wxMouseEvent&, graphics::CGraphicElement*) {}

void CView::onElementMouseMove(wxMouseEvent&, graphics::CGraphicElement*) {}

void CView::onElementMouseUp(wxMouseEvent&, graphics::CGraphicElement*) {}

// Each tick only asks for a repaint; whatever changes over time has to be worked out while
// painting.
void CView::onAnimationTimer(wxTimerEvent&)
{
    Refresh(false);
}

// ---- XRC ----

wxIMPLEMENT_DYNAMIC_CLASS(CViewXmlHandler, wxXmlResourceHandler);

CViewXmlHandler::CViewXmlHandler()
{
    AddWindowStyles();
}

bool CViewXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxT("CView"));
}

// XRC_MAKE_INSTANCE uses the instance supplied by the caller if there is one and otherwise makes a
// default-constructed view, which is why the window is created in a separate step.
wxObject* CViewXmlHandler::DoCreateResource()
{
    XRC_MAKE_INSTANCE(view, CView)
    view->create(m_parentAsWindow, GetID(), GetPosition(), GetSize());
    // Found by its resource name, as the dialogs look their controls up.
    view->SetName(GetName());
    // Applies the common window attributes of the resource node, so it needs a window that has
    // already been created.
    SetupWindow(view);
    return view;
}

} // namespace graphics::components
