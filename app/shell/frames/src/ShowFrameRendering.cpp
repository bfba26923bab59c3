/*
 * Builds one frame of the show out of the track items that lie at a time. renderFrameAtTime goes
 * through the items by kind, gets an image from a clip's reader, from renderPictureLetterboxed or
 * from renderCreditsFrame, and hands the images to composeShowFrame to be merged. A step that has
 * nothing to show passes on an image that is not ok, and the item is then left out. Credits
 * backgrounds are kept in a static cache without a lock, so credits must be rendered on one
 * thread. The pixel size comes from queryOutputFormat, the page proportions of credits from the
 * application's aspect ratio.
 */
#include "halv/ShowFrameRendering.h"

#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "halv/AppHelpers.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DynamicRowListBoxRowItem.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/ItemThumbnails.h"
#include "halv/JUXVideo.h"
#include "halv/PictureThumbnails.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/VantelError.h"
#include "halv/VantelHandler.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace halv {

namespace {

// In shadeBand the distance index therefore runs from 0 to 9.
constexpr int kBandWidth = 10;

// A black band kBandWidth wide or high whose alpha rises by `step` per pixel
// from the outer edge (`rising`: towards higher coordinates) to the picture.
void shadeBand(wxImage& image, const wxRect& band, bool horizontal, bool rising, double step)
{
    // Bars narrower than the band put part of it outside the image, and cutting it here keeps the
    // writes inside the pixel buffer. The offset still counts from the uncut band, so the shade
    // next to the picture stays the same: a band starting at -6 shows its offsets 6 to 9 in
    // columns 0 to 3. A band wholly outside draws nothing.
    const wxRect area = band.Intersect(wxRect(image.GetSize()));
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            const int offset = horizontal ? x - band.GetLeft() : y - band.GetTop();
            // On both sides of the picture the index is 9 at the pixel that touches it, which
            // makes the two bands mirror images.
            const int index = rising ? offset : kBandWidth - 1 - offset;
            const int alpha = static_cast<int>(index * step);
            unsigned char* p = image.GetData() + 3 * (static_cast<long>(y) * image.GetWidth() + x);
            // Black laid over the level, rounded to the nearest: alpha 40 turns 200 into (200 *
            // 215 + 127) / 255 = 169.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>((p[c] * (255 - alpha) + 127) / 255);
        }
    }
}

// The tiles a scrolling page keeps: the view meets at most two rows.
constexpr std::int32_t kScrollingTileCache = 2;
// The alpha cap of credits over the pictures.
constexpr int kOverlayAlpha = 120;

// Drops the alpha channel and leaves the colours as they are, without blending them. The parameter
// is a copy of its own, and wxImage separates shared pixels before it clears the alpha, so the
// caller's image keeps its channel.
wxImage opaque(wxImage image)
{
    if (image.HasAlpha())
        image.ClearAlpha();
    return image;
}

// When a file was last written and its size; zero for none.
struct FileStamp {
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// The calls that take an error code do not throw, so a file that vanishes between the check and
// the two reads gives their error values instead of an exception. An empty path or anything but a
// regular file gives the zero stamp.
FileStamp fileStamp(const wxString& path)
{
    std::error_code error;
    const std::filesystem::path file(path.utf8_string());
    FileStamp stamp;
    if (path.empty() || !std::filesystem::is_regular_file(file, error))
        return stamp;
    stamp.written = std::filesystem::last_write_time(file, error);
    stamp.size = std::filesystem::file_size(file, error);
    return stamp;
}

// The opaque background of credits at the output size, made once for each
// kind, picture (and its file time) or skin, colour, aspect and size: playing the
// panel asks for the same one frame after frame. Kept as images: no wx
// bitmap outlives the toolkit.
const wxImage& creditsBackground(CCreditsWizardResult& credits, const OutputFormat& output, double aspect)
{
    // The reference returned from here points into the cache vector. A later call may erase or
    // move the entries, so a caller must copy or use the image before it asks for another
    // background.
    struct Entry {
        int type;
        wxString path;
        FileStamp stamp;
        wxColour colour;
        double aspect;
        wxSize size;
        wxImage image;
    };
    // A few credits entries of one show.
    constexpr std::size_t kKept = 4;
    // Entries leave in the order they came, and a hit does not move an entry back. GUI thread
    // only, as nothing guards the vector.
    static std::vector<Entry> cache;
    const int type = credits.getBackgroundType();
    // The picture file, or the skin's gradient picture.
    const wxString path = type == kBackgroundPicture ? credits.getBackgroundImage().GetFullPath()
                          : type == kBackgroundGradient
                              ? getSkinManager()->getSkinFileName("gradient.png").GetFullPath()
                              : wxString();
    // With the stamp in the key, a picture written anew under the same path misses the cache and
    // is read again. A missing file has the zero stamp, so its black background is kept only until
    // the file appears.
    const FileStamp stamp = fileStamp(path);
    const wxColour colour = credits.getColour();
    const wxSize size(output.width, output.height);
    for (const Entry& entry : cache)
        if (entry.type == type && entry.path == path && entry.stamp == stamp && entry.colour == colour &&
            entry.aspect == aspect && entry.size == size)
            return entry.image;
    wxImage background;
    if (type == kBackgroundColour) {
        // A plain colour needs no scaling.
        background = wxImage(output.width, output.height, false);
        background.SetRGB(wxRect(background.GetSize()), colour.Red(), colour.Green(), colour.Blue());
    } else {
        // The page is stretched to the output whatever its own proportions. When there is none,
        // the 1 x 1 image, which starts out black, is scaled up to a black frame.
        const std::unique_ptr<wxBitmap> made =
            createBackgroundBitmap(type, aspect, credits.getBackgroundImage().GetFullPath(), colour);
        // A picture that is not there leaves the credits on black.
        const wxImage image = made && made->IsOk() ? made->ConvertToImage() : wxImage(1, 1, true);
        background = opaque(image.Scale(output.width, output.height, wxIMAGE_QUALITY_HIGH));
    }
    // Room is made before the new entry goes in: a fifth background drops the first one.
    if (cache.size() == kKept)
        cache.erase(cache.begin());
    cache.push_back({type, path, stamp, colour, aspect, size, std::move(background)});
    return cache.back().image;
}

// x * y / 255, rounded as the toolkit's compositing rounds.
inline int multiplyLevels(int x, int y)
{
    // Gives the rounded quotient without a division, for levels from 0 to 255: 200 * 120 = 24000
    // makes t = 24128, then (24128 + 94) >> 8 = 94, where 24000 / 255 is 94.1.
    const int t = x * y + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The page of fading credits at the time, as graphics::renderSlideBitmap
// draws it, straight into an image: the page drawn once over transparency,
// its alpha capped by the envelope, over the opaque background (or with
// the overlay's cap). No bitmap goes back and forth for each frame.
wxImage fadingCreditsFrame(CCreditsWizardResult& credits, double elapsed, bool overlay,
                           const OutputFormat& output, double aspect)
{
    // The info only carries what picks the page. Frame size and background are not filled in,
    // because the drawing is done below and not by renderSlideBitmap.
    graphics::SlideBitmapInfo info;
    for (std::int32_t i = 0; i < credits.getDocumentCount(); ++i)
        info.pages.emplace_back(credits.getDocument(i));
    info.totalDuration = credits.getDuration();
    info.time = elapsed;
    int page = 0;
    int alpha = 0;
    // Picks the page and its alpha level for the time. Without a page, credits with a background
    // still show that background, while an overlay adds nothing to the pictures.
    if (!graphics::slidePageAt(info, overlay ? kOverlayAlpha : 255, page, alpha))
        return overlay ? wxImage() : creditsBackground(credits, output, aspect);
    // At the output size, as the background: a page drawn smaller would
    // crop a picture background to its top-left part.
    wxBitmap drawn = graphics::makeTransparentBitmap(output.width, output.height);
    // Whichever page is shown, the content box is the one of the first page.
    graphics::renderContainerScaled(drawn, info.pages[std::size_t(page)].get(), output.width, output.height,
                                    info.pages.front()->getContentBox(),
                                    graphics::CPaintContext::kUnitModeCredits);
    wxImage image = drawn.ConvertToImage();
    if (!image.IsOk())
        return wxImage();
    // The loops below read and write the alpha levels directly, and GetAlpha gives null for an
    // image without the channel.
    if (!image.HasAlpha())
        image.InitAlpha();
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    unsigned char* levels = image.GetAlpha();
    const auto cap = static_cast<unsigned char>(alpha);
    // The level is capped, not scaled: with a cap of 60 solid text goes from 255 to 60, while a
    // soft edge of 30 stays at 30.
    if (overlay) {
        for (std::size_t i = 0; i < pixels; ++i)
            levels[i] = std::min(levels[i], cap);
        return image;
    }
    // wxImage copies share their pixels, so a real copy is needed here: painting on the returned
    // image would leave this page in the cached background for later frames.
    wxImage frame = creditsBackground(credits, output, aspect).Copy();
    // The loop uses one index for both pixel buffers, which is only valid when the sizes agree.
    if (frame.GetSize() != image.GetSize())
        return wxImage();
    unsigned char* target = frame.GetData();
    const unsigned char* source = image.GetData();
    for (std::size_t i = 0; i < pixels; ++i) {
        // Ordinary blending with the capped level: white text at 60 over a background level of 20
        // gives 60 + 15 = 75. The two parts cannot add up to more than 255, so the cast loses
        // nothing.
        const int a = std::min(levels[i], cap);
        // Most of a page is clear: the background stays as it is there.
        if (a == 0)
            continue;
        for (std::size_t c = 3 * i; c < 3 * i + 3; ++c)
            target[c] =
                static_cast<unsigned char>(multiplyLevels(source[c], a) + multiplyLevels(target[c], 255 - a));
    }
    return frame;
}

// The frame of the credits at the time since their start, output-sized;
// `overlay` tells whether it lies over the pictures.
wxImage renderCreditsFrame(CCreditsWizardResult& credits, double elapsed, bool& overlay)
{
    const OutputFormat output = queryOutputFormat();
    const double aspect = getApp()->getAspectRatioValue();
    const int type = credits.getBackgroundType();
    // Set before the early returns, so the caller gets the answer on each path that returns.
    overlay = type == kBackgroundTransparent;
    if (credits.getDocumentCount() == 0)
        return overlay ? wxImage() : creditsBackground(credits, output, aspect);
    if (credits.getType() != CCreditsWizardResult::kScrolling)
        return fadingCreditsFrame(credits, elapsed, overlay, output, aspect);
    std::unique_ptr<wxBitmap> background;
    // Left null for a transparent background, so that the page is drawn without one and its alpha
    // can be limited at the end.
    if (!overlay)
        background = std::make_unique<wxBitmap>(creditsBackground(credits, output, aspect), 24);
    const orvo::P<graphics::CGraphicDocument> page = credits.getDocument(0);
    // Size of the visible part in document units, where the output width counts as 100: an aspect
    // of 16 / 9 gives a height of 56.25.
    const graphics::CDoubleSize frame(100, 100 / aspect);
    // The tiling lives for this call only, so its tiles are not carried over from one frame to the
    // next.
    CGraphicBitmapTiling tiling(page, wxSize(output.width, output.height), frame, kScrollingTileCache);
    const std::unique_ptr<wxBitmap> drawn =
        graphics::renderScrollingFrame(&tiling, output.width, output.height, credits.getDuration(),
                                       background.get(), page->getContentBox(), frame, elapsed);
    if (!drawn || !drawn->IsOk())
        return wxImage();
    const wxImage image = drawn->ConvertToImage();
    return overlay ? limitImageAlpha(image, kOverlayAlpha) : opaque(image);
}

} // namespace

OutputFormat makeOutputFormat(int width, double aspect)
{
    // Written as a negation because comparisons with NaN are false: !(aspect > 0) rejects NaN
    // along with zero and negative values, and isfinite rejects infinity.
    if (!(aspect > 0) || !std::isfinite(aspect) || width <= 0)
        throw CError(CError::kInternalError,
                     wxString::Format("invalid output format %d / %g", width, aspect));
    OutputFormat format;
    format.width = width;
    format.aspect = aspect;
    // A width of 1000 at an aspect of 1.5 gives 666.67 and so 666 lines.
    format.height = static_cast<int>(std::trunc(width / aspect));
    // A very wide aspect can truncate to no lines at all: 10 / 20 gives 0.
    if (format.height <= 0)
        throw CError(CError::kInternalError,
                     wxString::Format("invalid output format %d / %g", width, aspect));
    return format;
}

OutputFormat queryOutputFormat()
{
    const orvo::P<CVantelHandlerDisplaySystemInfo> info = getApp()->getVantelHandler()->queryDisplayInfo();
    return makeOutputFormat(info->getOutputWidth(), info->getDisplayAspect());
}

wxImage tintedGradientImage(const wxColour& colour)
{
    wxFileName file(getApp()->getSkinFolder());
    file.SetFullName("gradient.png");
    wxImage skin;
    // Loading needs the toolkit's PNG handler to be registered.
    if (!file.FileExists() || !skin.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_PNG))
        return wxImage();
    return CSkinManager::tintImage(skin, colour, false);
}

wxImage letterboxPictureImage(const wxImage& picture, const wxSize& output, const wxImage* background,
                              bool shadeEdges)
{
    wxImage result(output.x, output.y); // black
    if (!picture.IsOk())
        return result;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    // Half the leftover space goes on each side, and an odd pixel goes to the right or the bottom:
    // 405 lines on 576 leave 85 above and 86 below.
    const int dx = (output.x - width) / 2;
    const int dy = (output.y - height) / 2;
    // The order matters: first the background, then the shading on it, and the picture last.
    // Without a background the bars are black already and need no shading.
    if (background && background->IsOk()) {
        result.Paste(background->Scale(output.x, output.y, wxIMAGE_QUALITY_NORMAL), 0, 0);
        if (shadeEdges) {
            // One pair of bars is shaded, chosen by the width alone, as a fitted picture touches
            // the output in one direction. A picture that fills the output exactly takes the other
            // branch, where both bands fall outside the image and draw nothing.
            if (width < output.x) {
                // Bars left and right: 0, 4, 9 ... 40 towards the picture.
                shadeBand(result, wxRect(dx - kBandWidth, dy, kBandWidth, height), true, true, 4.5);
                shadeBand(result, wxRect(dx + width, dy, kBandWidth, height), true, false, 4.5);
            } else {
                // Bars above and below: 0, 18 ... 162.
                shadeBand(result, wxRect(dx, dy - kBandWidth, width, kBandWidth), false, true, 18);
                shadeBand(result, wxRect(dx, dy + height, width, kBandWidth), false, false, 18);
            }
        }
    }
    drawImageOver(result, picture, dx, dy);
    return result;
}

wxImage letterboxPictureFileImage(const wxString& path, int rotationDegrees, const OutputFormat& output,
                                  bool drawBackground, bool shadeEdges, const wxColour& colour)
{
    const wxImage picture =
        loadPictureThumbnailImageWithDate(wxFileName(path), rotationDegrees, output.width, output.aspect)
            .image;
    // When the gradient cannot be loaded the bars stay black and the picture is shown all the
    // same.
    const wxImage background = drawBackground ? tintedGradientImage(colour) : wxImage();
    return letterboxPictureImage(picture, wxSize(output.width, output.height),
                                 background.IsOk() ? &background : nullptr, shadeEdges);
}

wxImage createBackgroundImage(int type, double aspectRatio, const wxString& picturePath,
                              const wxColour& colour)
{
    // The test is negated so that NaN fails as well. The limits keep the page height between 60
    // and 6000 for a picture. The gradient and the transparent type do not use the aspect and are
    // not checked.
    if ((type == kBackgroundPicture || type == kBackgroundColour) &&
        !(aspectRatio >= 0.1 && aspectRatio <= 10))
        throw CError(CError::kInternalError, wxString::Format("invalid aspect ratio %g", aspectRatio));
    switch (type) {
    case kBackgroundPicture: {
        const wxImage picture = loadPictureImageWithDate(wxFileName(picturePath), 0).image;
        if (!picture.IsOk() || picture.GetWidth() <= 0)
            return wxImage();
        // The picture is fitted by width alone: 320 x 180 becomes 600 x 337, while 100 x 200
        // becomes 600 x 1200.
        const double scale = 600.0 / picture.GetWidth();
        const int height = std::max(1, static_cast<int>(picture.GetHeight() * scale));
        const wxImage scaled = picture.Scale(600, height, wxIMAGE_QUALITY_NORMAL);
        // A new wxImage is black, so a picture lower than the page gets black bars above and
        // below. A higher one gets a negative offset, which puts its middle on the page: on 337
        // lines a height of 1200 starts at -431.
        wxImage page(600, std::max(1, static_cast<int>(600 / aspectRatio)));
        drawImageOver(page, scaled, 0, (page.GetHeight() - height) / 2);
        return page;
    }
    case kBackgroundColour: {
        wxImage page(100, std::max(1, static_cast<int>(100 / aspectRatio)));
        page.SetRGB(wxRect(page.GetSize()), colour.Red(), colour.Green(), colour.Blue());
        return page;
    }
    case kBackgroundGradient:
        return tintedGradientImage(colour);
    default:
        return wxImage();
    }
}

std::unique_ptr<wxBitmap> createBackgroundBitmap(int type, double aspectRatio, const wxString& picturePath,
                                                 const wxColour& colour)
{
    if (type == kBackgroundGradient) {
        // Through the application's skin manager and its cache.
        orvo::P<CSkinManagerBitmap> tinted = getSkinManager()->getTintedBitmap("gradient.png", colour);
        if (!tinted->getBitmap()->IsOk())
            return nullptr;
        // The caller gets a bitmap object of its own, and the tinted one stays with the skin
        // manager.
        return std::make_unique<wxBitmap>(*tinted->getBitmap());
    }
    const wxImage image = createBackgroundImage(type, aspectRatio, picturePath, colour);
    if (!image.IsOk())
        return nullptr;
    return std::make_unique<wxBitmap>(image, 24);
}

double clipFramePosition(double timelineTime, double startOffset,
                         const std::vector<std::pair<double, double>>& cuts, double sourceDuration)
{
    const double position = sourceTimeAfterCuts(timelineTime, startOffset, cuts);
    // A file of 2.0 s shows nothing later than 1.8. One of 0.12 s has its limit at -0.08, which is
    // raised to 0, its first frame.
    const double last = sourceDuration - 0.2;
    if (position > last)
        return std::max(0.0, last);
    return position;
}

wxImage composeShowFrame(const std::vector<wxImage>& frames, const wxImage* overlay,
                         const wxImage* creditsOverlay)
{
    wxImage result;
    if (frames.size() == 1) {
        // Overlaid credits are drawn into the result, so it must not share pixels with the
        // caller's frame.
        result = frames.front().Copy();
    } else if (frames.size() >= 2) {
        // The order of the frames decides their sides of the diagonal, and frames after the second
        // are ignored.
        result = composeDiagonalSplitImage(frames[0], frames[1]);
        if (overlay && overlay->IsOk())
            drawImageOver(result, *overlay, (result.GetWidth() - overlay->GetWidth()) / 2,
                          (result.GetHeight() - overlay->GetHeight()) / 2);
    }
    // Overlaid credits need a picture beneath them: without a frame the result is not ok and they
    // are not shown alone.
    if (result.IsOk() && creditsOverlay && creditsOverlay->IsOk())
        drawImageOver(result, *creditsOverlay, 0, 0);
    return result;
}

std::unique_ptr<wxBitmap> renderPictureLetterboxed(const CTrackListBoxPictureItem& item, bool drawBackground,
                                                   bool useItemColour, bool shadeEdges,
                                                   const wxColour& defaultColour)
{
    const OutputFormat output = queryOutputFormat();
    // The colour only tints the gradient, so it has no effect without drawBackground.
    const wxColour colour = useItemColour ? item.getBackgroundColour() : defaultColour;
    const wxImage framed = letterboxPictureFileImage(item.getFileName().GetFullPath(),
                                                     rotationDegreesFromRadians(item.getRotation()), output,
                                                     drawBackground, shadeEdges, colour);
    return std::make_unique<wxBitmap>(framed, 24);
}

std::unique_ptr<wxBitmap> renderFrameAtTime(TrackItemList items, double time, const wxBitmap* overlay,
                                            bool drawBackground, bool useItemColour, bool shadeEdges,
                                            const wxColour& defaultColour)
{
    // Frames keep the order of the items, which settles the sides of a split. The items are not
    // tested against the time here; picking those that lie there is the caller's part.
    std::vector<wxImage> frames;
    wxImage credits;
    for (const orvo::P<CDynamicRowListBoxRowItem>& item : items) {
        if (auto* clip = orvo::dynamicCast<CTrackListBoxVideoClipItem>(item.get())) {
            const orvo::P<CJUXVideo>& video = clip->getVideo();
            if (!video)
                continue;
            // Timeline time becomes time since the clip's start, then a position in its file: at
            // 10.4 a clip that starts at 10 is asked for 0.4 s plus its start offset and cuts.
            const double position = clipFramePosition(time - clip->getStart(), clip->getStartTime(),
                                                      clip->getCuts(), clip->getSourceDuration());
            // The bitmap is only borrowed from the reader, so its pixels are converted at once.
            const wxBitmap* frame = video->getFrameAt(position);
            if (frame && frame->IsOk())
                frames.push_back(frame->ConvertToImage());
        } else if (auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get())) {
            if (picture->isLoadFailed())
                continue;
            // The output format is asked for inside the call and may raise CVantelError. Only this
            // item drops out then, and the others are still composed.
            try {
                const std::unique_ptr<wxBitmap> framed = renderPictureLetterboxed(
                    *picture, drawBackground, useItemColour, shadeEdges, defaultColour);
                frames.push_back(framed->ConvertToImage());
            } catch (const CVantelError&) {
                // The item adds no frame.
            }
        } else if (auto* entry = orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get())) {
            if (!entry->peekCredits())
                continue;
            try {
                bool lies = false;
                wxImage frame = renderCreditsFrame(*entry->peekCredits(), time - entry->getStart(), lies);
                if (!frame.IsOk())
                    continue;
                // Transparent credits are held back for the end, and a later entry replaces an
                // earlier one. Credits with a background count as a frame like a picture and may
                // take part in a split.
                if (lies)
                    credits = std::move(frame);
                else
                    frames.push_back(std::move(frame));
            } catch (const CVantelError&) {
            }
        }
    }
    // The list is this function's own copy, so clearing it gives up its references before the
    // composing starts.
    items.clear();
    wxImage overlayImage;
    if (overlay && overlay->IsOk())
        overlayImage = overlay->ConvertToImage();
    const wxImage composed = composeShowFrame(frames, overlayImage.IsOk() ? &overlayImage : nullptr,
                                              credits.IsOk() ? &credits : nullptr);
    if (!composed.IsOk())
        return nullptr;
    // Depth 32 is asked for only when a single frame brought its alpha along.
    return std::make_unique<wxBitmap>(composed, frames.size() == 1 && composed.HasAlpha() ? 32 : 24);
}

void subtractItemDurations(const TrackItemList& pictures, const TrackItemList& transitions,
                           const TrackItemList& others, int& pictureCount, int& transitionCount,
                           double& total)
{
    // The subtraction works directly on the caller's variables, so the old values are kept to undo
    // it.
    const int savedPictures = pictureCount;
    const int savedTransitions = transitionCount;
    const double savedTotal = total;
    pictureCount -= static_cast<int>(pictures.size());
    transitionCount -= static_cast<int>(transitions.size());
    // Transitions take their length from the total just as pictures do: lengths of 4 and 6, 2 and
    // 1 turn 100 into 87.
    for (const TrackItemList* list : {&pictures, &transitions, &others})
        for (const orvo::P<CDynamicRowListBoxRowItem>& item : *list)
            total -= item->getDuration();
    if (total <= 0) {
        pictureCount = savedPictures;
        transitionCount = savedTransitions;
        total = savedTotal;
    }
}

} // namespace halv
