// The credits drawer the binding installs in the plug-in.
#include "TitleDrawer.h"

#include "freeimage/FreeImageReader.h"
#include "graphics/BGRAPixels.h"
#include "graphics/Base64Resources.h"
#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "graphics/ImageTint.h"
#include "wxutil/GuiThread.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vantel::wx::handler {

namespace {

// One parsed set of credits. The initial values stand when an attribute is missing or unreadable,
// so credits without a usable duration or colour run for 30 on black.
struct Credits {
    bool fading = false;
    wxString background; // "bt_image", "bt_singlecolor", "bt_gradient", else transparent
    wxString picture;    // local path of a picture background
    wxColour colour{0, 0, 0};
    double duration = 30;
    std::vector<orvo::P<graphics::CGraphicDocument>> pages;

    // An unknown or missing background name also counts as transparent, so a new kind of
    // background has to be added here as well as in drawCreditsDocument.
    bool transparent() const
    {
        return background != "bt_image" && background != "bt_singlecolor" && background != "bt_gradient";
    }
};

// Decodes the base64 text, parses it as XML and collects the attributes and pages. Null means the
// set as a whole is unusable: nothing decoded, no XML, a root other than "credits" or no
// "documents" element. A single bad attribute does not fail the set.
std::unique_ptr<Credits> readCredits(const char* base64, std::size_t length)
{
    const auto bytes = graphics::base64Decode(wxString::FromUTF8(base64, length));
    if (!bytes || bytes->empty())
        return nullptr;
    wxXmlDocument xml;
    if (!wxutil::loadXml(xml, reinterpret_cast<const char*>(bytes->data()), bytes->size()) ||
        !xml.GetRoot() || xml.GetRoot()->GetName() != "credits")
        return nullptr;
    const wxXmlNode* root = xml.GetRoot();
    auto credits = std::make_unique<Credits>();
    credits->fading = root->GetAttribute("type") == "ct_fading";
    credits->background = root->GetAttribute("background");
    wxString duration = root->GetAttribute("duration");
    // ToCDouble accepts only a decimal point, so "12,5" is turned into "12.5" first. Text that is
    // no number, or an infinite one, keeps the default.
    duration.Replace(",", ".");
    double seconds = 0;
    if (duration.ToCDouble(&seconds) && std::isfinite(seconds))
        credits->duration = seconds;
    if (credits->background == "bt_image")
        credits->picture = wxutil::localPathOfFileUri(root->GetAttribute("imageuri"));
    const wxColour colour(root->GetAttribute("color", "#000000"));
    if (colour.IsOk())
        credits->colour = colour;
    // A missing element rejects the credits, while an empty one gives valid credits without pages,
    // which drawCreditsDocument must cope with.
    const wxXmlNode* documents = wxutil::findChild(root, "documents");
    if (!documents)
        return nullptr;
    std::vector<wxXmlNode*> nodes;
    wxutil::findChildren(documents, "document", nodes);
    for (wxXmlNode* node : nodes) {
        const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
        // Each page gets a store of its own, so resources of one page are not found by the next.
        const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
        page->readXml(node, store.get());
        credits->pages.push_back(page);
    }
    return credits;
}

// Throws what the reader throws.
wxImage readImageFile(const wxString& path)
{
    const orvo::P<freeimage::CFreeImageReader> reader =
        freeimage::CFreeImageReader::create(wxutil::toUtf16(path));
    reader->loadRotated32();
    const int w = reader->getWidth(), h = reader->getHeight();
    const int fw = reader->getFittedWidth(), fh = reader->getFittedHeight();
    if (w < 1 || h < 1 || fw < 1 || fh < 1)
        return wxImage();
    // The cast comes first so that the product is computed in std::size_t and not in int.
    std::vector<std::uint8_t> bgra(std::size_t(w) * h * 4);
    reader->renderTo(bgra.data(), std::ptrdiff_t(w) * 4);
    reader->unload();
    // The fitted part is cut out of the rotated picture. The clamp keeps it inside the buffer:
    // with w 800 and fw 600, an offset of 250 becomes 200, and the last column read is 799.
    const int left = std::clamp(reader->getLeftOffset(), 0, w - fw);
    const int top = std::clamp(reader->getTopOffset(), 0, h - fh);
    wxImage image(fw, fh);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x, rgb += 3) {
            const std::uint8_t* p = bgra.data() + (std::size_t(top + y) * w + left + x) * 4;
            // The reader delivers blue first and wxImage wants red first; the alpha byte is
            // dropped.
            rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
        }
    return image;
}

// The picture file as an image; not ok when it cannot be read.
wxImage readImage(const wxString& path)
{
    if (path.empty())
        return wxImage();
    // Turns the reader's exceptions into an image that is not ok, so callers have a single check
    // for a missing and for a damaged file.
    try {
        return readImageFile(path);
    } catch (const std::exception&) {
        return wxImage();
    }
}

// Copies the image into the frame from row `top` on, clipped above and below. Nothing is clipped
// sideways: the image must be exactly `width` wide, which both callers ensure with Rescale. Alpha
// is left as it is, so the frame has to be filled beforehand.
void copyImage(const wxImage& image, int top, int width, int height, std::uint8_t* pixels,
               std::int32_t stride)
{
    const int rows = image.GetHeight();
    for (int y = std::max(0, top); y < std::min(height, top + rows); ++y) {
        // A negative top skips the image's first rows: with top -432, frame row 0 takes image row
        // 432.
        const unsigned char* from = image.GetData() + std::size_t(y - top) * width * 3;
        std::uint8_t* to = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x, from += 3, to += 4)
            to[0] = from[2], to[1] = from[1], to[2] = from[0];
    }
}

// The picture fitted to the width and centred, over black; false when it
// cannot be read.
bool drawPicture(const wxString& path, int width, int height, std::uint8_t* pixels, std::int32_t stride)
{
    wxImage image = readImage(path);
    if (!image.IsOk())
        return false;
    const int fw = image.GetWidth(), fh = image.GetHeight();
    // A 1600x1200 picture in a 720x576 frame becomes 720x540 and starts at row 18. A 1000x2000 one
    // becomes 720x1440 and starts at -432, losing as much above as below. At least 1 is kept
    // because Rescale needs a positive height.
    const int scaledHeight = std::max(1, int(std::lround(double(fh) * width / fw)));
    image.Rescale(width, scaledHeight, wxIMAGE_QUALITY_HIGH);
    copyImage(image, (height - scaledHeight) / 2, width, height, pixels, stride);
    return true;
}

// The gradient picture's levels (its red channel) times the colour,
// stretched to the frame; false when it cannot be read.
bool drawGradient(const wxString& path, const wxColour& colour, int width, int height, std::uint8_t* pixels,
                  std::int32_t stride)
{
    // The read is not checked separately; the test of the tinted image covers it.
    wxImage image = graphics::tintImage(readImage(path), colour, false);
    if (!image.IsOk())
        return false;
    image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    copyImage(image, 0, width, height, pixels, stride);
    return true;
}

// Also sets alpha to 255, which copyImage relies on. Bytes between the end of a row and the stride
// stay untouched.
void fill(const wxColour& colour, int width, int height, std::uint8_t* pixels, std::int32_t stride)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels + std::ptrdiff_t(y) * stride + x * 4;
            p[0] = colour.Blue(), p[1] = colour.Green(), p[2] = colour.Red(), p[3] = 255;
        }
}

} // namespace

// Returns 1 on success and 0 otherwise. A negative layer asks for the layout alone, layer 0 draws
// the background, and layers 1 to layerCount draw the pages or scroll strips. The layout is filled
// before the layer is checked, so a refused layer still leaves it set.
std::int32_t drawCreditsDocument(void* /*user*/, const char* base64, std::size_t length,
                                 const char* gradientPath, std::int32_t width, std::int32_t height,
                                 std::int32_t layer, VantelCreditsLayout* layout, std::uint8_t* pixels,
                                 std::int32_t stride)
{
    // Called by the plug-in through a C pointer: nothing may leave it.
    try {
        if (!base64 || !layout || width < 1 || height < 1 || !wxTheApp || !wxutil::isGuiThread())
            return 0;
        // The layers of one set of credits are asked for one after another.
        static std::string lastText;
        // The parsed credits are kept with their text, and the full text is compared, not just its
        // length. These statics have no lock; the GUI thread test above keeps them to one thread.
        static std::unique_ptr<Credits> last;
        if (!last || lastText.size() != length || lastText.compare(0, length, base64, length) != 0) {
            // Dropped before the new text is stored, so that an exception below cannot leave old
            // credits paired with the new text. Unreadable credits stay null and are parsed again
            // at the next call.
            last.reset();
            lastText.assign(base64, length);
            last = readCredits(base64, length);
        }
        if (!last)
            return 0;
        const Credits& credits = *last;
        // The frame is 100 units wide whatever its pixel size: at 720x576 a unit is 7.2 pixels and
        // the view is 80 units high.
        const double scale = width / 100.0;               // pixels a unit
        const double viewHeight = 100.0 * height / width; // units
        graphics::CDoubleRect box;
        if (!credits.pages.empty())
            box = credits.pages.front()->getContentBox();
        *layout = VantelCreditsLayout{};
        layout->fading = credits.fading ? 1 : 0;
        layout->transparent = credits.transparent() ? 1 : 0;
        layout->duration = credits.duration;
        if (credits.fading) {
            layout->layerCount = std::int32_t(credits.pages.size());
        } else if (!credits.pages.empty()) {
            // The strips cover the content plus one empty view before and one after it. At 720x576
            // a box 200 units high gives (200 + 160) * 7.2 / 576 = 4.5, so 5 strips, and a travel
            // of (200 + 80) * 7.2 = 2016 pixels.
            const double strips = std::ceil((box.height + 2 * viewHeight) * scale / height);
            layout->layerCount = std::int32_t(std::clamp(strips, 0.0, 1e6));
            layout->travel = (box.height + viewHeight) * scale;
        }
        if (layer < 0)
            return 1;
        // This also guards the page accesses below: without pages layerCount is 0, and a fading
        // layer minus one stays a valid index.
        if (!pixels || layer > layout->layerCount)
            return 0;
        if (layer == 0) {
            if (credits.background == "bt_image") {
                // Gives the rows a low picture does not reach their black, and the whole frame its
                // opaque alpha.
                fill(*wxBLACK, width, height, pixels, stride);
                // A picture that is not there leaves the credits on black.
                drawPicture(credits.picture, width, height, pixels, stride);
            } else {
                // The plain colour goes first, so a gradient that cannot be read leaves a filled
                // frame.
                fill(credits.colour, width, height, pixels, stride);
                if (credits.background == "bt_gradient" && gradientPath)
                    drawGradient(wxString::FromUTF8(gradientPath), credits.colour, width, height, pixels,
                                 stride);
            }
            return 1;
        }
        wxBitmap bitmap = graphics::makeTransparentBitmap(width, height);
        if (credits.fading) {
            // The content box of the first page frames all fading pages, which keeps their
            // positions and scale alike.
            graphics::renderContainerScaled(bitmap, credits.pages[std::size_t(layer - 1)].get(), width,
                                            height, box, graphics::CPaintContext::kUnitModeCredits);
        } else {
            // Strip 1 is the empty view above the content and strip 2 starts at its top edge. With
            // a view of 80 units, strip 3 starts at box.y + 80, so the strips join without gap or
            // overlap.
            const graphics::CDoubleRect view(box.x, box.y - viewHeight + (layer - 1) * viewHeight, 100,
                                             viewHeight);
            graphics::renderContainerScaled(bitmap, credits.pages.front().get(), width, height, view,
                                            graphics::CPaintContext::kUnitModeCredits);
        }
        return graphics::copyBitmapToBGRA(bitmap, pixels, width, height, stride) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace vantel::wx::handler
