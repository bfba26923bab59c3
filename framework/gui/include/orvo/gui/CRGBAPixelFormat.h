#pragma once

// A pixel format of up to four channels at bit offsets of a little-endian
// pixel value. A value: images and scans keep their own copies.

#include "orvo/gui/Image.h"

namespace orvo::gui {

class CRGBAPixelFormat : public CObject, public virtual IRGBAPixelFormat {
public:
    // All nine numbers 0.
    CRGBAPixelFormat() = default;
    // Bits and offset of each channel side by side, red first.
    CRGBAPixelFormat(std::int32_t bitsPerPixel, std::int32_t redBits, std::int32_t redOffset,
                     std::int32_t greenBits, std::int32_t greenOffset, std::int32_t blueBits,
                     std::int32_t blueOffset, std::int32_t alphaBits, std::int32_t alphaOffset);
    explicit CRGBAPixelFormat(const IRGBAPixelFormat& other);
    CRGBAPixelFormat(const CRGBAPixelFormat& other);
    CRGBAPixelFormat& operator=(const CRGBAPixelFormat& other);

    std::int32_t getBitsPerPixel() const override { return m_bitsPerPixel; }
    std::int32_t getRedBits() const override { return m_bits[0]; }
    std::int32_t getGreenBits() const override { return m_bits[1]; }
    std::int32_t getBlueBits() const override { return m_bits[2]; }
    std::int32_t getAlphaBits() const override { return m_bits[3]; }
    std::int32_t getRedOffset() const override { return m_offsets[0]; }
    std::int32_t getGreenOffset() const override { return m_offsets[1]; }
    std::int32_t getBlueOffset() const override { return m_offsets[2]; }
    std::int32_t getAlphaOffset() const override { return m_offsets[3]; }
    std::int32_t getChannelBits(std::int32_t channel) const override;
    std::int32_t getChannelOffset(std::int32_t channel) const override;

    // "RGBA pixel format (bpp: 32, r: 8 bits at 16, ...)"; error texts quote it.
    String toString() const override;

    // Same bits per pixel and the same bits and offset in every channel; false
    // when the other is no RGBA format.
    bool equals(const IPixelFormat* other) const;
    // (bitsPerPixel + 7) / 8.
    std::int32_t getBytesPerPixel() const { return (m_bitsPerPixel + 7) / 8; }
    // Bits per pixel 1..32 and every channel inside the pixel value.
    bool isValid() const;

private:
    std::int32_t m_bitsPerPixel = 0;
    std::int32_t m_bits[4] = {0, 0, 0, 0};
    std::int32_t m_offsets[4] = {0, 0, 0, 0};
};

// The formats the toolkit builds: 32-bit blue at 0, green at 8, red at 16,
// with or without alpha at 24 (Windows DIB order), and 8 bits per channel in
// red-green-blue order with or without alpha.
CRGBAPixelFormat bgraPixelFormat();
CRGBAPixelFormat bgrxPixelFormat();
CRGBAPixelFormat rgbaPixelFormat();
CRGBAPixelFormat rgbPixelFormat();

} // namespace orvo::gui
