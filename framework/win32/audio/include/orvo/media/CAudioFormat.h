#pragma once
// A PCM format: sample rate, bits per sample and channel count. Shared by
// owning pointer and never changed.
#include "orvo/Object.h"
#include <cstdint>

namespace orvo::media {

class CAudioFormat : public CObject {
public:
    CAudioFormat(std::int32_t sampleRate, std::int32_t bitsPerSample, std::int32_t channels)
        : m_sampleRate(sampleRate), m_bitsPerSample(bitsPerSample), m_channels(channels)
    {
    }
    std::int32_t getSampleRate() const { return m_sampleRate; }
    std::int32_t getBitsPerSample() const { return m_bitsPerSample; }
    std::int32_t getChannels() const { return m_channels; }

private:
    std::int32_t m_sampleRate;
    std::int32_t m_bitsPerSample;
    std::int32_t m_channels;
};

} // namespace orvo::media
