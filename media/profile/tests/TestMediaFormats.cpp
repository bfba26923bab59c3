/*
 * Looks up parameters and qualities for the in-memory nodes. Parameters stay text until a getter
 * parses them, with the default returned for a missing, empty or only partly numeric value.
 * Qualities keep the order in which add appended them.
 */
#include "TestMediaFormats.h"

#include <cstdlib>

namespace mediatest {

using orvo::P;

// Base 10 throughout. Parsing must reach the end of the text, so "42" gives 42, while "720abc" and
// "2.5" give the default.
std::int32_t CTestParameters::getInt(const std::string& name, std::int32_t defaultValue) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end() || it->second.empty()) {
        return defaultValue;
    }
    char* end = nullptr;
    const long value = std::strtol(it->second.c_str(), &end, 10);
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
    return *end ? defaultValue : value;
}

// Unlike the numeric getters, this returns a stored empty text as it is; the default stands for a
// missing name alone.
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

// The signed check comes before the cast, since -1 as size_t would become a huge index. Outside
// the list the result is null.
P<halv::profile::IVideoQuality> CTestAspect::getQuality(std::int32_t index) const
{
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

} // namespace mediatest
