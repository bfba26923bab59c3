/*
 * Carries status pictures over a stream as a width, a height and then the raw lines, for packed
 * 32-bit RGB and for planar YUV 4:2:0. Writing drops the padding between rows, and reading stores
 * the rows tightly packed. An image built from pointers only borrows its pixels, while one that
 * has been read owns them, and a flag tells the two apart when memory is freed. Sizes are checked
 * before any buffer is allocated.
 */
#include "vantel/juxstatus/StatusImages.h"

#include "orvo/Exceptions.h"
#include "orvo/Streams.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace vantel::juxstatus {

namespace {

std::int32_t readInt(orvo::IInStream* input)
{
    std::uint8_t bytes[4];
    input->readFully(bytes, 4);
    // Lowest byte first, whatever the byte order of the machine: 0x10 0x27 0 0 gives 10000. The
    // bytes are widened to unsigned before the shift, because shifting a high byte into the sign
    // bit of an int is best avoided.
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

void writeInt(orvo::IOutStream* output, std::int32_t value)
{
    auto v = std::uint32_t(value);
    std::uint8_t bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                             std::uint8_t(v >> 24)};
    output->write(bytes, 4);
}

// Reads `lines` lines of `lineBytes` each into rows `pitch` apart.
void readLines(orvo::IInStream* input, std::uint8_t* to, std::int64_t lines, std::int32_t lineBytes)
{
    // Empty lines (the chroma of a picture one pixel wide) read nothing.
    if (lineBytes <= 0) {
        return;
    }
    for (std::int64_t i = 0; i < lines; ++i) {
        // Rows land back to back. The index is 64 bits wide, so the offset is computed without
        // 32-bit overflow.
        input->readFully(to + i * lineBytes, lineBytes);
    }
}

void writeLines(orvo::IOutStream* output, const std::uint8_t* from, std::int32_t lines,
                std::int32_t lineBytes, std::int32_t pitch)
{
    for (std::int32_t i = 0; i < lines; ++i) {
        // Steps by pitch but writes only lineBytes, so padding stays out of the stream: with 3 RGB
        // pixels and a pitch of 16, each row sends 12 bytes.
        output->write(from + std::int64_t(i) * pitch, lineBytes);
    }
}

} // namespace

// Reads and checks the size for both image kinds. 0 x 0 and 5 x 0 pass, 0 x 5 and negative values
// are refused. The limits are divided instead of multiplying the sizes, so the check itself cannot
// overflow, and 4 bytes per pixel is the larger need of the two formats.
void CImage::readSize(orvo::IInStream* input, std::int32_t& width, std::int32_t& height)
{
    width = readInt(input);
    height = readInt(input);
    // A picture without columns has no rows either (their lines would be
    // empty reads), and a line's bytes fit a 32-bit count even without rows.
    if (width < 0 || height < 0 || (width == 0 && height > 0) || width > kMaxImageBytes / 4 ||
        (width > 0 && height > kMaxImageBytes / 4 / width)) {
        std::string text =
            "Refused status image size " + std::to_string(width) + " x " + std::to_string(height);
        throw orvo::CStreamError(orvo::String(text.c_str()), nullptr);
    }
}

void CImage::writeSize(orvo::IOutStream* output, std::int32_t width, std::int32_t height)
{
    writeInt(output, width);
    writeInt(output, height);
}

// Keeps the pointer without copying, so the pixels must outlive the image or its next read.
CRGBImage::CRGBImage(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                     std::int32_t lineDelta)
    : CImage(width, height), m_pixels(pixels), m_lineDelta(lineDelta)
{
}

CRGBImage::~CRGBImage()
{
    if (m_ownsPixels) {
        delete[] m_pixels;
    }
}

void CRGBImage::read(orvo::IInStream* input)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    readSize(input, width, height);
    std::int32_t lineBytes = width * 4;
    // Filled in a local buffer first. If a read throws, the buffer is freed and the image still
    // has its old picture and size.
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[std::size_t(lineBytes) * std::size_t(height)]);
    readLines(input, pixels.get(), height, lineBytes);
    // Only now is the old buffer given up, and only if an earlier read allocated it; borrowed
    // pixels belong to someone else.
    if (m_ownsPixels) {
        delete[] m_pixels;
    }
    m_width = width;
    m_height = height;
    m_lineDelta = lineBytes;
    m_pixels = pixels.release();
    m_ownsPixels = true;
}

void CRGBImage::write(orvo::IOutStream* output) const
{
    writeSize(output, m_width, m_height);
    if (m_pixels) {
        writeLines(output, m_pixels, m_height, m_width * 4, m_lineDelta);
    }
}

CYUV420Image::CYUV420Image(std::int32_t width, std::int32_t height, const std::uint8_t* y,
                           std::int32_t yPitch, const std::uint8_t* u, std::int32_t uPitch,
                           const std::uint8_t* v, std::int32_t vPitch)
    : CImage(width, height), m_y(y), m_u(u), m_v(v), m_yPitch(yPitch), m_uPitch(uPitch), m_vPitch(vPitch)
{
}

CYUV420Image::~CYUV420Image()
{
    freePlanes();
}

// Resets the pointers as well as the flag, so calling it again frees nothing twice.
void CYUV420Image::freePlanes()
{
    if (m_ownsPlanes) {
        delete[] m_y;
        delete[] m_u;
        delete[] m_v;
    }
    m_y = m_u = m_v = nullptr;
    m_ownsPlanes = false;
}

void CYUV420Image::read(orvo::IInStream* input)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    readSize(input, width, height);
    // Halves round down: a 5 x 3 picture has 2 x 1 chroma planes, 15 + 2 + 2 = 19 bytes in all.
    // The write method must round the same way or the planes would shift in the stream.
    std::int32_t chromaWidth = width / 2;
    std::int32_t chromaHeight = height / 2;
    std::unique_ptr<std::uint8_t[]> y(new std::uint8_t[std::size_t(width) * std::size_t(height)]);
    std::unique_ptr<std::uint8_t[]> u(new std::uint8_t[std::size_t(chromaWidth) * std::size_t(chromaHeight)]);
    std::unique_ptr<std::uint8_t[]> v(new std::uint8_t[std::size_t(chromaWidth) * std::size_t(chromaHeight)]);
    readLines(input, y.get(), height, width);
    readLines(input, u.get(), chromaHeight, chromaWidth);
    readLines(input, v.get(), chromaHeight, chromaWidth);
    // All three planes have arrived by now, so a failed read cannot leave the image with a mix of
    // old and new ones.
    freePlanes();
    m_width = width;
    m_height = height;
    m_y = y.release();
    m_u = u.release();
    m_v = v.release();
    m_yPitch = width;
    m_uPitch = chromaWidth;
    m_vPitch = chromaWidth;
    m_ownsPlanes = true;
}

void CYUV420Image::write(orvo::IOutStream* output) const
{
    writeSize(output, m_width, m_height);
    if (m_y && m_u && m_v) {
        // The planes go out in the order Y, U, V, which is the order read expects.
        writeLines(output, m_y, m_height, m_width, m_yPitch);
        writeLines(output, m_u, m_height / 2, m_width / 2, m_uPitch);
        writeLines(output, m_v, m_height / 2, m_width / 2, m_vPitch);
    }
}

} // namespace vantel::juxstatus
