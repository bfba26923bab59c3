#pragma once

// The output-profile catalogue as its readers see it: a read-only tree of
// formats, profiles, videos with their aspects and qualities, and audios with
// their qualities. Every node carries named parameters inherited from its
// ancestors. Lists follow document order; qualities are listed best first.
//
// Object results are owning pointers with a reference added (none for an
// index outside 0 .. count - 1, or an aspect the catalogue lacks). Texts are
// UTF-8 byte strings, handed out as copies. Read on the GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <string>

namespace halv::profile {

// Format "type" codes.
enum : std::int32_t {
    kFormatNone = 0,
    kFormatAvi = 1,
    kFormatMpeg = 2,
    kFormatMpeg2 = 3,
    kFormatDvd = 4,
    kFormatWmv = 5,
    kFormatM2ts = 6,
};

// Format "subtype" codes.
enum : std::int32_t {
    kSubTypeFileExport = 1,
    kSubTypePortalUpload = 2,
};

// Profile "type" codes.
enum : std::int32_t {
    kProfileOther = 0,
    kProfileNormal = 1,
    kProfileHighDefinition = 2,
};

// Video "type" codes.
enum : std::int32_t {
    kVideoOther = 0,
    kVideoMpeg4 = 1,
    kVideoMpeg2 = 2,
    kVideoVc1 = 3,
    kVideoH263 = 4,
};

// Audio "type" codes.
enum : std::int32_t {
    kAudioOther = 0,
    kAudioMp2 = 1,
    kAudioMp3 = 2,
    kAudioAc3 = 3,
};

class IMediaParameter : public virtual orvo::IBase {
public:
    // The value as a base-10 whole number; the default when there is no
    // entry or the value is not wholly a number.
    virtual std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const = 0;
    // The value as a number; the default when there is no entry or the value
    // is empty or not a number.
    virtual double getDouble(const std::string& name, double defaultValue) const = 0;
    // The stored value, or the default as passed.
    virtual std::string getString(const std::string& name, const std::string& defaultValue) const = 0;
};

class IVideoQuality : public virtual orvo::IBase {
public:
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getHeight() const = 0;
    virtual double getQuality() const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IVideoAspect : public virtual orvo::IBase {
public:
    virtual std::int32_t getQualityCount() const = 0;
    virtual orvo::P<IVideoQuality> getQuality(std::int32_t index) const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IVideo : public virtual orvo::IBase {
public:
    virtual std::int32_t getType() const = 0;
    virtual orvo::P<IVideoAspect> getAspect4x3() const = 0;
    virtual orvo::P<IVideoAspect> getAspect16x9() const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IAudioQuality : public virtual orvo::IBase {
public:
    virtual std::int32_t getSampleRate() const = 0;
    virtual std::int32_t getChannels() const = 0;
    // kbit/s.
    virtual std::int32_t getBitrate() const = 0;
    virtual double getQuality() const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IAudio : public virtual orvo::IBase {
public:
    virtual std::int32_t getType() const = 0;
    virtual std::int32_t getQualityCount() const = 0;
    virtual orvo::P<IAudioQuality> getQuality(std::int32_t index) const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IProfile : public virtual orvo::IBase {
public:
    virtual std::int32_t getType() const = 0;
    // Without the dot.
    virtual std::string getExtension() const = 0;
    virtual std::int32_t getVideoCount() const = 0;
    virtual std::int32_t getAudioCount() const = 0;
    virtual orvo::P<IVideo> getVideo(std::int32_t index) const = 0;
    virtual orvo::P<IAudio> getAudio(std::int32_t index) const = 0;
    virtual std::string getText() const = 0;
    virtual std::string getTextId() const = 0;
    virtual std::string getDescriptionText() const = 0;
    virtual std::string getDescriptionTextId() const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IMediaFormat : public virtual orvo::IBase {
public:
    virtual std::int32_t getType() const = 0;
    virtual std::int32_t getSubType() const = 0;
    // Skin bitmap names.
    virtual std::string getIcon() const = 0;
    virtual std::string getTopRightIcon() const = 0;
    virtual std::int32_t getProfileCount() const = 0;
    virtual orvo::P<IProfile> getProfile(std::int32_t index) const = 0;
    virtual std::string getTextId() const = 0;
    virtual std::string getText() const = 0;
    virtual std::string getDescriptionTextId() const = 0;
    virtual std::string getDescriptionText() const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

class IMediaFormats : public virtual orvo::IBase {
public:
    virtual std::int32_t getFormatCount() const = 0;
    virtual orvo::P<IMediaFormat> getFormat(std::int32_t index) const = 0;
    virtual orvo::P<IMediaParameter> getParameters() const = 0;
};

} // namespace halv::profile
