/*
 * Paints a fading reflection of a document. The strip just above the element is painted into a
 * transparent bitmap, flipped top to bottom, faded through its alpha and drawn inside the
 * element's bounds. copyFrom() takes over the other mirror's document, while clone() then gives
 * the copy a document of its own.
 */
#include "graphics/GraphicMirror.h"

#include "graphics/EffectDC.h"
#include "graphics/SkinManager.h"
#include "graphics/XmlValues.h"

#include <wx/image.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstring>

namespace graphics {

CGraphicMirror::CGraphicMirror()
{
    orFlags(kFlagSelectable);
}

CGraphicMirror::~CGraphicMirror() = default;

orvo::P<CGraphicElement> CGraphicMirror::create()
{
    return orvo::P<CGraphicElement>(new CGraphicMirror(), orvo::takeOver);
}

void CGraphicMirror::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    const CDoubleRect r = CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon()).getBounds();
    const int w = int(r.width);
    const int h = int(r.height);
    // An empty or oversized area skips the reflection, but the frame below is still drawn. The
    // lower limit also keeps the fade step from dividing by zero.
    if (m_document && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide) {
        wxImage blank(w, h);
        blank.InitAlpha();
        std::memset(blank.GetAlpha(), 0, std::size_t(w) * std::size_t(h));
        wxBitmap bitmap(blank, 32);
        {
            CMemoryEffectDC dc(bitmap);
            CPaintContext derived = context.derive(&dc, m_document.get());
            CMatrixStack stack;
            // Moves the strip of the mirror's own height above its top edge into the bitmap. With
            // r.y = 300 and a height of 100, y = 200 lands on 0 and y = 300 on 100. After the
            // flip, what touches the mirror's edge is in the top row.
            stack.push(CTransformMatrix::translation(-r.x, -r.y + r.height));
            stack.push(context.matrix);
            derived.matrix = stack.getMatrix();
            // Every element, whatever its visibility flag.
            orvo::P<CGraphicDocument> document = m_document;
            for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
                document->getElementUnchecked(i)->paint(derived);
            }
            // The bitmap must be released from the DC before it can be converted.
            dc.getWrappedDC().SelectObject(wxNullBitmap);
        }
        wxImage image = bitmap.ConvertToImage().Mirror(false);
        // GetAlpha() gives no buffer for an image without alpha, and the loop below writes to it.
        if (!image.HasAlpha()) {
            image.InitAlpha();
        }
        unsigned char* alpha = image.GetAlpha();
        double level = 100.0;
        const double step = 100.0 / image.GetHeight();
        for (int row = 0; row < image.GetHeight(); ++row) {
            // The limit falls evenly from 100 of 255. At a height of 200 the step is 0.5: row 0
            // gets 100, row 1 gets 99 and row 100 gets 50. Taking the minimum only lowers alpha,
            // so transparent pixels stay transparent.
            const auto limit = static_cast<unsigned char>(int(level));
            unsigned char* line = alpha + std::size_t(row) * std::size_t(image.GetWidth());
            for (int col = 0; col < image.GetWidth(); ++col) {
                line[col] = std::min(line[col], limit);
            }
            level = level - step > 0 ? level - step : 0;
        }
        context.dc->DrawBitmap(wxBitmap(image), int(r.x), int(r.y), false);
    }
    if (context.mode == 1 || context.mode == 2) {
        context.dc->SetBrush(*wxTRANSPARENT_BRUSH);
        context.dc->SetPen(wxPen(CSkinManager::getColour(0), 1, wxPENSTYLE_DOT));
        context.dc->DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
    }
}

void CGraphicMirror::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* mirror = dynamic_cast<const CGraphicMirror*>(other)) {
        setDocument(mirror->getDocument());
    }
}

orvo::P<CGraphicElement> CGraphicMirror::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    if (m_document) {
        orvo::P<CGraphicDocument> own = CGraphicDocument::create();
        // Only the container part is assigned to the new document, which then replaces the one set
        // by copyFrom(). The cast below holds because create() makes a CGraphicMirror.
        static_cast<CGraphicContainer&>(*own) = *m_document;
        static_cast<CGraphicMirror&>(*copy).setDocument(own);
    }
    return copy;
}

void CGraphicMirror::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    if (m_document) {
        m_document->writeXml(newXmlChild(node, "graphic-document"), store);
    }
}

void CGraphicMirror::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    // Without this child the element keeps the document it has.
    if (wxXmlNode* child = findXmlChild(node, "graphic-document")) {
        orvo::P<CGraphicDocument> document = CGraphicDocument::create();
        m_document = document;
        document->readXml(child, store);
    }
}

} // namespace graphics
