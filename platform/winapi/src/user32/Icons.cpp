// Icon and cursor objects, the ICO / CUR reader, DrawIconEx, LoadImageW.

#include "user32/Icons.h"

#include "gdi32/Objects.h"
#include "gdi32/Png.h"
#include "user32/Resources.h"
#include "user32/WindowManager.h"

#include "winapi/msimg32.h"
#include "winapi/user32.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace winapi::detail {
namespace {

// Bound on the directory count read from a file; iconFromFile refuses more.
constexpr std::size_t kMaxEntries = 64;
// Largest side accepted for an image inside an icon. It equals the largest size a directory entry
// can state, where a byte of 0 stands for 256.
constexpr int kMaxSide = 256;

// Reads little-endian bytes one by one, so the address needs no alignment. Nothing is
// bounds-checked here: callers must have compared the size first.
std::uint16_t u16(const BYTE* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const BYTE* p)
{
    // Widened to unsigned before shifting, since a top byte of 0x80 or more would not fit a signed
    // int. Bytes 28 00 00 00 give 40.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Monochrome is only a flag here: each pixel still takes a full value, and the code below writes
// just 0 or 0xFFFFFF.
std::shared_ptr<Surface> monoSurface(int width, int height)
{
    auto s = std::make_shared<Surface>(width, height);
    s->monochrome = true;
    return s;
}

// A DIB entry: BITMAPINFOHEADER, palette, XOR rows, AND rows (bottom-up).
std::shared_ptr<IconImage> readBmpEntry(const BYTE* data, std::size_t size)
{
    if (size < 40 || u32(data) < 40)
        return nullptr;
    const auto headerSize = u32(data);
    const auto width = static_cast<std::int32_t>(u32(data + 4));
    const auto doubled = static_cast<std::int32_t>(u32(data + 8));
    const int bits = u16(data + 14);
    const std::uint32_t compression = u32(data + 16);
    std::uint32_t colours = u32(data + 32);
    // The stored height covers the XOR and AND rows together, so a 32 x 32 image states 64 and an
    // odd number cannot be valid. Only positive sizes and uncompressed pixels are taken.
    if (width <= 0 || width > kMaxSide || doubled <= 0 || doubled / 2 > kMaxSide || doubled % 2 ||
        compression != 0)
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    const int height = doubled / 2;
    // A colour count of 0 means a full palette, so 4 bits give 16 entries. Above 8 bits the count
    // is forced to 0, which puts the pixels right after the header.
    if (bits <= 8 && colours == 0)
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    if (colours > 256)
        return nullptr;
    const std::size_t paletteAt = headerSize;
    const std::size_t pixelsAt = paletteAt + colours * 4;
    // Rows are padded to 4 bytes. At 24 bits, 17 pixels need 51 bytes and take 52; the AND row of
    // the same image needs 3 bytes and takes 4.
    const std::size_t xorStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t andAt = pixelsAt + xorStride * height;
    // Checked once for the whole layout, header to last AND row, so the loops below can read
    // without further tests. The AND rows must be present even at 32 bits.
    if (headerSize > size || andAt > size || andAt + andStride * height > size)
        return nullptr;
    auto image = std::make_shared<IconImage>();
    image->width = width;
    image->height = height;
    auto andBit = [&](int x, int y) {
        // Rows are stored bottom-up, so y = 0 reads the last one. Within a byte the leftmost pixel
        // is the highest bit.
        const BYTE* row = data + andAt + andStride * (height - 1 - y);
        return (row[x / 8] >> (7 - x % 8)) & 1;
    };
    // An index past the palette gives black instead of reading into the pixel data. The fourth
    // byte of an entry is masked off, so palette images never look as if they had alpha.
    auto paletteColour = [&](std::uint32_t index) -> std::uint32_t {
        if (index >= colours)
            return 0;
        return u32(data + paletteAt + index * 4) & 0xFFFFFF;
    };
    if (bits == 1) {
        // Monochrome: AND over XOR at double height.
        image->mask = monoSurface(width, height * 2);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = data + pixelsAt + xorStride * (height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
                image->mask->row(y)[x] = andBit(x, y) ? 0xFFFFFF : 0;
                image->mask->row(y + height)[x] = (paletteColour(bit) & 0xFFFFFF) ? 0xFFFFFF : 0;
            }
        }
        return image;
    }
    image->color = std::make_shared<Surface>(width, height);
    image->mask = monoSurface(width, height);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = data + pixelsAt + xorStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            switch (bits) {
            case 32:
                p = u32(row + x * 4);
                break;
            case 24:
                p = static_cast<std::uint32_t>(row[x * 3]) | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
                break;
            case 8:
                p = paletteColour(row[x]);
                break;
            default: // 4
                // Two pixels share a byte, the left one in the high half: 0x3A gives index 3, then
                // 10.
                p = paletteColour((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                break;
            }
            anyAlpha |= (p >> 24) != 0;
            image->color->row(y)[x] = p;
            image->mask->row(y)[x] = andBit(x, y) ? 0xFFFFFF : 0;
        }
    }
    // Some 32-bit icons leave the alpha byte 0 throughout. Taken as alpha they would vanish, so at
    // least one non-zero value is required; otherwise the AND mask decides what shows.
    image->alpha = bits == 32 && anyAlpha;
    return image;
}

// A PNG carries no AND mask, so one is made from its alpha: only fully transparent pixels become
// white, and partly transparent ones count as opaque. The pixels are moved into the icon last
// because the loop still reads them.
std::shared_ptr<IconImage> readPngEntry(const BYTE* data, std::size_t size)
{
    auto pixels = readPng(data, size, kMaxSide);
    if (!pixels)
        return nullptr;
    auto image = std::make_shared<IconImage>();
    image->width = pixels->width();
    image->height = pixels->height();
    image->mask = monoSurface(image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            image->mask->row(y)[x] = (pixels->row(y)[x] >> 24) ? 0 : 0xFFFFFF;
    image->color = std::move(pixels);
    image->alpha = true;
    return image;
}

void fail(DWORD error)
{
    SetLastError(error);
}

// Wraps the surface without copying it, so drawing on the bitmap changes the surface. Callers that
// give a bitmap away pass a copy. The sizes must be read before the surface is moved in.
std::shared_ptr<Bitmap> bitmapOver(std::shared_ptr<Surface> surface)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = surface->width();
    bitmap->height = surface->height();
    bitmap->bitsPerPixel = surface->monochrome ? 1 : 32;
    bitmap->surface = std::move(surface);
    return bitmap;
}

// A memory context holding the surface (shared, not copied) until it goes.
struct SurfaceDc {
    explicit SurfaceDc(std::shared_ptr<Surface> surface)
    {
        bitmap = registerBitmap(bitmapOver(std::move(surface)));
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
    // selected into a context.
    ~SurfaceDc()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // A copy would release the same context and bitmap a second time.
    SurfaceDc(const SurfaceDc&) = delete;
    SurfaceDc& operator=(const SurfaceDc&) = delete;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

// The found flag separates a file that cannot be opened from an empty one, since both return no
// bytes. LoadImageW reports the first as not found, while an empty icon file fails later as
// invalid data.
std::vector<BYTE> readWholeFile(const std::u16string& path, bool& found)
{
    std::string utf8;
    for (char16_t c : path)
        utf8.push_back(static_cast<char>(c < 0x80 ? c : '?'));
    std::ifstream in(utf8, std::ios::binary);
    found = static_cast<bool>(in);
    if (!found)
        return {};
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Identity of a cached image. The size is part of it, so the same icon at 16 and at 32 pixels has
// two entries and two handles.
struct SharedKey {
    HINSTANCE module;
    std::u16string name;
    UINT type;
    int width;
    int height;
    bool operator<(const SharedKey& o) const
    {
        // Compares member by member in this order, which gives the strict ordering std::map needs.
        // A new member must be added on both sides, or different images would share an entry.
        return std::tie(module, name, type, width, height) <
               std::tie(o.module, o.name, o.type, o.width, o.height);
    }
};

std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}
// Use it only while holding sharedMutex. It stores handles, not images, and nothing here removes
// an entry; icons in it stay valid because DestroyIcon refuses shared ones.
std::map<SharedKey, HANDLE>& sharedImages()
{
    static std::map<SharedKey, HANDLE> images;
    return images;
}

// Values below 0x10000 are integer ids, not pointers, and must not be read as text: id 5 becomes
// '#' followed by the unit 5. Text is upper-cased for ASCII letters, so "app" and "APP" give the
// same key.
std::u16string nameKey(LPCWSTR name)
{
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value < 0x10000)
        return u"#" + std::u16string(1, static_cast<char16_t>(value));
    std::u16string out;
    for (const char16_t* p = name; *p; ++p)
        out.push_back(*p >= u'a' && *p <= u'z' ? static_cast<char16_t>(*p - 32) : *p);
    return out;
}

// Takes a PNG or an uncompressed BMP file of 24 or 32 bits, and fails with ERROR_INVALID_DATA for
// anything it cannot turn into pixels. A width or height of 0 or less keeps the image's own.
HBITMAP bitmapFromBytes(const std::vector<BYTE>& bytes, int width, int height)
{
    std::shared_ptr<Surface> pixels;
    if (isPng(bytes.data(), bytes.size())) {
        pixels = readPng(bytes.data(), bytes.size());
    } else if (bytes.size() > 14 + 40 && bytes[0] == 'B' && bytes[1] == 'M') {
        // A BMP file: the DIB after the file header, its own height.
        const BYTE* dib = bytes.data() + 14;
        const auto w = static_cast<std::int32_t>(u32(dib + 4));
        const auto h = static_cast<std::int32_t>(u32(dib + 8));
        const int bits = u16(dib + 14);
        const std::uint32_t offset = u32(bytes.data() + 10);
        const int rows = h < 0 ? -h : h;
        if (w > 0 && w <= 16384 && rows > 0 && rows <= 16384 && (bits == 24 || bits == 32)) {
            const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
            // The offset is tested first, so the subtraction cannot wrap below zero.
            if (offset <= bytes.size() && stride * rows <= bytes.size() - offset) {
                pixels = std::make_shared<Surface>(w, rows);
                for (int y = 0; y < rows; ++y) {
                    // A negative height means the rows are stored top-down. Otherwise the first
                    // row in the file is the bottom one.
                    const BYTE* row = bytes.data() + offset + stride * (h < 0 ? y : rows - 1 - y);
                    for (int x = 0; x < w; ++x)
                        pixels->row(y)[x] = bits == 32 ? u32(row + x * 4)
                                                       : static_cast<std::uint32_t>(row[x * 3]) |
                                                             (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
                }
            }
        }
    }
    if (!pixels) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    if ((width > 0 && width != pixels->width()) || (height > 0 && height != pixels->height())) {
        const int w = width > 0 ? width : pixels->width();
        const int h = height > 0 ? height : pixels->height();
        auto scaled = std::make_shared<Surface>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                scaled->row(y)[x] = pixels->row(
                    static_cast<int>(static_cast<long long>(y) * pixels->height() /
                                     h))[static_cast<int>(static_cast<long long>(x) * pixels->width() / w)];
        pixels = scaled;
    }
    return registerBitmap(bitmapOver(std::move(pixels)));
}

} // namespace

// The returned pointer keeps the image alive, so a caller can finish with it even if the handle is
// destroyed meanwhile. It is null when the handle is not that of an icon.
std::shared_ptr<IconImage> iconObject(HICON icon)
{
    return lookupHandleAs<IconImage>(icon);
}

HICON registerIcon(std::shared_ptr<IconImage> icon)
{
    return static_cast<HICON>(registerHandle(std::move(icon)));
}

// Returns a new IconImage and leaves the given one unchanged. At equal size it is a plain copy
// that still shares the surfaces and keeps the shared flag, so callers that need their own icon
// clear the flag themselves.
std::shared_ptr<IconImage> scaledIcon(const IconImage& icon, int width, int height)
{
    if (width == icon.width && height == icon.height)
        return std::make_shared<IconImage>(icon);
    auto out = std::make_shared<IconImage>(icon);
    out->shared = false;
    out->width = width;
    out->height = height;
    // The hotspot moves in proportion: 10 in a 32-pixel cursor becomes 15 at 48. The lower bound
    // of 1 avoids dividing by zero.
    out->hotspot = POINT{icon.hotspot.x * width / std::max(1, icon.width),
                         icon.hotspot.y * height / std::max(1, icon.height)};
    // Scales each band on its own, so the AND and XOR halves of a double-height mask do not run
    // into each other. For a 32 x 64 mask brought to 16 x 16, row 16 of the result is the first of
    // the second band and reads row 32.
    auto scale = [](const Surface& from, int w, int h, int bands) {
        auto to = std::make_shared<Surface>(w, h * bands);
        to->monochrome = from.monochrome;
        const int fromHeight = from.height() / bands;
        for (int band = 0; band < bands; ++band)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    to->row(band * h + y)[x] =
                        from.row(band * fromHeight + y * fromHeight / h)[x * from.width() / w];
        return to;
    };
    // Without colour the mask holds two images one above the other, hence two bands.
    out->mask = scale(*icon.mask, width, height, icon.color ? 1 : 2);
    if (icon.color)
        out->color = scale(*icon.color, width, height, 1);
    return out;
}

// Checks the directory, picks one entry, decodes it as PNG or DIB and scales it if needed. The
// result is not registered yet. Each failure sets ERROR_INVALID_DATA and returns null, so callers
// need not set an error.
std::shared_ptr<IconImage> iconFromFile(const BYTE* data, std::size_t size, bool cursor, int width,
                                        int height)
{
    // The type word must agree with the request: 1 for icons, 2 for cursors.
    if (!data || size < 6 || u16(data) != 0 || u16(data + 2) != (cursor ? 2 : 1)) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    const std::size_t count = u16(data + 4);
    // The whole directory, 6 bytes plus 16 for each entry, must lie inside the data before any
    // entry is read.
    if (count == 0 || count > kMaxEntries || 6 + count * 16 > size) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    struct Entry {
        int width;
        int height;
        POINT hotspot;
        std::uint32_t bytes;
        std::uint32_t offset;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* e = data + 6 + i * 16;
        // The two words after the first four bytes are a hotspot only in cursor files. They are
        // read in either case, but used below only for cursors.
        Entry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, POINT{u16(e + 4), u16(e + 6)}, u32(e + 8),
                    u32(e + 12)};
        // One entry that points outside the data rejects the whole file, even if another would
        // have been chosen. Testing the offset first keeps the subtraction from wrapping.
        if (entry.offset > size || entry.bytes > size - entry.offset || entry.bytes == 0) {
            fail(ERROR_INVALID_DATA);
            return nullptr;
        }
        entries.push_back(entry);
    }
    // Without a requested size the first entry sets it, not the largest.
    const int wantW = width > 0 ? width : entries.front().width;
    const int wantH = height > 0 ? height : entries.front().height;
    // The asked size, else the smallest larger one, else the largest.
    const Entry* best = nullptr;
    // With sizes 16, 32 and 48, asking for 32 matches here, 24 falls to 32 in the next loop, and
    // 64 falls to 48 in the last. At least one entry exists, so best is set in the end.
    for (const Entry& e : entries)
        if (e.width == wantW && e.height == wantH)
            best = &e;
    if (!best)
        for (const Entry& e : entries)
            if (e.width >= wantW && e.height >= wantH && (!best || e.width < best->width))
                best = &e;
    if (!best)
        for (const Entry& e : entries)
            if (!best || e.width > best->width)
                best = &e;
    const BYTE* image = data + best->offset;
    std::shared_ptr<IconImage> icon =
        isPng(image, best->bytes) ? readPngEntry(image, best->bytes) : readBmpEntry(image, best->bytes);
    if (!icon) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    icon->icon = !cursor;
    // Cursors take the hotspot from the directory, and icons get their centre. This comes before
    // the scaling, which moves the hotspot along with the size.
    if (cursor)
        icon->hotspot = best->hotspot;
    else
        icon->hotspot = POINT{icon->width / 2, icon->height / 2};
    // Compares the decoded size, not the one in the directory, so the caller gets the wanted size
    // even when the two disagree.
    if (icon->width != wantW || icon->height != wantH)
        icon = scaledIcon(*icon, wantW, wantH);
    return icon;
}

// Turns one colour into transparency. The top byte of both key and pixel is ignored: with key
// 0xFF00FF, a pixel 0x00FF00FF becomes 0 with a white mask, while 0x00123456 becomes 0xFF123456
// with a black one.
std::shared_ptr<IconImage> iconFromKeyed(const Surface& pixels, std::uint32_t key, bool isIcon, POINT hotspot)
{
    auto icon = std::make_shared<IconImage>();
    icon->icon = isIcon;
    icon->hotspot = hotspot;
    icon->width = pixels.width();
    icon->height = pixels.height();
    icon->color = std::make_shared<Surface>(icon->width, icon->height);
    icon->mask = monoSurface(icon->width, icon->height);
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
            const std::uint32_t p = pixels.row(y)[x] & 0xFFFFFF;
            const bool clear = p == (key & 0xFFFFFF);
            icon->color->row(y)[x] = clear ? 0 : (p | 0xFF000000u);
            icon->mask->row(y)[x] = clear ? 0xFFFFFF : 0;
        }
    icon->alpha = true;
    return icon;
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

// The mask is required and the colour bitmap optional, but one that is given must be valid. Both
// surfaces are copied, so the caller may change or delete its bitmaps afterwards.
HICON CreateIconIndirect(PICONINFO info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mask = bitmapObject(info->hbmMask);
    auto color = info->hbmColor ? bitmapObject(info->hbmColor) : nullptr;
    if (!mask || !mask->surface || (info->hbmColor && (!color || !color->surface))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<IconImage>();
    icon->icon = info->fIcon != FALSE;
    icon->mask = copySurface(*mask->surface);
    if (!icon->mask->monochrome) {
        // A colour mask: white is transparent.
        icon->mask->monochrome = true;
        for (int y = 0; y < icon->mask->height(); ++y)
            for (int x = 0; x < icon->mask->width(); ++x)
                icon->mask->row(y)[x] = (icon->mask->row(y)[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
    }
    icon->width = icon->mask->width();
    // Without a colour bitmap the mask carries the AND and XOR halves, so a 32 x 64 mask makes an
    // icon 32 high.
    icon->height = color ? color->height : icon->mask->height() / 2;
    if (color) {
        icon->color = copySurface(*color->surface);
        // A single pixel with a non-zero top byte is enough to treat the bitmap as having alpha.
        // The break leaves only the inner loop; the outer condition ends the rest.
        for (int y = 0; y < icon->color->height() && !icon->alpha; ++y)
            for (int x = 0; x < icon->color->width(); ++x)
                if (icon->color->row(y)[x] >> 24) {
                    icon->alpha = true;
                    break;
                }
    }
    // The hotspot in info counts for cursors only; icons always use their centre.
    icon->hotspot = icon->icon ? POINT{icon->width / 2, icon->height / 2}
                               : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    return registerIcon(std::move(icon));
}

// Gives out copies of the surfaces as new bitmaps, which the caller must delete. For an icon
// without colour, hbmColor is null and the mask has double height, the same form
// CreateIconIndirect takes.
BOOL GetIconInfo(HICON handle, PICONINFO info)
{
    auto icon = iconObject(handle);
    if (!icon || !info) {
        SetLastError(icon ? ERROR_INVALID_PARAMETER : ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    info->fIcon = icon->icon ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    info->hbmMask = registerBitmap(bitmapOver(copySurface(*icon->mask)));
    info->hbmColor = icon->color ? registerBitmap(bitmapOver(copySurface(*icon->color))) : nullptr;
    return TRUE;
}

HICON CopyIcon(HICON handle)
{
    auto icon = iconObject(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    // Copies the description while both icons go on sharing the surfaces. Clearing the flag is
    // what lets the copy of a system icon be destroyed.
    auto copy = std::make_shared<IconImage>(*icon);
    copy->shared = false;
    return registerIcon(std::move(copy));
}

BOOL DestroyIcon(HICON handle)
{
    auto icon = iconObject(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (icon->shared)
        return FALSE; // system and shared images stay
    // Only the handle goes at once. The image lives on while other code still holds a pointer from
    // iconObject.
    return unregisterHandle(handle) ? TRUE : FALSE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

HANDLE CopyImage(HANDLE image, UINT type, int width, int height, UINT flags)
{
    if (type == IMAGE_BITMAP) {
        auto bitmap = bitmapObject(static_cast<HBITMAP>(image));
        if (!bitmap || !bitmap->surface) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto copy = bitmapOver(copySurface(*bitmap->surface));
        HANDLE out = registerBitmap(std::move(copy));
        // The original goes only after its copy exists.
        if (flags & LR_COPYDELETEORG)
            DeleteObject(image);
        return out;
    }
    auto icon = iconObject(static_cast<HICON>(image));
    if (!icon) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    auto copy = scaledIcon(*icon, width > 0 ? width : icon->width, height > 0 ? height : icon->height);
    // At unchanged size scaledIcon carries the flag over, and a copy of a shared icon could then
    // never be destroyed.
    copy->shared = false;
    HICON out = registerIcon(std::move(copy));
    // A shared original survives this, since DestroyIcon refuses it, and the copy is returned all
    // the same.
    if (flags & LR_COPYDELETEORG)
        DestroyIcon(static_cast<HICON>(image));
    return out;
}

// Draws in one of two ways: an alpha blend for icons with alpha when both parts are asked for,
// otherwise the classic AND mask followed by the image. The step-count argument is ignored.
BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH background,
                UINT flags)
{
    auto icon = iconObject(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // A size of 0 means the system icon size with DI_DEFAULTSIZE and the icon's own size without
    // it. Width and height are settled separately.
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    if (background) {
        RECT box{x, y, x + width, y + height};
        FillRect(dc, &box, background);
    }
    // DI_NORMAL is DI_MASK and DI_IMAGE together, so this test is true only when neither was
    // given, and both are then drawn.
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    // Blits from a monochrome bitmap take their colours from the target context. Black text on
    // white keeps the mask's 0 and 1 as black and white; the caller's colours are put back at the
    // end.
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    bool done = true;
    if (icon->color && icon->alpha && (flags & DI_NORMAL) == DI_NORMAL) {
        // Premultiplied for AlphaBlend.
        auto premultiplied = std::make_shared<Surface>(icon->width, icon->height);
        for (int row = 0; row < icon->height; ++row)
            for (int col = 0; col < icon->width; ++col) {
                const std::uint32_t p = icon->color->row(row)[col];
                const std::uint32_t a = p >> 24;
                // AlphaBlend expects colour already multiplied by alpha. Adding 127 rounds the
                // division: a channel of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                auto channel = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
                premultiplied->row(row)[col] = (a << 24) | channel(16) | channel(8) | channel(0);
            }
        SurfaceDc source(premultiplied);
        done = AlphaBlend(dc, x, y, width, height, source.dc, 0, 0, icon->width, icon->height,
                          BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}) != FALSE;
    } else {
        SurfaceDc mask(icon->mask);
        // White mask pixels keep the target and black ones clear it. The XOR that follows then
        // puts the image into the cleared places; where the mask is white, a black image pixel
        // changes nothing and a white one inverts the target.
        if (flags & DI_MASK)
            done &= StretchBlt(dc, x, y, width, height, mask.dc, 0, 0, icon->width, icon->height, SRCAND) !=
                    FALSE;
        if (flags & DI_IMAGE) {
            // Without the mask step nothing has been cleared, so the image is copied over instead
            // of XORed.
            const DWORD rop = (flags & DI_MASK) ? SRCINVERT : SRCCOPY;
            if (icon->color) {
                SurfaceDc image(icon->color);
                done &= StretchBlt(dc, x, y, width, height, image.dc, 0, 0, icon->width, icon->height, rop) !=
                        FALSE;
            } else {
                // The XOR half lies below the AND half in the same surface, so the source starts
                // at row icon->height.
                done &= StretchBlt(dc, x, y, width, height, mask.dc, 0, icon->height, icon->width,
                                   icon->height, rop) != FALSE;
            }
        }
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    return done ? TRUE : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    // Both sizes are 0 with DI_DEFAULTSIZE, so the icon is drawn at the system icon size whatever
    // its own size is.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// Looks in the shared cache when asked to, then takes the image from the system set, a file or a
// resource. Shared results are entered in the cache at the end.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (!name || type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool isIconType = type != IMAGE_BITMAP;
    // Default sizes fill in only dimensions left at 0, and do so before the key is built. An image
    // asked for by default size and by the same explicit size therefore shares one cache entry.
    if (isIconType && (flags & LR_DEFAULTSIZE)) {
        if (width == 0)
            width = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
        if (height == 0)
            height = GetSystemMetrics(type == IMAGE_ICON ? SM_CYICON : SM_CYCURSOR);
    }
    const bool fromFile = (flags & LR_LOADFROMFILE) != 0;
    const SharedKey key{fromFile ? nullptr : instance, nameKey(name), type, width, height};
    if (flags & LR_SHARED) {
        // The lock covers only the lookup, not the loading that follows, so two threads may load
        // the same image at once. The emplace at the end settles which handle is kept.
        std::lock_guard lock(sharedMutex());
        auto it = sharedImages().find(key);
        if (it != sharedImages().end())
            return it->second;
    }
    if (!instance && !fromFile && isIconType) {
        // System icons are requested at 16 for widths from 1 to 16 and at 32 otherwise. Any other
        // wanted size is made by scaling below: 48 starts from the 32 version.
        HICON system = type == IMAGE_ICON ? systemIcon(name, width > 0 && width <= 16 ? 16 : 32)
                                          : LoadCursorW(nullptr, name);
        if (!system)
            return nullptr;
        if (width > 0 && height > 0) {
            auto icon = iconObject(system);
            if (icon && (icon->width != width || icon->height != height)) {
                auto scaled = scaledIcon(*icon, width, height);
                // Marked shared like the system image it comes from, so DestroyIcon leaves it
                // alone.
                scaled->shared = true;
                HICON made = registerIcon(std::move(scaled));
                std::lock_guard lock(sharedMutex());
                return sharedImages().emplace(key, made).first->second;
            }
        }
        return system;
    }
    std::vector<BYTE> bytes;
    if (fromFile) {
        // An integer id cannot be a path, and reading it as a string would access an invalid
        // address.
        if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        bool found = false;
        bytes = readWholeFile(name, found);
        if (!found) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
    } else {
        const LPCWSTR resourceType = type == IMAGE_BITMAP ? RT_BITMAP
                                     : type == IMAGE_ICON ? RT_GROUP_ICON
                                                          : RT_GROUP_CURSOR;
        // Resource bytes go through the same readers as files, so a group resource must hold a
        // complete icon or cursor file layout, with the images at the offsets its directory gives.
        const std::vector<BYTE>* data = findResourceData(instance, name, resourceType);
        if (!data) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        bytes = *data;
    }
    HANDLE made = nullptr;
    if (type == IMAGE_BITMAP) {
        made = bitmapFromBytes(bytes, width, height);
    } else {
        auto icon = iconFromFile(bytes.data(), bytes.size(), type == IMAGE_CURSOR, width, height);
        // iconFromFile has already set the error code.
        if (!icon)
            return nullptr;
        // Set before the handle is registered, so an icon in the cache can never be destroyed by a
        // caller.
        icon->shared = (flags & LR_SHARED) != 0;
        made = registerIcon(std::move(icon));
    }
    if (made && (flags & LR_SHARED)) {
        std::lock_guard lock(sharedMutex());
        // If another thread entered the same key first, emplace keeps that entry and its handle is
        // returned, so callers with equal keys end up with one handle.
        return sharedImages().emplace(key, made).first->second;
    }
    return made;
}

} // namespace winapi
