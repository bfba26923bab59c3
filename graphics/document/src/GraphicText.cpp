/*
 * Keeps formatted text in a rich text buffer and draws it rotated, mirrored and clipped to the
 * element's box. Setting, copying or loading a text replaces the buffer and invalidates it; paint
 * lays it out again when it is dirty or its box has changed, and notes there whether the text is
 * too tall. A null buffer means an element with no text, for which paint can show an outline and
 * an edit caption.
 */
#include "graphics/GraphicText.h"

#include "ElementPainting.h"
#include "graphics/GraphicContainer.h"
#include "graphics/ImagePainter.h"
#include "graphics/SkinManager.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <wx/graphics.h>
#include <wx/richtext/richtextbuffer.h>

#include <cmath>

namespace graphics {

CGraphicText::CGraphicText()
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable);
}

CGraphicText::~CGraphicText() = default;

orvo::P<CGraphicElement> CGraphicText::create()
{
    return orvo::P<CGraphicElement>(new CGraphicText(), orvo::takeOver);
}

// Stores the buffer the skin manager makes from the given one, invalidated as a whole so that the
// next paint lays it out for this element's box.
void CGraphicText::setRichTextBuffer(const wxRichTextBuffer* buffer)
{
    m_richText = CSkinManager::getInstance()->newDefaultRichTextBuffer(buffer);
    m_richText->Invalidate(wxRICHTEXT_ALL);
}

void CGraphicText::setText(const wxString& text, bool bold)
{
    m_richText = CSkinManager::getInstance()->newDefaultRichTextBuffer(nullptr);
    if (bold) {
        // Bold must begin before the insertion, because it changes the default style that newly
        // inserted text takes on.
        m_richText->BeginBold();
    }
    m_richText->InsertTextWithUndo(0, text, nullptr);
    m_richText->Invalidate(wxRICHTEXT_ALL);
}

wxString CGraphicText::getPlainText() const
{
    if (!m_richText) {
        return wxString();
    }
    wxString text = m_richText->GetTextForRange(m_richText->GetOwnRange());
    text.Replace("\n", " ");
    return text;
}

void CGraphicText::setSize(const CDoubleSize& size)
{
    CGraphicElement::setSize(size);
    if (m_richText) {
        // The width decides where lines wrap, so the old layout no longer fits.
        m_richText->Invalidate(wxRICHTEXT_ALL);
    }
}

void CGraphicText::clearContent()
{
    if (m_richText) {
        m_richText.reset();
        setName(wxString());
    }
}

// Copies the base attributes first, then the text. A source of another type or without text leaves
// the present text in place.
void CGraphicText::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    const auto* text = dynamic_cast<const CGraphicText*>(other);
    if (text && text != this && text->m_richText) {
        setRichTextBuffer(text->m_richText.get());
    }
}

orvo::P<CGraphicElement> CGraphicText::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

wxString CGraphicText::getHint() const
{
    if (getOwnHint().empty() && isDoubleClickEditable()) {
        return wxutil::toWxString(
            orvo::localizeText("graphics.CGraphicText.ClickToEditText", "Double click to edit text"));
    }
    return getOwnHint();
}

void CGraphicText::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& target = *context.dc;
    const CDoubleRect i = CTransformMatrix::transformRect(
                              context.matrix, CDoubleRect::fromCenter(getCenter(), getRotatedSize()))
                              .toIntegralBounds();
    if (m_richText) {
        const CDoublePoint f = getDeviceFactors(context);
        // Layout units are element units times the device factors. A 50 by 20 element with factors
        // of 2 gets a 100 by 40 layout; at a context scale of 6 it is drawn at 6 / 2 = 3, giving
        // 300 by 120.
        const wxRect layout(0, 0, int(getSize().width * f.x), int(getSize().height * f.y));
        std::unique_ptr<CEffectDC> dc =
            layout.width >= 1 && layout.height >= 1 ? makeGraphicsEffectDC(target) : nullptr;
        if (dc && dc->GetGraphicsContext()) {
            dc->setFontCaching(true);
            dc->setGreyscale(!isColoured());
            wxGraphicsContext& gc = *dc->GetGraphicsContext();
            double sx = context.matrix.getScaleX() / f.x;
            double sy = context.matrix.getScaleY() / f.y;
            // Mirroring about the vertical axis flips x, so the Y flag negates sx and the X flag
            // sy.
            if (getAttributeFlag(kSwitchMirrorY)) {
                sx = -sx;
            }
            if (getAttributeFlag(kSwitchMirrorX)) {
                sy = -sy;
            }
            const CDoublePoint centre = i.getCenter();
            wxGraphicsMatrix matrix = gc.CreateMatrix();
            matrix.Concat(gc.GetTransform());
            matrix.Translate(centre.x, centre.y);
            matrix.Scale(sx, sy);
            if (std::fabs(getRotation()) > 0.001) {
                matrix.Rotate(degreesToRadians(getRotation()));
            }
            // The call made last acts on the drawn points first: the box is centred on the origin,
            // then rotated, scaled or mirrored, and moved to the element's centre. In another
            // order the text would turn about its corner.
            matrix.Translate(-layout.width * 0.5, -layout.height * 0.5);
            gc.SetTransform(matrix);
            gc.Clip(0, 0, layout.width, layout.height);

            wxRichTextDrawingContext drawing(m_richText.get());
            if (m_richText->IsDirty() || layout != m_layoutRect) {
                m_layoutRect = layout;
                m_richText->Invalidate(wxRICHTEXT_ALL);
                m_richText->SetMargins(0);
                m_richText->Layout(*dc, drawing, layout, layout,
                                   wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
                ++m_layoutCount;
                // The layout height is variable, so the text can grow past the box and be
                // measured. With a factor of 2 and an element 50 high, a text height of 130 gives
                // 65, an overflow.
                m_overflow = int(m_richText->GetCachedSize().GetHeight() / f.y) > getSize().height;
            }
            m_richText->Draw(*dc, drawing, m_richText->GetOwnRange(), wxRichTextSelection(), wxRect(), 0,
                             wxRICHTEXT_DRAW_IGNORE_CACHE);
            gc.ResetClip();
            gc.Flush();
        }
    }

    const CPolygon outline = CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon());
    target.SetBrush(*wxTRANSPARENT_BRUSH);
    // Outline, overflow mark and caption belong to modes 1 and 2; the text above is drawn in any
    // mode.
    if (context.mode != 1 && context.mode != 2) {
        return;
    }
    CPointCollector points;
    outline.collectPoints(points);
    if (!isHighlighted()) {
        target.SetPen(wxPen(CSkinManager::getColour(0), 1, wxPENSTYLE_SOLID));
        // Without highlight, only an element that has no text shows its outline.
        if (!m_richText) {
            target.DrawLines(points.getCount(), points.getWxPoints());
        }
    } else {
        target.SetPen(wxPen(CSkinManager::getColour(1), 1, wxPENSTYLE_SOLID));
        target.DrawLines(points.getCount(), points.getWxPoints());
    }
    if (m_overflow) {
        // The painter is given the rotation itself, so r2 uses the unrotated size, unlike i. The
        // red line marks the bottom edge, where the text was clipped.
        const CDoubleRect r2 =
            CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()))
                .toIntegralBounds();
        CTransformMatrix identity;
        identity.setIdentity();
        CPaintToDC painter(&target, identity, getAttributeFlag(kSwitchMirrorX),
                           getAttributeFlag(kSwitchMirrorY), getRotation(), r2, r2);
        painter.SetPen(wxPen(*wxRED, 2, wxPENSTYLE_SOLID));
        painter.drawLine(r2.x, r2.y + r2.height, r2.x + r2.width, r2.y + r2.height);
    }
    if (!m_richText) {
        drawPlaceholderCaption(
            target,
            wxutil::toWxString(orvo::localizeText("graphics.Text.ClickToEdit", "Double click to edit!")),
            "22x22_ClickText.png", i.toWxRect(), isHighlighted());
    }
}

void CGraphicText::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    if (m_richText && store) {
        store->writeRichText(node, "attachment-richtextbuffer", *m_richText);
    }
}

void CGraphicText::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    // The old text is dropped first, so reading without a store leaves the element empty.
    m_richText.reset();
    if (store) {
        m_richText = store->readRichText(node, "attachment-richtextbuffer");
    }
    if (m_richText) {
        m_richText->Invalidate(wxRICHTEXT_ALL);
    }
}

} // namespace graphics
