#pragma once

// The painter of the demo's canvas: a checkerboard, over it the 256 x 256
// gradient image scaled to the canvas at the set opacity, an ellipse, a fan
// of lines and the last dropped text.

#include "orvo/String.h"
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/CanvasWindow.h"

namespace demo {

class CDemoCanvasPainter : public orvo::CObject, public virtual orvo::gui::ICanvasWindowPainter {
public:
    CDemoCanvasPainter();

    void paint(orvo::gui::ICanvasWindow* window, orvo::gui::IDraw* draw) override;

    // 0..1; the caller redraws the canvas.
    void setOpacity(double opacity) { m_opacity = opacity; }
    void setDroppedText(const orvo::String& text) { m_droppedText = text; }

private:
    orvo::P<orvo::gui::CRGBAImage> m_gradient;
    double m_opacity = 1.0;
    orvo::String m_droppedText;
};

} // namespace demo
