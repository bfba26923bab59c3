#pragma once

// File-size estimates and encoder bitrates for one profile of the output
// catalogue. Sizes are in MiB, bitrates in kbit/s (1 kbit = 1024 bits),
// durations in seconds. Used on the GUI thread only; raises no errors.

#include "halv/profile/MediaFormats.h"

#include <cstdint>

namespace halv {

class CBitrateCalculatorResult : public orvo::CObject {
public:
    CBitrateCalculatorResult(double quality, std::int32_t videoBitrate, std::int32_t audioBitrate,
                             profile::IVideoQuality* videoQuality, profile::IAudioQuality* audioQuality);

    // A figure for the display, 0..1 for a sound catalogue.
    double getQuality() const { return m_quality; }
    std::int32_t getVideoBitrate() const { return m_videoBitrate; }
    std::int32_t getAudioBitrate() const { return m_audioBitrate; }
    orvo::P<profile::IVideoQuality> getVideoQuality() const { return m_videoQuality; }
    orvo::P<profile::IAudioQuality> getAudioQuality() const { return m_audioQuality; }

private:
    double m_quality;
    std::int32_t m_videoBitrate;
    std::int32_t m_audioBitrate;
    orvo::P<profile::IVideoQuality> m_videoQuality;
    orvo::P<profile::IAudioQuality> m_audioQuality;
};

class CBitrateCalculator : public orvo::CObject {
public:
    // The aspect of the profile's first video chosen by the project's aspect,
    // and the profile's first audio. The frame count is duration x numerator
    // / denominator, truncated toward zero (0 for a zero denominator).
    CBitrateCalculator(profile::IVideoAspect* aspect, profile::IAudio* audio, double duration,
                       std::int32_t rateDenominator, std::int32_t rateNumerator);

    // -1 when the aspect (or, for the audio size, the audio) has no quality.
    double getMinVideoSize() const;
    double getAudioSize() const;
    double getOverheadSize() const;
    double getMinSize() const;
    double getMaxVideoSize() const;

    // 0 when the size does not cover overhead and audio, and when there are
    // no frames or no pixels.
    double getBitsPerPixel(double size, const profile::IVideoQuality* video,
                           const profile::IAudioQuality* audio) const;
    // Not clamped: negative when the size does not cover overhead and audio;
    // 0 for a duration of 0.
    std::int32_t getVideoBitrate(double size, const profile::IVideoQuality* video,
                                 const profile::IAudioQuality* audio) const;
    // The pair of qualities that the size affords, stepping down from the
    // best; none when the aspect or the audio has no quality.
    orvo::P<CBitrateCalculatorResult> calculate(double size, profile::IVideoAspect* aspect,
                                                profile::IAudio* audio) const;

    std::int64_t getFrameCount() const { return m_frameCount; }

private:
    double audioSizeOf(const profile::IAudioQuality* audio) const;

    orvo::P<profile::IVideoAspect> m_aspect;
    orvo::P<profile::IAudio> m_audio;
    double m_duration;
    std::int64_t m_frameCount;
    std::int32_t m_rateDenominator;
    std::int32_t m_rateNumerator;
};

} // namespace halv
