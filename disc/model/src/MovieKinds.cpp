/*
 * Implements two movie kinds, one for a single film file and one for an animated theme that shows
 * other movies, and turns each into an infile for the extractor. getExtractorSettings works in a
 * fixed order: fillExtractorFolders clears the settings, makeInfile builds the tree, and
 * finishSettings stores its text in a string the settings point into. Each kind's save and load
 * handle their own fields after the base class has dealt with the common ones.
 */
#include "tovrin/data/MovieKinds.h"

#include "tovrin/data/ModelLog.h"
#include "tovrin/data/ModelValues.h"
#include "tovrin/data/Volume.h"

#include "graphics/XmlValues.h"
#include "vantel/infilexml/InfileText.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <tinyxml.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tovrin::data {

namespace {

using namespace vantel::infilexml;

const char* const kBasePath = "C:\\";

orvo::String fileUri(const wxFileName& file)
{
    return wxutil::fromWxString(wxutil::fileUriText(file.GetFullPath()));
}

// An infile "movie0"/"audio0" of the duration with one track in each list.
orvo::P<CInfile> newSingleTrackInfile(double duration, CTrackItem* video, CTrackItem* audio)
{
    orvo::P<CInfile> infile = newInfile();
    infile->getVideoTracklist()->setId("movie0");
    infile->getVideoTracklist()->setDuration(duration);
    infile->getAudioTracklist()->setId("audio0");
    infile->getAudioTracklist()->setDuration(duration);
    const orvo::P<CTrack> videoTrack = vantel::infilexml::newTrack(0, 0, duration);
    videoTrack->setItem(video);
    infile->getVideoTracklist()->addTrack(videoTrack.get());
    const orvo::P<CTrack> audioTrack = vantel::infilexml::newTrack(0, 0, duration);
    audioTrack->setItem(audio);
    infile->getAudioTracklist()->addTrack(audioTrack.get());
    return infile;
}

// The settings keep a bare pointer to text, so the string must outlive them and stay unchanged
// while they are in use. A null infile gives an empty text rather than a null pointer.
void finishSettings(SExtractorSettings* settings, std::int32_t width, std::int32_t height,
                    const orvo::P<CInfile>& infile, std::string& text)
{
    settings->width = width;
    settings->frameRateNumerator = 25;
    settings->frameRateDenominator = 1;
    settings->height = height;
    text = infile ? infileText(*infile) : std::string();
    settings->infile = text.c_str();
    settings->baseUri = kBasePath;
}

// The theme file of src inside the folder, or an empty path (with the
// reason logged) when src leaves it or names no regular file.
std::filesystem::path resolveThemeFile(const wxFileName& folder, const wxString& src)
{
    namespace fs = std::filesystem;
    const wxString folderText = folder.GetFullPath();
    if (folderText.empty() || src.empty()) {
        return fs::path();
    }
    wxString relative = src;
    relative.Replace("\\", "/");
    const fs::path relativePath(relative.utf8_string());
    // Joining an absolute path to base would discard base, so such a src is refused first. The
    // colon test also catches a drive prefix like "c:a.xml" where the path library does not see a
    // root name.
    if (relativePath.is_absolute() || relativePath.has_root_name() || relative.StartsWith("/") ||
        (relative.length() > 1 && relative[1] == ':')) {
        logModelWarning("theme file outside the themes folder: " + src);
        return fs::path();
    }
    std::error_code error;
    const fs::path base = fs::canonical(fs::path(folderText.utf8_string()), error);
    if (error) {
        return fs::path();
    }
    // canonical follows links and resolves "..", so the comparison below works on real locations;
    // it reports an error when the file does not exist.
    const fs::path file = fs::canonical(base / relativePath, error);
    if (error) {
        return fs::path();
    }
    const fs::path inside = file.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..") {
        logModelWarning("theme file outside the themes folder: " + src);
        return fs::path();
    }
    // A src of "." resolves to the folder itself and passes the test above, so the kind of file
    // still has to be checked.
    if (!fs::is_regular_file(file, error)) {
        return fs::path();
    }
    return file;
}

} // namespace

void CMovieFile::save(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    CMovie::save(node, store);
    graphics::writeXmlFileName(node, "filename", fileName);
}

void CMovieFile::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    CMovie::load(node, store);
    graphics::readXmlFileName(node, "filename", fileName);
}

void CMovieFile::copyFrom(const CMovie& other)
{
    CMovie::copyFrom(other);
    if (const auto* file = dynamic_cast<const CMovieFile*>(&other)) {
        fileName = file->fileName;
    }
}

orvo::P<CMovie> CMovieFile::newInstance() const
{
    return newMovieFile();
}

orvo::P<CMovie> CMovieFile::clone() const
{
    orvo::P<CMovie> copy = newInstance();
    copy->copyFrom(*this);
    // Must follow copyFrom, which makes both movies share their chapters; in the other order it
    // would overwrite the cloned list again.
    copyChaptersTo(*copy);
    return copy;
}

// The whole film is one video track, so the time argument plays no part. An audioDuration of 0 or
// less stands for a film without sound, which gets silence as long as the picture.
orvo::P<CInfile> CMovieFile::makeInfile(double)
{
    const orvo::String src = fileUri(fileName);
    const orvo::P<CVideo> video = orvo::createObject<CVideo>(0.0, duration, src);
    orvo::P<CTrackItem> audio;
    if (audioDuration > 0) {
        audio = orvo::createObject<CAudio>(0.0, audioDuration, src);
    } else {
        audio = newSilentAudio(duration);
    }
    return newSingleTrackInfile(duration, video.get(), audio.get());
}

SExtractorSettings* CMovieFile::getExtractorSettings(SExtractorSettings* settings, double time,
                                                     std::int32_t w, std::int32_t)
{
    fillExtractorFolders(settings);
    // An unknown frame size gives the aspect factor's height.
    const double factor =
        width > 0 && height > 0 ? static_cast<double>(height) / width : getAspectFactor(aspectRatio);
    // Height follows w so that the picture keeps its shape: a 720 by 576 film at w 360 gives 360 /
    // 1.25 = 288. Fractions are cut off, and the caller's height is ignored.
    const double frameHeight =
        width > 0 && height > 0 ? w / (static_cast<double>(width) / static_cast<double>(height)) : w * factor;
    finishSettings(settings, w, static_cast<std::int32_t>(std::trunc(frameHeight)), makeInfile(time),
                   extractorInfileText);
    return settings;
}

CMovieTheme::CMovieTheme()
{
    title = wxutil::localizeToWxString("tovrin.CMovieTheme.Theme", "Animated Theme");
}

void CMovieTheme::save(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    CMovie::save(node, store);
    graphics::setXmlAttribute(node, "src", src);
    wxXmlNode* list = graphics::newXmlChild(node, "movies");
    for (const orvo::P<CMovie>& movie : movies) {
        store->writeResource(graphics::newXmlChild(list, "movie"), movieTypeToText(movie->getType()),
                             movie.get());
    }
}

void CMovieTheme::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    CMovie::load(node, store);
    graphics::getXmlAttribute(node, "src", src);
    movies.clear();
    wxXmlNode* list = graphics::findXmlChild(node, "movies");
    for (wxXmlNode* child = list ? list->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "movie") {
            continue;
        }
        const wxString type = store->getTypeName(child);
        // Throws on an unknown type text and so ends the whole load, whereas a type for which
        // newMovie returns null is just skipped.
        const orvo::P<CMovie> fresh = newMovie(movieTypeFromText(type));
        if (!fresh) {
            continue;
        }
        orvo::P<graphics::IReusableResource> read;
        store->readResource(read, child, type, fresh.get());
        // An entry that is no movie is left out rather than kept empty.
        if (CMovie* movie = orvo::dynamicCast<CMovie>(read.get())) {
            movies.emplace_back(movie);
        }
    }
}

void CMovieTheme::copyFrom(const CMovie& other)
{
    CMovie::copyFrom(other);
    if (const auto* theme = dynamic_cast<const CMovieTheme*>(&other)) {
        // The list is copied but not the movies in it, so a cloned theme and its original point at
        // the same nested movies.
        movies = theme->movies;
        src = theme->src;
    }
}

orvo::P<CMovie> CMovieTheme::newInstance() const
{
    return newMovieTheme();
}

orvo::P<CMovie> CMovieTheme::clone() const
{
    orvo::P<CMovie> copy = newInstance();
    copy->copyFrom(*this);
    copyChaptersTo(*copy);
    return copy;
}

// Replaces the base class's repetition: the theme is asked for the wanted length in a single pass,
// with silence just as long.
orvo::P<CInfile> CMovieTheme::makeLoopedInfile(double, double length)
{
    const orvo::P<CTheme> theme = newTheme(length, wxutil::fromWxString(src));
    const orvo::P<CSilentAudio> silence = newSilentAudio(length);
    orvo::P<CInfile> infile = newSingleTrackInfile(length, theme.get(), silence.get());
    for (const orvo::P<CMovie>& movie : movies) {
        if (!movie) {
            continue;
        }
        const orvo::P<vantel::infilexml::CMovie> node = vantel::infilexml::newMovie();
        // A film file is named directly by its URI; other kinds need their own infile, which is
        // added to the tree and referred to by id.
        if (auto* file = dynamic_cast<CMovieFile*>(movie.get())) {
            node->setSrc(fileUri(file->fileName));
        } else {
            const orvo::P<CInfile> sub = movie->makeInfile(0);
            if (!sub) {
                continue;
            }
            const orvo::String subId = wxutil::fromWxString(movie->makeDefaultId());
            sub->setSource(movie.get());
            sub->setId(subId);
            // Ids come from makeDefaultId, so a movie listed twice has the same one. Its infile is
            // added the first time and both nodes refer to it.
            if (!infile->findInfile(subId)) {
                infile->addInfile(sub.get());
            }
            node->setInfileId(subId);
        }
        theme->addMovie(node.get());
    }
    return infile;
}

orvo::P<CInfile> CMovieTheme::makeInfile(double time)
{
    return makeLoopedInfile(time, duration);
}

SExtractorSettings* CMovieTheme::getExtractorSettings(SExtractorSettings* settings, double time,
                                                      std::int32_t w, std::int32_t)
{
    fillExtractorFolders(settings);
    finishSettings(settings, w, static_cast<std::int32_t>(std::trunc(w * getAspectFactor(aspectRatio))),
                   makeInfile(time), extractorInfileText);
    return settings;
}

// Takes the length from the theme file itself, and falls back to the stored minDuration when the
// file cannot be found, is too large or nested too deeply, does not parse, or has no positive
// length.
double CMovieTheme::getMinDuration()
{
    const std::filesystem::path file = resolveThemeFile(getPathManager()->getThemeFolder(), src);
    if (file.empty()) {
        return minDuration;
    }
    std::ifstream in(file, std::ios::binary);
    // One byte more than the limit is requested, so a full buffer proves that the file is too
    // large without reading the rest of it.
    std::string bytes(kMaxThemeFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxThemeFileBytes) {
        logModelWarning("theme file larger than 1 MiB: " + src);
        return minDuration;
    }
    // TinyXML parses nested elements by recursion, so the depth has to be limited before Parse
    // sees the text.
    if (vantel::infilexml::measureXmlNesting(bytes) > vantel::infilexml::kMaxXmlNesting) {
        return minDuration;
    }
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    double length = 0;
    if (root && root->QueryDoubleAttribute("length", &length) == TIXML_SUCCESS && length > 0) {
        return length;
    }
    return minDuration;
}

orvo::P<CMovie> CMovieTheme::getMovieAt(std::int32_t index) const
{
    if (index < 0 || index >= getMovieCount()) {
        return orvo::P<CMovie>();
    }
    return movies[static_cast<std::size_t>(index)];
}

void CMovieTheme::addMovie(CMovie* movie)
{
    movies.emplace_back(movie);
}

orvo::P<CMovieFile> newMovieFile()
{
    return orvo::createObject<CMovieFile>();
}

orvo::P<CMovieTheme> newMovieTheme()
{
    return orvo::createObject<CMovieTheme>();
}

} // namespace tovrin::data
