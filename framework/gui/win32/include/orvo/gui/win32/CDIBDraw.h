#pragma once

// Drawing into memory: a GDI drawing over a 32-bit top-down DIB section whose
// bits are also an RGBA image (blue, green, red, alpha). Partly transparent
// primitives are done on the bits: pixels, lines and rectangles by arithmetic,
// ellipses and text on a scratch drawing turned into an alpha mask. GDI leaves
// alpha 0 in what it paints, so direct drawing sets it back to 255.

#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/win32/CDCDrawBase.h"

namespace orvo::gui::win32 {

class IWin32Bitmap : public virtual IBase {
public:
    virtual winapi::HBITMAP getHandle() = 0;
};

// Carries a bitmap handle, which it owns; its image operations throw
// CException "Not implemented".
class CWin32Bitmap : public CObject, public virtual IWin32Bitmap, public virtual IImage {
public:
    explicit CWin32Bitmap(winapi::HBITMAP bitmap) : m_bitmap(bitmap) {}
    ~CWin32Bitmap() override;
    CWin32Bitmap(const CWin32Bitmap&) = delete;
    CWin32Bitmap& operator=(const CWin32Bitmap&) = delete;

    winapi::HBITMAP getHandle() override { return m_bitmap; }

    CSize getSize() const override;
    bool isOpaque() const override;
    P<IPixelFormat> getPixelFormat() const override;
    P<IImageScan> tryCreateScan(IPixelFormat*, const CRect*, bool, IImageScanConverterFactory*) override;
    P<IImageScan> createScan(IPixelFormat*, const CRect*, bool, IImageScanConverterFactory*) override;
    void setAttachedObject(IBase*) override;
    P<IBase> getAttachedObject() const override;
    void setAttachedInterface(IBase*) override;
    P<IBase> getAttachedInterface() const override;

private:
    winapi::HBITMAP m_bitmap;
};

class CDIBDraw : public CDCDrawBase, public virtual IImageDraw {
public:
    // Opaque black. Throws CError when GDI cannot make the memory context or
    // the section, leaving nothing behind.
    explicit CDIBDraw(CSize size);
    ~CDIBDraw() override;

    P<IImage> getImage() override { return m_image; }
    P<IRGBAImage> getRGBAImage() { return m_image; }
    P<CWin32Bitmap> getBitmap() { return m_bitmap; }
    CSize getSize() const { return CSize{m_width, m_height}; }
    // The scratch drawing of blended ellipses and text; null until one is drawn.
    CDIBDraw* getScratch() const { return m_scratch.get(); }

    // Blended into the bits at the effective opacity; only the visible part.
    void drawImage(CPoint topLeft, IImage* image, const CRect* source, bool flag) override;
    void drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag) override;

protected:
    bool beginDirectDraw(const CRect& bounds) override;
    void endDirectDraw(const CRect& bounds) override;
    void blendPixel(CPoint point) override;
    void blendLine(CPoint from, CPoint to) override;
    void blendRectangle(const CRect& rect) override;
    void blendFillRectangle(const CRect& rect) override;
    void blendEllipse(const CRect& bounds, std::int32_t penWidth) override;
    void blendFillEllipse(const CRect& bounds) override;
    void blendText(CPoint topLeft, const String& text) override;

private:
    enum class Shape { Ellipse, FilledEllipse, Text };
    void drawThroughScratch(const CRect& bounds, Shape shape, std::int32_t penWidth, CPoint at,
                            const String& text);
    // A logical rectangle in device space, cut to the clip and the bits.
    CRect deviceArea(const CRect& rect) const;
    void blendScan(IImageScan* scan, std::int32_t firstColumn, const CRect& deviceDestination,
                   bool sourceOpaque);

    P<CWin32Bitmap> m_bitmap;
    winapi::HGDIOBJ m_previousBitmap = nullptr;
    P<CRGBAImage> m_image;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    P<CDIBDraw> m_scratch;
};

// A DIB drawing that stands in for a target drawing during one paint and is
// then drawn onto it in one step; the window system pools them.
class CDoubleBuffer : public CDIBDraw {
public:
    explicit CDoubleBuffer(CSize size);

    CSize getBufferSize() const { return CSize{m_bufferWidth, m_bufferHeight}; }
    // Back to the state after construction: opaque black, no clip or origin.
    void reset();
    // Takes the target's clip (or (0, 0, size) when it is empty), cut to the
    // buffer, so that drawing in the target's coordinates lands in the buffer
    // at the clip's corner; takes the target's font, colour and opacity.
    void prepare(IDraw* target, CSize size);
    void drawTo(IDraw* target);
    CRect getTargetRect() const { return m_targetRect; }

private:
    std::int32_t m_bufferWidth;
    std::int32_t m_bufferHeight;
    P<IDrawState> m_initialState;
    CRect m_targetRect;
};

// The image as a premultiplied 32-bit bitmap (transparent where the image is),
// as menu items want it.
P<CWin32Bitmap> renderImageToBitmap(IImage* image);

} // namespace orvo::gui::win32
