// Fuzz entry point of the picture opening path: any bytes as a picture file
// open, read their header, decode reduced and whole and turn by their EXIF
// orientation, or give picture::Error; never a crash or a decode past the
// size limits.

#include "picture/PictureFile.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMaxPixels = 1 << 20;

void decodeAt(picture::PictureFile& file, picture::Size size, int longSide)
{
    const picture::Size decoded = file.decodedSize(size, longSide);
    if (decoded.width * decoded.height > kMaxPixels)
        return;
    picture::Bitmap bitmap = file.decode(longSide, JPEG_ACCURATE);
    if (std::int64_t(FreeImage_GetWidth(bitmap.get())) * FreeImage_GetHeight(bitmap.get()) > kMaxPixels)
        return;
    picture::Bitmap bits(FreeImage_ConvertTo32Bits(bitmap.get()));
    bitmap.reset();
    picture::applyOrientation(std::move(bits), file.exif().orientation());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes as a regular file of their own, named through /proc.
    const int fd = ::memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    if (size && ::write(fd, data, size) != ssize_t(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        auto file = picture::PictureFile::open(path, {true});
        picture::Size header;
        // Formats without a header-only load are decoded only when small.
        if (!file->headerSize(header))
            header = size < 4096 ? picture::Size{1, 1} : picture::Size{1 << 20, 1 << 20};
        else if (header.width * header.height > 150'000'000)
            header = picture::Size{1 << 20, 1 << 20};
        decodeAt(*file, header, 64);
        decodeAt(*file, header, 0);
    } catch (const picture::Error&) {
    }
    ::close(fd);
    return 0;
}
