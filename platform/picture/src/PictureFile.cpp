#include "picture/PictureFile.h"

#include "FileSource.h"
#include "JpegSegments.h"
#include "ReducedPng.h"
#include "posix/Retry.h"

#include <FreeImage.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace picture {

namespace {

// The bytes of the decodes in progress, and the turns of those that wait.
class DecodeBudget {
public:
    void take(std::uint64_t bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_freed.wait(lock, [&] { return m_used == 0 || m_used + bytes <= kDecodeBudgetBytes; });
        m_used += bytes;
    }
    void give(std::uint64_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_used -= bytes;
        m_freed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::uint64_t m_used = 0;
};

DecodeBudget& budget()
{
    static DecodeBudget instance;
    return instance;
}

// A decode costs about its decoded pixels at 8 bytes: FreeImage's bitmap
// and the 32-bit copy the callers make of it.
constexpr std::uint64_t kBytesPerPixel = 8;

std::int64_t largestReducing(std::int64_t longer, int longSide, const std::initializer_list<int>& factors)
{
    for (int factor : factors)
        if (longer / factor >= longSide)
            return factor;
    return 1;
}

// A GIF's logical screen (bytes 6 to 9, little endian) and the size of its
// first frame, which FreeImage decodes at the frame's own size: the larger
// of each.
Size gifSize(FileSource& source)
{
    std::uint8_t header[13] = {};
    if (source.readFile(0, header, sizeof header) != sizeof header)
        throw Error(Failure::kDamaged, "is damaged");
    Size size{header[6] | header[7] << 8, header[8] | header[9] << 8};
    std::uint64_t at = sizeof header;
    if (header[10] & 0x80)
        at += 3u << ((header[10] & 7) + 1); // the global colour table
    while (at < source.fileSize()) {
        std::uint8_t block[10] = {};
        const std::size_t got = source.readFile(at, block, sizeof block);
        if (got >= 10 && block[0] == 0x2C) {
            size.width = std::max<std::int64_t>(size.width, block[5] | block[6] << 8);
            size.height = std::max<std::int64_t>(size.height, block[7] | block[8] << 8);
            break;
        }
        if (got < 2 || block[0] != 0x21)
            break;
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        std::uint8_t length = 0;
        while (source.readFile(at, &length, 1) == 1 && length != 0)
            at += 1u + length;
        at += 1;
    }
    return size;
}

// FreeImage's TGA loader reads past the file when the image data would start
// behind its end (the identifier and the colour map come first).
bool tgaDataFits(FileSource& source)
{
    std::uint8_t header[18] = {};
    if (source.readFile(0, header, sizeof header) != sizeof header)
        return false;
    const std::uint64_t mapEntries = header[5] | header[6] << 8;
    const std::uint64_t entryBytes = (std::uint64_t(header[7]) + 7) / 8;
    const std::uint64_t data = 18 + std::uint64_t(header[0]) + (header[1] ? mapEntries * entryBytes : 0);
    return data < source.fileSize();
}

} // namespace

void BitmapUnloader::operator()(FIBITMAP* bitmap) const
{
    FreeImage_Unload(bitmap);
}

struct PictureFile::Impl {
    Impl(int fd, std::uint64_t size) : source(fd, size) {}
    ~Impl()
    {
        if (reserved)
            budget().give(reserved);
    }

    FileSource source;
    std::uint64_t reserved = 0;
    bool interlacedPng = false;
};

PictureFile::PictureFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PictureFile::~PictureFile() = default;

std::unique_ptr<PictureFile> PictureFile::open(const std::string& path, const Options& options)
{
    // A device is not even opened (an open alone may act on it); the check
    // that holds is the one on the open descriptor below.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        throw Error(Failure::kUnreadable, "is not a regular file");
    // Without blocking: a FIFO with no writer opens at once and is refused
    // below.
    const int fd =
        posix::retryOnSignal(-1, ::open, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw Error(Failure::kUnreadable, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Error(Failure::kUnreadable, "is not a regular file");
    }
    std::unique_ptr<PictureFile> file(
        new PictureFile(std::make_unique<Impl>(fd, std::uint64_t(info.st_size))));
    if (info.st_size == 0)
        throw Error(Failure::kNotAPicture, "is empty");
    FileSource& source = file->m_impl->source;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(source.io(), source.handle(), 0);
    file->m_byContent = format != FIF_UNKNOWN;
    if (format == FIF_UNKNOWN && options.formatFromName)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        throw Error(Failure::kNotAPicture, "is not a picture");
    file->m_format = format;
    if (format == FIF_JPEG) {
        std::vector<Range> kept = jpegWithoutMetadata(source, file->m_exif);
        if (kept.empty())
            throw Error(Failure::kDamaged, "is damaged");
        source.keepOnly(std::move(kept));
    }
    if (format == FIF_TARGA && !tgaDataFits(source))
        throw Error(file->undecodable(), "is damaged");
    if (format == FIF_PNG) {
        // IHDR's interlace byte: an interlaced PNG cannot be reduced row by row.
        std::uint8_t header[29] = {};
        file->m_impl->interlacedPng =
            source.readFile(0, header, sizeof header) == sizeof header && header[28] != 0;
    }
    source.seek(0, SEEK_SET);
    return file;
}

bool PictureFile::headerSize(Size& size)
{
    FileSource& source = m_impl->source;
    if (m_format == FIF_GIF) {
        size = gifSize(source);
        return true;
    }
    if (!FreeImage_FIFSupportsNoPixels(FREE_IMAGE_FORMAT(m_format)))
        return false;
    source.seek(0, SEEK_SET);
    Bitmap header(FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(m_format), source.io(), source.handle(),
                                           FIF_LOAD_NOPIXELS));
    if (!header)
        throw Error(undecodable(), "is damaged");
    size = Size{FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get())};
    return true;
}

std::int64_t PictureFile::reduction(Size full, int longSide) const
{
    if (longSide <= 0 || longSide > 0x7FFF)
        return 1;
    const std::int64_t longer = std::max(full.width, full.height);
    // FreeImage's request: the largest of 1/8, 1/4 and 1/2 whose longer
    // side reaches the size.
    if (m_format == FIF_JPEG)
        return largestReducing(longer, longSide, {8, 4, 2});
    if (m_format == FIF_PNG && !m_impl->interlacedPng && full.width * full.height > kReducePngAbovePixels)
        return std::clamp<std::int64_t>(longer / longSide, 1, 256);
    return 1;
}

Size PictureFile::decodedSize(Size full, int longSide) const
{
    const std::int64_t factor = reduction(full, longSide);
    return Size{(full.width + factor - 1) / factor, (full.height + factor - 1) / factor};
}

Bitmap PictureFile::decode(int longSide, int flags)
{
    FileSource& source = m_impl->source;
    Size full;
    const bool known = headerSize(full);
    const std::int64_t factor = known ? reduction(full, longSide) : 1;
    const Size decoded = known ? decodedSize(full, longSide) : Size{};
    if (!m_impl->reserved) {
        // Unknown sizes take the whole budget.
        const std::uint64_t bytes =
            known ? std::max<std::uint64_t>(1, std::uint64_t(decoded.width * decoded.height) * kBytesPerPixel)
                  : kDecodeBudgetBytes;
        budget().take(bytes);
        m_impl->reserved = bytes;
    }
    source.seek(0, SEEK_SET);
    Bitmap bitmap;
    if (m_format == FIF_PNG && factor > 1) {
        char error[160];
        bitmap.reset(readReducedPng(source, int(factor), error));
        if (!bitmap)
            throw Error(undecodable(), std::string("is damaged: ") + error);
    } else {
        if (m_format == FIF_JPEG && longSide > 0 && longSide <= 0x7FFF)
            flags |= longSide << 16;
        bitmap.reset(
            FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(m_format), source.io(), source.handle(), flags));
    }
    if (!bitmap || !FreeImage_HasPixels(bitmap.get()))
        throw Error(undecodable(), "is damaged");
    return bitmap;
}

Bitmap applyOrientation(Bitmap bitmap, int orientation)
{
    if (!bitmap)
        return bitmap;
    auto rotate = [&](double degrees) { bitmap.reset(FreeImage_Rotate(bitmap.get(), degrees, nullptr)); };
    auto flip = [&](BOOL (*how)(FIBITMAP*)) {
        if (bitmap && !how(bitmap.get()))
            bitmap.reset();
    };
    switch (orientation) {
    case 2:
        flip(&FreeImage_FlipHorizontal);
        break;
    case 3:
        rotate(180);
        break;
    case 4:
        flip(&FreeImage_FlipVertical);
        break;
    case 5:
        rotate(90);
        flip(&FreeImage_FlipVertical);
        break;
    case 6:
        rotate(-90);
        break;
    case 7:
        rotate(-90);
        flip(&FreeImage_FlipVertical);
        break;
    case 8:
        rotate(90);
        break;
    default:
        break;
    }
    return bitmap;
}

} // namespace picture
