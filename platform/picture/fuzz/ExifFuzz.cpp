// Fuzz entry point of the EXIF reader: any bytes as an APP1 payload read
// within them, or not at all.

#include "picture/Exif.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    picture::ExifTags tags;
    picture::readExif(data, size, tags);
    const int orientation = tags.orientation();
    if (orientation < 1 || orientation > 8)
        std::abort();
    return 0;
}
