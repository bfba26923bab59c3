#pragma once
// Internal: the GDI objects behind pen, brush, font, bitmap and palette
// handles, and the stock objects.

#include "gdi32/GdiObject.h"
#include "gdi32/Surface.h"

#include <memory>
#include <mutex>
#include <vector>

namespace winapi::detail {

class FontInstance;

class Pen final : public GdiObject {
public:
    explicit Pen(const LOGPEN& pen, bool dcPen = false) : GdiObject(OBJ_PEN), logPen(pen), dcPen(dcPen) {}
    const LOGPEN logPen;
    const bool dcPen; // the stock DC_PEN: its colour is the context's
    int style() const { return static_cast<int>(logPen.lopnStyle & PS_STYLE_MASK); }
    int width() const { return logPen.lopnWidth.x < 1 ? 1 : logPen.lopnWidth.x; }
};

class Brush final : public GdiObject {
public:
    Brush(UINT style, COLORREF color, bool dcBrush = false)
        : GdiObject(OBJ_BRUSH), style(style), color(color), dcBrush(dcBrush)
    {
    }
    const UINT style;
    const COLORREF color;
    const bool dcBrush;                     // the stock DC_BRUSH: its colour is the context's
    std::shared_ptr<const Surface> pattern; // BS_PATTERN: a copy of the bitmap
};

class Font final : public GdiObject {
public:
    explicit Font(const LOGFONTW& font) : GdiObject(OBJ_FONT), logFont(font) {}
    const LOGFONTW logFont;
    // The face, size and metrics, resolved on first use.
    std::shared_ptr<const FontInstance> instance() const;

private:
    mutable std::once_flag m_resolved;
    mutable std::shared_ptr<const FontInstance> m_instance;
};

class Bitmap final : public GdiObject {
public:
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    int width = 0;
    int height = 0;
    WORD bitsPerPixel = 0;
    // 1- and 32-bit bitmaps: the pixels; a context can draw on them.
    std::shared_ptr<Surface> surface;
    // Other depths: the rows as given (16-bit padded), never changed.
    std::vector<BYTE> rows;
    bool dibSection = false;
    BITMAPINFOHEADER header{}; // of a DIB section, as it was asked
};

class Palette final : public GdiObject {
public:
    Palette() : GdiObject(OBJ_PAL) {}
};

std::shared_ptr<GdiObject> gdiObject(HGDIOBJ handle);
std::shared_ptr<Bitmap> bitmapObject(HBITMAP handle);
std::shared_ptr<Brush> brushObject(HBRUSH handle);
// The brush without a reference of its own: valid until this thread's next
// brush lookup (the thread's lookup cache holds it).
const Brush* peekBrush(HBRUSH handle);

// The stock object of an index with its handle (null for none).
HGDIOBJ stockHandle(int index);
std::shared_ptr<GdiObject> stockObject(int index);
// The 1 x 1 monochrome bitmap a new memory context holds (immortal).
HBITMAP defaultBitmapHandle();

// A new 32-bit bitmap of zeros (or monochrome), null when its pixels cannot
// be had (ERROR_NOT_ENOUGH_MEMORY set).
std::shared_ptr<Bitmap> makeBitmap(int width, int height, bool monochrome);
HBITMAP registerBitmap(std::shared_ptr<Bitmap> bitmap);
// A copy of a surface (its pixels, the monochrome flag).
std::shared_ptr<Surface> copySurface(const Surface& surface);
// An immortal solid brush (the system colour brushes of USER32).
HBRUSH makeImmortalBrush(COLORREF color);

} // namespace winapi::detail
