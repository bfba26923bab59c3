// The system cursors and icons: images of ours drawn with our GDI on first
// use, one shared handle per shape and size.

#include "gdi32/Objects.h"
#include "user32/Icons.h"
#include "user32/Resources.h"

#include "winapi/user32.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace winapi::detail {
namespace {

// The value reads the same with red and blue swapped, so one constant serves both as a raw pixel
// and as a COLORREF.
constexpr std::uint32_t kKey = 0xFF00FF; // transparent while drawing

// A square canvas with a memory DC to draw on. Pixels that no shape covers keep the key colour,
// which iconFromKeyed is given to tell them from the image. The object owns the DC and the bitmap
// handle, so it can't be copied: two destructors would free the same handles.
struct Drawing {
    explicit Drawing(int size) : size(size)
    {
        bitmap = makeBitmap(size, size, false);
        handle = registerBitmap(bitmap);
        dc = CreateCompatibleDC(nullptr);
        // The DC's first bitmap is kept because the destructor has to select it back.
        old = SelectObject(dc, handle);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                bitmap->surface->row(y)[x] = kKey;
    }
    ~Drawing()
    {
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // before the handle is deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(handle);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // A filled polygon with a one-pixel outline.
    void polygon(std::vector<POINT> points, COLORREF fill, COLORREF outline)
    {
        HBRUSH brush = CreateSolidBrush(fill);
        HPEN pen = CreatePen(PS_SOLID, 1, outline);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        // Brush and pen must leave the DC before they are deleted, so the old objects are selected
        // back first. The other drawing methods follow the same order.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    void ellipse(RECT box, COLORREF fill, COLORREF outline, int width = 1)
    {
        HBRUSH brush = CreateSolidBrush(fill);
        HPEN pen = CreatePen(PS_SOLID, width, outline);
        // The key colour as fill means hollow: the null brush leaves the inside untouched, so
        // whatever was drawn there before still shows.
        HGDIOBJ oldBrush = SelectObject(dc, fill == kKey ? GetStockObject(NULL_BRUSH) : brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    void line(POINT from, POINT to, COLORREF color, int width = 1)
    {
        HPEN pen = CreatePen(PS_SOLID, width, color);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, from.x, from.y, nullptr);
        LineTo(dc, to.x, to.y);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    void text(const char16_t* s, COLORREF color)
    {
        // The negative height asks for a character height rather than a cell height, at three
        // quarters of the canvas: size 32 gives -24.
        HFONT font = CreateFontW(-(size * 3 / 4), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                 NONANTIALIASED_QUALITY, 0, u"");
        HGDIOBJ oldFont = SelectObject(dc, font);
        // Without this the text would paint a box in the background colour over the shape beneath
        // it.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
        RECT box{0, 0, size, size};
        DrawTextW(dc, s, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }

    int size;
    std::shared_ptr<Bitmap> bitmap;
    HBITMAP handle;
    HDC dc;
    HGDIOBJ old;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The tip lies exactly on (x, y). With the default origin that matches the {0, 0} hotspot of the
// cursors built on this arrow.
void arrow(Drawing& d, LONG x = 0, LONG y = 0)
{
    d.polygon({{x, y},
               {x, y + 16},
               {x + 4, y + 12},
               {x + 7, y + 19},
               {x + 9, y + 18},
               {x + 6, y + 11},
               {x + 11, y + 11}},
              kWhite, kBlack);
}

// Draws the shaft, then a head at each end by running the same lambda with the ends swapped.
void doubleArrow(Drawing& d, POINT a, POINT b)
{
    d.line(a, b, kBlack, 2);
    auto head = [&](POINT tip, POINT from) {
        // Only the sign of the direction counts, so the barbs have the same reach however long the
        // shaft is. For tip (2, 2) and far end (14, 14), dx and dy are 1 and the barbs end at (10,
        // 2) and (2, 10). For a level shaft from (1, 8) they end at (5, 4) and (5, 12).
        const LONG dx = (from.x > tip.x) - (from.x < tip.x);
        const LONG dy = (from.y > tip.y) - (from.y < tip.y);
        // Two barbs at right angles to each other.
        d.line(tip, POINT{tip.x + dx * 4 + dy * 4, tip.y + dy * 4 - dx * 4}, kBlack, 2);
        d.line(tip, POINT{tip.x + dx * 4 - dy * 4, tip.y + dy * 4 + dx * 4}, kBlack, 2);
    };
    head(a, b);
    head(b, a);
}

// These ids sit in the same shape table as the system ones, so LoadCursorW finds, draws and caches
// them in the same way.
constexpr WORD kDragMoveCursor = 32752;
constexpr WORD kDragCopyCursor = 32753;
constexpr WORD kDragLinkCursor = 32754;

void dragPage(Drawing& d)
{
    arrow(d);
    d.polygon({{14, 17}, {28, 17}, {28, 29}, {14, 29}}, kWhite, kBlack);
}

// One cursor image. The hotspot and the coordinates used in draw are pixels on the 32 by 32 canvas
// that LoadCursorW makes.
struct CursorShape {
    WORD id;
    POINT hotspot;
    std::function<void(Drawing&)> draw;
};

// The table is built on the first call and then kept. Its shapes use fixed coordinates and ignore
// the canvas size, unlike drawIcon, so another size would need new coordinates and hotspots.
const std::vector<CursorShape>& cursorShapes()
{
    static const std::vector<CursorShape> shapes = {
        {32512, {0, 0}, [](Drawing& d) { arrow(d); }},
        {32513,
         {8, 9},
         [](Drawing& d) {
             d.line({5, 1}, {12, 1}, kBlack);
             d.line({8, 1}, {8, 17}, kBlack);
             d.line({5, 17}, {12, 17}, kBlack);
         }},
        {32514,
         {8, 9},
         [](Drawing& d) {
             d.polygon({{3, 1}, {14, 1}, {9, 9}, {14, 17}, {3, 17}, {8, 9}}, kWhite, kBlack);
         }},
        {32515,
         {8, 8},
         [](Drawing& d) {
             d.line({8, 0}, {8, 17}, kBlack);
             d.line({0, 8}, {17, 8}, kBlack);
         }},
        {32516,
         {8, 0},
         [](Drawing& d) {
             d.polygon({{8, 0}, {16, 8}, {11, 8}, {11, 18}, {5, 18}, {5, 8}, {0, 8}}, kWhite, kBlack);
         }},
        {32642,
         {8, 8},
         [](Drawing& d) {
             doubleArrow(d, {2, 2}, {14, 14});
         }},
        {32643,
         {8, 8},
         [](Drawing& d) {
             doubleArrow(d, {14, 2}, {2, 14});
         }},
        {32644,
         {8, 8},
         [](Drawing& d) {
             doubleArrow(d, {1, 8}, {16, 8});
         }},
        {32645,
         {8, 8},
         [](Drawing& d) {
             doubleArrow(d, {8, 1}, {8, 16});
         }},
        {32646,
         {8, 8},
         [](Drawing& d) {
             doubleArrow(d, {1, 8}, {16, 8});
             doubleArrow(d, {8, 1}, {8, 16});
         }},
        {32648,
         {8, 8},
         [](Drawing& d) {
             // Filled with the key colour, the ring stays see-through and only its outline and the
             // slash show.
             d.ellipse(RECT{1, 1, 17, 17}, kKey, kBlack, 2);
             d.line({4, 4}, {14, 14}, kBlack, 2);
         }},
        {32649,
         {5, 0},
         [](Drawing& d) {
             d.polygon({{5, 0}, {7, 0}, {7, 7}, {13, 8}, {14, 16}, {4, 16}, {1, 9}, {5, 10}}, kWhite, kBlack);
         }},
        {32650,
         {0, 0},
         [](Drawing& d) {
             arrow(d);
             d.polygon({{13, 12}, {20, 12}, {17, 16}, {20, 20}, {13, 20}, {16, 16}}, kWhite, kBlack);
         }},
        {32651,
         {0, 0},
         [](Drawing& d) {
             arrow(d);
             // Antialiasing is off because the glyph lies on the key colour: blended edge pixels
             // would no longer equal the key and would show as a coloured fringe.
             HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                      NONANTIALIASED_QUALITY, 0, u"");
             HGDIOBJ oldFont = SelectObject(d.dc, font);
             SetBkMode(d.dc, TRANSPARENT);
             TextOutW(d.dc, 13, 2, u"?", 1);
             SelectObject(d.dc, oldFont);
             DeleteObject(font);
         }},
        // The drag cursors (private ids): the arrow over a page, with a "+" to
        // copy and a bent arrow to link.
        {kDragMoveCursor, {0, 0}, [](Drawing& d) { dragPage(d); }},
        {kDragCopyCursor,
         {0, 0},
         [](Drawing& d) {
             dragPage(d);
             d.line({18, 23}, {25, 23}, kBlack);
             d.line({21, 20}, {21, 27}, kBlack);
         }},
        {kDragLinkCursor,
         {0, 0},
         [](Drawing& d) {
             dragPage(d);
             d.line({17, 27}, {17, 22}, kBlack);
             d.line({17, 22}, {24, 22}, kBlack);
             d.line({24, 22}, {21, 19}, kBlack);
             d.line({24, 22}, {21, 25}, kBlack);
         }},
    };
    return shapes;
}

// Draws the icon in proportion to the canvas, so that one routine serves every size asked of
// systemIcon.
void drawIcon(Drawing& d, WORD id)
{
    const LONG s = d.size;
    switch (id) {
    case 32513: // error
        d.ellipse(RECT{1, 1, s - 1, s - 1}, RGB(204, 0, 0), RGB(128, 0, 0));
        // At size 32 the cross runs between 9 and 22 with a pen 3 wide. Below size 10 the division
        // gives 0, and the maximum keeps the pen at 1.
        d.line({s * 3 / 10, s * 3 / 10}, {s * 7 / 10, s * 7 / 10}, kWhite, std::max<LONG>(1, s / 10));
        d.line({s * 7 / 10, s * 3 / 10}, {s * 3 / 10, s * 7 / 10}, kWhite, std::max<LONG>(1, s / 10));
        break;
    case 32514: // question
        d.ellipse(RECT{1, 1, s - 1, s - 1}, RGB(0, 84, 153), RGB(0, 50, 100));
        d.text(u"?", kWhite);
        break;
    case 32515: // warning
        d.polygon({{s / 2, 1}, {s - 1, s - 2}, {0, s - 2}}, RGB(255, 204, 0), RGB(128, 100, 0));
        d.text(u"!", kBlack);
        break;
    case 32516: // information
        d.ellipse(RECT{1, 1, s - 1, s - 1}, RGB(0, 102, 204), RGB(0, 50, 100));
        d.text(u"i", kWhite);
        break;
    case 32518: // shield
        d.polygon(
            {{s / 2, 1}, {s - 3, s / 5}, {s - 4, s * 3 / 5}, {s / 2, s - 1}, {3, s * 3 / 5}, {2, s / 5}},
            RGB(0, 84, 153), RGB(0, 40, 80));
        // Paints the right half over the full shield. It repeats the outline's right-hand points
        // and closes along the vertical centre line, so a change to those points must be made in
        // both polygons.
        d.polygon({{s / 2, 1}, {s - 3, s / 5}, {s - 4, s * 3 / 5}, {s / 2, s - 1}}, RGB(255, 204, 0),
                  RGB(0, 40, 80));
        break;
    // Of the ids that systemIcon lets through, 32512 and 32517 end up here.
    default: { // application, logo: a window
        d.polygon({{1, 2}, {s - 2, 2}, {s - 2, s - 3}, {1, s - 3}}, kWhite, RGB(60, 60, 60));
        // At size 32 the bar covers rows 3 to 7; at small sizes it keeps at least 2 rows.
        RECT bar{2, 3, s - 2, 3 + std::max<LONG>(2, s / 6)};
        HBRUSH brush = CreateSolidBrush(RGB(0, 84, 153));
        FillRect(d.dc, &bar, brush);
        DeleteObject(brush);
        break;
    }
    }
}

// Guards both the icon map and the cursor table. It is held while an image is drawn, so two
// threads asking for the same new shape get one handle. It isn't recursive: drawing code must not
// ask for a system icon or cursor.
std::mutex& systemMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

// Returns the one handle kept for this id and size, drawing the image on the first request. Names
// outside the system range set the last error and give null.
HICON systemIcon(LPCWSTR name, int size)
{
    const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    // The full value is tested as well as the id, because the cast to WORD drops the high bits and
    // a string pointer could happen to end in a valid id.
    if (reinterpret_cast<std::uintptr_t>(name) >= 0x10000 || id < 32512 || id > 32518) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(systemMutex());
    static std::map<std::pair<WORD, int>, HICON> icons;
    auto it = icons.find({id, size});
    if (it != icons.end())
        return it->second;
    Drawing d(size);
    drawIcon(d, id);
    // An icon gets its centre as hotspot: (16, 16) for size 32.
    auto icon = iconFromKeyed(*d.bitmap->surface, kKey, true, POINT{size / 2, size / 2});
    // Must come before the move into registerIcon, which leaves this pointer empty.
    icon->shared = true;
    return icons[{id, size}] = registerIcon(std::move(icon));
}

namespace {

// Handles by id, filled by LoadCursorW as shapes are first asked for. Callers hold systemMutex.
std::map<WORD, HCURSOR>& cursors()
{
    static std::map<WORD, HCURSOR> table;
    return table;
}

} // namespace

// Picks by exact value, not by bit: 4 links, 1 copies, and anything else, including 0 or a
// combination such as 5, gives the move cursor.
HCURSOR dragCursor(DWORD effect)
{
    const WORD id = effect == 4 ? kDragLinkCursor : (effect == 1 ? kDragCopyCursor : kDragMoveCursor);
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
}

// Finds the id behind a handle by searching the table. It gives 0, which is no id in the shape
// table, for a cursor that didn't come from there.
WORD systemCursorId(HCURSOR cursor)
{
    std::lock_guard lock(systemMutex());
    for (const auto& [id, handle] : cursors())
        if (handle == cursor)
            return id;
    return 0;
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

// With an instance the cursor comes from that module's resources through LoadImageW. Without one
// the name must be an id from the shape table; a string or an unknown id falls through to the
// error at the end.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance)
        return static_cast<HCURSOR>(
            LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value < 0x10000) {
        // The lock covers the lookup, the drawing and the insertion together; releasing it in
        // between would let a second thread register a duplicate.
        std::lock_guard lock(systemMutex());
        auto it = cursors().find(static_cast<WORD>(value));
        if (it != cursors().end())
            return it->second;
        for (const CursorShape& shape : cursorShapes()) {
            if (shape.id != value)
                continue;
            // Always 32, the size the table's coordinates and hotspots are laid out for.
            Drawing d(32);
            shape.draw(d);
            auto cursor = iconFromKeyed(*d.bitmap->surface, kKey, false, shape.hotspot);
            cursor->shared = true;
            return cursors()[shape.id] = registerIcon(std::move(cursor));
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// Without an instance this is the system icon at size 32, so it shares its handle with other
// systemIcon callers that ask for that size.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance)
        return systemIcon(name, 32);
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

} // namespace winapi
