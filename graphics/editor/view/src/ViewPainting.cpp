// The view's paint: background, layers and document, decorations, the status
// line, rulers and title, the border; the markup of status texts.

#include "graphics/components/View.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace graphics::components {

namespace {

// Side of one checkerboard square in pixels; paintBackground tiles the window with these squares
// from the top-left corner.
constexpr int kCheckerSquare = 8;
// Opacity of the whole status strip, text included: 150 of 255 lets about 41 percent of what lies
// beneath show through.
constexpr unsigned char kStatusLineAlpha = 150;
// The band around the status strip's top edge (window pixels) in which the
// pointer makes it move to the top.
constexpr int kDodgeAbove = 10;
constexpr int kDodgeBelow = 32;

// Compares with a tolerance of 0.001, so rounding noise in the computed bounds doesn't count as a
// change and set off a scroll bar update on each paint.
bool differs(const graphics::CDoubleRect& a, const graphics::CDoubleRect& b)
{
    return !a.isNear(b, 0.001);
}

} // namespace

// Wraps paint() for window paint events. It records the damaged region in m_paintClip for the
// length of the call and clears it afterwards, so a later paint() from another caller isn't cut to
// an old region.
void CView::onPaint(wxPaintEvent&)
{
    // The paint DC is created even when the view isn't initialised yet: wxWidgets requires one in
    // a paint handler, and on Windows the region would otherwise stay invalid and the event would
    // repeat.
    wxPaintDC dc(this);
    PrepareDC(dc);
    if (!m_initialised) {
        return;
    }
    const wxSize client = GetClientSize();
    const wxRegion& update = GetUpdateRegion();
    // The clip is set when the update region's bounding box leaves part of the client area
    // uncovered. With an 800x600 client, damage of 100x50 is clipped, while an L-shaped region
    // whose box spans the whole window is painted in full.
    if (clipsPaintToUpdate() && !update.IsEmpty() &&
        !update.GetBox().Contains(wxRect(0, 0, client.GetWidth(), client.GetHeight()))) {
        m_paintClip = update;
    }
    m_paintingWindow = true;
    paint(dc);
    m_paintingWindow = false;
    m_paintClip.Clear();
}

// Draws the complete view into m_paintBuffer and copies it to the target in one go, which avoids
// flicker. The order of the steps is the stacking order: each one paints over those before it,
// with the border and the corner between the bars on top.
void CView::paint(wxDC& target)
{
    const wxSize client = GetClientSize();
    const int width = client.GetWidth();
    const int height = client.GetHeight();
    // A bitmap needs at least one pixel each way, so a collapsed window ends the paint here.
    if (width <= 0 || height <= 0) {
        return;
    }
    const graphics::CDoubleRect area = getViewArea(true);
    // Kept between paints: the background covers all of it each time.
    if (!m_paintBuffer || m_paintBuffer->GetWidth() != width || m_paintBuffer->GetHeight() != height) {
        m_paintBuffer = std::make_unique<wxBitmap>(width, height);
    }
    wxBitmap& bitmap = *m_paintBuffer;
    std::int32_t repaintInterval = 0;
    {
        // The block ends the DC's life before the bitmap is drawn to the target, because a bitmap
        // shouldn't be used as a source while it is still selected into a memory DC.
        graphics::CMemoryEffectDC dc(bitmap);
        // Only the region is shown: what falls outside it never reaches the
        // window, so painters that ignore the clip leave no trace.
        if (!m_paintClip.IsEmpty()) {
            dc.SetDeviceClippingRegion(m_paintClip);
        }
        dc.SetFont(GetFont());
        graphics::CPaintContext context(&dc, m_document.get());
        context.targetRect = graphics::CDoubleRect::fromIntegers(0, 0, width, height);
        context.visibleRect = area;
        getViewParams(context);
        paintBackground(context, width, height);
        if (m_document) {
            // The bounds start with the document's own box; paintLayer then widens them by what it
            // paints, or a running transition replaces them with its stored area.
            context.documentRect = m_document->getContentBox();
            layoutView();
            // Read after layoutView, so that the painters get the transform as layoutView leaves
            // it and not the one of the previous paint.
            context.matrix = m_transform.getMatrix();
            paintContent(context);
            // A copy of the old box is kept because the bounds are known only after painting. The
            // scroll bars are recomputed when the new box differs, for instance after an object
            // has been dragged past the former edge.
            const graphics::CDoubleRect old = m_contentBox;
            setContentBox(context.documentRect);
            if (differs(old, m_contentBox)) {
                updateScrollBars();
            }
        }
        paintDecorations(context);
        if (m_showStatusLine && !m_statusText.empty()) {
            paintStatusLine(context);
        }
        if (m_showRulers) {
            paintRulers(context);
        }
        if (!m_title.empty()) {
            paintTitle(context);
        }
        const wxRect inner = getInnerRect();
        if (hasBorder()) {
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, width, height);
        }
        const int barWidth = shownVerticalBarWidth();
        const int barHeight = shownHorizontalBarHeight();
        // With both bars shown, the square where they would meet belongs to neither, so it is
        // filled with the button colour. For an inner right edge at pixel 799 and a bar 16 wide,
        // the square starts at 799 + 1 - 16 = 784.
        if (barWidth > 0 && barHeight > 0) {
            const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
            dc.SetPen(wxPen(face));
            dc.SetBrush(wxBrush(face));
            dc.DrawRectangle(inner.GetRight() + 1 - barWidth, inner.GetBottom() + 1 - barHeight, barWidth,
                             barHeight);
        }
        // Taken out of the context before the block ends, as the context doesn't outlive it.
        repaintInterval = context.refreshInterval;
    }
    target.DrawBitmap(bitmap, 0, 0, false);
    // Painted items that animate ask for the next repaint.
    if (repaintInterval >= 1) {
        // A timer already running at the wanted interval is left alone. Calling Start again would
        // restart its countdown, and frequent repaints for other reasons could then keep it from
        // firing.
        if (!m_animationTimer->IsRunning() || m_animationTimer->GetInterval() != repaintInterval) {
            m_animationTimer->Start(repaintInterval);
        }
    } else if (m_animationTimer->IsRunning()) {
        m_animationTimer->Stop();
    }
}

// Fills the buffer behind everything else: a plain colour when no background is set, a downward
// gradient for direction 0, a checkerboard for direction 1.
void CView::paintBackground(graphics::CPaintContext& context, int width, int height)
{
    wxDC& dc = *context.dc;
    if (!m_background.ok) {
        const wxColour colour = GetBackgroundColour();
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(0, 0, width, height);
        return;
    }
    if (m_background.direction == 0) {
        dc.GradientFillLinear(wxRect(0, 0, width, height), m_background.start, m_background.end, wxDOWN);
    } else if (m_background.direction == 1) {
        // The board is drawn once and kept until the size changes, since a large window takes
        // thousands of rectangles.
        if (!m_checkerboard || m_checkerboard->GetWidth() != width || m_checkerboard->GetHeight() != height) {
            m_checkerboard = std::make_unique<wxBitmap>(width, height);
            wxMemoryDC squares(*m_checkerboard);
            // The loops run while a square's start is still inside, so the last row and column may
            // be cut by the bitmap's edge. A width of 20 gives squares at 0, 8 and 16, the last
            // showing 4 pixels.
            for (int j = 0; j * kCheckerSquare < height; ++j) {
                for (int i = 0; i * kCheckerSquare < width; ++i) {
                    // Neighbours differ by one in i + j, which makes the colours alternate both
                    // ways; the top-left square gets the end colour. The pen has the same colour
                    // as the brush so that no outline shows.
                    const wxColour& colour = (i + j) % 2 == 0 ? m_background.end : m_background.start;
                    squares.SetPen(wxPen(colour));
                    squares.SetBrush(wxBrush(colour));
                    squares.DrawRectangle(i * kCheckerSquare, j * kCheckerSquare, kCheckerSquare,
                                          kCheckerSquare);
                }
            }
        }
        dc.DrawBitmap(*m_checkerboard, 0, 0, false);
    }
}

// Paints one half of the layers in list order. Levels above 0 go over the document; level 0 and
// negative levels go under it, so a layer with level 0 is hidden where the document is opaque.
void CView::paintLayers(graphics::CPaintContext& context, bool upper)
{
    for (const Layer& layer : m_layers) {
        if (layer.visible && (layer.level > 0) == upper) {
            paintLayer(context, layer);
        }
    }
}

void CView::paintLowerLayers(graphics::CPaintContext& context)
{
    paintLayers(context, false);
}

void CView::paintUpperLayers(graphics::CPaintContext& context)
{
    paintLayers(context, true);
}

// Paints the given document, or the view's own one for null; renderContent uses the parameter to
// draw the next document before it is set. The document is wrapped in a temporary Layer so that
// mask handling and the merging of bounds stay in paintLayer.
void CView::paintDocument(graphics::CPaintContext& context, graphics::CGraphicDocument* document)
{
    graphics::CGraphicDocument* painted = document ? document : m_document.get();
    if (!painted) {
        return;
    }
    Layer layer;
    layer.object = painted;
    layer.container = painted;
    layer.mask = m_mask;
    paintLayer(context, layer);
}

void CView::paintForeground(graphics::CPaintContext& context)
{
    if (m_overlayPainter) {
        m_overlayPainter->paint(this, context);
    }
}

// Draws nothing here; paint() calls it after the content and before the status line, so whatever
// is drawn at this step lies under the status line, rulers and title.
void CView::paintDecorations(graphics::CPaintContext&) {}

// Paints one layer by one of three ways: its own painter, the container through a mask, or the
// object itself. A layer with a painter ends there, so it adds nothing to the document bounds.
void CView::paintLayer(graphics::CPaintContext& context, const Layer& layer)
{
    if (layer.painter) {
        layer.painter->paint(this, context);
        return;
    }
    graphics::CGraphicContainer* object = layer.object.get();
    if (!object) {
        return;
    }
    // The object paints through a context of its own on the same DC. Values it leaves there don't
    // reach the caller by themselves, hence the copy of the refresh interval below, from which
    // paint() runs the animation timer.
    graphics::CPaintContext own = context.derive(context.dc, object);
    if (layer.mask && layer.container) {
        layer.container->paintMasked(own, layer.mask.get());
    } else {
        object->paint(own);
    }
    context.refreshInterval = own.refreshInterval;
    // An empty container paints nothing and so adds no bounds.
    if (!layer.screenControls && !object->isEmpty()) {
        context.documentRect.unite(object->getBoundingBox());
    }
}

// ---- rulers ----

std::int32_t CView::getRulerSize() const
{
    return m_rulerParam ? m_rulerParam->getSize() : 20;
}

// With a ruler parameter the position is multiplied by its label factor, so a factor of 0.1 labels
// position 50 as 5; without one the length formatting decides.
wxString CView::rulerLabel(double position) const
{
    if (m_rulerParam) {
        return graphics::formatNumber(position * m_rulerParam->getLabelFactor(), 1, 0);
    }
    return graphics::formatLength(position, false, 1, 0);
}

// Drops the kept strips in both cases, so switching the cache on again begins with a real draw.
void CView::setRulerCacheEnabled(bool enabled)
{
    m_rulerCacheEnabled = enabled;
    m_rulerTop = wxNullBitmap;
    m_rulerLeft = wxNullBitmap;
}

// Shows the rulers from two kept bitmaps, a top strip and a left strip, as long as everything they
// depend on is unchanged. Otherwise it has drawRulers paint them and copies the result back from
// the target for the next paint.
void CView::paintRulers(graphics::CPaintContext& context)
{
    const wxRect r = getInnerRect();
    const int s = getRulerSize();
    // Both strips are s + 1 pixels thick, and the left one begins beneath the top one. With s = 20
    // an inner height of 21 would leave it no rows, and a bitmap of height 0 can't be made, so
    // such small views are drawn directly.
    if (!m_rulerCacheEnabled || r.width <= s + 1 || r.height <= s + 1) {
        drawRulers(context);
        return;
    }
    // The key gathers the inputs of drawRulers. Anything new that changes how the rulers look has
    // to be added here too, or a stale strip will be shown.
    RulerKey key;
    key.inner = r;
    key.size = s;
    key.fill = (m_rulerParam ? m_rulerParam->getFillColour() : *wxWHITE).GetRGBA();
    key.text = (m_rulerParam ? m_rulerParam->getTextColour() : *wxBLACK).GetRGBA();
    key.band = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION).GetRGBA();
    key.labels = m_rulerParam ? m_rulerParam->getShowLabels() : true;
    key.document = m_document != nullptr;
    key.unit = m_rulerParam ? m_rulerParam->getUnitText() : graphics::getUnitName(true);
    key.font = GetFont().GetNativeFontInfoDesc();
    // Two sample labels represent the number formatting as a whole: a different label factor or
    // length format changes their text and so the key.
    key.numbers = rulerLabel(50) + "|" + rulerLabel(1.5);
    // Flattens the 4x4 matrix; element 6 comes from indices 1 and 2. Scrolling or zooming changes
    // it and thereby forces a redraw.
    for (int i = 0; i < 16; ++i) {
        key.matrix[i] = context.matrix.at(i / 4, i % 4);
    }
    key.range = m_rulerRange;
    // Without a document drawRulers returns before it reads these two, so they are left at their
    // defaults.
    if (m_document) {
        key.area = getViewArea(true);
        key.box = m_document->getContentBox();
    }
    // The target under any effect DC: the strips are copied pixel for pixel.
    wxDC& target = graphics::CEffectDC::unwrap(*context.dc);
    // Rows left for the left strip under the top one: an inner height of 400 with s = 20 gives
    // 379. The corner thus belongs to the top strip alone.
    const int below = r.height - (s + 1);
    if (m_rulerTop.IsOk() && m_rulerLeft.IsOk() && key == m_rulerKey) {
        wxMemoryDC top(m_rulerTop);
        target.Blit(r.x, r.y, r.width, s + 1, &top, 0, 0);
        wxMemoryDC left(m_rulerLeft);
        target.Blit(r.x, r.y + s + 1, s + 1, below, &left, 0, 0);
        return;
    }
    // Dropped before the redraw, so that an early return below leaves no strips and not a pair
    // that mismatches the key.
    m_rulerTop = wxNullBitmap;
    m_rulerLeft = wxNullBitmap;
    // Only opaque strips are the same over any content; a clipped paint
    // leaves parts of them undrawn.
    const bool opaque = (key.fill >> 24) == 0xff && (key.text >> 24) == 0xff && (key.band >> 24) == 0xff;
    // drawRulers has to stay first in this condition: the rulers must be painted even when one of
    // the later tests forbids keeping a copy.
    if (!drawRulers(context) || !opaque || !m_paintClip.IsEmpty()) {
        return;
    }
    wxBitmap top(r.width, s + 1);
    wxBitmap left(s + 1, below);
    {
        wxMemoryDC copy(top);
        copy.Blit(0, 0, r.width, s + 1, &target, r.x, r.y);
        // Selecting the second bitmap releases the first, and the end of the block releases this
        // one, so neither is still held by a DC when it is stored.
        copy.SelectObject(left);
        copy.Blit(0, 0, s + 1, below, &target, r.x, r.y + s + 1);
    }
    m_rulerTop = top;
    m_rulerLeft = left;
    m_rulerKey = key;
}

// Paints both rulers straight into the context's DC and reports whether everything visible stayed
// inside the two strips, which paintRulers needs to know before it keeps them.
bool CView::drawRulers(graphics::CPaintContext& context)
{
    wxDC& dc = *context.dc;
    const wxRect r = getInnerRect();
    const int s = getRulerSize();
    // Counts real draws; a paint served from the kept strips doesn't pass here.
    ++m_rulerDraws;
    // Whether every mark and label lies inside the two strips and their
    // edge lines: only then are the strips the whole of the rulers. What
    // falls outside the inner rectangle (the document's edges when zoomed
    // in) lands under the border or off the window and leaves no trace.
    bool confined = true;
    const wxRect topStrip(r.x, r.y, r.width, s + 1);
    const wxRect leftStrip(r.x, r.y, s + 1, r.height);
    // Takes the box of something drawn, at least one pixel each way, cuts it to the inner
    // rectangle and clears the flag when neither strip holds the rest. With s = 20 the strips are
    // 21 pixels thick, so a label 24 pixels high in the top ruler makes the result false. Each new
    // drawing step needs its own call.
    const auto keep = [&](int x, int y, int w, int h) {
        const wxRect box = wxRect(x, y, std::max(w, 1), std::max(h, 1)).Intersect(r);
        if (!box.IsEmpty() && !topStrip.Contains(box) && !leftStrip.Contains(box)) {
            confined = false;
        }
    };
    // These fallbacks must match those used for the key in paintRulers, or the key would describe
    // a different picture.
    const wxColour fill = m_rulerParam ? m_rulerParam->getFillColour() : *wxWHITE;
    const wxColour text = m_rulerParam ? m_rulerParam->getTextColour() : *wxBLACK;
    const bool labels = m_rulerParam ? m_rulerParam->getShowLabels() : true;
    const wxString unit = m_rulerParam ? m_rulerParam->getUnitText() : graphics::getUnitName(true);
    const wxRect vertical(r.x, r.y, s, r.height);
    const wxRect horizontal(r.x, r.y, r.width, s);
    const wxColour band = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION);
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    const int unitWidth = labels ? dc.GetTextExtent(unit).GetWidth() : 0;
    // The marked range is held in document coordinates and has to be brought to window pixels
    // before the bands are filled.
    const graphics::CDoubleRect range =
        graphics::CTransformMatrix::transformRect(context.matrix, m_rulerRange);

    const auto fillRect = [&dc](const wxColour& colour, int x, int y, int w, int h) {
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x, y, w, h);
    };
    const int lineHeight = labels ? dc.GetCharHeight() : 0;
    fillRect(fill, vertical.x, vertical.y, vertical.width, vertical.height);
    // An empty range shows no band; the test is made for each direction, so a range with height
    // but no width marks the vertical ruler alone.
    if (m_rulerRange.height > 0) {
        fillRect(band, vertical.x, int(range.y), s, int(range.height));
        keep(vertical.x, int(range.y), s, int(range.height));
    }
    if (labels) {
        // Text turned by 90 degrees runs upwards from its starting point. It therefore starts 4
        // pixels above the bottom, and its box reaches unitWidth pixels up from there.
        dc.DrawRotatedText(unit, vertical.x, vertical.GetBottom() + 1 - 4, 90);
        keep(vertical.x, vertical.GetBottom() + 1 - 4 - unitWidth, lineHeight, unitWidth);
    }
    // Filled after the vertical ruler, so it covers the shared corner and any part of the vertical
    // band that reached into it.
    fillRect(fill, horizontal.x, horizontal.y, horizontal.width, horizontal.height);
    if (m_rulerRange.width > 0) {
        fillRect(band, int(range.x), horizontal.y, int(range.width), s);
        keep(int(range.x), horizontal.y, int(range.width), s);
    }
    if (labels) {
        dc.DrawText(unit, horizontal.GetRight() + 1 - unitWidth - 4, horizontal.y);
        keep(horizontal.GetRight() + 1 - unitWidth - 4, horizontal.y, unitWidth, lineHeight);
    }
    dc.SetPen(wxPen(text, 1, wxPENSTYLE_SOLID));
    // DrawLine leaves out its end point, so the lines stop at the last pixel inside the inner
    // rectangle although the end coordinate lies one past it.
    dc.DrawLine(r.x + s, r.y + s, r.x + r.width, r.y + s);
    dc.DrawLine(r.x + s, r.y + s, r.x + s, r.y + r.height);
    if (!m_document) {
        return confined;
    }
    const graphics::CDoubleRect area = getViewArea(true);
    const graphics::CDoubleRect doc = m_document->getContentBox();
    const auto toWindow = [&context](double x, double y) {
        return graphics::CTransformMatrix::transformPoint(context.matrix, graphics::CDoublePoint(x, y));
    };
    const int bottom = r.y + s;
    const int right = r.x + s;

    // Horizontal: marks at the document's edges, then ticks every 5 units.
    for (const double edge : {doc.x, doc.x + doc.width}) {
        const int x = int(toWindow(edge, 0).x);
        dc.DrawLine(x, bottom, x, bottom - 6);
        keep(x, bottom - 6, 1, 7);
    }
    // The unit text starts 4 pixels before the right end plus its own width, and labels keep 4
    // more pixels away. With a right end of 400 and a unit 16 wide, the unit starts at 380 and
    // labels end by 376.
    const int labelLimit = horizontal.GetRight() + 1 - unitWidth - 8;
    // Starts at the multiple of 10 at or before the document's edge, so ticks fall on round
    // values: an edge at 13 and a width of 30 give 10, 15, 20 and on to 40. An edge at -13 starts
    // at -20, because floor rounds down.
    for (double p = std::floor(doc.x / 10) * 10; p < doc.x + doc.width; p = std::floor(p) + 5) {
        const double x = toWindow(p, 0).x;
        // The y passed is the middle of the area, so only x decides. Ticks over the corner and the
        // left ruler are skipped as well.
        if (!area.contains(x, area.y + area.height / 2) || !(x > r.x + s)) {
            continue;
        }
        // p holds whole numbers here, which makes the exact comparison reliable: 20 gets a long
        // tick of 6, 25 a short one of 3.
        const bool whole = std::fmod(p, 10) == 0;
        dc.DrawLine(int(x), bottom, int(x), bottom - (whole ? 6 : 3));
        keep(int(x), bottom - 6, 1, 7);
        if (labels && std::int64_t(p) % 50 == 0) {
            const wxString label = rulerLabel(p);
            const wxSize extent = dc.GetTextExtent(label);
            const int w = extent.GetWidth();
            // The label is centred on its tick, so half its width must fit before the limit. With
            // a limit of 376 and a label 30 wide, a tick at 360 is labelled and one at 362 isn't.
            if (int(x) + w / 2 <= labelLimit) {
                dc.DrawText(label, int(x) - w / 2, horizontal.y);
                keep(int(x) - w / 2, horizontal.y, w, extent.GetHeight());
            }
        }
    }

    // Vertical: the same along y, the labels turned by 90 degrees.
    for (const double edge : {doc.y, doc.y + doc.height}) {
        const int y = int(toWindow(0, edge).y);
        if (y > r.y + s) {
            dc.DrawLine(right, y, right - 6, y);
            keep(right - 6, y, 7, 1);
        }
    }
    const int verticalLimit = vertical.GetBottom() + 1 - unitWidth - 8;
    for (double p = std::floor(doc.y / 10) * 10; p < doc.y + doc.height; p = std::floor(p) + 5) {
        const double y = toWindow(0, p).y;
        if (!area.contains(area.x + area.width / 2, y) || !(y > r.y + s)) {
            continue;
        }
        const bool whole = std::fmod(p, 10) == 0;
        dc.DrawLine(right, int(y), right - (whole ? 6 : 3), int(y));
        keep(right - 6, int(y), 7, 1);
        if (labels && std::int64_t(p) % 50 == 0) {
            const wxString label = rulerLabel(p);
            const wxSize extent = dc.GetTextExtent(label);
            if (int(y) + extent.GetHeight() / 2 <= verticalLimit) {
                // The turned label runs upwards, so it starts half its width below the tick to be
                // centred on it: a tick at 100 and a width of 30 start the text at 115 and end it
                // at 85.
                const int baseY = int(y + extent.GetWidth() * 0.5);
                dc.DrawRotatedText(label, vertical.x, baseY, 90);
                keep(vertical.x, baseY - extent.GetWidth(), extent.GetHeight(), extent.GetWidth());
            }
        }
    }
    return confined;
}

// ---- title and status line ----

void CView::paintTitle(graphics::CPaintContext& context)
{
    wxDC& dc = *context.dc;
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_titleColour);
    const wxSize extent = dc.GetTextExtent(m_title);
    if (m_titlePlacement == 0) {
        const graphics::CDoublePoint centre = context.targetRect.getCenter();
        dc.DrawText(m_title, int(centre.x) - extent.GetWidth() / 2, int(centre.y - extent.GetHeight() * 0.5));
    } else if (m_titlePlacement == 1) {
        dc.DrawText(m_title, int(context.visibleRect.x), int(context.visibleRect.y));
    }
}

// The strip's place at the bottom of the client area, clear of the scroll bars. Subtracting the
// height less one puts its last row at a.y + a.height: for an area from 0 with height 599 that is
// row 599.
wxRect CView::getStatusStrip() const
{
    graphics::CDoubleRect a = getClientArea();
    a.width -= shownVerticalBarWidth();
    a.height -= shownHorizontalBarHeight();
    return wxRect(int(a.x), int(a.y + a.height) - (kStatusLineHeight - 1), int(a.width) + 1,
                  kStatusLineHeight);
}

// Measures against the resting place at the bottom, even while the strip is shown at the top.
// Testing the current place instead would send it back at once and make it jump. With a resting
// top edge at 570, pointer rows 561 to 601 count as near.
bool CView::isPointerNearStatusLine() const
{
    // The pointer of the last mouse event, compared in screen coordinates.
    const int top = ClientToScreen(wxPoint(0, getStatusStrip().y)).y;
    const int pointer = ClientToScreen(wxPoint(int(m_lastPointer.x), int(m_lastPointer.y))).y;
    return pointer > top - kDodgeAbove && pointer < top + kDodgeBelow;
}

// Draws the text on a red strip, gives the picture one uniform opacity and keeps it. The kept
// bitmap doesn't depend on the position, so moving between top and bottom needs no new one.
void CView::paintStatusLine(graphics::CPaintContext& context)
{
    wxDC& dc = *context.dc;
    wxRect strip = getStatusStrip();
    m_statusLineAtTop = isPointerNearStatusLine();
    if (m_statusLineAtTop) {
        strip.y = int(getClientArea().y);
    }
    if (strip.width <= 0 || strip.height <= 0) {
        return;
    }
    // Size is the one thing tested here; a new text is noticed because setStatusText discards the
    // bitmap.
    if (!m_statusLineBitmap || m_statusLineBitmap->GetWidth() != strip.width ||
        m_statusLineBitmap->GetHeight() != strip.height) {
        wxBitmap canvas(strip.width, strip.height, 24);
        {
            wxMemoryDC line(canvas);
            line.SetPen(*wxRED_PEN);
            line.SetBrush(*wxRED_BRUSH);
            line.DrawRectangle(0, 0, strip.width, strip.height);
            if (!m_statusText.empty()) {
                line.SetFont(GetFont());
                line.SetTextForeground(wxColour(255, 255, 255));
                const int textHeight = line.GetTextExtent(m_statusText).GetHeight();
                // Centres the text on about row 10 of the strip: a height of 16 gives 11 - 8 - 1 =
                // 2.
                drawMarkupText(line, m_statusText, 2, 11 - textHeight / 2 - 1);
            }
        }
        wxImage image = canvas.ConvertToImage();
        // A 24-bit canvas carries no alpha, so the channel is created first and then filled with
        // one byte per pixel; GetAlpha would give null without it.
        image.InitAlpha();
        std::memset(image.GetAlpha(), kStatusLineAlpha, std::size_t(strip.width) * std::size_t(strip.height));
        m_statusLineBitmap = std::make_unique<wxBitmap>(image, 32);
    }
    dc.DrawBitmap(*m_statusLineBitmap, strip.x, strip.y, true);
}

// ---- markup ----

void CView::drawMarkupText(wxDC& dc, const wxString& text, int x, int y)
{
    const auto findMarkup = [](const wxString& in, std::size_t& start, std::size_t& end) {
        start = in.find("img[");
        end = start == wxString::npos ? wxString::npos : in.find(']', start);
        return end != wxString::npos;
    };
    std::size_t start = 0;
    std::size_t end = 0;
    if (!findMarkup(text, start, end)) {
        drawFontMarkupText(dc, text, x, y);
        return;
    }
    const int fullHeight = dc.GetTextExtent(text).GetHeight();
    wxString rest = text;
    while (!rest.empty() && findMarkup(rest, start, end)) {
        if (start > 0) {
            x += drawFontMarkupText(dc, rest.substr(0, start), x, y);
        }
        // The 4 skips the characters of "img[". For "img[ok]" start is 0 and end is 6, so the name
        // is the 2 characters from index 4.
        const wxString name = rest.substr(start + 4, end - start - 4);
        const wxBitmap* picture =
            name.empty() ? nullptr : graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
        // A tag whose picture can't be found disappears from the output and takes up no width.
        if (picture && picture->IsOk()) {
            dc.DrawBitmap(*picture, x, y + fullHeight / 2 - picture->GetHeight() / 2, true);
            x += picture->GetWidth();
        }
        // Goes on behind the closing bracket, so the rest gets shorter each round and the loop
        // ends.
        rest = rest.substr(end + 1);
    }
    if (!rest.empty()) {
        drawFontMarkupText(dc, rest, x, y);
    }
}

// Draws text in which font[bold], font[normal] and font[light] switch the weight, and returns the
// drawn width without the tags. The weight is set on the DC and not put back, so it carries over a
// picture into the next stretch of the same status text.
int CView::drawFontMarkupText(wxDC& dc, const wxString& text, int x, int y)
{
    const auto findMarkup = [](const wxString& in, std::size_t& start, std::size_t& end) {
        start = in.find("font[");
        end = start == wxString::npos ? wxString::npos : in.find(']', start);
        return end != wxString::npos;
    };
    // Measures with the font in force at that moment, so bold stretches move x by their real
    // width.
    const auto drawPart = [&dc, y](const wxString& part, int at) {
        dc.DrawText(part, at, y);
        return dc.GetTextExtent(part).GetWidth();
    };
    std::size_t start = 0;
    std::size_t end = 0;
    if (!findMarkup(text, start, end)) {
        return drawPart(text, x);
    }
    int total = 0;
    wxString rest = text;
    while (!rest.empty() && findMarkup(rest, start, end)) {
        if (start > 0) {
            const int width = drawPart(rest.substr(0, start), x);
            x += width;
            total += width;
        }
        // Case is ignored. For "font[bold]" the 5 skips "font[" and leaves 4 characters, compared
        // as BOLD; an unknown keyword is removed from the text and changes nothing.
        const wxString keyword = rest.substr(start + 5, end - start - 5).Upper();
        wxFont font = dc.GetFont();
        if (keyword == "BOLD") {
            font.SetWeight(wxFONTWEIGHT_BOLD);
            dc.SetFont(font);
        } else if (keyword == "NORMAL") {
            font.SetWeight(wxFONTWEIGHT_NORMAL);
            dc.SetFont(font);
        } else if (keyword == "LIGHT") {
            font.SetWeight(wxFONTWEIGHT_LIGHT);
            dc.SetFont(font);
        }
        rest = rest.substr(end + 1);
    }
    if (!rest.empty()) {
        total += drawPart(rest, x);
    }
    return total;
}

void CView::setShowRulers(bool show)
{
    m_showRulers = show;
    Refresh(false);
}

void CView::setShowStatusLine(bool show)
{
    m_showStatusLine = show;
    Refresh(false);
}

void CView::setTitlePlacement(std::int32_t placement)
{
    m_titlePlacement = placement;
    Refresh(false);
}

void CView::setTitle(const wxString& title)
{
    m_title = title;
    Refresh(false);
}

// An equal text returns early, so callers may set it repeatedly without causing repaints.
void CView::setStatusText(const wxString& text)
{
    if (text == m_statusText) {
        return;
    }
    m_statusText = text;
    // The size test in paintStatusLine wouldn't notice a new text in a strip of the same size, so
    // the old picture has to go here.
    m_statusLineBitmap.reset();
    Refresh(false);
}

} // namespace graphics::components
