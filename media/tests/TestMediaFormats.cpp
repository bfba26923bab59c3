/*
 * Reads a format catalogue from XML into plain structures and test objects. readCatalogue walks
 * root, format, profile, then video with its aspects and qualities, and audio with its qualities.
 * Parameters flow down the video branch: withParams copies the outer level's map and lays the
 * element's own "param" children over it, so an inner value replaces an outer one of the same
 * name. Raw attributes are kept beside the converted numbers. The parameter getters fall back to
 * the caller's default.
 */
#include "TestMediaFormats.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace mediatest {

using orvo::P;

std::int32_t CTestParameters::getInt(const std::string& name, std::int32_t defaultValue) const
{
    const auto it = m_values.find(name);
    // An empty value has to be caught here: strtol would stop at once on the terminator and give
    // 0, which looks like a complete number.
    if (it == m_values.end() || it->second.empty()) {
        return defaultValue;
    }
    char* end = nullptr;
    const long value = std::strtol(it->second.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "12px" stops at "p" and gives the
    // default.
    return *end ? defaultValue : static_cast<std::int32_t>(value);
}

double CTestParameters::getDouble(const std::string& name, double defaultValue) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end() || it->second.empty()) {
        return defaultValue;
    }
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    // As in getInt, leftover text after the number selects the default.
    return *end ? defaultValue : value;
}

// Unlike the numeric getters, a name that is present with an empty value gives the empty text, not
// the default.
std::string CTestParameters::getString(const std::string& name, const std::string& defaultValue) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? defaultValue : it->second;
}

void CTestAspect::add(int width, int height, double quality, ParameterMap parameters)
{
    m_qualities.push_back(
        orvo::createObject<CTestVideoQuality>(width, height, quality, std::move(parameters)));
}

P<halv::profile::IVideoQuality> CTestAspect::getQuality(std::int32_t index) const
{
    // The negative test comes before the cast, which would turn -1 into a huge index. An index
    // outside the list gives null.
    return index >= 0 && index < getQualityCount() ? m_qualities[static_cast<size_t>(index)] : nullptr;
}

void CTestAudio::add(int sampleRate, int channels, int bitrate, double quality)
{
    m_qualities.push_back(orvo::createObject<CTestAudioQuality>(sampleRate, channels, bitrate, quality));
}

P<halv::profile::IAudioQuality> CTestAudio::getQuality(std::int32_t index) const
{
    return index >= 0 && index < getQualityCount() ? m_qualities[static_cast<size_t>(index)] : nullptr;
}

namespace {

std::map<std::string, std::string> attributesOf(const TiXmlElement* element)
{
    std::map<std::string, std::string> attributes;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        attributes[a->Name()] = a->Value();
    }
    return attributes;
}

// Takes the outer map by value, so the caller's map is unchanged and siblings don't see each
// other's parameters. With a=1 outside and a=2 on this element the result holds a=2; names not
// repeated keep the outer value. Only direct "param" children count, and the last of two with the
// same name wins.
ParameterMap withParams(const TiXmlElement* element, ParameterMap inherited)
{
    for (const TiXmlElement* p = element->FirstChildElement("param"); p; p = p->NextSiblingElement("param")) {
        const char* name = p->Attribute("name");
        const char* value = p->Attribute("value");
        // A missing name or value attribute comes back as null, which std::string must not be
        // built from, so it becomes empty text.
        inherited[name ? name : ""] = value ? value : "";
    }
    return inherited;
}

// Gives the attributes of the first "description" child, or an empty map without one; its text
// content is not read.
std::map<std::string, std::string> descriptionOf(const TiXmlElement* element)
{
    const TiXmlElement* description = element->FirstChildElement("description");
    return description ? attributesOf(description) : std::map<std::string, std::string>();
}

// A missing attribute counts as 0. Unlike getDouble, text after the number is ignored, so "12px"
// gives 12.
double number(const std::map<std::string, std::string>& attributes, const char* name)
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? 0 : std::strtod(it->second.c_str(), nullptr);
}

} // namespace

Catalogue readCatalogue(const std::string& path)
{
    TiXmlDocument document;
    // A failed load throws with the parser's message and row, so a caller never receives a
    // half-read catalogue.
    if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UTF8)) {
        throw std::runtime_error("catalogue does not parse: " + std::string(document.ErrorDesc()) + " row " +
                                 std::to_string(document.ErrorRow()));
    }
    Catalogue catalogue;
    const TiXmlElement* root = document.RootElement();
    catalogue.rootName = root->Value();
    // Collected before the loop, so a root "param" applies to each format even when it stands
    // after it in the document.
    const ParameterMap rootParams = withParams(root, {});
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Value();
        if (name != "format") {
            // The root's "param" elements are already in rootParams; other unknown names are
            // recorded.
            if (name != "param") {
                catalogue.otherElements.push_back(name);
            }
            continue;
        }
        CatalogueFormat format;
        format.attributes = attributesOf(e);
        format.description = descriptionOf(e);
        format.parameters = withParams(e, rootParams);
        for (const TiXmlElement* p = e->FirstChildElement("profile"); p;
             p = p->NextSiblingElement("profile")) {
            CatalogueProfile profile;
            profile.attributes = attributesOf(p);
            profile.description = descriptionOf(p);
            const ParameterMap profileParams = withParams(p, format.parameters);
            const TiXmlElement* video = p->FirstChildElement("video");
            // Counts all the "video" elements, though only the first is read below. A caller can
            // thus notice extra ones from the count.
            for (const TiXmlElement* v = video; v; v = v->NextSiblingElement("video")) {
                ++profile.videoCount;
            }
            if (video) {
                profile.videoType = video->Attribute("type") ? video->Attribute("type") : "";
                const ParameterMap videoParams = withParams(video, profileParams);
                for (const TiXmlElement* a = video->FirstChildElement("aspect"); a;
                     a = a->NextSiblingElement("aspect")) {
                    CatalogueAspect aspect;
                    aspect.type = a->Attribute("type") ? a->Attribute("type") : "";
                    // Must be filled before the aspect object is made from it, and it is also the
                    // base for each quality's own parameters.
                    aspect.parameters = withParams(a, videoParams);
                    aspect.aspect = orvo::createObject<CTestAspect>(aspect.parameters);
                    for (const TiXmlElement* q = a->FirstChildElement("quality"); q;
                         q = q->NextSiblingElement("quality")) {
                        const auto attributes = attributesOf(q);
                        // The attribute map and the quality object are added in the same pass, so
                        // both follow document order.
                        aspect.qualityAttributes.push_back(attributes);
                        aspect.aspect->add(static_cast<int>(number(attributes, "width")),
                                           static_cast<int>(number(attributes, "height")),
                                           number(attributes, "quality"), withParams(q, aspect.parameters));
                    }
                    profile.aspects.push_back(std::move(aspect));
                }
            }
            const TiXmlElement* audio = p->FirstChildElement("audio");
            for (const TiXmlElement* a = audio; a; a = a->NextSiblingElement("audio")) {
                ++profile.audioCount;
            }
            // As with video, only the first "audio" is read. Without one, profile.audio is not
            // assigned and audioType is left as it was. Sound qualities take no parameters, so the
            // inherited maps end on the video side.
            if (audio) {
                profile.audioType = audio->Attribute("type") ? audio->Attribute("type") : "";
                profile.audio = orvo::createObject<CTestAudio>();
                for (const TiXmlElement* q = audio->FirstChildElement("quality"); q;
                     q = q->NextSiblingElement("quality")) {
                    const auto attributes = attributesOf(q);
                    profile.audio->add(static_cast<int>(number(attributes, "samplerate")),
                                       static_cast<int>(number(attributes, "channel")),
                                       static_cast<int>(number(attributes, "bitrate")),
                                       number(attributes, "quality"));
                }
            }
            format.profiles.push_back(std::move(profile));
        }
        catalogue.formats.push_back(std::move(format));
    }
    return catalogue;
}

} // namespace mediatest
