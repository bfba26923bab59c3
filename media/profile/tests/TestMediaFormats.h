/*
 * Builds quality lists by hand and serves them through the interfaces that the calculator reads. A
 * test creates an aspect or an audio node, calls add for each quality, and then passes the node
 * on; the index of a quality is the order of its add call. Each node owns its parameter object and
 * shares it through a counted pointer. Parameters are not inherited here, so a quality answers
 * from its own map and not from that of its aspect.
 */
#pragma once

// Small in-memory catalogue nodes behind the halv::profile interfaces, for
// the calculator's tests.

#include "halv/profile/MediaFormats.h"

#include <map>
#include <string>
#include <vector>

namespace mediatest {

using ParameterMap = std::map<std::string, std::string>;

class CTestParameters : public orvo::CObject, public halv::profile::IMediaParameter {
public:
    // Takes the map by value and moves it in, so a caller can hand over a temporary without a
    // further copy. With no argument the set is empty and each getter gives its default.
    explicit CTestParameters(ParameterMap values = {}) : m_values(std::move(values)) {}
    std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const override;
    double getDouble(const std::string& name, double defaultValue) const override;
    std::string getString(const std::string& name, const std::string& defaultValue) const override;
    // Not part of the interface: tests that need to tell an absent name from a default cast down
    // to this class. The reference is valid as long as the object lives.
    const ParameterMap& values() const { return m_values; }

private:
    ParameterMap m_values;
};

class CTestVideoQuality : public orvo::CObject, public halv::profile::IVideoQuality {
public:
    // The parameter object is created with the quality, so getParameters can be dereferenced even
    // when the map was empty.
    CTestVideoQuality(int width, int height, double quality, ParameterMap parameters)
        : m_width(width), m_height(height), m_quality(quality),
          m_parameters(orvo::createObject<CTestParameters>(std::move(parameters)))
    {
    }
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getHeight() const override { return m_height; }
    double getQuality() const override { return m_quality; }
    orvo::P<halv::profile::IMediaParameter> getParameters() const override { return m_parameters; }

private:
    int m_width;
    int m_height;
    double m_quality;
    orvo::P<CTestParameters> m_parameters;
};

class CTestAspect : public orvo::CObject, public halv::profile::IVideoAspect {
public:
    explicit CTestAspect(ParameterMap parameters = {})
        : m_parameters(orvo::createObject<CTestParameters>(std::move(parameters)))
    {
    }
    // The qualities are stored as given, without sorting or checks, so a caller that needs the
    // best first has to add them in that order.
    void add(int width, int height, double quality, ParameterMap parameters);
    // The interface counts with signed 32-bit numbers, hence the cast. It also lets getQuality
    // compare an index with the count without mixing signed and unsigned.
    std::int32_t getQualityCount() const override { return static_cast<std::int32_t>(m_qualities.size()); }
    orvo::P<halv::profile::IVideoQuality> getQuality(std::int32_t index) const override;
    orvo::P<halv::profile::IMediaParameter> getParameters() const override { return m_parameters; }

private:
    std::vector<orvo::P<CTestVideoQuality>> m_qualities;
    orvo::P<CTestParameters> m_parameters;
};

class CTestAudioQuality : public orvo::CObject, public halv::profile::IAudioQuality {
public:
    // Sound qualities take no parameters of their own; they carry an empty set and not null, so
    // lookups give the defaults. Note the order of the arguments: sample rate, channels, then
    // bitrate, all plain ints that the compiler would let you swap.
    CTestAudioQuality(int sampleRate, int channels, int bitrate, double quality)
        : m_sampleRate(sampleRate), m_channels(channels), m_bitrate(bitrate), m_quality(quality),
          m_parameters(orvo::createObject<CTestParameters>())
    {
    }
    std::int32_t getSampleRate() const override { return m_sampleRate; }
    std::int32_t getChannels() const override { return m_channels; }
    std::int32_t getBitrate() const override { return m_bitrate; }
    double getQuality() const override { return m_quality; }
    orvo::P<halv::profile::IMediaParameter> getParameters() const override { return m_parameters; }

private:
    int m_sampleRate;
    int m_channels;
    int m_bitrate;
    double m_quality;
    orvo::P<CTestParameters> m_parameters;
};

class CTestAudio : public orvo::CObject, public halv::profile::IAudio {
public:
    // The type is a plain number that is passed through unchecked; 0 is used when a test does not
    // care about it.
    explicit CTestAudio(int type = 0) : m_type(type), m_parameters(orvo::createObject<CTestParameters>()) {}
    void add(int sampleRate, int channels, int bitrate, double quality);
    std::int32_t getType() const override { return m_type; }
    std::int32_t getQualityCount() const override { return static_cast<std::int32_t>(m_qualities.size()); }
    orvo::P<halv::profile::IAudioQuality> getQuality(std::int32_t index) const override;
    orvo::P<halv::profile::IMediaParameter> getParameters() const override { return m_parameters; }

private:
    int m_type;
    std::vector<orvo::P<CTestAudioQuality>> m_qualities;
    orvo::P<CTestParameters> m_parameters;
};

} // namespace mediatest
