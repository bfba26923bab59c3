/*
 * Builds the infile tree and moves it to and from TinyXML elements, each class handling its own
 * attributes and passing child elements on. CInfile holds a video and an audio track list, a list
 * holds tracks, and a track holds at most one item, which createTrackItem() picks by element name.
 * A loop or a video track list may be such an item, so reads can recurse. CInfile can also print
 * or parse a single list as text: printing sets the other list aside for the moment, and parsing
 * swaps in a new list once it is complete.
 */
#include "vantel/infilexml/InfileXml.h"

#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileText.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include "XmlValues.h"

#include "orvo/Exceptions.h"

#include <tinyxml.h>

namespace vantel::infilexml {

using namespace detail;
using orvo::P;
using orvo::String;

namespace {

// An index below 0 or past the end gives an empty P.
template <class T> P<T> itemAt(const std::vector<P<T>>& list, int index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : P<T>();
}

void writeItemChild(TiXmlElement* element, const P<CTrackItem>& item)
{
    if (item) {
        item->write(appendChild(element, item->getElementName()));
    }
}

// The first child element decides the item; none keeps the current one.
void readItemChild(const TiXmlElement* element, P<CTrackItem>& item)
{
    const TiXmlElement* child = element->FirstChildElement();
    if (!child) {
        return;
    }
    // Read into a local first, so that an exception from an unknown name or a nested read leaves
    // the item as it was. Further child elements are ignored.
    P<CTrackItem> created = createTrackItem(elementName(child));
    created->read(child);
    item = std::move(created);
}

} // namespace

// ---- CVideo ----

CVideo::CVideo(double starttime, double duration, const String& src) : m_starttime(starttime), m_src(src)
{
    setDuration(duration);
}

// Refers to an infile by id instead of by src; the src stays empty, and write() then leaves that
// attribute out.
P<CVideo> CVideo::create(double starttime, double duration, const String& infileId)
{
    P<CVideo> video = orvo::createObject<CVideo>(starttime, duration, String());
    video->setInfileId(infileId);
    return video;
}

String CVideo::getElementName() const
{
    return "video";
}

void CVideo::read(const TiXmlElement* element)
{
    double duration = getDuration();
    readDoubleAttribute(element, "duration", duration);
    setDuration(duration);
    readDoubleAttribute(element, "starttime", m_starttime);
    m_src = readUTF8Attribute(element, "src");
    m_infileId = readLatin1Attribute(element, "infile-id");
}

void CVideo::write(TiXmlElement* element) const
{
    setDoubleAttribute(element, "duration", getDuration());
    setDoubleAttribute(element, "starttime", m_starttime);
    if (!m_src->isEmpty()) {
        setUTF8Attribute(element, "src", m_src);
    }
    if (!m_infileId->isEmpty()) {
        setCodePageAttribute(element, "infile-id", m_infileId);
    }
}

// ---- CAudio, CSilentAudio ----

CAudio::CAudio(double starttime, double duration, const String& src) : m_starttime(starttime), m_src(src)
{
    setDuration(duration);
}

String CAudio::getElementName() const
{
    return "audio";
}

// Goes by the src, not the class: createTrackItem() makes a plain CAudio for an "audio" element,
// so a silent one read from XML is known only by this text.
bool CAudio::isSilent() const
{
    return sameText(m_src, "silent");
}

void CAudio::read(const TiXmlElement* element)
{
    double duration = getDuration();
    readDoubleAttribute(element, "duration", duration);
    setDuration(duration);
    readDoubleAttribute(element, "starttime", m_starttime);
    readDoubleAttribute(element, "fade-in", m_fadeIn);
    readDoubleAttribute(element, "fade-out", m_fadeOut);
    m_src = readUTF8Attribute(element, "src");
}

void CAudio::write(TiXmlElement* element) const
{
    setDoubleAttribute(element, "duration", getDuration());
    setDoubleAttribute(element, "starttime", m_starttime);
    if (m_fadeIn != 0) {
        setDoubleAttribute(element, "fade-in", m_fadeIn);
    }
    if (m_fadeOut != 0) {
        setDoubleAttribute(element, "fade-out", m_fadeOut);
    }
    setUTF8Attribute(element, "src", m_src);
}

CSilentAudio::CSilentAudio() : CSilentAudio(0) {}

CSilentAudio::CSilentAudio(double duration) : CAudio(0, duration, "silent") {}

// ---- CLoop ----

String CLoop::getElementName() const
{
    return "loop";
}

void CLoop::read(const TiXmlElement* element)
{
    // Held for the whole read, because the item may be another loop or a track list and the calls
    // nest as deep as the elements do.
    CReadDepthGuard guard;
    readItemChild(element, m_item);
}

void CLoop::write(TiXmlElement* element) const
{
    writeItemChild(element, m_item);
}

// ---- CMovie, CTheme ----

void CMovie::read(const TiXmlElement* element)
{
    m_src = readUTF8Attribute(element, "src");
    m_infileId = readLatin1Attribute(element, "infile-id");
}

void CMovie::write(TiXmlElement* element) const
{
    if (!m_src->isEmpty()) {
        setUTF8Attribute(element, "src", m_src);
    }
    if (!m_infileId->isEmpty()) {
        setCodePageAttribute(element, "infile-id", m_infileId);
    }
}

CTheme::CTheme(double duration, const String& src) : m_src(src)
{
    setDuration(duration);
}

String CTheme::getElementName() const
{
    return "theme";
}

void CTheme::addMovie(CMovie* movie)
{
    m_movies.emplace_back(movie);
}

P<CMovie> CTheme::getMovie(int index) const
{
    return itemAt(m_movies, index);
}

void CTheme::read(const TiXmlElement* element)
{
    double duration = getDuration();
    readDoubleAttribute(element, "duration", duration);
    setDuration(duration);
    m_src = readUTF8Attribute(element, "src");
    if (const TiXmlElement* child = element->FirstChildElement("movie")) {
        P<CMovie> movie = newMovie();
        movie->read(child);
        m_movies.push_back(std::move(movie));
    }
}

void CTheme::write(TiXmlElement* element) const
{
    setDoubleAttribute(element, "duration", getDuration());
    setUTF8Attribute(element, "src", m_src);
    for (const P<CMovie>& movie : m_movies) {
        movie->write(appendChild(element, "movie"));
    }
}

// ---- CTrack ----

CTrack::CTrack(std::int32_t index, double start, double duration)
    : m_duration(duration), m_start(start), m_index(index)
{
}

// Adds a loop only when the track is strictly longer: an item of length 4 in a track of 10 is
// wrapped, one of 10 in a track of 10 is set directly. The negated test also sends a NaN length
// down the direct path.
void CTrack::setItemLooped(CTrackItem* item, double itemLength, double trackLength)
{
    if (!(trackLength > itemLength)) {
        setItem(item);
        return;
    }
    P<CLoop> loop = newLoop();
    loop->setItem(item);
    setItem(loop.get());
}

void CTrack::read(const TiXmlElement* element)
{
    // A track can hold a video track list that holds tracks again, so this read takes the guard
    // too.
    CReadDepthGuard guard;
    readDoubleAttribute(element, "duration", m_duration);
    readDoubleAttribute(element, "x", m_x);
    readDoubleAttribute(element, "y", m_y);
    readDoubleAttribute(element, "width", m_width);
    readDoubleAttribute(element, "height", m_height);
    readDoubleAttribute(element, "start", m_start);
    readIntAttribute(element, "index", m_index);
    readItemChild(element, m_item);
}

void CTrack::write(TiXmlElement* element) const
{
    setDoubleAttribute(element, "duration", m_duration);
    const struct {
        const char* name;
        double value;
    } placement[] = {{"x", m_x}, {"y", m_y}, {"width", m_width}, {"height", m_height}};
    // Placement values up to 0.001 are left out, negative ones included: an x of 0.0005 is
    // dropped, a width of 0.5 is written.
    for (const auto& attribute : placement) {
        if (attribute.value > 0.001) {
            setDoubleAttribute(element, attribute.name, attribute.value);
        }
    }
    setDoubleAttribute(element, "start", m_start);
    setIntAttribute(element, "index", m_index);
    writeItemChild(element, m_item);
}

// ---- track lists ----

void CTrackListBody::addTrack(CTrack* track)
{
    m_tracks.emplace_back(track);
}

P<CTrack> CTrackListBody::getTrack(int index) const
{
    return itemAt(m_tracks, index);
}

// The duration comes in by reference because the two lists store it differently: the video list
// behind getDuration() and setDuration(), the audio list in m_duration. Children other than
// "track" are skipped without an error, and tracks are added to those already in the list.
void CTrackListBody::readBody(const TiXmlElement* element, double& duration)
{
    readDoubleAttribute(element, "duration", duration);
    m_id = readLatin1Attribute(element, "id");
    for (const TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (sameText(elementName(child), "track")) {
            P<CTrack> track = newTrack(0, 0, 0);
            track->read(child);
            m_tracks.push_back(std::move(track));
        }
    }
}

void CTrackListBody::writeBody(TiXmlElement* element, double duration) const
{
    setDoubleAttribute(element, "duration", duration);
    setCodePageAttribute(element, "id", m_id);
    for (const P<CTrack>& track : m_tracks) {
        track->write(appendChild(element, "track"));
    }
}

String CVideoTracklist::getElementName() const
{
    return "videotracklist";
}

void CVideoTracklist::read(const TiXmlElement* element)
{
    CReadDepthGuard guard;
    double duration = getDuration();
    readBody(element, duration);
    setDuration(duration);
}

void CVideoTracklist::write(TiXmlElement* element) const
{
    writeBody(element, getDuration());
}

// Takes no guard itself: createTrackItem() makes no audio track list, so this read cannot nest in
// itself, and the tracks below take their own.
void CAudioTracklist::read(const TiXmlElement* element)
{
    readBody(element, m_duration);
}

void CAudioTracklist::write(TiXmlElement* element) const
{
    writeBody(element, m_duration);
}

// ---- CInfile ----

CInfile::CInfile() : m_video(newVideoTracklist()), m_audio(newAudioTracklist()) {}

P<CInfile> CInfile::getInfile(int index) const
{
    return itemAt(m_infiles, index);
}

// Searches only the infiles directly below this one; the first with the id wins, and no match
// gives an empty P.
P<CInfile> CInfile::findInfile(const String& id) const
{
    for (const P<CInfile>& infile : m_infiles) {
        if (sameText(infile->getId(), id)) {
            return infile;
        }
    }
    return P<CInfile>();
}

void CInfile::addInfile(CInfile* infile)
{
    m_infiles.emplace_back(infile);
}

// Stricter than the track lists: a child with any other name throws, and the id and lists read
// before it keep their new state. A second list of the same kind adds its tracks to the first,
// since the list object is reused.
void CInfile::read(const TiXmlElement* element)
{
    m_id = readLatin1Attribute(element, "id");
    for (const TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const String name = elementName(child);
        if (sameText(name, "videotracklist")) {
            if (!m_video) {
                m_video = newVideoTracklist();
            }
            m_video->read(child);
        } else if (sameText(name, "audiotracklist")) {
            if (!m_audio) {
                m_audio = newAudioTracklist();
            }
            m_audio->read(child);
        } else {
            throw yrk::discmenuxml::CDiscMenuError("invalid element found in infile node");
        }
    }
}

// An absent list gives no element, which writeVideoText() and writeAudioText() rely on.
void CInfile::write(TiXmlElement* element) const
{
    if (!m_id->isEmpty()) {
        setCodePageAttribute(element, "id", m_id);
    }
    if (m_video) {
        m_video->write(appendChild(element, "videotracklist"));
    }
    if (m_audio) {
        m_audio->write(appendChild(element, "audiotracklist"));
    }
}

namespace {

// Puts a detached track list back however the printing ends.
template <class T> class CDetached {
public:
    explicit CDetached(P<T>& slot) : m_slot(slot), m_kept(std::move(slot)) {}
    ~CDetached() { m_slot = std::move(m_kept); }
    CDetached(const CDetached&) = delete;
    CDetached& operator=(const CDetached&) = delete;

private:
    // Refers to the infile's own member, so the infile must outlive this object.
    P<T>& m_slot;
    P<T> m_kept;
};

// Parses the text's code-page bytes with no encoding given and returns the
// root's first child of that name, or null.
const TiXmlElement* parseTracklistText(TiXmlDocument& document, const String& text, const char* childName)
{
    // Undoes printTiXmlElement(), which makes one character of each byte. An é in a src is the
    // UTF-8 bytes C3 A9, printed as two characters below U+0100, and comes back here as the same
    // two bytes.
    const std::string bytes = codePageBytes(text);
    // Must come before Parse(), which recurses for nested elements and could exhaust the stack on
    // a very deep text.
    checkXmlNesting(bytes);
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error()) {
        throw yrk::discmenuxml::CDiscMenuError(
            fromLatin1Bytes((std::string(document.ErrorDesc()) + " (row " + formatInt(document.ErrorRow()) +
                             ", column " + formatInt(document.ErrorCol()) + ")")
                                .c_str()));
    }
    const TiXmlElement* root = document.RootElement();
    // The root's own name is not checked. The result points into the document, which must
    // therefore stay alive while it is used.
    return root ? root->FirstChildElement(childName) : nullptr;
}

} // namespace

// Not const, since the audio list is missing from the object while the text is made; nothing else
// may use this infile meanwhile. The list is back before the caller gets the text.
String CInfile::writeVideoText()
{
    CDetached<CAudioTracklist> detached(m_audio);
    return printTiXmlElement(*this, "infile");
}

// The mirror of writeVideoText(): here the video list is set aside.
String CInfile::writeAudioText()
{
    CDetached<CVideoTracklist> detached(m_video);
    return printTiXmlElement(*this, "infile");
}

// An exception while parsing or reading leaves the current list in place. A text whose root has no
// such child is no error and gives an empty list. Tracks held before are gone afterwards, whereas
// read() would add to them.
void CInfile::readVideoTracklistText(const String& text)
{
    P<CVideoTracklist> list = newVideoTracklist();
    TiXmlDocument document;
    if (const TiXmlElement* child = parseTracklistText(document, text, "videotracklist")) {
        list->read(child);
    }
    m_video = std::move(list);
}

void CInfile::readAudioTracklistText(const String& text)
{
    P<CAudioTracklist> list = newAudioTracklist();
    TiXmlDocument document;
    if (const TiXmlElement* child = parseTracklistText(document, text, "audiotracklist")) {
        list->read(child);
    }
    m_audio = std::move(list);
}

// ---- factory and creators ----

P<CTrackItem> createTrackItem(const String& elementName)
{
    if (sameText(elementName, "video")) {
        return orvo::createObject<CVideo>();
    }
    if (sameText(elementName, "audio")) {
        return orvo::createObject<CAudio>();
    }
    if (sameText(elementName, "filter")) {
        return orvo::createObject<CFilter>();
    }
    if (sameText(elementName, "theme")) {
        return orvo::createObject<CTheme>();
    }
    if (sameText(elementName, "videotracklist")) {
        return orvo::createObject<CVideoTracklist>();
    }
    if (sameText(elementName, "loop")) {
        return orvo::createObject<CLoop>();
    }
    // A plain CError, so a handler for CDiscMenuError alone does not catch it; one for CError
    // catches both.
    throw orvo::CError("unknown track item type");
}

P<CVideo> newVideo(double starttime, double duration, const String& src)
{
    return orvo::createObject<CVideo>(starttime, duration, src);
}

P<CAudio> newAudio(double starttime, double duration, const String& src)
{
    return orvo::createObject<CAudio>(starttime, duration, src);
}

P<CSilentAudio> newSilentAudio(double duration)
{
    return orvo::createObject<CSilentAudio>(duration);
}

P<CLoop> newLoop()
{
    return orvo::createObject<CLoop>();
}

P<CTheme> newTheme(double duration, const String& src)
{
    return orvo::createObject<CTheme>(duration, src);
}

P<CMovie> newMovie()
{
    return orvo::createObject<CMovie>();
}

P<CTrack> newTrack(std::int32_t index, double start, double duration)
{
    return orvo::createObject<CTrack>(index, start, duration);
}

P<CVideoTracklist> newVideoTracklist()
{
    return orvo::createObject<CVideoTracklist>();
}

P<CAudioTracklist> newAudioTracklist()
{
    return orvo::createObject<CAudioTracklist>();
}

// Starts with two empty track lists, so even an untouched infile writes both list elements.
P<CInfile> newInfile()
{
    return orvo::createObject<CInfile>();
}

} // namespace vantel::infilexml
