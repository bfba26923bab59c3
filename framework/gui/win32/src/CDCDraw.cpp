/*
 * Draws straight onto a device context while the drawing is opaque, and through an off-screen
 * buffer from the first shape or text that needs blending. The base class calls a blend method
 * when it cannot draw directly; that method calls redirect, which loads the buffer with the
 * context's pixels and drawing state, and from then on the draw methods go to the buffer. State
 * changes are made on both sides to keep them in step. flush copies the buffer back and returns to
 * direct drawing; the destructor calls it too.
 */
#include "orvo/gui/win32/CDCDraw.h"

namespace orvo::gui::win32 {

namespace wa = winapi;

CDCDraw::CDCDraw(wa::HDC dc, bool ownsDC, wa::HWND window)
{
    // The base gives up an owned context with ReleaseDC when a window is given, and with DeleteDC
    // when it is null.
    attachDC(dc, window, ownsDC);
}

CDCDraw::~CDCDraw()
{
    // A destructor lets nothing through: what could not be copied back is lost.
    try {
        // This has to run here, while the buffer still exists and before the base destructor gives
        // up the context.
        flush();
    } catch (...) {
    }
    m_bufferInitialState = nullptr;
    m_buffer = nullptr;
}

// False when nothing can show (an empty paintable area): the drawing is
// dropped rather than a buffer made.
bool CDCDraw::redirect()
{
    if (m_redirected) {
        return true;
    }
    const CRect base = getBaseClipRect();
    if (base.isEmpty()) {
        return false;
    }
    const CPoint origin = getOrigin();
    try {
        if (m_buffer) {
            // A kept buffer still has the settings of its last use. Without this reset, a factor
            // of 0.5 left there would be multiplied again below and become 0.25.
            m_buffer->restoreState(m_bufferInitialState.get());
        } else {
            m_buffer = createObject<CDIBDraw>(CSize{base.width, base.height});
            m_bufferInitialState = m_buffer->saveState();
        }
        m_buffer->setColour(getColour());
        m_buffer->setOpacity(getOpacity());
        m_buffer->multiplyOpacityFactor(getOpacityFactor());
        if (P<IFont> font = getFont()) {
            m_buffer->setFont(font.get());
        }
        m_buffer->translate(origin);
        // Logical -origin is pixel 0 of the buffer, and logical base - origin is device pixel
        // base. With base.x 100 and origin.x 130, the context's logical -30 is copied to the
        // buffer's logical -130.
        wa::BitBlt(m_buffer->getDC(), -origin.x, -origin.y, base.width, base.height, getDC(),
                   base.x - origin.x, base.y - origin.y, wa::SRCCOPY);
        // GDI does not maintain alpha in the pixels it copies, so they are made opaque before
        // anything is blended onto them.
        m_buffer->getRGBAImage()->setAlpha(1.0);
        // With the same numbers, logical 5 is device pixel 135 and from here on buffer pixel 35.
        // The clip follows this step because its rectangle is in logical coordinates.
        m_buffer->translate(CPoint{-base.x, -base.y});
        m_buffer->intersectClipRect(getClipRect());
    } catch (...) {
        // A half-prepared buffer is not reused: m_redirected is still false, so the next attempt
        // makes a new one.
        m_bufferInitialState = nullptr;
        m_buffer = nullptr;
        throw;
    }
    m_clipAtRedirect = getCurrentClip();
    m_redirected = true;
    return true;
}

void CDCDraw::flush()
{
    if (!m_redirected) {
        return;
    }
    const CRect current = getCurrentClip();
    if (!(current == m_clipAtRedirect)) {
        applyClipRect(m_clipAtRedirect);
    }
    const CRect base = getBaseClipRect();
    const CPoint origin = getOrigin();
    const CSize size = m_buffer->getSize();
    // Translations reach both sides, so logical base - origin is still pixel 0 of the buffer and
    // pixel base of the device.
    wa::BitBlt(getDC(), base.x - origin.x, base.y - origin.y, size.width, size.height, m_buffer->getDC(),
               base.x - origin.x, base.y - origin.y, wa::SRCCOPY);
    // The buffer itself is kept, and the next redirect resets and refills it.
    m_redirected = false;
    if (!(current == m_clipAtRedirect)) {
        applyClipRect(current);
    }
}

// The buffer's own clip stack is [its bounds, the clip at redirection]; every
// later clip of this drawing replaces that second entry.
void CDCDraw::mirrorClip()
{
    if (m_redirected) {
        m_buffer->setClipRect(getClipRect());
    }
}

// The base is set as well, so that direct drawing after a flush goes on with this colour and a
// later redirect can copy it.
void CDCDraw::setColour(std::uint32_t colour)
{
    CDCDrawBase::setColour(colour);
    if (m_redirected) {
        m_buffer->setColour(colour);
    }
}

void CDCDraw::setOpacity(double opacity)
{
    CDCDrawBase::setOpacity(opacity);
    if (m_redirected) {
        m_buffer->setOpacity(opacity);
    }
}

void CDCDraw::multiplyOpacityFactor(double factor)
{
    CDCDrawBase::multiplyOpacityFactor(factor);
    if (m_redirected) {
        m_buffer->multiplyOpacityFactor(factor);
    }
}

void CDCDraw::setOpacityFactor(double factor)
{
    CDCDrawBase::setOpacityFactor(factor);
    if (m_redirected) {
        m_buffer->setOpacityFactor(factor);
    }
}

void CDCDraw::setFont(IFont* font)
{
    CDCDrawBase::setFont(font);
    if (m_redirected && font) {
        m_buffer->setFont(font);
    }
}

void CDCDraw::translate(CPoint offset)
{
    CDCDrawBase::translate(offset);
    if (m_redirected) {
        m_buffer->translate(offset);
    }
}

void CDCDraw::intersectClipRect(const CRect& rect)
{
    CDCDrawBase::intersectClipRect(rect);
    mirrorClip();
}

void CDCDraw::popClipRect()
{
    CDCDrawBase::popClipRect();
    mirrorClip();
}

void CDCDraw::setClipRect(const CRect& rect)
{
    CDCDrawBase::setClipRect(rect);
    mirrorClip();
}

void CDCDraw::restoreClipStack(const std::vector<CRect>& clipRects)
{
    CDCDrawBase::restoreClipStack(clipRects);
    mirrorClip();
}

// Once redirected, opaque drawing goes to the buffer too: put directly on the context, it would be
// overwritten by the next flush.
void CDCDraw::drawPixel(CPoint point)
{
    m_redirected ? m_buffer->drawPixel(point) : CDCDrawBase::drawPixel(point);
}

void CDCDraw::drawLine(CPoint from, CPoint to)
{
    m_redirected ? m_buffer->drawLine(from, to) : CDCDrawBase::drawLine(from, to);
}

void CDCDraw::drawRectangle(const CRect& rect)
{
    m_redirected ? m_buffer->drawRectangle(rect) : CDCDrawBase::drawRectangle(rect);
}

void CDCDraw::fillRectangle(const CRect& rect)
{
    m_redirected ? m_buffer->fillRectangle(rect) : CDCDrawBase::fillRectangle(rect);
}

void CDCDraw::drawEllipse(const CRect& bounds, std::int32_t penWidth)
{
    m_redirected ? m_buffer->drawEllipse(bounds, penWidth) : CDCDrawBase::drawEllipse(bounds, penWidth);
}

void CDCDraw::fillEllipse(const CRect& bounds)
{
    m_redirected ? m_buffer->fillEllipse(bounds) : CDCDrawBase::fillEllipse(bounds);
}

void CDCDraw::drawText(CPoint topLeft, const String& text)
{
    m_redirected ? m_buffer->drawText(topLeft, text) : CDCDrawBase::drawText(topLeft, text);
}

// An image does not start a redirection, even a translucent one: the base blends it onto the
// context itself in drawScanToDC.
void CDCDraw::drawImage(CPoint topLeft, IImage* image, const CRect* source, bool flag)
{
    m_redirected ? m_buffer->drawImage(topLeft, image, source, flag)
                 : CDCDrawBase::drawImage(topLeft, image, source, flag);
}

void CDCDraw::drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag)
{
    m_redirected ? m_buffer->drawImageScaled(destination, image, source, flag)
                 : CDCDrawBase::drawImageScaled(destination, image, source, flag);
}

void CDCDraw::drawIcon(CPoint topLeft, IIcon* icon)
{
    m_redirected ? m_buffer->drawIcon(topLeft, icon) : CDCDrawBase::drawIcon(topLeft, icon);
}

// Called by the base's drawPixel when it cannot draw directly. The buffer got its colour and
// opacity from redirect, so its ordinary drawPixel is enough here.
void CDCDraw::blendPixel(CPoint point)
{
    if (redirect()) {
        m_buffer->drawPixel(point);
    }
}

void CDCDraw::blendLine(CPoint from, CPoint to)
{
    if (redirect()) {
        m_buffer->drawLine(from, to);
    }
}

void CDCDraw::blendRectangle(const CRect& rect)
{
    if (redirect()) {
        m_buffer->drawRectangle(rect);
    }
}

void CDCDraw::blendFillRectangle(const CRect& rect)
{
    if (redirect()) {
        m_buffer->fillRectangle(rect);
    }
}

void CDCDraw::blendEllipse(const CRect& bounds, std::int32_t penWidth)
{
    if (redirect()) {
        m_buffer->drawEllipse(bounds, penWidth);
    }
}

void CDCDraw::blendFillEllipse(const CRect& bounds)
{
    if (redirect()) {
        m_buffer->fillEllipse(bounds);
    }
}

void CDCDraw::blendText(CPoint topLeft, const String& text)
{
    if (redirect()) {
        m_buffer->drawText(topLeft, text);
    }
}

} // namespace orvo::gui::win32
