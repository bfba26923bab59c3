#pragma once

// The one way pictures from a user's disk are opened: the picture reader,
// the thumbnails, the media probe and the renderer all come through here.
//
// - Only regular files: the path is opened without blocking and checked on
//   the open descriptor, so a FIFO, a device or a folder is refused before
//   anything is read, and nothing can swap the file in between.
// - FreeImage reads through the descriptor and never sees a JPEG's
//   metadata segments (APP1 to APP13, APP15, comments): EXIF orientation
//   and tags come from our own bounded reader (picture/Exif.h), and the
//   JFIF and Adobe segments that decoding needs stay.
// - Pictures decode at the size they are needed: JPEGs with libjpeg's
//   scaled decoding, large PNGs reduced row by row while they are read.
// - Large decodes take turns: a decode reserves its estimated bytes from a
//   budget of kDecodeBudgetBytes for as long as its PictureFile lives; one
//   that does not fit waits until the others end, and one larger than the
//   whole budget runs alone.
//
// A PictureFile is used by one thread at a time; any number may be open on
// different threads.

#include "picture/Exif.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct FIBITMAP;

namespace picture {

inline constexpr std::uint64_t kDecodeBudgetBytes = 512ull << 20;
// PNGs above this many pixels decode reduced when less is needed.
inline constexpr std::int64_t kReducePngAbovePixels = 16'000'000;

enum class Failure {
    kUnreadable,  // missing, no permission, not a regular file
    kNotAPicture, // empty, or content FreeImage does not read
    kDamaged,
    kTooLarge,
};

class Error : public std::runtime_error {
public:
    Error(Failure failure, const std::string& text) : std::runtime_error(text), m_failure(failure) {}
    Failure failure() const { return m_failure; }

private:
    Failure m_failure;
};

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const;
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

class PictureFile {
public:
    struct Options {
        // For content FreeImage does not recognise, the format of the
        // name's extension (formats without a signature).
        bool formatFromName = false;
    };

    // Opens `path` (UTF-8) and reads the format (and a JPEG's EXIF).
    // Throws Error.
    static std::unique_ptr<PictureFile> open(const std::string& path, const Options& options);
    static std::unique_ptr<PictureFile> open(const std::string& path) { return open(path, Options{}); }
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // FreeImage's FREE_IMAGE_FORMAT of the content (or the name).
    int format() const { return m_format; }
    // The EXIF main directory of a JPEG (empty for other formats).
    const ExifTags& exif() const { return m_exif; }
    // What a failed decode is: damaged when the content was recognised,
    // else not a picture.
    Failure undecodable() const { return m_byContent ? Failure::kDamaged : Failure::kNotAPicture; }

    // The size the header gives, without pixels (a GIF's logical screen);
    // false for formats that cannot tell. Throws Error (undecodable()).
    bool headerSize(Size& size);
    // The size decode(longSide) gives for a picture of `full` pixels.
    Size decodedSize(Size full, int longSide) const;
    // Decodes the picture whose longer side is at least `longSide` where a
    // reduced decode exists (0: the full size), with FreeImage's load
    // `flags` (JPEG_ACCURATE, ...; the size request is added here). The
    // result has pixels, as stored (no EXIF turn). Throws Error.
    Bitmap decode(int longSide, int flags = 0);

private:
    struct Impl;
    explicit PictureFile(std::unique_ptr<Impl> impl);
    // The factor decode(longSide) reduces a picture of `full` pixels by.
    std::int64_t reduction(Size full, int longSide) const;

    std::unique_ptr<Impl> m_impl;
    int m_format = -1;
    bool m_byContent = false;
    ExifTags m_exif;
};

// Turns a bitmap upright by an EXIF orientation (1 to 8, mirrored ones
// included) as FreeImage's own EXIF rotation does. Null when it fails.
Bitmap applyOrientation(Bitmap bitmap, int orientation);

} // namespace picture
