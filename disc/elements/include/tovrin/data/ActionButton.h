#pragma once

// The action button of a disc menu page: a skinned button that carries a
// menu action and may embed one element (usually a movie image), drawn in
// the skin's custom layer. The embedded element always has the button's
// centre and size. GUI thread only.

#include "tovrin/data/Action.h"

#include "graphics/animation/AnimationElement.h"
#include "graphics/skin/SkinButton.h"
#include "graphics/vantel/InfileCreator.h"

namespace tovrin::data {

class CGraphicActionButton : public graphics::skin::CGraphicSkinButton,
                             public graphics::animation::IAnimationElement,
                             public graphics::vantel::IElement,
                             public graphics::skin::ICustomLayerPainter {
public:
    CGraphicActionButton();
    explicit CGraphicActionButton(const orvo::P<graphics::skin::CSkin>& skin);
    ~CGraphicActionButton() override;

    void setCenter(const graphics::CDoublePoint& point) override;
    void setSize(const graphics::CDoubleSize& size) override;
    using graphics::CGraphicBase::setCenter;
    using graphics::CGraphicBase::setSize;
    // The skin state through the state painter, the button drawing its
    // custom layer; with editor modes 1 and 2 and the selected flag the
    // "hover" state over it. Without a state, as the skin button.
    void paint(graphics::CPaintContext& context) override;
    // The element's hint and a blank, then the action's caption.
    wxString getHint() const override;
    // Clones the embedded element too.
    orvo::P<graphics::CGraphicElement> clone() const override;
    // Copies the action; shares the embedded element.
    void copyFrom(const graphics::CGraphicElement* other) override;
    wxString getTypeName() const override { return "tovrin-state-button-action"; }
    // The skin button's part, "action", and "element" (a whole document
    // with the one element).
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    // An empty "element" leaves the button without an element; a first
    // entry that is no element throws orvo::CCastError.
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;

    // Forwarded to an embedded animation element; is-highlighted is the
    // button's own flag.
    void stop() override;
    void play() override;
    bool isPlaying() const override;
    bool hasAnimation() const override;
    bool isHighlighted() const override { return CGraphicBase::isHighlighted(); }
    orvo::P<graphics::animation::IAnimation> getAnimation() const override;

    // Paints the embedded element into the layer's content rectangle.
    void paintCustomLayer(graphics::skin::CLayer* layer, graphics::CPaintContext& context,
                          graphics::TEffectGraphicsContext& gc, const graphics::CDoubleRect& rect,
                          graphics::skin::ITextSource* textSource,
                          graphics::skin::IAnimationSource* animationSource) override;

    orvo::P<CAction> getAction() const { return m_action; }
    orvo::P<graphics::CGraphicElement> getElement() const { return m_element; }
    void setElement(graphics::CGraphicElement* element);

private:
    void applyInvariant();
    graphics::animation::IAnimationElement* animationElement() const;

    orvo::P<CAction> m_action;
    orvo::P<graphics::CGraphicElement> m_element;
    orvo::P<graphics::skin::CStatePainter> m_painter;
};

orvo::P<CGraphicActionButton> newActionButton();

} // namespace tovrin::data
