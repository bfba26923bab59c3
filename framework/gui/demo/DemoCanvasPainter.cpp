/*
 * Draws the demo canvas in layers, from the checkerboard up to the dropped text. The gradient is
 * computed once in the constructor and then scaled to the canvas size on each paint. Opacity and
 * text are plain state that the next paint reads, so a change shows after a redraw.
 */
#include "DemoCanvasPainter.h"

#include "DemoLayout.h"

#include <algorithm>

namespace demo {

using namespace orvo;
using namespace orvo::gui;

namespace {

// Red goes into the lowest byte: red 1, green 2, blue 3 give 0x030201.
std::uint32_t colourOf(const Rgb& rgb)
{
    return static_cast<std::uint32_t>(rgb.red) | static_cast<std::uint32_t>(rgb.green) << 8 |
           static_cast<std::uint32_t>(rgb.blue) << 16;
}

} // namespace

CDemoCanvasPainter::CDemoCanvasPainter()
    : m_gradient(
          createObject<CRGBAImage>(nullptr, CSize{kGradientSize, kGradientSize}, bgraPixelFormat(), 0, true))
{
    for (int y = 0; y < kGradientSize; ++y) {
        std::uint8_t* pixel = m_gradient->getRow(y);
        for (int x = 0; x < kGradientSize; ++x, pixel += 4) {
            const Rgb rgb = gradientAt(x, y);
            // Bytes go in as blue, green, red, alpha to match the image's BGRA format.
            pixel[0] = static_cast<std::uint8_t>(rgb.blue);
            pixel[1] = static_cast<std::uint8_t>(rgb.green);
            pixel[2] = static_cast<std::uint8_t>(rgb.red);
            pixel[3] = 255;
        }
    }
    m_gradient->updateOpaque();
}

void CDemoCanvasPainter::paint(ICanvasWindow* window, IDraw* draw)
{
    const CSize size = window->getSize();
    draw->setOpacity(1.0);
    for (int y = 0; y < size.height; y += kChecker) {
        for (int x = 0; x < size.width; x += kChecker) {
            draw->setColour(colourOf(checkerAt(x, y)));
            draw->fillRectangle({x, y, kChecker, kChecker});
        }
    }
    draw->setOpacity(m_opacity);
    draw->drawImageScaled({0, 0, size.width, size.height}, m_gradient.get(), nullptr, false);
    // Back to full opacity, or the shapes and the text would be blended like the gradient.
    draw->setOpacity(1.0);

    // The ellipse and the fan in the lower right half.
    const int left = size.width / 2;
    const int top = size.height / 2;
    const int width = size.width - left - 16;
    const int height = size.height - top - 16;
    // A canvas of 400 x 300 gives 184 x 134 at (200, 150); a tiny canvas leaves the shapes out.
    if (width > 8 && height > 8) {
        draw->setColour(0xF0D080);
        draw->fillEllipse({left, top, width, height});
        draw->setColour(0x604020);
        draw->drawEllipse({left, top, width, height}, 2);
        const CPoint corner{size.width - 1, size.height - 1};
        draw->setColour(0x2040A0);
        for (int i = 0; i <= 12; ++i) {
            const int along = i * width / 12;
            // The far ends climb from the middle of the left side to the top right corner: for 184
            // x 134 at (200, 150), from (200, 217) to (384, 150).
            draw->drawLine(corner, {left + along, top + height / 2 - (i * height) / 24});
        }
    }

    if (!m_droppedText->isNull() && !m_droppedText->isEmpty()) {
        const CSize extent = draw->getTextExtent(m_droppedText);
        const CRect box{16, std::max(16, size.height - 48), std::min(size.width - 32, extent.width + 24),
                        extent.height + 12};
        draw->setColour(0xFFFFFF);
        draw->fillRectangle(box);
        draw->setColour(0x303030);
        draw->drawRectangle(box);
        draw->drawTextInRect(box, m_droppedText, 0.5, 0.5, true);
    }
}

} // namespace demo
