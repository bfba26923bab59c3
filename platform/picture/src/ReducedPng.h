#pragma once

// A PNG read row by row and reduced while it is read: each output pixel is
// the mean of a factor x factor block (the last blocks of a row or column
// smaller), so only one row of the full picture is ever held.

#include "FileSource.h"

namespace picture {

// A 32-bit B,G,R,A FreeImage bitmap of ceil(width / factor) x
// ceil(height / factor), read from the stream's start; null when libpng
// fails or the PNG is interlaced (its rows come in seven passes).
FIBITMAP* readReducedPng(FileSource& source, int factor, char (&error)[160]);

} // namespace picture
