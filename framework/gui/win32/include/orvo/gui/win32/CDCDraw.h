#pragma once

// The drawing on a window's device context (a paint handler's BeginPaint
// context, say). Drawing below full opacity redirects everything into an
// offscreen DIB drawing that holds a copy of the window's pixels, until flush
// copies it back; the buffer is kept and reused.

#include "orvo/gui/win32/CDIBDraw.h"

namespace orvo::gui::win32 {

class CDCDraw : public CDCDrawBase {
public:
    // A window's context (window not null) is released with ReleaseDC, any
    // other with DeleteDC, when the drawing owns it.
    CDCDraw(winapi::HDC dc, bool ownsDC, winapi::HWND window = nullptr);
    ~CDCDraw() override;

    bool isRedirected() const { return m_redirected; }

    void setColour(std::uint32_t colour) override;
    void setOpacity(double opacity) override;
    void multiplyOpacityFactor(double factor) override;
    void setOpacityFactor(double factor) override;
    void setFont(IFont* font) override;
    void translate(CPoint offset) override;
    void intersectClipRect(const CRect& rect) override;
    void popClipRect() override;
    void setClipRect(const CRect& rect) override;
    void drawPixel(CPoint point) override;
    void drawLine(CPoint from, CPoint to) override;
    void drawRectangle(const CRect& rect) override;
    void fillRectangle(const CRect& rect) override;
    void drawEllipse(const CRect& bounds, std::int32_t penWidth) override;
    void fillEllipse(const CRect& bounds) override;
    void drawText(CPoint topLeft, const String& text) override;
    void drawImage(CPoint topLeft, IImage* image, const CRect* source, bool flag) override;
    void drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag) override;
    void drawIcon(CPoint topLeft, IIcon* icon) override;
    // Copies the redirected drawing back onto the window.
    void flush() override;

protected:
    void blendPixel(CPoint point) override;
    void blendLine(CPoint from, CPoint to) override;
    void blendRectangle(const CRect& rect) override;
    void blendFillRectangle(const CRect& rect) override;
    void blendEllipse(const CRect& bounds, std::int32_t penWidth) override;
    void blendFillEllipse(const CRect& bounds) override;
    void blendText(CPoint topLeft, const String& text) override;
    void restoreClipStack(const std::vector<CRect>& clipRects) override;

private:
    bool redirect();
    void mirrorClip();

    bool m_redirected = false;
    P<CDIBDraw> m_buffer;
    P<IDrawState> m_bufferInitialState;
    CRect m_clipAtRedirect;
};

} // namespace orvo::gui::win32
