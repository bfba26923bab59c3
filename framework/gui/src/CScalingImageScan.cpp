/*
 * Presents a source image scan at another size, row by row, by bilinear interpolation in integer
 * weights. If target and source sizes match, the calls go straight to the source. Otherwise the
 * constructor settles a format with 8 bits per colour channel, converting the source when needed,
 * and nextRow or skipRows only move an index. The pixels are worked out on the first getRowData
 * for a row: computeRow mixes two source rows vertically, then stretchRow mixes neighbouring
 * pixels horizontally. The source is read forwards where possible and rewound only to reach an
 * earlier row.
 */
#include "orvo/gui/CScalingImageScan.h"

#include "orvo/Exceptions.h"
#include "orvo/gui/CRGBAPixelFormat.h"
#include "orvo/gui/ImageScanConverters.h"

#include <algorithm>
#include <cstring>

namespace orvo::gui {

namespace {

[[noreturn]] void throwInvalid(const char* argument)
{
    throw CInvalidArgError(String(argument), String(null), nullptr, nullptr);
}

// Accepts formats that can be interpolated byte by byte. Channel order is not tested, because each
// byte of a pixel is mixed in the same way.
bool isWorkingFormat(const IRGBAPixelFormat& format)
{
    const std::int32_t bpp = format.getBitsPerPixel();
    const std::int32_t alpha = format.getAlphaBits();
    return format.getRedBits() == 8 && format.getGreenBits() == 8 && format.getBlueBits() == 8 &&
           (alpha == 8 || alpha == 0) && (bpp == 32 || bpp == 24) && CRGBAPixelFormat(format).isValid();
}

// One row stretched horizontally: 20-bit source positions, 11-bit weights on
// the vertically mixed values; the last output mixes with the last source
// pixel, so nothing beyond the row is read.
template <int B>
void stretchRow(const std::uint32_t* mixed, std::int32_t sourceWidth, std::uint8_t* out,
                std::int32_t targetWidth)
{
    // Positions are fixed point with 20 fraction bits, and the step maps the first and last target
    // pixels to the first and last source pixels. For 3 source and 5 target pixels it is 2 *
    // 1048576 / 4 = 524288, half a source pixel. A single target pixel takes the first source
    // pixel.
    const std::int64_t one = std::int64_t(1) << 20;
    const std::int64_t step =
        targetWidth == 1 ? 0 : (std::int64_t(sourceWidth) * one - one) / (targetWidth - 1);
    std::int64_t accumulator = 0;
    std::uint32_t a = 0;
    std::uint32_t l = 2048;
    const std::uint32_t* current = mixed;
    const std::uint32_t* last = mixed + std::ptrdiff_t(sourceWidth - 1) * B;
    for (std::int32_t x = 0; x < targetWidth - 1; ++x, out += B) {
        for (int c = 0; c < B; ++c) {
            // The inputs already carry the vertical factor 2048 and l + a is also 2048, so
            // shifting by 22 removes both. The largest sum, 255 * 2048 * 2048, still fits in 32
            // bits.
            out[c] = std::uint8_t((current[c] * l + current[c + B] * a) >> 22);
        }
        accumulator += step;
        // Whole pixels move the pointer on, and only the fraction stays in the accumulator.
        // Shifting that by 9 turns 20 bits into an 11-bit weight of at most 2047.
        if (accumulator >= one) {
            current += std::ptrdiff_t(accumulator >> 20) * B;
            accumulator &= one - 1;
        }
        a = std::uint32_t(accumulator >> 9);
        l = 2048 - a;
    }
    // The step is rounded down, so the position may stop just short of the end. From 2 to 4 pixels
    // the step is 349525, three steps give 1048575, and the weights here are 1 and 2047.
    for (int c = 0; c < B; ++c) {
        out[c] = std::uint8_t((current[c] * l + last[c] * a) >> 22);
    }
}

} // namespace

CScalingImageScan::CScalingImageScan(IImageScan* source, CSize target)
    : m_source(source), m_target(target), m_sourceSize{source->getRect().width, source->getRect().height}
{
    if (target.width < 0 || target.height < 0) {
        throwInvalid("target");
    }
    // With equal sizes the constructor stops here, so no working format or buffers are set up, and
    // the other methods must test m_scaling before using them.
    m_scaling = !(m_target == m_sourceSize);
    if (!m_scaling) {
        return;
    }
    P<IPixelFormat> sourceFormat = source->getPixelFormat();
    auto* rgba = dynamicCast<IRGBAPixelFormat>(sourceFormat.get());
    if (rgba && isWorkingFormat(*rgba)) {
        m_workingFormat = createObject<CRGBAPixelFormat>(*rgba);
    } else {
        // An RGBA source without alpha becomes 24-bit RGB; one with alpha, or a source that is not
        // RGBA at all, becomes 32-bit RGBA. From here on the scan reads the converter instead of
        // the original source.
        if (rgba && rgba->getAlphaBits() == 0) {
            m_workingFormat = createObject<CRGBAPixelFormat>(rgbPixelFormat());
        } else {
            m_workingFormat = createObject<CRGBAPixelFormat>(rgbaPixelFormat());
        }
        m_source = createScanConverter(source, m_workingFormat.get());
    }
    m_bytesPerPixel = m_workingFormat->getBitsPerPixel() / 8;
    m_rowBuffer.resize(std::size_t(std::max(0, m_target.width)) * std::size_t(m_bytesPerPixel));
    m_sourceRowBuffer.resize(std::size_t(std::max(0, m_sourceSize.width)) * std::size_t(m_bytesPerPixel));
}

CRect CScalingImageScan::getRect() const
{
    return m_scaling ? CRect(0, 0, m_target.width, m_target.height) : m_source->getRect();
}

P<IPixelFormat> CScalingImageScan::getPixelFormat() const
{
    return m_scaling ? P<IPixelFormat>(m_workingFormat) : m_source->getPixelFormat();
}

std::int32_t CScalingImageScan::getRowBytes(std::int32_t plane) const
{
    if (!m_scaling) {
        return m_source->getRowBytes(plane);
    }
    if (plane != 0) {
        throwInvalid("plane");
    }
    // Rows are packed without padding, for example 10 pixels of 3 bytes give 30.
    return m_target.width * m_bytesPerPixel;
}

std::int32_t CScalingImageScan::getRowIndex() const
{
    return m_scaling ? m_rowIndex : m_source->getRowIndex();
}

bool CScalingImageScan::nextRow()
{
    if (!m_scaling) {
        return m_source->nextRow();
    }
    // At the end the index stays on the last row, so that row's data can still be fetched.
    if (m_rowIndex + 1 >= m_target.height) {
        return false;
    }
    ++m_rowIndex;
    m_rowReady = false;
    return true;
}

std::int32_t CScalingImageScan::skipRows(std::int32_t count)
{
    if (!m_scaling) {
        return m_source->skipRows(count);
    }
    // A negative count moves nothing. The index may reach m_target.height: from -1 with 4 target
    // rows, up to 5 steps are taken. computeRow limits the index to the last row.
    count = std::max(0, std::min(count, m_target.height - m_rowIndex));
    m_rowIndex += count;
    m_rowReady = false;
    return count;
}

void CScalingImageScan::reset()
{
    if (!m_scaling) {
        m_source->reset();
        return;
    }
    // The source itself is not rewound here; moveSourceTo does so when an earlier row is needed.
    // Clearing the cached row number forces a fresh copy.
    m_rowIndex = -1;
    m_cachedSourceRow = -1;
    m_rowReady = false;
}

const std::uint8_t* CScalingImageScan::getRowData(std::int32_t plane)
{
    if (!m_scaling) {
        return m_source->getRowData(plane);
    }
    if (plane != 0) {
        throwInvalid("plane");
    }
    // Before the first nextRow, or when either size is empty, there is no row to give. The pointer
    // returned below refers to a shared buffer that the next computed row overwrites.
    if (m_rowIndex < 0 || m_target.width <= 0 || m_target.height <= 0 || m_sourceSize.width <= 0 ||
        m_sourceSize.height <= 0) {
        return nullptr;
    }
    if (!m_rowReady) {
        computeRow();
    }
    return m_rowBuffer.data();
}

void CScalingImageScan::moveSourceTo(std::int32_t row)
{
    std::int32_t index = m_source->getRowIndex();
    if (index == row) {
        return;
    }
    // The source only skips forwards, so an earlier row needs a reset to the position before row
    // 0. Going from 5 to 3 means a reset and a skip of 4.
    if (index > row) {
        m_source->reset();
        index = -1;
    }
    m_source->skipRows(row - index);
}

// The rows of the source, checked against the length the scan needs.
static const std::uint8_t* checkedRow(IImageScan* source, std::size_t bytes)
{
    const std::uint8_t* row = source->getRowData(0);
    if (!row || std::size_t(std::max(0, source->getRowBytes(0))) < bytes) {
        throwInvalid("source");
    }
    return row;
}

void CScalingImageScan::computeRow()
{
    const std::int32_t b = m_bytesPerPixel;
    const std::size_t sourceRowBytes = m_sourceRowBuffer.size();
    const std::int32_t rowIndex = std::min(m_rowIndex, m_target.height - 1);
    // Maps the first and last target rows to the first and last source rows. With 5 target and 3
    // source rows, row 1 lands at 1 / 4 * 2 = 0.5, halfway between source rows 0 and 1.
    const double e = m_target.height == 1
                         ? 0.0
                         : double(rowIndex) / double(m_target.height - 1) * double(m_sourceSize.height - 1);
    const std::int32_t f = std::int32_t(e);
    // The upper row is copied because fetching the lower one moves the source on. When enlarging,
    // several target rows share the same upper row, and the copy saves rewinding for each of them.
    if (f != m_cachedSourceRow) {
        moveSourceTo(f);
        std::memcpy(m_sourceRowBuffer.data(), checkedRow(m_source.get(), sourceRowBytes), sourceRowBytes);
        m_cachedSourceRow = f;
    }
    const double frac = e - f;
    const std::uint8_t* upper = m_sourceRowBuffer.data();
    const std::uint8_t* lower = upper;
    // Below this threshold, or on the last source row, lower stays equal to upper and the mix
    // gives the upper row unchanged.
    if (frac > 0.001 && f + 1 < m_sourceSize.height) {
        moveSourceTo(f + 1);
        lower = checkedRow(m_source.get(), sourceRowBytes);
    }
    const std::uint32_t w = std::uint32_t(frac * 2048.0);
    const std::uint32_t wu = 2048 - w;
    std::uint8_t* out = m_rowBuffer.data();

    // The rows mixed vertically once (11-bit weights), then horizontally.
    const std::size_t count = std::size_t(m_sourceSize.width) * std::size_t(b);
    m_mixedRow.resize(count);
    std::uint32_t* mixed = m_mixedRow.data();
    // Both branches leave values scaled by 2048, which the later shifts rely on.
    if (w == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            mixed[i] = std::uint32_t(upper[i]) << 11;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            mixed[i] = upper[i] * wu + lower[i] * w;
        }
    }

    // stretchRow reads the pixel after the current one, so a source one pixel wide must be handled
    // here. Only the vertical weight has been applied, hence the shift by 11 rather than 22.
    if (m_sourceSize.width == 1) {
        for (std::int32_t c = 0; c < b; ++c) {
            out[c] = std::uint8_t(mixed[c] >> 11);
        }
        for (std::int32_t x = 1; x < m_target.width; ++x) {
            std::memcpy(out + std::ptrdiff_t(x) * b, out, std::size_t(b));
        }
        m_rowReady = true;
        return;
    }

    if (b == 4) {
        stretchRow<4>(mixed, m_sourceSize.width, out, m_target.width);
    } else {
        stretchRow<3>(mixed, m_sourceSize.width, out, m_target.width);
    }
    m_rowReady = true;
}

} // namespace orvo::gui
