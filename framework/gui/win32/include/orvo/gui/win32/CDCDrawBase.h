#pragma once

// The toolkit's drawing on a Windows device context. Opaque drawing goes
// straight to GDI; below full opacity the base asks its subclass to blend.
// Images go through scans: opaque ones at full opacity row by row with
// SetDIBitsToDevice, others premultiplied through AlphaBlend or, without it,
// copied out, blended and copied back. GUI thread only.

#include "orvo/Exceptions.h"
#include "orvo/gui/Drawing.h"
#include "orvo/gui/Image.h"
#include "orvo/gui/win32/Win32Resources.h"
#include "winapi/gdi32.h"
#include "winapi/msimg32.h"

#include <vector>

namespace orvo::gui::win32 {

class IWin32DCDraw : public virtual IDraw {
public:
    virtual winapi::HDC getDC() = 0;
};

// The header of a 32-bit top-down BI_RGB DIB of the size.
winapi::BITMAPINFO dibHeader(std::int32_t width, std::int32_t height);
// A memory context compatible with `compatible` and a new DIB section of the
// size (not selected); both are the caller's. A failure throws the GDI
// object error and leaves nothing behind.
winapi::HDC createDIBContext(winapi::HDC compatible, CSize size, winapi::HBITMAP& section, void*& bits);
// "Error creating a GDI object of type '<type>'." (localized).
[[noreturn]] void throwGDIObjectError(const char* type);
// The source rectangle (null: the whole image) cut to the image; shift is
// how far the cut moved its corner. False when nothing is left.
bool cutSourceToImage(IImage* image, const CRect* source, CRect& cut, CPoint* shift);

class CDCDrawBase : public CObject, public virtual IWin32DCDraw {
public:
    class IDCDrawBaseState : public virtual IDrawState {
    public:
        virtual std::uint32_t getColour() = 0;
        virtual double getOpacityFactor() = 0;
        virtual double getOpacity() = 0;
        virtual P<IFont> getFont() = 0;
        virtual CPoint getOrigin() = 0;
        virtual const std::vector<CRect>& getClipRects() = 0;
    };

    class CDCDrawBaseState : public CObject, public virtual IDCDrawBaseState {
    public:
        CDCDrawBaseState(std::uint32_t colour, double opacityFactor, double opacity, IFont* font,
                         CPoint origin, std::vector<CRect> clipRects);
        std::uint32_t getColour() override { return m_colour; }
        double getOpacityFactor() override { return m_opacityFactor; }
        double getOpacity() override { return m_opacity; }
        P<IFont> getFont() override { return m_font; }
        CPoint getOrigin() override { return m_origin; }
        const std::vector<CRect>& getClipRects() override { return m_clipRects; }

    private:
        std::uint32_t m_colour;
        double m_opacityFactor;
        double m_opacity;
        P<IFont> m_font;
        CPoint m_origin;
        std::vector<CRect> m_clipRects;
    };

    ~CDCDrawBase() override;
    CDCDrawBase(const CDCDrawBase&) = delete;
    CDCDrawBase& operator=(const CDCDrawBase&) = delete;

    void setColour(std::uint32_t colour) override;
    std::uint32_t getColour() override { return m_colour; }
    void setOpacity(double opacity) override;
    double getOpacity() override { return m_opacity; }
    void multiplyOpacityFactor(double factor) override;
    // Sets the opacity factor (clamped to 0..1); restoreState uses it, so a
    // factor of 0 can be restored.
    virtual void setOpacityFactor(double factor);
    // The font must be an IWin32Font (CCastError).
    void setFont(IFont* font) override;
    P<IFont> getFont() override { return m_font; }
    void translate(CPoint offset) override;
    void intersectClipRect(const CRect& rect) override;
    void popClipRect() override;
    void setClipRect(const CRect& rect) override;
    CRect getClipRect() override;
    P<IDrawState> saveState() override;
    // The state must be one of this class's (CCastError).
    void restoreState(IDrawState* state) override;
    std::int32_t getTextWidth(const String& text) override;
    CSize getTextExtent(const String& text) override;
    void drawPixel(CPoint point) override;
    void drawLine(CPoint from, CPoint to) override;
    void drawRectangle(const CRect& rect) override;
    void fillRectangle(const CRect& rect) override;
    void drawEllipse(const CRect& bounds, std::int32_t penWidth) override;
    void fillEllipse(const CRect& bounds) override;
    void drawText(CPoint topLeft, const String& text) override;
    void drawTextInRect(const CRect& rect, const String& text, double horizontal, double vertical,
                        bool clip) override;
    // GDI object failures throw CError and leave nothing behind.
    void drawImage(CPoint topLeft, IImage* image, const CRect* source, bool flag) override;
    // Only the part of the destination inside the clip is scaled and drawn.
    void drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag) override;
    // The icon must be an IWin32Icon (CCastError).
    void drawIcon(CPoint topLeft, IIcon* icon) override;
    void flush() override {}
    winapi::HDC getDC() override { return m_dc; }

    double getEffectiveOpacity() const { return m_effectiveOpacity; }
    std::int32_t getOpacityLevel() const { return m_opacityLevel; }
    CPoint getOrigin() const { return m_origin; }
    // The first clip rectangle (the paintable area at attach), device space.
    CRect getBaseClipRect() const { return m_clipStack.empty() ? CRect() : m_clipStack.front(); }

    // AlphaBlend is looked up in "msimg32.dll" once per process; tests that
    // switch the export off make the next drawing look again.
    static void forgetAlphaBlend();

protected:
    using AlphaBlendFunction = decltype(&winapi::AlphaBlend);

    CDCDrawBase() = default;

    virtual void attachDC(winapi::HDC dc, winapi::HWND window, bool ownsDC);
    virtual void drawIconDirect(CPoint point, IWin32Icon* icon);
    virtual void blendPixel(CPoint point) = 0;
    virtual void blendLine(CPoint from, CPoint to) = 0;
    virtual void blendRectangle(const CRect& rect) = 0;
    virtual void blendFillRectangle(const CRect& rect) = 0;
    virtual void blendEllipse(const CRect& bounds, std::int32_t penWidth) = 0;
    virtual void blendFillEllipse(const CRect& bounds) = 0;
    virtual void blendText(CPoint topLeft, const String& text) = 0;
    virtual void setEffectiveOpacity(double opacity);
    // Replaces the clip stack by saved entries and applies the top one.
    virtual void restoreClipStack(const std::vector<CRect>& clipRects);
    virtual void applyClipRect(const CRect& rect);
    virtual bool beginDirectDraw(const CRect& bounds);
    virtual void endDirectDraw(const CRect& bounds);

    // The current clip in device space (origin included).
    const CRect& getCurrentClip() const { return m_clipRect; }
    double getOpacityFactor() const { return m_opacityFactor; }
    const std::vector<CRect>& getClipStack() const { return m_clipStack; }

    // The visible part of a drawing of `destination` (logical), and the
    // matching part of `source` when the sizes are equal; false when nothing
    // shows.
    bool visiblePart(const CRect& destination, CRect& visible) const;

private:
    void selectPen(std::int32_t width);
    void selectBrush();
    void dropPenAndBrush();
    void drawScanToDC(IImageScan* scan, std::int32_t firstColumn, const CRect& destination, bool opaque);

    winapi::HDC m_dc = nullptr;
    winapi::HWND m_window = nullptr;
    bool m_ownsDC = false;
    bool m_windowDC = false;
    std::uint32_t m_colour = 0;
    double m_opacityFactor = 1.0;
    double m_opacity = 1.0;
    P<IFont> m_font;
    CPoint m_origin;
    winapi::HBRUSH m_brush = nullptr;
    winapi::HGDIOBJ m_previousBrush = nullptr;
    winapi::HPEN m_pen = nullptr;
    winapi::HGDIOBJ m_previousPen = nullptr;
    std::int32_t m_penWidth = -1;
    double m_effectiveOpacity = 1.0;
    double m_effectiveComplement = 0.0;
    std::int32_t m_opacityLevel = 255;
    std::vector<CRect> m_clipStack;
    CRect m_clipRect;
    winapi::HRGN m_baseRegion = nullptr;
    AlphaBlendFunction m_alphaBlend = nullptr;
};

} // namespace orvo::gui::win32
