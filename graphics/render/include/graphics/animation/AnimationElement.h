#pragma once

// The "animation-image" element that shows an animation on a page, its
// factory, and the process-wide registry of animation kinds by type name.
// GUI thread only.

#include "graphics/GraphicElement.h"
#include "graphics/animation/Animation.h"

#include <cstdint>

namespace graphics {
class CDoubleRect;
class CPaintContext;
} // namespace graphics

namespace graphics::animation {

class IAnimationElement : public virtual orvo::IBase {
public:
    virtual void stop() = 0;
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool hasAnimation() const = 0;
    virtual bool isHighlighted() const = 0;
    virtual orvo::P<IAnimation> getAnimation() const = 0;
};

// The millisecond tick count that frame timing reads (GetTickCount unless a
// test sets another). Returns the previous source.
using TickSource = std::int64_t (*)();
TickSource setTickSource(TickSource source);
std::uint32_t getTickCount();

// The art bitmap of an empty element in the editor ("22x22_ClickImage.png"
// of the graphics art folder); the application sets it at start-up.
void setPlaceholderBitmap(const wxBitmap& bitmap);

// The paint context keeps the smallest repaint request; 0 means none.
void requestRepaint(CPaintContext& context, std::int32_t milliseconds);

class CGraphicAnimationImage : public CGraphicElement, public IAnimationElement {
public:
    CGraphicAnimationImage();
    ~CGraphicAnimationImage() override;
    static orvo::P<CGraphicAnimationImage> create();

    void stop() override;
    void play() override;
    bool isPlaying() const override { return m_playing; }
    bool hasAnimation() const override { return bool(m_animation); }
    bool isHighlighted() const override { return CGraphicBase::isHighlighted(); }
    orvo::P<IAnimation> getAnimation() const override { return m_animation; }

    void paint(CPaintContext& context) override;
    wxString getHint() const override;
    orvo::P<CGraphicElement> clone() const override;
    // Shares the other element's animation object.
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeAnimation; }
    wxString getTypeName() const override { return "animation-image"; }
    void clearContent() override;
    bool isEmpty() const override { return !m_animation; }

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // Without an "animation" child the element keeps its animation; an
    // unregistered type leaves it without one.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    void setAnimation(const orvo::P<IAnimation>& animation);
    void writeAnimation(wxXmlNode* node, IResourceOutputStore* store);
    void drawFrame(wxGraphicsContext& context, const CDoubleRect& rect);

    // The frame step of one paint: advances at most one frame and asks the
    // context for the next repaint. True when the animation is to be drawn
    // at its current frame (playing), false for its first frame.
    bool stepFrame(CPaintContext& context);

private:
    orvo::P<IAnimation> m_animation;
    std::uint32_t m_lastFrameTime = 0;
    bool m_playing = false;
};

class CGraphicElementAnimationFactory : public orvo::CObject, public IGraphicElementFactory {
public:
    // Registers the two animation kinds ("animation", "gif") as prototypes.
    CGraphicElementAnimationFactory();
    // "animation-image" in any case gives a new element, else null.
    orvo::P<CGraphicElement> createElement(const wxString& typeName) override;
};

// Adds a reference to the prototype and appends it to the registry.
void registerAnimationFactory(const orvo::P<IAnimation>& prototype);
// A new instance of the first prototype whose type name is exactly the
// given one (case-sensitive), or null.
orvo::P<IAnimation> findAnimationFactory(const wxString& typeName);

} // namespace graphics::animation
