#include "freeimage/PictureProbe.h"

#include <FreeImage.h>

#include <sys/stat.h>

namespace freeimage {

bool looksLikePicture(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return false;
    }
    if (FreeImage_GetFileType(path.c_str(), 0) != FIF_UNKNOWN) {
        return true;
    }
    // The name counts only for formats without a signature: a file named as
    // one with a signature would have been told by its content.
    const FREE_IMAGE_FORMAT named = FreeImage_GetFIFFromFilename(path.c_str());
    switch (named) {
    case FIF_UNKNOWN:
    case FIF_BMP:
    case FIF_DDS:
    case FIF_EXR:
    case FIF_GIF:
    case FIF_HDR:
    case FIF_ICO:
    case FIF_J2K:
    case FIF_JP2:
    case FIF_JPEG:
    case FIF_JXR:
    case FIF_PNG:
    case FIF_PSD:
    case FIF_TIFF:
    case FIF_WEBP:
        return false;
    default:
        return FreeImage_FIFSupportsReading(named);
    }
}

} // namespace freeimage
