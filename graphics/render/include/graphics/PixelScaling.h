#pragma once

// Scaling copies of 32-bit pixel rows. Each pixel is four bytes that the
// routines treat alike, so the byte order (B,G,R,A for FreeImage and video
// frames) passes through unchanged. All three take the same arguments: the
// source (top row pointer, width, height, bytes from one row to the next),
// then the destination (pointer, first column, first row, width, height,
// pitch); the area written starts at dst + firstRow * dstPitch + 4 *
// firstColumn. A pitch may be negative to walk a bottom-up buffer. Sizes
// below 1 copy nothing. Any thread.

#include <cstddef>

namespace freeimage {

// Nearest neighbour in 16.16 fixed point (steps in 64 bits, so sources of
// any size map exactly): the first and last destination pixels of a row or
// column take the first and last source pixels. Source pitch of any sign.
void copyScaledRows(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
                    int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight,
                    std::ptrdiff_t dstPitch);

// Bilinear in 12.20 fixed point with 7-bit weights; the source pitch is
// positive.
void copyScaledPixels(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
                      int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight,
                      std::ptrdiff_t dstPitch);

} // namespace freeimage

namespace graphics {

// The bilinear copy of freeimage::copyScaledPixels for a source pitch of
// either sign: the row below the last one is the last one itself.
void resampleBilinear(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
                      int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight,
                      std::ptrdiff_t dstPitch);

} // namespace graphics
