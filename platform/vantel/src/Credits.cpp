// Credits: drawn once per size by the host's drawer, composed per frame.
#include "ShowEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vantel::engine {

namespace {

// `src` over the opaque `dst`, its alpha capped at `cap`.
void overCapped(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels, int cap)
{
    // Blends the three colour bytes and leaves the target's alpha byte alone, which is why `dst`
    // has to be opaque already. The source colours are not premultiplied. With 100 below, 200
    // above and alpha 128 the step is (100 * 128 + 127) / 255 = 50, giving 150.
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        const int a = std::min<int>(src[i + 3], cap);
        if (a == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            dst[i + c] = std::uint8_t(dst[i + c] + (((src[i + c] - dst[i + c]) * a + 127) / 255));
    }
}

// For output without a background: colours are copied unchanged and only alpha is limited. With a
// cap of 100, alpha 255 becomes 100 and 40 stays 40.
void copyCapped(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels, int cap)
{
    std::memcpy(dst, src, pixels * 4);
    for (std::size_t i = 3; i < pixels * 4; i += 4)
        dst[i] = std::uint8_t(std::min<int>(dst[i], cap));
}

// Zero-filled, so whatever the drawer leaves untouched is fully transparent.
std::shared_ptr<Layer> newLayer(int width, int height)
{
    auto layer = std::make_shared<Layer>();
    layer->width = width;
    layer->height = height;
    layer->pixels.assign(std::size_t(width) * height * 4, 0);
    return layer;
}

} // namespace

// Shares the duration equally among `n` pages and finds the one showing at `t`. `page` and `alpha`
// are written only when the result is true.
bool creditsPageAt(int n, double duration, double t, int maximum, int& page, int& alpha)
{
    if (n <= 0 || !(duration > 0))
        return false;
    const double pageDuration = duration / n;
    const double fade = pageDuration / 10;
    double u = t;
    int i = 0;
    // With 4 pages in 20 seconds each has 5, so t = 12 leaves u = 2 on page 2, counted from 0. A
    // time exactly on a border still belongs to the earlier page, at the end of its fade.
    while (pageDuration < u && i < n) {
        u -= pageDuration;
        ++i;
    }
    if (i >= n)
        return false;
    // Each page fades in and out over a tenth of its time along a quarter sine. The peak of 270
    // lies above any byte, so full opacity comes before the fade is over: halfway through it the
    // value is 190, and 255 is reached at about 79 percent.
    double a = maximum;
    if (u <= fade)
        a = std::min(270 * std::sin((u / fade) * (std::numbers::pi / 2)), double(maximum));
    else if (pageDuration - u <= fade)
        a = std::min(270 * std::sin(((pageDuration - u) / fade) * (std::numbers::pi / 2)), double(maximum));
    page = i;
    alpha = std::clamp(int(a), 0, 255);
    return true;
}

// `out` takes width * height * 4 bytes, and the layers must have been drawn at that same size. It
// is filled in every case; false means that it was only cleared.
bool composeCredits(const CreditsLayers& credits, double t, int width, int height, std::uint8_t* out)
{
    const std::size_t pixels = std::size_t(width) * height;
    const Layer* background = credits.transparent ? nullptr : credits.background.get();
    if (background)
        std::memcpy(out, background->pixels.data(), pixels * 4);
    else
        std::memset(out, 0, pixels * 4);
    if (credits.fading) {
        const int maximum = credits.transparent ? kCreditsOverlayAlpha : 255;
        int page = 0, alpha = 0;
        // With no page to show, the frame is the bare background if there is one.
        if (!creditsPageAt(int(credits.layers.size()), credits.duration, t, maximum, page, alpha) ||
            !credits.layers[std::size_t(page)])
            return background != nullptr;
        const std::uint8_t* src = credits.layers[std::size_t(page)]->pixels.data();
        if (background)
            overCapped(out, src, pixels, alpha);
        else
            copyCapped(out, src, pixels, alpha);
        return true;
    }
    // Scrolling: the view's top row in the strips' rows.
    const double progress = credits.duration > 0 ? std::clamp(t / credits.duration, 0.0, 1.0) : 0;
    const long long offset = std::llround(credits.travel * progress);
    const std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        // The strips form one tall picture, each `height` rows high. At height 1080 and offset
        // 1500, row 0 of the view is row 420 of strip 1, and row 660 is the first row of strip 2.
        const long long r = offset + y;
        const long long strip = r / height;
        if (strip < 0 || strip >= (long long)credits.layers.size() || !credits.layers[std::size_t(strip)])
            continue;
        const std::uint8_t* src =
            credits.layers[std::size_t(strip)]->pixels.data() + std::size_t(r % height) * row;
        std::uint8_t* dst = out + std::size_t(y) * row;
        // No lower cap is needed here: drawCredits() has already limited the alpha of transparent
        // scrolling strips.
        if (background)
            overCapped(dst, src, std::size_t(width), 255);
        else
            std::memcpy(dst, src, row);
    }
    return true;
}

// Calls the drawer with index -1 for the layout alone, then 0 for the background and 1 to
// layerCount for the pages. One failed call drops the credits as a whole, so no partial set is
// returned.
std::shared_ptr<const CreditsLayers> drawCredits(const CreditsDrawer& drawer, const std::string& data,
                                                 const std::string& gradientPath, int width, int height)
{
    if (!drawer.function) {
        logLine("no credits drawer is installed: credits are left out");
        return nullptr;
    }
    const char* gradient = gradientPath.empty() ? nullptr : gradientPath.c_str();
    VantelCreditsLayout layout{};
    if (drawer.function(drawer.user, data.c_str(), data.size(), gradient, width, height, -1, &layout, nullptr,
                        width * 4) != 1 ||
        layout.layerCount < 0 || !std::isfinite(layout.duration) || !std::isfinite(layout.travel)) {
        logLine("credits could not be laid out and are left out");
        return nullptr;
    }
    auto credits = std::make_shared<CreditsLayers>();
    credits->fading = layout.fading != 0;
    credits->transparent = layout.transparent != 0;
    credits->duration = layout.duration;
    credits->travel = std::max(0.0, layout.travel);
    // A page of n screens takes n + 2 strips: the view starts above it and
    // ends below it.
    if (!credits->fading && layout.layerCount > kCreditsScreenLimit + 2) {
        logLine("scrolling credits taller than " + std::to_string(kCreditsScreenLimit) +
                " screens are left out");
        return nullptr;
    }
    // Every call gets a fresh copy of the layout, so a drawer that writes to it cannot change the
    // count the loop below runs on.
    auto draw = [&](int index, Layer& layer) {
        VantelCreditsLayout again = layout;
        return drawer.function(drawer.user, data.c_str(), data.size(), gradient, width, height, index, &again,
                               layer.pixels.data(), width * 4) == 1;
    };
    if (!credits->transparent) {
        auto background = newLayer(width, height);
        if (!draw(0, *background)) {
            logLine("the background of credits could not be drawn: credits are left out");
            return nullptr;
        }
        // overCapped() relies on this opaque alpha and carries it into the finished frame.
        for (std::size_t i = 3; i < background->pixels.size(); i += 4)
            background->pixels[i] = 255;
        credits->background = background;
    }
    for (int i = 1; i <= layout.layerCount; ++i) {
        auto layer = newLayer(width, height);
        if (!draw(i, *layer)) {
            logLine("a page of credits could not be drawn: credits are left out");
            return nullptr;
        }
        bool empty = true;
        // Only scrolling strips are capped here. Fading pages get their cap per frame, through the
        // maximum given to creditsPageAt().
        for (std::size_t p = 3; p < layer->pixels.size(); p += 4) {
            if (credits->transparent && !credits->fading)
                layer->pixels[p] = std::uint8_t(std::min<int>(layer->pixels[p], kCreditsOverlayAlpha));
            empty = empty && layer->pixels[p] == 0;
        }
        layer->opaque = false;
        // Strips that show nothing take no memory.
        if (empty && !credits->fading)
            layer.reset();
        // A blank strip is stored as null rather than skipped, because composeCredits() derives a
        // strip's position from its index.
        credits->layers.push_back(layer);
    }
    return credits;
}

} // namespace vantel::engine
