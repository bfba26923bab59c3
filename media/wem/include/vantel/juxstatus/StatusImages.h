#pragma once

// The pictures a status node hands to its listener, and their stream form
// (32-bit little-endian width and height, then the pixels) in which the slave
// program sends them.

#include "orvo/Object.h"

#include <cstdint>

namespace orvo {
class IInStream;
class IOutStream;
} // namespace orvo

namespace vantel::juxstatus {

class IImage : public virtual orvo::IBase {
public:
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getHeight() const = 0;
    // Replaces the image by the one read. Negative sizes, a width of 0 with
    // rows, and pictures of more than kMaxImageBytes are refused
    // (orvo::CStreamError) before anything is allocated.
    virtual void read(orvo::IInStream* input) = 0;
    virtual void write(orvo::IOutStream* output) const = 0;
};

// The largest picture the stream form takes: width * height * 4 bytes.
inline constexpr std::int64_t kMaxImageBytes = std::int64_t(8192) * 8192 * 4;

// 32-bit pixels: blue, green, red and a fourth byte.
class IRGBImage : public virtual IImage {
public:
    virtual const std::uint8_t* getData() const = 0;
    virtual std::int32_t getLineDelta() const = 0;
};

class IYUV420Image : public virtual IImage {
public:
    virtual const std::uint8_t* getY() const = 0;
    virtual const std::uint8_t* getU() const = 0;
    virtual const std::uint8_t* getV() const = 0;
    virtual std::int32_t getYPitch() const = 0;
    virtual std::int32_t getUPitch() const = 0;
    virtual std::int32_t getVPitch() const = 0;
};

class CImage : public virtual IImage, public orvo::CObject {
public:
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getHeight() const override { return m_height; }

protected:
    CImage() = default;
    CImage(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}
    // Reads the two sizes and refuses negative ones, a width of 0 with rows
    // and more than kMaxImageBytes.
    static void readSize(orvo::IInStream* input, std::int32_t& width, std::int32_t& height);
    static void writeSize(orvo::IOutStream* output, std::int32_t width, std::int32_t height);

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

class CRGBImage : public virtual IRGBImage, public CImage {
public:
    // 0 x 0 without pixels, for reading.
    CRGBImage() = default;
    // Over pixels the image does not own.
    CRGBImage(std::int32_t width, std::int32_t height, const std::uint8_t* pixels, std::int32_t lineDelta);
    ~CRGBImage() override;
    CRGBImage(const CRGBImage&) = delete;
    CRGBImage& operator=(const CRGBImage&) = delete;

    const std::uint8_t* getData() const override { return m_pixels; }
    std::int32_t getLineDelta() const override { return m_lineDelta; }
    void read(orvo::IInStream* input) override;
    void write(orvo::IOutStream* output) const override;

private:
    const std::uint8_t* m_pixels = nullptr;
    std::int32_t m_lineDelta = 0;
    bool m_ownsPixels = false;
};

// Odd sizes: the chroma planes are (width / 2) x (height / 2) in both
// directions of the stream form.
class CYUV420Image : public virtual IYUV420Image, public CImage {
public:
    CYUV420Image() = default;
    // Over planes the image does not own.
    CYUV420Image(std::int32_t width, std::int32_t height, const std::uint8_t* y, std::int32_t yPitch,
                 const std::uint8_t* u, std::int32_t uPitch, const std::uint8_t* v, std::int32_t vPitch);
    ~CYUV420Image() override;
    CYUV420Image(const CYUV420Image&) = delete;
    CYUV420Image& operator=(const CYUV420Image&) = delete;

    const std::uint8_t* getY() const override { return m_y; }
    const std::uint8_t* getU() const override { return m_u; }
    const std::uint8_t* getV() const override { return m_v; }
    std::int32_t getYPitch() const override { return m_yPitch; }
    std::int32_t getUPitch() const override { return m_uPitch; }
    std::int32_t getVPitch() const override { return m_vPitch; }
    void read(orvo::IInStream* input) override;
    void write(orvo::IOutStream* output) const override;

private:
    void freePlanes();
    const std::uint8_t* m_y = nullptr;
    const std::uint8_t* m_u = nullptr;
    const std::uint8_t* m_v = nullptr;
    std::int32_t m_yPitch = 0;
    std::int32_t m_uPitch = 0;
    std::int32_t m_vPitch = 0;
    bool m_ownsPlanes = false;
};

} // namespace vantel::juxstatus
