// Full-range 32-bit RGB pictures to 4:2:0 YUV at the same size, without
// swscale: the converter's common case before an encoder.
#pragma once

#include "Media.h"

namespace jux {

// Pictures this large are converted on several threads (the result is the
// same as on one): swscale's slices, and the bands of convertRgb32ToYuv420.
constexpr int threadedPixels = 320 * 240;

// Whether convertRgb32ToYuv420 takes pictures of these formats: B,G,R,A,
// B,G,R,x, R,G,B,A or R,G,B,x to YUV 4:2:0 planar.
bool convertsRgb32ToYuv420(AVPixelFormat src, AVPixelFormat dst);

// The code that does the work: Best is the widest the processor runs; the
// others are there to be compared.
enum class RgbToYuvCode { Best, Plain, Sse2, Avx2, Avx512 };
bool haveRgbToYuvCode(RgbToYuvCode code);

// Converts src into the planes of dst (allocated, of the same size). Luma is
// per pixel; chroma is the centred average of each 2x2 block, of the pixels
// there are at an odd last column or row. The fourth byte is ignored. False,
// with nothing written, for formats or sizes it does not take (or code the
// processor lacks). Large pictures are converted in bands on a few threads
// beside the caller, with the same result; `oneThread` keeps to the caller.
bool convertRgb32ToYuv420(const AVFrame* src, AVFrame* dst, Matrix m, bool fullRange,
                          RgbToYuvCode code = RgbToYuvCode::Best, bool oneThread = false);

} // namespace jux
