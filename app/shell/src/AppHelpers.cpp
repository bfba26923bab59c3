/*
 * Stateless helpers for the application shell: fitting sizes, spreading slideshow time, mapping
 * times across cuts, converting pan and zoom, and handling path text and theme placeholders.
 * Results go back through return values or reference parameters. Some functions form pairs that
 * have to change together: the two Ken Burns conversions share the factor 1.1, and
 * filePathFromStoredText relies on the escapes that filePathToStoredText writes to tell a relative
 * path from a URI.
 */
#include "halv/AppHelpers.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElementTextReplacer.h"
#include "halv/Error.h"
#include "orvo/Localize.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/image.h>
#include <wx/window.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace halv {

namespace {

// Half added, then truncated, kept inside the int range.
int roundHalfUp(double value)
{
    value = std::trunc(value + 0.5);
    // The negated comparison also catches NaN, which becomes the lowest int. Both range checks
    // precede the cast because converting an out-of-range double is undefined.
    if (!(value > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

void rescaleToFit(wxImage& image, const wxSize& box, wxImageResizeQuality quality)
{
    int width = 0;
    int height = 0;
    fitSizeKeepingAspect(box, image.GetSize(), width, height);
    // A zero side comes from an empty shape or box, or from rounding; the image then keeps its
    // size.
    if (width > 0 && height > 0)
        image.Rescale(width, height, quality);
}

} // namespace

void fitSizeKeepingAspect(const wxSize& box, const wxSize& shape, int& width, int& height)
{
    if (shape.x <= 0 || shape.y <= 0) {
        width = 0;
        height = 0;
        return;
    }
    const double ratio = double(shape.x) / double(shape.y);
    // The height is the limit when the box is lower than the shape would be at full box width. Box
    // 160x90 and shape 400x300: 160 / 1.333 = 120 exceeds 90, so the result is 120x90.
    if (box.y < box.x / ratio) {
        width = roundHalfUp(ratio * box.y);
        height = roundHalfUp(box.y);
    } else {
        width = roundHalfUp(box.x);
        height = roundHalfUp(box.x / ratio);
    }
}

void rescaleImageToFit(wxImage& image, const wxSize& box)
{
    rescaleToFit(image, box, wxIMAGE_QUALITY_NORMAL);
}

void rescaleImageToFitHighQuality(wxImage& image, const wxSize& box)
{
    rescaleToFit(image, box, wxIMAGE_QUALITY_HIGH);
}

bool rectanglesOverlap(const wxRect& a, const wxRect& b)
{
    // 64-bit sums: x + width of large rectangles does not overflow.
    const auto closedRangesMeet = [](std::int64_t start1, std::int64_t length1, std::int64_t start2,
                                     std::int64_t length2) {
        // Both ends belong to a range, so rectangles that merely touch count as overlapping: x 0
        // with width 10 meets x 10.
        return start1 <= start2 + length2 && start2 <= start1 + length1;
    };
    return closedRangesMeet(a.x, a.width, b.x, b.width) && closedRangesMeet(a.y, a.height, b.y, b.height);
}

void centerWindowOver(const wxWindow* reference, wxWindow* window)
{
    if (!reference || !window)
        return;
    const wxPoint position = reference->GetPosition();
    const wxSize referenceSize = reference->GetSize();
    const wxSize size = window->GetSize();
    window->Move(position.x + (referenceSize.x - size.x) / 2, position.y + (referenceSize.y - size.y) / 2);
}

void distributeSlideshowDuration(double transitionShare, int pictureCount, int transitionCount, double total,
                                 bool automaticLengths, double& pictureDuration, double& transitionDuration)
{
    if (pictureCount <= 0) {
        pictureDuration = 0;
        transitionDuration = 0;
        return;
    }
    if (!automaticLengths || pictureCount == 1) {
        pictureDuration = total / pictureCount;
        transitionDuration = 0;
        return;
    }
    // Total 60, share 0.2, 6 pictures and 5 transitions give 48 / 6 = 8 per picture and 12 / 5 =
    // 2.4 per transition. The minimum of 1 below can push the sum above the total.
    pictureDuration = total * (1 - transitionShare) / pictureCount;
    transitionDuration = transitionCount > 0 ? total * transitionShare / transitionCount : 0;
    if (pictureDuration < 1)
        pictureDuration = 1;
}

bool nearlyEqual(double a, double b, double epsilon)
{
    return std::fabs(a - b) < epsilon;
}

bool nearlyEqualDurations(double a, double b)
{
    return nearlyEqual(a, b, 0.0001);
}

double sourceTimeAfterCuts(double timelineTime, double startOffset, const CutRanges& cuts)
{
    double position = timelineTime + startOffset;
    for (const auto& [start, end] : cuts) {
        // Cuts must be sorted by start, because the loop stops at the first one not reached. The
        // position compared has already moved past earlier cuts: with cuts 10-15 and 20-30, time
        // 12 becomes 17 and stops before 20. A position exactly on a start stays in front of that
        // cut.
        if (!(position > start))
            break;
        position += end - start;
    }
    return position;
}

double sourceTimeBeforeCuts(double sourcePosition, double startOffset, const CutRanges& cuts)
{
    double time = sourcePosition;
    for (const auto& [start, end] : cuts) {
        // The test uses the unchanged source position, so the order of the cuts does not matter
        // here. Source 17 with a cut 10-15 gives 12; a cut ending after the position subtracts
        // nothing.
        if (end <= sourcePosition)
            time -= end - start;
    }
    return time - startOffset;
}

void fillLinearSteps(double start, double end, int count, std::vector<double>& steps)
{
    steps.clear();
    if (count <= 0)
        return;
    // The end value itself is left out: 0 to 1 with count 4 gives 0, 0.25, 0.5 and 0.75.
    const double step = (end - start) / count;
    double value = start;
    steps.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        steps.push_back(value);
        value += step;
    }
}

bool isSupportedProjectVersion(std::int32_t version)
{
    return version < 3;
}

// Describes a crop rectangle by the offset of its centre and its relative width. Picture 1000x500
// with rectangle 500x250 at 0,0: dx is -250 and dy is -125, so the pans are 0.5 and -0.25, and
// zoom is 0.5 * 0.5 * 1.1 = 0.275. Width and height must not be zero.
void kenBurnsParamsFromRectangle(double width, double height, double x, double y, double rectWidth,
                                 double rectHeight, double& horizontalPan, double& verticalPan, double& zoom)
{
    const double dx = x + rectWidth / 2 - width / 2;
    const double dy = y + rectHeight / 2 - height / 2;
    horizontalPan = -2 * dx / width;
    verticalPan = dy / height;
    zoom = (width - rectWidth) / width * 0.5 * 1.1;
}

graphics::CDoubleRect kenBurnsRectangleFromParams(double width, double height, double horizontalPan,
                                                  double verticalPan, double zoom)
{
    // Solves the zoom formula for the width: 1000 - 2 * 0.275 * 1000 / 1.1 = 500. The height
    // follows the picture's aspect, not that of the original rectangle.
    const double w = width - 2 * zoom * width / 1.1;
    const double h = w * height / width;
    return graphics::CDoubleRect::fromCenter(width / 2 - horizontalPan * width / 2,
                                             height / 2 + verticalPan * height, w, h);
}

graphics::CDoubleRect previewRectangleForAspect(double aspect)
{
    const double height = 160 / aspect;
    // The negated test rejects NaN as well, and the quotient is checked because a tiny positive
    // aspect can make it infinite.
    if (!(aspect > 0) || !std::isfinite(aspect) || !std::isfinite(height))
        throw CError(CError::kInternalError, wxString::Format("invalid display aspect %g", aspect));
    return graphics::CDoubleRect(0, 0, 160, std::trunc(height));
}

wxString toForwardSlashes(const wxString& text)
{
    wxString result(text);
    result.Replace("\\", "/");
    return result;
}

// Length of a leading URI scheme including its colon, or 0 without one. "file:/x" gives 5, and a
// drive prefix such as "C:" counts too and gives 2.
std::size_t uriSchemeLength(const wxString& text)
{
    const auto letter = [](wxUniChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !letter(text[0])) {
        return 0;
    }
    std::size_t at = 1;
    while (at < text.length() && (letter(text[at]) || (text[at] >= '0' && text[at] <= '9') ||
                                  text[at] == '+' || text[at] == '-' || text[at] == '.')) {
        ++at;
    }
    return at < text.length() && text[at] == ':' ? at + 1 : 0;
}

namespace {

int hexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9') {
        return int(c.GetValue() - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return int(c.GetValue() - 'a') + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return int(c.GetValue() - 'A') + 10;
    }
    return -1;
}

// The text with its escapes decoded; none when an escape is broken or the
// bytes are no UTF-8.
std::optional<wxString> decodeEscapes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (std::size_t i = 0; i < text.length(); ++i) {
        if (text[i] != '%') {
            bytes += wxString(text[i]).utf8_string();
            continue;
        }
        // Both digits must lie inside the text, so a cut-off "%4" is refused; so is "%00", which
        // would put a zero byte into the path.
        const int high = i + 2 < text.length() ? hexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.length() ? hexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        bytes += char(high * 16 + low);
        i += 2;
    }
    // FromUTF8 answers invalid input with an empty string, so empty output from non-empty bytes
    // means failure.
    const wxString decoded = wxString::FromUTF8(bytes.data(), bytes.size());
    if (decoded.empty() && !bytes.empty()) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace

// Paths starting with "/" and empty ones go through fileUriText. In others, percent signs and the
// colon of an apparent scheme are escaped: "a:b%.jpg" becomes "a%3Ab%25.jpg", which no longer
// reads as a URI and decodes back to the same path.
wxString filePathToStoredText(const wxString& path)
{
    if (path.StartsWith("/") || path.empty()) {
        return wxutil::fileUriText(path);
    }
    wxString stored;
    stored.reserve(path.length() + 8);
    const std::size_t scheme = uriSchemeLength(path);
    for (std::size_t i = 0; i < path.length(); ++i) {
        if (path[i] == '%') {
            stored += "%25";
        } else if (scheme > 0 && i + 1 == scheme) {
            stored += "%3A";
        } else {
            stored += path[i];
        }
    }
    return stored;
}

wxString filePathFromStoredText(const wxString& storedText)
{
    if (uriSchemeLength(storedText) == 0) {
        if (storedText.Find('%') == wxNOT_FOUND) {
            return storedText;
        }
        // Text with a broken escape, such as "50%.jpg", is taken literally as the path.
        return decodeEscapes(storedText).value_or(storedText);
    }
    // Making the paths service installs the conversion behind uriToPath.
    orvo::getPathes();
    const orvo::P<orvo::CURI> uri = orvo::createObject<orvo::CURI>(wxutil::fromWxString(storedText));
    return wxutil::toWxString(orvo::uriToPath(uri.get(), false));
}

wxFileName makeNumberedCopyName(const wxFileName& file)
{
    wxFileName copy(file);
    copy.SetName(file.GetName() + ".1");
    return copy;
}

// Registers the two caption markers; the functions below do this on a fresh replacer before
// running it over a container or a single element.
void replaceThemePlaceholders(graphics::CGraphicElementTextReplacer& replacer)
{
    replacer.addReplacement("$$INSERTTITLE$$", wxutil::toWxString(orvo::localizeText(
                                                   "halv.theme.inserttitle", "Click here to edit title")));
    replacer.addReplacement(
        "$$INSERTSUBTITLE$$",
        wxutil::toWxString(orvo::localizeText("halv.theme.insertsubtitle", "Click here to edit subtitle")));
}

void replaceThemePlaceholdersInDocument(graphics::CGraphicContainer& document)
{
    graphics::CGraphicElementTextReplacer replacer;
    replaceThemePlaceholders(replacer);
    replacer.replaceInContainer(document);
}

void replaceThemePlaceholdersInElement(graphics::CGraphicElement& element)
{
    graphics::CGraphicElementTextReplacer replacer;
    replaceThemePlaceholders(replacer);
    replacer.replaceInElement(element);
}

} // namespace halv
