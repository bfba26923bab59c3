// GDI32 bitmaps: pixel rows held in the shared handle table.
#include "gdi32/GdiObject.h"
#include "winapi/gdi32.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace winapi {
namespace {

using detail::GdiObject;

// The rows are fixed at construction and held through a shared pointer, so a reader that has
// looked the bitmap up can finish after its handle is deleted.
class Bitmap final : public GdiObject {
public:
    explicit Bitmap(std::vector<BYTE> rows) : m_rows(std::move(rows)) {}
    const std::vector<BYTE>& rows() const { return m_rows; } // never changed after creation

private:
    std::vector<BYTE> m_rows;
};

bool validDepth(UINT bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1 || !validDepth(bitsPerPixel)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero extent yields a 1 x 1 monochrome bitmap instead of an error. The caller's bits are
    // dropped, as they do not describe that shape.
    if (width == 0 || height == 0) {
        width = height = 1;
        bitsPerPixel = 1;
        bits = nullptr;
    }
    // Rows are padded to 16 bits: 10 pixels of 24 bits are 240 bits, (240 + 15) / 16 = 15 words,
    // so 30 bytes. Even the largest int extents at 32 bits do not wrap the 64-bit product.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitsPerPixel + 15) / 16 * 2;
    const std::uint64_t size = stride * static_cast<std::uint64_t>(height);
    // GetBitmapBits returns the size as a LONG, so a larger bitmap could not be reported.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        std::vector<BYTE> rows(static_cast<std::size_t>(size));
        // The caller's buffer must hold height rows with the same padding. Without bits the rows
        // stay zero.
        if (bits)
            std::memcpy(rows.data(), bits, rows.size());
        return static_cast<HBITMAP>(detail::registerHandle(std::make_shared<Bitmap>(std::move(rows))));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits)
{
    const auto object = detail::lookupHandleAs<Bitmap>(bitmap);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto& rows = object->rows();
    // A null buffer asks for the size needed, whatever size says.
    if (!bits)
        return static_cast<LONG>(rows.size());
    if (size < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t count = std::min(rows.size(), static_cast<std::size_t>(size));
    std::memcpy(bits, rows.data(), count);
    return static_cast<LONG>(count);
}

BOOL DeleteObject(HGDIOBJ object)
{
    // The table is shared with other kinds of handle, so the type is checked before the entry is
    // removed.
    if (!object || !detail::lookupHandleAs<GdiObject>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return detail::unregisterHandle(object) ? TRUE : FALSE;
}

} // namespace winapi
