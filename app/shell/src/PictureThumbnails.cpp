/*
 * Reads pictures and their dates through the FreeImage reader, at full size or fitted into a
 * thumbnail box, and finds a colour to stand for an image. The public loaders all lead to
 * readPicture, which renders the turned picture into a buffer and cuts the fitted part out as a
 * wxImage; the bitmap variants pass that result on to toBitmap. Failed loads come back as empty
 * results, so callers test the image or bitmap rather than catch errors.
 */
#include "halv/PictureThumbnails.h"

#include "freeimage/FreeImageReader.h"
#include "graphics/HsvColour.h"
#include "wxutil/WxString.h"

#include <wx/bitmap.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace halv {

namespace {

double halfPi()
{
    return std::acos(0.0);
}

// Reads dates written like "2012:05:20 14:03:59". Empty or unreadable text gives an invalid
// wxDateTime, so test IsValid before use.
wxDateTime parsePictureDate(const std::string& text)
{
    if (text.empty()) {
        return wxDateTime();
    }
    // Latin-1 gives every byte a character, so stray bytes in a tag cannot make the conversion
    // fail.
    const wxString latin1(text.data(), wxConvISO8859_1, text.size());
    wxDateTime date;
    wxString::const_iterator end;
    if (!date.ParseFormat(latin1, "%Y:%m:%d %X", &end)) {
        return wxDateTime();
    }
    return date;
}

// width x height pixels of B,G,R,A rows `stride` bytes apart into a wxImage
// with alpha. The planes are malloc'ed: wxImage frees them with free().
wxImage imageFromBGRA(const std::uint8_t* rows, int width, int height, std::ptrdiff_t stride)
{
    const std::size_t count = std::size_t(width) * std::size_t(height);
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(count));
    // Either allocation may have failed alone; free accepts null, so both are released without
    // further tests.
    if (!rgb || !alpha) {
        std::free(rgb);
        std::free(alpha);
        return wxImage();
    }
    unsigned char* outRgb = rgb;
    unsigned char* outAlpha = alpha;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* pixel = rows + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            *outRgb++ = pixel[2];
            *outRgb++ = pixel[1];
            *outRgb++ = pixel[0];
            *outAlpha++ = pixel[3];
        }
    }
    // The last argument, false, makes the image the owner of both planes.
    return wxImage(width, height, rgb, alpha, false);
}

// Reads the picture turned by its orientation and the degrees, fitted into
// the box when one is given (the reader then decodes JPEGs reduced towards
// it), else at its own size.
ImageWithDate readPicture(const wxFileName& file, int rotationDegrees, int boxWidth, int boxHeight)
{
    ImageWithDate result;
    try {
        orvo::P<freeimage::CFreeImageReader> reader =
            freeimage::CFreeImageReader::create(wxutil::toUtf16(file.GetFullPath()));
        // The reader turns by (orientation + radians) x 90 / (pi / 2): this
        // form gives the whole degrees back exactly.
        reader->setRotation(rotationDegrees * halfPi() / 90);
        // The box must be set before loading, since it steers how the picture is decoded.
        if (boxWidth > 0 && boxHeight > 0) {
            reader->setTargetSize(boxWidth, boxHeight);
        }
        reader->loadRotated32();
        const int width = reader->getWidth();
        const int height = reader->getHeight();
        const int fittedWidth = reader->getFittedWidth();
        const int fittedHeight = reader->getFittedHeight();
        if (width < 1 || height < 1 || fittedWidth < 1 || fittedHeight < 1) {
            return result;
        }
        // renderTo writes every pixel: no need to clear the buffer first.
        const std::unique_ptr<std::uint8_t[]> pixels(
            new std::uint8_t[std::size_t(width) * std::size_t(height) * 4]);
        const std::ptrdiff_t stride = std::ptrdiff_t(width) * 4;
        reader->renderTo(pixels.get(), stride);
        // The fitted picture may be smaller than the rendered area, so only its part is copied.
        // The clamp keeps that part within the buffer, given a fitted size no larger than the
        // area.
        const int left = std::clamp(reader->getLeftOffset(), 0, width - fittedWidth);
        const int top = std::clamp(reader->getTopOffset(), 0, height - fittedHeight);
        // The start moves to the first wanted pixel while the stride stays that of the whole area.
        // With a width of 160, an offset of 20 columns and 0 rows starts at byte 80, and rows
        // remain 640 bytes apart.
        wxImage image = imageFromBGRA(pixels.get() + std::ptrdiff_t(top) * stride + std::ptrdiff_t(left) * 4,
                                      fittedWidth, fittedHeight, stride);
        reader->unload();
        if (!image.IsOk()) {
            return result;
        }
        result.image = image;
        result.date = parsePictureDate(reader->getDateTime());
    } catch (const freeimage::CError&) {
        return ImageWithDate();
    } catch (const std::bad_alloc&) {
        return ImageWithDate();
    }
    return result;
}

// A failed read gives a null bitmap pointer and leaves the date unset as well.
PictureWithDate toBitmap(ImageWithDate&& read)
{
    PictureWithDate result;
    if (read.image.IsOk()) {
        result.bitmap = std::make_unique<wxBitmap>(read.image, 32);
        result.date = read.date;
    }
    return result;
}

} // namespace

// Cuts the fraction off towards zero: 1 radian, 57.3 degrees, gives 57, and -1 gives -57.
int rotationDegreesFromRadians(double radians)
{
    return int(radians * 90 / halfPi());
}

// Gives the even box height for a width, or 0 when there is none. Width 200 at aspect 1.5 is
// 133.3, cut to 133 and raised to 134. Very flat shapes also end at 0, which the thumbnail loaders
// treat as no picture.
int thumbnailBoxHeight(int width, double aspect)
{
    if (width < 1 || !(aspect > 0) || !std::isfinite(aspect)) {
        return 0;
    }
    const double height = std::trunc(width / aspect);
    // The limit leaves room for the 1 that may be added below. Written as a negation, it also
    // turns away an infinite height from a tiny aspect.
    if (!(height < 0x7FFFFFFE)) {
        return 0;
    }
    const int even = int(height);
    return even % 2 ? even + 1 : even;
}

// An unreadable file yields the current time, a readable one without a usable date an invalid
// wxDateTime. Unlike in readPicture, errors of the reader go on to the caller.
wxDateTime readPictureDate(const wxFileName& file)
{
    if (!file.IsFileReadable()) {
        return wxDateTime::Now();
    }
    orvo::P<freeimage::CFreeImageReader> reader =
        freeimage::CFreeImageReader::create(wxutil::toUtf16(file.GetFullPath()));
    // Only the tags are wanted: a JPEG decodes at its smallest scale.
    reader->setTargetSize(1, 1);
    reader->loadMetadata();
    return parsePictureDate(reader->getDateTime());
}

ImageWithDate loadPictureImageWithDate(const wxFileName& file, int rotationDegrees)
{
    return readPicture(file, rotationDegrees, 0, 0);
}

PictureWithDate loadPictureWithDate(const wxFileName& file, int rotationDegrees)
{
    return toBitmap(loadPictureImageWithDate(file, rotationDegrees));
}

ImageWithDate loadPictureThumbnailImageWithDate(const wxFileName& file, int rotationDegrees, int width,
                                                double aspect)
{
    const int height = thumbnailBoxHeight(width, aspect);
    if (height < 1) {
        return ImageWithDate();
    }
    return readPicture(file, rotationDegrees, width, height);
}

PictureWithDate loadPictureThumbnailWithDate(const wxFileName& file, int rotationDegrees, int width,
                                             double aspect)
{
    return toBitmap(loadPictureThumbnailImageWithDate(file, rotationDegrees, width, aspect));
}

// Averages each channel over all pixels, ignoring alpha, then makes the mean livelier, since
// averages tend towards grey. An invalid or empty image gives black.
wxColour averageImageColour(const wxImage& image)
{
    const std::size_t count =
        image.IsOk() ? std::size_t(image.GetWidth()) * std::size_t(image.GetHeight()) : std::size_t(0);
    if (count == 0) {
        return *wxBLACK;
    }
    // 32 bits would overflow beyond some 16.8 million bright pixels.
    std::uint64_t sums[3] = {0, 0, 0};
    const unsigned char* pixel = image.GetData();
    for (std::size_t i = 0; i < count; ++i, pixel += 3) {
        sums[0] += pixel[0];
        sums[1] += pixel[1];
        sums[2] += pixel[2];
    }
    std::uint8_t red = std::uint8_t(sums[0] / count);
    std::uint8_t green = std::uint8_t(sums[1] / count);
    std::uint8_t blue = std::uint8_t(sums[2] / count);
    double hue = 0;
    double saturation = 0;
    double value = 0;
    if (graphics::rgbToHsv(red, green, blue, hue, saturation, value)) {
        std::uint8_t r = 0;
        std::uint8_t g = 0;
        std::uint8_t b = 0;
        // Both raises stop at 1: a saturation of 0.7 becomes 1.0, a value of 0.5 becomes 0.6. If
        // either conversion fails, the plain mean is kept.
        if (graphics::hsvToRgb(hue, std::min(saturation + 0.4, 1.0), std::min(value + 0.1, 1.0), r, g, b)) {
            red = r;
            green = g;
            blue = b;
        }
    }
    return wxColour(red, green, blue);
}

} // namespace halv
