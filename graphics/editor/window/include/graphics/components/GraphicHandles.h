#pragma once

// The handles the editor shows around its selection: eight resize handles
// and the centre (move) handle, the rotate handle and the play/stop handle of
// a single animation element. A handle is a control at its centre (document
// units); it draws itself in device pixels, says whether a device point hits
// it, names its cursor and tool tip, and on a press makes the drag
// controller that does its work. GUI thread only.

#include "graphics/components/GraphicControl.h"

#include <cstdint>

namespace graphics::animation {
class IAnimationElement;
}

namespace graphics::components {

class CGraphicHandle : public CGraphicControl {
public:
    std::int32_t getControlType() const override { return 0; }
    // Called on the extra handles each time the editor lays out its handles;
    // nothing here.
    virtual void updateFromDragInfos(graphics::CPaintContext& context, CDragInfos* dragInfos);

protected:
    // The floor of the centre in device pixels.
    wxPoint getDevicePoint(const graphics::CPaintContext& context) const;
    // Device point inside the square of the given size centred on the
    // device point (half-open).
    bool hitsSquare(double x, double y, const graphics::CPaintContext& context, int size) const;
    // The red brush while highlighted, else white; the inactive-caption pen.
    void selectLook(wxDC& dc) const;
};

// Index 0..8: the point of the selection's 9-point polygon it sits on (0..3
// the corners from the top-left clockwise, 4 the centre, 5..8 the middles of
// the left, top, right and bottom edges). Index 4 moves, the others resize.
class CGraphicHandleMoveResize : public CGraphicHandle {
public:
    CGraphicHandleMoveResize();

    void setIndex(std::int32_t index) { m_index = index; }
    std::int32_t getIndex() const { return m_index; }

    // An 8 x 8 square around the device point.
    void paint(graphics::CPaintContext& context) override;
    bool hitTest(double x, double y, graphics::CPaintContext& context) override;
    int getHoverCursor() const override;
    // The tool tip of the index; empty for 4 and unknown indexes.
    wxString getHint() const override;
    orvo::P<CDragController> createDragController(CDragInfos* dragInfos, double x, double y,
                                                  const graphics::CTransformMatrix& viewTransform) override;

private:
    std::int32_t m_index = 4;
};

// A circle of radius 4 with a line to its line point.
class CGraphicHandleRotate : public CGraphicHandle {
public:
    CGraphicHandleRotate();

    void setLinePoint(const graphics::CDoublePoint& point);
    graphics::CDoublePoint getLinePoint() const { return m_linePoint; }
    bool hasLinePoint() const { return m_hasLinePoint; }

    void paint(graphics::CPaintContext& context) override;
    bool hitTest(double x, double y, graphics::CPaintContext& context) override;
    int getHoverCursor() const override { return CDragController::kCursorHand; }
    wxString getHint() const override;
    orvo::P<CDragController> createDragController(CDragInfos* dragInfos, double x, double y,
                                                  const graphics::CTransformMatrix& viewTransform) override;

private:
    graphics::CDoublePoint m_linePoint;
    bool m_hasLinePoint = false;
};

// Plays and stops an animation element by a click; the play or stop
// picture is drawn centred in its 60 x 60 square. It starts no drag.
class CGraphicHandleAnimation : public CGraphicHandle {
public:
    static constexpr int kSquare = 60;

    // A reference to the animation is kept.
    explicit CGraphicHandleAnimation(graphics::animation::IAnimationElement* animation);
    ~CGraphicHandleAnimation() override;

    graphics::animation::IAnimationElement* getAnimation() const { return m_animation.get(); }

    // Nothing while the animation plays and its element is not highlighted.
    void paint(graphics::CPaintContext& context) override;
    bool hitTest(double x, double y, graphics::CPaintContext& context) override;
    int getHoverCursor() const override { return CDragController::kCursorHand; }
    // "Stop" while the animation plays, else "Play".
    wxString getHint() const override;
    // While visible: toggles the animation, then refreshes the window.
    void onClick(wxWindow* window) override;
    // Centred on the bounds, and visible only while they are wider and
    // higher than the square in device pixels.
    void updateFromDragInfos(graphics::CPaintContext& context, CDragInfos* dragInfos) override;

private:
    orvo::P<graphics::animation::IAnimationElement> m_animation;
};

// The cursor of a move/resize handle index (a wx stock id; -1 the arrow
// outside 0..8).
int resizeCursorOf(std::int32_t index);

orvo::P<CGraphicHandleMoveResize> makeGraphicHandleMoveResize();
orvo::P<CGraphicHandleRotate> makeGraphicHandleRotate();
orvo::P<CGraphicHandleAnimation>
makeGraphicHandleAnimation(graphics::animation::IAnimationElement* animation);

} // namespace graphics::components
