/*
 * Builds EXIF data byte by byte for the tests, in either byte order. exifPayload lists the entries
 * of three directories, works out from their sizes where each will lie, fills in the entries that
 * point to other parts, and lets Writer serialise them in that same order. exifSegment puts the
 * JPEG marker and length in front, and afterSoi splices the result into a picture.
 */
#include "CameraFixtures.h"

#include <cstdint>
#include <vector>

namespace picture::test {

namespace {

// The count is in values of the type, not bytes, and nothing derives it from the bytes, so whoever
// fills an entry keeps the two in step.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::string bytes; // the values, in the file's byte order
};

class Writer {
public:
    explicit Writer(bool big) : m_big(big) {}

    // The number 42 becomes 00 2A in big endian and 2A 00 in little endian.
    std::string u16(unsigned v) const
    {
        std::string out(2, '\0');
        out[m_big ? 0 : 1] = char((v >> 8) & 0xFF);
        out[m_big ? 1 : 0] = char(v & 0xFF);
        return out;
    }
    std::string u32(std::uint32_t v) const
    {
        return m_big ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16);
    }
    static std::string ascii(const std::string& text) { return text + '\0'; }
    std::string rational(std::uint32_t num, std::uint32_t den) const { return u32(num) + u32(den); }

    // Must pad exactly as directory() does, or the offsets computed from it miss their targets: a
    // text of 15 bytes takes 16, while values of up to 4 bytes take none.
    static std::size_t dataSize(const std::vector<Entry>& entries)
    {
        std::size_t size = 0;
        for (const Entry& e : entries)
            if (e.bytes.size() > 4)
                size += (e.bytes.size() + 1) & ~std::size_t(1);
        return size;
    }
    // A 2-byte entry count, 12 bytes per entry and the 4-byte offset of the next directory: 10
    // entries take 126 bytes.
    static std::size_t directorySize(const std::vector<Entry>& entries)
    {
        return 2 + 12 * entries.size() + 4;
    }

    // The directory at `offset` with its out-of-line values after it.
    std::string directory(const std::vector<Entry>& entries, std::uint32_t offset, std::uint32_t next) const
    {
        std::string out = u16(unsigned(entries.size()));
        std::string data;
        std::uint32_t at = offset + std::uint32_t(directorySize(entries));
        for (const Entry& e : entries) {
            out += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.bytes.size() <= 4) {
                // Short values sit in the offset field itself, at its start in both byte orders,
                // with zeros behind them.
                out += e.bytes + std::string(4 - e.bytes.size(), '\0');
            } else {
                out += u32(at + std::uint32_t(data.size()));
                data += e.bytes;
                if (data.size() % 2)
                    data += '\0';
            }
        }
        return out + u32(next) + data;
    }

private:
    bool m_big;
};

} // namespace

std::string exifPayload(const CameraExif& exif)
{
    const Writer w(exif.bigEndian);
    enum : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };
    const std::string software = "Firmware 1.02";
    const std::string makerNote(300, '\x5A');
    const std::string thumbnail = std::string("\xFF\xD8\xFF\xD9", 4);

    std::vector<Entry> exifDir = {
        {0x829A, kRational, 1, w.rational(1, 250)}, // ExposureTime
        {0x9000, kUndefined, 4, "0231"},            // ExifVersion
        {0x9003, kAscii, std::uint32_t(exif.dateTime.size() + 1),
         Writer::ascii(exif.dateTime)},                                   // DateTimeOriginal
        {0x927C, kUndefined, std::uint32_t(makerNote.size()), makerNote}, // MakerNote
        {0xA002, kLong, 1, w.u32(4000)},                                  // PixelXDimension
    };
    // Tags ascend, as TIFF asks. The damage cases in ExifTests patch entry 0 as Make and expect
    // Model in entry 1, so these two stay first.
    std::vector<Entry> main = {
        {0x010F, kAscii, std::uint32_t(exif.make.size() + 1), Writer::ascii(exif.make)},
        {0x0110, kAscii, std::uint32_t(exif.model.size() + 1), Writer::ascii(exif.model)},
        {0x0112, kShort, 1, w.u16(unsigned(exif.orientation))},
        {0x011A, kRational, 1, w.rational(72, 1)},
        {0x011B, kRational, 1, w.rational(72, 1)},
        {0x0128, kShort, 1, w.u16(2)},
        {0x0131, kAscii, std::uint32_t(software.size() + 1), Writer::ascii(software)},
        {0x0132, kAscii, std::uint32_t(exif.dateTime.size() + 1), Writer::ascii(exif.dateTime)},
        {0x0213, kShort, 1, w.u16(2)},
        {0x8769, kLong, 1, ""}, // the EXIF directory, filled in below
    };
    std::vector<Entry> second = {
        {0x0103, kShort, 1, w.u16(6)},
        {0x0201, kLong, 1, ""},
        {0x0202, kLong, 1, w.u32(std::uint32_t(thumbnail.size()))},
        {0x0213, kByte, 1, std::string(1, '\x01')},
    };
    // Offsets count from the TIFF header, which takes 8 bytes. With the default CameraExif the
    // main directory takes 126 bytes and its data 74, so exifAt is 8 + 126 + 74 = 208.
    const std::uint32_t mainAt = 8;
    const std::uint32_t exifAt = mainAt + std::uint32_t(Writer::directorySize(main) + Writer::dataSize(main));
    const std::uint32_t secondAt =
        exifAt + std::uint32_t(Writer::directorySize(exifDir) + Writer::dataSize(exifDir));
    const std::uint32_t thumbnailAt =
        secondAt + std::uint32_t(Writer::directorySize(second) + Writer::dataSize(second));
    // The pointers can be filled in after the sizes are taken because an empty value and a 4-byte
    // one both stay inline and add no data. They are found by position: last in main, second in
    // the thumbnail directory.
    main.back().bytes = w.u32(exifAt);
    second[1].bytes = w.u32(thumbnailAt);

    std::string tiff = exif.bigEndian ? "MM" : "II";
    tiff += w.u16(42) + w.u32(mainAt);
    tiff += w.directory(main, mainAt, secondAt);
    tiff += w.directory(exifDir, exifAt, 0);
    tiff += w.directory(second, secondAt, 0);
    tiff += thumbnail;
    // The explicit length keeps the two NULs of the name, which would otherwise end the literal
    // early.
    return std::string("Exif\0\0", 6) + tiff;
}

std::string exifSegment(const CameraExif& exif)
{
    const std::string payload = exifPayload(exif);
    // The length counts its own two bytes but not the marker, and is big endian whatever the
    // TIFF's order. The payload may hold at most 65533 bytes; the default one has 666, giving 668,
    // or 02 9C.
    const std::size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return segment + payload;
}

std::string afterSoi(const std::string& jpeg, const std::string& segment)
{
    // The first two bytes are the SOI marker; a string shorter than that makes substr throw
    // std::out_of_range.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

} // namespace picture::test
