#pragma once

// The parts of a JPEG file that FreeImage is given: every byte but the
// metadata segments (APP0 other than JFIF, APP1 to APP13, APP15 and
// comments), wherever they stand, and what libjpeg would skip as garbage
// between markers; with the first EXIF segment read on the way. Markers
// are found as libjpeg finds them: a length only after those it reads one
// after.

#include "FileSource.h"
#include "picture/Exif.h"

#include <vector>

namespace picture {

// The ranges of the file to keep, in order; empty when the file holds more
// pieces than a picture has any reason to (it is then damaged).
std::vector<Range> jpegWithoutMetadata(FileSource& file, ExifTags& exif);

} // namespace picture
