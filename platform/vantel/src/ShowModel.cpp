// The infile text read into a Show: tracks on the frame grid, filters with
// their rendering files resolved, the pictures and clips the show needs.
#include "LocalPath.h"
#include "ShowEngine.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace vantel::engine {

namespace fs = std::filesystem;

namespace {

// Held just around the write in logLine, so lines logged by different threads do not mix.
std::mutex g_logMutex;
// Guards both drawers below. The getters copy a drawer out under it, so the lock is not held while
// a host's function runs.
std::mutex g_drawerMutex;
TitleDrawer g_drawer;
CreditsDrawer g_creditsDrawer;

// Leaves `value` as it was when the text is null or holds no number, so callers put their fallback
// there first. "%lf" also reads "inf" and "nan", so a true result does not mean a finite number.
bool readNumber(const char* text, double& value)
{
    if (!text)
        return false;
    double v = 0;
    if (std::sscanf(text, "%lf", &v) != 1)
        return false;
    value = v;
    return true;
}

// The fallback covers a missing attribute as well as one that is not a number. Infinities pass
// through here; times are checked for them later, in toFrame.
double attributeNumber(const TiXmlElement& element, const char* name, double fallback)
{
    double value = fallback;
    readNumber(element.Attribute(name), value);
    return value;
}

std::string attributeText(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text ? text : "";
}

std::string lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A relative "src" that stays inside its folder: no root, no "..", no
// backslash, no empty part.
bool isSafeRelative(const std::string& src)
{
    // A NUL inside the name would cut it short at c_str(), so that the name checked and the file
    // opened would differ.
    if (src.empty() || src.front() == '/' || src.find('\\') != std::string::npos ||
        src.find('\0') != std::string::npos)
        return false;
    std::size_t begin = 0;
    // `<=` lets the loop see the empty part after a trailing "/": for "a/" the second round starts
    // at 2, the size, finds an empty part and refuses the name. For "a/b" begin ends at 4, past
    // the size of 3.
    while (begin <= src.size()) {
        const std::size_t end = std::min(src.find('/', begin), src.size());
        const std::string part = src.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..")
            return false;
        begin = end + 1;
    }
    return true;
}

// stat follows symbolic links, so a link to a regular file counts. Where the link leads is checked
// separately by liesInside.
bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// `path` after symbolic links lies inside `folder` (also resolved).
bool liesInside(const std::string& path, const std::string& folder)
{
    // canonical resolves links and fails for a path that does not exist; such a path counts as
    // outside.
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error)
        return false;
    const fs::path base = fs::canonical(folder, error);
    if (error)
        return false;
    // Compares whole path components rather than characters: "/a/bc" is not inside "/a/b",
    // although the text begins the same way. The folder itself counts as inside.
    auto b = base.begin();
    auto r = real.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == real.end() || *r != *b)
            return false;
    return true;
}

// The folder of this library: its "lib" folder, where filter libraries may
// lie as well.
std::string libraryFolder()
{
    // dladdr maps the address of this very function to the file it was loaded from. On failure the
    // result is empty, which readRenderingFile skips.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return fs::path(info.dli_fname).parent_path().string();
}

// With no "/" among the allowed characters, "lib" + name + ".so" names a file directly in the
// folder it is looked for in. Single dots inside a name are allowed, as in "a.b".
bool isPlainLibraryName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name == "." || name.find("..") != std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// The ids that make an effect a Transition, compared exactly, case included. The set is built
// once, at the first call.
const std::set<std::string>& transitionIds()
{
    static const std::set<std::string> ids = {"random",  "crossfade", "fadeblack", "wipe",  "slide",
                                              "push",    "zoom",      "iris",      "clock", "blinds",
                                              "checker", "barn",      "dissolve"};
    return ids;
}

// Reads both track lists of one show. readTracklist, readTrack and readItem call each other down
// the nesting, while pictures and clips are appended to the Show; their ids are positions in those
// vectors, so entries must not be reordered or removed afterwards.
class Parser {
public:
    explicit Parser(Show& show) : m_show(show) {}

    // `offset` is the show frame at which this list begins. The tracks keep frames relative to
    // their own list; the offset is passed down to give pictures their first and last use in show
    // frames.
    void readTracklist(const TiXmlElement& list, std::vector<Track>& tracks, std::int64_t offset)
    {
        for (const TiXmlElement* e = list.FirstChildElement("track"); e; e = e->NextSiblingElement("track"))
            tracks.push_back(readTrack(*e, offset));
        // The sort must be stable: tracks with equal indexes, including those without one (read as
        // 0), stay in the order of the text.
        std::stable_sort(tracks.begin(), tracks.end(),
                         [](const Track& a, const Track& b) { return a.index < b.index; });
    }

private:
    std::int64_t toFrame(double seconds) const
    {
        // Rounds to the nearest frame: 2 s at 30000/1001 is 59.94, so frame 60. The checks come
        // before llround because its result is unspecified for values it cannot represent; the
        // bound also leaves ample room to add up the offsets of nested lists.
        const double frames = seconds * m_show.settings.rateNumerator / m_show.settings.rateDenominator;
        if (!std::isfinite(frames))
            throw ShowError("a time of the show is not a number");
        if (std::fabs(frames) > 1e9)
            throw ShowError("a time of the show is out of range");
        return std::llround(frames);
    }

    Track readTrack(const TiXmlElement& element, std::int64_t offset)
    {
        Track track;
        track.duration = attributeNumber(element, "duration", 0);
        track.start = attributeNumber(element, "start", 0);
        // Clamped while still a double, since converting a double outside the range of int32 is
        // undefined.
        track.index =
            std::int32_t(std::clamp(attributeNumber(element, "index", 0), -2147483648.0, 2147483647.0));
        track.startFrame = toFrame(track.start);
        // The end is rounded from start + duration, not added up from two rounded values, so
        // tracks that meet in seconds meet on one frame. At 25 fps, start 0.5 and duration 0.5
        // give frames 13 to 25; rounding each alone would give 26. A negative duration makes an
        // empty track.
        track.endFrame = std::max(track.startFrame, toFrame(track.start + track.duration));
        double x = attributeNumber(element, "x", 0), y = attributeNumber(element, "y", 0);
        double w = attributeNumber(element, "width", 0), h = attributeNumber(element, "height", 0);
        // Without a usable width and height the placement stays all 0, which means the whole
        // frame.
        if (w > 0.001 && h > 0.001) {
            // Four values of at most 1 are fractions of the frame: width 0.5 in a 720 pixel wide
            // show becomes 360. One value above 1 makes all four pixels.
            if (x <= 1 && y <= 1 && w <= 1 && h <= 1) {
                x *= m_show.settings.width;
                w *= m_show.settings.width;
                y *= m_show.settings.height;
                h *= m_show.settings.height;
            }
            // A negative position moves to the edge; the size is not reduced by what was cut off.
            track.x = std::max(0.0, x);
            track.y = std::max(0.0, y);
            track.width = w;
            track.height = h;
        }
        // The first child element is the track's item and later ones are not read. A track without
        // one keeps a null item, which users of the tracks must expect.
        const TiXmlElement* child = element.FirstChildElement();
        if (child)
            track.item = readItem(*child, offset + track.startFrame, offset + track.endFrame, track.duration);
        return track;
    }

    // `first` and `last` are the item's frames in the show, `last` exclusive. They matter to the
    // pictures found below it.
    std::shared_ptr<Item> readItem(const TiXmlElement& element, std::int64_t first, std::int64_t last,
                                   double span)
    {
        // Limits the recursion through loops and nested track lists, and with it the stack used
        // here and in drawTitlesIn; the 65th level is refused. A throw leaves the count raised,
        // which is harmless because it ends the whole parse.
        if (++m_depth > 64)
            throw ShowError("the show nests too deeply");
        auto item = std::make_shared<Item>();
        const std::string name = element.ValueStr();
        item->duration = attributeNumber(element, "duration", 0);
        if (name == "filter") {
            item->type = Item::Type::Filter;
            readFilter(element, *item, first, last, span);
        } else if (name == "video") {
            item->type = Item::Type::Video;
            item->startTime = attributeNumber(element, "starttime", 0);
            std::string reason;
            item->path = vantel::plugin::localPathOf(attributeText(element, "src"), reason);
            // Taken before the push, so it is the index of the new entry. Two items with the same
            // source get two ids.
            item->clipId = std::int32_t(m_show.clips.size());
            m_show.clips.push_back(item->path);
        } else if (name == "audio") {
            item->type = Item::Type::Audio;
            item->startTime = attributeNumber(element, "starttime", 0);
            item->fadeIn = attributeNumber(element, "fade-in", 0);
            item->fadeOut = attributeNumber(element, "fade-out", 0);
            const std::string src = attributeText(element, "src");
            item->silent = src == "silent";
            if (!item->silent) {
                std::string reason;
                item->path = vantel::plugin::localPathOf(src, reason);
            }
        } else if (name == "loop") {
            item->type = Item::Type::Loop;
            // The child gets the frames of the whole loop, not of one round, so a picture in it
            // counts as needed until the loop ends.
            if (const TiXmlElement* child = element.FirstChildElement())
                item->loopItem = readItem(*child, first, last, span);
        } else if (name == "videotracklist") {
            item->type = Item::Type::Tracklist;
            // Nested tracks count their frames from the start of this item, so its show frame
            // becomes their offset.
            readTracklist(element, item->tracks, first);
        } else if (name == "theme") {
            // Accepted so that the show still parses; nothing inside it is read.
            item->type = Item::Type::Other;
        } else {
            throw ShowError("unknown track item type \"" + name + "\"");
        }
        --m_depth;
        return item;
    }

    void readFilter(const TiXmlElement& element, Item& item, std::int64_t first, std::int64_t last,
                    double span)
    {
        item.src = attributeText(element, "src");
        // Each child element is a parameter whose kind is the element's own name. When a name
        // occurs twice, the later value replaces the earlier one.
        for (const TiXmlElement* p = element.FirstChildElement(); p; p = p->NextSiblingElement()) {
            Param param;
            param.kind = p->ValueStr();
            // A passthrough carries its value as element text, the other kinds in the "value"
            // attribute. GetText gives null for an empty element.
            if (param.kind == "passthrough")
                param.value = p->GetText() ? p->GetText() : "";
            else
                param.value = attributeText(*p, "value");
            item.params.set(attributeText(*p, "name"), std::move(param));
        }
        item.effect = resolveEffect(item.src);
        if (item.effect.kind == EffectKind::Picture) {
            PictureSource picture;
            std::string reason;
            const std::string uri = item.params.text("first");
            picture.path = vantel::plugin::localPathOf(uri, reason);
            // Without a local path the last part of the URI serves as the name, so the placeholder
            // can still say which picture it stands for.
            picture.name = fs::path(picture.path.empty() ? uri : picture.path).filename().string();
            picture.rotation = item.params.number("rotation", 0);
            // The tighter end of the movement sets the scale to decode at. A z of 0.275 leaves 1 -
            // 0.55 / 1.1 = 0.5 of the frame, so maxZoom is 2; from 0.5 on it stays at 11.
            const double z = std::max(item.params.number("startz", 0), item.params.number("endz", 0));
            const double shrink = 1 - 2 * std::clamp(z, 0.0, 0.5) / 1.1;
            picture.maxZoom = 1 / std::max(shrink, 0.05);
            picture.firstFrame = first;
            // Turns the exclusive end into the last frame used. The max keeps an empty track from
            // ending before it begins.
            picture.lastFrame = std::max(first, last - 1);
            item.pictureId = std::int32_t(m_show.pictures.size());
            m_show.pictures.push_back(picture);
        } else if (item.effect.kind == EffectKind::Title) {
            // Credits are Title effects too: their gradient's path goes into item.path, where
            // drawTitlesIn picks it up.
            item.skinPath = resolveSkinPath(item.params.text("skinpath"));
            if (item.params.has("gradient")) {
                std::string reason;
                item.path = vantel::plugin::localPathOf(item.params.text("gradient"), reason);
            }
        }
        (void)span;
    }

    // A menu page's skin package (a file, or a folder of them): a local path
    // or file URI, or a relative path inside one of the record's folders.
    // What cannot be used is dropped with a log line: the page is drawn with
    // the skins it carries.
    std::string resolveSkinPath(const std::string& text) const
    {
        if (text.empty())
            return {};
        std::string reason;
        if (isSafeRelative(text)) {
            // The first folder that holds the path wins. One reached through a link that leads out
            // of its folder is passed over and the next is tried, while resolveEffect throws in
            // that case.
            for (const std::string& f : m_show.settings.folders) {
                const std::string candidate = f + "/" + text;
                std::error_code error;
                if (!f.empty() && fs::exists(candidate, error) && liesInside(candidate, f))
                    return fs::canonical(candidate, error).string();
            }
        } else if (const std::string path = vantel::plugin::localPathOf(text, reason);
                   !path.empty() && path.front() == '/') {
            // Absolute paths may name a file or a folder; devices, sockets and the like are
            // dropped.
            std::error_code error;
            const fs::file_status status = fs::status(path, error);
            if (!error && (fs::is_regular_file(status) || fs::is_directory(status)))
                return path;
        }
        logLine("the skin path \"" + text + "\" of a menu page is not there; its own skins are used");
        return {};
    }

    // Finds the rendering file of a "src" and keeps the result, so filters sharing a "src" have it
    // read once and each get their own copy. Failures are not kept, as they throw and end the
    // parse.
    Effect resolveEffect(const std::string& src)
    {
        auto cached = m_effects.find(src);
        if (cached != m_effects.end())
            return cached->second;
        if (!isSafeRelative(src))
            throw ShowError("the rendering file \"" + src + "\" is not a plain relative path");
        std::string path;
        std::string folder;
        for (const std::string& f : m_show.settings.folders) {
            if (f.empty())
                continue;
            const std::string candidate = f + "/" + src;
            if (isRegularFile(candidate)) {
                // A file in an earlier folder that leads outside ends the search with an error; a
                // file of the same name in a later folder does not stand in for it.
                if (!liesInside(candidate, f))
                    throw ShowError("the rendering file \"" + src + "\" leaves its folder");
                path = candidate;
                folder = fs::path(candidate).parent_path().string();
                break;
            }
        }
        if (path.empty())
            throw ShowError("the rendering file \"" + src + "\" was not found");
        Effect effect;
        const std::string file = fs::path(path).filename().string();
        // "lib.so" itself has 6 characters, so more than 6 means there is a name between "lib" and
        // ".so". Such a "src" is the filter library itself and needs no rendering file, hence has
        // no fixed values.
        if (file.size() > 6 && file.compare(0, 3, "lib") == 0 &&
            file.compare(file.size() - 3, 3, ".so") == 0) {
            effect.kind = EffectKind::MFilter;
            effect.id = "mfilter";
            effect.libraryPath = path;
        } else {
            effect = readRenderingFile(path, folder);
        }
        m_effects.emplace(src, effect);
        return effect;
    }

    static Effect readRenderingFile(const std::string& path, const std::string& folder)
    {
        TiXmlDocument document;
        if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UTF8))
            throw ShowError("the rendering file \"" + path + "\" does not parse: " + document.ErrorDesc());
        const TiXmlElement* root = document.RootElement();
        if (!root || root->ValueStr() != "rendering")
            throw ShowError("the rendering file \"" + path + "\" has no \"rendering\" root");
        Effect effect;
        // Read before the kind is known, so libraries and built-in effects both get their fixed
        // values. The kind "string" does no harm to numbers, as the typed reads of Params look at
        // the text alone.
        for (const TiXmlElement* v = root->FirstChildElement("value"); v; v = v->NextSiblingElement("value"))
            effect.fixed.set(attributeText(*v, "name"), Param{"string", attributeText(*v, "value")});
        // An "mfilter" element takes precedence: an "effect" beside it is not looked at.
        if (const TiXmlElement* m = root->FirstChildElement("mfilter")) {
            const std::string name = attributeText(*m, "library");
            if (!isPlainLibraryName(name))
                throw ShowError("the rendering file \"" + path +
                                "\" names a library that is not a plain name");
            const std::string file = "lib" + name + ".so";
            // The rendering file's own folder comes first, so a library lying next to it wins over
            // one of the same name in the library folder.
            for (const std::string& base : {folder, libraryFolder()}) {
                if (!base.empty() && isRegularFile(base + "/" + file)) {
                    effect.libraryPath = base + "/" + file;
                    break;
                }
            }
            // A library that is not there falls back to a crossfade when it
            // is used; the show itself is fine.
            effect.kind = EffectKind::MFilter;
            effect.id = "mfilter";
            if (effect.libraryPath.empty())
                logLine("the filter library \"" + file + "\" of \"" + path + "\" was not found");
            return effect;
        }
        const TiXmlElement* e = root->FirstChildElement("effect");
        // A file without an "effect" element has the empty id, which matches no branch below and
        // is refused as unknown.
        const std::string id = e ? attributeText(*e, "id") : "";
        effect.id = id;
        if (id == "picture")
            effect.kind = EffectKind::Picture;
        else if (transitionIds().count(id))
            effect.kind = EffectKind::Transition;
        else if (id == "fade")
            effect.kind = EffectKind::Fade;
        else if (id == "title")
            effect.kind = EffectKind::Title;
        else if (id == "black")
            effect.kind = EffectKind::Black;
        else if (id == "overlay" || id == "none")
            effect.kind = EffectKind::Nothing;
        else
            throw ShowError("the rendering file \"" + path + "\" names the unknown effect \"" + id + "\"");
        return effect;
    }

    Show& m_show;
    // Resolved effects by "src", shared by the video and audio lists.
    std::map<std::string, Effect> m_effects;
    int m_depth = 0;
};

} // namespace

double Params::number(const std::string& name, double fallback) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return fallback;
    double value = fallback;
    readNumber(it->second.value.c_str(), value);
    // "inf" and "nan" are numbers to "%lf"; they give the fallback here, so callers can calculate
    // with the result without checking it.
    return std::isfinite(value) ? value : fallback;
}

bool Params::flag(const std::string& name, bool fallback) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return fallback;
    // The fallback is for a missing parameter. One that is there with other text, even empty, is
    // false.
    const std::string v = lower(it->second.value);
    return v == "true" || v == "1";
}

std::string Params::text(const std::string& name, const std::string& fallback) const
{
    // A parameter that is there but empty gives "", not the fallback.
    auto it = m_values.find(name);
    return it == m_values.end() ? fallback : it->second.value;
}

ShowSettings settingsFromRecord(const VantelShowRecord& record)
{
    ShowSettings settings;
    // Pictures are RGB: any size serves (the dialogs' previews are 400 x 225);
    // encoders that need even sizes check their own.
    if (record.width < 16 || record.height < 16 || record.width > 8192 || record.height > 8192)
        throw ShowError("the show's size " + std::to_string(record.width) + " x " +
                        std::to_string(record.height) + " is not a size from 16 to 8192");
    // Both parts are checked for being positive before the division, and the division is done in
    // double so that 30000/1001 is not cut to 29.
    if (record.frameRateNumerator <= 0 || record.frameRateDenominator <= 0 ||
        double(record.frameRateNumerator) / record.frameRateDenominator > 240)
        throw ShowError("the show's frame rate is out of range");
    settings.width = record.width;
    settings.height = record.height;
    settings.rateNumerator = record.frameRateNumerator;
    settings.rateDenominator = record.frameRateDenominator;
    // The order is the search order of resolveEffect and resolveSkinPath. A folder that is not
    // given is still added as an empty entry, which both skip.
    for (const char* folder : {record.filterFolder, record.animationFolder, record.themeFolder}) {
        std::string reason;
        std::string path = folder && *folder ? vantel::plugin::localPathOf(folder, reason) : std::string();
        // Trailing slashes go because lookups add their own "/"; the root folder "/" keeps its
        // one.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        settings.folders.push_back(path);
    }
    return settings;
}

std::shared_ptr<Show> parseShow(const std::string& infileText, const ShowSettings& settings)
{
    auto show = std::make_shared<Show>();
    show->settings = settings;
    TiXmlDocument document;
    // The bytes as they come: "src" and "uri" are UTF-8 in a Latin-1 text
    // too, and every other text the renderer reads is ASCII.
    document.Parse(infileText.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error())
        throw ShowError(std::string("the show does not parse: ") + document.ErrorDesc() + " (row " +
                        std::to_string(document.ErrorRow()) + ")");
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "infile")
        throw ShowError("the show has no \"infile\" root");
    // One parser for both lists, so the effect cache and the picture and clip ids run on from the
    // video into the audio list.
    Parser parser(*show);
    if (const TiXmlElement* video = root->FirstChildElement("videotracklist")) {
        show->hasVideoTracklist = true;
        // With 0.0 as the first argument, max also turns a "nan" into 0, because the comparison
        // with it is false. An infinite duration gets through and is refused below.
        show->duration = std::max(0.0, attributeNumber(*video, "duration", 0));
        const double frames = show->duration * settings.rateNumerator / settings.rateDenominator;
        if (!std::isfinite(frames) || frames > 1e8)
            throw ShowError("the show's duration is out of range");
        // The length comes from the list's own "duration", not from where its last track ends.
        show->frameCount = std::llround(frames);
        parser.readTracklist(*video, show->videoTracks, 0);
    }
    if (const TiXmlElement* audio = root->FirstChildElement("audiotracklist")) {
        show->audioDuration = std::max(0.0, attributeNumber(*audio, "duration", 0));
        // Audio tracks are placed on the video's frame grid too, through the same toFrame.
        parser.readTracklist(*audio, show->audioTracks, 0);
    }
    return show;
}

TitleDrawer installedTitleDrawer()
{
    std::lock_guard<std::mutex> lock(g_drawerMutex);
    return g_drawer;
}

void installTitleDrawer(TitleDrawer drawer)
{
    std::lock_guard<std::mutex> lock(g_drawerMutex);
    g_drawer = drawer;
}

CreditsDrawer installedCreditsDrawer()
{
    std::lock_guard<std::mutex> lock(g_drawerMutex);
    return g_creditsDrawer;
}

void installCreditsDrawer(CreditsDrawer drawer)
{
    std::lock_guard<std::mutex> lock(g_drawerMutex);
    g_creditsDrawer = drawer;
}

namespace {

// What one drawTitles run has drawn so far, by key. A null entry marks a failure, so a title used
// on several tracks is tried and logged once.
struct Drawn {
    std::map<std::string, std::shared_ptr<const Layer>> titles;
    std::map<std::string, std::shared_ptr<const CreditsLayers>> credits;
};

// Fills in the titles and credits of the tracks and of nested track lists. `done` is handed down
// the recursion, so equal titles at different depths share one layer.
void drawTitlesIn(std::vector<Track>& tracks, const TitleDrawer& drawer, const CreditsDrawer& creditsDrawer,
                  const ShowSettings& settings, Drawn& done)
{
    auto& drawn = done.titles;
    for (Track& track : tracks) {
        if (!track.item)
            continue;
        Item* item = track.item.get();
        if (item->type == Item::Type::Tracklist)
            drawTitlesIn(item->tracks, drawer, creditsDrawer, settings, done);
        // A loop directly around a title is replaced by that title, which then receives the layer.
        // Other loops and the track lists handled above leave at the next check.
        if (item->type == Item::Type::Loop && item->loopItem && item->loopItem->type == Item::Type::Filter &&
            item->loopItem->effect.kind == EffectKind::Title)
            item = item->loopItem.get();
        if (item->type != Item::Type::Filter || item->effect.kind != EffectKind::Title)
            continue;
        const std::string data = item->params.text("plugindata");
        if (item->params.text("content") == "credits") {
            // The NUL keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would be the
            // same key. The parts come from NUL-terminated texts and hold none themselves.
            const std::string key = data + '\0' + item->path;
            const auto known = done.credits.find(key);
            // The assignment stores the result and yields it as well. Null is stored too, so
            // refused credits are not drawn a second time.
            item->credits = known != done.credits.end()
                                ? known->second
                                : (done.credits[key] = drawCredits(creditsDrawer, data, item->path,
                                                                   settings.width, settings.height));
            continue;
        }
        const bool noAlpha = item->params.flag("noalpha", false);
        // noalpha belongs to the key because it changes the pixels below: the same data with and
        // without it needs two layers.
        const std::string key = data + '\0' + item->skinPath + (noAlpha ? "\1" : "\0");
        auto known = drawn.find(key);
        if (known != drawn.end()) {
            item->title = known->second;
            continue;
        }
        if (!drawer.function) {
            logLine("no title drawer is installed: a title is left out");
            drawn[key] = nullptr;
            continue;
        }
        auto layer = std::make_shared<Layer>();
        layer->width = settings.width;
        layer->height = settings.height;
        // Zeros are fully transparent pixels, so what the drawer does not touch stays clear.
        layer->pixels.assign(std::size_t(settings.width) * settings.height * 4, 0);
        // A result other than 1 is a failure, and the layer is then thrown away even if it was
        // partly drawn. The last argument is the row stride in bytes, as rows are packed.
        if (drawer.function(drawer.user, data.c_str(), data.size(),
                            item->skinPath.empty() ? nullptr : item->skinPath.c_str(), layer->width,
                            layer->height, layer->pixels.data(), layer->width * 4) != 1) {
            logLine("a title could not be drawn and is left out");
            drawn[key] = nullptr;
            continue;
        }
        // Without noalpha the layer is marked as having alpha, even if the drawer happened to fill
        // it completely; the pixels are not scanned.
        layer->opaque = noAlpha;
        if (noAlpha) {
            // The bottom page of a menu: composed over black once, opaque.
            for (std::size_t i = 0; i < layer->pixels.size(); i += 4) {
                // Read before the alpha is overwritten below. The division rounds to nearest: a
                // colour of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                const int a = layer->pixels[i + 3];
                for (int c = 0; c < 3; ++c)
                    layer->pixels[i + c] = std::uint8_t((layer->pixels[i + c] * a + 127) / 255);
                layer->pixels[i + 3] = 255;
            }
        }
        item->title = layer;
        drawn[key] = layer;
    }
}

} // namespace

void drawTitles(Show& show)
{
    // The drawers are copied once for the run, so installing another one meanwhile has no effect
    // on it. Only the video tracks are walked.
    Drawn drawn;
    drawTitlesIn(show.videoTracks, installedTitleDrawer(), installedCreditsDrawer(), show.settings, drawn);
}

void logLine(const std::string& text) noexcept
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fprintf(stderr, "vantel: %s\n", text.c_str());
}

} // namespace vantel::engine
