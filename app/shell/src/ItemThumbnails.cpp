/*
 * Composes the pictures shown for items: a thumbnail filled with tiles of the item's picture under
 * a duration badge and a rounded frame, and a diagonal split of two pictures. The work is done on
 * wxImage, and the bitmap functions are thin wrappers that convert at the start and end. Layers
 * are put together with drawImageOver, which changes its target in place, so the order of the
 * calls decides what lies on top. Text is measured and drawn with a font that belongs to the
 * calling thread; its description is shared between threads under a mutex.
 */
#include "halv/ItemThumbnails.h"

#include "graphics/TextWrapper.h"
#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"
#include "wxutil/GuiThread.h"
#include "wxutil/WxUtil.h"

#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace halv {

namespace {

constexpr int kCornerRadius = 10;
constexpr int kSeparatorAlpha = 90;
constexpr int kFrameAlpha = 60;
constexpr int kBadgeAlpha = 200;
constexpr int kBadgeMargin = 4;

std::mutex g_fontMutex;
wxString g_fontDescription;

// The stock normal font as a font of the calling thread. wx fonts share
// their data without locking and the stock font is made through GTK, so the
// GUI thread records the stock font's description and every thread builds
// its own font from it; a worker that runs before any GUI-thread call gets
// the toolkit's default sans font.
const wxFont& threadNormalFont()
{
    if (wxutil::isGuiThread()) {
        const std::lock_guard<std::mutex> lock(g_fontMutex);
        // Recorded once: a later change of the stock font does not reach the threads.
        if (g_fontDescription.empty())
            g_fontDescription = wxNORMAL_FONT->GetNativeFontInfoDesc();
    }
    // Built once per thread, so the returned reference holds as long as the thread runs. A worker
    // that began with the fallback font keeps it, even if the GUI thread records a description
    // later.
    thread_local std::unique_ptr<wxFont> font;
    if (!font) {
        wxString description;
        {
            const std::lock_guard<std::mutex> lock(g_fontMutex);
            description = g_fontDescription;
        }
        font = std::make_unique<wxFont>();
        if (description.empty() || !font->SetNativeFontInfo(description))
            font->SetNativeFontInfo("Sans 9");
    }
    return *font;
}

// The context copies its drawing back into the image when it is destroyed, so the image must
// outlive it and is only worth reading afterwards.
std::unique_ptr<wxGraphicsContext> imageContext(wxImage& image)
{
    return std::unique_ptr<wxGraphicsContext>(
        wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromImage(image));
}

// Mixes two channel values by an alpha of 0 to 255; the 127 rounds to the nearest value. White at
// alpha 90 over 100 gives (22950 + 16500 + 127) / 255 = 155. Alpha 0 returns the target and alpha
// 255 the source, both unchanged.
unsigned char blend(int source, int target, int alpha)
{
    return static_cast<unsigned char>((source * alpha + target * (255 - alpha) + 127) / 255);
}

} // namespace

// Gives the duration alone, such as "12.5s", or the duration with as much of the title as fits on
// one line. The title is wrapped to the available width, and if that takes more than one line, the
// first is shortened and ends in "...".
wxString durationBadgeText(double duration, const wxString& title, int availableWidth)
{
    if (title.empty())
        return wxString::Format("%2.1fs", duration);
    // Text can only be measured through a context, and the context needs an image, hence this one
    // of a single pixel.
    wxImage scratch(1, 1);
    const auto gc = imageContext(scratch);
    gc->SetFont(threadNormalFont(), wxColour(0, 0, 0));
    // Rounded up, so that a fraction of a pixel counts as a whole one when the wrapping compares
    // widths.
    auto textWidth = [&gc](const wxString& text) {
        double w = 0, h = 0;
        gc->GetTextExtent(text, &w, &h);
        return static_cast<int>(std::ceil(w));
    };
    // Room is kept for two ellipses and 16 pixels more. A narrow item can make this zero or
    // negative.
    const int wrapWidth = availableWidth - 2 * textWidth("...") - 16;
    const wxString wrapped = graphics::wrapText(title, wrapWidth, textWidth);
    const int lineBreak = wrapped.Find('\n');
    wxString shown;
    if (lineBreak == wxNOT_FOUND)
        shown = wrapped;
    else if (lineBreak > 0)
        shown = wrapped.Left(lineBreak - 1) + "...";
    // A line break at position 0 leaves nothing to show; the badge then falls back to the duration
    // alone.
    if (shown.empty())
        return wxString::Format("%2.1fs", duration);
    return wxString::Format("%2.1fs - %s", duration, shown);
}

wxImage createDurationBadgeImage(double duration, int maxAlpha, const wxString& title, int availableWidth)
{
    const wxImage text = wxutil::createTextImageInColours(threadNormalFont(), maxAlpha,
                                                          durationBadgeText(duration, title, availableWidth),
                                                          wxColour(255, 255, 255), wxColour(0, 0, 0));
    // The blurred copy forms a soft halo, and the sharp text drawn over it keeps the letters
    // readable.
    wxImage badge = text.Blur(1);
    drawImageOver(badge, text, 0, 0);
    return badge;
}

wxBitmap createDurationBadgeBitmap(double duration, int maxAlpha, const wxString& title, int availableWidth)
{
    return wxBitmap(createDurationBadgeImage(duration, maxAlpha, title, availableWidth), 32);
}

// Layers the thumbnail from the bottom up: black ground, tiles, separators, badge, frame, and the
// rounding of the corners last so that it cuts all of them. Without a usable picture the black
// ground remains, with badge and frame. A width or height below 1 gives an invalid image, which
// callers have to test for.
wxImage composeItemThumbnailImage(const wxImage* picture, int width, int height, double duration,
                                  double aspectRatio)
{
    if (width <= 0 || height <= 0)
        return wxImage();
    wxImage canvas(width, height); // black
    if (picture && picture->IsOk() && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
        int fw = 0, fh = 0;
        fitSizeKeepingAspect(wxSize(width, height), picture->GetSize(), fw, fh);
        // At least one tile: a fitted width of 0 or one wider than the canvas
        // would otherwise divide by zero.
        const int n = std::max(1, fw > 0 ? width / fw : 0);
        // The width left over is shared among the tiles, and the added 1 rounds up so that no gap
        // stays at the right. A 90 x 180 fit on a 320 x 180 canvas gives n = 3 and spare = 16.67,
        // so tiles are 107 wide and cover 321 pixels; drawImageOver clips the excess.
        const double spare = static_cast<double>(std::max(0, width - n * fw)) / n;
        const int tileWidth = fw + static_cast<int>(spare + 1);
        // The height grows by the widening divided by the aspect ratio, which keeps the shape
        // roughly. A ratio of 0 or less adds just the one pixel.
        const int tileHeight = fh + static_cast<int>((aspectRatio > 0 ? spare / aspectRatio : 0.0) + 1);
        const wxImage tile = picture->Scale(tileWidth, tileHeight, wxIMAGE_QUALITY_NORMAL);
        // Tiles higher than the canvas get a negative y, so they lose about as much at the top as
        // at the bottom.
        const int y = (height - tileHeight) / 2;
        for (int i = 0; i < n; ++i)
            drawImageOver(canvas, tile, i * tileWidth, y);
        // The separators go over the tiles so that both lines show.
        for (int i = 1; i < n; ++i) {
            // The dark line takes the last column of the left tile and the light line the first
            // column of the right one: with tiles 107 wide, columns 106 and 107.
            const int x = i * tileWidth - 1;
            for (int column = 0; column < 2; ++column) {
                if (x + column < 0 || x + column >= width)
                    continue;
                const int level = column == 0 ? 0 : 255;
                for (int row = 0; row < height; ++row) {
                    unsigned char* p = canvas.GetData() + 3 * (static_cast<long>(row) * width + x + column);
                    for (int c = 0; c < 3; ++c)
                        p[c] = blend(level, p[c], kSeparatorAlpha);
                }
            }
        }
    }

    const wxImage badge = createDurationBadgeImage(duration, kBadgeAlpha, wxString(), width);
    // The badge is left out unless it fits with a margin on both sides. Only the width is tested;
    // a badge too high for the canvas is clipped.
    if (width >= badge.GetWidth() + 2 * kBadgeMargin)
        drawImageOver(canvas, badge, kBadgeMargin, kBadgeMargin);

    // Serves as a stencil: white is drawn where the frame shall show, and the brightness is turned
    // into alpha below. The second, black outline lies one pixel further in and trims the white
    // one from the inside.
    wxImage frame(width, height); // black
    {
        const auto gc = imageContext(frame);
        gc->EnableOffset(true);
        // Pens and colours of this thread (the stock ones are shared).
        gc->SetBrush(wxBrush(wxColour(0, 0, 0), wxBRUSHSTYLE_TRANSPARENT));
        gc->SetPen(wxPen(wxColour(255, 255, 255)));
        gc->DrawRoundedRectangle(0, 0, width - 1, height - 1, kCornerRadius);
        gc->SetPen(wxPen(wxColour(0, 0, 0)));
        gc->DrawRoundedRectangle(1, 1, width - 3, height - 3, kCornerRadius);
    }
    // The context's block has ended by now, so the drawing is in the image. The alpha plane has to
    // exist before GetAlpha gives a buffer to write to.
    frame.InitAlpha();
    const long pixels = static_cast<long>(width) * height;
    // One channel is enough, as the drawing is grey throughout. Any pixel that is not black, the
    // smoothed edges included, gets the same faint alpha, and black ones vanish.
    for (long i = 0; i < pixels; ++i)
        frame.GetAlpha()[i] = frame.GetData()[3 * i] != 0 ? kFrameAlpha : 0;
    drawImageOver(canvas, frame, 0, 0);

    return wxutil::roundImageCorners(canvas, kCornerRadius);
}

wxBitmap composeItemThumbnail(const wxBitmap* picture, int width, int height, double duration)
{
    wxImage image;
    if (picture && picture->IsOk())
        image = picture->ConvertToImage();
    const wxImage thumbnail = composeItemThumbnailImage(image.IsOk() ? &image : nullptr, width, height,
                                                        duration, getApp()->getAspectRatioValue());
    // An invalid image cannot be made into a bitmap, so an invalid bitmap stands for it.
    return thumbnail.IsOk() ? wxBitmap(thumbnail, 32) : wxBitmap();
}

// Shows the first picture at the lower left and the second at the upper right, with a black seam
// along the diagonal from the top left corner. The result has the size of the first; where the
// second is smaller, the first shows through.
wxImage composeDiagonalSplitImage(const wxImage& first, const wxImage& second)
{
    wxImage split = first.Copy();
    const int width = split.GetWidth();
    const int height = split.GetHeight();
    if (width <= 0 || height <= 0)
        return split;
    // The alpha plane is needed for the seam alone, so transparency that the first picture brought
    // along is overwritten.
    if (split.HasAlpha())
        std::fill_n(split.GetAlpha(), static_cast<long>(width) * height, 255);
    else
        split.InitAlpha(); // opaque
    unsigned char* rgb = split.GetData();
    unsigned char* alpha = split.GetAlpha();
    const int copyWidth = std::min(width, second.IsOk() ? second.GetWidth() : 0);
    const int copyHeight = std::min(height, second.IsOk() ? second.GetHeight() : 0);
    auto setAlpha = [&](int y, int from, int to, unsigned char value) {
        for (int x = std::max(0, from); x < std::min(width, to); ++x)
            alpha[static_cast<long>(y) * width + x] = value;
    };
    for (int y = 0; y < height; ++y) {
        // The column where the diagonal crosses this row: in a 200 x 100 image, row 50 gives 100.
        // The second picture fills the row from there on.
        const int x0 = static_cast<int>(static_cast<double>(y) / height * width);
        if (y < copyHeight && x0 < copyWidth) {
            const unsigned char* from =
                second.GetData() + 3 * (static_cast<long>(y) * second.GetWidth() + x0);
            std::copy(from, from + 3 * (copyWidth - x0), rgb + 3 * (static_cast<long>(y) * width + x0));
        }
        // From the widest band to the narrowest, each overwriting the middle of the one before.
        // That leaves alpha 0 in the six central columns, then 90 and 180 towards the outside; in
        // another order the wide band would wipe out the others.
        setAlpha(y, x0 - 6, x0 + 6, 180);
        setAlpha(y, x0 - 5, x0 + 5, 90);
        setAlpha(y, x0 - 3, x0 + 3, 0);
    }
    // Over black.
    wxImage result(width, height);
    drawImageOver(result, split, 0, 0);
    return result;
}

wxBitmap composeDiagonalSplit(const wxBitmap& first, const wxBitmap& second)
{
    return wxBitmap(composeDiagonalSplitImage(first.ConvertToImage(), second.ConvertToImage()), 24);
}

// Caps the alpha instead of scaling it: with a limit of 200, 255 becomes 200 while 90 stays 90.
// The input is left alone and a copy returned.
wxImage limitImageAlpha(const wxImage& image, int maxAlpha)
{
    wxImage limited = image.Copy();
    if (!limited.IsOk())
        return limited;
    if (!limited.HasAlpha())
        limited.InitAlpha();
    const unsigned char cap = static_cast<unsigned char>(std::clamp(maxAlpha, 0, 255));
    unsigned char* alpha = limited.GetAlpha();
    const long pixels = static_cast<long>(limited.GetWidth()) * limited.GetHeight();
    for (long i = 0; i < pixels; ++i)
        alpha[i] = std::min(alpha[i], cap);
    return limited;
}

// Draws the image over the target with its top left corner at x, y, which may be negative or
// partly outside; what lies beyond the target is cut off. Nothing happens if either image is
// invalid. A target without alpha counts as opaque and stays without.
void drawImageOver(wxImage& target, const wxImage& image, int x, int y)
{
    if (!target.IsOk() || !image.IsOk())
        return;
    const int targetWidth = target.GetWidth();
    const int sourceWidth = image.GetWidth();
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(targetWidth, x + sourceWidth);
    const int bottom = std::min(target.GetHeight(), y + image.GetHeight());
    // Needed for the row copy, where a negative width would turn into a huge size. An empty range
    // of rows needs no test, as the loop then does not run.
    if (left >= right)
        return;
    const unsigned char* sourceData = image.GetData();
    unsigned char* targetData = target.GetData();
    const unsigned char* sourceAlpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    unsigned char* targetAlpha = target.HasAlpha() ? target.GetAlpha() : nullptr;
    for (int ty = top; ty < bottom; ++ty) {
        // Shifted by x so that adding a target column gives the source pixel. With x = -3, target
        // column 0 reads source column 3.
        const long sourceRow = static_cast<long>(ty - y) * sourceWidth - x;
        const long targetRow = static_cast<long>(ty) * targetWidth;
        if (!sourceAlpha) {
            // Opaque: a plain copy of the row, the target's alpha made full.
            std::memcpy(targetData + 3 * (targetRow + left), sourceData + 3 * (sourceRow + left),
                        std::size_t(3) * std::size_t(right - left));
            if (targetAlpha)
                std::memset(targetAlpha + targetRow + left, 255, std::size_t(right - left));
            continue;
        }
        for (int tx = left; tx < right; ++tx) {
            const long s = sourceRow + tx;
            const long t = targetRow + tx;
            const unsigned char* src = sourceData + 3 * s;
            unsigned char* dst = targetData + 3 * t;
            const int sa = sourceAlpha[s];
            // Both blends below give the source exactly at full alpha.
            if (sa == 255) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                if (targetAlpha)
                    targetAlpha[t] = 255;
                continue;
            }
            if (!targetAlpha) {
                for (int c = 0; c < 3; ++c)
                    dst[c] = blend(src[c], dst[c], sa);
                continue;
            }
            // Source over a target with alpha, in straight (not premultiplied) colours.
            const int da = targetAlpha[t];
            // Example: alpha 128 over alpha 128 gives 128 + 64 = 192.
            const int outAlpha = sa + (da * (255 - sa) + 127) / 255;
            // Both pixels are fully transparent; going on would divide by zero.
            if (outAlpha == 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                // Colours are weighted by their alphas and divided by the resulting alpha. White
                // over black, both at 128, gives 8323200 / 48960 = 170. The largest sum, 255 x 255
                // x 255, fits an int.
                const int premultiplied = src[c] * sa * 255 + dst[c] * da * (255 - sa);
                dst[c] = static_cast<unsigned char>(
                    std::clamp((premultiplied + outAlpha * 255 / 2) / (outAlpha * 255), 0, 255));
            }
            targetAlpha[t] = static_cast<unsigned char>(outAlpha);
        }
    }
}

} // namespace halv
