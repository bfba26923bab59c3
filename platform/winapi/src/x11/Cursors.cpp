// Cursors: the system cursors are shapes of the X cursor font, the others
// ARGB cursors made from their images through XRender. One X cursor per
// cursor object, freed once the object is gone; the current one is defined
// on the top-level X window under the pointer.

#include "user32/Icons.h"
#include "x11/X11Backend.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>

#include <vector>

namespace winapi::x11::detail {
namespace {

struct FontShape {
    WORD idc;
    unsigned int shape;
};

// The system cursors (IDC_ values) and their cursor-font shapes.
constexpr FontShape kFontShapes[] = {
    {32512, XC_left_ptr},            // IDC_ARROW
    {32513, XC_xterm},               // IDC_IBEAM
    {32514, XC_watch},               // IDC_WAIT
    {32515, XC_crosshair},           // IDC_CROSS
    {32516, XC_sb_up_arrow},         // IDC_UPARROW
    {32642, XC_bottom_right_corner}, // IDC_SIZENWSE
    {32643, XC_bottom_left_corner},  // IDC_SIZENESW
    {32644, XC_sb_h_double_arrow},   // IDC_SIZEWE
    {32645, XC_sb_v_double_arrow},   // IDC_SIZENS
    {32646, XC_fleur},               // IDC_SIZEALL
    {32648, XC_circle},              // IDC_NO
    {32649, XC_hand2},               // IDC_HAND
    {32650, XC_watch},               // IDC_APPSTARTING
    {32651, XC_question_arrow},      // IDC_HELP
};

// Premultiplied ARGB pixels of a cursor image.
std::vector<std::uint32_t> argbOf(const winapi::detail::IconImage& image)
{
    // The cast comes before the multiplication, so the product is worked out in size_t.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Stays transparent when the image has neither colours nor a mask of double height.
            std::uint32_t argb = 0;
            if (image.color) {
                const std::uint32_t p = image.color->row(y)[x];
                std::uint32_t a = image.alpha ? p >> 24 : 0xFF;
                // Without an alpha channel the mask decides: a set bit hides the pixel, the others
                // are opaque. When there is alpha, the mask is ignored.
                if (!image.alpha && image.mask && (image.mask->row(y)[x] & 0xFFFFFF))
                    a = 0;
                // XRender expects colours already multiplied by alpha. Adding 127 rounds to the
                // nearest value: c = 3 with a = 128 gives (384 + 127) / 255 = 2, where plain
                // division would give 1.
                auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                argb = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
            } else if (image.mask && image.mask->height() >= image.height * 2) {
                // AND over XOR: transparent, black, white; inverting pixels become black.
                const bool andBit = image.mask->row(y)[x] & 0xFFFFFF;
                // The XOR half lies below the AND half in the same bitmap: for a cursor 32 high,
                // row 5 has its XOR bits in row 37.
                const bool xorBit = image.mask->row(y + image.height)[x] & 0xFFFFFF;
                argb = andBit && !xorBit ? 0 : (!andBit && xorBit ? 0xFFFFFFFFu : 0xFF000000u);
            }
            pixels[static_cast<std::size_t>(y) * image.width + x] = argb;
        }
    return pixels;
}

} // namespace

int cursorFontShape(WORD idc)
{
    for (const FontShape& f : kFontShapes)
        if (f.idc == idc)
            return static_cast<int>(f.shape);
    // Not a system cursor of the table; cursorFor() then goes on to the object's own image.
    return -1;
}

Cursor Backend::cursorFor(HCURSOR handle)
{
    if (!handle)
        return None;
    if (const int shape = cursorFontShape(winapi::detail::systemCursorId(handle)); shape >= 0) {
        // Kept by shape and not by handle, so IDC_WAIT and IDC_APPSTARTING, both XC_watch, share
        // one X cursor.
        auto it = fontCursors.find(static_cast<unsigned>(shape));
        if (it != fontCursors.end())
            return it->second;
        const Cursor made = XCreateFontCursor(display, static_cast<unsigned>(shape));
        fontCursors[static_cast<unsigned>(shape)] = made;
        return made;
    }
    // This pointer keeps the object alive until the cache entry below is made.
    auto image = winapi::detail::iconObject(reinterpret_cast<HICON>(handle));
    // Cursors of objects that are gone are freed first.
    for (auto it = cursors.begin(); it != cursors.end();) {
        // The cache is keyed by the object's address, which a new object can get once the old one
        // is gone. Expired entries therefore have to go before the lookup, or the new object would
        // be given the old cursor.
        if (it->second.first.expired()) {
            XFreeCursor(display, it->second.second);
            it = cursors.erase(it);
        } else {
            ++it;
        }
    }
    // Images that cannot be turned into an X cursor, or are larger than 256 a side, give None, and
    // defineCursor() then takes the window's own cursor away.
    if (!image || !hasRender || image->width <= 0 || image->height <= 0 || image->width > 256 ||
        image->height > 256)
        return None;
    if (auto it = cursors.find(image.get()); it != cursors.end())
        return it->second.second;
    std::vector<std::uint32_t> pixels = argbOf(*image);
    XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
    if (!format)
        return None;
    const auto width = static_cast<unsigned>(image->width);
    const auto height = static_cast<unsigned>(image->height);
    Pixmap pixmap = XCreatePixmap(display, root, width, height, 32);
    XImage* ximage = XCreateImage(display, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                  width, height, 32, static_cast<int>(width * 4));
    GC pixmapGc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, pixmapGc, ximage, 0, 0, 0, 0, width, height);
    XFreeGC(display, pixmapGc);
    // The pixels belong to the vector; XDestroyImage would otherwise free them as well.
    ximage->data = nullptr;
    XDestroyImage(ximage);
    Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
    const Cursor made = XRenderCreateCursor(display, picture, static_cast<unsigned>(image->hotspot.x),
                                            static_cast<unsigned>(image->hotspot.y));
    // The cursor does not depend on its source once it is made, so picture and pixmap can go at
    // once.
    XRenderFreePicture(display, picture);
    XFreePixmap(display, pixmap);
    // A weak pointer, so that the cache does not keep the cursor object alive and its end can be
    // noticed by the sweep above.
    cursors[image.get()] = {std::weak_ptr<void>(image), made};
    return made;
}

void Backend::defineCursor()
{
    // The window is looked up anew from its handle because its X window may be gone since the
    // pointer entered.
    TopLevel* top = pointerTop ? find(pointerTop) : nullptr;
    if (!top)
        return;
    const Cursor cursor = cursorFor(shape);
    if (cursor)
        XDefineCursor(display, top->xid, cursor);
    else
        XUndefineCursor(display, top->xid);
}

void Backend::cursorChanged(HCURSOR cursor)
{
    if (!usable())
        return;
    // Remembered even when no window of ours is under the pointer; the next EnterNotify defines it
    // on the window entered.
    shape = cursor;
    defineCursor();
}

// Sends requests to the server, so it needs an open connection; close() calls it before
// XCloseDisplay and skips it when the connection is lost.
void Backend::freeCursors()
{
    for (auto& [object, entry] : cursors)
        XFreeCursor(display, entry.second);
    for (auto& [shapeId, cursor] : fontCursors)
        XFreeCursor(display, cursor);
    cursors.clear();
    fontCursors.clear();
}

} // namespace winapi::x11::detail
