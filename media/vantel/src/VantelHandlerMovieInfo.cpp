/*
 * Turns the plug-in's XML description of a media file into plain fields and keeps a thumbnail
 * beside them. The text is read first, because the size found there decides how large a blank
 * thumbnail must be when no picture came with it. Missing elements leave their fields as they
 * were, while missing attributes read as zero or empty.
 */
#include "halv/VantelHandlerMovieInfo.h"

#include "halv/WXVantelImage.h"
#include "vantel/vantel.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstring>

namespace halv {

namespace {

wxString textOf(const wxXmlNode* node, const char* name)
{
    return node->GetAttribute(name, wxString());
}

} // namespace

CVantelHandlerMovieInfo::CVantelHandlerMovieInfo(const char* text, const VantelImage* picture,
                                                 std::int32_t requestWidth, std::int32_t requestHeight)
{
    read(text);
    // One missing dimension replaces both: a 720 x 0 video with a 160 x 120 request becomes 160 x
    // 120.
    if (m_width == 0 || m_height == 0) {
        m_width = requestWidth;
        m_height = requestHeight;
    }
    if (picture && picture->pixels) {
        // A real picture keeps its own size, whatever the media size is.
        m_thumbnail = std::make_unique<CWXVantelImage>(picture, picture->width, picture->height);
    } else {
        // The cast names the constructor that is meant, since a bare nullptr does not say which
        // pointer type it stands for.
        m_thumbnail =
            std::make_unique<CWXVantelImage>(static_cast<const VantelImage*>(nullptr), m_width, m_height);
    }
}

CVantelHandlerMovieInfo::~CVantelHandlerMovieInfo() = default;

const wxImage& CVantelHandlerMovieInfo::getThumbnail() const
{
    return *m_thumbnail;
}

void CVantelHandlerMovieInfo::read(const char* text)
{
    if (!text || !*text) {
        return;
    }
    // A damaged text leaves the defaults.
    wxXmlDocument document;
    if (!wxutil::loadXml(document, text, std::strlen(text))) {
        return;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != "media-info") {
        return;
    }
    if (const wxXmlNode* video = wxutil::findChild(root, "video")) {
        m_width = wxutil::getIntProperty(video, "width", 0);
        m_height = wxutil::getIntProperty(video, "height", 0);
        m_videoDuration = wxutil::getDoubleProperty(video, "duration", 0);
    }
    if (const wxXmlNode* audio = wxutil::findChild(root, "audio")) {
        m_audioDuration = wxutil::getDoubleProperty(audio, "duration", 0);
    }
    // Reset only once the root is accepted; a text rejected above leaves the default untouched.
    m_seekable = false;
    if (const wxXmlNode* video = wxutil::findChild(root, "decodeinfo-video")) {
        m_videoDecoder = textOf(video, "decoder");
        m_seekable = wxutil::getIntProperty(video, "seek-supported", 0) != 0;
        m_videoDecoderLibrary = textOf(video, "dll");
        m_decodeWidth = wxutil::getIntProperty(video, "width", 0);
        m_decodeHeight = wxutil::getIntProperty(video, "height", 0);
        m_aspectRatio = textOf(video, "aspect-ratio");
        m_videoLicenseFree = wxutil::getIntProperty(video, "licensefree", 0) != 0;
    }
    if (const wxXmlNode* audio = wxutil::findChild(root, "decodeinfo-audio")) {
        m_audioDecoder = textOf(audio, "decoder");
        // Replaces the value from the video decoder, so with both elements present the audio one
        // decides.
        m_seekable = wxutil::getIntProperty(audio, "seek-supported", 0) != 0;
        m_audioDecoderLibrary = textOf(audio, "dll");
        m_audioLicenseFree = wxutil::getIntProperty(audio, "licensefree", 0) != 0;
        const wxXmlNode* metadata = wxutil::findChild(audio, "metadata");
        // The "dmoused" entry is looked for with this one decoder only, and the first match ends
        // the search.
        if (metadata && m_audioDecoder == "customds.decoder") {
            for (const wxXmlNode* entry = metadata->GetChildren(); entry; entry = entry->GetNext()) {
                if (entry->GetType() == wxXML_ELEMENT_NODE && entry->GetName() == "bool" &&
                    textOf(entry, "key") == "dmoused") {
                    const wxString value = textOf(entry, "value");
                    // Accepts "true" in any case or a non-zero number: "1" counts as true, "0" and
                    // "yes" do not.
                    m_dmoUsed = value.CmpNoCase("true") == 0 || wxAtoi(value) != 0;
                    break;
                }
            }
        }
    }
}

} // namespace halv
