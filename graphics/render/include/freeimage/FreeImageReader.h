#pragma once

// The picture reader over FreeImage: reads any format FreeImage knows, turns
// the picture upright by its EXIF orientation plus an extra rotation,
// converts it to 32 bits and copies it, optionally fitted and centred into a
// target size with a border, into a caller's B,G,R,A buffer. Also the EXIF
// capture time and camera model.
//
// A reader is used by one thread at a time; any thread (it makes no wx
// bitmap). Before anything is decoded the header is read and a picture
// whose decoded size exceeds kMaxPixels is refused.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

struct FIBITMAP;

namespace wxutil {
class ILogManager;
}

namespace freeimage {

// Decoded pictures above this many pixels are refused unread.
inline constexpr std::int64_t kMaxPixels = 100'000'000;

class IError {
public:
    virtual ~IError() = default;
    virtual std::int32_t getCode() const = 0;
    virtual const char* getText() const = 0;
};

class CError : public std::exception, public IError {
public:
    // Why no picture resulted; kept beside the text for the log.
    enum class Reason {
        kUnspecified,
        kUnreadable, // missing, a folder, no permission
        kNotAPicture,
        kDamaged,
        kTooLarge,
    };

    CError(std::int32_t code, std::string text, Reason reason = Reason::kUnspecified);

    std::int32_t getCode() const override { return m_code; }
    const char* getText() const override { return m_text.c_str(); }
    const char* what() const noexcept override { return m_text.c_str(); }
    Reason getReason() const { return m_reason; }

    // "cannot be read", "is not a picture", "is damaged", "is too large".
    static const char* reasonText(Reason reason);

private:
    std::int32_t m_code;
    std::string m_text;
    Reason m_reason;
};

class IFreeImageReader : public virtual orvo::IBase {
public:
    // Reads the picture; throws CError (code 0, the file URI) when none
    // results. The tags read before the failure stay.
    virtual void loadRotated32() = 0;
    // Only the tags: loads and frees the picture. Never throws.
    virtual void loadMetadata() = 0;
    // Radians, added to the orientation's turn at the next load.
    virtual void setRotation(double radians) = 0;
    // The target size when both target values are at least 1, else the
    // picture's size after turning.
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getHeight() const = 0;
    // Takes effect at the next load (JPEGs decode reduced towards it).
    virtual void setTargetSize(std::int32_t width, std::int32_t height) = 0;
    // Writes the fitted picture and its border into a buffer of
    // getWidth() x getHeight() 32-bit pixels, B,G,R,A: top row and the
    // bytes from one row to the next row down (any sign). Nothing without
    // a picture.
    virtual void renderTo(void* topRow, std::ptrdiff_t rowBytes) const = 0;
    virtual void unload() = 0;
    // EXIF "DateTime" ("%Y:%m:%d %X") and "Model"; empty when absent.
    virtual std::string getDateTime() const = 0;
    virtual std::string getModel() const = 0;
    // 1 upright, 2 turned by -90 degrees, 3 by 180, 4 by +90.
    virtual std::int32_t getOrientation() const = 0;
    // The low byte is the alpha of border pixels (255 at first).
    virtual void setBorderAlpha(std::int32_t alpha) = 0;
};

class CFreeImageReader : public orvo::CObject, public virtual IFreeImageReader {
public:
    // Nothing is read yet. The name is a path (UTF-16).
    static orvo::P<CFreeImageReader> create(const std::u16string& fileName);

    explicit CFreeImageReader(std::u16string fileName);
    ~CFreeImageReader() override;
    CFreeImageReader(const CFreeImageReader&) = delete;
    CFreeImageReader& operator=(const CFreeImageReader&) = delete;

    void loadRotated32() override;
    void loadMetadata() override;
    void setRotation(double radians) override { m_rotation = radians; }
    std::int32_t getWidth() const override;
    std::int32_t getHeight() const override;
    void setTargetSize(std::int32_t width, std::int32_t height) override;
    void renderTo(void* topRow, std::ptrdiff_t rowBytes) const override;
    void unload() override;
    std::string getDateTime() const override;
    std::string getModel() const override;
    std::int32_t getOrientation() const override;
    void setBorderAlpha(std::int32_t alpha) override { m_borderAlpha = alpha; }

    // The decoded size after turning and the fit layout of the last load.
    std::int32_t getSourceWidth() const { return m_sourceWidth; }
    std::int32_t getSourceHeight() const { return m_sourceHeight; }
    std::int32_t getFittedWidth() const { return m_fittedWidth; }
    std::int32_t getFittedHeight() const { return m_fittedHeight; }
    std::int32_t getLeftOffset() const { return m_left; }
    std::int32_t getTopOffset() const { return m_top; }
    // The FreeImage format of the last load (-1 unknown).
    int getDetectedFormat() const { return m_format; }

private:
    // Decodes the picture at m_picture or throws CError.
    void decode();
    void readTags(FIBITMAP* bitmap);
    void computeLayout();

    std::u16string m_fileName;
    std::map<std::string, std::string> m_textTags;
    std::map<std::string, std::int64_t> m_numberTags;
    FIBITMAP* m_picture = nullptr;
    std::int32_t m_sourceWidth = 0;
    std::int32_t m_sourceHeight = 0;
    std::int32_t m_fittedWidth = 0;
    std::int32_t m_fittedHeight = 0;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    double m_rotation = 0;
    std::int32_t m_targetWidth = 0;
    std::int32_t m_targetHeight = 0;
    std::int32_t m_borderAlpha = 255;
    int m_format = -1;
};

// A new reader with one reference, released by the caller.
IFreeImageReader* loadPicture(const std::u16string& fileName);

// The text of a failed read: the UTF-8 name as a "file:" URI. A POSIX path
// goes through the framework's path-to-URI conversion ("/home/u/a.jpg" gives
// "file:///home/u/a.jpg"); a Windows name keeps the old form ("file:" before
// "\\server\share", else "file:///", backslashes made slashes).
std::string toFileURI(const std::u16string& fileName);

// FreeImage's messages go to this log (category "freeimage"); without one,
// to wx's debug log. Installed for the process on the first reader.
void setMessageLog(const orvo::P<wxutil::ILogManager>& log);

} // namespace freeimage
