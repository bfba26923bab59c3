#pragma once

// Guide lines: document positions that dragged items snap to, drawn across
// the view from a handle in the ruler strip. Type 0 marks a y position (a
// horizontal line, out of the left ruler), type 1 an x position (a vertical
// line, out of the top ruler). GUI thread only.

#include "graphics/Geometry.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace graphics {
class CPaintContext;
}

namespace graphics::components {

class CGuideLine : public orvo::CObject {
public:
    // The paint states: normal, the line a click would remove, a line of the
    // orientation being placed (and the new line itself).
    enum : std::int32_t { kStateNormal = 0, kStateTarget = 1, kStatePlacing = 2 };

    void setPosition(const graphics::CDoublePoint& position) { m_position = position; }
    graphics::CDoublePoint getPosition() const { return m_position; }

    virtual std::int32_t getType() const = 0;
    // The handle circle in the ruler strip of the context's whole-client
    // rectangle, then the line across it; the position goes through the
    // context's matrix. Unknown states draw in solid black.
    virtual void paint(graphics::CPaintContext& context, std::int32_t state) = 0;
    // A new line of the same class at the same position.
    virtual orvo::P<CGuideLine> clone() const = 0;

private:
    graphics::CDoublePoint m_position;
};

// Type 0: a horizontal line at the position's y.
class CGuideLineVertical : public CGuideLine {
public:
    std::int32_t getType() const override { return 0; }
    void paint(graphics::CPaintContext& context, std::int32_t state) override;
    orvo::P<CGuideLine> clone() const override;
};

// Type 1: a vertical line at the position's x.
class CGuideLineHorizontal : public CGuideLine {
public:
    std::int32_t getType() const override { return 1; }
    void paint(graphics::CPaintContext& context, std::int32_t state) override;
    orvo::P<CGuideLine> clone() const override;
};

// A line of type 0 or 1 at (0, 0); null for any other type.
orvo::P<CGuideLine> createGuideLine(std::int32_t type);

} // namespace graphics::components
