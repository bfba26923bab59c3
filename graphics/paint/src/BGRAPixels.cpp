/*
 * Converts between wxBitmap and plain rows of four-byte pixels (blue, green, red, alpha), and
 * paints such rows onto a DC as opaque pixels. The functions share one layout: row y begins at
 * rows + y * stride, with the stride in bytes, so rows may carry padding. Null rows end each call
 * early, with a null bitmap, false or nothing painted.
 */
#include "graphics/BGRAPixels.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include <cairo.h>

#include <bit>

namespace graphics {

// The four channels are copied as they are; colours are not multiplied by alpha on the way.
wxBitmap bitmapFromBGRA(const std::uint8_t* rows, int width, int height, std::ptrdiff_t stride)
{
    if (!rows || width < 1 || height < 1) {
        return wxNullBitmap;
    }
    wxBitmap bitmap(width, height, 32);
    wxAlphaPixelData data(bitmap);
    if (!data) {
        return wxNullBitmap;
    }
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = rows + y * stride;
        // The inner iterator walks along the row while `row` stays at its start, so that OffsetY
        // lands on the start of the next one.
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < width; ++x, ++p, source += 4) {
            p.Blue() = source[0];
            p.Green() = source[1];
            p.Red() = source[2];
            p.Alpha() = source[3];
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

// The caller's buffer must hold height rows, and the size must equal the bitmap's exactly, since
// nothing is scaled. On false the buffer is untouched.
bool copyBitmapToBGRA(const wxBitmap& bitmap, std::uint8_t* rows, int width, int height,
                      std::ptrdiff_t stride)
{
    if (!bitmap.IsOk() || !rows || bitmap.GetWidth() != width || bitmap.GetHeight() != height) {
        return false;
    }
    // Through an image: bitmaps of every depth, with or without alpha.
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* target = rows + y * stride;
        for (int x = 0; x < width; ++x, target += 4, rgb += 3) {
            target[0] = rgb[2];
            target[1] = rgb[1];
            target[2] = rgb[0];
            target[3] = alpha ? *alpha++ : 255;
        }
    }
    return true;
}

void drawOpaqueBGRA(wxDC& dc, const std::uint8_t* rows, int width, int height, std::ptrdiff_t stride, int x,
                    int y)
{
    // Cairo defines RGB24 as a 32-bit word in native byte order with the top byte unused.
    static_assert(std::endian::native == std::endian::little, "RGB24 is B,G,R,X in memory only here");
    if (!rows || width < 1 || height < 1) {
        return;
    }
    wxGraphicsContext* context = dc.GetGraphicsContext();
    auto* cairo = context ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    // Cairo accepts only strides that suit the format, so rows with other padding take the slower
    // copy below.
    if (cairo && stride == cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) {
        // Cairo only reads the rows it is given.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            const_cast<std::uint8_t*>(rows), CAIRO_FORMAT_RGB24, width, height, static_cast<int>(stride));
        cairo_save(cairo);
        cairo_set_source_surface(cairo, surface, x, y);
        cairo_rectangle(cairo, x, y, width, height);
        cairo_fill(cairo);
        cairo_restore(cairo);
        // The restore has already dropped the context's hold on the surface, which borrows the
        // caller's rows.
        cairo_surface_destroy(surface);
        return;
    }
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = rows + row * stride;
        for (int column = 0; column < width; ++column, source += 4, rgb += 3) {
            rgb[0] = source[2];
            rgb[1] = source[1];
            rgb[2] = source[0];
        }
    }
    dc.DrawBitmap(wxBitmap(image), x, y, false);
}

} // namespace graphics
