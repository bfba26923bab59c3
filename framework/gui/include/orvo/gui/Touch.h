#pragma once

// Multi-touch contacts and system gestures of a window. Touch events hold
// the contacts of one input frame; gesture events one step of a zoom, pan,
// rotation or tap.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/gui/Geometry.h"

#include <cstdint>

namespace orvo::gui {

class ITouch : public virtual IBase {
public:
    static constexpr std::int32_t kDown = 0;
    static constexpr std::int32_t kMove = 1;
    static constexpr std::int32_t kUp = 2;

    // Client coordinates with sub-pixel precision.
    virtual double getX() = 0;
    virtual double getY() = 0;
    // x and y truncated.
    virtual CPoint getPoint() = 0;
    // The contact size in pixels.
    virtual double getWidth() = 0;
    virtual double getHeight() = 0;
    virtual std::int32_t getPhase() = 0;
    virtual std::int32_t getId() = 0;
};

class ITouchEvent : public virtual IBase {
public:
    virtual std::int32_t getCount() = 0;
    // The index must be below the count.
    virtual P<ITouch> getTouch(std::int32_t index) = 0;
    // Null when no touch of the event has the id.
    virtual P<ITouch> getTouchById(std::int32_t id) = 0;
};

// Gesture kinds.
constexpr std::int32_t kGestureZoom = 1;
constexpr std::int32_t kGesturePan = 2;
constexpr std::int32_t kGestureRotate = 3;
constexpr std::int32_t kGestureTwoFingerTap = 4;
constexpr std::int32_t kGesturePressAndTap = 5;

class IGestureEvent : public virtual IBase {
public:
    virtual std::int32_t getKind() = 0;
    // Screen pixels, as the system reports the gesture; (0, 0) when unset.
    virtual CPoint getPosition() = 0;
    // A pan's move since its previous step.
    virtual CPoint getOffset() = 0;
    // 1.0 unless a zoom step changed the distance.
    virtual double getScale() = 0;
    // Radians since the previous step of a rotation.
    virtual double getRotation() = 0;
};

} // namespace orvo::gui
