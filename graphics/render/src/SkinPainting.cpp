// Measuring and painting of skins: layers, states and the state painter.

#include "graphics/skin/Skin.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/ImagePainter.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

namespace graphics::skin {

namespace {

// A transparent 32-bit bitmap.
std::unique_ptr<wxBitmap> transparentBitmap(int width, int height)
{
    // A size of 0 is raised to 1, since an image needs at least one pixel. Its alpha is then
    // filled with 0, so every pixel starts fully transparent.
    wxImage image(std::max(1, width), std::max(1, height), true);
    image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + std::size_t(image.GetWidth()) * image.GetHeight(), 0);
    return std::make_unique<wxBitmap>(image, 32);
}

// Splits at line breaks, then before the token that would make a line wider
// than the width; tokens end at a space, comma, colon, hyphen, question mark
// or full stop.
wxString wrapText(wxGraphicsContext& gc, const wxString& text, double width)
{
    // Finished lines gather in result, the current one in line, and characters of an unfinished
    // piece in token. If "one two " fits but "one two three" does not, the result is "one two ", a
    // break, and "three".
    wxString result;
    wxString line;
    wxString token;
    const auto fits = [&](const wxString& candidate) {
        double w = 0, h = 0;
        gc.GetTextExtent(candidate, &w, &h);
        return w <= width;
    };
    const auto flushToken = [&] {
        if (token.empty()) {
            return;
        }
        // The test for an empty line lets a token wider than the width stand whole on a line of
        // its own, without an empty line before it.
        if (!line.empty() && !fits(line + token)) {
            result += line + "\n";
            line.clear();
        }
        line += token;
        token.clear();
    };
    for (wxUniChar c : text) {
        if (c == '\n') {
            // The pending token goes first, as it may itself need a new line before this break
            // ends the line.
            flushToken();
            result += line + "\n";
            line.clear();
            continue;
        }
        token += c;
        if (c == ' ' || c == ',' || c == ':' || c == '-' || c == '?' || c == '.') {
            flushToken();
        }
    }
    flushToken();
    return result + line;
}

wxSize resolutionOf(wxDC* dc)
{
    // An effect DC states its own resolution, which is preferred over the PPI of the DC. Without
    // any DC, 96 by 96 is assumed.
    if (const auto* effect = dynamic_cast<IEffectDC*>(dc)) {
        return effect->getResolution();
    }
    return dc ? dc->GetPPI() : wxSize(96, 96);
}

void mergeRepaint(CPaintContext& into, const CPaintContext& from)
{
    // An interval of 0 means that no repaint is asked for. Otherwise the shorter one wins: 100
    // merged with 40 gives 40, and 100 merged with 0 stays 100.
    if (from.refreshInterval > 0 &&
        (into.refreshInterval == 0 || from.refreshInterval < into.refreshInterval)) {
        into.refreshInterval = from.refreshInterval;
    }
}

} // namespace

CDoubleSize CLayer::getSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                     IAnimationSource* animationSource, int width) const
{
    // The offered width is taken as it is, and only the height comes from the content. Text layers
    // override this, because their height depends on the wrapping.
    return CDoubleSize(width, getContentSizeWithMargins(gc, textSource, animationSource).height);
}

// --- Picture layers ---------------------------------------------------------

const wxBitmap& CAnimationLayer::drawable(const wxBitmap& picture)
{
    // Only pictures with a mask need converting; others are returned without a copy.
    if (!picture.GetMask()) {
        return picture;
    }
    auto& cached = m_alphaCache[&picture];
    // The pixel loop below runs on first use of a picture, and later paints take the stored copy.
    // The cache owns that copy, so the returned reference lasts as long as its entry.
    if (!cached) {
        wxImage image = picture.ConvertToImage();
        wxImage result(image.GetWidth(), image.GetHeight(), false);
        std::copy(image.GetData(), image.GetData() + std::size_t(image.GetWidth()) * image.GetHeight() * 3,
                  result.GetData());
        result.InitAlpha();
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                // The mask turns into alpha with two levels: pixels that are masked or have an
                // alpha below 128 become fully transparent, the others fully opaque.
                result.SetAlpha(x, y, image.IsTransparent(x, y, 128) ? 0 : 255);
            }
        }
        cached = std::make_unique<wxBitmap>(result, 32);
    }
    return *cached;
}

void CAnimationLayer::paint(CPaintContext&, TEffectGraphicsContext& gc, const CDoubleRect& rect, ITextSource*,
                            IAnimationSource* animationSource, ICustomLayerPainter*)
{
    const wxBitmap* found = getPicture(animationSource);
    if (!found || !found->IsOk()) {
        return;
    }
    const wxBitmap& picture = drawable(*found);
    const CDoubleRect c = getContentRect(rect);
    const double pw = picture.GetWidth();
    const double ph = picture.GetHeight();
    if (!scalingEnabled) {
        // The alignment factor shares out the free space, with 0 for left, 0.5 for centre and 1
        // for right. A picture 40 wide in a content area at x 10 with width 100 lands at 60 * 0.5
        // + 10 = 40 when centred. Truncating puts it on a whole unit.
        const double x = std::trunc((c.width - pw) * horizontalAlignment + c.x);
        const double y = std::trunc((c.height - ph) * verticalAlignment + c.y);
        gc.DrawBitmap(picture, x, y, pw, ph);
        return;
    }
    CImagePainterContext painter(&gc);
    if (scalingProportional) {
        const CDoubleSize s = CDoubleSize(pw, ph).fitInto(CDoubleSize(c.width, c.height));
        const double x = std::trunc((c.width - s.width) * horizontalAlignment + c.x);
        const double y = std::trunc((c.height - s.height) * verticalAlignment + c.y);
        painter.paint(CDoubleRect(x, y, s.width, s.height), picture, scaleMargins, 1);
    } else {
        // The picture fills the whole content area here, so no space is left over and the
        // alignment factors have no effect.
        painter.paint(c, picture, scaleMargins, 1);
    }
}

// --- Text layers ------------------------------------------------------------

wxColour CTextLayer::drawnColour(const TEffectGraphicsContext& gc, const wxColour& colour)
{
    const wxColour c = colour.IsOk() ? colour : wxColour(0, 0, 0);
    // In mask mode the colour's alpha is drawn as a grey level: alpha 128 becomes (128, 128, 128)
    // and an opaque colour becomes white. Outside mask mode the alpha is dropped and the colour is
    // drawn opaque.
    if (gc.isMaskMode()) {
        return wxColour(c.Alpha(), c.Alpha(), c.Alpha());
    }
    return wxColour(c.Red(), c.Green(), c.Blue(), wxALPHA_OPAQUE);
}

CDoubleSize CTextLayer::getContentSizeWithMargins(TEffectGraphicsContext* gc, ITextSource* textSource,
                                                  IAnimationSource*) const
{
    const CDoubleSize margins = CLayer::getContentSizeWithMargins();
    // Text cannot be measured without a context, so the margins are all that can be reported.
    if (!gc) {
        return margins;
    }
    wxGraphicsContext& context = *gc->getGraphicsContext();
    context.SetFont(font, drawnColour(*gc, colour));
    const wxString text = textSource ? textSource->getText(wxString()) : wxString();
    double w = 0, h = 0;
    context.GetTextExtent(text, &w, &h);
    // Adding 0.5 before floor rounds to the nearest whole number: margins of 12 and a text width
    // of 30.6 give 43.
    return CDoubleSize(std::floor(margins.width + w + 0.5), std::floor(margins.height + h + 0.5));
}

CDoubleSize CTextLayer::getSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                         IAnimationSource* animationSource, int width) const
{
    // A single-line layer does not wrap, so the offered width has no influence on its size.
    if (!multiLineEnabled || !gc) {
        return getContentSizeWithMargins(gc, textSource, animationSource);
    }
    const CDoubleSize margins = CLayer::getContentSizeWithMargins();
    wxGraphicsContext& context = *gc->getGraphicsContext();
    context.SetFont(font, drawnColour(*gc, colour));
    const wxString text = wrapText(context, textSource ? textSource->getText(wxString()) : wxString(), width);
    double w = 0, h = 0;
    context.GetTextExtent(text, &w, &h);
    return CDoubleSize(std::floor(margins.width + w + 0.5), std::floor(margins.height + h + 0.5));
}

void CTextLayer::paint(CPaintContext&, TEffectGraphicsContext& gc, const CDoubleRect& rect,
                       ITextSource* textSource, IAnimationSource*, ICustomLayerPainter*)
{
    if (!textSource) {
        return;
    }
    wxGraphicsContext& context = *gc.getGraphicsContext();
    context.SetFont(font, drawnColour(gc, colour));
    const CDoubleRect c = getContentRect(rect);
    wxString text = textSource->getText(wxString());
    if (multiLineEnabled) {
        // Wrapping comes before measuring, so that the alignment below works with the size of the
        // wrapped block.
        text = wrapText(context, text, std::trunc(c.width));
    }
    double tw = 0, th = 0;
    context.GetTextExtent(text, &tw, &th);
    const double x = std::trunc((c.width - tw) * horizontalAlignment + c.x);
    const double y = std::trunc((c.height - th) * verticalAlignment + c.y);
    // Halo and shadow reach beyond the text, and the clip keeps them inside the content area. The
    // reset at the end of the method belongs to it; without that, layers painted later would be
    // cut off too.
    gc.clip(c.x, c.y, c.width, c.height);
    if (haloEnabled) {
        context.SetFont(font, drawnColour(gc, haloColour));
        // The text is drawn eight times, one unit off in each direction. The centre is left out
        // because the real text covers it at the end.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx != 0 || dy != 0) {
                    context.DrawText(text, x + dx, y + dy);
                }
            }
        }
    }
    // One positive offset is enough for a shadow: (-1, 2) draws one, (0, 0) and (-2, -2) do not.
    if (shadowOffset.x > 0 || shadowOffset.y > 0) {
        context.SetFont(font, drawnColour(gc, shadowColour));
        context.DrawText(text, x + shadowOffset.x, y + shadowOffset.y);
        // The colour is part of the font setting, so it has to be set again after halo or shadow.
        // The text itself comes last and lies on top of both.
        context.SetFont(font, drawnColour(gc, colour));
    } else {
        context.SetFont(font, drawnColour(gc, colour));
    }
    context.DrawText(text, x, y);
    context.SetFont(font, *wxBLACK);
    gc.resetClip();
}

// --- Custom layers ----------------------------------------------------------

void CCustomLayer::paintCustom(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
                               ITextSource* textSource, IAnimationSource* animationSource,
                               ICustomLayerPainter* customPainter)
{
    // Mode 2 marks the layer's place with a red box and its id. A custom painter, if given, still
    // runs afterwards and draws over it.
    if (context.mode == 2) {
        const CDoubleRect c = getContentRect(rect);
        gc.setPen(*wxBLACK_PEN);
        gc.setBrush(*wxRED_BRUSH);
        gc.drawRectangle(c.x, c.y, c.width, c.height);
        gc.getGraphicsContext()->SetFont(*wxNORMAL_FONT, *wxBLACK);
        gc.getGraphicsContext()->DrawText(id, c.x + 2, c.y + 2);
    }
    if (customPainter) {
        customPainter->paintCustomLayer(this, context, gc, rect, textSource, animationSource);
    }
}

void CCustomLayer::paint(CPaintContext& context, TEffectGraphicsContext& gc, const CDoubleRect& rect,
                         ITextSource* textSource, IAnimationSource* animationSource,
                         ICustomLayerPainter* customPainter)
{
    // Without a shape the custom content goes straight to the target. With one, the shape's
    // "normal" state and the custom content are drawn to separate bitmaps, and the shape's alpha
    // then limits where the content shows.
    if (!shape) {
        paintCustom(context, gc, rect, textSource, animationSource, customPainter);
        return;
    }
    const int width = int(std::trunc(rect.width));
    const int height = int(std::trunc(rect.height));
    // The limit is 67108864 pixels, so 10000 by 7000 is refused. The product is taken in 64 bits
    // because large sides would overflow an int before the comparison.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > 8192 * 8192) {
        return;
    }
    // The mask is kept between paints and drawn again only when the size differs, so repainting at
    // the same size does not paint the shape.
    if (!m_mask || m_mask->GetWidth() != width || m_mask->GetHeight() != height) {
        auto bitmap = transparentBitmap(width, height);
        {
            CBitmapGCEffectDC dc(*bitmap);
            orvo::P<TEffectGraphicsContext> maskGc = TEffectGraphicsContext::create(dc);
            CPaintContext derived = context.derive(&dc, context.container);
            // If the shape has no "normal" state, the mask stays fully transparent and nothing of
            // the content will show.
            if (orvo::P<CState> normal = shape->findState("normal")) {
                CStatePainter::create()->paint(normal.get(), derived, *maskGc,
                                               CDoubleRect(0, 0, width, height), nullptr, nullptr, nullptr);
            }
            maskGc->getGraphicsContext()->Flush();
        }
        // The bitmap is read only after the block has ended, when the context has been flushed and
        // the DC has let go of the bitmap.
        m_mask = std::make_unique<wxImage>(bitmap->ConvertToImage());
    }
    auto bitmap = transparentBitmap(width, height);
    {
        CBitmapGCEffectDC dc(*bitmap);
        orvo::P<TEffectGraphicsContext> customGc = TEffectGraphicsContext::create(dc);
        CPaintContext derived = context.derive(&dc, context.container);
        paintCustom(derived, *customGc, CDoubleRect(0, 0, width, height), textSource, animationSource,
                    customPainter);
        // The custom painter may ask for a repaint on the derived context, which ends with this
        // block. Without the merge the caller would not learn of it.
        mergeRepaint(context, derived);
        customGc->getGraphicsContext()->Flush();
    }
    wxImage image = bitmap->ConvertToImage();
    // The loop below reads and writes alpha, which the converted image may lack; InitAlpha then
    // provides it.
    if (!image.HasAlpha()) {
        image.InitAlpha();
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char mask = m_mask->HasAlpha() ? m_mask->GetAlpha(x, y) : 255;
            // The smaller alpha wins. Opaque content under a mask of 100 becomes 100, and content
            // that is transparent stays so wherever the mask is opaque.
            image.SetAlpha(x, y, std::min(image.GetAlpha(x, y), mask));
        }
    }
    gc.DrawBitmap(wxBitmap(image, 32), rect.x, rect.y, width, height);
}

// --- States and skins -------------------------------------------------------

CDoubleSize CState::getSize(TEffectGraphicsContext* gc, ITextSource* textSource,
                            IAnimationSource* animationSource) const
{
    CDoubleSize size(0, 0);
    for (const orvo::P<CLayer>& layer : m_layers) {
        const CDoubleSize s = layer->getContentSizeWithMargins(gc, textSource, animationSource);
        // Layers lie on top of each other, so width and height are each the largest found, not a
        // sum. Layers of 80 by 20 and 50 by 30 need 80 by 30.
        size.width = std::max(size.width, s.width);
        size.height = std::max(size.height, s.height);
    }
    return size;
}

CDoubleSize CState::getSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                     IAnimationSource* animationSource, int width) const
{
    CDoubleSize size(0, 0);
    for (const orvo::P<CLayer>& layer : m_layers) {
        const CDoubleSize s = layer->getSizeForExtent(gc, textSource, animationSource, width);
        size.width = std::max(size.width, s.width);
        size.height = std::max(size.height, s.height);
    }
    return size;
}

CDoubleSize CSkin::getStateSize(TEffectGraphicsContext* gc, ITextSource* textSource,
                                IAnimationSource* animationSource) const
{
    CDoubleSize size(0, 0);
    // All states are measured, not just the one showing, so the result has room for each of them
    // when the state changes.
    for (const orvo::P<CState>& state : m_states) {
        const CDoubleSize s = state->getSize(gc, textSource, animationSource);
        // One unit is added to each state's size, so a largest state of 80 by 30 gives 81 by 31. A
        // skin without states stays at 0 by 0. The variant for a given width adds nothing.
        size.width = std::max(size.width, s.width + 1);
        size.height = std::max(size.height, s.height + 1);
    }
    return size;
}

CDoubleSize CSkin::getStateSizeForExtent(TEffectGraphicsContext* gc, ITextSource* textSource,
                                         IAnimationSource* animationSource, int width) const
{
    CDoubleSize size(0, 0);
    for (const orvo::P<CState>& state : m_states) {
        const CDoubleSize s = state->getSizeForExtent(gc, textSource, animationSource, width);
        size.width = std::max(size.width, s.width);
        size.height = std::max(size.height, s.height);
    }
    return size;
}

CDoubleSize CSkin::measureForWindow(wxWindow*, ITextSource* textSource,
                                    IAnimationSource* animationSource) const
{
    // GTK window DCs are unreliable outside a paint event; a graphics DC on a
    // small bitmap measures text with the same cairo and Pango setup.
    wxBitmap bitmap(1, 1, 32);
    CBitmapGCEffectDC dc(bitmap);
    orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
    return getStateSize(gc.get(), textSource, animationSource);
}

CDoubleSize CSkin::measureForWindowForExtent(wxWindow*, ITextSource* textSource,
                                             IAnimationSource* animationSource, int width) const
{
    // As in measureForWindow, the bitmap serves only to get a context for measuring, so one pixel
    // is enough and the window is not used.
    wxBitmap bitmap(1, 1, 32);
    CBitmapGCEffectDC dc(bitmap);
    orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
    return getStateSizeForExtent(gc.get(), textSource, animationSource, width);
}

// --- The state painter ------------------------------------------------------

orvo::P<CStatePainter> CStatePainter::create()
{
    return orvo::createObject<CStatePainter>();
}

CDoubleRect CStatePainter::deviceRect(const CDoubleRect& layerRect, const wxSize& ppi)
{
    // There are 25.4 mm to the inch, so this is the number of pixels per millimetre. At 96 ppi a
    // layer 50 mm wide becomes 188 pixels after truncation. The origin is 0 because the caller's
    // transform does the placing.
    const double mmX = ppi.x / 25.4;
    const double mmY = ppi.y / 25.4;
    return CDoubleRect(0, 0, std::trunc(layerRect.width * mmX), std::trunc(layerRect.height * mmY));
}

wxSize CStatePainter::offscreenSize(const CDoubleRect& rect, const CDoubleSize& stateSize)
{
    // Millimetres are turned into inches and then into pixels at 300 per inch: 50 mm gives 590. A
    // state that needs more, say 700, raises the size to its own.
    double width = rect.width * 0.0393700787 * 300;
    double height = rect.height * 0.0393700787 * 300;
    width = std::max(width, stateSize.width);
    height = std::max(height, stateSize.height);
    return wxSize(int(std::trunc(width)), int(std::trunc(height)));
}

void CStatePainter::paintElement(CLayer* layer, CPaintContext& context, TEffectGraphicsContext& gc,
                                 const CDoubleRect& target, const CDoubleRect& layerRect,
                                 ITextSource* textSource, IAnimationSource* animationSource,
                                 ICustomLayerPainter* customPainter)
{
    // The offscreen pass in paint sets offscreen to 1, so its layers are painted directly into the
    // bitmap's rectangle. The transform is meant for painting on the target itself.
    if (layer->wantsTransformedPainting() && context.offscreen == 0) {
        paintElementTransformed(layer, context, gc, target, layerRect, textSource, animationSource,
                                customPainter);
    } else {
        layer->paint(context, gc, target, textSource, animationSource, customPainter);
    }
}

void CStatePainter::paintElementTransformed(CLayer* layer, CPaintContext& context, TEffectGraphicsContext& gc,
                                            const CDoubleRect& target, const CDoubleRect& layerRect,
                                            ITextSource* textSource, IAnimationSource* animationSource,
                                            ICustomLayerPainter* customPainter)
{
    gc.pushState();
    const wxSize ppi = resolutionOf(context.dc);
    // The factor compares the matrix scale with the device's own pixels per millimetre. It is 1
    // when they agree and 2 when the view is enlarged to twice that, so the layer is laid out at
    // its natural size and then scaled as a whole.
    const double kx = context.matrix.getScaleX() / (ppi.x / 25.4);
    const double ky = context.matrix.getScaleY() / (ppi.y / 25.4);
    const CDoubleRect d = deviceRect(layerRect, ppi);
    // Cairo antialiases text by default: nothing to switch on here.
    wxGraphicsMatrix m = gc.createMatrix(1, 0, 0, 1, 0, 0);
    const wxGraphicsMatrix current = gc.getTransform();
    // The steps act on a point from the last to the first: it is shifted so that the middle of d
    // is at 0, scaled, moved to the target's centre, and then taken through the transform already
    // in force. With another order the layer would not stay centred while scaling.
    m.Concat(current);
    const CDoublePoint centre = target.getCenter();
    m.Translate(centre.x, centre.y);
    m.Scale(kx, ky);
    m.Translate(-d.width / 2, -d.height / 2);
    gc.setTransform(m);
    layer->paint(context, gc, d, textSource, animationSource, customPainter);
    // Restores the state pushed at the start, so the next layer does not inherit this transform.
    gc.popState();
}

void CStatePainter::paintLayers(CState* state, std::int32_t kinds, CPaintContext& context,
                                TEffectGraphicsContext& gc, const CDoubleRect& target,
                                const CDoubleRect& layerRect, ITextSource* textSource,
                                IAnimationSource* animationSource, ICustomLayerPainter* customPainter)
{
    for (std::size_t i = 0; i < state->getLayerCount(); ++i) {
        orvo::P<CLayer> layer = state->getLayer(i);
        // The argument kinds is a bit set, and a layer takes part when it shares a bit with it.
        // That lets paint go over the same list twice with different kinds and keep the order
        // within each pass.
        if (layer->getKind() & kinds) {
            paintElement(layer.get(), context, gc, target, layerRect, textSource, animationSource,
                         customPainter);
        }
    }
}

void CStatePainter::paint(CState* state, CPaintContext& context, TEffectGraphicsContext& gc,
                          const CDoubleRect& rect, ITextSource* textSource, IAnimationSource* animationSource,
                          ICustomLayerPainter* customPainter)
{
    if (!state) {
        return;
    }
    const CDoubleRect transformed = CTransformMatrix::transformRect(context.matrix, rect);
    // A direct context gets its layers in one pass without a bitmap in between. The derived
    // context below is direct as well, so states painted through it do not open another bitmap of
    // their own.
    if (context.direct) {
        paintLayers(state, 255, context, gc, transformed, rect, textSource, animationSource, customPainter);
        return;
    }
    // The target is put on whole pixels, with the size rounded down and one added: x 10.6 and
    // width 20.3 become 10 and 21.
    const CDoubleRect d(std::floor(transformed.x), std::floor(transformed.y),
                        std::floor(transformed.width) + 1, std::floor(transformed.height) + 1);
    // The natural size sets a lower limit for the bitmap, so a small rectangle still gets enough
    // pixels for the largest layer.
    const CDoubleSize natural = state->getSize(&gc, textSource, animationSource);
    const wxSize size = offscreenSize(rect, natural);
    // A hostile zoom or size must not ask for a huge bitmap.
    if (size.x <= 0 || size.y <= 0 || std::int64_t(size.x) * size.y > 8192 * 8192) {
        return;
    }
    m_bitmap = transparentBitmap(size.x, size.y);
    {
        CBitmapGCEffectDC dc(*m_bitmap);
        if (const auto* source = dynamic_cast<IEffectDC*>(context.dc)) {
            // Mask mode belongs to the DC, so it has to be carried over for the bitmap's layers to
            // be drawn in the same mode as the target.
            dc.setMaskMode(source->isMaskMode());
        }
        orvo::P<TEffectGraphicsContext> offscreen = TEffectGraphicsContext::create(dc);
        CPaintContext derived = context.derive(&dc, context.container);
        derived.direct = true;
        derived.offscreen = 1;
        // The value 253 is 255 without the bit of value 2, so layers having only that bit are left
        // out of the bitmap.
        paintLayers(state, 253, derived, *offscreen, CDoubleRect(0, 0, size.x, size.y), rect, textSource,
                    animationSource, customPainter);
        // The derived context ends with this block, so repaint requests made by its layers are
        // passed on here.
        mergeRepaint(context, derived);
        offscreen->getGraphicsContext()->Flush();
    }
    // The bitmap is stretched or shrunk to the target rectangle. It has to come after the block
    // above, which flushes the drawing and releases the bitmap.
    gc.DrawBitmap(*m_bitmap, d.x, d.y, d.width, d.height);
    // Text goes directly onto the target after the bitmap, so it is not resampled with it. It
    // therefore lies above the layers in the bitmap, whatever their order in the state.
    paintLayers(state, CLayer::kKindText, context, gc, d, rect, textSource, animationSource, customPainter);
}

} // namespace graphics::skin
