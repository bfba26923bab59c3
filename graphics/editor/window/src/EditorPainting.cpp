// The editor's painting: normal, during a transition, and during a drag over
// a cached snapshot of everything but the dragged elements (with their
// translucent picture for move drags); guide lines, control labels and the
// scroll-hint arrows.

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/Editor.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <cmath>

namespace graphics::components {

namespace {

// The smallest whole-pixel rectangle that covers r, also when its width or height is negative.
// From x = 10.2 with width 5.5 the edges 10.2 and 15.7 become 10 and 16, so the width is 6.
wxRect roundedOut(const graphics::CDoubleRect& r)
{
    const double left = std::floor(std::min(r.x, r.x + r.width));
    const double top = std::floor(std::min(r.y, r.y + r.height));
    const double right = std::ceil(std::max(r.x, r.x + r.width));
    const double bottom = std::ceil(std::max(r.y, r.y + r.height));
    return wxRect(int(left), int(top), int(right - left), int(bottom - top));
}

// Around what a drag frame draws over its snapshot: wide pens, antialiased
// edges and text.
constexpr int kDragPaintMargin = 8;
constexpr int kHandleReach = 12;

// What the DC drew since its bounding box was reset, with the margin; empty
// when nothing.
wxRect drawnExtent(wxDC& dc)
{
    // Empty only if neither direction has an extent, so a purely horizontal or vertical line still
    // counts as drawn.
    if (dc.MaxX() <= dc.MinX() && dc.MaxY() <= dc.MinY()) {
        return wxRect();
    }
    // Built from two corner points, a wxRect includes both: 10 to 19 is 10 pixels wide, and with
    // the margin of 8 it runs from 2 to 27.
    return wxRect(wxPoint(dc.MinX(), dc.MinY()), wxPoint(dc.MaxX(), dc.MaxY()))
        .Inflate(kDragPaintMargin, kDragPaintMargin);
}

void refreshRegion(wxWindow* window, const wxRegion& region)
{
    // Goes rectangle by rectangle rather than by the bounding box, so the space between distant
    // parts is not invalidated.
    for (wxRegionIterator part(region); part; ++part) {
        window->RefreshRect(part.GetRect(), false);
    }
}

} // namespace

void CEditor::paintBackground(graphics::CPaintContext& context, int width, int height)
{
    // A drag frame starts with its snapshot, which holds the background and
    // covers the whole window.
    if (m_dragController && m_dragController->usesBackgroundCache() && m_dragBackgroundValid &&
        m_dragBackground && m_dragBackground->GetWidth() >= width &&
        m_dragBackground->GetHeight() >= height && getDocument()) {
        // While takeDragSnapshot runs, m_dragBackgroundValid is false, so this exit is not taken
        // and the snapshot does get its background.
        return;
    }
    CView::paintBackground(context, width, height);
}

void CEditor::paintContent(graphics::CPaintContext& context)
{
    if (m_dragController && m_dragController->usesBackgroundCache()) {
        paintDragFrame(context);
        return;
    }
    // The base view paints the content during a transition; only the guide lines are added on top.
    if (getTransitionController()) {
        CView::paintContent(context);
        paintGuideLines(context);
        return;
    }
    // From bottom to top: lower layers, the page, upper layers, foreground, guide lines. Swapping
    // calls changes what covers what.
    paintLowerLayers(context);
    paintDocument(context);
    paintUpperLayers(context);
    paintForeground(context);
    paintGuideLines(context);
}

bool CEditor::clipsPaintToUpdate() const
{
    // Partial painting relies on the snapshot to restore what lay under the dragged parts, so it
    // is allowed only for drags that use one.
    return m_dragController && m_dragController->usesBackgroundCache();
}

// The window area of the dragged elements and the handles at their current place. refreshDragFrame
// invalidates it before painting, and paintDragFrame records it as painted.
wxRegion CEditor::dragPartsRegion() const
{
    wxRegion parts;
    const graphics::CTransformMatrix matrix = getTransform();
    const auto add = [&](const graphics::CDoubleRect& bounds, int margin) {
        parts.Union(
            roundedOut(graphics::CTransformMatrix::transformRect(matrix, bounds)).Inflate(margin, margin));
    };
    if (orvo::P<CDragInfos> infos = m_dragController ? m_dragController->getDragInfos() : nullptr) {
        for (std::int32_t i = 0; i < infos->getElementCount(); ++i) {
            add(infos->getElement(i)->getBoundingRect(), kDragPaintMargin);
        }
    }
    if (m_handleControls && !m_handleControls->isEmpty()) {
        // The handles' pictures reach beyond their centres' box.
        add(m_handleControls->getBoundingBox(), kDragPaintMargin + kHandleReach);
    }
    return parts;
}

void CEditor::refreshDragFrame()
{
    // A partial refresh is right only when the whole window already shows the current snapshot;
    // otherwise everything is repainted.
    if (!m_dragBackground || !m_dragWindowSynced || !clipsPaintToUpdate()) {
        Refresh(false);
        Update();
        return;
    }
    // The old frame's area is included so that the snapshot wipes out the elements where they
    // were; the new area is where they are drawn next.
    wxRegion region = m_dragPainted;
    region.Union(dragPartsRegion());
    refreshRegion(this, region);
    // Update paints at once, and paintDragFrame replaces m_dragPainted on the way. The comparison
    // below depends on that new value.
    Update();
    // What the new frame drew beyond the region (the overlay's labels, say)
    // follows at once.
    wxRegion missing = m_dragPainted;
    missing.Subtract(region);
    if (!missing.IsEmpty()) {
        refreshRegion(this, missing);
        Update();
    }
}

void CEditor::paintDragFrame(graphics::CPaintContext& context)
{
    const bool taken = !m_dragBackground;
    if (taken) {
        takeDragSnapshot(context);
    }
    context.dc->DrawBitmap(*m_dragBackground, 0, 0, false);
    // The page was painted into the snapshot through a derived context, so its extent has to be
    // handed to this frame's context.
    context.documentRect.unite(m_dragBackgroundArea);
    // What is drawn from here on moves with the drag: its extent (and the
    // elements', which may draw through their own graphics context) is
    // what the next step repaints besides its own.
    wxDC& drawn = graphics::CEffectDC::unwrap(*context.dc);
    drawn.ResetBoundingBox();
    // Other controllers want their overlay on top of everything; paintRulers draws it for them.
    if (!m_dragController->paintsOverlayLast()) {
        m_dragController->paintOverlay(context);
    }
    // The ghost is a finished picture, so a step only moves it to the elements' present box.
    // Without a ghost the elements are painted afresh.
    if (m_dragGhost && m_draggedElements) {
        const graphics::CDoubleRect box =
            graphics::CTransformMatrix::transformRect(context.matrix, m_draggedElements->getBoundingBox());
        const wxRect r = roundedOut(box);
        context.dc->DrawBitmap(*m_dragGhost, r.x, r.y, true);
    } else if (m_draggedElements) {
        // Painted as the page's elements, so that the renderings they keep
        // for the page serve (none made and kept anew for every drag).
        graphics::CPaintContext own = context.derive(context.dc, getDocument().get());
        m_draggedElements->paintMasked(own, getMask());
        // The elements were painted through a derived context; the refresh interval they asked for
        // would be lost if it were not copied back.
        context.refreshInterval = own.refreshInterval;
        if (!m_draggedElements->isEmpty()) {
            context.documentRect.unite(m_draggedElements->getBoundingBox());
        }
    }
    if (hasViewFlag(kOptionAutoScroll) && m_dragController->showsHandles()) {
        paintScrollHints(context);
    }
    paintUpperLayers(context);
    paintForeground(context);
    paintGuideLines(context);
    m_dragPainted = dragPartsRegion();
    m_dragPainted.Union(drawnExtent(drawn));
    // A new snapshot shows throughout only after a paint of the whole window.
    if (isPaintingWindow()) {
        // An empty clip means the whole window was painted. After a partial paint the window stays
        // in step only if it was so before and this frame did not take a new snapshot.
        m_dragWindowSynced = getPaintClip().IsEmpty() || (m_dragWindowSynced && !taken);
    }
}

// Paints the window without the dragged elements into a bitmap and, for controllers that want a
// drag image, renders the elements into a translucent ghost.
void CEditor::takeDragSnapshot(graphics::CPaintContext& context)
{
    m_dragBackground.reset();
    m_dragGhost.reset();
    m_draggedElements = nullptr;
    // Has to be false before paintBackground is called below, which would otherwise skip the
    // background.
    m_dragBackgroundValid = false;
    const wxSize client = GetClientSize();
    // A bitmap needs at least one pixel each way, and the window may have no client area.
    m_dragBackground =
        std::make_unique<wxBitmap>(std::max(1, client.GetWidth()), std::max(1, client.GetHeight()));
    // In the kCacheHidden mode the elements are not collected: they stay in the snapshot, and
    // m_draggedElements stays null, so no ghost is made.
    const bool hide = m_dragController->getCacheMode() != CDragController::kCacheHidden;
    {
        // The inner block ends the DC before the bitmap is used elsewhere; a bitmap must not stay
        // selected in a memory DC while it is drawn.
        graphics::CMemoryEffectDC dc(*m_dragBackground);
        dc.SetFont(GetFont());
        graphics::CPaintContext own = context.derive(&dc, getDocument().get());
        orvo::P<CDragInfos> infos = m_dragController->getDragInfos();
        if (hide && infos) {
            m_draggedElements = graphics::CGraphicDocument::create();
            for (std::int32_t i = 0; i < infos->getElementCount(); ++i) {
                m_draggedElements->addElement(orvo::P<graphics::CGraphicElement>(infos->getElement(i)));
            }
            // Keeps the elements out of the page painted below. They must be made visible again
            // afterwards, or they would stay hidden after the snapshot.
            m_draggedElements->setAllVisible(false);
        }
        paintBackground(own, client.GetWidth(), client.GetHeight());
        // Only the lower layers go into the snapshot; the upper ones are painted by every drag
        // frame, above the moving elements.
        paintLowerLayers(own);
        paintDocument(own);
        m_dragBackgroundArea = own.documentRect;
        if (m_draggedElements) {
            m_draggedElements->setAllVisible(true);
        }
    }
    if (m_dragController->usesDragImage() && m_draggedElements && !m_draggedElements->isEmpty()) {
        const wxRect r = roundedOut(
            graphics::CTransformMatrix::transformRect(context.matrix, m_draggedElements->getBoundingBox()));
        const int w = r.width + 1;
        const int h = r.height + 1;
        // Rendered over black and over white: where both agree the elements
        // cover the pixel, which gives the mask.
        wxImage renders[2];
        for (int pass = 0; pass < 2; ++pass) {
            wxBitmap bitmap(w, h, 24);
            {
                graphics::CMemoryEffectDC dc(bitmap);
                dc.SetBackground(pass == 0 ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
                dc.Clear();
                graphics::CPaintContext own = context.derive(&dc, getDocument().get());
                // Shifts the picture so that the box's corner falls on the bitmap's origin: with r
                // at (120, 80) everything moves by (-120, -80).
                own.matrix = graphics::CTransformMatrix::product(
                    graphics::CTransformMatrix::translation(-r.x, -r.y), context.matrix);
                own.targetRect = graphics::CDoubleRect::fromIntegers(0, 0, w, h);
                m_draggedElements->paint(own);
            }
            renders[pass] = bitmap.ConvertToImage();
        }
        wxImage mask(w, h);
        const unsigned char* black = renders[0].GetData();
        const unsigned char* white = renders[1].GetData();
        unsigned char* out = mask.GetData();
        // Three bytes per pixel. Opaque red is (255, 0, 0) in both renders and is kept. An
        // untouched pixel is black in one and white in the other and is dropped, and so is a
        // half-transparent one, which lets the backdrop through.
        for (int i = 0; i < w * h * 3; i += 3) {
            const bool covered =
                black[i] == white[i] && black[i + 1] == white[i + 1] && black[i + 2] == white[i + 2];
            out[i] = out[i + 1] = out[i + 2] = covered ? 255 : 0;
        }
        m_dragGhost = std::make_unique<wxBitmap>(
            graphics::applyAlphaMask(wxBitmap(renders[0]), wxBitmap(mask), kGhostAlpha));
    }
    // Set last, once the snapshot is complete; from now on paintBackground may leave the
    // background to it.
    m_dragBackgroundValid = true;
}

void CEditor::paintUpperLayers(graphics::CPaintContext& context)
{
    // The cached drag frame has painted the overlay already.
    const bool overlay = m_dragController && !m_dragController->usesBackgroundCache() &&
                         !m_dragController->paintsOverlayLast();
    bool painted = false;
    for (std::int32_t i = 0; i < getLayerCount(); ++i) {
        const Layer& layer = getLayer(i);
        // Levels of 0 and below are not upper layers and are skipped here.
        if (!layer.visible || layer.level <= 0) {
            continue;
        }
        // The overlay goes in just below the layer that holds the handles, so the handles stay on
        // top of it; the flag keeps it to one painting.
        if (overlay && !painted && m_handleControls && layer.editorControls == m_handleControls) {
            m_dragController->paintOverlay(context);
            painted = true;
        }
        paintLayer(context, layer);
    }
}

// An overlay that is to come last is painted after the rulers, so it can cover them as well.
void CEditor::paintRulers(graphics::CPaintContext& context)
{
    CView::paintRulers(context);
    if (m_dragController && m_dragController->paintsOverlayLast()) {
        wxDC& drawn = graphics::CEffectDC::unwrap(*context.dc);
        drawn.ResetBoundingBox();
        m_dragController->paintOverlay(context);
        if (m_dragController->usesBackgroundCache()) {
            // Adds to the region that paintDragFrame set for the same frame, so the next step also
            // wipes out this overlay.
            m_dragPainted.Union(drawnExtent(drawn));
        }
    }
}

void CEditor::paintDecorations(graphics::CPaintContext& context)
{
    paintControlLabels(context);
}

void CEditor::paintGuideLines(graphics::CPaintContext& context)
{
    for (const auto& line : m_guideLines) {
        line->paint(context, CGuideLine::kStateNormal);
    }
}

// Writes each control's label in grey inside its box: level at the bottom if it fits, otherwise
// turned upright, and not at all if neither fits.
void CEditor::paintControlLabels(graphics::CPaintContext& context)
{
    if (!m_controls || m_controls->isEmpty() || !context.dc) {
        return;
    }
    wxDC& dc = *context.dc;
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetTextForeground(wxColour(128, 128, 128));
    for (std::int32_t i = 0; i < m_controls->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> control = m_controls->getElement(i);
        if (control->hasTag("background")) {
            continue;
        }
        auto* labelled = dynamic_cast<CGraphicControl*>(control.get());
        const wxString label = labelled ? labelled->getLabel() : wxString();
        if (label.empty()) {
            continue;
        }
        const wxRect r =
            roundedOut(graphics::CTransformMatrix::transformRect(context.matrix, control->getBoundingRect()));
        wxCoord tw = 0;
        wxCoord th = 0;
        dc.GetTextExtent(label, &tw, &th);
        // Leaves two pixels on each side. A text of 60 by 14 in a box of 100 by 40 at the origin
        // is drawn at (20, 24), centred and two pixels above the lower edge.
        if (r.width > tw + 4 && r.height > th + 4) {
            dc.DrawText(label, r.x + r.width / 2 - tw / 2, r.y + r.height - th - 2);
        } else if (tw + 4 < r.height && th < r.width) {
            // Turned by 90 degrees the text runs upwards from this point. The same text in a box
            // of 20 by 100 starts at (3, 98).
            dc.DrawRotatedText(label, r.x + r.width / 2 - th / 2, r.y + r.height - 2, 90);
        }
    }
}

// Uses the same test and the same rectangles as autoScrollTick, so an arrow appears just where
// resting the mouse would scroll.
void CEditor::paintScrollHints(graphics::CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    for (int kind = 0; kind < 4; ++kind) {
        if (!canScrollTowards(kind)) {
            continue;
        }
        const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getHandleBitmap(kind);
        if (bitmap && bitmap->IsOk()) {
            const graphics::CDoubleRect r = getScrollHintRect(kind);
            context.dc->DrawBitmap(*bitmap, int(r.x), int(r.y), false);
        }
    }
}

} // namespace graphics::components
