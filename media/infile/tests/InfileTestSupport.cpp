/*
 * Supplies the media tests with byte-level string conversions, fixture parsing, printing and one
 * large sample infile. Text travels as Latin-1 strings in which each character stands for one
 * byte, so printed XML can be compared with literals and files exactly, even where UTF-8 bytes are
 * embedded in it. The sample is built from small helpers that make a track or a picture filter,
 * and its printed form is compared with a stored file.
 */
#include "InfileTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mediatest {

using namespace vantel::infilexml;
using orvo::P;
using orvo::String;

std::string latin1Bytes(const String& text)
{
    const String latin1 = text.toLatin1();
    return std::string(static_cast<const char*>(latin1->getData()),
                       static_cast<size_t>(latin1->getDataSize()));
}

String fromBytes(const std::string& bytes)
{
    // The size is passed along, so the bytes are not cut at an embedded zero.
    return String::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
}

String fromUTF8(const char* utf8)
{
    return String::fromUTF8AsUTF16(utf8, -1);
}

std::string utf8Of(const String& text)
{
    const String utf8 = text.toUTF8();
    return std::string(static_cast<const char*>(utf8->getData()), static_cast<size_t>(utf8->getDataSize()));
}

ParsedElement parseElement(const std::string& bytes)
{
    ParsedElement parsed;
    // The document sits on the heap, so moving the ParsedElement does not move the tree and the
    // element pointer stays valid.
    parsed.document = std::make_unique<TiXmlDocument>();
    // With the encoding left unknown, TinyXML is not told to expect UTF-8; the fixtures mix lone
    // Latin-1 bytes with UTF-8 sequences.
    parsed.document->Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (parsed.document->Error()) {
        throw std::runtime_error(std::string("fixture does not parse: ") + parsed.document->ErrorDesc());
    }
    parsed.element = parsed.document->RootElement();
    return parsed;
}

std::string print(const IInfileXmlNode& node, const char* rootName)
{
    return latin1Bytes(printTiXmlElement(node, rootName));
}

namespace {

// Callers pass the raw pointer of a temporary P, which lives until their full statement ends. The
// track has to hold its own reference by then.
P<CTrack> trackOf(std::int32_t index, double start, double duration, CTrackItem* item)
{
    P<CTrack> track = newTrack(index, start, duration);
    track->setItem(item);
    return track;
}

// A still picture gets four parameters, a moving one six more. They print in the order in which
// they are added here.
P<CFilter> picture(const char* uri, bool moving)
{
    P<CFilter> filter = newFilter(5, moving ? "picture/moving.xml" : "picture/still.xml");
    filter->addParam(newBooleanParam("enableshadow", true).get());
    filter->addFloatParam("rotation", 0.0872665);
    filter->addStringParam("color", "#000000");
    filter->addParam(newUriParam("first", fromUTF8(uri)).get());
    if (moving) {
        const struct {
            const char* name;
            double value;
        } kenBurns[] = {{"startx", 0.1}, {"starty", -0.05}, {"startz", 0.2},
                        {"endx", -0.1},  {"endy", 0.05},    {"endz", 0}};
        for (const auto& value : kenBurns) {
            filter->addFloatParam(value.name, value.value);
        }
    }
    return filter;
}

} // namespace

// The order of tracks and parameters and every number matter, because tests compare the printed
// result with slideshow.infile byte for byte. A change here needs the same change in that file.
P<CInfile> makeSlideshowInfile()
{
    P<CInfile> infile = newInfile();
    infile->setId("show");
    P<CVideoTracklist> video = infile->getVideoTracklist();
    video->setId("slideshow");
    video->setDuration(14);
    // The pictures overlap by one second: they run from 0 to 5.5, from 4.5 to 10 and from 9 to 14,
    // which is the duration of the list. The wipe at 4.5 and the slide at 9, each lasting 1, cover
    // exactly these overlaps.
    video->addTrack(
        trackOf(-100000, 0, 5.5, picture("file:///home/user/Bilder/K%C3%B6ln.jpg", true).get()).get());
    video->addTrack(
        trackOf(-99999, 4.5, 5.5, picture("file:///home/user/pictures/beach.jpg", false).get()).get());
    video->addTrack(trackOf(-99998, 9, 5, picture("file:///home/user/pictures/dunes.jpg", true).get()).get());

    P<CFilter> wipe = newFilter(1, "quillet/wipe_rows.xml");
    wipe->addParam(newIntegerParam("countofitems", 8).get());
    wipe->addParam(newIntegerParam("forward", 1).get());
    wipe->addStringParam("fadein", "false");
    video->addTrack(trackOf(0, 4.5, 1, wipe.get()).get());
    P<CFilter> slide = newFilter(1, "slides/slide_left.xml");
    slide->addFloatParam("OffsetX", -1);
    slide->addFloatParam("OffsetY", 0);
    video->addTrack(trackOf(0, 9, 1, slide.get()).get());

    P<CSubtitleFilter> subtitle = newSubtitleFilter(3.5);
    subtitle->setPluginData("PGdyYXBoaWNkb2N1bWVudCB2ZXJzaW9uPSIxIi8+Cg==");
    P<CTrack> subtitleTrack = trackOf(10000000, 1, 3.5, subtitle.get());
    subtitleTrack->setX(0.1);
    subtitleTrack->setY(0.75);
    subtitleTrack->setWidth(0.8);
    subtitleTrack->setHeight(0.2);
    video->addTrack(subtitleTrack.get());

    P<CFilter> fade = newFilter(1, "fade/fade.xml");
    fade->addStringParam("fadein", "true");
    fade->addStringParam("alphafade", "false");
    video->addTrack(trackOf(10000001, 0, 1, fade.get()).get());

    P<CAudioTracklist> audio = infile->getAudioTracklist();
    audio->setId("music");
    audio->setDuration(14);
    P<CAudio> music = newAudio(0, 10, fromUTF8("file:///home/user/Musik/M%C3%A4rz.mp3"));
    music->setFadeIn(1);
    music->setFadeOut(1);
    audio->addTrack(trackOf(0, 0, 10, music.get()).get());
    // Silence fills the time from 10, where the music ends, to 14, so the audio list is as long as
    // the video list.
    audio->addTrack(trackOf(1, 10, 4, newSilentAudio(4).get()).get());
    return infile;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps line ends as they are stored, which an exact comparison needs.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace mediatest
