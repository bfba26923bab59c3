/*
 * Draws a bitmap through a wxGraphicsContext, keeping the transformed pixels so that a repeated
 * draw becomes a plain copy. draw() works out where the bitmap lands on the device, turns it into
 * a surface of its own through cairo if the kept one does not fit, and then paints that surface at
 * a whole-pixel offset. The kept state depends on the bitmap's shared data, the filter and the
 * transform less its whole-pixel origin. Contexts that are not cairo, scaled devices and very
 * large or distant results go to DrawBitmap instead.
 */
#include "graphics/TurnedPicture.h"

#include <wx/graphics.h>
#include <wx/image.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace graphics {

namespace {

// Beyond the transformed corners the filter reaches into, in pixels.
constexpr int kFilterReach = 2;
// Transformed pictures of more pixels than this (16 M, 64 MB) are drawn
// directly rather than kept.
constexpr double kLargestTurned = 16.0 * 1024 * 1024;

// Qualities without a case of their own get GOOD. The result is also part of what draw() compares,
// so a changed quality turns the picture again.
cairo_filter_t filterOf(const wxGraphicsContext& context)
{
    switch (context.GetInterpolationQuality()) {
    case wxINTERPOLATION_NONE:
        return CAIRO_FILTER_NEAREST;
    case wxINTERPOLATION_FAST:
        return CAIRO_FILTER_FAST;
    case wxINTERPOLATION_BEST:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// The bitmap as premultiplied ARGB (a mask becomes alpha); null on failure.
cairo_surface_t* surfaceOf(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk()) {
        return nullptr;
    }
    // Puts the mask into the alpha channel, so the loop below has just one kind of transparency to
    // handle.
    if (image.HasMask()) {
        image.InitAlpha();
    }
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo reports failure through an error surface rather than a null pointer, so the status
        // is tested and the surface is still released.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Direct writes to the pixels must stand between this flush and the mark_dirty after the loop,
    // or cairo may work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* rows = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < width; ++x, rgb += 3) {
            const std::uint32_t a = alpha ? *alpha++ : 255;
            // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100, and alpha 255
            // leaves the value unchanged.
            const auto premultiplied = [a](unsigned char c) { return (c * a + 127) / 255; };
            row[x] =
                a << 24 | premultiplied(rgb[0]) << 16 | premultiplied(rgb[1]) << 8 | premultiplied(rgb[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Exact comparison on purpose: the slightest change of scale, angle or fraction of a pixel counts
// as a different transform.
bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

} // namespace

// Owns both cairo surfaces. picture belongs to bitmap; turned belongs to picture together with
// transform and filter, and is null until a turn has succeeded.
struct CTurnedPicture::Surfaces {
    // Held so that its pixel data, by which the picture is known, stays.
    wxBitmap bitmap;
    cairo_surface_t* picture = nullptr;
    cairo_surface_t* turned = nullptr;
    // From the picture's pixels to the turned pixels.
    cairo_matrix_t transform{};
    cairo_filter_t filter = CAIRO_FILTER_GOOD;

    ~Surfaces()
    {
        dropTurned();
        if (picture) {
            cairo_surface_destroy(picture);
        }
    }
    // Leaves picture in place, so a new transform does not convert the bitmap again. Nulling the
    // pointer keeps the destructor from releasing it twice.
    void dropTurned()
    {
        if (turned) {
            cairo_surface_destroy(turned);
            turned = nullptr;
        }
    }
};

CTurnedPicture::CTurnedPicture() = default;
// Defined here, where Surfaces is complete, because destroying the held surfaces needs the full
// type.
CTurnedPicture::~CTurnedPicture() = default;

void CTurnedPicture::clear()
{
    m_surfaces.reset();
}

void CTurnedPicture::draw(wxGraphicsContext& context, const wxBitmap& bitmap, double x, double y, double w,
                          double h)
{
    auto* cairo = context.GetRenderer() == wxGraphicsRenderer::GetCairoRenderer()
                      ? static_cast<cairo_t*>(context.GetNativeContext())
                      : nullptr;
    // On a scaled surface (HiDPI) the kept pixels would be coarser than the
    // device's.
    double scaleX = 1;
    double scaleY = 1;
    if (cairo) {
        cairo_surface_get_device_scale(cairo_get_target(cairo), &scaleX, &scaleY);
    }
    if (!cairo || !bitmap.IsOk() || scaleX != 1 || scaleY != 1) {
        context.DrawBitmap(bitmap, x, y, w, h);
        return;
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    // Applied to a point, the steps run backwards: bitmap pixels are scaled to w by h, moved to
    // (x, y), then taken through the context's own matrix.
    cairo_matrix_translate(&matrix, x, y);
    cairo_matrix_scale(&matrix, w / bitmap.GetWidth(), h / bitmap.GetHeight());
    double left = HUGE_VAL;
    double top = HUGE_VAL;
    double right = -HUGE_VAL;
    double bottom = -HUGE_VAL;
    // Under rotation or mirroring a different corner can be the outermost on each side, so all
    // four are measured.
    for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
        double px = cx * bitmap.GetWidth();
        double py = cy * bitmap.GetHeight();
        cairo_matrix_transform_point(&matrix, &px, &py);
        left = std::min(left, px);
        top = std::min(top, py);
        right = std::max(right, px);
        bottom = std::max(bottom, py);
    }
    // These limits also keep the int conversions below in range.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) ||
        (right - left + 2 * kFilterReach) * (bottom - top + 2 * kFilterReach) > kLargestTurned ||
        std::fabs(left) > 1e6 || std::fabs(top) > 1e6) {
        context.DrawBitmap(bitmap, x, y, w, h);
        return;
    }
    if (!m_surfaces || m_surfaces->bitmap.GetRefData() != bitmap.GetRefData()) {
        m_surfaces = std::make_unique<Surfaces>();
        m_surfaces->picture = surfaceOf(bitmap);
        if (!m_surfaces->picture) {
            m_surfaces.reset();
            context.DrawBitmap(bitmap, x, y, w, h);
            return;
        }
        m_surfaces->bitmap = bitmap;
    }
    Surfaces& s = *m_surfaces;
    // With left = 10.3 the origin is 10 - 2 = 8. Moving the picture by 5 whole pixels makes it 13
    // and leaves the shifted matrix as it was, so the kept pixels serve again. floor rather than
    // truncation keeps this true left of zero.
    const int originX = int(std::floor(left)) - kFilterReach;
    const int originY = int(std::floor(top)) - kFilterReach;
    cairo_matrix_t shifted = matrix;
    shifted.x0 -= originX;
    shifted.y0 -= originY;
    const cairo_filter_t filter = filterOf(context);
    if (!s.turned || filter != s.filter || !sameMatrix(shifted, s.transform)) {
        s.dropTurned();
        const int width = int(std::ceil(right)) + kFilterReach - originX;
        const int height = int(std::ceil(bottom)) + kFilterReach - originY;
        s.turned = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* turn = cairo_create(s.turned);
        // Must precede cairo_set_source, which ties the pattern to the matrix in effect at that
        // moment.
        cairo_set_matrix(turn, &shifted);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s.picture);
        cairo_pattern_set_filter(pattern, filter);
        cairo_set_source(turn, pattern);
        cairo_paint(turn);
        cairo_pattern_destroy(pattern);
        // Covers a failed surface creation too, since a context made on an error surface carries
        // that error.
        const bool painted = cairo_status(turn) == CAIRO_STATUS_SUCCESS &&
                             cairo_surface_status(s.turned) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(turn);
        // A transform that cannot be inverted shows nothing.
        if (!painted) {
            s.dropTurned();
            return;
        }
        // Recorded after success alone, so a failed turn is tried again on the next call.
        s.transform = shifted;
        s.filter = filter;
        ++m_turns;
    }
    // Whole-pixel offsets copy without filtering.
    cairo_save(cairo);
    // The kept pixels are already in device position; the context's matrix must not be applied a
    // second time.
    cairo_identity_matrix(cairo);
    cairo_set_source_surface(cairo, s.turned, originX, originY);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

} // namespace graphics
