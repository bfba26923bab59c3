/*
 * Implements a skin button that carries an action and can hold another graphic element as its
 * picture. The held element takes the button's centre and size, and its hint, its animation and
 * its painting are reached through the button. Painting runs the skin's state through a painter;
 * paintCustomLayer draws the held element scaled into a skin layer's content rectangle. Without a
 * held element the button works from its skin and action alone.
 */
#include "tovrin/data/ActionButton.h"

#include "tovrin/data/MovieImage.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/xml/xml.h>

#include <typeinfo>

namespace tovrin::data {

using graphics::CDoubleRect;

CGraphicActionButton::CGraphicActionButton()
    : m_action(newAction()), m_painter(graphics::skin::CStatePainter::create())
{
}

CGraphicActionButton::CGraphicActionButton(const orvo::P<graphics::skin::CSkin>& skin)
    : CGraphicSkinButton(skin), m_action(newAction()), m_painter(graphics::skin::CStatePainter::create())
{
}

CGraphicActionButton::~CGraphicActionButton() = default;

// Gives the held element the button's own centre and size. paintCustomLayer builds its transform
// from the button's geometry, so an element with another geometry would miss the layer's content
// rectangle.
void CGraphicActionButton::applyInvariant()
{
    if (m_element) {
        m_element->setCenter(getCenter());
        m_element->setSize(getSize());
    }
}

void CGraphicActionButton::setCenter(const graphics::CDoublePoint& point)
{
    // The base class goes first, since applyInvariant reads the new centre back through
    // getCenter().
    CGraphicSkinButton::setCenter(point);
    applyInvariant();
}

void CGraphicActionButton::setSize(const graphics::CDoubleSize& size)
{
    CGraphicSkinButton::setSize(size);
    applyInvariant();
}

void CGraphicActionButton::setElement(graphics::CGraphicElement* element)
{
    m_element = element;
    applyInvariant();
}

wxString CGraphicActionButton::getHint() const
{
    wxString hint;
    if (m_element) {
        hint = m_element->getHint() + " ";
    }
    return hint + m_action->getDisplayText();
}

orvo::P<graphics::CGraphicElement> CGraphicActionButton::clone() const
{
    // copyFrom makes both buttons refer to the same element; the clone then gets its own copy of
    // it, so moving or resizing one button leaves the other's picture alone.
    orvo::P<CGraphicActionButton> copy = newActionButton();
    copy->copyFrom(this);
    if (m_element) {
        copy->setElement(m_element->clone().get());
    }
    return copy;
}

void CGraphicActionButton::copyFrom(const graphics::CGraphicElement* other)
{
    CGraphicSkinButton::copyFrom(other);
    if (const auto* button = dynamic_cast<const CGraphicActionButton*>(other)) {
        // The action's content goes into this button's own action object, while the element below
        // is shared by reference.
        m_action->copyFrom(*button->m_action);
        m_element = button->m_element;
    }
}

void CGraphicActionButton::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    CGraphicSkinButton::writeXml(node, store);
    if (m_action) {
        m_action->save(graphics::newXmlChild(node, "action"), store);
    }
    if (m_element) {
        // The element is wrapped in a document of its own, the form from which readXml takes
        // element 0 again.
        const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
        document->addElement(m_element);
        document->writeXml(graphics::newXmlChild(node, "element"), store);
    }
}

void CGraphicActionButton::readXml(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    CGraphicSkinButton::readXml(node, store);
    if (wxXmlNode* child = graphics::findXmlChild(node, "action")) {
        m_action->load(child, store);
    }
    if (wxXmlNode* child = graphics::findXmlChild(node, "element")) {
        const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
        document->readXml(child, store);
        // An empty document gives no element rather than a failed access.
        m_element = document->getElementCount() > 0 ? document->getElement(0) : nullptr;
    }
    applyInvariant();
}

graphics::animation::IAnimationElement* CGraphicActionButton::animationElement() const
{
    // Null when there is no held element or it cannot animate. The callers test for that, so the
    // animation calls then do nothing or report none.
    return orvo::dynamicCast<graphics::animation::IAnimationElement>(m_element.get());
}

void CGraphicActionButton::stop()
{
    if (auto* element = animationElement()) {
        element->stop();
    }
}

void CGraphicActionButton::play()
{
    if (auto* element = animationElement()) {
        element->play();
    }
}

bool CGraphicActionButton::isPlaying() const
{
    const auto* element = animationElement();
    return element && element->isPlaying();
}

bool CGraphicActionButton::hasAnimation() const
{
    const auto* element = animationElement();
    return element && element->hasAnimation();
}

orvo::P<graphics::animation::IAnimation> CGraphicActionButton::getAnimation() const
{
    const auto* element = animationElement();
    return element ? element->getAnimation() : nullptr;
}

void CGraphicActionButton::paintCustomLayer(graphics::skin::CLayer* layer, graphics::CPaintContext& context,
                                            graphics::TEffectGraphicsContext& gc, const CDoubleRect& rect,
                                            graphics::skin::ITextSource*, graphics::skin::IAnimationSource*)
{
    if (!m_element) {
        return;
    }
    graphics::CPaintContext derived = context.derive(context.dc, context.container);
    // The held element paints in the button's coordinates, and this matrix maps them onto the
    // layer's content rectangle. A 200 by 100 button with a 100 by 50 content rectangle draws its
    // element at half scale.
    derived.matrix = contentTransform(layer->getContentRect(rect), getCenter(), getSize());
    derived.graphicsContext = &gc;
    gc.getGraphicsContext()->Flush();
    m_element->paint(derived);
    // Handed back, so the caller's context carries the refresh interval that painting the element
    // left in the derived one.
    context.refreshInterval = derived.refreshInterval;
}

void CGraphicActionButton::paint(graphics::CPaintContext& context)
{
    const orvo::P<graphics::skin::CState> state = getStateSkin(context.mode);
    if (!state || !context.dc) {
        CGraphicSkinButton::paint(context);
        return;
    }
    try {
        graphics::CMemoryGCEffectDC dc(*context.dc);
        const orvo::P<graphics::TEffectGraphicsContext> gc = graphics::TEffectGraphicsContext::create(dc);
        const CDoubleRect rect = CDoubleRect::fromCenter(getCenter(), getSize());
        m_painter->paint(state.get(), context, *gc, rect, this, nullptr, this);
        // A selected button in these two modes gets the hover state painted over its own state, if
        // the skin has one.
        if ((context.mode == 1 || context.mode == 2) && (getFlags() & kFlagSelected)) {
            if (const orvo::P<graphics::skin::CState> hover = getSkin()->findState("hover")) {
                m_painter->paint(hover.get(), context, *gc, rect, this, nullptr, this);
            }
        }
        gc->getGraphicsContext()->Flush();
    } catch (const std::bad_cast&) {
        // A DC of a kind the effect DC cannot use shows up as a bad cast; the base class then
        // paints the button.
        CGraphicSkinButton::paint(context);
    }
}

orvo::P<CGraphicActionButton> newActionButton()
{
    return orvo::createObject<CGraphicActionButton>();
}

} // namespace tovrin::data
