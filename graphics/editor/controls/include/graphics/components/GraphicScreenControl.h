#pragma once

// Screen controls: controls placed in window pixels relative to an edge or
// the centre of the view's area, which do not zoom (the view shows their
// container at layer level 99); the cached kind renders itself once into a
// translucent bitmap and fades from its old look to its new one when it
// becomes highlighted or disabled. GUI thread only.

#include "graphics/TransitionController.h"
#include "graphics/components/GraphicControl.h"

#include <wx/image.h>

#include <memory>

class wxBitmap;
class wxDC;

namespace graphics::components {

class CGraphicScreenControl : public CGraphicControl {
public:
    // Placement bits; the default is kAnchorLeft | kAnchorTop.
    enum : std::int32_t {
        kAnchorLeft = 0x01,
        kAnchorRight = 0x02,
        kAnchorTop = 0x04,
        kAnchorBottom = 0x08,
        kAnchorCentreX = 0x10,
        kAnchorCentreY = 0x20,
    };

    CGraphicScreenControl();
    ~CGraphicScreenControl() override;

    virtual std::int32_t getAnchor() const { return m_anchor; }
    virtual void setAnchor(std::int32_t anchor);
    // Whether state changes fade (the cached kind).
    virtual void setTransitionsEnabled(bool on);
    bool areTransitionsEnabled() const { return m_transitionsEnabled; }

    // The control in window pixels: the centre is an offset from the view
    // area's (the context's visibleRect) left or (0x02) right edge and top
    // or (0x08) bottom edge, or from its centre (0x10, 0x20; these win).
    graphics::CDoubleRect getScreenRect(const graphics::CPaintContext& context) const;
    // The window point lies in the screen rectangle.
    bool hitTest(double x, double y, graphics::CPaintContext& context) override;

private:
    bool m_transitionsEnabled = true;
    std::int32_t m_anchor = kAnchorLeft | kAnchorTop;
};

class CGraphicCachedScreenControl : public CGraphicScreenControl {
public:
    CGraphicCachedScreenControl();
    ~CGraphicCachedScreenControl() override;

    using CGraphicScreenControl::setCenter;
    using CGraphicScreenControl::setSize;
    void setCenter(const graphics::CDoublePoint& point) override;
    void setSize(const graphics::CDoubleSize& size) override;
    void setAnchor(std::int32_t anchor) override;
    // A change of the highlighted (0x04) or enabled (0x10) bit fades from the
    // old look to the new one unless transitions are off; any change renders
    // again.
    void setFlags(std::uint32_t flags) override;
    // The cached rendering at the screen rectangle's corner, or the fade's
    // next step there; a fade asks the context for a repaint after its frame
    // interval, its end for one within 10 ms. Before the control has a size
    // (-1 x -1) nothing is drawn.
    void paint(graphics::CPaintContext& context) override;

    // Keeps a copy of the current look and drops it; without a controller a
    // cross-fade.
    virtual void startTransition(graphics::CTransitionController* controller);
    // Starts the transition from the kept look to the new one.
    virtual void blendTransition();
    virtual std::int32_t getOpacity() const { return m_opacity; }
    // The alpha of the rendering while enabled (200 at first; 150 while
    // disabled).
    virtual void setOpacity(std::int32_t opacity);
    virtual bool usesAlpha() const { return false; }
    // The rendering as an image with one alpha: the opacity when enabled,
    // 150 when not.
    virtual wxImage toImage(const wxBitmap& bitmap);
    virtual graphics::CDoubleSize measureContent(wxDC& dc) = 0;
    // Draws the look into (0, 0, width, height) of the context's DC.
    virtual void drawContent(graphics::CPaintContext& context) = 0;

    void invalidateCache();
    // Renders the look into the cache: the size truncated, at least 1 x 1;
    // nothing while the control has no size.
    void renderCache();
    const wxBitmap* getCache() const { return m_cache.get(); }
    graphics::CTransitionController* getTransition() const { return m_transition.get(); }

private:
    bool hasSize() const;

    std::unique_ptr<wxBitmap> m_cache;
    std::unique_ptr<wxBitmap> m_previous;
    std::int32_t m_opacity = 200;
    orvo::P<graphics::CTransitionController> m_transition;
};

// Screen controls; painted in order, hit-tested from the last to the first.
class CGraphicScreenControls : public graphics::CGraphicContainer {
public:
    static orvo::P<CGraphicScreenControls> create();

    void addControl(CGraphicScreenControl* control);
    // The index must lie below the count; a member of another class raises
    // orvo::CCastError.
    orvo::P<CGraphicScreenControl> getControl(std::int32_t index) const;
    orvo::P<CGraphicScreenControl> hitTest(double x, double y, graphics::CPaintContext& context,
                                           std::uint32_t mask);
};

} // namespace graphics::components
