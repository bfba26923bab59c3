/*
 * Loads a picture through FreeImage as a 32-bit bitmap, turned upright, and draws it centred and
 * scaled into a caller's pixel buffer. loadRotated32 runs decode, which fills the tag maps and
 * m_picture, and then computeLayout, which derives the fitted rectangle that renderTo uses. A
 * target size therefore has to be set before loading, and renderTo writes nothing until a load has
 * succeeded. Failures leave as CError with a reason and the file's URI. FreeImage's messages reach
 * one process-wide callback, which forwards them to the log and to any capture active on the same
 * thread.
 */
#include "freeimage/FreeImageReader.h"

#include "graphics/PixelScaling.h"
#include "orvo/Pathes.h"
#include "orvo/String.h"
#include "picture/PictureFile.h"
#include "wxutil/LogManager.h"

#include <wx/log.h>

// After wx: FreeImage.h defines _WINDOWS_, which wx takes for windows.h.
#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <string_view>
#include <vector>

namespace freeimage {

namespace {

// Lets a unique_ptr free a FreeImage bitmap, so that the throws in decode release it too.
struct Unloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unloader>;

// Guards messageLog, which setMessageLog may replace while another thread is logging.
std::mutex logMutex;
orvo::P<wxutil::ILogManager> messageLog;

// The messages of the load running on this thread, to tell a truncated JPEG
// (libjpeg fills the missing rows and only warns) from a whole one.
thread_local std::vector<std::string>* capturedMessages = nullptr;

// Copies the pointer under the lock and logs after releasing it. The mutex is not recursive, so a
// log manager that called setMessageLog from logInfo would deadlock if the lock were still held.
void writeLog(const wxString& text)
{
    orvo::P<wxutil::ILogManager> log;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        log = messageLog;
    }
    if (log) {
        log->logInfo("freeimage", text);
    } else {
        wxLogDebug("freeimage: %s", text);
    }
}

// The callback given to FreeImage. A null message becomes an empty text, and an unknown format is
// logged as "?". The text goes to the thread's capture first, where decode looks for signs of a
// truncated JPEG.
void onFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message)
{
    std::string text = message ? message : "";
    if (capturedMessages) {
        capturedMessages->push_back(text);
    }
    const char* name = format != FIF_UNKNOWN ? FreeImage_GetFormatFromFIF(format) : nullptr;
    writeLog(wxString::FromUTF8(name ? name : "?") + ": " + wxString::FromUTF8(text));
}

// FreeImage holds one callback for the whole process, so it is set once, by whichever comes first:
// a reader's constructor or setMessageLog.
void installMessageHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_SetOutputMessage(onFreeImageMessage); });
}

// Collects FreeImage's messages on this thread for as long as the object lives. The destructor
// puts back the pointer it found, so captures may nest if they end in reverse order. Copying is
// disabled because a copy would restore the pointer a second time.
class MessageCapture {
public:
    MessageCapture() : m_previous(capturedMessages) { capturedMessages = &m_messages; }
    ~MessageCapture() { capturedMessages = m_previous; }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Ignoring case.
    bool contains(std::string_view text) const
    {
        // The casts to unsigned char are needed because tolower is undefined for negative char
        // values, which UTF-8 bytes above 127 can give.
        return std::any_of(m_messages.begin(), m_messages.end(), [text](const std::string& message) {
            return std::search(message.begin(), message.end(), text.begin(), text.end(), [](char a, char b) {
                       return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
                   }) != message.end();
        });
    }

private:
    std::vector<std::string> m_messages;
    std::vector<std::string>* m_previous;
};

std::string utf8Path(const std::u16string& name)
{
    orvo::String text = orvo::String::fromUTF16(name.data(), int(name.size())).toUTF8();
    return std::string(static_cast<const char*>(text->getData()), std::size_t(text->getDataSize()));
}

std::int32_t roundHalfAway(float value)
{
    return std::int32_t(value < 0 ? value - 0.5f : value + 0.5f);
}

} // namespace

CError::CError(std::int32_t code, std::string text, Reason reason)
    : m_code(code), m_text(std::move(text)), m_reason(reason)
{
}

// The text completes the sentence that loadRotated32 logs, "The picture <URI> ...". kUnspecified,
// like a value outside the enum, gets the general wording at the end.
const char* CError::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::kUnreadable:
        return "cannot be read";
    case Reason::kNotAPicture:
        return "is not a picture";
    case Reason::kDamaged:
        return "is damaged";
    case Reason::kTooLarge:
        return "is too large";
    case Reason::kUnspecified:
        break;
    }
    return "could not be read";
}

orvo::P<CFreeImageReader> CFreeImageReader::create(const std::u16string& fileName)
{
    return orvo::createObject<CFreeImageReader>(fileName);
}

// Stores the name and reads nothing; the file is first opened in decode.
CFreeImageReader::CFreeImageReader(std::u16string fileName) : m_fileName(std::move(fileName))
{
    installMessageHandler();
}

CFreeImageReader::~CFreeImageReader()
{
    unload();
}

// Frees the pixels but keeps the tags, sizes and layout, which loadMetadata relies on. The pointer
// is reset so that a later call, such as the destructor's, does not free the bitmap again.
void CFreeImageReader::unload()
{
    if (m_picture) {
        FreeImage_Unload(m_picture);
        m_picture = nullptr;
    }
}

// The old picture goes first, so after a failed decode m_picture is null and computeLayout sets
// the source size and layout to 0 instead of leaving those of the previous picture. The CError is
// logged and passed on to the caller.
void CFreeImageReader::loadRotated32()
{
    unload();
    try {
        decode();
    } catch (const CError& error) {
        computeLayout();
        writeLog(wxString::FromUTF8(std::string("The picture ") + error.getText()) + " " +
                 CError::reasonText(error.getReason()));
        throw;
    }
    computeLayout();
}

// Opens the file, checks its size, decodes it, reads the tags and turns the result. m_picture is
// assigned in the last step, so a throw on the way leaves it as loadRotated32 cleared it.
void CFreeImageReader::decode()
{
    const std::string path = utf8Path(m_fileName);
    auto fail = [this](CError::Reason reason) { return CError(0, toFileURI(m_fileName), reason); };
    // Translates the picture library's failure into the reason of a CError; a value not listed
    // counts as damaged.
    auto reasonOf = [](picture::Failure failure) {
        switch (failure) {
        case picture::Failure::kUnreadable:
            return CError::Reason::kUnreadable;
        case picture::Failure::kNotAPicture:
            return CError::Reason::kNotAPicture;
        case picture::Failure::kTooLarge:
            return CError::Reason::kTooLarge;
        case picture::Failure::kDamaged:
            break;
        }
        return CError::Reason::kDamaged;
    };

    // The content decides; the name only for formats without a signature.
    std::unique_ptr<picture::PictureFile> file;
    try {
        file = picture::PictureFile::open(path, {true});
    } catch (const picture::Error& error) {
        throw fail(reasonOf(error.failure()));
    }
    const FREE_IMAGE_FORMAT format = FREE_IMAGE_FORMAT(file->format());
    m_format = format;
    // EXIF tags of a JPEG come from the file, before any pixel.
    for (const auto& [key, text] : file->exif().texts) {
        // Stored before decoding, so these tags remain even when the pixels turn out to be
        // damaged; loadMetadata then still has something to offer.
        m_textTags[key] = text;
    }
    for (const auto& [key, value] : file->exif().numbers) {
        m_numberTags[key] = value;
    }
    // Above 32767 no JPEG (at most 65535 wide) can decode reduced and still
    // reach the size: no request.
    int requested = std::max(m_targetWidth, m_targetHeight);
    if (requested < 0 || requested > 0x7FFF) {
        requested = 0;
    }

    picture::Bitmap bitmap;
    try {
        // The size is judged from the header before decode allocates the pixels. What counts is
        // the size after a reduced decode, so a large JPEG may pass when a small target was
        // requested.
        picture::Size size;
        if (file->headerSize(size)) {
            const picture::Size decoded = file->decodedSize(size, requested);
            if (decoded.width * decoded.height > kMaxPixels) {
                throw fail(CError::Reason::kTooLarge);
            }
        }
        MessageCapture capture;
        bitmap = file->decode(requested);
        // libjpeg fills missing data with grey and only warns: "Premature end
        // of JPEG file", "Corrupt JPEG data: premature end of data segment".
        if (format == FIF_JPEG && capture.contains("premature end")) {
            throw fail(reasonOf(file->undecodable()));
        }
    } catch (const picture::Error& error) {
        throw fail(reasonOf(error.failure()));
    }
    // Checked again on the real bitmap, because headerSize may give no size and the first check is
    // then skipped. The 64-bit product keeps large dimensions from overflowing.
    if (std::int64_t(FreeImage_GetWidth(bitmap.get())) * FreeImage_GetHeight(bitmap.get()) > kMaxPixels) {
        throw fail(CError::Reason::kTooLarge);
    }
    // Must come before getOrientation, which reads the Orientation tag stored here. A tag found in
    // the bitmap replaces one of the same name taken from the file.
    readTags(bitmap.get());

    // Radians, positive meaning counterclockwise as in FreeImage_Rotate. Orientation 2 thus turns
    // the picture a quarter clockwise and 4 a quarter counterclockwise; m_rotation is added on
    // top.
    double turn = 0;
    switch (getOrientation()) {
    case 2:
        turn = -std::numbers::pi / 2;
        break;
    case 3:
        turn = std::numbers::pi;
        break;
    case 4:
        turn = std::numbers::pi / 2;
        break;
    default:
        break;
    }
    turn += m_rotation;

    // Converted before turning: FreeImage turns every 32-bit picture, not
    // every depth; the pixels come out the same.
    Bitmap picture(FreeImage_ConvertTo32Bits(bitmap.get()));
    // The decoded bitmap is no longer needed, and freeing it here keeps it from taking memory
    // while the rotation allocates another copy.
    bitmap.reset();
    if (!picture) {
        throw fail(CError::Reason::kDamaged);
    }
    if (turn != 0) {
        const int degrees = int(turn * 90 / (std::numbers::pi / 2));
        Bitmap turned(FreeImage_Rotate(picture.get(), degrees, nullptr));
        if (!turned) {
            throw fail(CError::Reason::kUnspecified);
        }
        picture = std::move(turned);
    }
    // Ownership passes to the raw member, which unload frees.
    m_picture = picture.release();
}

// Copies the main EXIF tags from the bitmap into the text and number maps. Of a tag with several
// numbers the first is kept; types outside the switch, such as rationals, are ignored.
void CFreeImageReader::readTags(FIBITMAP* bitmap)
{
    try {
        if (FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, bitmap) == 0) {
            return;
        }
        FITAG* tag = nullptr;
        FIMETADATA* search = FreeImage_FindFirstMetadata(FIMD_EXIF_MAIN, bitmap, &tag);
        if (!search) {
            return;
        }
        do {
            const char* key = FreeImage_GetTagKey(tag);
            const void* value = FreeImage_GetTagValue(tag);
            if (!key || !value || FreeImage_GetTagCount(tag) == 0) {
                // In a do-while loop continue jumps to the condition, so the next tag is still
                // fetched.
                continue;
            }
            switch (FreeImage_GetTagType(tag)) {
            case FIDT_ASCII: {
                const char* text = static_cast<const char*>(value);
                // The text ends at the first zero byte or at the tag's length, since the stored
                // value need not be terminated.
                m_textTags[key] = std::string(text, strnlen(text, FreeImage_GetTagLength(tag)));
                break;
            }
            case FIDT_BYTE:
                m_numberTags[key] = *static_cast<const std::uint8_t*>(value);
                break;
            case FIDT_SHORT:
                m_numberTags[key] = *static_cast<const std::uint16_t*>(value);
                break;
            case FIDT_LONG:
                m_numberTags[key] = *static_cast<const std::uint32_t*>(value);
                break;
            case FIDT_SBYTE:
                m_numberTags[key] = *static_cast<const std::int8_t*>(value);
                break;
            case FIDT_SSHORT:
                m_numberTags[key] = *static_cast<const std::int16_t*>(value);
                break;
            case FIDT_SLONG:
                m_numberTags[key] = *static_cast<const std::int32_t*>(value);
                break;
            default:
                break;
            }
        } while (FreeImage_FindNextMetadata(search, &tag));
        FreeImage_FindCloseMetadata(search);
    } catch (...) {
        // Tags are optional: a failure ends the reading.
    }
}

// Fits the picture into the target, keeping its proportions and centring it. A 4000 x 3000 picture
// in an 800 x 800 target has the ratios 0.2 and 0.267; the smaller one gives 800 x 600 with m_left
// 0 and m_top 100. A picture smaller than the target is enlarged the same way.
void CFreeImageReader::computeLayout()
{
    m_fittedWidth = m_fittedHeight = m_left = m_top = 0;
    m_sourceWidth = m_picture ? std::int32_t(FreeImage_GetWidth(m_picture)) : 0;
    m_sourceHeight = m_picture ? std::int32_t(FreeImage_GetHeight(m_picture)) : 0;
    if (!m_picture) {
        return;
    }
    // With no target the picture's own size becomes the target. It is stored in the members, so it
    // also applies to a later load unless setTargetSize changes it.
    if (m_targetWidth == 0 && m_targetHeight == 0) {
        m_targetWidth = m_sourceWidth;
        m_targetHeight = m_sourceHeight;
    }
    // Avoids dividing by zero. With only one target side set, the fitted size stays 0 and getWidth
    // and getHeight report the source size.
    if (m_sourceWidth < 1 || m_sourceHeight < 1 || m_targetWidth < 1 || m_targetHeight < 1) {
        return;
    }
    const float byWidth = float(m_targetWidth) / float(m_sourceWidth);
    const double byHeight = double(m_targetHeight) / double(m_sourceHeight);
    const float scale = float(std::min<double>(byWidth, byHeight));
    m_fittedWidth = roundHalfAway(float(m_sourceWidth) * scale);
    m_fittedHeight = roundHalfAway(float(m_sourceHeight) * scale);
    m_left = (m_targetWidth - m_fittedWidth) / 2;
    m_top = (m_targetHeight - m_fittedHeight) / 2;
}

// Runs a full load, because some tags are read from the decoded bitmap, and then drops the pixels.
// Errors are swallowed here; tags stored before a failure remain readable.
void CFreeImageReader::loadMetadata()
{
    try {
        loadRotated32();
    } catch (...) {
        // Missing tags read as empty.
    }
    unload();
}

// The target counts only when both sides are at least 1; getHeight follows the same rule, so the
// two describe the same rectangle.
std::int32_t CFreeImageReader::getWidth() const
{
    return m_targetWidth >= 1 && m_targetHeight >= 1 ? m_targetWidth : m_sourceWidth;
}

std::int32_t CFreeImageReader::getHeight() const
{
    return m_targetWidth >= 1 && m_targetHeight >= 1 ? m_targetHeight : m_sourceHeight;
}

// The layout follows at the next loadRotated32, while getWidth and getHeight report the new size
// at once.
void CFreeImageReader::setTargetSize(std::int32_t width, std::int32_t height)
{
    m_targetWidth = width;
    m_targetHeight = height;
}

// Writes the whole target at 4 bytes per pixel: first the border around the fitted rectangle, then
// the picture. topRow is the top row and rowBytes the step to the row below, so the buffer must
// hold m_targetHeight rows of m_targetWidth pixels.
void CFreeImageReader::renderTo(void* topRow, std::ptrdiff_t rowBytes) const
{
    // Without a layout (no target of at least 1 x 1) nothing is written.
    if (!m_picture || !topRow || m_targetWidth < 1 || m_targetHeight < 1) {
        return;
    }
    const int width = m_targetWidth;
    const int height = m_targetHeight;
    auto* buffer = static_cast<std::uint8_t*>(topRow);
    // One row of border pixels, copied into place.
    std::vector<std::uint8_t> borderRow(std::size_t(width) * 4, 0);
    // Colour bytes stay 0; the fourth byte of each pixel takes the low 8 bits of m_borderAlpha.
    for (std::size_t i = 3; i < borderRow.size(); i += 4) {
        borderRow[i] = std::uint8_t(m_borderAlpha & 0xFF);
    }
    auto fill = [&](int row, int fromColumn, int toColumn) {
        if (fromColumn >= toColumn) {
            return;
        }
        std::memcpy(buffer + std::ptrdiff_t(row) * rowBytes + std::ptrdiff_t(fromColumn) * 4,
                    borderRow.data(), std::size_t(toColumn - fromColumn) * 4);
    };
    // With 800 x 600 fitted into 800 x 800, rows 0 to 99 and 700 to 799 are border, and the side
    // strips of the rows between are empty.
    const int pictureEnd = std::min(height, m_top + m_fittedHeight);
    for (int y = 0; y < std::min(m_top, height); ++y) {
        fill(y, 0, width);
    }
    for (int y = std::max(pictureEnd, 0); y < height; ++y) {
        fill(y, 0, width);
    }
    for (int y = std::max(m_top, 0); y < pictureEnd; ++y) {
        fill(y, 0, std::min(m_left, width));
        fill(y, std::max(m_left + m_fittedWidth, 0), width);
    }

    // FreeImage keeps rows bottom-up: write from the buffer's bottom row up.
    std::uint8_t* bottom = buffer + std::ptrdiff_t(height - 1) * rowBytes;
    const void* bits = FreeImage_GetBits(m_picture);
    const std::ptrdiff_t pitch = std::ptrdiff_t(FreeImage_GetPitch(m_picture));
    // Counted from the bottom, to match the source rows and the negative step. When the spare
    // space is odd this differs from m_top: a height of 601 with 600 fitted rows gives m_top 0 but
    // firstRow 1, leaving the border in the bottom row.
    const int firstRow = height - m_fittedHeight - m_top;
    if (m_fittedWidth == m_sourceWidth && m_fittedHeight == m_sourceHeight) {
        copyScaledRows(bits, m_sourceWidth, m_sourceHeight, pitch, bottom, m_left, firstRow, m_fittedWidth,
                       m_fittedHeight, -rowBytes);
    } else {
        copyScaledPixels(bits, m_sourceWidth, m_sourceHeight, pitch, bottom, m_left, firstRow, m_fittedWidth,
                         m_fittedHeight, -rowBytes);
    }
}

std::string CFreeImageReader::getDateTime() const
{
    auto found = m_textTags.find("DateTime");
    return found != m_textTags.end() ? found->second : std::string();
}

std::string CFreeImageReader::getModel() const
{
    auto found = m_textTags.find("Model");
    return found != m_textTags.end() ? found->second : std::string();
}

// Maps the EXIF values to the codes that decode switches on: 3 to 3, 6 to 2 and 8 to 4. A missing
// or out-of-range value gives 1, no turn, and so do the mirrored orientations 2, 4, 5 and 7.
std::int32_t CFreeImageReader::getOrientation() const
{
    auto found = m_numberTags.find("Orientation");
    if (found == m_numberTags.end() || found->second < 0 || found->second > 8) {
        return 1;
    }
    switch (found->second) {
    case 3:
        return 3;
    case 6:
        return 2;
    case 8:
        return 4;
    default:
        return 1;
    }
}

// Returns a reader that has not loaded anything yet; the caller still has to call one of the load
// methods.
IFreeImageReader* loadPicture(const std::u16string& fileName)
{
    return CFreeImageReader::create(fileName).detach();
}

std::string toFileURI(const std::u16string& fileName)
{
    if (!fileName.empty() && fileName.front() == u'/') {
        orvo::String uri =
            orvo::pathToURI(orvo::String::fromUTF16(fileName.data(), int(fileName.size())))->toString();
        orvo::String text = uri.toUTF8();
        return std::string(static_cast<const char*>(text->getData()), std::size_t(text->getDataSize()));
    }
    std::string name = utf8Path(fileName);
    std::string uri = name.rfind("\\\\", 0) == 0 ? "file:" + name : "file:///" + name;
    std::replace(uri.begin(), uri.end(), '\\', '/');
    return uri;
}

// A null log sends the messages back to wxLogDebug. The handler is installed here as well, so
// messages arrive even before a reader exists.
void setMessageLog(const orvo::P<wxutil::ILogManager>& log)
{
    installMessageHandler();
    std::lock_guard<std::mutex> lock(logMutex);
    messageLog = log;
}

} // namespace freeimage
