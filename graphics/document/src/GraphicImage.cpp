/*
 * Draws a bitmap as a graphic element, scaled, mirrored, turned or greyed, and keeps the costly
 * results between paints. paint() picks a route by margins, rotation and mirroring; rendering()
 * supplies an unturned picture of the wanted pixel size from m_renderCache, and drawRotated()
 * places it through a graphics context. Cached pictures must match the bitmap and the settings
 * they were made with, so setBitmap(), setAttributeFlag() and setColoured() call dropRenderings().
 * A turn only moves the renderings to m_unturnedRenderings, from where rendering() takes them
 * back.
 */
#include "graphics/GraphicImage.h"

#include "ElementPainting.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/ImagePainter.h"
#include "graphics/SkinManager.h"
#include "graphics/TurnedPicture.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <wx/image.h>
#include <wx/xml/xml.h>

#include <cmath>

namespace graphics {

CGraphicImage::CGraphicImage()
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable);
}

CGraphicImage::CGraphicImage(const CDoubleRect& rect, const wxBitmap& bitmap) : CGraphicImage()
{
    m_bitmap = std::make_unique<wxBitmap>(bitmap);
    setSize(rect.getSize());
    setCenter(rect.getCenter());
}

CGraphicImage::~CGraphicImage()
{
    m_bitmap.reset();
    m_renderCache.clear();
    dropTurnedPictures();
}

orvo::P<CGraphicElement> CGraphicImage::create()
{
    return orvo::P<CGraphicElement>(new CGraphicImage(), orvo::takeOver);
}

// Renderings set aside by setRotation() have to go too, or rendering() could take back a picture
// of the former bitmap whose size happens to match.
void CGraphicImage::dropRenderings()
{
    m_renderCache.clear();
    dropTurnedPictures();
    m_unturnedRenderings.clear();
    dropAlphaMask();
}

void CGraphicImage::dropTurnedPictures()
{
    for (CTurnedPicture& turned : m_turnedPictures) {
        turned.clear();
    }
}

void CGraphicImage::setBitmap(const wxBitmap& bitmap)
{
    m_bitmap = std::make_unique<wxBitmap>(bitmap);
    // The old source belongs to the former bitmap. A caller that has a matching source sets it
    // after this call, as copyFrom() does.
    m_source.clear();
    dropRenderings();
}

void CGraphicImage::fitToImage()
{
    if (m_bitmap && m_bitmap->IsOk()) {
        CGraphicBase::setSize(fitSize(getSize(), CDoubleSize(m_bitmap->GetWidth(), m_bitmap->GetHeight())));
    }
}

void CGraphicImage::setRotation(double degrees)
{
    CGraphicElement::setRotation(degrees);
    // Renderings are unturned: a turn leaves them as they were, so they wait
    // to be taken back instead of being made again (a rotate drag turns the
    // element at every step).
    m_unturnedRenderings.takeFrom(m_renderCache);
    dropAlphaMask();
}

// The index is not looked at: setting any flag, even to the value it already has, discards the
// renderings.
void CGraphicImage::setAttributeFlag(int index, bool value)
{
    CGraphicElement::setAttributeFlag(index, value);
    dropRenderings();
}

void CGraphicImage::setColoured(bool on)
{
    // Grey conversion is baked into the cached pictures, so they cannot serve the other setting.
    CGraphicElement::setColoured(on);
    dropRenderings();
}

void CGraphicImage::clearContent()
{
    m_bitmap.reset();
    m_source.clear();
    m_fileName.Clear();
    dropTurnedPictures();
}

void CGraphicImage::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    const auto* image = dynamic_cast<const CGraphicImage*>(other);
    // An element of another type passes on only its base part, and copying from itself changes
    // nothing here.
    if (!image || image == this) {
        return;
    }
    if (image->m_bitmap) {
        setBitmap(*image->m_bitmap);
        // setBitmap() clears m_source, so the source has to follow it.
        m_source = image->m_source;
    }
    m_fileName = image->m_fileName;
    m_scaleMargins = image->m_scaleMargins;
    m_noScale = image->m_noScale;
}

orvo::P<CGraphicElement> CGraphicImage::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

wxString CGraphicImage::getHint() const
{
    // An element's own hint wins. One that cannot be edited by double click returns it even when
    // empty, since the texts below invite to load or describe the image.
    if (!getOwnHint().empty() || !isDoubleClickEditable()) {
        return getOwnHint();
    }
    if (!m_bitmap) {
        return wxutil::toWxString(orvo::localizeText("graphics.CGraphicImage.DoubleClickToLoadImage",
                                                     "Double click to load an image"));
    }
    wxString text = wxutil::toWxString(
        orvo::localizeText("graphics.CGraphicImage.ImageFormat",
                           "%IMAGENAME% bounds: %CENTERX%,%CENTERY% (%WIDTH% x %HEIGHT%)"));
    replacePlaceholder(text, "IMAGENAME", getDisplayName());
    replacePlaceholder(text, "CENTERX", formatLength(getCenter().x, true, 0, 2));
    replacePlaceholder(text, "CENTERY", formatLength(getCenter().y, true, 0, 2));
    replacePlaceholder(text, "WIDTH", formatLength(getSize().width, true, 0, 2));
    replacePlaceholder(text, "HEIGHT", formatLength(getSize().height, true, 0, 2));
    return text;
}

// Returns an unturned picture of width x height pixels, kept in one slot per container and
// quality. The reference points into that slot and holds only until the slot is refilled or
// emptied. The caller must have checked that m_bitmap exists and both sides are at least 1, as
// paint() does through drawable.
const wxBitmap& CGraphicImage::rendering(const CPaintContext& context, int width, int height,
                                         bool withMargins)
{
    std::unique_ptr<wxBitmap>& slot = m_renderCache.slot(context.container, context.quality);
    if (!slot) {
        slot = m_unturnedRenderings.take(context.container, context.quality);
    }
    // A slot holding 200 x 100 serves that size again, while a request for 201 x 100 replaces it.
    // Grey needs no comparison, because its setter empties the caches.
    if (slot && slot->GetWidth() == width && slot->GetHeight() == height) {
        return *slot;
    }
    wxImage image;
    if (withMargins) {
        wxImage blank(width, height);
        blank.InitAlpha();
        // InitAlpha() starts out opaque, so the alpha is zeroed; otherwise parts the painter
        // leaves free would show as black.
        std::fill_n(blank.GetAlpha(), std::size_t(width) * std::size_t(height), 0);
        wxBitmap canvas(blank, 32);
        {
            // The block ends the painter, the context and the DC before the canvas is read, so
            // that no drawing is pending and the bitmap is released.
            CBitmapGCEffectDC dc(canvas);
            dc.setFontCaching(true);
            orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
            CImagePainterContext painter(gc.get());
            painter.paint(CDoubleRect(0, 0, width, height), *m_bitmap, m_scaleMargins, context.zoom);
            gc->getGraphicsContext()->Flush();
        }
        image = canvas.ConvertToImage();
    } else {
        image = m_bitmap->ConvertToImage();
    }
    // The plain bitmap still has its own size at this point and is scaled here.
    if (image.GetWidth() != width || image.GetHeight() != height) {
        image.Rescale(width, height, wxIMAGE_QUALITY_NORMAL);
    }
    if (!isColoured()) {
        // The weights add up to 1, so white stays 255, while pure red becomes about 76 (0.299 *
        // 255).
        image = image.ConvertToGreyscale(0.299, 0.587, 0.114);
    }
    slot = std::make_unique<wxBitmap>(image);
    return *slot;
}

// Draws the bitmap into target, mirrored and turned about the centre of pivot. Target itself stays
// unturned, as the matrix does the turning. The paint context's graphics context is used if it has
// the right type; otherwise one is made for this call.
void CGraphicImage::drawRotated(CPaintContext& context, const wxBitmap& bitmap, const CDoubleRect& pivot,
                                const CDoubleRect& target)
{
    // Declared before own so that it is destroyed after it: the context draws on this DC.
    std::unique_ptr<CEffectDC> dc;
    orvo::P<TEffectGraphicsContext> own;
    auto* gc = dynamic_cast<TEffectGraphicsContext*>(context.graphicsContext.get());
    if (!gc) {
        dc = makeGraphicsEffectDC(*context.dc);
        if (!dc) {
            return;
        }
        dc->setFontCaching(true);
        own = TEffectGraphicsContext::create(*dc);
        gc = own.get();
    }
    wxGraphicsContext& native = *gc->getGraphicsContext();
    gc->pushState();
    const CDoublePoint centre = pivot.getCenter();
    wxGraphicsMatrix matrix = native.CreateMatrix();
    matrix.Concat(native.GetTransform());
    // The step added last acts first on a point: the centre moves to the origin, then come
    // mirroring, turning, the move back and the transform already in force. Without the two moves
    // the picture would swing around the origin.
    matrix.Translate(centre.x, centre.y);
    if (std::fabs(getRotation()) > 0.001) {
        matrix.Rotate(degreesToRadians(getRotation()));
    }
    // The Y switch flips left and right and the X switch top and bottom, the same pairing as the
    // image flips in paint().
    matrix.Scale(getAttributeFlag(kSwitchMirrorY) ? -1 : 1, getAttributeFlag(kSwitchMirrorX) ? -1 : 1);
    matrix.Translate(-centre.x, -centre.y);
    native.SetTransform(matrix);
    if (gc->isMaskMode()) {
        gc->DrawBitmap(bitmap, target.x, target.y, target.width, target.height);
    } else {
        // Each quality has its own turned picture, so paints of differing quality do not displace
        // each other's.
        m_turnedPictures[context.quality ? 1 : 0].draw(native, bitmap, target.x, target.y, target.width,
                                                       target.height);
    }
    gc->popState();
    native.Flush();
}

void CGraphicImage::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& dc = *context.dc;
    // r is the upright rectangle that the picture fills before turning, whereas b below bounds the
    // turned outline.
    const CDoubleRect r =
        CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()));
    const CPolygon outline = CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon());
    const CDoubleRect b = outline.getBounds();
    const int w = int(r.width);
    const int h = int(r.height);
    // Under one pixel (or mirrored into a negative extent) nothing is drawn.
    const bool drawable = m_bitmap && m_bitmap->IsOk() && w >= 1 && h >= 1;

    if (drawable && m_noScale && m_scaleMargins.isEmpty() && context.unitMode == 1) {
        dc.DrawBitmap(*m_bitmap, int(b.x), int(b.y), true);
    } else if (drawable && m_scaleMargins.isEmpty()) {
        const wxBitmap& shown = rendering(context, w, h, false);
        if (getRotation() == 0) {
            const bool flipV = getAttributeFlag(kSwitchMirrorX);
            const bool flipH = getAttributeFlag(kSwitchMirrorY);
            if (flipV || flipH) {
                // Mirroring works on a copy. The cached picture must stay unmirrored, because
                // drawRotated() mirrors through its matrix and would otherwise flip it back.
                wxImage image = shown.ConvertToImage();
                if (flipV) {
                    image = image.Mirror(false);
                }
                if (flipH) {
                    image = image.Mirror(true);
                }
                dc.DrawBitmap(wxBitmap(image), int(r.x), int(r.y), true);
            } else {
                dc.DrawBitmap(shown, int(r.x), int(r.y), true);
            }
        } else {
            drawRotated(context, shown, r, r);
        }
    } else if (drawable) {
        // A bitmap smaller than r in both directions is stretched by the graphics context, with no
        // rendering made. A 100 x 50 bitmap takes this route for 200 x 80, but not for 200 x 40.
        if (m_bitmap->GetWidth() < r.width && m_bitmap->GetHeight() < r.height) {
            drawRotated(context, *m_bitmap, b, r);
        } else if (getRotation() == 0 && !getAttributeFlag(kSwitchMirrorX) &&
                   !getAttributeFlag(kSwitchMirrorY)) {
            // Unturned the rotated drawing is a plain copy: no graphics
            // context is needed (title pages repaint on every frame).
            dc.DrawBitmap(rendering(context, w, h, true), int(r.x), int(r.y), true);
        } else {
            drawRotated(context, rendering(context, w, h, true), b, r);
        }
    }

    // DrawRectangle() fills with the current brush, so without this the margin frame below would
    // cover the picture.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (context.mode != 1 && context.mode != 2) {
        return;
    }
    CPointCollector points;
    outline.collectPoints(points);
    if (!isHighlighted()) {
        dc.SetPen(wxPen(CSkinManager::getColour(0), 1, wxPENSTYLE_SOLID));
        if (!m_bitmap) {
            dc.DrawLines(points.getCount(), points.getWxPoints());
        }
    } else if (isSelectable() && !m_bitmap) {
        dc.SetPen(wxPen(CSkinManager::getColour(1), 1, wxPENSTYLE_SOLID));
        dc.DrawLines(points.getCount(), points.getWxPoints());
    }
    if (!m_bitmap) {
        drawPlaceholderCaption(dc,
                               wxutil::toWxString(orvo::localizeText("graphics.Image.ClickMe", "Click me!")),
                               "22x22_ClickImage.png", b.toWxRect(), isHighlighted());
    } else if (context.mode == 2 && !m_scaleMargins.isEmpty()) {
        dc.SetPen(wxPen(CSkinManager::getColour(0), 1, wxPENSTYLE_DOT));
        // With bounds 200 wide and margins of 10 left and 20 right, the frame starts 10 in and is
        // 170 wide.
        dc.DrawRectangle(int(b.x + m_scaleMargins.left), int(b.y + m_scaleMargins.top),
                         int(b.width - m_scaleMargins.left - m_scaleMargins.right),
                         int(b.height - m_scaleMargins.top - m_scaleMargins.bottom));
    }
}

void CGraphicImage::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    writeXmlMargins(node, "scale-margins", m_scaleMargins);
    if (m_noScale) {
        writeXmlBool(node, "noscale", true);
    }
    if (m_fileName.IsOk()) {
        setXmlAttribute(node, "filename", m_fileName.GetFullPath());
    }
    if (m_bitmap && store) {
        store->writeBitmap(node, "attachment-bitmap", *m_bitmap, m_fileName, &m_source);
    }
}

void CGraphicImage::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    readXmlMargins(node, "scale-margins", m_scaleMargins);
    // writeXml() leaves the attribute out when the switch is off, so it must be reset before
    // reading.
    m_noScale = false;
    readXmlBool(node, "noscale", m_noScale);
    wxString path;
    if (getXmlAttribute(node, "filename", path) && !path.empty()) {
        m_fileName.Assign(path);
    }
    std::unique_ptr<wxBitmap> bitmap;
    CPictureSource source;
    if (store) {
        bitmap = store->readImageReference(node, "attachment-bitmap", m_fileName, &source);
    }
    // Without a store, or when it delivers nothing, the element ends up with no bitmap and an
    // empty source, whatever it held before. The assignment bypasses setBitmap(), hence the
    // explicit dropRenderings() below.
    m_bitmap = std::move(bitmap);
    m_source = m_bitmap ? std::move(source) : CPictureSource();
    dropRenderings();
}

} // namespace graphics
