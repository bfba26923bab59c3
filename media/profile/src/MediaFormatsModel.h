/*
 * Declares the objects behind the catalogue interfaces, one class per kind of XML element.
 * CMediaNode gives each node its own parameter object, and the derived classes add typed fields,
 * lists of children and a read method that fills them. That method is not virtual, so it is called
 * on the concrete class, and the child lists hold concrete types for this reason. Clients see the
 * interface getters, which return stored values or counted pointers; before read they give the
 * field defaults and empty lists.
 */
#pragma once

// The catalogue's node classes. Each node is created with a copy of its
// parent's parameters and then read from its element.

#include "halv/profile/MediaFormats.h"

#include <map>
#include <string>
#include <vector>

// A forward declaration is enough because the header only takes nodes by reference; users of it
// need not include the wx XML headers.
class wxXmlNode;

namespace halv::profile {

using ParameterMap = std::map<std::string, std::string>;

// Keeps every value as text and converts it when asked, so the caller chooses the type and the
// default for each lookup.
class CMediaParameter : public orvo::CObject, public IMediaParameter {
public:
    // Taken by value: the parent's map is copied on the way in, then moved into the member.
    explicit CMediaParameter(ParameterMap values) : m_values(std::move(values)) {}
    std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const override;
    double getDouble(const std::string& name, double defaultValue) const override;
    std::string getString(const std::string& name, const std::string& defaultValue) const override;

    // Refers to the live map, so the reference is good only while this object exists and shows
    // later changes made by read.
    const ParameterMap& values() const { return m_values; }
    // The node's "param" children, in order; a later name replaces an earlier.
    void read(const wxXmlNode& node);

private:
    ParameterMap m_values;
};

// What every node holds: its parameters, made from the parent's.
class CMediaNode : public orvo::CObject {
public:
    // Creates a new parameter object instead of sharing the parent's. A param read by a child
    // therefore leaves the parent and the siblings unchanged.
    explicit CMediaNode(const ParameterMap& inherited)
        : m_parameters(orvo::createObject<CMediaParameter>(inherited))
    {
    }

protected:
    // Passed on when children are created. It must be used after m_parameters->read, or the
    // children would miss this node's own values.
    const ParameterMap& parameterValues() const { return m_parameters->values(); }
    // Held as the concrete class because read and values are needed here. The getParameters
    // methods hand out this same object through its interface, not a copy.
    orvo::P<CMediaParameter> m_parameters;
};

// A leaf of the tree: one frame size with its quality factor. Bits-per-pixel limits and similar
// settings are not fields but come through getParameters.
class CVideoQuality : public CMediaNode, public IVideoQuality {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getHeight() const override { return m_height; }
    double getQuality() const override { return m_quality; }
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    // Zero is also what read stores for a missing attribute, so an unread entry looks like an
    // element without sizes.
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    double m_quality = 0;
};

class CVideoAspect : public CMediaNode, public IVideoAspect {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getQualityCount() const override;
    orvo::P<IVideoQuality> getQuality(std::int32_t index) const override;
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    // Kept in document order. The calculator takes the first entry for the maximum size and the
    // last for the minimum, so the XML has to list the best quality first.
    std::vector<orvo::P<CVideoQuality>> m_qualities;
};

class CVideo : public CMediaNode, public IVideo {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getType() const override { return m_type; }
    // Gives none when the video has no aspect element of type "4:3"; callers have to test the
    // result.
    orvo::P<IVideoAspect> getAspect4x3() const override { return m_aspect4x3; }
    orvo::P<IVideoAspect> getAspect16x9() const override { return m_aspect16x9; }
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::int32_t m_type = kVideoOther;
    // At most one object per aspect ratio, each replaced as a whole when read meets another
    // element of its type.
    orvo::P<CVideoAspect> m_aspect4x3;
    orvo::P<CVideoAspect> m_aspect16x9;
};

class CAudioQuality : public CMediaNode, public IAudioQuality {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getSampleRate() const override { return m_sampleRate; }
    std::int32_t getChannels() const override { return m_channels; }
    std::int32_t getBitrate() const override { return m_bitrate; }
    double getQuality() const override { return m_quality; }
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::int32_t m_sampleRate = 0;
    std::int32_t m_channels = 0;
    // The calculator tests count this in units of 1024 bits per second: 128 over 10 s is 163840
    // bytes, or 0.15625 MiB.
    std::int32_t m_bitrate = 0;
    double m_quality = 0;
};

class CAudio : public CMediaNode, public IAudio {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getType() const override { return m_type; }
    std::int32_t getQualityCount() const override;
    orvo::P<IAudioQuality> getQuality(std::int32_t index) const override;
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::int32_t m_type = kAudioOther;
    // Document order matters here as it does for the video qualities: best first, cheapest last.
    std::vector<orvo::P<CAudioQuality>> m_qualities;
};

// Joins one file extension with the videos and audios offered for it. Texts and text ids are kept
// side by side exactly as read; no translation is looked up here.
class CProfile : public CMediaNode, public IProfile {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getType() const override { return m_type; }
    std::string getExtension() const override { return m_extension; }
    std::int32_t getVideoCount() const override;
    std::int32_t getAudioCount() const override;
    orvo::P<IVideo> getVideo(std::int32_t index) const override;
    orvo::P<IAudio> getAudio(std::int32_t index) const override;
    std::string getText() const override { return m_text; }
    std::string getTextId() const override { return m_textId; }
    std::string getDescriptionText() const override { return m_descriptionText; }
    std::string getDescriptionTextId() const override { return m_descriptionTextId; }
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::int32_t m_type = kProfileOther;
    std::string m_textId;
    std::string m_text;
    std::string m_extension;
    std::string m_descriptionTextId;
    std::string m_descriptionText;
    // Lists, although the catalogue tests use only entry 0 of each. An index outside the list
    // gives none.
    std::vector<orvo::P<CVideo>> m_videos;
    std::vector<orvo::P<CAudio>> m_audios;
};

class CMediaFormat : public CMediaNode, public IMediaFormat {
public:
    using CMediaNode::CMediaNode;
    void read(const wxXmlNode& node);
    std::int32_t getType() const override { return m_type; }
    std::int32_t getSubType() const override { return m_subType; }
    std::string getIcon() const override { return m_icon; }
    std::string getTopRightIcon() const override { return m_topRightIcon; }
    std::int32_t getProfileCount() const override;
    orvo::P<IProfile> getProfile(std::int32_t index) const override;
    std::string getTextId() const override { return m_textId; }
    std::string getText() const override { return m_text; }
    std::string getDescriptionTextId() const override { return m_descriptionTextId; }
    std::string getDescriptionText() const override { return m_descriptionText; }
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::int32_t m_type = kFormatNone;
    // The same value that read falls back to, so a format without a subtype attribute is a file
    // export.
    std::int32_t m_subType = kSubTypeFileExport;
    std::string m_textId;
    std::string m_text;
    std::string m_icon;
    std::string m_topRightIcon;
    std::string m_descriptionTextId;
    std::string m_descriptionText;
    std::vector<orvo::P<CProfile>> m_profiles;
};

class CMediaFormats : public CMediaNode, public IMediaFormats {
public:
    // The root has no parent to inherit from and starts with an empty map. This constructor also
    // lets it be created without arguments.
    CMediaFormats() : CMediaNode(ParameterMap()) {}
    void read(const wxXmlNode& node);
    std::int32_t getFormatCount() const override;
    orvo::P<IMediaFormat> getFormat(std::int32_t index) const override;
    orvo::P<IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::vector<orvo::P<CMediaFormat>> m_formats;
};

} // namespace halv::profile
