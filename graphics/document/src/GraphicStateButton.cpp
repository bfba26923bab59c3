/*
 * Draws a push button with a centred caption and keeps its label and hint as XML attributes.
 * Position, flags and highlight state come from the base element, and paint() reads them on each
 * call to choose the colours. Copies go through clone(), which builds a default button and lets
 * copyFrom() overwrite it.
 */
#include "graphics/GraphicStateButton.h"

#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"

#include <wx/dc.h>

namespace graphics {

CGraphicStateButton::CGraphicStateButton() : m_label("StateButton")
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable | kFlagBit9 | kFlagBit10);
    m_size = CDoubleSize(60, 20);
}

CGraphicStateButton::~CGraphicStateButton() = default;

orvo::P<CGraphicElement> CGraphicStateButton::create()
{
    return orvo::P<CGraphicElement>(new CGraphicStateButton(), orvo::takeOver);
}

// The angle is dropped; paint() draws an axis-aligned rectangle and adds no rotation of its own.
void CGraphicStateButton::setRotation(double) {}

void CGraphicStateButton::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& dc = *context.dc;
    const CDoubleRect r =
        CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()))
            .toIntegralBounds();
    const bool editing = context.mode == 1 || context.mode == 2;
    const bool pressed = (getFlags() & kFlagPressed) != 0;
    const bool highlighted = isHighlighted();
    wxColour fill(200, 200, 200);
    wxColour ink = *wxBLACK;
    // Modes 1 and 2 keep the button grey with black ink. Otherwise highlight alone gives red,
    // press alone green and both together blue, with white ink.
    if (!editing && (pressed || highlighted)) {
        ink = wxColour(255, 255, 255);
        fill = pressed ? (highlighted ? wxColour(0, 0, 255) : wxColour(0, 255, 0)) : wxColour(255, 0, 0);
    }
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetTextForeground(ink);
    dc.SetPen(wxPen(ink, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(int(r.x), int(r.y), int(r.width), int(r.height), 5.0);
    if (!m_label.empty()) {
        dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(m_label, &w, &h);
        // Half the text extent is taken off the centre: with r.x 10, width 60 and a label 30 wide,
        // the text starts at 10 + 30 - 15 = 25.
        dc.DrawText(m_label, int(r.x + r.width * 0.5 - w / 2), int(r.y + r.height * 0.5 - h / 2));
    }
}

orvo::P<CGraphicElement> CGraphicStateButton::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

void CGraphicStateButton::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    // Another element type fails this cast and passes on just the base part; label and hint stay
    // as they were.
    if (const auto* button = dynamic_cast<const CGraphicStateButton*>(other)) {
        m_label = button->m_label;
        m_buttonHint = button->m_buttonHint;
    }
}

void CGraphicStateButton::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    setXmlAttribute(node, "label", m_label);
    setXmlAttribute(node, "hint", m_buttonHint);
}

void CGraphicStateButton::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    getXmlAttribute(node, "label", m_label);
    getXmlAttribute(node, "hint", m_buttonHint);
}

} // namespace graphics
