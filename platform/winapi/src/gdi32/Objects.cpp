// GDI32 objects: the handle rules, stock objects, pens, brushes and
// device-dependent bitmaps.

#include "gdi32/Objects.h"

#include "gdi32/DeviceContext.h"
#include "gdi32/Fonts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace winapi {
namespace detail {
namespace {

// Builds the request for a stock font. The negative height asks for a character height of 11
// units, where a positive one would mean the cell height, which includes internal leading.
LOGFONTW stockFont(const char16_t* face)
{
    LOGFONTW font{};
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    // Stops one short of LF_FACESIZE, so the zeroed struct always supplies the terminator, and a
    // longer name is cut off.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = face[i];
    return font;
}

// Keeps the object beside its handle so that internal callers get it through stockObject without a
// handle lookup.
struct StockEntry {
    std::shared_ptr<GdiObject> object;
    HGDIOBJ handle = nullptr;
};

// Made on first use, never freed.
struct StockTable {
    // Indexed directly by the stock constants, DC_PEN being the highest accepted. An index that
    // the constructor doesn't fill keeps a null handle and a null object.
    StockEntry entries[DC_PEN + 1];
    StockEntry defaultBitmap;

    StockTable()
    {
        auto brush = [](COLORREF c) { return std::make_shared<Brush>(BS_SOLID, c); };
        auto pen = [](int style, COLORREF c) {
            return std::make_shared<Pen>(LOGPEN{static_cast<UINT>(style), POINT{1, 0}, c});
        };
        add(WHITE_BRUSH, brush(RGB(255, 255, 255)));
        add(LTGRAY_BRUSH, brush(RGB(192, 192, 192)));
        add(GRAY_BRUSH, brush(RGB(128, 128, 128)));
        add(DKGRAY_BRUSH, brush(RGB(64, 64, 64)));
        add(BLACK_BRUSH, brush(RGB(0, 0, 0)));
        add(NULL_BRUSH, std::make_shared<Brush>(BS_NULL, 0));
        add(WHITE_PEN, pen(PS_SOLID, RGB(255, 255, 255)));
        add(BLACK_PEN, pen(PS_SOLID, 0));
        add(NULL_PEN, pen(PS_NULL, 0));
        add(OEM_FIXED_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans Mono")));
        add(ANSI_FIXED_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans Mono")));
        add(ANSI_VAR_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans")));
        add(SYSTEM_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans")));
        add(DEVICE_DEFAULT_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans")));
        add(DEFAULT_PALETTE, std::make_shared<Palette>());
        add(SYSTEM_FIXED_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans Mono")));
        add(DEFAULT_GUI_FONT, std::make_shared<Font>(stockFont(u"DejaVu Sans")));
        add(DC_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(255, 255, 255), true));
        add(DC_PEN, std::make_shared<Pen>(LOGPEN{PS_SOLID, POINT{1, 0}, 0}, true));
        // Kept outside entries, so no index given to GetStockObject reaches it;
        // defaultBitmapHandle is the way to it.
        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = bitmap->height = 1;
        bitmap->bitsPerPixel = 1;
        bitmap->surface = std::make_shared<Surface>(1, 1);
        bitmap->surface->monochrome = true;
        bitmap->makeImmortal();
        defaultBitmap = StockEntry{bitmap, registerHandle(bitmap)};
    }

    // The object becomes immortal before it gets a handle, so DeleteObject can never see a stock
    // handle whose object is still deletable. Registration also has to precede the move, which
    // empties the pointer.
    void add(int index, std::shared_ptr<GdiObject> object)
    {
        object->makeImmortal();
        entries[index].handle = registerHandle(object);
        entries[index].object = std::move(object);
    }
};

// The language runs a local static's initialiser once even when threads race for it. The table is
// held by a raw pointer and never destroyed, so stock objects stay usable while other statics are
// torn down at exit.
const StockTable& stock()
{
    static const StockTable* table = new StockTable;
    return *table;
}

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

// Bytes in a row rounded up to whole 16-bit words. 17 pixels at 1 bit give (17 + 15) / 16 * 2 = 4
// bytes; 3 pixels at 24 bits give (72 + 15) / 16 * 2 = 10. The width is widened first so that the
// product is not computed in int.
std::size_t paddedRow(int width, UINT bitsPerPixel)
{
    return (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
}

// The rows of a 1- or 32-bit bitmap in the form CreateBitmap takes them.
std::vector<BYTE> rowsOf(const Bitmap& bitmap)
{
    const std::size_t stride = paddedRow(bitmap.width, bitmap.bitsPerPixel);
    // Starts zeroed: the one-bit loop only sets bits, so black pixels and the padding at the end
    // of each row stay 0.
    std::vector<BYTE> rows(stride * static_cast<std::size_t>(bitmap.height));
    const Surface& s = *bitmap.surface;
    for (int y = 0; y < bitmap.height; ++y) {
        BYTE* out = rows.data() + stride * static_cast<std::size_t>(y);
        const std::uint32_t* in = s.row(y);
        // A 32-bit row is already a multiple of 16 bits, so it has no padding and can be copied
        // whole.
        if (bitmap.bitsPerPixel == 32) {
            std::memcpy(out, in, static_cast<std::size_t>(bitmap.width) * 4);
            continue;
        }
        // Any colour other than black sets the bit; the top byte of the pixel is ignored. The
        // leftmost pixel is the highest bit: x = 10 lands in byte 1 with mask 0x80 >> 2 = 0x20.
        for (int x = 0; x < bitmap.width; ++x)
            if (in[x] & 0xFFFFFF)
                out[x / 8] = static_cast<BYTE>(out[x / 8] | (0x80 >> (x % 8)));
    }
    return rows;
}

// The inverse of rowsOf. The bitmap must have a surface and be 1 or 32 bits deep, and the caller
// must supply stride * height readable bytes, since no length is passed to check against.
void fillRows(Bitmap& bitmap, const BYTE* bits)
{
    const std::size_t stride = paddedRow(bitmap.width, bitmap.bitsPerPixel);
    Surface& s = *bitmap.surface;
    for (int y = 0; y < bitmap.height; ++y) {
        const BYTE* in = bits + stride * static_cast<std::size_t>(y);
        std::uint32_t* out = s.row(y);
        if (bitmap.bitsPerPixel == 32) {
            std::memcpy(out, in, static_cast<std::size_t>(bitmap.width) * 4);
            continue;
        }
        // A set bit becomes white and a clear one black, so rowsOf gives back the same pixel bits.
        for (int x = 0; x < bitmap.width; ++x)
            out[x] = (in[x / 8] & (0x80 >> (x % 8))) ? 0x00FFFFFFu : 0;
    }
}

} // namespace

// Threads that arrive during the first resolution wait for it and then share its result. If
// resolveFont throws, the flag stays unset and the next call tries again. logFont is const, so the
// stored instance cannot fall out of step with it.
std::shared_ptr<const FontInstance> Font::instance() const
{
    std::call_once(m_resolved, [this] { m_instance = resolveFont(logFont); });
    return m_instance;
}

std::shared_ptr<GdiObject> gdiObject(HGDIOBJ handle)
{
    return lookupHandleAs<GdiObject>(handle);
}

std::shared_ptr<Bitmap> bitmapObject(HBITMAP handle)
{
    return lookupHandleAs<Bitmap>(handle);
}

namespace {
// FillRect and its kin look their brush up on every call.
thread_local HandleCache<Brush> t_brushes;
} // namespace

std::shared_ptr<Brush> brushObject(HBRUSH handle)
{
    return t_brushes.lookup(handle);
}

const Brush* peekBrush(HBRUSH handle)
{
    return t_brushes.peek(handle).get();
}

// The check guards the array access. An index out of range gives null, as does an unfilled one
// within it; the last error is not touched.
HGDIOBJ stockHandle(int index)
{
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return stock().entries[index].handle;
}

std::shared_ptr<GdiObject> stockObject(int index)
{
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return stock().entries[index].object;
}

HBITMAP defaultBitmapHandle()
{
    return static_cast<HBITMAP>(stock().defaultBitmap.handle);
}

std::shared_ptr<Bitmap> makeBitmap(int width, int height, bool monochrome)
{
    // A byte count of 0 for positive dimensions is treated as a size that cannot be had, and is
    // reported before anything is allocated.
    if (surfaceBytes(width, height) == 0 && width > 0 && height > 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = width;
        bitmap->height = height;
        bitmap->bitsPerPixel = monochrome ? 1 : 32;
        bitmap->surface = std::make_shared<Surface>(width, height);
        bitmap->surface->monochrome = monochrome;
        return bitmap;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBITMAP registerBitmap(std::shared_ptr<Bitmap> bitmap)
{
    return static_cast<HBITMAP>(registerHandle(std::move(bitmap)));
}

// Copies row by row, so nothing is assumed about how rows follow one another in memory. Allocation
// failure leaves as bad_alloc, which the caller has to handle, as CreatePatternBrush does.
std::shared_ptr<Surface> copySurface(const Surface& surface)
{
    auto copy = std::make_shared<Surface>(surface.width(), surface.height());
    copy->monochrome = surface.monochrome;
    for (int y = 0; y < surface.height(); ++y)
        std::memcpy(copy->row(y), surface.row(y), static_cast<std::size_t>(surface.width()) * 4);
    return copy;
}

// The mask drops the top byte and keeps the three colour channels. The brush is made immortal
// before registration, so DeleteObject reports success on it but leaves it in place.
HBRUSH makeImmortalBrush(COLORREF color)
{
    auto brush = std::make_shared<Brush>(BS_SOLID, color & 0xFFFFFF);
    brush->makeImmortal();
    return static_cast<HBRUSH>(registerHandle(brush));
}

} // namespace detail

using namespace detail;

HGDIOBJ GetStockObject(int index)
{
    return stockHandle(index);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    auto object = gdiObject(handle);
    // Device contexts are GDI objects in the same table, but this call refuses them as it does an
    // unknown handle.
    if (!object || object->type() == OBJ_DC || object->type() == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stock and other immortal objects report success and stay registered, so callers may delete
    // them without harm.
    if (object->immortal())
        return TRUE;
    // An object still selected into a device context stays alive and keeps its handle; the call
    // fails without setting an error.
    if (object->selections.load() > 0)
        return FALSE;
    // Drops this thread's cached brush for the handle before the handle goes, so that a later
    // brushObject or peekBrush here does not find the deleted brush. It runs for every object
    // type, not just brushes.
    t_brushes.forget(handle);
    return unregisterHandle(handle) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    auto object = gdiObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->type();
}

namespace {

// The shared size rules of GetObjectW: a null buffer asks for the full record size, a size of 0 or
// less copies nothing, and a short buffer gets the leading bytes. A 4-byte buffer for a larger
// record receives 4 bytes and the result is 4.
int copyOut(const void* record, int recordSize, int size, LPVOID buffer)
{
    if (!buffer)
        return recordSize;
    if (size <= 0)
        return 0;
    const int n = std::min(size, recordSize);
    std::memcpy(buffer, record, static_cast<std::size_t>(n));
    return n;
}

} // namespace

// Picks the record by the object's dynamic type. An object that matches none of the casts, such as
// a device context, ends at the invalid handle error.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    auto object = gdiObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (auto pen = std::dynamic_pointer_cast<Pen>(object))
        return copyOut(&pen->logPen, sizeof(LOGPEN), size, buffer);
    if (auto brush = std::dynamic_pointer_cast<Brush>(object)) {
        // The hatch field is always 0, so a pattern brush reports its style but not its bitmap.
        LOGBRUSH record{brush->style, brush->color, 0};
        return copyOut(&record, sizeof record, size, buffer);
    }
    if (auto font = std::dynamic_pointer_cast<Font>(object))
        return copyOut(&font->logFont, sizeof(LOGFONTW), size, buffer);
    if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(object)) {
        // Zeroed so that bmBits stays null for a bitmap that is not a DIB section, whose pixels
        // are not exposed by address.
        DIBSECTION record{};
        record.dsBm.bmType = 0;
        record.dsBm.bmWidth = bitmap->width;
        record.dsBm.bmHeight = bitmap->height;
        record.dsBm.bmWidthBytes = bitmap->dibSection
                                       ? bitmap->width * 4
                                       : static_cast<LONG>(paddedRow(bitmap->width, bitmap->bitsPerPixel));
        record.dsBm.bmPlanes = 1;
        record.dsBm.bmBitsPixel = bitmap->bitsPerPixel;
        if (!bitmap->dibSection)
            return copyOut(&record.dsBm, sizeof(BITMAP), size, buffer);
        record.dsBm.bmBits = bitmap->surface->memory();
        record.dsBmih = bitmap->header;
        // The full DIBSECTION goes out only when it fits or when the size is being asked for. A
        // smaller buffer gets the BITMAP part alone, so callers that pass sizeof(BITMAP) work with
        // DIB sections too.
        if (size >= static_cast<int>(sizeof(DIBSECTION)) || !buffer)
            return copyOut(&record, sizeof(DIBSECTION), buffer ? size : 0, buffer);
        return copyOut(&record.dsBm, sizeof(BITMAP), size, buffer);
    }
    if (std::dynamic_pointer_cast<Palette>(object)) {
        // Palette stores no entries of its own, so every palette answers with this fixed count, as
        // a WORD instead of a struct.
        const WORD entries = 20;
        return copyOut(&entries, sizeof entries, size, buffer);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    // Only the style bits under the mask are judged; other bits of lopnStyle are kept in the
    // record, and Pen::style masks them again.
    if (!pen || (pen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGPEN record = *pen;
    // A negative width becomes 0. The 0 is kept for GetObjectW to report, while Pen::width turns
    // it into 1 for drawing.
    record.lopnWidth.x = std::max<LONG>(record.lopnWidth.x, 0);
    record.lopnWidth.y = 0;
    record.lopnColor &= 0xFFFFFF;
    return static_cast<HPEN>(registerHandle(std::make_shared<Pen>(record)));
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    const LOGPEN pen{static_cast<UINT>(style), POINT{width, 0}, color};
    return CreatePenIndirect(&pen);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(registerHandle(std::make_shared<Brush>(BS_SOLID, color & 0xFFFFFF)));
}

HBRUSH CreatePatternBrush(HBITMAP handle)
{
    auto bitmap = bitmapObject(handle);
    // Only 1- and 32-bit bitmaps have a surface, so the other depths are refused as patterns.
    if (!bitmap || !bitmap->surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto brush = std::make_shared<Brush>(BS_PATTERN, 0);
        // The brush owns its own pixels, so drawing on the bitmap or deleting it afterwards does
        // not alter the pattern.
        brush->pattern = copySurface(*bitmap->surface);
        return static_cast<HBRUSH>(registerHandle(brush));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        return static_cast<HBRUSH>(registerHandle(std::make_shared<Brush>(BS_NULL, 0)));
    case BS_PATTERN:
        // For a pattern brush lbHatch carries the bitmap handle, so the checks and errors are
        // those of CreatePatternBrush.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1 || !validDepth(bitsPerPixel)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size yields a 1 x 1 monochrome bitmap: 0 x 50 at 32 bits becomes 1 x 1 at 1 bit.
    // The caller's bits are dropped because they were not laid out for that shape.
    if (width == 0 || height == 0) {
        width = height = 1;
        bitsPerPixel = 1;
        bits = nullptr;
    }
    const std::uint64_t stride = paddedRow(width, bitsPerPixel);
    const std::uint64_t size = stride * static_cast<std::uint64_t>(height);
    // Keeps the byte count within LONG, the type GetBitmapBits returns. 32768 x 32768 at 32 bits
    // needs 131072 * 32768 = 4294967296 bytes and is refused.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // These two depths get a surface that contexts can draw on. The rest keep the caller's rows
    // unconverted, which GetBitmapBits later hands back byte for byte.
    if (bitsPerPixel == 1 || bitsPerPixel == 32) {
        auto bitmap = makeBitmap(width, height, bitsPerPixel == 1);
        if (!bitmap)
            return nullptr;
        if (bits)
            fillRows(*bitmap, static_cast<const BYTE*>(bits));
        return registerBitmap(std::move(bitmap));
    }
    try {
        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = width;
        bitmap->height = height;
        bitmap->bitsPerPixel = static_cast<WORD>(bitsPerPixel);
        // The rows are zeroed first, so a bitmap created without bits has defined contents.
        bitmap->rows.assign(static_cast<std::size_t>(size), 0);
        if (bits)
            std::memcpy(bitmap->rows.data(), bits, bitmap->rows.size());
        return registerBitmap(std::move(bitmap));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

LONG GetBitmapBits(HBITMAP handle, LONG size, LPVOID bits)
{
    auto bitmap = bitmapObject(handle);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::size_t total =
        paddedRow(bitmap->width, bitmap->bitsPerPixel) * static_cast<std::size_t>(bitmap->height);
    // A null buffer asks for the size needed, whatever the size argument holds.
    if (!bits)
        return static_cast<LONG>(total);
    if (size < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A smaller buffer gets the leading bytes, possibly ending inside a row; a larger one is
    // filled only up to the total.
    const std::size_t count = std::min(total, static_cast<std::size_t>(size));
    if (!bitmap->surface) {
        std::memcpy(bits, bitmap->rows.data(), count);
    } else {
        // Surface pixels are packed into padded rows for the whole bitmap first, even when only a
        // few bytes are wanted.
        const std::vector<BYTE> rows = rowsOf(*bitmap);
        std::memcpy(bits, rows.data(), count);
    }
    return static_cast<LONG>(count);
}

} // namespace winapi
