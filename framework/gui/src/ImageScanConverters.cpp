/*
 * Converts rows of pixels from one RGBA layout to another as they are asked for. A manager asks
 * its factories for a converter, and the RGBA factory makes one when both formats fit. The
 * converter wraps the source scan, works out shifts, masks and lookup tables once in its
 * constructor, and fills its one-row buffer on the first getRowData after a move. nextRow,
 * skipRows and reset move the source and mark that buffer stale. The loop for a row depends on the
 * pixel sizes and on whether the tables change any value.
 */
#include "orvo/gui/ImageScanConverters.h"

#include "orvo/Localize.h"

#include <algorithm>
#include <cstring>

namespace orvo::gui {

namespace {

String describeFormat(const IBase* format)
{
    return format ? format->toString() : String("null");
}

// A null source or format appears as "null" in the text, so the message can be built for the very
// arguments that made the conversion fail.
String conversionDetails(const char* key, const char* text, IImageScan* source, IPixelFormat* format)
{
    P<IPixelFormat> sourceFormat = source ? source->getPixelFormat() : P<IPixelFormat>();
    return localizeText(String(key), String(text))
        .replace(String("%SOURCE%"), describeFormat(sourceFormat.get()))
        .replace(String("%DEST%"), describeFormat(format));
}

// Marked noreturn because callers go on to use the value they have just tested, as the converter's
// constructor does with sourceRGBA.
[[noreturn]] void throwInvalid(const char* argument)
{
    throw CInvalidArgError(String(argument), String(null), nullptr, nullptr);
}

// The factory converts only formats whose tables stay small.
bool isConvertible(const CRGBAPixelFormat& source, const CRGBAPixelFormat& destination)
{
    if (!source.isValid() || !destination.isValid()) {
        return false;
    }
    // Tables are indexed by source value, so only source widths are limited: 16 bits give 65536
    // entries of 4 bytes, or 256 KiB a table. The limit also keeps the shift in 1u << sourceBits
    // below 32.
    for (int channel = 0; channel < 4; ++channel) {
        if (source.getChannelBits(channel) > 16) {
            return false;
        }
    }
    return true;
}

template <int Bytes> inline std::uint32_t readValue(const std::uint8_t* pixel)
{
    if constexpr (Bytes == 4) {
        // memcpy reads the pixel at any alignment, since a row need not start on a 4-byte
        // boundary.
        std::uint32_t value;
        std::memcpy(&value, pixel, 4);
        return value;
    } else if constexpr (Bytes == 3) {
        // Built low byte first: the bytes 10 20 30 (hex) give 0x302010. Reading 4 bytes here would
        // run past the row at its last pixel.
        return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8 | std::uint32_t(pixel[2]) << 16;
    } else if constexpr (Bytes == 2) {
        return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8;
    } else {
        return pixel[0];
    }
}

template <int Bytes> inline void writeValue(std::uint8_t* pixel, std::uint32_t value)
{
    if constexpr (Bytes == 4) {
        std::memcpy(pixel, &value, 4);
    } else if constexpr (Bytes == 3) {
        // Exactly three bytes are written; a fourth would hit the next pixel or, at the end of the
        // row, memory past the buffer.
        pixel[0] = std::uint8_t(value);
        pixel[1] = std::uint8_t(value >> 8);
        pixel[2] = std::uint8_t(value >> 16);
    } else if constexpr (Bytes == 2) {
        pixel[0] = std::uint8_t(value);
        pixel[1] = std::uint8_t(value >> 8);
    } else {
        pixel[0] = std::uint8_t(value);
    }
}

// What a loop needs besides the pixels, in arrays of four with alpha at index 3. It borrows the
// converter's arrays and must not outlive them.
struct ConversionTables {
    const std::uint32_t* const* table;
    const std::uint32_t* sourceShift;
    const std::uint32_t* sourceMask;
    const std::uint32_t* destinationShift;
};

template <int SourceBytes, int DestinationBytes>
void convertLoop(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width,
                 const ConversionTables& t)
{
    // Local copies, because a write through a byte pointer may alias these arrays, which would
    // then have to be read again for every pixel.
    const std::uint32_t *t0 = t.table[0], *t1 = t.table[1], *t2 = t.table[2], *t3 = t.table[3];
    const std::uint32_t s0 = t.sourceShift[0], s1 = t.sourceShift[1], s2 = t.sourceShift[2],
                        s3 = t.sourceShift[3];
    const std::uint32_t m0 = t.sourceMask[0], m1 = t.sourceMask[1], m2 = t.sourceMask[2],
                        m3 = t.sourceMask[3];
    const std::uint32_t d0 = t.destinationShift[0], d1 = t.destinationShift[1], d2 = t.destinationShift[2],
                        d3 = t.destinationShift[3];
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint32_t v = readValue<SourceBytes>(source);
        // The mask keeps each index inside its table. For a 4-bit channel at offset 8 going to 8
        // bits at offset 16, v = 0x0A00 gives index 10, table value 170 and 0xAA0000 in the
        // result.
        const std::uint32_t out = t0[(v >> s0) & m0] << d0 | t1[(v >> s1) & m1] << d1 |
                                  t2[(v >> s2) & m2] << d2 | t3[(v >> s3) & m3] << d3;
        writeValue<DestinationBytes>(destination, out);
        source += SourceBytes;
        destination += DestinationBytes;
    }
}

// Every table is the identity (or the constant of a missing alpha): the same
// result by shifts and masks alone.
template <int SourceBytes, int DestinationBytes>
void shiftLoop(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width,
               const ConversionTables& t)
{
    const std::uint32_t s0 = t.sourceShift[0], s1 = t.sourceShift[1], s2 = t.sourceShift[2],
                        s3 = t.sourceShift[3];
    const std::uint32_t m0 = t.sourceMask[0], m1 = t.sourceMask[1], m2 = t.sourceMask[2],
                        m3 = t.sourceMask[3];
    const std::uint32_t d0 = t.destinationShift[0], d1 = t.destinationShift[1], d2 = t.destinationShift[2],
                        d3 = t.destinationShift[3];
    // A missing alpha has a mask of 0 and a one-entry table.
    const std::uint32_t constant = m3 == 0 ? t.table[3][0] << d3 : 0;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint32_t v = readValue<SourceBytes>(source + std::ptrdiff_t(x) * SourceBytes);
        // Without source alpha m3 is 0, so the alpha term is 0 and constant fills those bits:
        // 8-bit alpha at offset 24 gives 0xFF000000. With source alpha, constant is 0 and changes
        // nothing.
        const std::uint32_t out = ((v >> s0) & m0) << d0 | ((v >> s1) & m1) << d1 | ((v >> s2) & m2) << d2 |
                                  ((v >> s3) & m3) << d3 | constant;
        writeValue<DestinationBytes>(destination + std::ptrdiff_t(x) * DestinationBytes, out);
    }
}

// Red and blue exchanged between the two 32-bit orders of 8-bit channels,
// green and alpha in place: the commonest conversion, with constant shifts.
void swapRedBlueLoop(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width,
                     const ConversionTables&)
{
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, source + std::ptrdiff_t(x) * 4, 4);
        // 0x80112233 becomes 0x80332211: the first mask keeps 0x80 and 0x22 in place, while 0x11
        // and 0x33 trade places.
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(destination + std::ptrdiff_t(x) * 4, &v, 4);
    }
}

// A missing alpha has mask 0 and fails here, as it must: the swap loop would copy the source's
// unused byte where full alpha belongs. Destination widths are not tested, so the answer holds
// only for identity tables, which convertRow checks first.
bool swapsRedAndBlue(const ConversionTables& t)
{
    const std::uint32_t* s = t.sourceShift;
    const std::uint32_t* d = t.destinationShift;
    const std::uint32_t* m = t.sourceMask;
    return m[0] == 0xFF && m[1] == 0xFF && m[2] == 0xFF && m[3] == 0xFF && s[1] == 8 && d[1] == 8 &&
           s[3] == 24 && d[3] == 24 &&
           ((s[0] == 16 && d[0] == 0 && s[2] == 0 && d[2] == 16) ||
            (s[0] == 0 && d[0] == 16 && s[2] == 16 && d[2] == 0));
}

using ConvertFunction = void (*)(const std::uint8_t*, std::uint8_t*, std::int32_t, const ConversionTables&);

// The loop of a family for the two pixel widths.
template <template <int, int> class Loop, int SourceBytes>
ConvertFunction pickFor(std::int32_t destinationBytes)
{
    // Turns the run-time pixel size into a template argument, so the loop works with constant
    // sizes. Any size other than 4, 3 or 2 is taken as 1 byte.
    switch (destinationBytes) {
    case 4:
        return &Loop<SourceBytes, 4>::run;
    case 3:
        return &Loop<SourceBytes, 3>::run;
    case 2:
        return &Loop<SourceBytes, 2>::run;
    default:
        return &Loop<SourceBytes, 1>::run;
    }
}

template <template <int, int> class Loop>
ConvertFunction pick(std::int32_t sourceBytes, std::int32_t destinationBytes)
{
    // Fixes the source size first and leaves the destination to pickFor: sizes 3 and 4 end at
    // Loop<3, 4>::run.
    switch (sourceBytes) {
    case 4:
        return pickFor<Loop, 4>(destinationBytes);
    case 3:
        return pickFor<Loop, 3>(destinationBytes);
    case 2:
        return pickFor<Loop, 2>(destinationBytes);
    default:
        return pickFor<Loop, 1>(destinationBytes);
    }
}

// A function template cannot be a template template argument, so each loop is wrapped in a class
// template whose run has the ConvertFunction signature.
template <int S, int D> struct TableLoop {
    static void run(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width,
                    const ConversionTables& t)
    {
        convertLoop<S, D>(source, destination, width, t);
    }
};

template <int S, int D> struct ShiftLoop {
    static void run(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width,
                    const ConversionTables& t)
    {
        shiftLoop<S, D>(source, destination, width, t);
    }
};

// A shift of 32 or more bits gives 0 rather than undefined behaviour.
inline std::uint32_t safeShift(std::int32_t offset)
{
    // Negative offsets become 0 as well, since shifting by a negative count is just as undefined.
    return offset >= 0 && offset < 32 ? std::uint32_t(offset) : 0;
}

} // namespace

// Null details choose the plain message; otherwise they are put in place of %DETAILS%, inside the
// brackets.
CImageConversionError::CImageConversionError(const String& details)
    : CError(details->isNull() ? localizeText(String("orvo.gui.CImageConversionError.Desc.NoDetails"),
                                              String("Error converting image data."))
                               : localizeText(String("orvo.gui.CImageConversionError.Desc"),
                                              String("Error converting image data (%DETAILS%)."))
                                     .replace(String("%DETAILS%"), details))
{
}

P<CException> CImageConversionError::clone() const
{
    return createObject<CImageConversionError>(*this);
}

CImageScanConverterManager::CImageScanConverterManager() : m_factories(createArray()) {}

// The copy holds references, so the factories can be called without the mutex and stay alive even
// if they are unregistered meanwhile.
std::vector<P<IBase>> CImageScanConverterManager::copyFactories() const
{
    std::lock_guard lock(m_mutex);
    std::vector<P<IBase>> factories;
    const std::int32_t count = m_factories->getCount();
    factories.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        factories.emplace_back(m_factories->get(i));
    }
    return factories;
}

P<IImageScan> CImageScanConverterManager::tryCreateConverter(IImageScan* source, IPixelFormat* format)
{
    const std::vector<P<IBase>> factories = copyFactories();
    // Newest first, so a factory registered later takes precedence over an earlier one that
    // accepts the same formats.
    for (auto it = factories.rbegin(); it != factories.rend(); ++it) {
        if (auto* factory = dynamicCast<IImageScanConverterFactory>(it->get())) {
            if (P<IImageScan> converter = factory->tryCreateConverter(source, format)) {
                return converter;
            }
        }
    }
    return nullptr;
}

P<IImageScan> CImageScanConverterManager::createConverter(IImageScan* source, IPixelFormat* format)
{
    // Same search as tryCreateConverter, but a pair that no factory accepts ends in an exception
    // instead of null.
    if (P<IImageScan> converter = tryCreateConverter(source, format)) {
        return converter;
    }
    throw CImageConversionError(conversionDetails("orvo.gui.CImageScanConverterManager.CreateConverterFailed",
                                                  "No suitable converter could be created from '%SOURCE%' to "
                                                  "'%DEST%'.",
                                                  source, format));
}

void CImageScanConverterManager::registerFactory(IImageScanConverterFactory* factory)
{
    if (factory) {
        std::lock_guard lock(m_mutex);
        m_factories->add(factory);
    }
}

// A search already under way works on its own copy of the list and may still ask the factory
// removed here.
void CImageScanConverterManager::unregisterFactory(IImageScanConverterFactory* factory)
{
    if (factory) {
        std::lock_guard lock(m_mutex);
        m_factories->remove(factory);
    }
}

// Gives null, not an exception, for a null argument, a format that is not RGBA or a pair
// isConvertible refuses, so the manager can go on to its next factory. The constructor repeats the
// format tests and throws.
P<IImageScan> CRGBAImageScanConverterFactory::tryCreateConverter(IImageScan* source, IPixelFormat* format)
{
    auto* destination = dynamicCast<IRGBAPixelFormat>(format);
    if (!source || !destination) {
        return nullptr;
    }
    P<IPixelFormat> sourceFormat = source->getPixelFormat();
    auto* sourceRGBA = dynamicCast<IRGBAPixelFormat>(sourceFormat.get());
    if (!sourceRGBA || !isConvertible(CRGBAPixelFormat(*sourceRGBA), CRGBAPixelFormat(*destination))) {
        return nullptr;
    }
    return createObject<CRGBAImageScanConverter>(source, *destination);
}

P<IImageScan> CRGBAImageScanConverterFactory::createConverter(IImageScan* source, IPixelFormat* format)
{
    if (P<IImageScan> converter = tryCreateConverter(source, format)) {
        return converter;
    }
    throw CImageConversionError(conversionDetails("orvo.gui.CRGBAImageScanConverter.CannotConvert",
                                                  "Cannot convert from '%SOURCE%' to '%DEST%'.", source,
                                                  format));
}

// source must not be null, as it is used at once; the factory checks this before it creates a
// converter.
CRGBAImageScanConverter::CRGBAImageScanConverter(IImageScan* source, const IRGBAPixelFormat& format)
    : m_source(source), m_destinationFormat(format)
{
    const P<IPixelFormat> sourceFormatRef = source->getPixelFormat();
    const auto* sourceRGBA = checkedCast<IRGBAPixelFormat>(sourceFormatRef.get());
    if (!sourceRGBA) {
        throwInvalid("source");
    }
    const CRGBAPixelFormat sourceFormat(*sourceRGBA);
    if (!isConvertible(sourceFormat, m_destinationFormat)) {
        throwInvalid("format");
    }
    // A negative width counts as 0, which gives an empty buffer and loops that do nothing.
    m_width = std::max(0, source->getRect().width);
    m_sourceBytesPerPixel = sourceFormat.getBytesPerPixel();
    m_destinationBytesPerPixel = m_destinationFormat.getBytesPerPixel();
    m_rowBytes = m_destinationBytesPerPixel * m_width;
    m_rowBuffer.resize(std::size_t(m_rowBytes));

    const bool sourceHasAlpha = sourceFormat.getAlphaBits() > 0;
    try {
        for (int i = 0; i < 4; ++i) {
            const std::int32_t sourceBits = sourceFormat.getChannelBits(i);
            const std::int32_t destinationBits = m_destinationFormat.getChannelBits(i);
            m_sourceShift[i] = safeShift(sourceFormat.getChannelOffset(i));
            // The mask is also the highest value and the last table index: 5 bits give 31 and a
            // table of 32 entries, 0 bits give 0 and a single entry.
            m_sourceMask[i] = (1u << sourceBits) - 1u;
            m_destinationShift[i] = safeShift(m_destinationFormat.getChannelOffset(i));
            const bool missingAlpha = i == 3 && !sourceHasAlpha;
            if (!missingAlpha) {
                // A table depends only on the two widths, so a channel reuses that of an earlier
                // one with the same pair; four 8-bit channels going to 8 bits need one table.
                // Missing alpha stays out because its entry is a constant, not a scaled value.
                for (int e = i - 1; e >= 0; --e) {
                    if (sourceFormat.getChannelBits(e) == sourceBits &&
                        m_destinationFormat.getChannelBits(e) == destinationBits) {
                        m_table[i] = m_table[e];
                        break;
                    }
                }
            }
            if (m_table[i]) {
                continue;
            }
            const std::uint32_t sourceMax = m_sourceMask[i];
            const std::uint32_t destinationMax =
                destinationBits >= 32 ? 0xFFFFFFFFu : (1u << std::max(0, destinationBits)) - 1u;
            auto* table = new std::uint32_t[std::size_t(sourceMax) + 1];
            m_table[i] = table;
            // Only newly made tables are noted as owned. m_table can hold one table several times,
            // and deleting through it would free that table twice.
            m_ownedTable[i] = table;
            if (missingAlpha) {
                // Pixels without alpha come out opaque: 255 for 8 bits. If the destination has no
                // alpha either, destinationMax is 0 and so is the entry.
                table[0] = destinationMax;
                continue;
            }
            // Maps the full source range onto the full destination range. From 4 to 8 bits the
            // factor is 17, so 10 becomes 170; from 8 to 5 bits 128 gives 15.56, cut to 15. The
            // test for 0 keeps an absent source channel from dividing by zero.
            const double factor =
                sourceMax == 0 || destinationMax == 0 ? 0.0 : double(destinationMax) / double(sourceMax);
            for (std::uint32_t j = 0; j <= sourceMax; ++j) {
                const double value = double(j) * factor;
                // The bound keeps an entry within its channel's bits, so it cannot spill into a
                // neighbouring channel when shifted.
                table[j] = value >= double(destinationMax) ? destinationMax : std::uint32_t(value);
            }
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so tables made before a failed
        // allocation are freed here.
        for (auto* table : m_ownedTable) {
            delete[] table;
        }
        throw;
    }
    // 8 to 8 bits has factor 1 and passes; 5 to 8 bits maps 1 to 8 and fails. One mismatch in any
    // channel settles it. Missing alpha is left out because shiftLoop adds it as a constant.
    m_identityTables = true;
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && !sourceHasAlpha) {
            continue;
        }
        for (std::uint32_t j = 0; j <= m_sourceMask[i] && m_identityTables; ++j) {
            m_identityTables = m_table[i][j] == j;
        }
    }
}

CRGBAImageScanConverter::~CRGBAImageScanConverter()
{
    for (auto* table : m_ownedTable) {
        delete[] table;
    }
}

// Made anew from m_destinationFormat on each call, so the caller gets a copy and not the
// converter's own format.
P<IPixelFormat> CRGBAImageScanConverter::getPixelFormat() const
{
    return createObject<CRGBAPixelFormat>(m_destinationFormat);
}

// Converts at most once per row: repeated calls return the same buffer until the source moves. The
// next conversion overwrites that buffer, so callers must copy what they want to keep.
const std::uint8_t* CRGBAImageScanConverter::getRowData(std::int32_t plane)
{
    if (plane != 0) {
        throwInvalid("plane");
    }
    if (!m_rowConverted) {
        const std::uint8_t* source = m_source->getRowData(0);
        if (!source) {
            // m_rowConverted stays false, so a later call asks the source again.
            return nullptr;
        }
        // The loops trust m_width and would read past a shorter row. Compared in 64 bits, since
        // the product may not fit in 32; 640 pixels of 3 bytes need 1920.
        if (std::int64_t(m_source->getRowBytes(0)) < std::int64_t(m_sourceBytesPerPixel) * m_width) {
            throwInvalid("source");
        }
        convertRow(source);
    }
    return m_rowBuffer.data();
}

std::int32_t CRGBAImageScanConverter::getRowBytes(std::int32_t plane) const
{
    if (plane != 0) {
        throwInvalid("plane");
    }
    return m_rowBytes;
}

bool CRGBAImageScanConverter::nextRow()
{
    const bool moved = m_source->nextRow();
    // If the source did not move, the converted row is still the current one and is kept.
    if (moved) {
        m_rowConverted = false;
    }
    return moved;
}

std::int32_t CRGBAImageScanConverter::skipRows(std::int32_t count)
{
    const std::int32_t moved = m_source->skipRows(count);
    // A result of 0 or less counts as no move, so the buffer stays valid.
    if (moved > 0) {
        m_rowConverted = false;
    }
    return moved;
}

void CRGBAImageScanConverter::reset()
{
    m_source->reset();
    // Cleared without a test, as reset does not report whether the source's row changed.
    m_rowConverted = false;
}

void CRGBAImageScanConverter::convertRow(const std::uint8_t* source)
{
    const ConversionTables tables{m_table, m_sourceShift, m_sourceMask, m_destinationShift};
    // Identity tables allow the loop without lookups; if any value changes, the table loop is
    // needed.
    ConvertFunction loop = m_identityTables
                               ? pick<ShiftLoop>(m_sourceBytesPerPixel, m_destinationBytesPerPixel)
                               : pick<TableLoop>(m_sourceBytesPerPixel, m_destinationBytesPerPixel);
    // The swap loop handles 4-byte pixels only and ignores the tables, so sizes and identity must
    // be checked before it replaces the general choice.
    if (m_identityTables && m_sourceBytesPerPixel == 4 && m_destinationBytesPerPixel == 4 &&
        swapsRedAndBlue(tables)) {
        loop = &swapRedBlueLoop;
    }
    loop(source, m_rowBuffer.data(), m_width, tables);
    m_rowConverted = true;
    // Counts conversions, not calls: asking twice for the same row adds one.
    ++m_convertedRows;
}

// Asks the shared manager and gives null when no factory accepts the pair; createScanConverter
// throws CImageConversionError instead.
P<IImageScan> tryCreateScanConverter(IImageScan* source, IPixelFormat* format)
{
    return getImageScanConverterManager()->tryCreateConverter(source, format);
}

P<IImageScan> createScanConverter(IImageScan* source, IPixelFormat* format)
{
    return getImageScanConverterManager()->createConverter(source, format);
}

} // namespace orvo::gui
