/*
 * Places controls relative to the visible area, and keeps a rendered bitmap of each cached control
 * so that a paint is mostly one bitmap copy. Changes to position, size, anchor, opacity or flags
 * drop the bitmap, and the next paint renders it through drawContent and toImage. When the
 * highlight or enabled flag changes, setFlags takes a picture of the old look and one of the new
 * and hands both to a transition. Each paint then advances that transition by one step and asks
 * for another paint until it is finished.
 */
#include "graphics/components/GraphicScreenControl.h"

#include "graphics/EffectDC.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/FadeTransitionController.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include <algorithm>

namespace graphics::components {

namespace {

constexpr unsigned char kDisabledAlpha = 150;
constexpr std::int32_t kFinalRepaint = 10;

std::unique_ptr<wxBitmap> copyOf(const wxBitmap* bitmap)
{
    return bitmap ? std::make_unique<wxBitmap>(*bitmap) : nullptr;
}

} // namespace

// ---- screen control ----

CGraphicScreenControl::CGraphicScreenControl() = default;

CGraphicScreenControl::~CGraphicScreenControl() = default;

void CGraphicScreenControl::setAnchor(std::int32_t anchor)
{
    m_anchor = anchor;
}

void CGraphicScreenControl::setTransitionsEnabled(bool on)
{
    m_transitionsEnabled = on;
}

// The centre is an offset from the anchored edge of the visible area. For an area of x 0 and width
// 800, a control 40 wide with centre x -50 and the right anchor starts at 800 - 50 - 20 = 730.
graphics::CDoubleRect CGraphicScreenControl::getScreenRect(const graphics::CPaintContext& context) const
{
    const graphics::CDoublePoint c = getCenter();
    const graphics::CDoubleSize s = getSize();
    const graphics::CDoubleRect& area = context.visibleRect;
    const std::int32_t anchor = getAnchor();
    graphics::CDoubleRect r(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height);
    r.x = (anchor & kAnchorRight) ? area.x + area.width + c.x - s.width / 2 : (c.x - s.width / 2) + area.x;
    r.y =
        (anchor & kAnchorBottom) ? area.y + area.height + c.y - s.height / 2 : (c.y - s.height / 2) + area.y;
    // The centre anchors are applied last and so override right and bottom. In the same area,
    // centre x 0 gives 400 - 20 = 380.
    if (anchor & kAnchorCentreX) {
        r.x = area.x + area.width / 2 - s.width / 2 + c.x;
    }
    if (anchor & kAnchorCentreY) {
        r.y = area.y + area.height / 2 - s.height / 2 + c.y;
    }
    return r;
}

// The point is not transformed, so it must be in the same coordinates as the context's visible
// rectangle.
bool CGraphicScreenControl::hitTest(double x, double y, graphics::CPaintContext& context)
{
    return getScreenRect(context).contains(x, y);
}

// ---- cached screen control ----

CGraphicCachedScreenControl::CGraphicCachedScreenControl() = default;

CGraphicCachedScreenControl::~CGraphicCachedScreenControl() = default;

// renderCache passes drawContent a target rectangle that depends on the position, so a move makes
// the picture stale as well.
void CGraphicCachedScreenControl::setCenter(const graphics::CDoublePoint& point)
{
    CGraphicScreenControl::setCenter(point);
    invalidateCache();
}

void CGraphicCachedScreenControl::setSize(const graphics::CDoubleSize& size)
{
    CGraphicScreenControl::setSize(size);
    invalidateCache();
}

void CGraphicCachedScreenControl::setAnchor(std::int32_t anchor)
{
    CGraphicScreenControl::setAnchor(anchor);
    invalidateCache();
}

void CGraphicCachedScreenControl::setOpacity(std::int32_t opacity)
{
    m_opacity = opacity;
    invalidateCache();
}

void CGraphicCachedScreenControl::invalidateCache()
{
    m_cache.reset();
}

// A negative size means that none has been set. Zero counts as a size and is rendered as one
// pixel.
bool CGraphicCachedScreenControl::hasSize() const
{
    const graphics::CDoubleSize s = getSize();
    return s.width >= 0 && s.height >= 0;
}

void CGraphicCachedScreenControl::setFlags(std::uint32_t flags)
{
    // XOR leaves the bits that differ between old and new flags. Only a change in these two starts
    // a fade; other flags just drop the cache.
    const std::uint32_t fading = std::uint32_t(graphics::CGraphicBase::kFlagHighlighted) | kFlagEnabled;
    const bool fades = ((getFlags() ^ flags) & fading) != 0 && areTransitionsEnabled();
    if (fades) {
        // The old look has to be captured before the flags change, and blendTransition has to
        // render after it, or both pictures would be the same.
        startTransition(nullptr);
    }
    CGraphicScreenControl::setFlags(flags);
    invalidateCache();
    if (fades) {
        blendTransition();
    }
}

// Keeps the present look in m_previous and picks the transition, a plain fade if none is given.
// The caller then changes the state and calls blendTransition, which starts it.
void CGraphicCachedScreenControl::startTransition(graphics::CTransitionController* controller)
{
    if (!m_cache) {
        renderCache();
    }
    m_previous = copyOf(m_cache.get());
    invalidateCache();
    if (controller) {
        m_transition = controller;
    } else {
        m_transition = orvo::createObject<CFadeTransitionController>();
    }
}

void CGraphicCachedScreenControl::blendTransition()
{
    if (!m_cache) {
        renderCache();
    }
    if (!m_transition || !m_previous || !m_cache) {
        // Nothing rendered yet (no size): nothing to fade.
        m_transition = nullptr;
        m_previous.reset();
        return;
    }
    // release() hands both copies over, so the controller must take ownership of them.
    m_transition->start(copyOf(m_previous.get()).release(), copyOf(m_cache.get()).release());
    m_previous.reset();
}

wxImage CGraphicCachedScreenControl::toImage(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) {
        image.InitAlpha();
    }
    const bool enabled = (getFlags() & kFlagEnabled) != 0;
    // A disabled control gets alpha 150 whatever its opacity. For an enabled one, values outside 0
    // to 255 are clamped, so 300 becomes 255.
    const auto alpha = static_cast<unsigned char>(enabled ? std::clamp(m_opacity, 0, 255) : kDisabledAlpha);
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    // Replaces the alpha that drawing left behind with one value for the whole picture. An
    // override that wants transparent spots must set them afterwards.
    std::fill(image.GetAlpha(), image.GetAlpha() + pixels, alpha);
    return image;
}

// Leaves the cache null when no size is set; callers check for that.
void CGraphicCachedScreenControl::renderCache()
{
    m_cache.reset();
    if (!hasSize()) {
        return;
    }
    const graphics::CDoubleSize s = getSize();
    const int width = std::max(1, int(s.width));
    const int height = std::max(1, int(s.height));
    wxBitmap bitmap(width, height, 32);
    bitmap.UseAlpha();
    {
        // The inner block destroys the DC before toImage reads the bitmap, so that its drawing is
        // complete by then.
        graphics::CBitmapGCEffectDC dc(bitmap);
        dc.setFontCaching(true);
        graphics::CPaintContext context(&dc, nullptr);
        context.matrix.setIdentity();
        context.mode = 0;
        const graphics::CDoublePoint topLeft = getTopLeft();
        context.targetRect = graphics::CDoubleRect(-topLeft.x, -topLeft.y, s.width, s.height);
        context.visibleRect = context.targetRect;
        drawContent(context);
    }
    m_cache = std::make_unique<wxBitmap>(toImage(bitmap), 32);
}

void CGraphicCachedScreenControl::paint(graphics::CPaintContext& context)
{
    if (!hasSize() || !context.dc) {
        return;
    }
    const graphics::CDoubleRect r = getScreenRect(context);
    wxDC& dc = *context.dc;
    if (!m_transition) {
        if (!m_cache) {
            renderCache();
        }
        if (m_cache) {
            dc.DrawBitmap(*m_cache, int(r.x), int(r.y), true);
        }
        return;
    }
    // The fade advances once per paint, not by the clock, which is why each unfinished step has to
    // request the next repaint.
    m_transition->step();
    const wxPoint origin = dc.GetDeviceOrigin();
    // Transitions draw at (0, 0), so the origin is moved to the control for the draw and put back
    // afterwards for whatever is painted next.
    dc.SetDeviceOrigin(origin.x + int(r.x), origin.y + int(r.y));
    m_transition->draw(dc);
    dc.SetDeviceOrigin(origin.x, origin.y);
    if (m_transition->isFinished()) {
        m_transition = nullptr;
        // One more paint draws the new look from the cache.
        graphics::animation::requestRepaint(context, kFinalRepaint);
    } else {
        graphics::animation::requestRepaint(context, m_transition->getFrameInterval());
    }
}

// ---- container ----

orvo::P<CGraphicScreenControls> CGraphicScreenControls::create()
{
    return orvo::createObject<CGraphicScreenControls>();
}

void CGraphicScreenControls::addControl(CGraphicScreenControl* control)
{
    addElement(orvo::P<graphics::CGraphicElement>(control));
}

orvo::P<CGraphicScreenControl> CGraphicScreenControls::getControl(std::int32_t index) const
{
    const orvo::P<graphics::CGraphicElement> element = getElement(index);
    return orvo::checkedCast<CGraphicScreenControl>(element.get());
}

orvo::P<CGraphicScreenControl>
CGraphicScreenControls::hitTest(double x, double y, graphics::CPaintContext& context, std::uint32_t mask)
{
    // Goes from last to first, so a control added later wins where two overlap. Hidden controls
    // and those without a flag from the mask are passed over.
    for (std::int32_t i = getElementCount(); i-- > 0;) {
        const orvo::P<graphics::CGraphicElement> element = getElement(i);
        auto* control = orvo::dynamicCast<CGraphicScreenControl>(element.get());
        if (control && control->isVisible() && (control->getFlags() & mask) != 0 &&
            control->hitTest(x, y, context)) {
            return control;
        }
    }
    return nullptr;
}

} // namespace graphics::components
