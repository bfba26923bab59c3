/*
 * Draws one line of settings, a text with font and colour, into the element's box. paint() shrinks
 * the font until the text fits and then centres it; copying and XML carry the same three values on
 * top of the base attributes.
 */
#include "graphics/GraphicLabel.h"

#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace graphics {

namespace {
// The loop in paint() stops at exactly this size; a font that is already this small or smaller is
// left as it is.
constexpr int kSmallestPointSize = 4;
} // namespace

CGraphicLabel::CGraphicLabel() : m_font(*wxNORMAL_FONT), m_colour(*wxBLACK)
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable);
}

CGraphicLabel::~CGraphicLabel() = default;

orvo::P<CGraphicElement> CGraphicLabel::create()
{
    return orvo::P<CGraphicElement>(new CGraphicLabel(), orvo::takeOver);
}

void CGraphicLabel::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& dc = *context.dc;
    const CDoubleRect box = CTransformMatrix::transformRect(
                                context.matrix, CDoubleRect::fromCenter(getCenter(), getRotatedSize()))
                                .toIntegralBounds();
    dc.SetFont(m_font);
    dc.SetTextForeground(m_colour);
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent(m_text, &w, &h);
    // Width and height must both fit. If a text measures 120, 110 and 100 at 12, 11 and 10 points,
    // a box 100 wide stops the loop at 10, since an equal size counts as fitting. The loop works
    // on m_font itself, so the next paint starts from the size found here.
    while ((w > box.width || h > box.height) && m_font.GetPointSize() > kSmallestPointSize) {
        m_font.SetPointSize(m_font.GetPointSize() - 1);
        // The DC measures with the font selected into it, so each new size has to be set before
        // measuring.
        dc.SetFont(m_font);
        dc.GetTextExtent(m_text, &w, &h);
    }
    int x = int(box.x);
    int y = int(box.y);
    // A text still too large at the smallest size starts at the top left corner, which keeps its
    // beginning in view. A fitting text 60 wide in a box of 100 starts 20 in.
    if (w <= box.width && h <= box.height) {
        x = int(box.x + box.width / 2 - w / 2);
        y = int(box.y + box.height / 2 - h / 2);
    }
    dc.DrawText(m_text, x, y);
}

orvo::P<CGraphicElement> CGraphicLabel::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

void CGraphicLabel::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* label = dynamic_cast<const CGraphicLabel*>(other)) {
        m_text = label->m_text;
        m_font = label->m_font;
        m_colour = label->m_colour;
    }
}

void CGraphicLabel::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    setXmlAttribute(node, "text", m_text);
    writeXmlFont(node, "font", m_font);
    writeXmlColour(node, "color", m_colour);
}

void CGraphicLabel::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    getXmlAttribute(node, "text", m_text);
    readXmlFont(node, "font", m_font);
    readXmlColour(node, "color", m_colour);
}

} // namespace graphics
