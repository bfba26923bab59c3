/*
 * Gives the movie kinds their common state and behaviour: XML reading and writing, copying,
 * chapters, thumbnails and the folder part of the extractor settings. A saved movie comes back in
 * two steps: its type text goes through movieTypeFromText and newMovie to get an object of the
 * right class, whose load then fills the fields. Playback longer than one pass is built by
 * makeLoopedInfile, which calls makeInfile repeatedly and lays the tracks end to end.
 */
#include "tovrin/data/Movie.h"

#include "tovrin/data/ModelValues.h"
#include "tovrin/data/MovieKinds.h"
#include "tovrin/data/Volume.h"

#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"
#include "orvo/Random.h"
#include "orvo/Singleton.h"
#include "orvo/TimeManager.h"
#include "vantel/infilexml/InfileText.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace tovrin::data {

namespace {

// The position is the type value: movieTypeToText indexes with it and movieTypeFromText returns
// it, so the order must match the kMovie constants. The closing nullptr ends the search loop.
const std::array<const char*, 5> kMovieTypes{"movie-file", "slideshow", "edited-movie", "theme", nullptr};

orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> newIdGenerator()
{
    auto generator = orvo::createObject<orvo::CMersenneTwisterRandomNumberGenerator>();
    generator->seed(static_cast<std::uint32_t>(orvo::getTimeManager()->nowMillis()));
    return generator;
}

ORVO_DEFINE_SINGLETON_ACCESSOR(orvo::CMersenneTwisterRandomNumberGenerator, getIdGenerator, &newIdGenerator)

std::int32_t drawMovieId()
{
    static std::mutex lock;
    // Drawing a number changes the shared generator's state, so movies constructed on several
    // threads must take turns.
    const std::lock_guard<std::mutex> guard(lock);
    const std::uint32_t value = getIdGenerator()->next();
    // Scales the 32-bit draw to 0 through 99998. A draw of 2147483648 gives 49999.5 and so id
    // 49999. Ids are random, not reserved, so two movies may hold the same one.
    return static_cast<std::int32_t>(std::trunc(value * (1.0 / 4294967296.0) * 99999.0));
}

std::string folderUri(const wxFileName& folder)
{
    const wxString path = folder.GetFullPath();
    if (path.empty()) {
        return "file:///c:/";
    }
    return std::string(wxutil::fileUriText(path).mb_str(wxConvISO8859_1));
}

// Moves a track by offset and trims what runs past duration, raising end to the latest finish so
// far. With offset 20, a track at 0 lasting 10 and a limit of 25, start becomes 20, the length 5
// and end 25. The shifted start must not lie past duration, or the trimmed length would be
// negative.
void shiftAndClip(vantel::infilexml::CTrack& track, double offset, double duration, double& end)
{
    const double start = track.getStart() + offset;
    if (start + track.getDuration() > duration) {
        track.setDuration(duration - start);
    }
    track.setStart(start);
    end = std::max(end, start + track.getDuration());
}

} // namespace

void CEncodable::hook(void*) {}

void CEncodable::save(wxXmlNode* node, graphics::IResourceOutputStore*)
{
    graphics::newXmlChild(node, "finished-files");
}

void CEncodable::load(wxXmlNode*, graphics::IResourceInputStore*) {}

CMovie::CMovie() : id(drawMovieId()) {}

CMovie::~CMovie() = default;

// Chapters and id are taken over as they are: the list then points at the same chapter objects,
// which clone replaces afterwards through copyChaptersTo. A thumbnail is taken only when the other
// movie has one, and the bitmap is wrapped in a new object owned by this movie.
void CMovie::copyFrom(const CMovie& other)
{
    title = other.title;
    duration = other.duration;
    menuEntry = other.menuEntry;
    minDuration = other.minDuration;
    audioDuration = other.audioDuration;
    aspectRatio = other.aspectRatio;
    width = other.width;
    height = other.height;
    id = other.id;
    if (other.thumbnail) {
        setThumbnail(*other.thumbnail);
    }
    if (other.thumbnailLarge) {
        setThumbnailLarge(*other.thumbnailLarge);
    }
    chapters = other.chapters;
}

wxString CMovie::getTypeDisplayName() const
{
    switch (getType()) {
    case kMovieFile:
        return wxutil::localizeToWxString("tovrin.CMovie.Movie", "Movie File");
    case kMovieSlideshow:
        return wxutil::localizeToWxString("tovrin.CMovie.Slideshow", "Slideshow");
    case kMovieEdited:
        return wxutil::localizeToWxString("tovrin.CMovie.EditedMovie", "Edited Movie");
    case kMovieCustom:
        return wxutil::localizeToWxString("tovrin.CMovie.Custom", "Custom Movie");
    default:
        return wxString();
    }
}

// Fills duration by laying passes of makeInfile one after another. For a pass of length 10 and a
// duration of 25, the passes start at 0, 10 and 20, and the third is trimmed to 5. A duration of
// zero or less skips the loop and gives an empty video list with one silent track of length 0.
orvo::P<vantel::infilexml::CInfile> CMovie::makeLoopedInfile(double time, double duration)
{
    using namespace vantel::infilexml;
    orvo::P<CInfile> result = newInfile();
    const orvo::P<CVideoTracklist> video = result->getVideoTracklist();
    const orvo::P<CAudioTracklist> audio = result->getAudioTracklist();
    double end = 0;
    double offset = 0;
    while (duration > 0) {
        // Each round needs fresh tracks, since shiftAndClip changes them in place and they are
        // then added to the result.
        const orvo::P<CInfile> pass = makeInfile(time);
        if (!pass) {
            break;
        }
        const double before = end;
        const orvo::P<CVideoTracklist> passVideo = pass->getVideoTracklist();
        for (int i = 0; passVideo && i < passVideo->getTrackCount(); ++i) {
            const orvo::P<CTrack> track = passVideo->getTrack(i);
            if (track->getStart() + offset <= duration) {
                shiftAndClip(*track, offset, duration, end);
                video->addTrack(track.get());
            }
        }
        const orvo::P<CAudioTracklist> passAudio = pass->getAudioTracklist();
        for (int i = 0; passAudio && i < passAudio->getTrackCount(); ++i) {
            const orvo::P<CTrack> track = passAudio->getTrack(i);
            const auto* item = orvo::dynamicCast<CAudio>(track->getItem().get());
            // Silence in a pass is dropped, so a movie with no real sound ends with an empty audio
            // list and gets one continuous silent track below rather than one piece per pass.
            if (!item || wxutil::toWxString(item->getSrc()).IsSameAs("silent", false)) {
                continue;
            }
            if (track->getStart() + offset <= duration) {
                // Only video decides where the next pass begins, so the finish of an audio track
                // is thrown away.
                double ignored = 0;
                shiftAndClip(*track, offset, duration, ignored);
                audio->addTrack(track.get());
            }
        }
        offset = end;
        // A pass that adds no video time would repeat for ever.
        if (end >= duration || end <= before) {
            break;
        }
    }
    video->setDuration(end);
    audio->setDuration(end);
    if (audio->isEmpty()) {
        // The silence spans the requested duration, even if the loop stopped early with less
        // video; std::max turns a negative request into 0.
        const orvo::P<CTrack> silence = vantel::infilexml::newTrack(0, 0, std::max(duration, 0.0));
        silence->setItem(newSilentAudio(std::max(duration, 0.0)).get());
        audio->addTrack(silence.get());
    }
    return result;
}

void CMovie::save(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    CEncodable::save(node, store);
    graphics::setXmlAttribute(node, "type", movieTypeToText(getType()));
    graphics::setXmlAttribute(node, "title", title);
    graphics::writeXmlDouble(node, "duration", duration);
    graphics::writeXmlBool(node, "menu-entry", menuEntry);
    graphics::writeXmlDouble(node, "min-duration", minDuration);
    graphics::writeXmlDouble(node, "audio-duration", audioDuration);
    graphics::writeXmlInt(node, "width", width);
    graphics::writeXmlInt(node, "height", height);
    graphics::writeXmlInt(node, "id", id);
    graphics::setXmlAttribute(node, "aspect-ratio", screenTypeToText(aspectRatio));
    if (thumbnail) {
        store->writeBitmap(node, "attachment-thumbnail", *thumbnail, wxFileName(), nullptr);
    }
    if (thumbnailLarge) {
        store->writeBitmap(node, "attachment-thumbnail-large", *thumbnailLarge, wxFileName(), nullptr);
    }
    if (!chapters.empty()) {
        wxXmlNode* list = graphics::newXmlChild(node, "chapters");
        for (const orvo::P<CChapter>& chapter : chapters) {
            chapter->save(graphics::newXmlChild(list, "chapter"), store);
        }
    }
}

void CMovie::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    graphics::readXmlDouble(node, "duration", duration);
    graphics::readXmlBool(node, "menu-entry", menuEntry);
    graphics::readXmlDouble(node, "min-duration", minDuration);
    graphics::readXmlDouble(node, "audio-duration", audioDuration);
    graphics::readXmlInt(node, "width", width);
    graphics::readXmlInt(node, "height", height);
    graphics::readXmlInt(node, "id", id);
    wxString aspect;
    if (graphics::getXmlAttribute(node, "aspect-ratio", aspect) && !aspect.empty()) {
        aspectRatio = screenTypeFromText(aspect);
    }
    wxFileName ignored;
    thumbnail = store->readImageReference(node, "attachment-thumbnail", ignored, nullptr);
    thumbnailLarge = store->readImageReference(node, "attachment-thumbnail-large", ignored, nullptr);
    graphics::getXmlAttribute(node, "title", title);
    chapters.clear();
    if (wxXmlNode* list = graphics::findXmlChild(node, "chapters")) {
        for (wxXmlNode* child = list->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "chapter") {
                continue;
            }
            orvo::P<CChapter> chapter = newChapter();
            chapter->load(child, store);
            chapters.push_back(chapter);
        }
    }
}

std::int64_t CMovie::getUniqueId() const
{
    // The object's address serves as the key, so it is unique only among movies alive at the same
    // time and means nothing in a later run. It is unrelated to id, which is saved.
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(this));
}

// The settings receive bare pointers into this movie's three URI members, so they are valid only
// while the movie lives and until the next call here changes those strings.
void CMovie::fillExtractorFolders(SExtractorSettings* settings)
{
    // Wipes the whole structure, so this call has to come before finishSettings or anything else
    // that fills a field.
    std::memset(settings, 0, sizeof(*settings));
    const orvo::P<CPathManager>& paths = getPathManager();
    firstFolderURI = folderUri(paths->getFirstFolder());
    secondFolderURI = folderUri(paths->getSecondFolder());
    themeFolderURI = folderUri(paths->getThemeFolder());
    settings->filterFolder = firstFolderURI.c_str();
    settings->animationFolder = secondFolderURI.c_str();
    settings->themeFolder = themeFolderURI.c_str();
}

void CMovie::setThumbnail(const wxBitmap& bitmap)
{
    thumbnail = std::make_unique<wxBitmap>(bitmap);
}

void CMovie::setThumbnailLarge(const wxBitmap& bitmap)
{
    thumbnailLarge = std::make_unique<wxBitmap>(bitmap);
}

wxString CMovie::makeDefaultId() const
{
    return wxString::Format("movie%d", id);
}

orvo::P<CChapter> CMovie::getChapter(std::int32_t index) const
{
    if (index < 0 || index >= getChapterCount()) {
        return orvo::P<CChapter>();
    }
    return chapters[static_cast<std::size_t>(index)];
}

void CMovie::addChapter(CChapter* chapter)
{
    chapters.emplace_back(chapter);
}

// Gives the other movie its own chapter objects in place of the list it had. The target must be
// another movie, since its list is emptied before this one is walked.
void CMovie::copyChaptersTo(CMovie& other) const
{
    other.chapters.clear();
    for (const orvo::P<CChapter>& chapter : chapters) {
        other.chapters.push_back(chapter->clone());
    }
}

wxString movieTypeToText(std::int32_t type)
{
    // The custom type has a text but no row in kMovieTypes, so it must be dealt with before the
    // table is used.
    if (type == kMovieCustom) {
        return "custom";
    }
    if (type < 0 || type > kMovieTheme) {
        throw orvo::CException(u"Unknown Movie type", orvo::String(orvo::null));
    }
    return kMovieTypes[static_cast<std::size_t>(type)];
}

std::int32_t movieTypeFromText(const wxString& text)
{
    // Compares without regard to case, so "SlideShow" gives index 1. Text that matches no row
    // throws, so callers do not get an invalid type back.
    for (std::size_t type = 0; kMovieTypes[type]; ++type) {
        if (text.IsSameAs(kMovieTypes[type], false)) {
            return static_cast<std::int32_t>(type);
        }
    }
    throw orvo::CException(u"Unknown Movie type", orvo::String(orvo::null));
}

orvo::P<CMovie> newMovie(std::int32_t type)
{
    switch (type) {
    case kMovieFile:
        return newMovieFile();
    case kMovieSlideshow:
        return newSlideshow();
    case kMovieEdited:
        return newEditedMovie();
    case kMovieTheme:
        return newMovieTheme();
    default:
        return orvo::P<CMovie>();
    }
}

orvo::P<vantel::infilexml::CTrack> newTrack(std::int32_t index, std::int32_t start, double duration)
{
    return vantel::infilexml::newTrack(index, static_cast<double>(start), duration);
}

orvo::P<vantel::infilexml::CAudio> newAudio(std::int32_t start, double duration, const orvo::String& src)
{
    return vantel::infilexml::newAudio(static_cast<double>(start), duration, src);
}

orvo::P<vantel::infilexml::CVideo> newVideo(std::int32_t start, double duration, const orvo::String& infileId)
{
    return vantel::infilexml::CVideo::create(static_cast<double>(start), duration, infileId);
}

std::string infileText(const vantel::infilexml::CInfile& infile)
{
    return vantel::infilexml::printTiXmlElementBytes(infile, "infile");
}

} // namespace tovrin::data
