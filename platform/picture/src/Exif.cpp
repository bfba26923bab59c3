/*
 * Turns the first directory of a TIFF structure into named texts and numbers. readExif checks the
 * header and byte order, wraps what follows in a Tiff, then walks the directory's 12-byte entries:
 * nameOf and typeSize decide whether an entry is wanted, and its type picks the map it goes to.
 * Tiff's reading methods do no checking of their own, so readExif must prove a span first, by fits
 * or by the size tests around it.
 */
#include "picture/Exif.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace picture {

namespace {

struct TagName {
    std::uint16_t id;
    const char* name;
};

// The TIFF and EXIF tags of the main directory, sorted by id.
constexpr TagName kNames[] = {
    {0x00FE, "NewSubfileType"},
    {0x00FF, "SubfileType"},
    {0x0100, "ImageWidth"},
    {0x0101, "ImageLength"},
    {0x0102, "BitsPerSample"},
    {0x0103, "Compression"},
    {0x0106, "PhotometricInterpretation"},
    {0x010D, "DocumentName"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0111, "StripOffsets"},
    {0x0112, "Orientation"},
    {0x0115, "SamplesPerPixel"},
    {0x0116, "RowsPerStrip"},
    {0x0117, "StripByteCounts"},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x011C, "PlanarConfiguration"},
    {0x0128, "ResolutionUnit"},
    {0x012D, "TransferFunction"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x013C, "HostComputer"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x0201, "JPEGInterchangeFormat"},
    {0x0202, "JPEGInterchangeFormatLength"},
    {0x0211, "YCbCrCoefficients"},
    {0x0212, "YCbCrSubSampling"},
    {0x0213, "YCbCrPositioning"},
    {0x0214, "ReferenceBlackWhite"},
    {0x4746, "Rating"},
    {0x4749, "RatingPercent"},
    {0x8298, "Copyright"},
    {0x8769, "ExifIFDPointer"},
    {0x8825, "GPSInfoIFDPointer"},
};

// Binary search, so kNames has to stay in ascending id order or entries can be missed. The search
// stops at the first id not below the key: 0x0104 lands on 0x0106, and the equality test turns
// that into null.
const char* nameOf(std::uint16_t id)
{
    const auto found =
        std::lower_bound(std::begin(kNames), std::end(kNames), id,
                         [](const TagName& entry, std::uint16_t key) { return entry.id < key; });
    return found != std::end(kNames) && found->id == id ? found->name : nullptr;
}

enum Type : std::uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
    kFloat = 11,
    kDouble = 12,
};

// 0 marks a type the reader does not know, and readExif skips such an entry because its length
// cannot be worked out.
std::uint64_t typeSize(std::uint16_t type)
{
    switch (type) {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined:
        return 1;
    case kShort:
    case kSShort:
        return 2;
    case kLong:
    case kSLong:
    case kFloat:
        return 4;
    case kRational:
    case kSRational:
    case kDouble:
        return 8;
    default:
        return 0;
    }
}

// The TIFF structure: every read is checked against its size.
class Tiff {
public:
    Tiff(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : m_data(data), m_size(size), m_big(bigEndian)
    {
    }

    bool fits(std::uint64_t offset, std::uint64_t length) const
    {
        // Compared by subtraction, as offset + length could wrap. With 100 bytes, offset 96 and
        // length 4 pass; offset 97 leaves 3 and fails.
        return offset <= m_size && length <= m_size - offset;
    }
    std::uint16_t u16(std::uint64_t at) const
    {
        const std::uint8_t* p = m_data + at;
        return m_big ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::uint64_t at) const
    {
        const std::uint32_t a = u16(at), b = u16(at + 2);
        return m_big ? (a << 16 | b) : (b << 16 | a);
    }
    const std::uint8_t* at(std::uint64_t offset) const { return m_data + offset; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_big;
};

} // namespace

int ExifTags::orientation() const
{
    const auto found = numbers.find("Orientation");
    return found != numbers.end() && found->second >= 1 && found->second <= 8 ? int(found->second) : 1;
}

bool readExif(const std::uint8_t* data, std::size_t size, ExifTags& tags)
{
    // "Exif", NUL and a pad byte (NUL, or 0xFF from some writers).
    constexpr std::size_t kHeader = 6;
    // The 8 bytes beyond kHeader are the TIFF header, so the reads at 0, 2 and 4 below need no
    // further check. Only five bytes are compared, which lets the pad byte be anything.
    if (!data || size < kHeader + 8 || std::memcmp(data, "Exif\0", 5) != 0)
        return false;
    const std::uint8_t* tiffData = data + kHeader;
    const std::size_t tiffSize = size - kHeader;
    bool big = false;
    if (tiffData[0] == 'M' && tiffData[1] == 'M')
        big = true;
    else if (!(tiffData[0] == 'I' && tiffData[1] == 'I'))
        return false;
    const Tiff tiff(tiffData, tiffSize, big);
    if (tiff.u16(2) != 42)
        return false;
    const std::uint64_t directory = tiff.u32(4);
    // Room for the count itself also keeps the subtraction below from wrapping.
    if (directory < 8 || !tiff.fits(directory, 2))
        return false;
    // Only the entries that lie inside the segment.
    const std::uint64_t declared = tiff.u16(directory);
    // With 50 TIFF bytes and the directory at 8, 40 remain, so at most 3 entries are read even if
    // 10 are declared. Each entry's 12 bytes then lie inside.
    const std::uint64_t count = std::min(declared, (tiffSize - directory - 2) / 12);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = directory + 2 + i * 12;
        const std::uint16_t id = tiff.u16(entry);
        const std::uint16_t type = tiff.u16(entry + 2);
        const std::uint64_t values = tiff.u32(entry + 4);
        const char* name = nameOf(id);
        const std::uint64_t unit = typeSize(type);
        if (!name || unit == 0 || values == 0 || values > tiffSize)
            continue;
        const std::uint64_t bytes = values * unit;
        // Values of up to 4 bytes sit in the entry itself; longer ones are elsewhere and the field
        // holds their offset. One SHORT is read at entry + 8, a 20-byte text through the offset.
        const std::uint64_t offset = bytes <= 4 ? entry + 8 : tiff.u32(entry + 8);
        if (!tiff.fits(offset, bytes))
            continue;
        switch (type) {
        case kAscii: {
            const char* text = reinterpret_cast<const char*>(tiff.at(offset));
            // A text without a NUL ends at its declared length.
            tags.texts[name] = std::string(text, strnlen(text, std::size_t(bytes)));
            break;
        }
        case kByte:
            tags.numbers[name] = *tiff.at(offset);
            break;
        case kSByte:
            // Through the signed type, so 0xFF becomes -1 and not 255.
            tags.numbers[name] = std::int8_t(*tiff.at(offset));
            break;
        case kShort:
            tags.numbers[name] = tiff.u16(offset);
            break;
        case kSShort:
            tags.numbers[name] = std::int16_t(tiff.u16(offset));
            break;
        case kLong:
            tags.numbers[name] = tiff.u32(offset);
            break;
        case kSLong:
            tags.numbers[name] = std::int32_t(tiff.u32(offset));
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace picture
