// GDI32 DIB sections, compatible bitmaps and the transfers of 32-bit pixels
// between memory and contexts. Every transfer checks its rows and sizes
// against the header and the bytes the caller gives.

#include "gdi32/Pixels.h"

#include "base/FailureSwitches.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace winapi {
namespace detail {
namespace {

// A 32-bit BI_RGB header: its width and its height's magnitude.
bool valid32(const BITMAPINFO* info)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A larger biSize is accepted, so longer headers that begin with these fields pass too. The
    // smallest LONG is refused as a height because its negation does not fit a LONG.
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 && h.biPlanes == 1 &&
           h.biBitCount == 32 && h.biCompression == BI_RGB && h.biHeight != std::numeric_limits<LONG>::min();
}

// Callers pass heights that valid32 has accepted, so the negation cannot overflow: -480 gives 480.
LONG magnitude(LONG height)
{
    return height < 0 ? -height : height;
}

// Whether `rows` rows of the header's width fit into what the caller gave.
bool fitsImage(const BITMAPINFOHEADER& h, std::uint64_t rows)
{
    // The product is taken in 64 bits, where two positive 31-bit factors times 4 cannot wrap.
    const std::uint64_t bytes = rows * static_cast<std::uint64_t>(h.biWidth) * 4;
    // A biSizeImage of 0 is legal for BI_RGB and states no size, so then only the 2 GiB cap
    // applies. With 100 by 50 pixels, a stated size must be at least 20000.
    return bytes <= (1ull << 31) && (h.biSizeImage == 0 || bytes <= h.biSizeImage);
}

// A view of memory rows as a top-down surface: `first` points at the lowest
// address, which is the bottom row of a bottom-up image.
Surface viewOf(const void* first, LONG width, LONG rows, bool bottomUp)
{
    // The view owns nothing (its owner is null), so it must not outlive the caller's memory. The
    // const is dropped only to build the Surface; callers hold the result as const.
    auto* base = static_cast<BYTE*>(const_cast<void*>(first));
    const std::ptrdiff_t stride = std::ptrdiff_t{width} * 4;
    // With width 10 and 3 rows the stride is 40: the top row starts at base + 80 and each
    // following row lies 40 bytes lower.
    if (bottomUp)
        return Surface(width, rows, base + stride * (rows - 1), -stride, nullptr);
    return Surface(width, rows, base, stride, nullptr);
}

} // namespace

} // namespace detail

using namespace detail;

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset)
{
    // Cleared before any check, so every failing return leaves the caller with a null pointer.
    if (bits)
        *bits = nullptr;
    if (const DWORD code = requestedFailure("CreateDIBSection")) {
        SetLastError(code);
        return nullptr;
    }
    // A null context is accepted, but a non-null one must exist. Sections and offsets are refused
    // because the pixels come only from the allocation below.
    if (!valid32(info) || usage != DIB_RGB_COLORS || section || offset || (dc && !dcObject(dc))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const LONG height = magnitude(h.biHeight);
    const std::size_t bytes = surfaceBytes(h.biWidth, height);
    if (bytes == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Zeroed memory, so a new section starts with all bytes 0.
    void* memory = std::calloc(bytes, 1);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // From here on the memory has an owner that frees it with std::free, matching calloc. The
    // surface receives that owner, which ties the caller's pixel pointer to the surface's
    // lifetime.
    std::shared_ptr<void> keep(memory, std::free);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = h.biWidth;
    bitmap->height = height;
    bitmap->bitsPerPixel = 32;
    bitmap->dibSection = true;
    // The copy keeps the sign of biHeight and so the row order; the two sizes are then replaced by
    // the plain header size and the bytes really allocated.
    bitmap->header = h;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(bytes);
    const std::ptrdiff_t stride = std::ptrdiff_t{h.biWidth} * 4;
    BYTE* base = static_cast<BYTE*>(memory);
    // A positive height means bottom-up: at 4 by 3 pixels the stride is 16, so the surface's top
    // row starts at base + 32 and the stride is negative.
    if (h.biHeight > 0)
        bitmap->surface =
            std::make_shared<Surface>(h.biWidth, height, base + stride * (height - 1), -stride, keep);
    else
        bitmap->surface = std::make_shared<Surface>(h.biWidth, height, base, stride, keep);
    // The caller gets the lowest address in both row orders, which for a bottom-up image is its
    // bottom row.
    if (bits)
        *bits = memory;
    return registerBitmap(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    auto context = dcObject(dc);
    if (!context || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return CreateBitmap(0, 0, 1, 1, nullptr);
    // Only a memory context holding a monochrome bitmap yields a monochrome one; a window or
    // screen context does not.
    const bool mono = context->isMemory() && context->state.bitmap && context->state.bitmap->surface &&
                      context->state.bitmap->surface->monochrome;
    auto bitmap = makeBitmap(width, height, mono);
    return bitmap ? registerBitmap(std::move(bitmap)) : nullptr;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    detail::noteCall("SetDIBitsToDevice", lines);
    // Width and height are unsigned here but become LONG below, hence the upper limit.
    if (!valid32(info) || !bits || usage != DIB_RGB_COLORS || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const LONG rows = magnitude(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    // startScan is compared first so that the unsigned subtraction cannot wrap. With 10 rows and
    // startScan 8, at most 2 lines are accepted. Only the band, not the whole image, has to fit
    // biSizeImage.
    if (lines == 0 || startScan > static_cast<UINT>(rows) || lines > static_cast<UINT>(rows) - startScan ||
        !fitsImage(h, lines)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Canvas canvas;
    if (!canvas.open(dc))
        return 0;
    // The band as top-down rows; `bandTop` is its first row counted from the
    // image's top. Source coordinates of a bottom-up image count from its
    // bottom, as on Windows.
    const Surface band = viewOf(bits, h.biWidth, static_cast<LONG>(lines), bottomUp);
    // For 100 bottom-up rows, startScan 20 and 30 lines, the band holds rows 50 to 79 counted from
    // the top, so bandTop is 50.
    const LONG bandTop = bottomUp ? rows - static_cast<LONG>(startScan) - static_cast<LONG>(lines)
                                  : static_cast<LONG>(startScan);
    const auto w = static_cast<LONG>(width);
    const auto ht = static_cast<LONG>(height);
    // Turns the source rectangle to top-down as well: with 100 rows, sourceY 10 and height 40 it
    // starts at row 50. Subtracting bandTop below makes it relative to the band.
    const LONG top = bottomUp ? rows - sourceY - ht : sourceY;
    if (canvas.surface && w > 0 && ht > 0) {
        BlitSource source;
        source.surface = &band;
        source.rect = RECT{sourceX, top - bandTop, sourceX + w, top - bandTop + ht};
        blitPixels(canvas, canvas.toSurface(RECT{x, y, x + w, y + ht}), &source, SRCCOPY);
    }
    // The result is the number of lines supplied, even when clipping or a null surface leaves
    // nothing drawn.
    return static_cast<int>(lines);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    // The bits may be missing when the raster operation does not read a source.
    if (!valid32(info) || usage != DIB_RGB_COLORS || (!bits && ropUsesSource(rop))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const LONG rows = magnitude(h.biHeight);
    if (!fitsImage(h, static_cast<std::uint64_t>(rows))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Canvas canvas;
    if (!canvas.open(dc))
        return 0;
    // Negative extents run left or up from the start point: x 50 with width -20 covers 30 to 50.
    // The signs are used again for mirroring below.
    const RECT logical{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                       std::max(y, y + height)};
    if (canvas.surface && !rectEmpty(logical)) {
        const bool bottomUp = h.biHeight > 0;
        const Surface image = viewOf(bits, h.biWidth, rows, bottomUp);
        const LONG left = std::min(sourceX, sourceX + sourceWidth);
        const LONG low = std::min(sourceY, sourceY + sourceHeight);
        const LONG w = std::abs(sourceWidth);
        const LONG ht = std::abs(sourceHeight);
        // For 100 bottom-up rows, a source that starts 10 from the bottom and is 30 high begins at
        // row 60 from the top.
        const LONG top = bottomUp ? rows - low - ht : low;
        BlitSource source;
        source.surface = &image;
        source.rect = RECT{left, top, left + w, top + ht};
        // Two negative extents cancel out, so the image is mirrored on an axis only when the signs
        // of destination and source differ.
        source.mirrorX = (width < 0) != (sourceWidth < 0);
        source.mirrorY = (height < 0) != (sourceHeight < 0);
        if (w > 0 && ht > 0)
            blitPixels(canvas, canvas.toSurface(logical), &source, rop);
    }
    return rows;
}

int GetDIBits(HDC dc, HBITMAP handle, UINT startScan, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    auto bitmap = bitmapObject(handle);
    if (!dcObject(dc) || !bitmap || !info || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Without a buffer this is a query: it describes the bitmap as 32-bit and bottom-up (positive
    // height), whatever its own depth, and copies no pixels.
    if (!bits) {
        h.biWidth = bitmap->width;
        h.biHeight = bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(surfaceBytes(bitmap->width, bitmap->height));
        return bitmap->height;
    }
    if (!bitmap->surface || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biHeight == 0 ||
        h.biHeight == std::numeric_limits<LONG>::min()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Surface& s = *bitmap->surface;
    // Returns 0 without setting an error, and also keeps the subtraction below from wrapping.
    if (startScan >= static_cast<UINT>(s.height()))
        return 0;
    // With 100 rows, startScan 90 and 50 lines asked, 10 are copied.
    const UINT count = std::min<UINT>(lines, static_cast<UINT>(s.height()) - startScan);
    // The caller's width is replaced before fitsImage reads it, because the rows written are as
    // wide as the bitmap. The caller's height gives only the row order.
    h.biWidth = s.width();
    if (!fitsImage(h, count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool bottomUp = h.biHeight > 0;
    const std::size_t stride = static_cast<std::size_t>(s.width()) * 4;
    for (UINT i = 0; i < count; ++i) {
        // Row i of the output: from the top for a top-down header, from the
        // bottom for a bottom-up one, starting at startScan.
        const int row =
            bottomUp ? s.height() - 1 - static_cast<int>(startScan + i) : static_cast<int>(startScan + i);
        // Output rows are packed from the start of the buffer, so startScan shifts the source
        // only. With 100 rows and startScan 20, the first bottom-up row copied is 79.
        std::memcpy(static_cast<BYTE*>(bits) + stride * i, s.row(row), stride);
    }
    return static_cast<int>(count);
}

} // namespace winapi
