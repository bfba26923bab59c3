#pragma once

// The toolkit's image model: pixel formats, images and scans. Code reads an
// image only through a scan, a forward cursor that hands out one row of a
// rectangle at a time in a requested pixel format (converted or scaled when
// needed). Channels are numbered 0 red, 1 green, 2 blue, 3 alpha; a pixel value
// is the little-endian integer of a pixel's bytes. Images and scans have no
// locks: one thread at a time.

#include "orvo/Object.h"
#include "orvo/Rect.h"
#include "orvo/SmartPointers.h"
#include "orvo/gui/Geometry.h"

#include <cstdint>

namespace orvo::gui {

class IPixelFormat : public virtual IBase {};

class IRGBAPixelFormat : public virtual IPixelFormat {
public:
    virtual std::int32_t getBitsPerPixel() const = 0;
    virtual std::int32_t getRedBits() const = 0;
    virtual std::int32_t getGreenBits() const = 0;
    virtual std::int32_t getBlueBits() const = 0;
    // 0: the format has no alpha.
    virtual std::int32_t getAlphaBits() const = 0;
    virtual std::int32_t getRedOffset() const = 0;
    virtual std::int32_t getGreenOffset() const = 0;
    virtual std::int32_t getBlueOffset() const = 0;
    virtual std::int32_t getAlphaOffset() const = 0;
    // Channel 0..3; any other channel answers 0.
    virtual std::int32_t getChannelBits(std::int32_t channel) const = 0;
    virtual std::int32_t getChannelOffset(std::int32_t channel) const = 0;
};

// Row 0 is the first row of the scan's rectangle. Only plane 0 exists: the
// row accessors throw CInvalidArgError for any other.
class IImageScan : public virtual IBase {
public:
    virtual CRect getRect() const = 0;
    virtual P<IPixelFormat> getPixelFormat() const = 0;
    // The current row's pixels, valid until the scan moves; null before the
    // first nextRow.
    virtual const std::uint8_t* getRowData(std::int32_t plane) = 0;
    virtual std::int32_t getRowBytes(std::int32_t plane) const = 0;
    // -1 before the first nextRow.
    virtual std::int32_t getRowIndex() const = 0;
    // False, without moving, at the last row.
    virtual bool nextRow() = 0;
    // Moves forward by up to count rows; the number moved.
    virtual std::int32_t skipRows(std::int32_t count) = 0;
    // Back to the state before the first row.
    virtual void reset() = 0;
};

class IImageScanConverterFactory : public virtual IBase {
public:
    // A scan delivering the source's rows in the format; null when this
    // factory cannot convert.
    virtual P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat* format) = 0;
    // The same; throws CImageConversionError instead of answering null.
    virtual P<IImageScan> createConverter(IImageScan* source, IPixelFormat* format) = 0;
};

class IImageScanConverterManager : public virtual IImageScanConverterFactory {
public:
    // The manager keeps a reference; factories are asked last registered first.
    virtual void registerFactory(IImageScanConverterFactory* factory) = 0;
    // Nothing happens for a factory that is not registered.
    virtual void unregisterFactory(IImageScanConverterFactory* factory) = 0;
};

class IImage : public virtual IBase {
public:
    virtual CSize getSize() const = 0;
    // True: every pixel is fully opaque.
    virtual bool isOpaque() const = 0;
    virtual P<IPixelFormat> getPixelFormat() const = 0;
    // The rows of rect (null: the whole image) in the format, through the
    // factory (null: the process-wide converter manager) when the format is
    // not the image's own; null when nothing converts. rect must lie inside
    // the image (CInvalidArgError).
    virtual P<IImageScan> tryCreateScan(IPixelFormat* format, const CRect* rect, bool flag,
                                        IImageScanConverterFactory* factory) = 0;
    // The same; a missing converter throws CImageConversionError.
    virtual P<IImageScan> createScan(IPixelFormat* format, const CRect* rect, bool flag,
                                     IImageScanConverterFactory* factory) = 0;
    // Two counted attachments (for one, a foreign buffer's owner); setting one
    // releases the previous object.
    virtual void setAttachedObject(IBase* object) = 0;
    virtual P<IBase> getAttachedObject() const = 0;
    virtual void setAttachedInterface(IBase* object) = 0;
    virtual P<IBase> getAttachedInterface() const = 0;
};

class IRGBAImage : public virtual IImage {
public:
    virtual P<IRGBAPixelFormat> getRGBAPixelFormat() const = 0;
    virtual std::uint8_t* getData() = 0;
    virtual const std::uint8_t* getData() const = 0;
    virtual std::size_t getDataSize() const = 0;
    // colour: red in bits 0-7, green 8-15, blue 16-23; alpha 0..1. Marks the
    // image opaque exactly when alpha is 1.
    virtual void fill(std::uint32_t colour, double alpha) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual std::uint8_t* getFirstRow() = 0;
    virtual const std::uint8_t* getFirstRow() const = 0;
    virtual void setOpaque(bool opaque) = 0;
    // Recomputes the opaque flag from the pixels (true without reading when
    // the format has no alpha).
    virtual void updateOpaque() = 0;
    // Bytes from one row to the next; negative for a bottom-up image.
    virtual std::int32_t getStride() const = 0;
    // Reverses the pixels of every row.
    virtual void mirrorRows() = 0;
    // Reverses the order of the rows without moving pixels.
    virtual void flipRows() = 0;
};

} // namespace orvo::gui
