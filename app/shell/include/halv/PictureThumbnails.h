#pragma once

// Reading picture files with their capture date: whole pictures and
// thumbnails fitted into a box, turned upright by their EXIF orientation plus
// an extra rotation in whole degrees, and the average colour of a picture.
//
// The image forms make no wx bitmap and may run on any thread (the track
// list's worker uses them); the bitmap forms are for the GUI thread.

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/image.h>

#include <memory>

class wxBitmap;
class wxFileName;

namespace halv {

// A picture and its capture date. Null bitmap (or an invalid image) when the
// file cannot be read; the date is invalid when the file carries none that
// parses, and always with a null picture.
struct PictureWithDate {
    std::unique_ptr<wxBitmap> bitmap;
    wxDateTime date;
};

struct ImageWithDate {
    wxImage image;
    wxDateTime date;
};

// A rotation in radians as the whole degrees the picture is turned by:
// radians x 90 / (pi / 2), truncated toward zero.
int rotationDegreesFromRadians(double radians);

// The EXIF "DateTime" parsed with "%Y:%m:%d %X"; invalid when absent or not
// parsing; the current time when the file cannot be opened.
wxDateTime readPictureDate(const wxFileName& file);

// The picture at its own size after turning, 32 bits with alpha.
ImageWithDate loadPictureImageWithDate(const wxFileName& file, int rotationDegrees);
PictureWithDate loadPictureWithDate(const wxFileName& file, int rotationDegrees);

// The picture fitted, keeping its proportions, into width x H, H being
// width / aspect truncated and raised to the next even number. A width
// below 1 or an aspect that is not a positive number reads nothing.
ImageWithDate loadPictureThumbnailImageWithDate(const wxFileName& file, int rotationDegrees, int width,
                                                double aspect);
PictureWithDate loadPictureThumbnailWithDate(const wxFileName& file, int rotationDegrees, int width,
                                             double aspect);

// The height of the thumbnail box: width / aspect truncated, made even.
int thumbnailBoxHeight(int width, double aspect);

// The mean red, green and blue of all pixels, with the saturation lifted by
// 0.4 and the value by 0.1 (each at most 1). An image without pixels gives
// black.
wxColour averageImageColour(const wxImage& image);

} // namespace halv
