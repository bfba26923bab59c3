/*
 * Reads the pictures of a ZIP archive as the frames of an animation, ordered by the number in
 * their names. An entry has to pass its extension, its unpacked size, the picture size in its
 * header and then the decoder. One that fails is skipped and reading goes on, whereas too many
 * entries refuse the whole archive. A running total of pixels bounds what the frames may take
 * together.
 */
#include "FrameArchive.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>

namespace graphics::animation {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::int32_t littleEndian32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

bool peekJpegSize(const std::uint8_t* data, std::size_t size, std::int64_t& width, std::int64_t& height)
{
    // Starts behind the two-byte start marker and walks from segment to segment until a frame
    // header turns up.
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) {
            return false;
        }
        const std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // These markers stand alone, without a length field.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const std::size_t length = std::size_t(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2) {
            return false;
        }
        // C4, C8 and CC lie within the range of the frame headers but are none: two define coding
        // tables and C8 is reserved.
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (pos + 9 > size) {
                return false;
            }
            height = std::int64_t(data[pos + 5]) << 8 | data[pos + 6];
            width = std::int64_t(data[pos + 7]) << 8 | data[pos + 8];
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        pos += 2 + length;
    }
    return false;
}

wxBitmapType pictureType(const wxString& name)
{
    const wxString extension = name.AfterLast('.').Lower();
    // Without a dot AfterLast returns the whole name, so an entry called just "png" would
    // otherwise pass.
    if (name.Find('.') == wxNOT_FOUND) {
        return wxBITMAP_TYPE_INVALID;
    }
    if (extension == "bmp") {
        return wxBITMAP_TYPE_BMP;
    }
    if (extension == "jpg") {
        return wxBITMAP_TYPE_JPEG;
    }
    if (extension == "png") {
        return wxBITMAP_TYPE_PNG;
    }
    return wxBITMAP_TYPE_INVALID;
}

// Up to limit + 1 bytes of the current entry, so that an oversized one shows.
bool readEntry(wxZipInputStream& zip, std::int64_t limit, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::uint8_t buffer[16384];
    while (true) {
        zip.Read(buffer, sizeof buffer);
        const std::size_t got = zip.LastRead();
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Counts the bytes really unpacked, whatever size the entry declares; at most one buffer
        // beyond the limit is gathered.
        if (std::int64_t(bytes.size()) > limit) {
            return false;
        }
        if (got == 0 || zip.Eof() || !zip.IsOk()) {
            // At the end of an entry IsOk() is false as well, so Eof() tells a normal end from a
            // read error.
            return zip.Eof() || zip.IsOk();
        }
    }
}

} // namespace

bool peekPictureSize(const std::uint8_t* data, std::size_t size, std::int64_t& width, std::int64_t& height)
{
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature's 8, the first chunk's length and name with 4 each, and width
    // and height with 4 each.
    if (size >= 24 && std::equal(png, png + 8, data) && std::equal(data + 12, data + 16, "IHDR")) {
        width = bigEndian32(data + 16);
        height = bigEndian32(data + 20);
        return true;
    }
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        width = littleEndian32(data + 18);
        const std::int32_t h = littleEndian32(data + 22);
        // Top-down bitmaps give a negative height.
        height = h < 0 ? -std::int64_t(h) : h;
        return true;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        return peekJpegSize(data, size, width, height);
    }
    return false;
}

bool readFrameArchive(wxInputStream& stream, const wxSize& size, const AnimationLimits& limits,
                      std::vector<FramePicture>& pictures)
{
    pictures.clear();
    wxLogNull quiet;
    // Entry names are bytes of the archive's 8-bit code page; Latin-1 takes
    // any of them.
    wxZipInputStream zip(stream, wxConvISO8859_1);
    if (!zip.IsOk()) {
        return false;
    }
    std::size_t entries = 0;
    std::int64_t totalPixels = 0;
    std::vector<std::uint8_t> bytes;
    while (true) {
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        if (!entry) {
            break;
        }
        if (++entries > limits.maxEntries) {
            pictures.clear();
            return false;
        }
        const wxString name = entry->GetInternalName();
        const wxBitmapType type = pictureType(name);
        if (entry->IsDir() || type == wxBITMAP_TYPE_INVALID) {
            continue;
        }
        if (entry->GetSize() > limits.maxEntryBytes || !readEntry(zip, limits.maxEntryBytes, bytes)) {
            continue;
        }
        std::int64_t width = 0;
        std::int64_t height = 0;
        // The header is compared with the limits before decoding, since a small file can describe
        // a picture that needs far more memory.
        if (!peekPictureSize(bytes.data(), bytes.size(), width, height) || width <= 0 || height <= 0 ||
            width * height > limits.maxPixels || totalPixels + width * height > limits.maxTotalPixels) {
            continue;
        }
        wxMemoryInputStream input(bytes.data(), bytes.size());
        wxImage image;
        if (!image.LoadFile(input, type) || !image.IsOk()) {
            continue;
        }
        // The decoder's own size is what counts from here on.
        if (std::int64_t(image.GetWidth()) * image.GetHeight() > limits.maxPixels) {
            continue;
        }
        // A side of zero or less keeps the picture's own: (320, -1) turns 640 x 480 into 320 x
        // 480, without keeping the proportions.
        if (size.x >= 0 || size.y >= 0) {
            const int w = size.x > 0 ? size.x : image.GetWidth();
            const int h = size.y > 0 ? size.y : image.GetHeight();
            if (w != image.GetWidth() || h != image.GetHeight()) {
                image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
            }
        }
        totalPixels += std::int64_t(image.GetWidth()) * image.GetHeight();
        // The total stays raised after this skip, so later pictures are skipped too; those already
        // taken remain.
        if (totalPixels > limits.maxTotalPixels) {
            continue;
        }
        pictures.push_back(FramePicture{frameNumberOfEntryName(name), std::move(image)});
    }
    // A read error before the first entry means there is no usable archive; after a later one the
    // frames read so far are kept.
    if (zip.GetLastError() == wxSTREAM_READ_ERROR && entries == 0) {
        return false;
    }
    // Stable, so frames with equal numbers, such as the 0 of names without digits, keep the
    // archive's order.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const FramePicture& a, const FramePicture& b) { return a.number < b.number; });
    return true;
}

bool readFrameArchive(const wxString& path, const wxSize& size, const AnimationLimits& limits,
                      std::vector<FramePicture>& pictures)
{
    wxLogNull quiet;
    wxFileInputStream file(path);
    if (!file.IsOk()) {
        pictures.clear();
        return false;
    }
    return readFrameArchive(file, size, limits, pictures);
}

} // namespace graphics::animation
