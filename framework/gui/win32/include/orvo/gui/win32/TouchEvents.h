/*
 * Holds the values of touch and gesture input so that listeners can read them through portable
 * interfaces. A CTouch is complete once constructed and has no setters; a CTouchEvent collects
 * such contacts and keeps them twice, in a list for access by position and in a map for access by
 * id. A CGestureEvent starts with its kind alone and takes the remaining values through setters.
 */
#pragma once

// The touch contacts of a WM_TOUCH frame and the steps of WM_GESTURE, as the
// core window hands them to its touch and gesture listeners.

#include "orvo/gui/Touch.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orvo::gui::win32 {

class CTouch : public CObject, public virtual ITouch {
public:
    // The size comes last, after id and phase. Numbers convert silently between the parameter
    // types, so arguments in the wrong order can still compile.
    CTouch(double x, double y, std::int32_t id, std::int32_t phase, double width, double height)
        : m_x(x), m_y(y), m_width(width), m_height(height), m_id(id), m_phase(phase)
    {
    }
    double getX() override { return m_x; }
    double getY() override { return m_y; }
    // Truncates toward zero: 10.9 gives 10 and -0.5 gives 0. getX and getY keep the fraction.
    CPoint getPoint() override { return {static_cast<std::int32_t>(m_x), static_cast<std::int32_t>(m_y)}; }
    double getWidth() override { return m_width; }
    double getHeight() override { return m_height; }
    std::int32_t getPhase() override { return m_phase; }
    std::int32_t getId() override { return m_id; }

private:
    double m_x;
    double m_y;
    double m_width;
    double m_height;
    std::int32_t m_id;
    std::int32_t m_phase;
};

class CTouchEvent : public CObject, public virtual ITouchEvent {
public:
    std::int32_t getCount() override { return static_cast<std::int32_t>(m_touches.size()); }
    // A negative index turns into a huge unsigned one, so it throws std::out_of_range just like an
    // index past the end.
    P<ITouch> getTouch(std::int32_t index) override { return m_touches.at(static_cast<std::size_t>(index)); }
    P<ITouch> getTouchById(std::int32_t id) override;
    // A later touch with the same id takes its place in the index.
    void addTouch(ITouch* touch);
    // Stable, by ascending id.
    void sortTouches();

private:
    std::vector<P<ITouch>> m_touches;
    std::map<std::int32_t, P<ITouch>> m_byId;
};

class CGestureEvent : public CObject, public virtual IGestureEvent {
public:
    explicit CGestureEvent(std::int32_t kind) : m_kind(kind) {}
    void setKind(std::int32_t kind) { m_kind = kind; }
    void setOffset(CPoint offset) { m_offset = offset; }
    void setPosition(CPoint position) { m_position = position; }
    void setScale(double scale) { m_scale = scale; }
    void setRotation(double rotation) { m_rotation = rotation; }
    std::int32_t getKind() override { return m_kind; }
    CPoint getPosition() override { return m_position; }
    CPoint getOffset() override { return m_offset; }
    double getScale() override { return m_scale; }
    double getRotation() override { return m_rotation; }

private:
    std::int32_t m_kind;
    CPoint m_offset;
    CPoint m_position;
    // Scale starts at 1, not 0, so a gesture that never sets it reads as unscaled.
    double m_scale = 1.0;
    double m_rotation = 0.0;
};

} // namespace orvo::gui::win32
