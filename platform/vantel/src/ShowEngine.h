#pragma once
// Internal: the show engine. An infile text becomes an immutable Show; a
// FrameRenderer composes the frame at a frame number into a caller's
// B,G,R,A buffer; RenderAhead renders frames on worker threads into a
// bounded queue. docs/RENDERER.md describes the model.
//
// Threads: parseShow and drawTitles run on the creating thread (the one that
// may call the host's title drawer); a Show is read-only afterwards and is
// shared by any number of threads. A FrameRenderer is used by one thread at a
// time (it keeps scratch layers and filter-library stores); make one per
// worker over the same Show and PictureCache.

#include "vantel/vantel.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantel::engine {

// A failure that ends the making of a node or extractor; the text names the
// cause (it becomes the last error).
class ShowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where and how a show is rendered (the show record's fields).
struct ShowSettings {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rateNumerator = 25;
    std::int32_t rateDenominator = 1;
    // Looked up in this order for relative sources: filter, animations,
    // theme folder; local paths, each ending without "/". Empty ones are
    // skipped.
    std::vector<std::string> folders;
};

// The settings of a show record; folders may be "file:" URIs or paths.
// Throws ShowError for a size or frame rate out of range.
ShowSettings settingsFromRecord(const VantelShowRecord& record);

// A filter parameter as its text, with typed reads ("%lf" rules: leading
// blanks, text after the number ignored).
struct Param {
    std::string kind; // "float", "integer", "string", "uri", "boolean", "bool", "passthrough"
    std::string value;
};
class Params {
public:
    void set(const std::string& name, Param param) { m_values[name] = std::move(param); }
    bool has(const std::string& name) const { return m_values.count(name) != 0; }
    double number(const std::string& name, double fallback) const;
    bool flag(const std::string& name, bool fallback) const; // "true"/"1" (any case) is true
    std::string text(const std::string& name, const std::string& fallback = {}) const;

private:
    std::map<std::string, Param> m_values;
};

// What a rendering file makes of a filter.
enum class EffectKind {
    Picture,    // special use 2/3: a picture with colour, rotation, shadow, Ken Burns
    Transition, // built-in transition `effect` (also "random")
    MFilter,    // a transition through a filter library
    Fade,       // special use 100
    Title,      // special use 101 and the disc side's authoring filter
    Black,      // the disc side's black frame
    Nothing,    // special uses 102, 103, the merge filter
};

struct Effect {
    EffectKind kind = EffectKind::Nothing;
    std::string id;          // the built-in id ("crossfade", "wipe", ...)
    std::string libraryPath; // MFilter: the resolved "lib<name>.so"
    Params fixed;            // the rendering file's own values
};

// A pre-drawn layer: B,G,R,A with straight alpha, width x height, rows packed.
struct Layer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool opaque = true; // every alpha is 255
    std::vector<std::uint8_t> pixels;
    // The picture's own size when the layer is a reduced copy of it (0:
    // width x height): what it is fitted by, so that rounding the copy's
    // size changes no proportions.
    double fitWidth = 0, fitHeight = 0;
};

// Credits as the host drew them: the background (null when transparent)
// and the pages (fading) or the scrolling page's strips, one frame high
// each (null: nothing drawn there).
struct CreditsLayers {
    bool fading = false;
    bool transparent = false;
    double duration = 0;
    double travel = 0; // scrolling: pixels the view moves over the duration
    std::shared_ptr<const Layer> background;
    std::vector<std::shared_ptr<const Layer>> layers;
};

// The alpha cap of transparent credits, and the tallest scrolling page, in
// screens, that is drawn.
inline constexpr int kCreditsOverlayAlpha = 120;
inline constexpr int kCreditsScreenLimit = 64;

// Fading credits: the page shown at time t of n pages over the duration and
// its alpha (P = duration / n, fades of P / 10 at both ends, envelope
// min(270 sin, maximum)); false past the last page.
bool creditsPageAt(int n, double duration, double t, int maximum, int& page, int& alpha);

// The credits at their time t into a width x height B,G,R,A frame: opaque
// unless transparent (then alpha at most kCreditsOverlayAlpha); false when
// they show nothing there.
bool composeCredits(const CreditsLayers& credits, double t, int width, int height, std::uint8_t* out);

struct Item;

// One track: its item on frames [startFrame, endFrame) of the parent time
// line.
struct Track {
    std::int32_t index = 0;
    std::int64_t startFrame = 0;
    std::int64_t endFrame = 0;
    double start = 0; // seconds, as written
    double duration = 0;
    // Placement in output pixels; all 0: the whole frame.
    double x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<Item> item;
};

struct Item {
    enum class Type { Filter, Video, Audio, Loop, Tracklist, Other };
    Type type = Type::Other;
    double duration = 0;
    // Filter
    std::string src; // as written (relative)
    Effect effect;
    Params params;
    std::shared_ptr<const Layer> title;           // Title: filled by drawTitles
    std::shared_ptr<const CreditsLayers> credits; // Title with "content" "credits": the same
    std::string skinPath;                         // Title: the resolved "skinpath" ("" for none)
    std::int32_t pictureId = -1;                  // Picture: key into the PictureCache
    // Video and Audio
    double startTime = 0;     // seconds into the source
    std::string path;         // local path of the source ("" for silence); credits: the gradient
    double fadeIn = 0;        // Audio
    double fadeOut = 0;       // Audio
    bool silent = false;      // Audio "silent"
    std::int32_t clipId = -1; // Video: key into the clip readers
    // Loop: the repeated item; Tracklist: the nested tracks, index order
    std::shared_ptr<Item> loopItem;
    std::vector<Track> tracks;
};

// A picture the show needs, decoded once by the PictureCache.
struct PictureSource {
    std::string path;            // local path; "" when the "first" URI was not local
    std::string name;            // the file name, for the placeholder
    double rotation = 0;         // radians
    double maxZoom = 1;          // largest window shrink of its tracks (1 / (1 - 2z/1.1))
    std::int64_t firstFrame = 0; // show frames of its first and last use
    std::int64_t lastFrame = 0;
};

struct Show {
    ShowSettings settings;
    bool hasVideoTracklist = false;
    std::int64_t frameCount = 0;    // of the video track list
    double duration = 0;            // video track list "duration", seconds
    double audioDuration = 0;       // audio track list "duration", seconds
    std::vector<Track> videoTracks; // index order (stable for equal indexes)
    std::vector<Track> audioTracks; // index order
    std::vector<PictureSource> pictures;
    std::vector<std::string> clips; // local paths of video items, by clipId

    double frameTime(std::int64_t frame) const
    {
        return double(frame) * settings.rateDenominator / settings.rateNumerator;
    }
};

// Parses an infile text (Latin-1 or UTF-8, as its declaration says; without
// one, UTF-8 when valid, else Latin-1) and resolves every filter's rendering
// file. Throws ShowError: text that does not parse, a rendering file that is
// missing, refused or unknown. Titles are not drawn yet.
std::shared_ptr<Show> parseShow(const std::string& infileText, const ShowSettings& settings);

// The host's title drawer (Vantel_setTitleRenderer).
struct TitleDrawer {
    VantelTitleRenderFunction function = nullptr;
    void* user = nullptr;
};
TitleDrawer installedTitleDrawer();
void installTitleDrawer(TitleDrawer drawer);

// The host's credits drawer (Vantel_setCreditsRenderer).
struct CreditsDrawer {
    VantelCreditsRenderFunction function = nullptr;
    void* user = nullptr;
};
CreditsDrawer installedCreditsDrawer();
void installCreditsDrawer(CreditsDrawer drawer);
// The credits of a title through the drawer at the size, with the local
// path of a gradient background's picture ("" for none); null (logged) when
// they cannot be drawn or are refused. Creating thread only.
std::shared_ptr<const CreditsLayers> drawCredits(const CreditsDrawer& drawer, const std::string& data,
                                                 const std::string& gradientPath, int width, int height);

// Draws every title (and credits) of the show at the show's size through
// the installed drawers, once per distinct "plugindata". Call on the
// creating thread only.
// A title that cannot be drawn stays empty (logged).
void drawTitles(Show& show);

// The decoded bytes a picture cache holds beyond the pictures on screen.
inline constexpr std::uint64_t kPictureCacheBytes = 256ull << 20;

// Decoded, prefiltered pictures, shared by the workers of one show. Thread
// safe: the first caller of a picture decodes it, others wait for it. What
// it holds stays within `budgetBytes`: past it, pictures whose first frame
// has not come yet are dropped (the one needed last first) and decoded
// again when they are needed; only the pictures on screen at the last
// frame handed out (dropBefore) and the one just decoded may take it
// further.
class PictureCache {
public:
    explicit PictureCache(std::shared_ptr<const Show> show, std::uint64_t budgetBytes = kPictureCacheBytes);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture, decoded (or its placeholder) at the scale the show needs;
    // B,G,R,A, alpha 255 (or the picture's own).
    std::shared_ptr<const Layer> get(std::int32_t pictureId);
    // Decodes ahead every picture whose first use lies before `frame`.
    void prefetchUntil(std::int64_t frame);
    // Drops pictures whose last use lies before `frame`, the frame next
    // handed out.
    void dropBefore(std::int64_t frame);
    // The decoded bytes held now.
    std::uint64_t heldBytes() const;

private:
    struct Entry;
    // Drops pictures not on screen yet, other than `keep`, until the total
    // fits. Called with m_bytesMutex held.
    void keepWithinBudget(std::size_t keep);

    std::shared_ptr<const Show> m_show;
    std::vector<std::unique_ptr<Entry>> m_entries;
    const std::int64_t m_budget;
    mutable std::mutex m_bytesMutex; // before any entry's
    std::int64_t m_held = 0;
    std::int64_t m_current = 0; // the frame of the last dropBefore
};

// The window of a picture's Ken Burns values ("startx" ... "endz") at
// progress q (0: the start values, 1: the end values) in a frame of width x
// height: width W(1 - 2z / 1.1), height width x H / W, centred at
// (W/2 - x W/2, H/2 + y H). Without values: the whole frame.
struct Window {
    double x = 0, y = 0, width = 0, height = 0;
};
Window kenBurnsWindow(const Params& params, int width, int height, double q);

class MFilterLibrary;
// Opens every filter library the show's tracks name (those that do not load
// are skipped: the renderer logs them when it meets them). While they are
// held, renderers find them open instead of loading them on their thread.
std::vector<std::shared_ptr<MFilterLibrary>> openShowLibraries(const Show& show);

// Composes frames of a show. One per thread.
class FrameRenderer {
public:
    // While `abort` (if given) is true, clips stop opening and reading.
    FrameRenderer(std::shared_ptr<const Show> show, std::shared_ptr<PictureCache> pictures,
                  const std::atomic<bool>* abort = nullptr);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The show's frame `frame` (0 .. frameCount - 1; later frames are black)
    // into width x height B,G,R,A pixels at `pixels`, rows `stride` bytes
    // apart, alpha 255.
    void render(std::int64_t frame, std::uint8_t* pixels, std::ptrdiff_t stride);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A rendered frame, reference counted so the media graph can keep it.
struct Frame {
    std::int64_t number = 0;
    std::vector<std::uint8_t> pixels; // width x height x 4, rows packed
};

// How the render-ahead workers share the cores. Idle: only the cores no
// other thread wants, so that a consumer such as an encoder is not slowed by
// them. A frame the consumer waits too long for, it renders itself; after a
// few such frames other programs are taken to hold the cores and the
// workers go on at the consumer's priority.
enum class WorkerPriority { Normal, Idle };

// Renders frames [first, frameCount) of a show ahead on worker threads into
// a bounded queue, in order.
class RenderAhead {
public:
    // `threads` 0: renderThreadCount().
    RenderAhead(std::shared_ptr<const Show> show, std::int32_t threads = 0,
                WorkerPriority priority = WorkerPriority::Normal);
    ~RenderAhead(); // stops and joins every worker
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // Starts (or restarts, dropping what was rendered) at `first`.
    void start(std::int64_t first = 0);
    // How many frames may be rendered ahead of the consumer: 0 restores the
    // default (workers + 2). A node whose consumer has not pulled yet
    // keeps it at 1.
    void setDepth(std::size_t frames);
    std::size_t defaultDepth() const;
    // With idle workers: how many frames next() rendered on the caller's
    // thread, having waited four frames' processor time (at least 10 ms).
    std::int64_t rescuedFrames() const;
    // The next frame in order, waiting while it is rendered; null after the
    // last frame or once stopped. The frame's buffer goes back to the pool
    // when the last reference to it is gone.
    std::shared_ptr<const Frame> next();
    // The next frame if it is ready, else null without waiting.
    std::shared_ptr<const Frame> tryNext();
    bool atEnd() const;
    void stop();

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

// Logs one line to stderr with the "vantel: " prefix; never throws.
void logLine(const std::string& text) noexcept;

} // namespace vantel::engine
