/*
 * Draws a button element in the look of a skin and stores it as XML. Painting first picks a skin
 * state from the paint mode and the element's flags, then hands it to the state painter, with the
 * button itself supplying text and picture. When there is no skin, no matching state or no
 * suitable drawing target, a plain labelled box is drawn instead. The skin is shared between
 * copies of a button, while the picture is held by each button separately. A small factory creates
 * such buttons by type name.
 */
#include "graphics/skin/SkinButton.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <typeinfo>

namespace graphics::skin {

CGraphicSkinButton::CGraphicSkinButton() : m_painter(CStatePainter::create()) {}

// Delegating to the default constructor makes sure that m_painter is set here too.
CGraphicSkinButton::CGraphicSkinButton(const orvo::P<CSkin>& skin) : CGraphicSkinButton()
{
    m_skin = skin;
    m_label = "SkinButton";
    setSize(200, 40);
    setTopLeft(CDoublePoint(0, 0));
}

CGraphicSkinButton::~CGraphicSkinButton() = default;

orvo::P<CGraphicSkinButton> CGraphicSkinButton::create()
{
    return orvo::createObject<CGraphicSkinButton>();
}

orvo::P<CGraphicSkinButton> CGraphicSkinButton::create(const orvo::P<CSkin>& skin)
{
    return orvo::createObject<CGraphicSkinButton>(skin);
}

void CGraphicSkinButton::setBitmap(const wxBitmap& bitmap)
{
    // An invalid bitmap clears the picture, so a stored picture was valid when it was set.
    m_picture = bitmap.IsOk() ? std::make_unique<wxBitmap>(bitmap) : nullptr;
}

orvo::P<CState> CGraphicSkinButton::getStateSkin(std::int32_t paintMode) const
{
    if (!m_skin) {
        return nullptr;
    }
    // A state name set on the button overrides paint mode and flags.
    if (!m_stateName.empty()) {
        return m_skin->findState(m_stateName);
    }
    wxString name = "normal";
    // The pressed flag counts only in mode 6 and while highlighted: a pressed button without
    // highlight still shows "normal".
    if (paintMode == 6 && isHighlighted()) {
        name = (getFlags() & kFlagPressed) ? "down" : "hover";
    }
    return m_skin->findState(name);
}

orvo::P<CGraphicElement> CGraphicSkinButton::clone() const
{
    auto copy = create();
    copy->copyFrom(this);
    return copy;
}

void CGraphicSkinButton::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* button = dynamic_cast<const CGraphicSkinButton*>(other)) {
        m_label = button->m_label;
        m_skin = button->m_skin;
        m_picture = button->m_picture ? std::make_unique<wxBitmap>(*button->m_picture) : nullptr;
    }
}

void CGraphicSkinButton::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    setXmlAttribute(node, "label", m_label);
    setXmlAttribute(node, "hint", CGraphicElement::getHint());
    if (m_skin) {
        store->writeResource(newXmlChild(node, "skin"), m_skin->getTypeName(), m_skin.get());
    }
    if (m_picture) {
        store->writeBitmap(node, "attachment-bitmap", *m_picture, wxFileName(), nullptr);
    }
}

void CGraphicSkinButton::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    getXmlAttribute(node, "label", m_label);
    wxString hint;
    if (getXmlAttribute(node, "hint", hint)) {
        setHint(hint);
    }
    if (wxXmlNode* child = findXmlChild(node, "skin")) {
        const wxString type = store->getTypeName(child);
        orvo::P<CSkin> fresh = createSkin(type);
        // The old skin goes before the new one is known, so an unknown type leaves the button
        // without a skin and paint draws the plain box.
        m_skin = nullptr;
        if (fresh) {
            orvo::P<IReusableResource> read;
            store->readResource(read, child, type, fresh.get());
            // Only a button skin is accepted; a shape skin fails the cast and leaves null.
            m_skin = dynamic_cast<CButtonSkin*>(read.get());
        }
    }
    wxFileName name;
    m_picture = store->readImageReference(node, "attachment-bitmap", name, nullptr);
}

void CGraphicSkinButton::paintPlain(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    // Centre and size are in the container's units, and the matrix takes them to the DC's.
    const CDoubleRect r =
        CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()));
    const wxRect rect(int(r.x), int(r.y), int(r.width), int(r.height));
    context.dc->SetPen(wxPen(wxColour(120, 120, 120)));
    context.dc->SetBrush(wxBrush(wxColour(240, 240, 240)));
    context.dc->DrawRectangle(rect);
    context.dc->SetTextForeground(*wxBLACK);
    context.dc->DrawLabel(m_label, rect, wxALIGN_CENTRE);
}

void CGraphicSkinButton::paint(CPaintContext& context)
{
    orvo::P<CState> state = getStateSkin(context.mode);
    // Without a DC, paintPlain returns at once, so nothing is drawn.
    if (!state || !context.dc) {
        paintPlain(context);
        return;
    }
    try {
        CMemoryGCEffectDC dc(*context.dc);
        orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
        // The button is passed twice, first as text source and then as animation source. The null
        // means that custom layers find no painter here.
        m_painter->paint(state.get(), context, *gc, CDoubleRect::fromCenter(getCenter(), getSize()), this,
                         this, nullptr);
        // Pending drawing has to reach the DC before the context goes away.
        gc->getGraphicsContext()->Flush();
    } catch (const std::bad_cast&) {
        // Skins paint onto memory DCs; other targets get the plain button.
        paintPlain(context);
    }
}

orvo::P<CGraphicElement> CGraphicElementSkinFactory::createElement(const wxString& typeName)
{
    if (typeName.IsSameAs("skin-button", false)) {
        // The null skin still selects the constructor that sets the label and the 200 by 40 size;
        // readXml supplies a skin later.
        return CGraphicSkinButton::create(nullptr);
    }
    return nullptr;
}

} // namespace graphics::skin
