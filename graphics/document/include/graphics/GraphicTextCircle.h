#pragma once

// A rich text laid out along a circle whose diameter is the element's
// smaller side. Its box never grows with the rotation, which turns the text
// along the circle instead.

#include "graphics/GraphicText.h"

namespace graphics {

class CGraphicTextCircle : public CGraphicText {
public:
    CGraphicTextCircle();
    ~CGraphicTextCircle() override;
    static orvo::P<CGraphicElement> create();

    using CGraphicText::setSize;
    void setRotatedSize(const CDoubleSize& size) override { setSize(size); }
    CDoubleSize getRotatedSize() const override { return getSize(); }
    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypeTextCircle; }

    // The text angle (radians) and radius (pixels of the layout) of the last
    // paint that drew text, for tests and diagnostics.
    double getLastTextAngle() const { return m_lastTextAngle; }
    double getLastTextAdvance() const { return m_lastTextAdvance; }

private:
    double m_lastTextAngle = 0;
    double m_lastTextAdvance = 0;
};

} // namespace graphics
