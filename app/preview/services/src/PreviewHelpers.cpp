/*
 * Formats times, caps alpha bytes and scales pictures to cover a given size. The bitmap version
 * converts to an image, lets scaleImageToSize do the work and converts back, so both crop and
 * centre alike.
 */
#include "vantel/wx/preview/PreviewHelpers.h"

#include "wxutil/GuiThread.h"

#include <algorithm>
#include <cstring>

namespace vantel::wx::preview {

wxString formatTimeHMS(double seconds)
{
    const int s = static_cast<int>(seconds);
    const int hours = s / 3600;
    // For 3725 seconds: 1 hour, 62 - 60 = 2 minutes and 5 seconds, giving 01:02:05.
    const int minutes = s / 60 - hours * 60;
    return wxString::Format("%0.2d:%0.2d:%0.2d", hours, minutes, s % 60);
}

wxString formatTimeMS(double seconds)
{
    const int s = static_cast<int>(seconds);
    return wxString::Format("%0.2d:%0.2d", s / 60, s % 60);
}

void capAlpha(std::uint8_t* plane, int count, std::uint8_t level)
{
    if (count < 1)
        return;
    // A packed unsigned minimum of eight bytes at a time.
    using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
    const Bytes8 cap = {level, level, level, level, level, level, level, level};
    int i = 0;
    // With a count of 19 this handles two blocks, and the loop below takes the last 3 bytes.
    for (; i + 8 <= count; i += 8) {
        Bytes8 block;
        // Copying in and out allows a plane that is not aligned to eight bytes.
        std::memcpy(&block, plane + i, 8);
        // The comparison works byte by byte, so each byte picks its own smaller value.
        block = block < cap ? block : cap;
        std::memcpy(plane + i, &block, 8);
    }
    for (; i < count; ++i)
        plane[i] = std::min(plane[i], level);
}

wxImage scaleImageToSize(const wxImage& image, const wxSize& size)
{
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxImage result(size.x, size.y, true);
    // The new alpha plane is not initialised by wx, so it is cleared next to make the result
    // transparent.
    result.SetAlpha();
    std::memset(result.GetAlpha(), 0, static_cast<std::size_t>(size.x) * size.y);
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return result;

    const double sx = double(size.x) / image.GetWidth();
    const double sy = double(size.y) / image.GetHeight();
    // The larger factor covers both sides. A 100 x 50 picture for 60 x 60 has factors 0.6 and 1.2,
    // so it becomes 120 x 60.
    const double factor = sy < sx ? sx : sy;
    const int scaledWidth = std::max(1, static_cast<int>(image.GetWidth() * factor));
    const int scaledHeight = std::max(1, static_cast<int>(image.GetHeight() * factor));
    const wxImage scaled = image.Scale(scaledWidth, scaledHeight, wxIMAGE_QUALITY_NORMAL);
    // Negative where the picture sticks out: (60 - 120) / 2 = -30 in that example, so 30 columns
    // are cut off on each side.
    const int left = (size.x - scaledWidth) / 2;
    const int top = (size.y - scaledHeight) / 2;

    // A plain copy of colour and alpha: the scaled picture replaces what
    // is below it, as a drawing without mask does.
    const unsigned char* rgb = scaled.GetData();
    const unsigned char* alpha = scaled.HasAlpha() ? scaled.GetAlpha() : nullptr;
    unsigned char* outRgb = result.GetData();
    unsigned char* outAlpha = result.GetAlpha();
    // Clips the copy to the target, so a negative offset turns into skipped source columns: x0 is
    // 0 and each row is read from column 30.
    const int x0 = std::max(0, left), x1 = std::min(size.x, left + scaledWidth);
    const int y0 = std::max(0, top), y1 = std::min(size.y, top + scaledHeight);
    for (int y = y0; y < y1; ++y) {
        const std::size_t from = std::size_t(y - top) * scaledWidth + (x0 - left);
        const std::size_t to = std::size_t(y) * size.x + x0;
        const std::size_t n = std::size_t(x1 - x0);
        std::memcpy(outRgb + to * 3, rgb + from * 3, n * 3);
        if (alpha)
            std::memcpy(outAlpha + to, alpha + from, n);
        else
            std::memset(outAlpha + to, 255, n);
    }
    return result;
}

wxBitmap scaleBitmapToSize(const wxBitmap& bitmap, const wxSize& size)
{
    wxutil::requireGuiThread("scaling a preview bitmap");
    // An invalid bitmap is passed on as an empty image, so a valid size still yields a transparent
    // bitmap.
    const wxImage scaled = scaleImageToSize(bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage(), size);
    return scaled.IsOk() ? wxBitmap(scaled, 32) : wxBitmap();
}

} // namespace vantel::wx::preview
