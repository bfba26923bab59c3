/*
 * Draws into a 32-bit DIB section whose pixels are reached both by GDI, through a memory DC, and
 * directly, through an RGBA image over the same bits. Opaque drawing at full opacity may go
 * straight to GDI, after which the alpha bytes are set again. Otherwise pixels are blended by
 * hand, and ellipses and text are first drawn on a scratch surface that is turned into a mask.
 * Images arrive as scans and share one row blender. The double buffer must be prepared from a
 * target, then drawn on, then copied back to that target.
 */
#include "orvo/gui/win32/CDIBDraw.h"

#include "orvo/gui/CScalingImageScan.h"
#include "orvo/gui/win32/ImageBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvo::gui::win32 {

namespace wa = winapi;

namespace {

// Being noreturn, it lets the methods below that return a value end without a return statement.
[[noreturn]] void notImplemented()
{
    throw CException(String("Not implemented"), String(null));
}

// The lowest byte of a colour is red and shift 16 gives blue, while pixels are stored blue first.
// For 0x00FF8040, shifts 16, 8 and 0 give 0xFF, 0x80 and 0x40, which is the byte order of a pixel.
std::uint8_t channelOf(std::uint32_t colour, int shift)
{
    return std::uint8_t((colour >> shift) & 0xFF);
}

} // namespace

// Owns the GDI handle. GDI does not delete a bitmap that is still selected into a DC, so whoever
// selected it must select another one before the last reference goes.
CWin32Bitmap::~CWin32Bitmap()
{
    if (m_bitmap) {
        wa::DeleteObject(m_bitmap);
    }
}

// This and the methods below it only throw: the object is a holder for the handle, and the pixels
// are read through the RGBA image made over the same bits.
CSize CWin32Bitmap::getSize() const
{
    notImplemented();
}
bool CWin32Bitmap::isOpaque() const
{
    notImplemented();
}
P<IPixelFormat> CWin32Bitmap::getPixelFormat() const
{
    notImplemented();
}
P<IImageScan> CWin32Bitmap::tryCreateScan(IPixelFormat*, const CRect*, bool, IImageScanConverterFactory*)
{
    notImplemented();
}
P<IImageScan> CWin32Bitmap::createScan(IPixelFormat*, const CRect*, bool, IImageScanConverterFactory*)
{
    notImplemented();
}
void CWin32Bitmap::setAttachedObject(IBase*)
{
    notImplemented();
}
P<IBase> CWin32Bitmap::getAttachedObject() const
{
    notImplemented();
}
void CWin32Bitmap::setAttachedInterface(IBase*)
{
    notImplemented();
}
P<IBase> CWin32Bitmap::getAttachedInterface() const
{
    notImplemented();
}

// Ownership passes over step by step: the section to m_bitmap, the DC to the base class through
// attachDC. The catch block frees by hand just what has not yet been handed over.
CDIBDraw::CDIBDraw(CSize size)
{
    const CRGBAPixelFormat format = bgraPixelFormat();
    void* bits = nullptr;
    wa::HBITMAP section = nullptr;
    wa::HDC memory = createDIBContext(nullptr, size, section, bits);
    // The bitmap that came with the DC is kept, because it has to be selected back before the
    // section can be deleted.
    m_previousBitmap = wa::SelectObject(memory, section);
    try {
        m_bitmap = createObject<CWin32Bitmap>(section);
        m_image = createObject<CRGBAImage>(static_cast<std::uint8_t*>(bits), size, format, 0, false);
        m_image->fill(0, 1.0);
        m_image->setAttachedObject(m_bitmap.get());
        m_width = size.width;
        m_height = size.height;
        attachDC(memory, nullptr, true);
    } catch (...) {
        // Deselecting comes first, since both the DC and the section may be deleted right after
        // it.
        wa::SelectObject(memory, m_previousBitmap);
        if (!getDC()) {
            wa::DeleteDC(memory);
        }
        if (!m_bitmap) {
            wa::DeleteObject(section);
        }
        throw;
    }
}

// The section leaves the DC while the DC still exists. The image is dropped before the bitmap,
// because its pixels lie in the memory of the section.
CDIBDraw::~CDIBDraw()
{
    if (getDC()) {
        wa::SelectObject(getDC(), m_previousBitmap);
    }
    m_scratch = nullptr;
    m_image = nullptr;
    m_bitmap = nullptr;
}

// GDI knows neither the opacity level nor the alpha channel, so it may draw directly only when
// neither of them matters.
bool CDIBDraw::beginDirectDraw(const CRect&)
{
    return m_image->isOpaque() && getOpacityLevel() == 255;
}

// GDI drawing does not keep the alpha byte of a 32-bit DIB, so the touched area is set back to
// 255. Bounds are logical and are cut to the bitmap before any row is addressed.
void CDIBDraw::endDirectDraw(const CRect& bounds)
{
    const CPoint origin = getOrigin();
    const CRect area = CRect(bounds.x + origin.x, bounds.y + origin.y, bounds.width, bounds.height)
                           .intersection(CRect(0, 0, m_width, m_height));
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint8_t* pixel = m_image->getRow(y) + std::ptrdiff_t(area.x) * 4;
        for (std::int32_t x = 0; x < area.width; ++x, pixel += 4) {
            pixel[3] = 0xFF;
        }
    }
}

// Turns a logical rectangle into device pixels that may be written. The origin is added first
// because the clip and the bitmap bounds are in device coordinates. The row loops do no checks of
// their own and rely on this cut.
CRect CDIBDraw::deviceArea(const CRect& rect) const
{
    const CPoint origin = getOrigin();
    return CRect(rect.x + origin.x, rect.y + origin.y, rect.width, rect.height)
        .intersection(getCurrentClip())
        .intersection(CRect(0, 0, m_width, m_height));
}

void CDIBDraw::blendPixel(CPoint point)
{
    const CRect area = deviceArea(CRect(point.x, point.y, 1, 1));
    if (area.isEmpty()) {
        return;
    }
    const double e = getEffectiveOpacity();
    const std::uint32_t colour = getColour();
    std::uint8_t* pixel = m_image->getRow(area.y) + std::ptrdiff_t(area.x) * 4;
    const std::uint8_t c[3] = {channelOf(colour, 16), channelOf(colour, 8), channelOf(colour, 0)};
    for (int i = 0; i < 3; ++i) {
        // The result is truncated, not rounded: 255 over 0 at opacity 0.5 gives 127. The alpha
        // byte stays as it is.
        pixel[i] = std::uint8_t(double(c[i]) * e + double(pixel[i]) * (1.0 - e));
    }
}

// Steps one pixel at a time along the longer axis and includes both ends. From (0,0) to (4,2), n
// is 4 and y runs 0, 0.5, 1, 1.5, 2, so the pixels are (0,0), (1,1), (2,1), (3,2), (4,2). With
// equal ends n is 0 and one pixel is drawn, without a division by zero.
void CDIBDraw::blendLine(CPoint from, CPoint to)
{
    const std::int32_t n = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    const double stepX = n == 0 ? 0.0 : double(to.x - from.x) / n;
    const double stepY = n == 0 ? 0.0 : double(to.y - from.y) / n;
    double x = from.x;
    double y = from.y;
    for (std::int32_t i = 0; i <= n; ++i) {
        drawPixel(CPoint{std::int32_t(x + 0.5), std::int32_t(y + 0.5)});
        x += stepX;
        y += stepY;
    }
}

// A rectangle one pixel wide or high is one line, blended once.
void CDIBDraw::blendRectangle(const CRect& rect)
{
    if (rect.isEmpty()) {
        return;
    }
    const std::int32_t right = rect.x + rect.width - 1;
    const std::int32_t bottom = rect.y + rect.height - 1;
    blendLine(CPoint{rect.x, rect.y}, CPoint{right, rect.y});
    if (rect.height > 1) {
        blendLine(CPoint{rect.x, bottom}, CPoint{right, bottom});
    }
    // The sides leave out the corner rows, as a pixel blended twice would come out too strong. A 4
    // by 3 rectangle gets 4 + 4 pixels from top and bottom and one from each side, 10 in all.
    if (rect.height >= 3) {
        blendLine(CPoint{rect.x, rect.y + 1}, CPoint{rect.x, bottom - 1});
        if (rect.width > 1) {
            blendLine(CPoint{right, rect.y + 1}, CPoint{right, bottom - 1});
        }
    }
}

void CDIBDraw::blendFillRectangle(const CRect& rect)
{
    const CRect area = deviceArea(rect);
    if (area.isEmpty()) {
        return;
    }
    const double e = getEffectiveOpacity();
    const std::uint32_t colour = getColour();
    const std::uint8_t c[3] = {channelOf(colour, 16), channelOf(colour, 8), channelOf(colour, 0)};
    // One table per channel: the same truncated arithmetic, once per value.
    std::uint8_t table[3][256];
    for (int i = 0; i < 3; ++i) {
        for (int v = 0; v < 256; ++v) {
            table[i][v] = std::uint8_t(double(v) * (1.0 - e) + double(c[i]) * e);
        }
    }
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint8_t* pixel = m_image->getRow(y) + std::ptrdiff_t(area.x) * 4;
        for (std::int32_t x = 0; x < area.width; ++x, pixel += 4) {
            pixel[0] = table[0][pixel[0]];
            pixel[1] = table[1][pixel[1]];
            pixel[2] = table[2][pixel[2]];
        }
    }
}

void CDIBDraw::blendEllipse(const CRect& bounds, std::int32_t penWidth)
{
    drawThroughScratch(bounds, Shape::Ellipse, penWidth, CPoint{}, String());
}

void CDIBDraw::blendFillEllipse(const CRect& bounds)
{
    drawThroughScratch(bounds, Shape::FilledEllipse, 0, CPoint{}, String());
}

void CDIBDraw::blendText(CPoint topLeft, const String& text)
{
    // Measured with the font of this surface, which the scratch receives too, so the area fits the
    // text drawn there.
    const CSize extent = getTextExtent(text);
    drawThroughScratch(CRect(topLeft.x, topLeft.y, extent.width, extent.height), Shape::Text, 0, topLeft,
                       text);
}

// The shape is drawn opaque on a scratch filled with a contrasting colour; the
// pixels it changed become the mask (for text, the blue channel's distance
// from the background gives the coverage), and the masked scratch is blended
// in. The scratch is made opaque again before every use, so its own drawing
// always goes straight to GDI.
void CDIBDraw::drawThroughScratch(const CRect& bounds, Shape shape, std::int32_t penWidth, CPoint at,
                                  const String& text)
{
    const CPoint origin = getOrigin();
    const CRect device = deviceArea(bounds);
    if (device.isEmpty()) {
        return;
    }
    // Made on first use and kept for later calls. It has the same size as this surface, so device
    // coordinates mean the same pixel on both.
    if (!m_scratch) {
        m_scratch = createObject<CDIBDraw>(CSize{m_width, m_height});
    }
    const std::uint32_t colour = getColour();
    // Each channel gets the far end of its range: 100 is set against 255, 200 against 0. The two
    // therefore differ by at least 128 in every channel, which the mask and the division below
    // depend on.
    const std::uint32_t contrast = ((colour & 0xFF) < 128 ? 0xFFu : 0u) |
                                   (((colour >> 8) & 0xFF) < 128 ? 0xFF00u : 0u) |
                                   (((colour >> 16) & 0xFF) < 128 ? 0xFF0000u : 0u);
    CDIBDraw& scratch = *m_scratch;
    scratch.m_image->fill(contrast, 1.0);
    scratch.setOpacity(1.0);
    const CPoint scratchOrigin = scratch.getOrigin();
    // Gives the scratch the origin of this surface, so the same logical coordinates hit the same
    // pixels. The clip is passed on only after that.
    const CPoint shift{origin.x - scratchOrigin.x, origin.y - scratchOrigin.y};
    scratch.translate(shift);
    scratch.intersectClipRect(getClipRect());
    try {
        scratch.setColour(colour);
        switch (shape) {
        case Shape::Ellipse:
            scratch.drawEllipse(bounds, penWidth);
            break;
        case Shape::FilledEllipse:
            scratch.fillEllipse(bounds);
            break;
        case Shape::Text:
            if (P<IFont> font = getFont()) {
                scratch.setFont(font.get());
            }
            scratch.drawText(at, text);
            break;
        }
    } catch (...) {
        // The scratch is reused, so its clip and origin must be put back on failure too; otherwise
        // the next shape would inherit them.
        scratch.popClipRect();
        scratch.translate(CPoint{-shift.x, -shift.y});
        throw;
    }
    scratch.popClipRect();
    scratch.translate(CPoint{-shift.x, -shift.y});

    const std::int32_t background = std::int32_t((contrast >> 16) & 0xFF);
    const std::int32_t textBlue = std::int32_t((colour >> 16) & 0xFF);
    for (std::int32_t y = device.y; y < device.y + device.height; ++y) {
        std::uint8_t* pixel = scratch.m_image->getRow(y) + std::ptrdiff_t(device.x) * 4;
        for (std::int32_t x = 0; x < device.width; ++x, pixel += 4) {
            const std::int32_t b = pixel[0];
            if (shape != Shape::Text) {
                // Comparing blue alone is enough, because the drawing colour and the background
                // are sure to differ in it.
                pixel[3] = b != background ? 255 : 0;
            } else if (b == background) {
                pixel[3] = 0;
            } else {
                pixel[0] = std::uint8_t(textBlue);
                pixel[1] = channelOf(colour, 8);
                pixel[2] = channelOf(colour, 0);
                // Smoothed edges lie between background and text colour. With text blue 0 on
                // background 255, a pixel of 153 gives 255 / -255 * (153 - 255) = 102, so 40 per
                // cent coverage. The pixel itself takes the full text colour, as alpha now carries
                // the blend.
                const double alpha = 255.0 / double(textBlue - background) * double(b - background);
                pixel[3] = std::uint8_t(alpha > 255.0 ? 255.0 : (alpha < 0.0 ? 0.0 : alpha));
            }
        }
    }
    scratch.m_image->setOpaque(false);
    const CRect source = device;
    // The source is in device pixels, but drawImage adds the origin again, so it is taken off the
    // position here. The opacity of this surface is applied in this step alone; the scratch drew
    // at 1.0.
    drawImage(CPoint{device.x - origin.x, device.y - origin.y}, scratch.m_image.get(), &source, false);
}

// Does no clipping: the destination must already lie within the bitmap, and the scan must stand at
// the first visible row.
void CDIBDraw::blendScan(IImageScan* scan, std::int32_t firstColumn, const CRect& deviceDestination,
                         bool sourceOpaque)
{
    std::uint8_t* destination =
        m_image->getRow(deviceDestination.y) + std::ptrdiff_t(deviceDestination.x) * 4;
    blendScanRows(destination, m_image->getStride(), scan, firstColumn, deviceDestination.width,
                  deviceDestination.height, getEffectiveOpacity(), m_image->isOpaque(), sourceOpaque);
}

void CDIBDraw::drawImage(CPoint topLeft, IImage* image, const CRect* source, bool)
{
    CRect cut;
    CPoint shift;
    if (getOpacityLevel() == 0 || !image || !cutSourceToImage(image, source, cut, &shift)) {
        return;
    }
    // The shift moves the position along with what was trimmed from the source, so the remaining
    // pixels stay where they belong.
    const CRect destination(topLeft.x + shift.x, topLeft.y + shift.y, cut.width, cut.height);
    const CRect visible = deviceArea(destination);
    if (visible.isEmpty()) {
        return;
    }
    const CPoint origin = getOrigin();
    // Moves the source by as much as clipping removed at the left and top. With cut.x 0, origin 0
    // and a destination at -10, visible.x is 0 and the part starts at column 10.
    const CRect part(cut.x + visible.x - (destination.x + origin.x),
                     cut.y + visible.y - (destination.y + origin.y), visible.width, visible.height);
    CRGBAPixelFormat format = bgraPixelFormat();
    P<IImageScan> scan = image->createScan(&format, &part, false, nullptr);
    blendScan(scan.get(), 0, visible, image->isOpaque());
}

void CDIBDraw::drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag)
{
    CRect cut;
    if (getOpacityLevel() == 0 || !image || !cutSourceToImage(image, source, cut, nullptr)) {
        return;
    }
    if (destination.width == cut.width && destination.height == cut.height) {
        drawImage(CPoint{destination.x, destination.y}, image, &cut, flag);
        return;
    }
    const CRect visible = deviceArea(destination);
    if (visible.isEmpty()) {
        return;
    }
    const CPoint origin = getOrigin();
    CRGBAPixelFormat format = bgraPixelFormat();
    P<IImageScan> scan = image->createScan(&format, &cut, false, nullptr);
    // Scales to the full destination, not the visible part, so clipping does not change the scale.
    // Hidden rows are skipped here and hidden columns through firstColumn: a destination starting
    // at -30 with origin 0 skips 30 rows.
    P<IImageScan> scaled =
        createObject<CScalingImageScan>(scan.get(), CSize{destination.width, destination.height});
    scaled->skipRows(visible.y - (destination.y + origin.y));
    blendScan(scaled.get(), visible.x - (destination.x + origin.x), visible, image->isOpaque());
}

CDoubleBuffer::CDoubleBuffer(CSize size)
    : CDIBDraw(size), m_bufferWidth(size.width), m_bufferHeight(size.height)
{
    // Taken before any clip, origin or font is set, so reset can return to it before each use.
    m_initialState = saveState();
    getRGBAImage()->setOpaque(true);
}

void CDoubleBuffer::reset()
{
    restoreState(m_initialState.get());
    m_targetRect = CRect();
    getRGBAImage()->fill(0, 1.0);
}

void CDoubleBuffer::prepare(IDraw* target, CSize size)
{
    // Without this, the clip and translation of the previous use would add up with the new ones.
    reset();
    m_targetRect = target->getClipRect();
    if (m_targetRect.width < 1 || m_targetRect.height < 1) {
        m_targetRect = CRect(0, 0, size.width, size.height);
    }
    m_targetRect.width = std::min(m_targetRect.width, m_bufferWidth);
    m_targetRect.height = std::min(m_targetRect.height, m_bufferHeight);
    // The clip is set while the origin is still that of the buffer. Then the translation maps the
    // target area onto it: for a target clip at (100,50), drawing at (100,50) lands on buffer
    // pixel (0,0), and drawTo puts it back at (100,50).
    intersectClipRect(CRect(0, 0, m_targetRect.width, m_targetRect.height));
    translate(CPoint{-m_targetRect.x, -m_targetRect.y});
    if (P<IFont> font = target->getFont()) {
        setFont(font.get());
    }
    setColour(target->getColour());
    setOpacity(target->getOpacity());
}

void CDoubleBuffer::drawTo(IDraw* target)
{
    // Pending drawing has to reach the bitmap before its pixels are read.
    flush();
    const CRect source(0, 0, m_targetRect.width, m_targetRect.height);
    target->drawImage(CPoint{m_targetRect.x, m_targetRect.y}, getImage().get(), &source, false);
}

// The image must not be null. Clearing all bytes makes the surface fully transparent, and marking
// it not opaque lets the alpha of the image survive. The returned reference keeps the bitmap alive
// after the drawing surface is gone.
P<CWin32Bitmap> renderImageToBitmap(IImage* image)
{
    P<CDIBDraw> draw = createObject<CDIBDraw>(image->getSize());
    P<IRGBAImage> bits = draw->getRGBAImage();
    if (bits->getData()) {
        std::memset(bits->getData(), 0, bits->getDataSize());
    }
    bits->setOpaque(false);
    draw->drawImage(CPoint{0, 0}, image, nullptr, false);
    return P<CWin32Bitmap>(checkedCast<CWin32Bitmap>(draw->getBitmap().get()));
}

} // namespace orvo::gui::win32
