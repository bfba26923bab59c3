#pragma once

// An image in memory in an RGBA pixel format, and the scan over its rows.

#include "orvo/gui/CRGBAPixelFormat.h"

namespace orvo::gui {

class CRGBAImage : public CObject, public virtual IRGBAImage {
public:
    // Over buffer (null: a new uninitialised buffer, owned), or without a
    // buffer when the size is empty. stride 0 means packed rows; a negative
    // stride stores the image bottom-up. An owned given buffer must come from
    // std::malloc. Throws CInvalidArgError for a negative size, an invalid
    // format, a stride shorter than a row or a buffer above 2^31 bytes.
    CRGBAImage(std::uint8_t* buffer, CSize size, const IRGBAPixelFormat& format, std::int32_t stride,
               bool ownsBuffer);
    ~CRGBAImage() override;
    CRGBAImage(const CRGBAImage&) = delete;
    CRGBAImage& operator=(const CRGBAImage&) = delete;

    CSize getSize() const override { return m_size; }
    bool isOpaque() const override { return m_opaque; }
    P<IPixelFormat> getPixelFormat() const override;
    P<IImageScan> tryCreateScan(IPixelFormat* format, const CRect* rect, bool flag,
                                IImageScanConverterFactory* factory) override;
    P<IImageScan> createScan(IPixelFormat* format, const CRect* rect, bool flag,
                             IImageScanConverterFactory* factory) override;
    void setAttachedObject(IBase* object) override { m_attachedObject = object; }
    P<IBase> getAttachedObject() const override { return m_attachedObject; }
    void setAttachedInterface(IBase* object) override { m_attachedInterface = object; }
    P<IBase> getAttachedInterface() const override { return m_attachedInterface; }

    P<IRGBAPixelFormat> getRGBAPixelFormat() const override;
    std::uint8_t* getData() override { return m_data; }
    const std::uint8_t* getData() const override { return m_data; }
    std::size_t getDataSize() const override { return m_dataSize; }
    void fill(std::uint32_t colour, double alpha) override;
    void setAlpha(double alpha) override;
    std::uint8_t* getFirstRow() override { return m_firstRow; }
    const std::uint8_t* getFirstRow() const override { return m_firstRow; }
    void setOpaque(bool opaque) override { m_opaque = opaque; }
    void updateOpaque() override;
    std::int32_t getStride() const override { return m_stride; }
    void mirrorRows() override;
    void flipRows() override;

    const CRGBAPixelFormat& getFormat() const { return m_format; }
    std::int32_t getBytesPerPixel() const { return m_bytesPerPixel; }
    std::uint8_t* getRow(std::int32_t row) { return m_firstRow + std::ptrdiff_t(row) * m_stride; }

private:
    CSize m_size;
    CRGBAPixelFormat m_format;
    P<IBase> m_attachedObject;
    P<IBase> m_attachedInterface;
    std::int32_t m_bytesPerPixel = 0;
    std::uint8_t* m_data = nullptr;
    std::size_t m_dataSize = 0;
    bool m_ownsData = false;
    std::uint8_t* m_firstRow = nullptr;
    std::int32_t m_stride = 0;
    bool m_opaque = false;
};

// The rows of a rectangle of an RGBA image in its own format, in place.
class CRGBAImageScan : public CObject, public virtual IImageScan {
public:
    // rect null: the whole image; otherwise it must lie inside the image
    // (CInvalidArgError).
    CRGBAImageScan(IRGBAImage* image, const CRect* rect);

    CRect getRect() const override { return m_rect; }
    P<IPixelFormat> getPixelFormat() const override;
    const std::uint8_t* getRowData(std::int32_t plane) override;
    std::int32_t getRowBytes(std::int32_t plane) const override;
    std::int32_t getRowIndex() const override { return m_rowIndex; }
    bool nextRow() override;
    // Stops on the last row.
    std::int32_t skipRows(std::int32_t count) override;
    void reset() override { m_rowIndex = -1; }

private:
    P<IRGBAImage> m_image;
    CRect m_rect;
    CRGBAPixelFormat m_format;
    std::int32_t m_bytesPerPixel;
    const std::uint8_t* m_rowZero = nullptr;
    std::int32_t m_rowIndex = -1;
    std::int32_t m_rowBytes;
    std::int32_t m_stride;
};

} // namespace orvo::gui
