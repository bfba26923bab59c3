/*
 * Provides the document element that plays an animation, together with the registry of animation
 * types and the clock it runs on. The factory's constructor registers the prototypes, and readXml
 * later looks up a type name among them, so the factory has to exist before documents are read.
 * There is no timer here: each paint calls stepFrame, which moves on once the delay has passed and
 * leaves the wanted time until the next repaint in the paint context.
 */
#include "graphics/animation/AnimationElement.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/XmlValues.h"
#include "graphics/animation/GIFAnimation.h"
#include "orvo/Localize.h"
#include "winapi/kernel32.h"
#include "wxutil/WxString.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/xml/xml.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace graphics::animation {

namespace {

std::int64_t systemTicks()
{
    return winapi::GetTickCount();
}

std::atomic<TickSource> tickSource{&systemTicks};

std::vector<orvo::P<IAnimation>>& prototypes()
{
    // Released at process exit, after the last document.
    static std::vector<orvo::P<IAnimation>> registry;
    return registry;
}

wxBitmap& placeholder()
{
    static wxBitmap bitmap;
    return bitmap;
}

} // namespace

TickSource setTickSource(TickSource source)
{
    // Returns the previous source so that a caller can put it back; null selects the system clock
    // again.
    return tickSource.exchange(source ? source : &systemTicks);
}

std::uint32_t getTickCount()
{
    return static_cast<std::uint32_t>(tickSource.load()());
}

void setPlaceholderBitmap(const wxBitmap& bitmap)
{
    placeholder() = bitmap;
}

void requestRepaint(CPaintContext& context, std::int32_t milliseconds)
{
    // Keeps the shortest wish made on this context, with 0 meaning none yet: requests of 100, 40
    // and 80 leave 40.
    if (context.refreshInterval == 0 || milliseconds < context.refreshInterval) {
        context.refreshInterval = milliseconds;
    }
}

void registerAnimationFactory(const orvo::P<IAnimation>& prototype)
{
    if (prototype) {
        prototypes().push_back(prototype);
    }
}

// The name must match exactly, case included, and the first registered match wins. The caller gets
// the prototype's newInstance(), not the prototype itself.
orvo::P<IAnimation> findAnimationFactory(const wxString& typeName)
{
    for (const orvo::P<IAnimation>& prototype : prototypes()) {
        if (prototype->getTypeName() == typeName) {
            return prototype->newInstance();
        }
    }
    return nullptr;
}

CGraphicElementAnimationFactory::CGraphicElementAnimationFactory()
{
    registerAnimationFactory(CAnimation::create());
    registerAnimationFactory(CGIFAnimation::create());
}

orvo::P<CGraphicElement> CGraphicElementAnimationFactory::createElement(const wxString& typeName)
{
    if (typeName.IsSameAs("animation-image", false)) {
        return CGraphicAnimationImage::create();
    }
    return nullptr;
}

CGraphicAnimationImage::CGraphicAnimationImage()
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable);
}

CGraphicAnimationImage::~CGraphicAnimationImage() = default;

orvo::P<CGraphicAnimationImage> CGraphicAnimationImage::create()
{
    return orvo::createObject<CGraphicAnimationImage>();
}

void CGraphicAnimationImage::play()
{
    if (!m_animation) {
        return;
    }
    m_playing = true;
    m_animation->start();
    // 0 marks that no frame has been timed yet, which makes the next stepFrame start the clock.
    m_lastFrameTime = 0;
    m_animation->rewind();
}

void CGraphicAnimationImage::stop()
{
    m_playing = false;
    if (m_animation) {
        m_animation->stop();
    }
}

void CGraphicAnimationImage::setAnimation(const orvo::P<IAnimation>& animation)
{
    m_animation = animation;
}

void CGraphicAnimationImage::clearContent()
{
    m_animation = nullptr;
}

wxString CGraphicAnimationImage::getHint() const
{
    // Without a hint of its own an empty, double-click editable element gets
    // the base's generic text, which says too little here.
    const wxString base = CGraphicElement::getHint();
    if (!isDoubleClickEditable() || m_animation) {
        return base;
    }
    const wxString generic = wxutil::toWxString(
        orvo::localizeText("graphics.CGraphicElement.ClickToEdit", "Double click to edit"));
    // The generic hint is recognised by its localised text, so the key above must stay the one the
    // base class uses. Any other hint is kept.
    if (base.empty() || base == generic) {
        return wxutil::toWxString(orvo::localizeText("graphics.CGraphicAnimationImage.DoubleClickToLoadImage",
                                                     "Double click to load an animation"));
    }
    return base;
}

orvo::P<CGraphicElement> CGraphicAnimationImage::clone() const
{
    auto copy = create();
    copy->copyFrom(this);
    return copy;
}

// Takes over the m_animation pointer, but not the playing flag or the last frame time.
void CGraphicAnimationImage::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* source = dynamic_cast<const CGraphicAnimationImage*>(other)) {
        m_animation = source->m_animation;
    }
}

void CGraphicAnimationImage::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    if (m_animation) {
        writeAnimation(node, store);
    }
}

void CGraphicAnimationImage::writeAnimation(wxXmlNode* node, IResourceOutputStore* store)
{
    wxXmlNode* child = newXmlChild(node, "animation");
    setXmlAttribute(child, "type", m_animation->getTypeName());
    m_animation->writeXml(child, store);
}

void CGraphicAnimationImage::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    wxXmlNode* child = findXmlChild(node, "animation");
    // Without the child or its type name the element keeps the animation it had, while an
    // unregistered type leaves it with none.
    if (!child) {
        return;
    }
    wxString type;
    if (!getXmlAttribute(child, "type", type) || type.empty()) {
        return;
    }
    m_animation = findAnimationFactory(type);
    if (m_animation) {
        m_animation->readXml(child, store);
    }
}

void CGraphicAnimationImage::drawFrame(wxGraphicsContext& context, const CDoubleRect& rect)
{
    if (m_animation) {
        m_animation->paint(context, rect);
    }
}

// Advances by one frame at most per call, however late the paint comes, and returns true if the
// animation was running on entry. With a delay of 100 and a first paint at 5000, that paint just
// sets the time stamp; one at 5060 asks for a repaint in 40; one at 5130 moves to the next frame
// and asks for 70.
bool CGraphicAnimationImage::stepFrame(CPaintContext& context)
{
    if (m_animation && m_playing && !m_animation->isEmpty() && m_animation->isRunning()) {
        const std::uint32_t now = getTickCount();
        std::int64_t elapsed;
        if (m_lastFrameTime == 0) {
            elapsed = m_animation->getDelay();
            m_lastFrameTime = now;
        } else {
            // Unsigned subtraction survives the wrap of the 32-bit tick count: from 4294967290 to
            // 10 gives 16.
            elapsed = std::uint32_t(now - m_lastFrameTime);
        }
        if (elapsed > m_animation->getDelay()) {
            if (!m_animation->nextFrame()) {
                if (m_animation->isLoop()) {
                    m_animation->rewind();
                } else {
                    stop();
                }
            }
            // Read again because the delay may differ from frame to frame; the test below keeps
            // the modulo from dividing by zero.
            const std::int32_t delay = m_animation->getDelay();
            if (delay > 0) {
                elapsed %= delay;
            }
            m_lastFrameTime = now;
        }
        if (m_playing) {
            const std::int64_t left = m_animation->getDelay() - elapsed;
            // A frame without delay (GIFs may have them) repaints after 10 ms too.
            requestRepaint(context, left > 0 ? std::int32_t(left) : 10);
        }
        return true;
    }
    // A playing animation that is empty or not running is looked at again after 100 ms, or sooner
    // if a shorter interval was already requested.
    if (m_animation && m_playing) {
        requestRepaint(context, context.refreshInterval > 0 && context.refreshInterval <= 100
                                    ? context.refreshInterval
                                    : 100);
    }
    return false;
}

void CGraphicAnimationImage::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    const CPolygon outline = CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon());
    // The pivot is the centre of the rotated outline, while rect is the unrotated box; the
    // graphics context below adds the rotation.
    const CDoubleRect bounds = outline.getBounds();
    const CDoublePoint centre = bounds.getCenter();
    const CDoubleRect rect =
        CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()));

    // Comes before the painting, so that this paint already shows the frame that has become due.
    stepFrame(context);
    if (m_animation) {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(*context.dc));
        if (gc) {
            gc->SetInterpolationQuality(wxINTERPOLATION_FAST);
            // The last of these calls acts on a point first: the centre moves to the origin, then
            // come mirroring, rotation and the move back. kSwitchMirrorY negates x, so a point 10
            // right of the centre lands 10 left of it.
            gc->Translate(centre.x, centre.y);
            const double degrees = getRotation();
            if (std::fabs(degrees) > 0.001) {
                gc->Rotate(degreesToRadians(degrees));
            }
            gc->Scale(getAttributeFlag(kSwitchMirrorY) ? -1 : 1, getAttributeFlag(kSwitchMirrorX) ? -1 : 1);
            gc->Translate(-centre.x, -centre.y);
            m_animation->paint(*gc, rect);
            gc->Flush();
        }
    }

    if ((context.mode == 1 || context.mode == 2) && !m_animation) {
        CPointCollector points;
        outline.collectPoints(points);
        const bool highlighted = isHighlighted() && isSelectable();
        // The editor's outline colours.
        context.dc->SetPen(wxPen(highlighted ? wxColour(255, 0, 0) : wxColour(155, 155, 155), 1));
        context.dc->DrawLines(points.getCount(), points.getWxPoints());
        const wxBitmap& art = placeholder();
        drawStyledCaption(*context.dc,
                          wxutil::toWxString(orvo::localizeText("graphics.Image.ClickMe", "Click me!")),
                          wxRect(int(rect.x), int(rect.y), int(rect.width), int(rect.height)),
                          isHighlighted(), art.IsOk() ? &art : nullptr);
    }
}

} // namespace graphics::animation
