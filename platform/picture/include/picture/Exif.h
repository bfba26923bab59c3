#pragma once

// A bounded reader of the EXIF main directory (IFD0) of a JPEG's APP1
// segment. Every count and offset is checked against the segment before it
// is followed, so no segment can make it read outside what it was given.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace picture {

// The main directory's tags by FreeImage's key names ("DateTime", "Model",
// "Orientation", ...): ASCII tags as their text up to the first NUL, integer
// tags (BYTE, SHORT, LONG and their signed kinds) as their first value.
// Other kinds and unknown tags are left out; a later tag of a key replaces
// an earlier one.
struct ExifTags {
    std::map<std::string, std::string> texts;
    std::map<std::string, std::int64_t> numbers;

    // "Orientation" (1 to 8), else 1.
    int orientation() const;
};

// Reads the payload of an APP1 segment (after its length: "Exif\0" and a
// pad byte, then the TIFF structure) into `tags`. False when the payload is
// no EXIF or its header is damaged; entries that point outside it are
// skipped.
bool readExif(const std::uint8_t* data, std::size_t size, ExifTags& tags);

} // namespace picture
