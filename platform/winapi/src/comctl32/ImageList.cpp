// Image lists: each image kept as premultiplied BGRA pixels, drawn through
// one scratch DIB section with AlphaBlend.

#include "comctl32/Common.h"
#include "winapi/msimg32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace winapi {

// Entries in images hold cx * cy pixels, the same count as the scratch bitmap, so a draw can copy
// one across whole. The scratch handles stay null until the first draw, belong to the record and
// are freed in ImageList_Destroy.
struct ImageListRecord {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<std::vector<std::uint32_t>> images; // premultiplied BGRA, top-down
    HDC scratchDC = nullptr;
    HBITMAP scratch = nullptr;
    std::uint32_t* scratchBits = nullptr;
};

namespace {

constexpr int kMaxSide = 256;

// A 32-bit top-down DIB section and a memory context holding it.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;

    // Failures are not reported here; callers must test ok() before touching bits.
    Canvas(int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run top-down, so pixel (x, y) is at bits[y * width +
        // x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (bitmap && dc)
            old = SelectObject(dc, bitmap);
        bits = static_cast<std::uint32_t*>(pixels);
    }
    ~Canvas()
    {
        // The order matters: a bitmap cannot be deleted while selected into a context, so the old
        // one goes back first.
        if (dc) {
            if (old)
                SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    // A copy would free the same handles twice.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // old is set only when bitmap and context both exist and the selection worked, so it stands
    // for all three.
    bool ok() const { return bits && old; }
};

// Scales the colour channels by alpha, as AlphaBlend expects. The 127 rounds to nearest: alpha 128
// and channel 200 give (25600 + 127) / 255 = 100. The division happens before the shift back into
// place.
std::uint32_t premultiplied(std::uint32_t straight)
{
    const std::uint32_t a = straight >> 24;
    auto channel = [&](int shift) { return (((straight >> shift) & 0xFF) * a + 127) / 255 << shift; };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

// The icon's pixels: drawn over black and over white, the difference gives
// the coverage and the black drawing the premultiplied colour.
bool iconPixels(const ImageListRecord& list, HICON icon, std::vector<std::uint32_t>& out)
{
    Canvas black(list.cx, list.cy);
    Canvas white(list.cx, list.cy);
    if (!black.ok() || !white.ok())
        return false;
    const std::size_t count = static_cast<std::size_t>(list.cx) * static_cast<std::size_t>(list.cy);
    // Only the white canvas needs filling, as a new DIB section starts out zeroed, which is black.
    std::fill(white.bits, white.bits + count, 0x00FFFFFFu);
    if (!DrawIconEx(black.dc, 0, 0, icon, list.cx, list.cy, 0, nullptr, DI_NORMAL) ||
        !DrawIconEx(white.dc, 0, 0, icon, list.cx, list.cy, 0, nullptr, DI_NORMAL))
        return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t b = black.bits[i] & 0xFFFFFF;
        const std::uint32_t w = white.bits[i] & 0xFFFFFF;
        // Over black a pixel shows c, over white c + (255 - alpha), so the gap is 255 - alpha.
        // Green readings of 100 and 227 give a gap of 127 and alpha 128. One channel is enough
        // because coverage is the same for all three; the clamp absorbs drawing that does not
        // follow this formula.
        const int gap = static_cast<int>((w >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
        const auto alpha = static_cast<std::uint32_t>(std::clamp(255 - gap, 0, 255));
        out[i] = (alpha << 24) | (alpha ? b : 0);
    }
    return true;
}

// A bitmap's pixels at (x, 0), cx x cy, as 32-bit values.
bool bitmapPixels(HBITMAP bitmap, int x, int cx, int cy, std::vector<std::uint32_t>& out)
{
    Canvas canvas(cx, cy);
    HDC source = CreateCompatibleDC(nullptr);
    if (!canvas.ok() || !source)
        return false;
    HGDIOBJ old = SelectObject(source, bitmap);
    // Copying into a 32-bit canvas brings any source depth to one layout. A monochrome mask comes
    // out as black for 0 and white for 1, which ImageList_Add relies on.
    const bool copied = old && BitBlt(canvas.dc, 0, 0, cx, cy, source, x, 0, SRCCOPY);
    if (old)
        SelectObject(source, old);
    DeleteDC(source);
    if (!copied)
        return false;
    out.assign(canvas.bits, canvas.bits + static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    return true;
}

// Creates the drawing surface once per list and reuses it. Its size is the list's image size,
// which does not change after creation. Callers check scratchBits to learn whether it worked.
void ensureScratch(ImageListRecord& list)
{
    if (list.scratch)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = list.cx;
    info.bmiHeader.biHeight = -list.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    list.scratch = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    list.scratchDC = CreateCompatibleDC(nullptr);
    if (list.scratch && list.scratchDC)
        SelectObject(list.scratchDC, list.scratch);
    list.scratchBits = static_cast<std::uint32_t*>(pixels);
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || initial < 0 || grow < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* list = new ImageListRecord;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // A capacity hint, not a limit; the cap keeps a huge initial count from reserving much memory
    // up front.
    list->images.reserve(static_cast<std::size_t>(std::min(initial, 1024)));
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (!list)
        return FALSE;
    // The context goes first, since it still has the scratch bitmap selected and that would keep
    // the bitmap from being deleted.
    if (list->scratchDC)
        DeleteDC(list->scratchDC);
    if (list->scratch)
        DeleteObject(list->scratch);
    delete list;
    return TRUE;
}

// An index of -1 appends, and a valid one overwrites. The pixels are made before the list is
// touched, so a failed drawing leaves it as it was. The list keeps pixels and not the icon handle,
// which stays the caller's.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    if (!list || !icon || index < -1 || index >= static_cast<int>(list->images.size()))
        return -1;
    std::vector<std::uint32_t> pixels;
    if (!iconPixels(*list, icon, pixels))
        return -1;
    if (index == -1) {
        list->images.push_back(std::move(pixels));
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<std::size_t>(index)] = std::move(pixels);
    return index;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    return ImageList_ReplaceIcon(list, -1, icon);
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    BITMAP info{};
    if (!list || !image || !GetObjectW(image, sizeof info, &info) || info.bmWidth < list->cx)
        return -1;
    // The bitmap is a strip of images side by side. A 50-pixel strip with cx = 16 gives 3 images,
    // and the last 2 columns are ignored.
    const int count = info.bmWidth / list->cx;
    const int first = static_cast<int>(list->images.size());
    for (int i = 0; i < count; ++i) {
        std::vector<std::uint32_t> colour;
        if (!bitmapPixels(image, i * list->cx, list->cx, list->cy, colour))
            return -1;
        std::vector<std::uint32_t> transparent;
        if (mask && !bitmapPixels(mask, i * list->cx, list->cx, list->cy, transparent))
            return -1;
        // Decided per image: without a mask, a 32-bit image whose alpha bytes are all zero is
        // taken as having no alpha and becomes opaque, where it would otherwise vanish.
        const bool hasAlpha =
            !mask && info.bmBitsPixel == 32 &&
            std::any_of(colour.begin(), colour.end(), [](std::uint32_t p) { return p >> 24; });
        for (std::size_t p = 0; p < colour.size(); ++p) {
            // Non-black mask pixels are transparent and must be zeroed in colour too, because
            // premultiplied blending would still add any colour left at alpha 0.
            if (!transparent.empty() && (transparent[p] & 0xFFFFFF))
                colour[p] = 0;
            else if (hasAlpha)
                colour[p] = premultiplied(colour[p]);
            else
                colour[p] = 0xFF000000u | (colour[p] & 0xFFFFFF);
        }
        list->images.push_back(std::move(colour));
    }
    return first;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    if (!list)
        return FALSE;
    if (index == -1) {
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    // Later images move down by one, so indices held by callers beyond this one change meaning.
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()) || !dc)
        return FALSE;
    ensureScratch(*list);
    if (!list->scratchBits)
        return FALSE;
    const std::vector<std::uint32_t>& pixels = list->images[static_cast<std::size_t>(index)];
    if (style & ILD_SELECTED) {
        const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
        const std::uint32_t hr = GetRValue(h);
        const std::uint32_t hg = GetGValue(h);
        const std::uint32_t hb = GetBValue(h);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t p = pixels[i];
            const std::uint32_t a = p >> 24;
            // Averages the pixel with the highlight colour. The tint is scaled by alpha first to
            // keep the result premultiplied: at alpha 255, 100 and 200 give 150, while at alpha 0
            // the result stays 0.
            auto mix = [&](int shift, std::uint32_t tint) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                return ((c + tint * a / 255) / 2) << shift;
            };
            list->scratchBits[i] = (a << 24) | mix(16, hr) | mix(8, hg) | mix(0, hb);
        }
    } else {
        std::memcpy(list->scratchBits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    }
    // The constant alpha of 255 leaves the blend to the pixels' own alpha. Source and target sizes
    // match, so nothing is stretched.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return AlphaBlend(dc, x, y, list->cx, list->cy, list->scratchDC, 0, 0, list->cx, list->cy, blend);
}

} // namespace winapi
