// One frame of a show: the active tracks of each track list, lowest index
// first, as a stack of layers; transitions and fades combine what lies
// beneath them; the stack is composed over black.
#include "ClipReader.h"
#include "MFilter.h"
#include "Placeholder.h"
#include "Resample.h"
#include "ShowEngine.h"
#include "Transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace vantel::engine {

namespace {

// The members stand in the order of the pixel bytes, which are blue, green, red, alpha. The
// default is black.
struct Colour {
    std::uint8_t b = 0, g = 0, r = 0;
};

// Reads "#rrggbb" in either case; "#ff8000" gives r 255, g 128, b 0. A text of another length,
// without the # or with a digit that is not hexadecimal gives black.
Colour parseColour(const std::string& text)
{
    Colour colour;
    if (text.size() == 7 && text[0] == '#') {
        unsigned value = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return Colour{};
            value = value * 16 + unsigned(digit);
        }
        colour.r = std::uint8_t(value >> 16);
        colour.g = std::uint8_t(value >> 8);
        colour.b = std::uint8_t(value);
    }
    return colour;
}

// Returns 0 to 3 for an angle that is a whole number of quarter turns, within a small tolerance,
// and -1 for the rest. The remainder keeps its sign in C++, hence the + 4 and second % 4: -90
// degrees gives -1, then 3.
int quarterTurns(double radians)
{
    const double turns = radians / (M_PI / 2);
    const double rounded = std::round(turns);
    if (std::fabs(turns - rounded) > 1e-6)
        return -1;
    return int(((long long)rounded % 4 + 4) % 4);
}

// The length two intervals share, 0 when they are apart. For a pixel from 3 to 4 and an edge at
// 3.25 it is 0.75, the part of the pixel covered.
double overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Tracks whose library failed, so each is logged once.
std::mutex g_failedMutex;
std::set<const Item*> g_failed;

void logOnce(const Item* item, const std::string& text)
{
    {
        // The lock covers only the set and is released before the line is written, so a slow log
        // does not hold up other renderers.
        std::lock_guard<std::mutex> lock(g_failedMutex);
        if (!g_failed.insert(item).second)
            return;
    }
    logLine(text);
}

std::mutex g_librariesMutex;
// The references are weak: the map alone does not keep a library open, and one that all users have
// dropped is opened anew on the next request.
std::map<std::string, std::weak_ptr<MFilterLibrary>> g_libraries;

std::shared_ptr<MFilterLibrary> libraryFor(const std::string& path, std::string& error)
{
    // Held during the opening too, so two threads asking for the same path cannot both open it.
    std::lock_guard<std::mutex> lock(g_librariesMutex);
    if (auto known = g_libraries[path].lock())
        return known;
    // A failed opening leaves only an empty entry behind, so the next request tries again.
    auto library = MFilterLibrary::open(path, error);
    if (library)
        g_libraries[path] = library;
    return library;
}

// Follows each chain of loop items and goes down into nested track lists. A path enters `seen`
// before it is opened, so one that fails is tried once in this walk. Its error is dropped here,
// because throughLibrary() meets and logs it when the transition is drawn.
void openLibraries(const std::vector<Track>& tracks, std::set<std::string>& seen,
                   std::vector<std::shared_ptr<MFilterLibrary>>& open)
{
    for (const Track& track : tracks) {
        for (const Item* item = track.item.get(); item; item = item->loopItem.get()) {
            const std::string& path = item->effect.libraryPath;
            std::string error;
            if (!path.empty() && seen.insert(path).second)
                if (auto library = libraryFor(path, error))
                    open.push_back(std::move(library));
            openLibraries(item->tracks, seen, open);
        }
    }
}

} // namespace

// While the caller keeps the returned pointers, libraryFor() finds these libraries already open
// and drawing a frame need not load them.
std::vector<std::shared_ptr<MFilterLibrary>> openShowLibraries(const Show& show)
{
    std::set<std::string> seen;
    std::vector<std::shared_ptr<MFilterLibrary>> open;
    openLibraries(show.videoTracks, seen, open);
    return open;
}

// The part of the frame seen at progress q, from 0 at the start to 1 at the end. For 1920 x 1080
// with z 0.275 and no shift the window is 960 x 540 at (480, 270), a zoom of two. x counts in half
// widths and y in whole heights; a positive x moves the window left, a positive y moves it down.
Window kenBurnsWindow(const Params& p, int width, int height, double q)
{
    const double W = width, H = height;
    if (!(p.has("startz") || p.has("endz") || p.has("startx") || p.has("endx") || p.has("starty") ||
          p.has("endy")))
        return {0, 0, W, H};
    const double x = p.number("startx", 0) + (p.number("endx", 0) - p.number("startx", 0)) * q;
    const double y = p.number("starty", 0) + (p.number("endy", 0) - p.number("starty", 0)) * q;
    // A window of no width (z 0.55) is kept one hundredth of the frame wide.
    const double z =
        std::min(p.number("startz", 0) + (p.number("endz", 0) - p.number("startz", 0)) * q, 0.5445);
    Window k;
    k.width = W - 2 * z * W / 1.1;
    k.height = k.width * H / W;
    k.x = W / 2 - x * W / 2 - k.width / 2;
    k.y = H / 2 + y * H - k.height / 2;
    return k;
}

// The state of one renderer. Drawing works on a stack of layers: pictures, clips and titles push,
// transitions take two and push one, fades change what is there, and flatten() empties it. Readers
// and filter stores live on from frame to frame, while the stack and the use of the buffers start
// afresh, so calls of render() must not overlap.
struct FrameRenderer::Impl {
    // Either `pixels` or `shared` is set. `opaque` speaks of the pixels' own alpha, and `alpha`
    // multiplies it for the layer as a whole; a layer hides what lies beneath only if it is opaque
    // with alpha 1.
    struct Entry {
        std::uint8_t* pixels = nullptr; // a buffer of this renderer
        const Layer* shared = nullptr;  // or a pre-drawn title
        bool opaque = true;
        double alpha = 1;
    };

    std::shared_ptr<const Show> show;
    std::shared_ptr<PictureCache> pictures;
    int width, height;
    std::size_t frameBytes;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> buffers;
    // How many buffers the current frame has handed out. render() sets it back to 0 and the memory
    // is used again, so no pixel pointer may be kept beyond the frame.
    std::size_t used = 0;
    std::vector<Entry> stack;
    std::vector<float> scratch;
    std::map<const Item*, std::unique_ptr<MFilterStore>> stores;
    std::set<const Item*> storesTouched;
    std::map<std::int32_t, std::unique_ptr<ClipReader>> clips;
    // Clips that could not be read; they stay placeholders for the life of the renderer and are
    // not opened again.
    std::set<std::int32_t> failedClips;
    const std::atomic<bool>* abort = nullptr;
    std::uint8_t* direct = nullptr; // the caller's frame until a layer takes it

    // The sizes are read from the member `show`, since `s` has been moved from. This relies on
    // `show` being declared before them, as members are initialised in the order of declaration.
    Impl(std::shared_ptr<const Show> s, std::shared_ptr<PictureCache> p)
        : show(std::move(s)), pictures(std::move(p)), width(show->settings.width),
          height(show->settings.height), frameBytes(std::size_t(width) * height * 4)
    {
    }

    // The buffer holds whatever its last use left, so the drawer has to write the whole frame.
    std::uint8_t* acquire()
    {
        // The first layer of a frame is drawn in the caller's buffer, which
        // then mostly needs no copy.
        if (direct) {
            std::uint8_t* target = direct;
            direct = nullptr;
            return target;
        }
        if (used == buffers.size())
            buffers.push_back(std::make_unique<std::vector<std::uint8_t>>(frameBytes));
        return buffers[used++]->data();
    }

    void fill(std::uint8_t* pixels, Colour c, std::uint8_t alpha = 255)
    {
        fillRows(pixels, c, alpha, 0, height, 0, width);
    }

    // Columns [x0, x1) of rows [y0, y1): one row made, the others copied.
    void fillRows(std::uint8_t* pixels, Colour c, std::uint8_t alpha, int y0, int y1, int x0, int x1)
    {
        // Also keeps a negative width or height from becoming a huge unsigned size below.
        if (y1 <= y0 || x1 <= x0)
            return;
        const std::uint32_t value = std::uint32_t(c.b) | std::uint32_t(c.g) << 8 | std::uint32_t(c.r) << 16 |
                                    std::uint32_t(alpha) << 24;
        const std::size_t stride = std::size_t(width) * 4, bytes = std::size_t(x1 - x0) * 4;
        std::uint8_t* first = pixels + std::size_t(y0) * stride + std::size_t(x0) * 4;
        for (int x = x0; x < x1; ++x)
            std::memcpy(first + std::size_t(x - x0) * 4, &value, 4);
        for (int y = y0 + 1; y < y1; ++y)
            std::memcpy(first + std::size_t(y - y0) * stride, first, bytes);
    }

    void pushBlack()
    {
        std::uint8_t* b = acquire();
        fill(b, Colour{});
        stack.push_back({b, nullptr, true, 1});
    }

    const std::uint8_t* pixelsOf(const Entry& e) const
    {
        return e.shared ? e.shared->pixels.data() : e.pixels;
    }

    // Draws `src` with straight alpha (times `alpha`) over the opaque `dst`.
    void over(std::uint8_t* dst, const std::uint8_t* src, double alpha)
    {
        // 256 stands for 1, so a full layer alpha leaves the pixel's alpha as it is: (255 * 256 +
        // 128) >> 8 is 255. At 0.5 the factor is 128 and 255 becomes 128.
        const int a0 = int(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
        for (std::size_t i = 0; i < frameBytes; i += 4) {
            const int a = (src[i + 3] * a0 + 128) >> 8; // 0..255
            if (a == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                dst[i + c] = std::uint8_t(dst[i + c] + (((src[i + c] - dst[i + c]) * a + 127) / 255));
            dst[i + 3] = 255;
        }
    }

    // The stack composed over black into `dst`; the stack is emptied.
    void flatten(std::uint8_t* dst)
    {
        // A layer already in `dst` stays there only as the opaque base.
        for (std::size_t i = 0; i < stack.size(); ++i)
            if (stack[i].pixels == dst && (i != 0 || !stack[i].opaque || stack[i].alpha < 1)) {
                std::uint8_t* moved = acquire();
                std::memcpy(moved, dst, frameBytes);
                stack[i].pixels = moved;
            }
        std::size_t first = 0;
        // Searches from the top for the highest layer that hides everything beneath it; the layers
        // below that one are not drawn at all.
        for (std::size_t i = stack.size(); i-- > 0;)
            if (stack[i].opaque && stack[i].alpha >= 1) {
                first = i;
                break;
            }
        // `first` is also 0 when nothing was found, so the layer itself is tested again. With no
        // opaque base the target starts black and `first` becomes a value no index reaches, so
        // every layer is mixed in. With a picture, a second picture and a fading title, `first` is
        // 1: the second picture is copied and the title mixed over it.
        if (stack.empty() || !(stack[first].opaque && stack[first].alpha >= 1)) {
            fill(dst, Colour{});
            first = stack.empty() ? 0 : std::size_t(-1);
        }
        for (std::size_t i = first == std::size_t(-1) ? 0 : first; i < stack.size(); ++i) {
            const Entry& e = stack[i];
            if (i == first) {
                if (pixelsOf(e) != dst)
                    std::memcpy(dst, pixelsOf(e), frameBytes);
            } else {
                over(dst, pixelsOf(e), e.alpha);
            }
        }
        stack.clear();
    }

    // Takes the top layer as a transition input. The result is always opaque, with alpha 1, and in
    // a buffer of its own, so the caller may write over it; a shared title is copied first. An
    // empty stack gives black, so a transition with one layer beneath it goes from black to that
    // layer.
    Entry pop()
    {
        if (stack.empty()) {
            pushBlack();
        }
        Entry e = stack.back();
        stack.pop_back();
        if (e.shared || !e.opaque || e.alpha < 1) {
            // A layer with alpha as a transition input: over black first.
            std::uint8_t* b = acquire();
            fill(b, Colour{});
            over(b, pixelsOf(e), e.alpha);
            e = {b, nullptr, true, 1};
        }
        return e;
    }

    // `picture` fitted (by its turned bounds) into the frame over the
    // colour, seen through the window `k` (frame coordinates) scaled onto the
    // whole output.
    void drawPicture(std::uint8_t* out, const Layer& picture, Colour colour, double rotation, bool shadow,
                     double kx, double ky, double kw, double kh)
    {
        const double W = width, H = height;
        // Whole quarter turns are made when the picture is decoded.
        const bool straight = quarterTurns(rotation) >= 0;
        const double angle = straight ? 0 : rotation;
        // A reduced copy is fitted by the picture's own proportions.
        const double iw = picture.fitWidth > 0 ? picture.fitWidth : picture.width;
        const double ih = picture.fitHeight > 0 ? picture.fitHeight : picture.height;
        const double ca = std::cos(angle), sa = std::sin(angle);
        // The size of the upright box round the turned picture. A picture of 400 x 300 turned by
        // 45 degrees needs about 495 x 495; for a straight one this is its own size.
        const double bw = std::fabs(iw * ca) + std::fabs(ih * sa),
                     bh = std::fabs(iw * sa) + std::fabs(ih * ca);
        // The larger scale at which the whole box still fits. For 800 x 600 in 1920 x 1080 that is
        // min(2.4, 1.8) = 1.8, so the picture is 1440 wide and, seen through the full window,
        // spans columns 240 to 1680.
        const double fit = std::min(W / bw, H / bh);
        const double pw = iw * fit, ph = ih * fit;
        const double sx = W / kw, sy = H / kh; // frame to output
        // The turned picture's bounds in output coordinates.
        const double ox0 = (W / 2 - bw * fit / 2 - kx) * sx, ox1 = (W / 2 + bw * fit / 2 - kx) * sx;
        const double oy0 = (H / 2 - bh * fit / 2 - ky) * sy, oy1 = (H / 2 + bh * fit / 2 - ky) * sy;
        // A straight picture writes every pixel of its bounds: only the rest
        // needs the colour first.
        const int X0 = std::max(0, int(std::floor(ox0))), X1 = std::min(width, int(std::ceil(ox1)));
        const int Y0 = std::max(0, int(std::floor(oy0))), Y1 = std::min(height, int(std::ceil(oy1)));
        if (!straight || shadow || X1 <= X0 || Y1 <= Y0) {
            fill(out, colour);
        } else {
            // The bands above, below, left and right of the picture. Pixels it covers only in part
            // are left out, as drawStraight() mixes the colour into those itself.
            fillRows(out, colour, 255, 0, Y0, 0, width);
            fillRows(out, colour, 255, Y1, height, 0, width);
            fillRows(out, colour, 255, Y0, Y1, 0, X0);
            fillRows(out, colour, 255, Y0, Y1, X1, width);
        }
        // The shadow darkens what is already in the buffer, so it needs the colour beneath it and
        // must come before the picture that covers its middle.
        if (shadow)
            drawShadow(out, ox0, oy0, ox1, oy1, sx);
        if (straight)
            drawStraight(out, picture, colour, ox0, oy0, ox1, oy1);
        else
            drawTurned(out, picture, colour, angle, fit, kx, ky, sx, sy, pw, ph);
    }

    // A soft dark rectangle, moved right and down. Both sizes follow the frame height and the
    // zoom: at height 1000 and zoom 1 the shift is 12 pixels and the edge fades over 20 pixels to
    // either side.
    void drawShadow(std::uint8_t* out, double x0, double y0, double x1, double y1, double zoom)
    {
        const double d = 0.012 * height * zoom, r = std::max(1.0, 0.02 * height * zoom);
        x0 += d, x1 += d, y0 += d, y1 += d;
        const int X0 = std::max(0, int(std::floor(x0 - r))), X1 = std::min(width, int(std::ceil(x1 + r)));
        const int Y0 = std::max(0, int(std::floor(y0 - r))), Y1 = std::min(height, int(std::ceil(y1 + r)));
        // Rises from 0 at lo - r through one half at lo to 1 at lo + r, and falls the same way
        // round hi.
        auto ramp = [r](double v, double lo, double hi) {
            return std::clamp((v - lo + r) / (2 * r), 0.0, 1.0) *
                   std::clamp((hi - v + r) / (2 * r), 0.0, 1.0);
        };
        // The weight across depends only on the column, so it is worked out once and multiplied by
        // each row's weight.
        std::vector<double> mx(std::size_t(std::max(0, X1 - X0)));
        for (int x = X0; x < X1; ++x)
            mx[std::size_t(x - X0)] = ramp(x + 0.5, x0, x1);
        for (int y = Y0; y < Y1; ++y) {
            const double my = ramp(y + 0.5, y0, y1);
            std::uint8_t* row = out + (std::size_t(y) * width) * 4;
            for (int x = X0; x < X1; ++x) {
                // At full weight 0.55 * 256 gives 140, so keep is 116 and a value of 200 drops to
                // 90. Outside the ramps keep is 256 and the pixel is unchanged.
                const int keep = 256 - int(0.55 * 256 * my * mx[std::size_t(x - X0)]);
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + c] = std::uint8_t((row[x * 4 + c] * keep) >> 8);
            }
        }
    }

    void drawStraight(std::uint8_t* out, const Layer& picture, Colour colour, double ox0, double oy0,
                      double ox1, double oy1)
    {
        const int X0 = std::max(0, int(std::floor(ox0))), X1 = std::min(width, int(std::ceil(ox1)));
        const int Y0 = std::max(0, int(std::floor(oy0))), Y1 = std::min(height, int(std::ceil(oy1)));
        if (X1 <= X0 || Y1 <= Y0)
            return;
        // Source pixels for each output pixel, taken from the exact bounds and not the rounded
        // ones, so a slow zoom moves smoothly between whole pixels.
        const double scaleX = picture.width / (ox1 - ox0), scaleY = picture.height / (oy1 - oy0);
        // The start is where the first drawn column lies in the source. If the picture begins at
        // -100 and the scale is 0.5, column 0 starts at source position 50.
        const AxisTaps h = makeAxisTaps(X1 - X0, scaleX, (X0 - ox0) * scaleX, picture.width, 2);
        const AxisTaps v = makeAxisTaps(Y1 - Y0, scaleY, (Y0 - oy0) * scaleY, picture.height, 2);
        std::uint8_t* target = out + (std::size_t(Y0) * width + X0) * 4;
        resampleSeparable(picture.pixels.data(), picture.width, picture.height,
                          std::ptrdiff_t(picture.width) * 4, h, v, target, std::ptrdiff_t(width) * 4, scratch,
                          4, picture.opaque);
        // Edges that cover a pixel in part, and the picture's own alpha,
        // mix with the colour.
        std::vector<double> cx(std::size_t(X1 - X0));
        // The part of each column the picture covers. With a left edge at 240.25, column 240 gets
        // 0.75 and the columns inside get 1.
        for (int x = X0; x < X1; ++x)
            cx[std::size_t(x - X0)] = overlap(x, x + 1, ox0, ox1);
        // Adding 0.5 before the cast rounds to the nearest value. The alpha is read first and only
        // then set to 255, since the finished frame is opaque.
        auto mix = [&](std::uint8_t* p, double cover) {
            const double a = cover * p[3] / 255.0;
            p[0] = std::uint8_t(colour.b + (p[0] - colour.b) * a + 0.5);
            p[1] = std::uint8_t(colour.g + (p[1] - colour.g) * a + 0.5);
            p[2] = std::uint8_t(colour.r + (p[2] - colour.r) * a + 0.5);
            p[3] = 255;
        };
        for (int y = Y0; y < Y1; ++y) {
            const double cy = overlap(y, y + 1, oy0, oy1);
            std::uint8_t* row = out + std::size_t(y) * width * 4;
            // A row cut by the top or bottom edge is partly covered in every column, and a picture
            // with alpha may show the colour anywhere, so here the whole row is mixed.
            if (cy < 1 || !picture.opaque) {
                for (int x = X0; x < X1; ++x)
                    mix(row + x * 4, cx[std::size_t(x - X0)] * cy);
                continue;
            }
            // Rows inside an opaque picture: only the edge columns.
            for (int x : {X0, X1 - 1})
                if (cx[std::size_t(x - X0)] < 1)
                    mix(row + x * 4, cx[std::size_t(x - X0)]);
                else
                    row[x * 4 + 3] = 255;
        }
    }

    // Goes through the output and looks up where each pixel lies in the picture, so turning leaves
    // no holes. Pixels outside the picture are not touched, which is why drawPicture() fills the
    // whole frame first.
    void drawTurned(std::uint8_t* out, const Layer& picture, Colour colour, double angle, double fit,
                    double kx, double ky, double sx, double sy, double pw, double ph)
    {
        const double W = width, H = height;
        const double ca = std::cos(-angle), sa = std::sin(-angle);
        const double toSource = picture.width / pw, toSourceY = picture.height / ph;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = out + std::size_t(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                // Output to frame, about the picture's centre, turned back.
                const double fx = kx + (x + 0.5) / sx - W / 2, fy = ky + (y + 0.5) / sy - H / 2;
                const double ux = (fx * ca - fy * sa + pw / 2) * toSource;
                const double uy = (fx * sa + fy * ca + ph / 2) * toSourceY;
                // The distance to the nearest side in source pixels, plus a half: 0.5 on the side
                // itself, and 0 or less from half a pixel outside it.
                const double edge =
                    std::min({ux + 0.5, uy + 0.5, picture.width + 0.5 - ux, picture.height + 0.5 - uy});
                if (edge <= 0)
                    continue;
                // Pixel centres lie at halves. For ux 10.75 this gives 10.25, so pixel 10 has
                // weight 0.75 and pixel 11 has 0.25.
                const double fx0 = ux - 0.5, fy0 = uy - 0.5;
                const int x0 = int(std::floor(fx0)), y0 = int(std::floor(fy0));
                const double ax = fx0 - x0, ay = fy0 - y0;
                double acc[4] = {0, 0, 0, 0};
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) {
                        // Beyond the border the outermost pixel is repeated, so the reads stay
                        // inside the picture.
                        const int px = std::clamp(x0 + i, 0, picture.width - 1);
                        const int py = std::clamp(y0 + j, 0, picture.height - 1);
                        const double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
                        const std::uint8_t* p =
                            picture.pixels.data() + (std::size_t(py) * picture.width + px) * 4;
                        for (int c = 0; c < 4; ++c)
                            acc[c] += w * p[c];
                    }
                const double a = std::min(1.0, edge * fit * sx / toSource) * acc[3] / 255.0;
                std::uint8_t* p = row + x * 4;
                // Mixes with what the buffer already holds, which may be the shadow and not the
                // plain colour.
                p[0] = std::uint8_t(p[0] + (acc[0] - p[0]) * a + 0.5);
                p[1] = std::uint8_t(p[1] + (acc[1] - p[1]) * a + 0.5);
                p[2] = std::uint8_t(p[2] + (acc[2] - p[2]) * a + 0.5);
            }
        }
        (void)colour;
    }

    void renderPicture(const Item& item, std::int64_t local, std::int64_t span, std::uint8_t* out)
    {
        std::shared_ptr<const Layer> picture = pictures->get(item.pictureId);
        // A picture the cache does not deliver is drawn as a placeholder, so the layer is still
        // there for the transitions above it.
        if (!picture)
            picture = makePlaceholder("", width, height);
        const Params& p = item.params;
        // Divides by span - 1 so the last frame reaches the end position exactly: with 100 frames,
        // frame 0 gives 0 and frame 99 gives 1. A single frame stays at the start.
        const double q = span > 1 ? std::clamp(double(local) / double(span - 1), 0.0, 1.0) : 0;
        const Window k = kenBurnsWindow(p, width, height, q);
        const double kx = k.x, ky = k.y, kw = k.width, kh = k.height;
        drawPicture(out, *picture, parseColour(p.text("color")), p.number("rotation", 0),
                    p.flag("enableshadow", false), kx, ky, kw, kh);
    }

    void renderClip(const Item& item, std::int64_t local, std::uint8_t* out)
    {
        // If the reader has no picture for this time, the layer stays black; the buffer would
        // otherwise show its previous use.
        fill(out, Colour{});
        if (failedClips.count(item.clipId))
            return drawPicture(out, *makePlaceholder(item.path, width, height), Colour{}, 0, false, 0, 0,
                               width, height);
        // Readers are kept by clip, so items that show the same clip share one, and following
        // frames go on with the reader already open.
        auto& reader = clips[item.clipId];
        try {
            if (!reader)
                reader = std::make_unique<ClipReader>(item.path, width, height, abort);
            const double seconds = item.startTime + show->frameTime(local);
            if (auto picture = reader->pictureAt(seconds))
                drawPicture(out, *picture, Colour{}, 0, false, 0, 0, width, height);
        } catch (const std::exception& error) {
            logLine("the clip \"" + item.path + "\" is shown as a placeholder: " + error.what());
            // From now on the check at the top returns before the reader is touched, so the
            // failure is logged once and the clip is not opened for each frame.
            failedClips.insert(item.clipId);
            reader.reset();
            drawPicture(out, *makePlaceholder(item.path, width, height), Colour{}, 0, false, 0, 0, width,
                        height);
        }
    }

    void transition(const Track& track, const Item& item, std::int64_t local, std::int64_t span)
    {
        // The progress at the middle of the frame. Over 4 frames it is 0.125, 0.375, 0.625 and
        // 0.875, so no frame is a mere copy of either input.
        const double p = span > 0 ? (double(local) + 0.5) / double(span) : 1;
        // The order matters: the layer pushed last is the one the transition leads to, the one
        // beneath it the one it leaves.
        Entry to = pop();
        Entry from = pop();
        // A crossfade mixes byte by byte: it may write over its first input.
        const bool inPlace = item.effect.kind == EffectKind::Transition && item.effect.id == "crossfade";
        std::uint8_t* out = inPlace ? from.pixels : acquire();
        TransitionFrames frames{width, height, from.pixels, to.pixels, out};
        bool done = false;
        // A library draws into a buffer of its own, not over `from`, so both inputs are still
        // there for the crossfade if it fails.
        if (item.effect.kind == EffectKind::MFilter) {
            done = throughLibrary(item, p, frames);
        }
        if (!done) {
            // Made from the track alone and not from the frame, so all frames of one transition
            // get the same seed, in whatever order they are drawn.
            const std::uint32_t seed =
                std::uint32_t(track.index) * 2654435761u ^ std::uint32_t(track.startFrame);
            renderTransition(item.effect.kind == EffectKind::MFilter ? std::string("crossfade")
                                                                     : item.effect.id,
                             item.params, item.effect.fixed, p, seed, frames);
        }
        stack.push_back({out, nullptr, true, 1});
    }

    bool throughLibrary(const Item& item, double p, const TransitionFrames& frames)
    {
        // Marked before anything can fail, so that render() keeps the store for the next frame of
        // this transition.
        storesTouched.insert(&item);
        auto& store = stores[&item];
        try {
            if (!store) {
                if (item.effect.libraryPath.empty())
                    throw std::runtime_error("the filter library was not found");
                std::string error;
                auto library = libraryFor(item.effect.libraryPath, error);
                if (!library)
                    throw std::runtime_error(error);
                store = std::make_unique<MFilterStore>(library, item.duration, width, height);
            }
            // The library is given a time within the item's duration, not the progress: 0.25 of a
            // transition of 2 seconds is 0.5.
            store->render(p * item.duration, frames.from, frames.to, frames.out);
            return true;
        } catch (const std::exception& error) {
            logOnce(&item, std::string("a transition falls back to a crossfade: ") + error.what());
            // Without its store the next frame tries the library anew, while logOnce() keeps the
            // log to one line for the item.
            store.reset();
            return false;
        }
    }

    // Fades in unless "fadein" is "false". Over 4 frames the level is 0, 0.25, 0.5, 0.75 going in
    // and 0.75, 0.5, 0.25, 0 going out, so the black frame is the first or the last.
    void fade(const Item& item, std::int64_t local, std::int64_t span)
    {
        const bool in = item.params.text("fadein", "true") != "false";
        const double n = double(std::max<std::int64_t>(1, span));
        const double level = in ? double(local) / n : 1 - double(local + 1) / n;
        // An alpha fade touches only the top layer and lets the ones beneath show through. The
        // other kind joins the whole stack into one layer and darkens that.
        if (item.params.flag("alphafade", false)) {
            if (!stack.empty())
                stack.back().alpha *= std::clamp(level, 0.0, 1.0);
            return;
        }
        std::uint8_t* out = acquire();
        flatten(out);
        const int keep = int(std::lround(std::clamp(level, 0.0, 1.0) * 256));
        for (std::size_t i = 0; i < frameBytes; i += 4)
            for (int c = 0; c < 3; ++c)
                out[i + c] = std::uint8_t((out[i + c] * keep + 128) >> 8);
        stack.push_back({out, nullptr, true, 1});
    }

    // A layer placed in the track's rectangle instead of the whole frame.
    void place(const Track& track)
    {
        // A track without a rectangle keeps its layer at full frame size.
        if (stack.empty() || track.width <= 0 || track.height <= 0)
            return;
        Entry e = stack.back();
        stack.pop_back();
        std::uint8_t* out = acquire();
        // Everything outside the rectangle is transparent, so the layers beneath show there. For
        // that reason the new layer is pushed as not opaque, with the alpha of the old one.
        std::memset(out, 0, frameBytes);
        const int X0 = std::max(0, int(std::floor(track.x))), Y0 = std::max(0, int(std::floor(track.y)));
        const int X1 = std::min(width, int(std::ceil(track.x + track.width)));
        const int Y1 = std::min(height, int(std::ceil(track.y + track.height)));
        if (X1 > X0 && Y1 > Y0) {
            // The whole frame is scaled into the rectangle: 1920 columns into 480 give 4 source
            // pixels for each output pixel. If the rectangle starts at -100, drawing begins at
            // column 0 with source position 400.
            const double scaleX = width / track.width, scaleY = height / track.height;
            const AxisTaps h = makeAxisTaps(X1 - X0, scaleX, (X0 - track.x) * scaleX, width, 2);
            const AxisTaps v = makeAxisTaps(Y1 - Y0, scaleY, (Y0 - track.y) * scaleY, height, 2);
            resampleSeparable(pixelsOf(e), width, height, std::ptrdiff_t(width) * 4, h, v,
                              out + (std::size_t(Y0) * width + X0) * 4, std::ptrdiff_t(width) * 4, scratch);
        }
        stack.push_back({out, nullptr, false, e.alpha});
    }

    // Draws one item onto the stack. `local` counts frames from the item's start and `span` is its
    // length in frames. Items that make a picture push a layer and then place it; transitions and
    // fades work on what earlier tracks have pushed.
    void apply(const Track& track, const Item& item, std::int64_t local, std::int64_t span, int depth)
    {
        switch (item.type) {
        case Item::Type::Filter:
            switch (item.effect.kind) {
            case EffectKind::Picture: {
                std::uint8_t* out = acquire();
                renderPicture(item, local, span, out);
                stack.push_back({out, nullptr, true, 1});
                place(track);
                break;
            }
            case EffectKind::Transition:
            case EffectKind::MFilter:
                transition(track, item, local, span);
                break;
            case EffectKind::Fade:
                fade(item, local, span);
                break;
            case EffectKind::Title:
                if (item.credits) {
                    std::uint8_t* out = acquire();
                    // On false nothing is pushed, and the buffer is simply left unused for this
                    // frame.
                    if (composeCredits(*item.credits, show->frameTime(local), width, height, out)) {
                        stack.push_back({out, nullptr, !item.credits->transparent, 1});
                        place(track);
                    }
                } else if (item.title) {
                    // The title is pushed by reference without a copy. It is shared with the show,
                    // so code that wants to write to a layer has to copy it first, as pop() does.
                    stack.push_back({nullptr, item.title.get(), item.title->opaque, 1});
                    place(track);
                }
                break;
            case EffectKind::Black:
                pushBlack();
                place(track);
                break;
            case EffectKind::Nothing:
                break;
            }
            break;
        case Item::Type::Video: {
            std::uint8_t* out = acquire();
            renderClip(item, local, out);
            stack.push_back({out, nullptr, true, 1});
            place(track);
            break;
        }
        case Item::Type::Loop:
            if (item.loopItem) {
                const double frames =
                    item.loopItem->duration * show->settings.rateNumerator / show->settings.rateDenominator;
                // The length of one round in frames, at least 1 so the remainder below is defined.
                // An item of 2 seconds at 30000/1001 has 59.94, rounded to 60; frame 130 of the
                // loop then shows its frame 10.
                const std::int64_t length = std::max<std::int64_t>(1, std::llround(frames));
                apply(track, *item.loopItem, local % length, length, depth + 1);
            }
            break;
        case Item::Type::Tracklist: {
            // The outer layers are set aside, so transitions and fades inside the list cannot
            // reach them. The inner stack is then joined over black into one opaque layer, and the
            // outer one comes back with that on top.
            std::vector<Entry> outer;
            outer.swap(stack);
            composeList(item.tracks, local, depth + 1);
            std::uint8_t* out = acquire();
            flatten(out);
            stack.swap(outer);
            stack.push_back({out, nullptr, true, 1});
            place(track);
            break;
        }
        case Item::Type::Audio:
        case Item::Type::Other:
            break;
        }
    }

    void composeList(const std::vector<Track>& tracks, std::int64_t frame, int depth)
    {
        // Bounds the recursion through nested track lists; a list deeper than this adds no layers.
        if (depth > 64)
            return;
        for (const Track& track : tracks) {
            // The end frame is not part of the track. One from 10 to 20 is drawn for frames 10 to
            // 19, with `local` from 0 to 9 and a span of 10.
            if (!track.item || frame < track.startFrame || frame >= track.endFrame)
                continue;
            apply(track, *track.item, frame - track.startFrame, track.endFrame - track.startFrame, depth);
        }
    }

    void render(std::int64_t frame, std::uint8_t* pixels, std::ptrdiff_t stride)
    {
        used = 0;
        stack.clear();
        storesTouched.clear();
        // Layers have rows without gaps, so the caller's buffer can serve as one only if its
        // stride is exactly the row size.
        direct = stride == std::ptrdiff_t(width) * 4 ? pixels : nullptr;
        // A frame outside the show leaves the stack empty, which flatten() turns into black.
        if (frame >= 0 && frame < show->frameCount)
            composeList(show->videoTracks, frame, 0);
        // From here the caller's frame is the target, so acquire() must no longer hand it out as a
        // spare buffer.
        direct = nullptr;
        if (stride == std::ptrdiff_t(width) * 4) {
            flatten(pixels);
        } else {
            // Rows with another stride are composed in a buffer of this renderer and copied one by
            // one. The signed product also allows a negative stride, with `pixels` at the top row.
            std::uint8_t* out = acquire();
            flatten(out);
            for (int y = 0; y < height; ++y)
                std::memcpy(pixels + std::ptrdiff_t(y) * stride, out + std::size_t(y) * width * 4,
                            std::size_t(width) * 4);
        }
        // Stores of transitions this frame did not reach are done with.
        for (auto it = stores.begin(); it != stores.end();)
            it = storesTouched.count(it->first) ? std::next(it) : stores.erase(it);
    }
};

FrameRenderer::FrameRenderer(std::shared_ptr<const Show> show, std::shared_ptr<PictureCache> pictures,
                             const std::atomic<bool>* abort)
    : m_impl(std::make_unique<Impl>(std::move(show), std::move(pictures)))
{
    // The flag is not owned and must outlive the renderer. Each clip reader receives the pointer
    // when it is made, so it is set here, before the first frame.
    m_impl->abort = abort;
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::render(std::int64_t frame, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    m_impl->render(frame, pixels, stride);
}

} // namespace vantel::engine
