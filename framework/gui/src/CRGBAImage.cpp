/*
 * Holds pixels in a single buffer, given or allocated, and hands them out row by row through
 * scans, with a converter in between when another format is asked for. Rows are addressed from
 * m_firstRow with a signed stride, so bottom-up and flipped images need no copying. Channel values
 * are assembled as 32-bit pixels and stored lowest byte first, whatever the byte order of the
 * machine. A scan is a cursor that starts before its first row, so nextRow or skipRows must come
 * before getRowData.
 */
#include "orvo/gui/CRGBAImage.h"

#include "orvo/Exceptions.h"
#include "orvo/gui/ImageScanConverters.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace orvo::gui {

namespace {

[[noreturn]] void throwInvalid(const char* argument, const char* method)
{
    throw CInvalidArgError(String(argument), method ? String(method) : String(null), nullptr, nullptr);
}

inline std::uint32_t readPixel(const std::uint8_t* pixel, std::int32_t bytes)
{
    switch (bytes) {
    case 4:
        return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8 | std::uint32_t(pixel[2]) << 16 |
               std::uint32_t(pixel[3]) << 24;
    case 3:
        return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8 | std::uint32_t(pixel[2]) << 16;
    case 2:
        return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8;
    default:
        return pixel[0];
    }
}

inline void writePixel(std::uint8_t* pixel, std::int32_t bytes, std::uint32_t value)
{
    // Writes the low bytes only; what lies above the pixel's size is dropped.
    for (std::int32_t i = 0; i < bytes && i < 4; ++i) {
        pixel[i] = std::uint8_t(value >> (8 * i));
    }
}

inline std::uint32_t channelMax(std::int32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. Five bits give 31.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

inline std::uint32_t shiftLeft(std::uint32_t value, std::int32_t offset)
{
    return offset >= 32 ? 0 : value << offset;
}

// An 8-bit colour channel in a channel of the given bits.
inline std::uint32_t colourChannel(std::uint32_t value, std::int32_t bits)
{
    if (bits <= 0) {
        return 0;
    }
    // Wider channels are filled up with zero bits: 255 becomes 31 in five bits and 1020, not 1023,
    // in ten.
    return bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
}

inline std::uint32_t alphaValue(std::int32_t bits, double alpha)
{
    // Expects alpha from 0 to 1 and rounds down: 0.5 in eight bits gives 127. Zero bits give 0.
    return std::uint32_t(double(channelMax(bits)) * alpha);
}

} // namespace

// A buffer passed in must start at the lowest address, also when the stride is negative. If an
// argument is rejected, the buffer has not been taken over and still belongs to the caller.
CRGBAImage::CRGBAImage(std::uint8_t* buffer, CSize size, const IRGBAPixelFormat& format, std::int32_t stride,
                       bool ownsBuffer)
    : m_size(size), m_format(format), m_bytesPerPixel(m_format.getBytesPerPixel())
{
    if (size.width < 0 || size.height < 0) {
        throwInvalid("size", "CRGBAImage");
    }
    if (!m_format.isValid()) {
        throwInvalid("format", "CRGBAImage");
    }
    // Sizes are worked out in 64 bits so that large dimensions are rejected rather than wrapping
    // round.
    const std::int64_t packed = std::int64_t(m_bytesPerPixel) * size.width;
    if (packed > std::numeric_limits<std::int32_t>::max()) {
        throwInvalid("size", "CRGBAImage");
    }
    // A zero stride stands for rows without padding.
    if (stride == 0) {
        stride = std::int32_t(packed);
    }
    const std::int64_t rowStep = stride < 0 ? -std::int64_t(stride) : stride;
    // A row step may be longer than the pixels but not shorter, or rows would overlap. Three
    // pixels of three bytes need 9, so 12 or -12 passes and 8 does not.
    if (size.height > 0 && rowStep < packed) {
        throwInvalid("stride", "CRGBAImage");
    }
    const std::int64_t dataSize = rowStep * size.height;
    if (dataSize > std::int64_t(1) << 31) {
        throwInvalid("size", "CRGBAImage");
    }
    m_stride = stride;
    m_dataSize = std::size_t(dataSize);
    if (m_dataSize == 0) {
        // An image without pixels keeps no buffer, so an owned one is released right away. As free
        // is used here and in the destructor, an owned buffer must come from malloc.
        if (buffer && ownsBuffer) {
            std::free(buffer);
        }
        return;
    }
    if (buffer) {
        m_data = buffer;
        m_ownsData = ownsBuffer;
    } else {
        // The new pixels are not initialised; they hold arbitrary values until written.
        m_data = static_cast<std::uint8_t*>(std::malloc(m_dataSize));
        if (!m_data) {
            throw std::bad_alloc();
        }
        m_ownsData = true;
    }
    // With a negative stride the top row is the last in memory: three rows at -12 start 24 bytes
    // into the buffer.
    m_firstRow = stride >= 0 ? m_data : m_data + std::ptrdiff_t(size.height - 1) * rowStep;
}

CRGBAImage::~CRGBAImage()
{
    if (m_data && m_ownsData) {
        std::free(m_data);
    }
}

P<IPixelFormat> CRGBAImage::getPixelFormat() const
{
    return createObject<CRGBAPixelFormat>(m_format);
}

P<IRGBAPixelFormat> CRGBAImage::getRGBAPixelFormat() const
{
    return createObject<CRGBAPixelFormat>(m_format);
}

P<IImageScan> CRGBAImage::tryCreateScan(IPixelFormat* format, const CRect* rect, bool,
                                        IImageScanConverterFactory* factory)
{
    // The scan's constructor checks the rectangle, so a bad one throws here as well, despite the
    // "try" in the name.
    P<IImageScan> scan = createObject<CRGBAImageScan>(checkedCast<IRGBAImage>(this), rect);
    if (m_format.equals(format)) {
        return scan;
    }
    return factory ? factory->tryCreateConverter(scan.get(), format)
                   : tryCreateScanConverter(scan.get(), format);
}

P<IImageScan> CRGBAImage::createScan(IPixelFormat* format, const CRect* rect, bool,
                                     IImageScanConverterFactory* factory)
{
    P<IImageScan> scan = createObject<CRGBAImageScan>(checkedCast<IRGBAImage>(this), rect);
    if (m_format.equals(format)) {
        return scan;
    }
    return factory ? factory->createConverter(scan.get(), format) : createScanConverter(scan.get(), format);
}

void CRGBAImage::fill(std::uint32_t colour, double alpha)
{
    // The colour carries red in its lowest byte, then green, then blue, so 0x0000FF is pure red.
    // Each channel is fitted to the format's width and moved to its offset.
    const std::uint32_t pixel =
        shiftLeft(colourChannel(colour & 0xFF, m_format.getRedBits()), m_format.getRedOffset()) |
        shiftLeft(colourChannel((colour >> 8) & 0xFF, m_format.getGreenBits()), m_format.getGreenOffset()) |
        shiftLeft(colourChannel((colour >> 16) & 0xFF, m_format.getBlueBits()), m_format.getBlueOffset()) |
        shiftLeft(alphaValue(m_format.getAlphaBits(), alpha), m_format.getAlphaOffset());
    std::uint8_t bytes[4];
    // The pixel is laid out in bytes once and then copied; smaller formats take only the first
    // bytes.
    writePixel(bytes, 4, pixel);
    const std::int32_t bpp = m_bytesPerPixel;
    for (std::int32_t y = 0; y < m_size.height; ++y) {
        std::uint8_t* row = getRow(y);
        if (bpp == 4) {
            for (std::int32_t x = 0; x < m_size.width; ++x) {
                std::memcpy(row + 4 * x, bytes, 4);
            }
        } else {
            for (std::int32_t x = 0; x < m_size.width; ++x) {
                std::memcpy(row + std::ptrdiff_t(bpp) * x, bytes, std::size_t(bpp));
            }
        }
    }
    setOpaque(alpha == 1.0);
}

void CRGBAImage::setAlpha(double alpha)
{
    const std::int32_t bits = m_format.getAlphaBits();
    // Without alpha bits both mask and value are zero, and the loop leaves the pixels as they are.
    const std::uint32_t mask = shiftLeft(bits > 0 ? channelMax(bits) : 0, m_format.getAlphaOffset());
    const std::uint32_t value = shiftLeft(bits > 0 ? alphaValue(bits, alpha) : 0, m_format.getAlphaOffset());
    const std::int32_t bpp = m_bytesPerPixel;
    for (std::int32_t y = 0; y < m_size.height; ++y) {
        std::uint8_t* pixel = getRow(y);
        for (std::int32_t x = 0; x < m_size.width; ++x, pixel += bpp) {
            for (std::int32_t i = 0; i < bpp; ++i) {
                const std::uint8_t byteMask = std::uint8_t(mask >> (8 * i));
                // Only the alpha bits are replaced, so colour bits sharing a byte with them
                // survive. One alpha bit at offset 15 gives the byte masks 0x00 and 0x80.
                pixel[i] = std::uint8_t((pixel[i] & ~byteMask) | (std::uint8_t(value >> (8 * i)) & byteMask));
            }
        }
    }
    setOpaque(alpha == 1.0);
}

void CRGBAImage::updateOpaque()
{
    m_opaque = true;
    const std::int32_t bits = m_format.getAlphaBits();
    // A format without alpha is opaque, and so is an image without pixels.
    if (bits <= 0) {
        return;
    }
    const std::uint32_t mask = shiftLeft(channelMax(bits), m_format.getAlphaOffset());
    const std::int32_t bpp = m_bytesPerPixel;
    for (std::int32_t y = 0; y < m_size.height; ++y) {
        const std::uint8_t* pixel = getRow(y);
        for (std::int32_t x = 0; x < m_size.width; ++x, pixel += bpp) {
            // One pixel below full alpha settles the answer, so the search stops there.
            if ((readPixel(pixel, bpp) & mask) != mask) {
                m_opaque = false;
                return;
            }
        }
    }
}

void CRGBAImage::mirrorRows()
{
    const std::int32_t bpp = m_bytesPerPixel;
    std::uint8_t swap[4];
    for (std::int32_t y = 0; y < m_size.height; ++y) {
        std::uint8_t* row = getRow(y);
        // Swaps pairs from the outside in and leaves a middle pixel alone: at width 5, 0 swaps
        // with 4 and 1 with 3.
        for (std::int32_t j = 0; j < m_size.width - j - 1; ++j) {
            std::uint8_t* left = row + std::ptrdiff_t(j) * bpp;
            std::uint8_t* right = row + std::ptrdiff_t(m_size.width - 1 - j) * bpp;
            std::memcpy(swap, left, std::size_t(bpp));
            std::memcpy(left, right, std::size_t(bpp));
            std::memcpy(right, swap, std::size_t(bpp));
        }
    }
}

void CRGBAImage::flipRows()
{
    if (m_size.height > 0) {
        // No pixel moves. The last row must be found with the old stride, before the sign changes:
        // three rows at stride 12 move the start by 24 bytes and then step by -12. Scans made
        // earlier have their own start and stride and keep the old order.
        m_firstRow = getRow(m_size.height - 1);
    }
    m_stride = -m_stride;
}

CRGBAImageScan::CRGBAImageScan(IRGBAImage* image, const CRect* rect)
    : m_image(image), m_rect(0, 0, image->getSize().width, image->getSize().height),
      m_format(*image->getRGBAPixelFormat()), m_bytesPerPixel(m_format.getBytesPerPixel()),
      m_stride(image->getStride())
{
    if (rect) {
        const CSize size = image->getSize();
        // The sums are taken in 64 bits, since a large x plus width could overflow and slip past
        // the check.
        if (rect->x < 0 || rect->y < 0 || rect->width < 0 || rect->height < 0 ||
            std::int64_t(rect->x) + rect->width > size.width ||
            std::int64_t(rect->y) + rect->height > size.height) {
            throwInvalid("rect", "createScan");
        }
        m_rect = *rect;
    }
    // Counts the pixels of the rectangle only, not the padding at the end of a row.
    m_rowBytes = m_rect.width * m_bytesPerPixel;
    // An empty rectangle gets no start address, and getRowData then returns null.
    if (m_rect.width > 0 && m_rect.height > 0) {
        m_rowZero = image->getFirstRow() + std::ptrdiff_t(m_bytesPerPixel) * m_rect.x +
                    std::ptrdiff_t(m_stride) * m_rect.y;
    }
}

P<IPixelFormat> CRGBAImageScan::getPixelFormat() const
{
    return createObject<CRGBAPixelFormat>(m_format);
}

const std::uint8_t* CRGBAImageScan::getRowData(std::int32_t plane)
{
    if (plane != 0) {
        throwInvalid("plane", nullptr);
    }
    // The index is negative until the first row has been reached.
    if (m_rowIndex < 0 || !m_rowZero) {
        return nullptr;
    }
    return m_rowZero + std::ptrdiff_t(m_stride) * m_rowIndex;
}

std::int32_t CRGBAImageScan::getRowBytes(std::int32_t plane) const
{
    if (plane != 0) {
        throwInvalid("plane", nullptr);
    }
    return m_rowBytes;
}

bool CRGBAImageScan::nextRow()
{
    // At the end the index stays on the last row, so getRowData keeps returning that row after a
    // false.
    if (m_rect.width <= 0 || m_rowIndex + 1 >= m_rect.height) {
        return false;
    }
    ++m_rowIndex;
    return true;
}

std::int32_t CRGBAImageScan::skipRows(std::int32_t count)
{
    if (count <= 0 || m_rect.width <= 0 || m_rect.height <= 0) {
        return 0;
    }
    // Stops at the last row and returns the rows really moved. With ten rows, skipping 4 from the
    // start leads to index 3; skipping 20 from there moves 6, to index 9, and nextRow then returns
    // false.
    if (std::int64_t(m_rowIndex) + count >= m_rect.height) {
        count = m_rect.height - m_rowIndex - 1;
    }
    m_rowIndex += count;
    return count;
}

} // namespace orvo::gui
