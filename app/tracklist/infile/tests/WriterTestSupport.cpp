/*
 * Gives the writer tests a running application and a way to read back what a writer printed. The
 * environment is registered while static objects are built, so linking this code in is enough to
 * get it. parse turns the text into bytes, reads them as XML and copies the lists into plain
 * structs, which the tests then query through of and param.
 */
#include "WriterTestSupport.h"

#include "testsupport/AppEnvironment.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace writertest {

namespace {

// The application object over the built data tree in private user folders,
// and its plug-ins.
[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.plugins = true});

// The fallback stands only for an absent attribute; one that is present but holds no number reads
// as 0, as strtod gives it.
double number(const TiXmlElement* element, const char* name, double missing)
{
    const char* text = element->Attribute(name);
    return text ? std::strtod(text, nullptr) : missing;
}

std::string textOf(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

} // namespace

std::string Track::param(const std::string& name) const
{
    for (const auto& [key, value] : params) {
        // Keys have the form "kind name", so the part after the first space is compared. A key
        // without a space is compared whole, because npos + 1 wraps to 0. The first match wins.
        if (key.substr(key.find(' ') + 1) == name)
            return value;
    }
    return "<none>";
}

std::vector<Track> Infile::of(const std::string& list) const
{
    std::vector<Track> result;
    for (const Track& track : tracks) {
        if (track.list == list)
            result.push_back(track);
    }
    return result;
}

std::string bytes(const wxString& text)
{
    std::string out;
    // Keeps the low 8 bits of each character: U+00E9 becomes the single byte E9.
    for (const wxUniChar c : text)
        out.push_back(static_cast<char>(c.GetValue() & 0xFF));
    return out;
}

Infile parse(const wxString& text)
{
    Infile infile;
    TiXmlDocument document;
    const std::string data = bytes(text);
    document.Parse(data.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(document.Error()) << data;
    const TiXmlElement* root = document.RootElement();
    // A parse error is only recorded and the code goes on, so without a root element the caller
    // gets an empty Infile.
    if (!root)
        return infile;
    EXPECT_STREQ(root->Value(), "infile");
    for (const TiXmlElement* list = root->FirstChildElement(); list; list = list->NextSiblingElement()) {
        const std::string name = list->Value();
        // An element with any other name than videotracklist counts as audio.
        const std::string kind = name == "videotracklist" ? "video" : "audio";
        if (kind == "video") {
            infile.hasVideo = true;
            infile.videoDuration = number(list, "duration", 0);
        } else {
            infile.hasAudio = true;
            infile.audioDuration = number(list, "duration", 0);
        }
        for (const TiXmlElement* t = list->FirstChildElement("track"); t;
             t = t->NextSiblingElement("track")) {
            Track track;
            track.list = kind;
            track.index = static_cast<int>(number(t, "index", 0));
            track.start = number(t, "start", 0);
            track.duration = number(t, "duration", 0);
            if (const TiXmlElement* item = t->FirstChildElement()) {
                track.element = item->Value();
                track.src = textOf(item, "src");
                track.itemDuration = number(item, "duration", 0);
                track.startTime = number(item, "starttime", 0);
                track.fadeIn = number(item, "fade-in", -1);
                track.fadeOut = number(item, "fade-out", -1);
                for (const TiXmlElement* p = item->FirstChildElement(); p; p = p->NextSiblingElement()) {
                    // The value attribute wins over the element's text; with neither, the value is
                    // empty.
                    const std::string value = p->Attribute("value") ? textOf(p, "value")
                                              : p->GetText()        ? p->GetText()
                                                                    : "";
                    track.params.emplace_back(std::string(p->Value()) + " " + textOf(p, "name"), value);
                }
            }
            infile.tracks.push_back(track);
        }
    }
    return infile;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace writertest
