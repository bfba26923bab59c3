/*
 * Checks the arithmetic of CBitrateCalculator with small hand-made lists, whose limits are given
 * as text parameters like those in the catalogue. A test builds an aspect and an audio list, best
 * entry first, makes a calculator for a duration and frame rate, and then compares sizes in MiB,
 * bitrates or the pair picked by calculate. The constructor takes the rate's denominator before
 * its numerator, so 1, 25 means 25 frames per second. Lists are passed as raw pointers while the
 * test holds the owning ones.
 */
#include "TestMediaFormats.h"

#include "halv/BitrateCalculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using halv::CBitrateCalculator;
using mediatest::CTestAspect;
using mediatest::CTestAudio;
using orvo::P;

// The numerator of the frame rate, passed after a denominator of 1.
constexpr int kPal = 25;

// 1280x720 (quality 1) and 640x360 (quality 0.8), 0.001 MiB overhead per frame.
P<CTestAspect> twoQualityAspect()
{
    P<CTestAspect> aspect =
        orvo::createObject<CTestAspect>(mediatest::ParameterMap{{"overheadperframe", "0.001"}});
    // In these tests minbpp of the last entry sets the smallest video size and maxbpp of the first
    // the largest. Below minbppcalculation, calculate steps down or scales the quality.
    aspect->add(1280, 720, 1.0, {{"minbpp", "0.1"}, {"maxbpp", "0.4"}, {"minbppcalculation", "0.15"}});
    aspect->add(640, 360, 0.8, {{"minbpp", "0.05"}, {"maxbpp", "0.2"}, {"minbppcalculation", "0.08"}});
    return aspect;
}

// Pairs are bitrate and quality, kept in the order given. Sample rate and channels are fixed, as
// the expected sizes follow from the bitrate alone.
P<CTestAudio> audioOf(std::initializer_list<std::pair<int, double>> qualities)
{
    P<CTestAudio> audio = orvo::createObject<CTestAudio>();
    for (const auto& [bitrate, quality] : qualities) {
        audio->add(44100, 2, bitrate, quality);
    }
    return audio;
}

TEST(BitrateCalculator, FrameCountTruncates)
{
    P<CTestAspect> aspect = twoQualityAspect();
    P<CTestAudio> audio = audioOf({{128, 1}});
    EXPECT_EQ(CBitrateCalculator(aspect.get(), audio.get(), 10, 1, 25).getFrameCount(), 250);
    // 10 s x 2997 / 100 is 299.7 frames, cut to 299. The next line has 0.75 of a frame and gives
    // 0, and a zero denominator gives 0 instead of a division.
    EXPECT_EQ(CBitrateCalculator(aspect.get(), audio.get(), 10, 100, 2997).getFrameCount(), 299);
    EXPECT_EQ(CBitrateCalculator(aspect.get(), audio.get(), 0.03, 1, 25).getFrameCount(), 0);
    EXPECT_EQ(CBitrateCalculator(aspect.get(), audio.get(), 10, 0, 25).getFrameCount(), 0);
}

TEST(BitrateCalculator, Sizes)
{
    P<CTestAspect> aspect = twoQualityAspect();
    P<CTestAudio> audio = audioOf({{192, 1}, {128, 0.9}});
    const CBitrateCalculator calculator(aspect.get(), audio.get(), 10, 1, kPal);
    // 250 frames x 0.001 MiB.
    EXPECT_DOUBLE_EQ(calculator.getOverheadSize(), 0.25);
    // The last qualities for the minimum, the first for the maximum.
    EXPECT_DOUBLE_EQ(calculator.getAudioSize(), 0.15625);
    // 640 x 360 pixels x 0.05 bits x 250 frames is 2,880,000 bits, or 360,000 bytes, divided by
    // 1,048,576.
    EXPECT_DOUBLE_EQ(calculator.getMinVideoSize(), 0.34332275390625);
    EXPECT_DOUBLE_EQ(calculator.getMinSize(), 0.25 + 0.15625 + 0.34332275390625);
    // 1280 x 720 x 0.4 x 250 is 92,160,000 bits, or 11,520,000 bytes. Overhead and audio are not
    // part of this value.
    EXPECT_DOUBLE_EQ(calculator.getMaxVideoSize(), 10.986328125);
}

TEST(BitrateCalculator, MaxSizeBytesCaps)
{
    P<CTestAudio> audio = audioOf({{128, 1}});
    // An hour at 25 frames per second is 90,000 frames, which gives 3955.078125 MiB uncapped. Only
    // 524288000 bytes, exactly 500 MiB, lowers it; zero, a tiny fraction and a limit far above the
    // size leave it alone.
    for (const auto& [limit, expected] : {std::pair<const char*, double>{"0", 3955.078125},
                                          {"524288000", 500},
                                          {"0.00001", 3955.078125},
                                          {"8000000000000", 3955.078125}}) {
        P<CTestAspect> aspect = orvo::createObject<CTestAspect>();
        aspect->add(1280, 720, 1, {{"maxbpp", "0.4"}, {"maxsizebytes", limit}});
        const CBitrateCalculator calculator(aspect.get(), audio.get(), 3600, 1, kPal);
        EXPECT_DOUBLE_EQ(calculator.getMaxVideoSize(), expected) << limit;
    }
}

TEST(BitrateCalculator, BitsPerPixelAndVideoBitrate)
{
    P<CTestAspect> aspect = twoQualityAspect();
    P<CTestAudio> audio = audioOf({{192, 1}, {128, 0.9}});
    const CBitrateCalculator calculator(aspect.get(), audio.get(), 10, 1, kPal);
    const auto v = aspect->getQuality(0);
    const auto a = audio->getQuality(1);
    // 3.5 - 0.25 overhead - 0.15625 audio leaves 3.09375 MiB, or 25,952,256 bits, spread over
    // 921,600 pixels x 250 frames.
    EXPECT_DOUBLE_EQ(calculator.getBitsPerPixel(3.5, v.get(), a.get()), 0.11264);
    // 2.59375 MiB remain for video; one MiB over 10 s is 8192 / 10 = 819.2 units of bitrate.
    EXPECT_EQ(calculator.getVideoBitrate(3, v.get(), a.get()), 2124); // 2124.8 truncated
    // Below overhead plus audio: no bits per pixel, a negative bitrate.
    EXPECT_EQ(calculator.getBitsPerPixel(0.3, v.get(), a.get()), 0);
    EXPECT_EQ(calculator.getVideoBitrate(0.3, v.get(), a.get()), -87); // (0.3 - 0.40625) x 819.2
}

// With 3 MiB the best pair leaves about 0.092 bits per pixel, below the 0.15 that the 1280-wide
// entry asks for, so calculate has to step down. At 640 x 360 about 0.37 is left, well above 0.08,
// and the stepping ends.
TEST(BitrateCalculator, CalculateStepsTheSmallerLoss)
{
    P<CTestAspect> aspect = twoQualityAspect();
    const struct {
        double nextAudioQuality;
        int expectedVideoWidth;
        int expectedAudioBitrate;
    } cases[] = {
        // Audio loss 0.1 against video loss 0.2: the audio steps first, then
        // only the video has a next entry.
        {0.9, 640, 128},
        // Equal losses step the video.
        {0.8, 640, 192},
    };
    for (const auto& c : cases) {
        P<CTestAudio> audio = audioOf({{192, 1}, {128, c.nextAudioQuality}});
        const CBitrateCalculator calculator(aspect.get(), audio.get(), 10, 1, kPal);
        const auto result = calculator.calculate(3, aspect.get(), audio.get());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getVideoQuality()->getWidth(), c.expectedVideoWidth) << c.nextAudioQuality;
        EXPECT_EQ(result->getAudioBitrate(), c.expectedAudioBitrate) << c.nextAudioQuality;
        EXPECT_DOUBLE_EQ(result->getQuality(), 0.8);
        // The reported bitrate has to agree with the pair finally chosen, not with the one the
        // search began from.
        EXPECT_EQ(result->getVideoBitrate(), calculator.getVideoBitrate(3, result->getVideoQuality().get(),
                                                                        result->getAudioQuality().get()));
    }
    // A size that affords the best pair keeps it.
    P<CTestAudio> audio = audioOf({{192, 1}, {128, 0.9}});
    const CBitrateCalculator calculator(aspect.get(), audio.get(), 10, 1, kPal);
    // 20 MiB leave about 0.71 bits per pixel at 1280 x 720, so no step is needed.
    const auto best = calculator.calculate(20, aspect.get(), audio.get());
    EXPECT_EQ(best->getVideoQuality()->getWidth(), 1280);
    EXPECT_EQ(best->getAudioBitrate(), 192);
    EXPECT_DOUBLE_EQ(best->getQuality(), 1);
}

TEST(BitrateCalculator, OnlyOneListWithEntriesSteps)
{
    P<CTestAspect> aspect = twoQualityAspect();
    // A single audio entry has nothing to step to, so the video steps although its loss is the
    // larger one.
    P<CTestAudio> audio = audioOf({{128, 0.95}});
    const CBitrateCalculator calculator(aspect.get(), audio.get(), 10, 1, kPal);
    const auto result = calculator.calculate(3, aspect.get(), audio.get());
    EXPECT_EQ(result->getVideoQuality()->getWidth(), 640);
    EXPECT_DOUBLE_EQ(result->getQuality(), 0.8);

    P<CTestAspect> single =
        orvo::createObject<CTestAspect>(mediatest::ParameterMap{{"overheadperframe", "0.001"}});
    single->add(1280, 720, 0.9, {{"minbpp", "0.1"}, {"maxbpp", "0.4"}, {"minbppcalculation", "0.01"}});
    P<CTestAudio> twoAudios = audioOf({{192, 1}, {64, 0.5}});
    const CBitrateCalculator audioOnly(single.get(), twoAudios.get(), 10, 1, kPal);
    // 192 for 10 s takes 0.234375 MiB and 64 takes 0.078125. Even with the smaller one, overhead
    // and audio exceed 0.3 MiB, but no further entry is left and the last pair is still returned.
    EXPECT_EQ(audioOnly.calculate(0.3, single.get(), twoAudios.get())->getAudioBitrate(), 64);
}

TEST(BitrateCalculator, SingleQualityIsScaledBelowItsMinimum)
{
    P<CTestAspect> aspect =
        orvo::createObject<CTestAspect>(mediatest::ParameterMap{{"overheadperframe", "0.001"}});
    aspect->add(1280, 720, 1.0, {{"minbpp", "0.1"}, {"maxbpp", "0.4"}, {"minbppcalculation", "0.15"}});
    P<CTestAudio> audio = audioOf({{128, 1}});
    const CBitrateCalculator calculator(aspect.get(), audio.get(), 10, 1, kPal);
    const auto result = calculator.calculate(3.5, aspect.get(), audio.get());
    ASSERT_TRUE(result);
    // bpp 0.11264 lies below 0.15: (available - t) / (u - t) x 1 with
    // t = 2.74658203125 (minimum video size) and u = 4.119873046875.
    EXPECT_NEAR(result->getQuality(), 0.2528, 1e-12);
    // Above the minimum the quality stays.
    EXPECT_DOUBLE_EQ(calculator.calculate(6, aspect.get(), audio.get())->getQuality(), 1);
}

TEST(BitrateCalculator, DegenerateInputsAreDefined)
{
    P<CTestAspect> aspect = twoQualityAspect();
    P<CTestAudio> audio = audioOf({{192, 1}, {128, 0.9}});
    // A duration of zero means no frames and no seconds, both of which are divisors in the
    // formulas; the results are defined as 0.
    const CBitrateCalculator zero(aspect.get(), audio.get(), 0, 1, kPal);
    EXPECT_EQ(zero.getFrameCount(), 0);
    EXPECT_EQ(zero.getBitsPerPixel(5, aspect->getQuality(0).get(), audio->getQuality(0).get()), 0);
    EXPECT_EQ(zero.getVideoBitrate(5, aspect->getQuality(0).get(), audio->getQuality(0).get()), 0);
    const auto result = zero.calculate(5, aspect.get(), audio.get());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getVideoBitrate(), 0);
    // Without frames both bounds of the quality scaling would be 0, and dividing by their
    // difference could give NaN.
    EXPECT_FALSE(std::isnan(result->getQuality()));

    P<CTestAspect> noPixels = orvo::createObject<CTestAspect>();
    // A width of 0 makes the pixel count 0, another divisor for bits per pixel.
    noPixels->add(0, 720, 1, {{"minbpp", "0.1"}, {"maxbpp", "0.4"}});
    const CBitrateCalculator flat(noPixels.get(), audio.get(), 10, 1, kPal);
    EXPECT_EQ(flat.getBitsPerPixel(5, noPixels->getQuality(0).get(), audio->getQuality(0).get()), 0);

    // The pixel count is a 32-bit product.
    P<CTestAspect> huge = orvo::createObject<CTestAspect>();
    // 46342 x 46342 is 2,147,580,964, just above the 32-bit signed maximum; less 2^32 it becomes
    // -2,147,386,332.
    huge->add(46342, 46342, 1, {{"minbpp", "1"}});
    // The duration yields 8,388,608 frames, the number of bits in a MiB. At 1 bit per pixel the
    // size in MiB then equals the pixel count, which makes the wrapped value directly visible.
    const CBitrateCalculator wrapped(huge.get(), audio.get(), 8388608.0 / 25, 1, kPal);
    EXPECT_DOUBLE_EQ(wrapped.getMinVideoSize(), -2147386332.0);

    // No qualities: -1 sizes and no result.
    P<CTestAspect> empty = orvo::createObject<CTestAspect>();
    P<CTestAudio> silent = orvo::createObject<CTestAudio>();
    const CBitrateCalculator none(empty.get(), silent.get(), 10, 1, kPal);
    EXPECT_EQ(none.getMinVideoSize(), -1);
    EXPECT_EQ(none.getMaxVideoSize(), -1);
    EXPECT_EQ(none.getAudioSize(), -1);
    // The sum of the two -1 markers, as the overhead is 0 here. A caller testing for exactly -1
    // would not notice it.
    EXPECT_EQ(none.getMinSize(), -2);
    // Either list being empty, or a null aspect, gives no result, whatever lists the calculator
    // was built with.
    EXPECT_FALSE(none.calculate(5, empty.get(), audio.get()));
    EXPECT_FALSE(none.calculate(5, aspect.get(), silent.get()));
    EXPECT_FALSE(none.calculate(5, nullptr, audio.get()));
}

} // namespace
