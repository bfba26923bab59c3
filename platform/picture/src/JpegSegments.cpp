#include "JpegSegments.h"

#include <algorithm>
#include <cstring>

namespace picture {

namespace {

constexpr std::size_t kMaxPieces = 4096;

// The file's bytes one at a time, read in blocks.
class Bytes {
public:
    explicit Bytes(FileSource& file) : m_file(file) {}

    std::uint64_t position() const { return m_position; }
    bool atEnd() const { return m_position >= m_file.fileSize(); }
    // The byte at the position, moving on; -1 at the end.
    int next()
    {
        if (!hold())
            return -1;
        return m_block[m_position++ - m_start];
    }
    // Moves past the next 0xFF and returns it; -1 at the end. Entropy-coded
    // data is most of a file: a block is searched at once.
    int nextFF()
    {
        while (hold()) {
            const std::uint8_t* from = m_block + (m_position - m_start);
            const std::size_t left = m_length - std::size_t(m_position - m_start);
            if (const void* hit = std::memchr(from, 0xFF, left)) {
                m_position += std::uint64_t(static_cast<const std::uint8_t*>(hit) - from) + 1;
                return 0xFF;
            }
            m_position += left;
        }
        return -1;
    }
    void moveTo(std::uint64_t position) { m_position = position; }

private:
    // The block holds the position, read there when it did not; false at
    // the end.
    bool hold()
    {
        if (m_position >= m_file.fileSize())
            return false;
        if (m_position < m_start || m_position >= m_start + m_length) {
            m_start = m_position;
            m_length = m_file.readFile(m_position, m_block, sizeof m_block);
            if (m_length == 0)
                return false;
        }
        return true;
    }

    FileSource& m_file;
    std::uint8_t m_block[16384];
    std::uint64_t m_start = 0;
    std::size_t m_length = 0;
    std::uint64_t m_position = 0;
};

class Pieces {
public:
    void keep(std::uint64_t from, std::uint64_t to)
    {
        if (to <= from)
            return;
        if (!m_ranges.empty() && m_ranges.back().offset + m_ranges.back().length == from)
            m_ranges.back().length += to - from;
        else
            m_ranges.push_back(Range{from, to - from});
    }
    bool tooMany() const { return m_ranges.size() > kMaxPieces; }
    std::vector<Range> take() { return std::move(m_ranges); }

private:
    std::vector<Range> m_ranges;
};

bool isMetadata(int marker)
{
    return (marker >= 0xE0 && marker <= 0xED) || marker == 0xEF || marker == 0xFE;
}

// The markers libjpeg reads a length after; every other one it takes as a
// marker alone (unknown ones too: FreeImage lets libjpeg go on after them),
// and so must we, or a segment we keep whole could hide one it finds.
bool hasLength(int marker)
{
    return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDA && marker <= 0xDD) ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// The next marker as libjpeg looks for it: bytes up to a 0xFF are skipped,
// then fill bytes 0xFF; 0xFF 0x00 is no marker. `start` is the offset of
// the 0xFF before the marker code; false at the end of the file.
bool nextMarker(Bytes& in, std::uint64_t& start, int& marker)
{
    while (true) {
        int c = in.nextFF();
        if (c < 0)
            return false;
        do {
            start = in.position() - 1;
            c = in.next();
        } while (c == 0xFF);
        if (c < 0)
            return false;
        if (c != 0) {
            marker = c;
            return true;
        }
    }
}

// Entropy-coded data from the position up to the next marker (0xFF 0x00
// and restart markers belong to the data): where that marker's 0xFF run
// starts, or the file's end.
std::uint64_t endOfScan(Bytes& in, std::uint64_t fileSize)
{
    while (true) {
        int c = in.nextFF();
        if (c < 0)
            return fileSize;
        const std::uint64_t run = in.position() - 1;
        do {
            c = in.next();
        } while (c == 0xFF);
        if (c < 0)
            return fileSize;
        if (c != 0 && !(c >= 0xD0 && c <= 0xD7)) {
            in.moveTo(run);
            return run;
        }
    }
}

} // namespace

std::vector<Range> jpegWithoutMetadata(FileSource& file, ExifTags& exif)
{
    const std::uint64_t size = file.fileSize();
    Bytes in(file);
    Pieces pieces;
    bool exifRead = false;
    // SOI
    in.next();
    in.next();
    pieces.keep(0, std::min<std::uint64_t>(2, size));
    std::uint64_t start = 0;
    int marker = 0;
    while (!pieces.tooMany() && nextMarker(in, start, marker)) {
        if (marker == 0xD9) { // EOI: nothing after it is read
            pieces.keep(start, start + 2);
            break;
        }
        if (!hasLength(marker)) {
            pieces.keep(start, start + 2);
            continue;
        }
        const int high = in.next();
        const int low = in.next();
        if (high < 0 || low < 0) {
            pieces.keep(start, size);
            break;
        }
        const std::uint64_t length = std::uint64_t(high) << 8 | std::uint64_t(low);
        const std::uint64_t end = std::min(size, start + 2 + length);
        // APP0 stays only as JFIF, which libjpeg reads itself (not JFXX
        // with its thumbnail, which FreeImage would decode).
        bool jfif = false;
        if (marker == 0xE0 && length >= 7) {
            char name[5] = {};
            jfif = file.readFile(start + 4, name, 5) == 5 && std::memcmp(name, "JFIF\0", 5) == 0;
        }
        if (isMetadata(marker) && !jfif) {
            if (marker == 0xE1 && !exifRead && length > 2) {
                std::vector<std::uint8_t> payload(std::size_t(end - start - 4));
                payload.resize(file.readFile(start + 4, payload.data(), payload.size()));
                exifRead = readExif(payload.data(), payload.size(), exif);
            }
            in.moveTo(end);
            continue;
        }
        if (length < 2) {
            // libjpeg refuses it, or (a DNL) goes on after its length field.
            pieces.keep(start, std::min(size, start + 4));
            in.moveTo(start + 4);
            continue;
        }
        pieces.keep(start, end);
        in.moveTo(end);
        if (marker == 0xDA) {
            const std::uint64_t data = in.position();
            pieces.keep(data, endOfScan(in, size));
        }
    }
    if (pieces.tooMany())
        return {};
    return pieces.take();
}

} // namespace picture
