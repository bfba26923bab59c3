/*
 * Renders containers into bitmaps and images, optionally cut out by a mask document. The public
 * functions end up in renderToImage(), which produces transparency, or in paintOnto(), which draws
 * over existing pixels. Both use fittingMatrix() to scale the area, and paintAll() to paint each
 * container either directly or through paintMasked(). A mask caches its rendered stencil until its
 * elements, the target size or its position on the target change.
 */
#include "graphics/GraphicDocumentMask.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicsFunctions.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace graphics {

namespace {

bool isRenderableSide(int side)
{
    return side >= 1 && side <= kMaxRenderSide;
}

void clearToBlack(wxDC& dc)
{
    // A new bitmap has undefined pixels. Black is also the colour that paintMasked() treats as
    // blocked, so whatever the mask does not paint stays closed.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
}

} // namespace

CGraphicDocumentMask::CGraphicDocumentMask() = default;

CGraphicDocumentMask::~CGraphicDocumentMask()
{
    m_maskBitmap.reset();
}

orvo::P<CGraphicDocumentMask> CGraphicDocumentMask::create()
{
    return orvo::createObject<CGraphicDocumentMask>();
}

void CGraphicDocumentMask::onElementChanged(CGraphicBase*)
{
    m_maskBitmap.reset();
}

// The stencil is reused while the target size and the mask's area in target pixels stay the same.
// The bitmap belongs to the mask, and the returned pointer lasts only until the next rendering or
// element change. A target side outside the renderable range gives null.
const wxBitmap* CGraphicDocumentMask::renderMask(CPaintContext& context)
{
    const int w = int(context.targetRect.width);
    const int h = int(context.targetRect.height);
    const CDoubleRect area =
        CTransformMatrix::transformRect(context.matrix, getBoundingBox()).toIntegralBounds();
    if (m_maskBitmap && m_maskBitmap->GetWidth() == w && m_maskBitmap->GetHeight() == h &&
        m_maskArea.isNear(area, 0.1)) {
        return m_maskBitmap.get();
    }
    m_maskBitmap.reset();
    m_maskArea = area;
    if (!isRenderableSide(w) || !isRenderableSide(h)) {
        return nullptr;
    }
    // Built in a local and stored only when finished, so a change reported during painting resets
    // the member and not the bitmap being drawn.
    auto mask = std::make_unique<wxBitmap>(w, h, 24);
    {
        wxMemoryDC dc(*mask);
        clearToBlack(dc);
        CPaintContext derived = context.derive(&dc, this);
        paint(derived);
        // wxWidgets requires a bitmap to be deselected from its memory DC before it is used
        // elsewhere.
        dc.SelectObject(wxNullBitmap);
    }
    m_maskBitmap = std::move(mask);
    return m_maskBitmap.get();
}

void CGraphicContainer::paintMasked(CPaintContext& context, CGraphicDocumentMask* mask)
{
    if (!mask || mask->isEmpty() || !context.dc) {
        // Without a mask to apply, or a DC to copy from, the container is painted in the ordinary
        // way.
        paint(context);
        return;
    }
    const wxBitmap* stencil = mask->renderMask(context);
    const int w = int(context.targetRect.width);
    const int h = int(context.targetRect.height);
    if (!stencil) {
        // A stencil that could not be rendered means that nothing is drawn, not that the container
        // appears uncut.
        return;
    }
    // The container is drawn over a copy of the target, which then goes back
    // through the stencil.
    wxBitmap content(w, h, 24);
    {
        CMemoryEffectDC dc(content);
        if (const auto* effects = dynamic_cast<const IEffectDC*>(context.dc)) {
            // Carries the mode over so that the alpha pass of renderToImage() also works through a
            // mask.
            dc.setMaskMode(effects->isMaskMode());
        }
        // Where the stencil is open but the container paints nothing, the target's own pixels must
        // come back; without this copy, undefined pixels would be drawn there.
        dc.Blit(0, 0, w, h, &CEffectDC::unwrap(*context.dc), 0, 0, wxCOPY, false);
        CPaintContext derived = context.derive(&dc, this);
        paint(derived);
        // The derived context is a copy, so a refresh interval set while painting would otherwise
        // be lost to the caller.
        context.refreshInterval = derived.refreshInterval;
        dc.getWrappedDC().SelectObject(wxNullBitmap);
    }
    // Black stencil pixels become transparent and others let the content through, so the cut is
    // hard, without partial coverage. The bitmap takes ownership of the wxMask.
    content.SetMask(new wxMask(*stencil, *wxBLACK));
    context.dc->DrawBitmap(content, 0, 0, true);
}

namespace {

// The area (x0, y0, AW, AH) scaled by min((W - 2) / AW, (H - 2) / AH), placed
// at `origin`, centred when `centre`.
CTransformMatrix fittingMatrix(double width, double height, double x0, double y0, double areaWidth,
                               double areaHeight, int count, CGraphicContainer* const* containers,
                               bool centre, const CDoublePoint& origin)
{
    const double byWidth = (width - 2) / areaWidth;
    const double byHeight = (height - 2) / areaHeight;
    // The smaller factor makes the area fit both ways, and the 2 subtracted pixels leave a narrow
    // margin. A 102 by 52 target with a 50 by 50 area gives factors 2 and 1, hence scale 1.
    const double scale = byHeight < byWidth ? byHeight : byWidth;

    CMatrixStack stack;
    stack.push(CTransformMatrix::translationTo(origin));
    // containers[0] is read next, so the count must be tested as well.
    if (centre && count > 0) {
        CDoubleRect united = containers[0]->getContentBox();
        for (int i = 1; i < count; ++i) {
            united.unite(containers[i]->getContentBox());
        }
        // Centres by the size of the united content boxes, not of the area. In the 102 by 52
        // example with 50 by 50 of content, the shift is 51 - 25 = 26 across and 26 - 25 = 1 down.
        stack.push(CTransformMatrix::translation(width / 2 - scale * united.width / 2,
                                                 height / 2 - scale * united.height / 2));
    }
    stack.push(CTransformMatrix::scaling(scale, scale));
    // Applied first, so the area's corner lies at the origin before scaling; the centring shift
    // and the origin are then in target pixels.
    stack.push(CTransformMatrix::translation(-x0, -y0));
    return stack.getMatrix();
}

CPaintContext renderContext(wxDC* dc, double width, double height, const CTransformMatrix& matrix,
                            std::int32_t unitMode)
{
    CPaintContext context(dc, nullptr);
    // renderMask() and paintMasked() take their bitmap sizes from this rectangle, so it has to
    // match the canvas.
    context.targetRect = CDoubleRect(0, 0, width, height);
    context.visibleRect = context.targetRect;
    context.mode = 0;
    context.unitMode = unitMode;
    context.matrix = matrix;
    return context;
}

void paintAll(CPaintContext& context, int count, CGraphicContainer* const* containers,
              CGraphicDocumentMask* const* masks)
{
    for (int i = 0; i < count; ++i) {
        orvo::P<CGraphicContainer> container(containers[i]);
        // The mask array may be null as a whole or in single entries. Container entries must not
        // be null, which is why the single-container overloads pass a count of 0 instead.
        orvo::P<CGraphicDocumentMask> mask(masks ? masks[i] : nullptr);
        if (mask) {
            container->paintMasked(context, mask.get());
        } else {
            container->paint(context);
        }
    }
}

} // namespace

// Paints everything twice with the same matrix: once for colour on black, once in mask mode for
// the coverage, which then becomes the image's alpha. Sides are truncated to whole pixels, and a
// size outside the renderable range gives an invalid image.
wxImage renderToImage(double width, double height, double x0, double y0, double areaWidth, double areaHeight,
                      int count, CGraphicContainer* const* containers, CGraphicDocumentMask* const* masks,
                      bool centre, const CDoublePoint& origin, std::int32_t unitMode)
{
    const int w = int(width);
    const int h = int(height);
    if (!isRenderableSide(w) || !isRenderableSide(h)) {
        return wxImage();
    }
    const CTransformMatrix matrix =
        fittingMatrix(width, height, x0, y0, areaWidth, areaHeight, count, containers, centre, origin);
    wxBitmap colour(w, h, 24);
    wxBitmap alpha(w, h, 24);
    {
        CMemoryEffectDC dc(colour);
        clearToBlack(dc);
        CPaintContext context = renderContext(&dc, width, height, matrix, unitMode);
        paintAll(context, count, containers, masks);
        // The bitmap has to leave the DC before ConvertToImage() reads it below.
        dc.getWrappedDC().SelectObject(wxNullBitmap);

        CMemoryEffectDC maskDC(alpha);
        clearToBlack(maskDC);
        maskDC.setMaskMode(true);
        CPaintContext maskContext = context.derive(&maskDC, nullptr);
        paintAll(maskContext, count, containers, masks);
        maskDC.getWrappedDC().SelectObject(wxNullBitmap);
    }
    return applyAlphaMask(colour.ConvertToImage(), alpha.ConvertToImage(), 255);
}

namespace {

// The containers drawn onto the canvas as it is, fitted into its size.
void paintOnto(wxBitmap& canvas, double x0, double y0, double areaWidth, double areaHeight, int count,
               CGraphicContainer* const* containers, CGraphicDocumentMask* const* masks, bool centre,
               const CDoublePoint& origin, std::int32_t unitMode)
{
    const double width = canvas.GetWidth();
    const double height = canvas.GetHeight();
    CMemoryEffectDC dc(canvas);
    CPaintContext context = renderContext(
        &dc, width, height,
        fittingMatrix(width, height, x0, y0, areaWidth, areaHeight, count, containers, centre, origin),
        unitMode);
    paintAll(context, count, containers, masks);
    dc.getWrappedDC().SelectObject(wxNullBitmap);
}

bool isRenderable(const wxBitmap& bitmap)
{
    // IsOk() comes first because an invalid bitmap has no size to ask for.
    return bitmap.IsOk() && isRenderableSide(bitmap.GetWidth()) && isRenderableSide(bitmap.GetHeight());
}

} // namespace

wxImage renderOverBackground(const wxBitmap& background, double x0, double y0, double areaWidth,
                             double areaHeight, int count, CGraphicContainer* const* containers,
                             CGraphicDocumentMask* const* masks, bool centre, const CDoublePoint& origin,
                             std::int32_t unitMode)
{
    if (!isRenderable(background)) {
        return wxImage();
    }
    // A copy of its own: the caller's bitmap stays as it was.
    wxBitmap canvas(background.GetWidth(), background.GetHeight(), 24);
    {
        wxMemoryDC dc(canvas);
        // The final false ignores a mask on the background, so that all pixels of the new canvas
        // are filled.
        dc.DrawBitmap(background, 0, 0, false);
        dc.SelectObject(wxNullBitmap);
    }
    paintOnto(canvas, x0, y0, areaWidth, areaHeight, count, containers, masks, centre, origin, unitMode);
    wxImage image = canvas.ConvertToImage();
    if (image.HasAlpha()) {
        // The result is meant to be opaque, so alpha that the conversion may have added is
        // removed.
        image.ClearAlpha();
    }
    return image;
}

bool renderOnto(wxBitmap& canvas, const CDoubleRect& area, CGraphicContainer* container, bool centre,
                const CDoublePoint& origin, std::int32_t unitMode)
{
    if (!isRenderable(canvas)) {
        return false;
    }
    CGraphicContainer* containers[1] = {container};
    // A null container gives a count of 0, so the array entry is never read; the canvas stays
    // unpainted and the function still returns true.
    paintOnto(canvas, area.x, area.y, area.width, area.height, container ? 1 : 0, containers, nullptr, centre,
              origin, unitMode);
    return true;
}

wxImage renderOverBackground(const wxBitmap& background, const CDoubleRect& area,
                             CGraphicContainer* container, CGraphicDocumentMask* mask, bool centre,
                             const CDoublePoint& origin, std::int32_t unitMode)
{
    CGraphicContainer* containers[1] = {container};
    CGraphicDocumentMask* masks[1] = {mask};
    return renderOverBackground(background, area.x, area.y, area.width, area.height, container ? 1 : 0,
                                containers, masks, centre, origin, unitMode);
}

std::unique_ptr<wxBitmap> renderToBitmap(double width, double height, double x0, double y0, double areaWidth,
                                         double areaHeight, int count, CGraphicContainer* const* containers,
                                         CGraphicDocumentMask* const* masks, bool centre,
                                         const CDoublePoint& origin, std::int32_t unitMode)
{
    const wxImage image = renderToImage(width, height, x0, y0, areaWidth, areaHeight, count, containers,
                                        masks, centre, origin, unitMode);
    // An invalid image becomes a null pointer, which callers must test. The depth of 32 leaves
    // room for the alpha channel.
    return image.IsOk() ? std::make_unique<wxBitmap>(image, 32) : nullptr;
}

wxImage renderToImage(double width, double height, const CDoubleRect& area, CGraphicContainer* container,
                      CGraphicDocumentMask* mask, bool centre, const CDoublePoint& origin,
                      std::int32_t unitMode)
{
    CGraphicContainer* containers[1] = {container};
    CGraphicDocumentMask* masks[1] = {mask};
    return renderToImage(width, height, area.x, area.y, area.width, area.height, container ? 1 : 0,
                         containers, masks, centre, origin, unitMode);
}

std::unique_ptr<wxBitmap> renderToBitmap(double width, double height, const CDoubleRect& area,
                                         CGraphicContainer* container, CGraphicDocumentMask* mask,
                                         bool centre, const CDoublePoint& origin, std::int32_t unitMode)
{
    CGraphicContainer* containers[1] = {container};
    CGraphicDocumentMask* masks[1] = {mask};
    return renderToBitmap(width, height, area.x, area.y, area.width, area.height, container ? 1 : 0,
                          containers, masks, centre, origin, unitMode);
}

std::unique_ptr<wxBitmap> renderToBitmap(double width, double height, CGraphicContainer* container,
                                         CGraphicDocumentMask* mask, bool centre, const CDoublePoint& origin,
                                         std::int32_t unitMode)
{
    // Without an explicit area the container's content box is used, so the whole content is fitted
    // into the bitmap.
    const CDoubleRect area = container ? container->getContentBox() : CDoubleRect();
    return renderToBitmap(width, height, area, container, mask, centre, origin, unitMode);
}

} // namespace graphics
