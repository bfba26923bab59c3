/*
 * Turns a media catalogue in XML into a tree of objects: formats hold profiles, profiles hold
 * videos and audios, and those lead down to quality entries. Loading parses a stream, checks the
 * root element and calls read on the root object, which creates its children and calls read on
 * them in turn, depth first. A node takes in its own "param" elements before it creates a child,
 * because the child starts from a copy of the values held at that moment. Attributes that are
 * missing or unknown fall back to defaults, while a failed parse or a wrong root gives no
 * catalogue at all.
 */
#include "MediaFormatsModel.h"

#include "halv/profile/MediaFormatsLoader.h"

#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <climits>

namespace halv::profile {

using orvo::P;

namespace {

// The byte count is passed explicitly, so the copy does not rely on a terminator. It is complete
// before the converted string is released.
std::string utf8Of(const wxString& text)
{
    const orvo::String converted = wxutil::fromWxString(text).toUTF8();
    return std::string(static_cast<const char*>(converted->getData()),
                       static_cast<std::size_t>(converted->getDataSize()));
}

wxString wxOf(const std::string& utf8)
{
    return wxutil::toWxString(orvo::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size())));
}

// A missing attribute and an empty one both give an empty string, so callers cannot tell them
// apart.
std::string attributeText(const wxXmlNode& node, const char* name)
{
    return utf8Of(node.GetAttribute(name, wxString()));
}

// One row of a lookup table that codeOf scans: the attribute's text and the constant it stands
// for.
struct Code {
    const char* text;
    std::int32_t code;
};

// Compares exactly and with case, so type="MPEG2" on a video matches no row and gives the
// fallback, as does a missing attribute. The array is taken by reference to let the compiler
// deduce its length.
template <std::size_t N>
std::int32_t codeOf(const wxXmlNode& node, const char* name, const Code (&codes)[N], std::int32_t otherwise)
{
    const std::string text = attributeText(node, name);
    for (const Code& entry : codes) {
        if (text == entry.text) {
            return entry.code;
        }
    }
    return otherwise;
}

// The pointers refer to nodes owned by the document and are valid only while it lives.
std::vector<wxXmlNode*> childrenNamed(const wxXmlNode& node, const char* name)
{
    std::vector<wxXmlNode*> children;
    wxutil::findChildren(&node, name, children);
    return children;
}

// Creates each child of the name with the node's parameters, reads it and
// appends it.
template <class T>
void readChildren(const wxXmlNode& node, const char* name, const ParameterMap& parameters,
                  std::vector<P<T>>& list)
{
    // Every child gets its own copy of the same parent map, so siblings do not see each other's
    // parameters. Objects are appended in the order found; nothing is sorted or dropped here.
    for (const wxXmlNode* child : childrenNamed(node, name)) {
        P<T> object = orvo::createObject<T>(parameters);
        object->read(*child);
        list.push_back(object);
    }
}

// Clamped because the interfaces count in 32 bits, where a plain cast of a larger size could turn
// negative.
template <class T> std::int32_t countOf(const std::vector<P<T>>& list)
{
    return list.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX
                                                             : static_cast<std::int32_t>(list.size());
}

// None for an index outside the list.
template <class T> P<T> entryOf(const std::vector<P<T>>& list, std::int32_t index)
{
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. With two
    // entries, 0 and 1 give an object, while 2 and -1 give none.
    return index >= 0 && index < countOf(list) ? list[static_cast<std::size_t>(index)] : P<T>();
}

// Without a description element both strings keep what they held, which is empty for a node that
// was just created.
void readDescription(const wxXmlNode& node, std::string& textId, std::string& text)
{
    if (const wxXmlNode* description = wxutil::findChild(&node, "description")) {
        textId = attributeText(*description, "textid");
        text = attributeText(*description, "text");
    }
}

} // namespace

std::int32_t CMediaParameter::getInt(const std::string& name, std::int32_t defaultValue) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end()) {
        return defaultValue;
    }
    // Whole base-10 numbers only; one that a 32-bit int cannot hold is none.
    long value = 0;
    // ToLong fails on text such as "12.5" or an empty string. The range test matters where long
    // has 64 bits: 3000000000 converts there but does not fit the result.
    if (!wxOf(it->second).ToLong(&value, 10) || value < INT32_MIN || value > INT32_MAX) {
        return defaultValue;
    }
    return static_cast<std::int32_t>(value);
}

double CMediaParameter::getDouble(const std::string& name, double defaultValue) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? defaultValue : wxutil::toDouble(wxOf(it->second), defaultValue);
}

std::string CMediaParameter::getString(const std::string& name, const std::string& defaultValue) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? defaultValue : it->second;
}

void CMediaParameter::read(const wxXmlNode& node)
{
    for (const wxXmlNode* param : childrenNamed(node, "param")) {
        // Assignment replaces an inherited value of the same name in this node only. If a profile
        // has gop 12 and its quality sets 25, the quality reads 25 and the profile keeps 12. A
        // param without a value attribute stores an empty string, which still hides the inherited
        // one.
        m_values[attributeText(*param, "name")] = attributeText(*param, "value");
    }
}

void CVideoQuality::read(const wxXmlNode& node)
{
    m_parameters->read(node);
    m_width = wxutil::getIntProperty(&node, "width", 0);
    m_height = wxutil::getIntProperty(&node, "height", 0);
    m_quality = wxutil::getDoubleProperty(&node, "quality", 0);
}

void CVideoAspect::read(const wxXmlNode& node)
{
    // Must come before readChildren, which copies the map into each quality. Since all params are
    // gathered first, one placed after the quality elements still reaches them.
    m_parameters->read(node);
    readChildren(node, "quality", parameterValues(), m_qualities);
}

std::int32_t CVideoAspect::getQualityCount() const
{
    return countOf(m_qualities);
}

P<IVideoQuality> CVideoAspect::getQuality(std::int32_t index) const
{
    return entryOf(m_qualities, index);
}

void CVideo::read(const wxXmlNode& node)
{
    static const Code kTypes[] = {
        {"mpeg4", kVideoMpeg4}, {"mpeg2", kVideoMpeg2}, {"vc1", kVideoVc1}, {"h263", kVideoH263}};
    m_parameters->read(node);
    m_type = codeOf(node, "type", kTypes, kVideoOther);
    for (const wxXmlNode* child : childrenNamed(node, "aspect")) {
        const std::string type = attributeText(*child, "type");
        // Another aspect type selects no slot and is skipped. If a type occurs twice, the later
        // element replaces the earlier one.
        P<CVideoAspect>* slot = type == "16:9" ? &m_aspect16x9 : type == "4:3" ? &m_aspect4x3 : nullptr;
        if (!slot) {
            continue;
        }
        P<CVideoAspect> aspect = orvo::createObject<CVideoAspect>(parameterValues());
        aspect->read(*child);
        *slot = aspect;
    }
}

void CAudioQuality::read(const wxXmlNode& node)
{
    m_parameters->read(node);
    m_sampleRate = wxutil::getIntProperty(&node, "samplerate", 0);
    m_bitrate = wxutil::getIntProperty(&node, "bitrate", 0);
    // The attribute is named in the singular, "channel", unlike the field it fills.
    m_channels = wxutil::getIntProperty(&node, "channel", 0);
    m_quality = wxutil::getDoubleProperty(&node, "quality", 0);
}

void CAudio::read(const wxXmlNode& node)
{
    static const Code kTypes[] = {{"mp2", kAudioMp2}, {"mp3", kAudioMp3}, {"ac3", kAudioAc3}};
    m_parameters->read(node);
    m_type = codeOf(node, "type", kTypes, kAudioOther);
    readChildren(node, "quality", parameterValues(), m_qualities);
}

std::int32_t CAudio::getQualityCount() const
{
    return countOf(m_qualities);
}

P<IAudioQuality> CAudio::getQuality(std::int32_t index) const
{
    return entryOf(m_qualities, index);
}

void CProfile::read(const wxXmlNode& node)
{
    static const Code kTypes[] = {{"normal", kProfileNormal}, {"hd", kProfileHighDefinition}};
    m_parameters->read(node);
    // An unknown type does not reject the profile; it stays in the list as kProfileOther.
    m_type = codeOf(node, "type", kTypes, kProfileOther);
    m_textId = attributeText(node, "textid");
    m_text = attributeText(node, "text");
    m_extension = attributeText(node, "extension");
    readDescription(node, m_descriptionTextId, m_descriptionText);
    readChildren(node, "video", parameterValues(), m_videos);
    readChildren(node, "audio", parameterValues(), m_audios);
}

std::int32_t CProfile::getVideoCount() const
{
    return countOf(m_videos);
}

std::int32_t CProfile::getAudioCount() const
{
    return countOf(m_audios);
}

P<IVideo> CProfile::getVideo(std::int32_t index) const
{
    return entryOf(m_videos, index);
}

P<IAudio> CProfile::getAudio(std::int32_t index) const
{
    return entryOf(m_audios, index);
}

void CMediaFormat::read(const wxXmlNode& node)
{
    static const Code kTypes[] = {{"avi", kFormatAvi}, {"mpeg", kFormatMpeg}, {"mpeg2", kFormatMpeg2},
                                  {"dvd", kFormatDvd}, {"wmv", kFormatWmv},   {"m2ts", kFormatM2ts}};
    static const Code kSubTypes[] = {{"fileexport", kSubTypeFileExport},
                                     {"portalupload", kSubTypePortalUpload}};
    m_parameters->read(node);
    // The two fallbacks differ: an unknown type becomes kFormatNone, while an unknown or missing
    // subtype counts as a file export.
    m_type = codeOf(node, "type", kTypes, kFormatNone);
    m_subType = codeOf(node, "subtype", kSubTypes, kSubTypeFileExport);
    m_textId = attributeText(node, "textid");
    m_text = attributeText(node, "text");
    m_icon = attributeText(node, "icon");
    m_topRightIcon = attributeText(node, "toprighticon");
    readDescription(node, m_descriptionTextId, m_descriptionText);
    readChildren(node, "profile", parameterValues(), m_profiles);
}

std::int32_t CMediaFormat::getProfileCount() const
{
    return countOf(m_profiles);
}

P<IProfile> CMediaFormat::getProfile(std::int32_t index) const
{
    return entryOf(m_profiles, index);
}

void CMediaFormats::read(const wxXmlNode& node)
{
    // Parameters set on the root element are the starting values for every format and, through the
    // copies, for everything below.
    m_parameters->read(node);
    readChildren(node, "format", parameterValues(), m_formats);
}

std::int32_t CMediaFormats::getFormatCount() const
{
    return countOf(m_formats);
}

P<IMediaFormat> CMediaFormats::getFormat(std::int32_t index) const
{
    return entryOf(m_formats, index);
}

namespace {

// Far above any catalogue (the shipped one is some 32 KiB).
constexpr std::size_t kMaxCatalogueBytes = 16u << 20;

P<IMediaFormats> readDocument(const wxXmlDocument& document)
{
    // GetRoot is called only on a loaded document; no root and a root of another name are handled
    // alike below.
    const wxXmlNode* root = document.IsOk() ? document.GetRoot() : nullptr;
    if (!root || root->GetName() != "mediaformats") {
        return nullptr;
    }
    P<CMediaFormats> formats = orvo::createObject<CMediaFormats>();
    // The tree takes text and numbers out of the nodes and keeps no pointer to them, so the
    // document may be destroyed once this returns.
    formats->read(*root);
    return formats;
}

} // namespace

P<IMediaFormats> loadMediaFormats(wxInputStream& stream)
{
    // The whole text is held, up to a bound; a document that does not parse
    // is no catalogue.
    wxXmlDocument document;
    if (!wxutil::loadXml(document, stream, kMaxCatalogueBytes)) {
        return nullptr;
    }
    return readDocument(document);
}

P<IMediaFormats> loadMediaFormats(const orvo::String& path)
{
    // Silences wxWidgets logging until the function returns. It is declared before the stream
    // because opening a missing file already logs an error.
    wxLogNull quiet;
    wxFileInputStream stream(wxutil::toWxString(path));
    return loadMediaFormats(stream);
}

} // namespace halv::profile
