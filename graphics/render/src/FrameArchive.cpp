#include "FrameArchive.h"

#include "graphics/Base64Resources.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>

namespace graphics::animation {

namespace {

wxBitmapType pictureType(const wxString& name)
{
    const wxString extension = name.AfterLast('.').Lower();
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
        if (std::int64_t(bytes.size()) > limit) {
            return false;
        }
        if (got == 0 || zip.Eof() || !zip.IsOk()) {
            return zip.Eof() || zip.IsOk();
        }
    }
}

} // namespace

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
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        if (!readPictureDimensions(bytes.data(), bytes.size(), type, w, h)) {
            continue;
        }
        const std::int64_t pixels = std::int64_t(w) * h;
        if (pixels <= 0 || pixels > limits.maxPixels || totalPixels + pixels > limits.maxTotalPixels) {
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
        if (size.x >= 0 || size.y >= 0) {
            const int w = size.x > 0 ? size.x : image.GetWidth();
            const int h = size.y > 0 ? size.y : image.GetHeight();
            if (w != image.GetWidth() || h != image.GetHeight()) {
                image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
            }
        }
        totalPixels += std::int64_t(image.GetWidth()) * image.GetHeight();
        if (totalPixels > limits.maxTotalPixels) {
            continue;
        }
        pictures.push_back(FramePicture{frameNumberOfEntryName(name), std::move(image)});
    }
    if (zip.GetLastError() == wxSTREAM_READ_ERROR && entries == 0) {
        return false;
    }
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
