#pragma once

// A cheap look at a file before it becomes a picture of the show: whether
// the picture reader could take it at all. Any thread.

#include <string>

namespace freeimage {

// True for a regular, non-empty file whose content (or, for formats
// without a signature, whose name) is of a format FreeImage reads. Nothing
// is decoded, so a damaged picture of a known format passes. `path` is
// UTF-8.
bool looksLikePicture(const std::string& path);

} // namespace freeimage
