/*
 * Turns a target file size into a choice of video and audio quality with a video bitrate, and
 * estimates the smallest and largest video sizes. The constructor fixes duration, frame count,
 * aspect and audio, and the const methods derive their figures from these on each call. They share
 * one budget: the file size less per-frame overhead and audio is what remains for video.
 * calculate() walks down both quality lists until that remainder gives enough bits per pixel, then
 * rates the pair it stopped at.
 */
#include "halv/BitrateCalculator.h"

#include <climits>
#include <cmath>

namespace halv {

using orvo::P;
using profile::IAudio;
using profile::IAudioQuality;
using profile::IVideoAspect;
using profile::IVideoQuality;

namespace {

constexpr double kBitsPerMiB = 8388608.0; // 8 x 1024 x 1024

// Width x height as a 32-bit product (wrapping like the 32-bit original
// rather than overflowing).
std::int32_t pixelCount(const IVideoQuality* quality)
{
    const auto w = static_cast<std::uint32_t>(quality->getWidth());
    const auto h = static_cast<std::uint32_t>(quality->getHeight());
    return static_cast<std::int32_t>(w * h);
}

// A quality without a parameter block is treated like one whose block lacks the entry: both give
// the default.
double parameter(const IVideoQuality* quality, const char* name, double defaultValue)
{
    const P<profile::IMediaParameter> parameters = quality->getParameters();
    return parameters ? parameters->getDouble(name, defaultValue) : defaultValue;
}

// Truncated toward zero; values a 32-bit int cannot hold saturate, NaN is 0.
std::int32_t truncateToInt(double value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<std::int32_t>(value);
}

std::int64_t frameCountOf(double duration, std::int32_t denominator, std::int32_t numerator)
{
    if (denominator == 0) {
        return 0;
    }
    // The product is formed in double, so it cannot overflow an integer. For 10 s at 30000/1001 it
    // is 299.7, which becomes 299 frames.
    const double frames = std::trunc(duration * numerator / denominator);
    if (std::isnan(frames)) {
        return 0;
    }
    // The bound lies just inside the 64-bit range, so the cast below never sees a value it cannot
    // hold; infinities end here too.
    if (frames >= 9.2e18 || frames <= -9.2e18) {
        return frames > 0 ? INT64_MAX : INT64_MIN;
    }
    return static_cast<std::int64_t>(frames);
}

} // namespace

CBitrateCalculatorResult::CBitrateCalculatorResult(double quality, std::int32_t videoBitrate,
                                                   std::int32_t audioBitrate, IVideoQuality* videoQuality,
                                                   IAudioQuality* audioQuality)
    : m_quality(quality), m_videoBitrate(videoBitrate), m_audioBitrate(audioBitrate),
      m_videoQuality(videoQuality), m_audioQuality(audioQuality)
{
}

CBitrateCalculator::CBitrateCalculator(IVideoAspect* aspect, IAudio* audio, double duration,
                                       std::int32_t rateDenominator, std::int32_t rateNumerator)
    : m_aspect(aspect), m_audio(audio), m_duration(duration),
      m_frameCount(frameCountOf(duration, rateDenominator, rateNumerator)),
      m_rateDenominator(rateDenominator), m_rateNumerator(rateNumerator)
{
}

double CBitrateCalculator::audioSizeOf(const IAudioQuality* audio) const
{
    // kbit/s times seconds gives kbit, times 0.125 KiB, and over 1024 MiB: 128 kbit/s for 60 s is
    // 0.9375 MiB. No audio takes no space.
    return audio ? audio->getBitrate() * m_duration * 0.125 / 1024 : 0.0;
}

double CBitrateCalculator::getMinVideoSize() const
{
    if (!m_aspect || m_aspect->getQualityCount() <= 0) {
        return -1;
    }
    // Qualities are listed best first, so the last entry gives the lower bound.
    const P<IVideoQuality> last = m_aspect->getQuality(m_aspect->getQualityCount() - 1);
    if (!last) {
        return -1;
    }
    // Pixels x bits per pixel x frames gives bits: 640 x 480 at 0.1 over 1500 frames is 46080000
    // bits, about 5.49 MiB.
    return pixelCount(last.get()) * parameter(last.get(), "minbpp", -1) * static_cast<double>(m_frameCount) /
           kBitsPerMiB;
}

double CBitrateCalculator::getAudioSize() const
{
    if (!m_audio || m_audio->getQualityCount() <= 0) {
        return -1;
    }
    const P<IAudioQuality> last = m_audio->getQuality(m_audio->getQualityCount() - 1);
    return last ? audioSizeOf(last.get()) : -1;
}

double CBitrateCalculator::getOverheadSize() const
{
    const P<profile::IMediaParameter> parameters = m_aspect ? m_aspect->getParameters() : nullptr;
    const double perFrame = parameters ? parameters->getDouble("overheadperframe", 0) : 0;
    return perFrame * static_cast<double>(m_frameCount);
}

double CBitrateCalculator::getMinSize() const
{
    return getOverheadSize() + (getAudioSize() + getMinVideoSize());
}

double CBitrateCalculator::getMaxVideoSize() const
{
    if (!m_aspect || m_aspect->getQualityCount() <= 0) {
        return -1;
    }
    const P<IVideoQuality> first = m_aspect->getQuality(0);
    if (!first) {
        return -1;
    }
    double size = pixelCount(first.get()) * parameter(first.get(), "maxbpp", -1) *
                  static_cast<double>(m_frameCount) / kBitsPerMiB;
    const double maxBytes = parameter(first.get(), "maxsizebytes", 0);
    // A limit of about zero, also the default, means no cap. A NaN limit gets through, but fmin
    // then returns the other operand, so the size stands.
    if (!(std::fabs(maxBytes) < 0.0001)) {
        size = std::fmin(size, maxBytes / 1024 / 1024);
    }
    return size;
}

double CBitrateCalculator::getBitsPerPixel(double size, const IVideoQuality* video,
                                           const IAudioQuality* audio) const
{
    const double available = size - getOverheadSize() - audioSizeOf(audio);
    if (available < 0) {
        return 0;
    }
    // No frames or no pixels: no bits per pixel rather than a division by 0.
    const double pixels = video ? static_cast<double>(m_frameCount) * pixelCount(video) : 0.0;
    // Written as a negated comparison so that a negative product, possible when the pixel count
    // wraps, is refused along with zero.
    if (!(pixels > 0)) {
        return 0;
    }
    return available * 1024 * 1024 * 8 / pixels;
}

std::int32_t CBitrateCalculator::getVideoBitrate(double size, const IVideoQuality*,
                                                 const IAudioQuality* audio) const
{
    if (m_duration == 0) {
        return 0;
    }
    // MiB x 1024 x 8 gives kbit. With 10 MiB, no overhead and 0.9375 MiB of audio over 60 s, 74240
    // / 60 is truncated to 1237 kbit/s.
    return truncateToInt((size - getOverheadSize() - audioSizeOf(audio)) * 1024 * 8 / m_duration);
}

P<CBitrateCalculatorResult> CBitrateCalculator::calculate(double size, IVideoAspect* aspect,
                                                          IAudio* audio) const
{
    if (!aspect || !audio) {
        return nullptr;
    }
    const std::int32_t videoCount = aspect->getQualityCount();
    const std::int32_t audioCount = audio->getQualityCount();
    if (videoCount <= 0 || audioCount <= 0) {
        return nullptr;
    }
    // Indexes count from 1.
    std::int32_t videoIndex = 1;
    std::int32_t audioIndex = 1;
    // Declared outside the loop because the pair it stops at is rated and returned below.
    P<IVideoQuality> v;
    P<IAudioQuality> a;
    for (;;) {
        v = aspect->getQuality(videoIndex - 1);
        a = audio->getQuality(audioIndex - 1);
        if (!v || !a) {
            return nullptr;
        }
        const double minimum = parameter(v.get(), "minbppcalculation", -1);
        // Without the parameter the minimum is -1, which the bits per pixel, never negative for a
        // real budget, do not fall below, so the pair is accepted at once.
        if (!(getBitsPerPixel(size, v.get(), a.get()) < minimum)) {
            break;
        }
        // 2 exceeds the loss of any quality within 0..1, so it marks a list with no next entry.
        double videoLoss = 2;
        double audioLoss = 2;
        const bool videoNext = videoIndex < videoCount;
        const bool audioNext = audioIndex < audioCount;
        if (videoNext) {
            // The index counts from 1, so used unchanged as a zero-based index it fetches the
            // following entry. Next qualities of 0.8 for video and 0.9 for audio give losses of
            // 0.2 and 0.1, and audio steps.
            const P<IVideoQuality> next = aspect->getQuality(videoIndex);
            videoLoss = next ? 1 - next->getQuality() : 2;
        }
        if (audioNext) {
            const P<IAudioQuality> next = audio->getQuality(audioIndex);
            audioLoss = next ? 1 - next->getQuality() : 2;
        }
        // Both lists are exhausted, so the lowest pair is kept although it misses its minimum; the
        // quality is scaled down below.
        if (!videoNext && !audioNext) {
            break;
        }
        // The list with the smaller loss steps, the video on ties; a list
        // without a next entry never steps past its end.
        if (audioNext && (videoLoss > audioLoss || !videoNext)) {
            ++audioIndex;
        } else {
            ++videoIndex;
        }
    }

    double quality = a->getQuality() < v->getQuality() ? a->getQuality() : v->getQuality();
    const double bpp = getBitsPerPixel(size, v.get(), a.get());
    // Defaulting to bpp itself makes the test below false when the parameter is absent, leaving
    // the quality unscaled.
    const double minimum = parameter(v.get(), "minbppcalculation", bpp);
    if (minimum > bpp) {
        const double available = size - getOverheadSize() - audioSizeOf(a.get());
        const double u = pixelCount(v.get()) * minimum * static_cast<double>(m_frameCount) / kBitsPerMiB;
        const double t = getMinVideoSize();
        if (u - t != 0) {
            // Scales linearly, from nothing at the minimum video size t to the full figure at u,
            // the size this pair needs. With t = 6, u = 10 and 9 MiB available, 0.5 becomes 0.375;
            // below t the result turns negative.
            quality = (available - t) / (u - t) * quality;
        }
    }
    return orvo::createObject<CBitrateCalculatorResult>(quality, getVideoBitrate(size, v.get(), a.get()),
                                                        a->getBitrate(), v.get(), a.get());
}

} // namespace halv
