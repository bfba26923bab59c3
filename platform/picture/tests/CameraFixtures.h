#pragma once

// EXIF segments as cameras write them, made by the tests: a TIFF structure
// in either byte order with the main directory (make, model, orientation,
// resolutions as rationals, software, date), the EXIF directory (exposure,
// original date, version, a maker note) and a second directory with a
// small thumbnail.

#include <string>

namespace picture::test {

struct CameraExif {
    int orientation = 1;
    std::string dateTime = "2023:07:14 16:05:09";
    std::string make = "Velmora Optics";
    std::string model = "VX-100";
    bool bigEndian = true;
};

// The APP1 segment: marker, length and payload ("Exif\0\0" and the TIFF).
std::string exifSegment(const CameraExif& exif);
// The payload alone.
std::string exifPayload(const CameraExif& exif);
// A JPEG's bytes with `segment` right after SOI, where cameras put it.
std::string afterSoi(const std::string& jpeg, const std::string& segment);

} // namespace picture::test
