/*
 * Describes a pixel of at most 32 bits by giving each of four channels, in the order red, green,
 * blue, alpha, a width in bits and a bit offset. The values sit in two parallel arrays, so
 * copying, comparing, printing and checking all loop over the same channel index 0 to 3.
 * Construction accepts whatever it is given; isValid is a separate step. The free functions at the
 * end build common layouts.
 */
#include "orvo/gui/CRGBAPixelFormat.h"

#include "orvo/NumberConversion.h"

namespace orvo::gui {

CRGBAPixelFormat::CRGBAPixelFormat(std::int32_t bitsPerPixel, std::int32_t redBits, std::int32_t redOffset,
                                   std::int32_t greenBits, std::int32_t greenOffset, std::int32_t blueBits,
                                   std::int32_t blueOffset, std::int32_t alphaBits, std::int32_t alphaOffset)
    : m_bitsPerPixel(bitsPerPixel), m_bits{redBits, greenBits, blueBits, alphaBits}, m_offsets{redOffset,
                                                                                               greenOffset,
                                                                                               blueOffset,
                                                                                               alphaOffset}
{
}

CRGBAPixelFormat::CRGBAPixelFormat(const IRGBAPixelFormat& other) : m_bitsPerPixel(other.getBitsPerPixel())
{
    for (int channel = 0; channel < 4; ++channel) {
        m_bits[channel] = other.getChannelBits(channel);
        m_offsets[channel] = other.getChannelOffset(channel);
    }
}

// The cast selects the interface constructor, which does the copying; without it the call would
// resolve to this same copy constructor.
CRGBAPixelFormat::CRGBAPixelFormat(const CRGBAPixelFormat& other)
    : CRGBAPixelFormat(static_cast<const IRGBAPixelFormat&>(other))
{
}

CRGBAPixelFormat& CRGBAPixelFormat::operator=(const CRGBAPixelFormat& other)
{
    m_bitsPerPixel = other.m_bitsPerPixel;
    for (int channel = 0; channel < 4; ++channel) {
        m_bits[channel] = other.m_bits[channel];
        m_offsets[channel] = other.m_offsets[channel];
    }
    return *this;
}

std::int32_t CRGBAPixelFormat::getChannelBits(std::int32_t channel) const
{
    // An index outside 0 to 3 reads as a channel of zero bits rather than failing.
    return channel >= 0 && channel < 4 ? m_bits[channel] : 0;
}

std::int32_t CRGBAPixelFormat::getChannelOffset(std::int32_t channel) const
{
    return channel >= 0 && channel < 4 ? m_offsets[channel] : 0;
}

String CRGBAPixelFormat::toString() const
{
    String text("RGBA pixel format (bpp: %BPP%, r: %RB% bits at %RO%, g:%GB% bits at %GO%, "
                "b:%BB% bits at %BO%, a:%AB% bits at %AO%)");
    static const char* const bitNames[4] = {"%RB%", "%GB%", "%BB%", "%AB%"};
    static const char* const offsetNames[4] = {"%RO%", "%GO%", "%BO%", "%AO%"};
    // Each result is assigned back so the substitutions add up. The inserted numbers contain no
    // percent sign, so they cannot be mistaken for a later placeholder.
    text = text.replace(String("%BPP%"), orvo::toString(m_bitsPerPixel));
    for (int channel = 0; channel < 4; ++channel) {
        text = text.replace(String(bitNames[channel]), orvo::toString(m_bits[channel]));
        text = text.replace(String(offsetNames[channel]), orvo::toString(m_offsets[channel]));
    }
    return text;
}

bool CRGBAPixelFormat::equals(const IPixelFormat* other) const
{
    // Comparing through the interface lets another IRGBAPixelFormat implementation be equal.
    // Offsets count even for empty channels: alpha of 0 bits at 24 differs from 0 bits at 0.
    const IRGBAPixelFormat* format = dynamicCast<IRGBAPixelFormat>(other);
    if (!format || format->getBitsPerPixel() != m_bitsPerPixel) {
        return false;
    }
    for (int channel = 0; channel < 4; ++channel) {
        if (format->getChannelBits(channel) != m_bits[channel] ||
            format->getChannelOffset(channel) != m_offsets[channel]) {
            return false;
        }
    }
    return true;
}

bool CRGBAPixelFormat::isValid() const
{
    if (m_bitsPerPixel < 1 || m_bitsPerPixel > 32) {
        return false;
    }
    for (int channel = 0; channel < 4; ++channel) {
        // A channel of zero bits may have any non-negative offset. Otherwise 8 bits at 24 end at
        // 32 and pass, while 8 bits at 25 end at 33 and fail.
        if (m_bits[channel] < 0 || m_offsets[channel] < 0 ||
            (m_bits[channel] > 0 && m_bits[channel] + m_offsets[channel] > 32)) {
            return false;
        }
    }
    return true;
}

CRGBAPixelFormat bgraPixelFormat()
{
    return CRGBAPixelFormat(32, 8, 16, 8, 8, 8, 0, 8, 24);
}

CRGBAPixelFormat bgrxPixelFormat()
{
    // Alpha has no bits, yet the pixel still takes 32, so bits 24 to 31 belong to no channel.
    return CRGBAPixelFormat(32, 8, 16, 8, 8, 8, 0, 0, 24);
}

CRGBAPixelFormat rgbaPixelFormat()
{
    return CRGBAPixelFormat(32, 8, 0, 8, 8, 8, 16, 8, 24);
}

CRGBAPixelFormat rgbPixelFormat()
{
    return CRGBAPixelFormat(24, 8, 0, 8, 8, 8, 16, 0, 0);
}

} // namespace orvo::gui
