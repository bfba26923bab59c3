// The sound extractor through the loaded library: placement, fades, loops,
// silence, resampling and remixing, saturation, seeks, flush messages and
// sources that cannot be played.
#include "SoundFiles.h"
#include "TestClips.h"

#include "testsupport/TempDir.h"
#include "vantel/vantel.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace winapi;
using vantel::test::AudioItem;
using vantel::test::Pcm;

namespace {

constexpr std::int32_t kRate = 44100;

class AudioExtractorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryW(u"vantelplugin.dll");
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        if (module) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }
    template <class F> F function(const char* name) const
    {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
    VantelAudioExtractor* extractor(const std::string& infile, std::int32_t rate = kRate) const
    {
        VantelSoundRecord record{rate, 0, infile.c_str(), "C:\\", "", "", ""};
        return function<VantelGetAudioExtractorFunction>("Vantel_getAudioExtractor")(0, nullptr, &record, 0,
                                                                                     0);
    }
    // Every block until the end.
    static Pcm drain(VantelAudioExtractor* e)
    {
        Pcm pcm;
        pcm.rate = e->functions->getSampleRate(e);
        while (VantelAudioChunk* chunk = e->functions->nextChunk(e)) {
            EXPECT_EQ(chunk->functions->getChannelCount(chunk), 2);
            EXPECT_EQ(chunk->functions->getBitsPerSample(chunk), 16);
            EXPECT_EQ(chunk->functions->getSize(chunk),
                      std::size_t(chunk->functions->getSampleCount(chunk)) * 2);
            const std::int16_t* s = chunk->functions->getSamples(chunk);
            pcm.samples.insert(pcm.samples.end(), s, s + chunk->functions->getSampleCount(chunk));
            chunk->functions->release(chunk);
        }
        return pcm;
    }
    Pcm render(const std::string& infile, std::int32_t rate = kRate) const
    {
        VantelAudioExtractor* e = extractor(infile, rate);
        EXPECT_NE(e, nullptr);
        if (!e)
            return {};
        Pcm pcm = drain(e);
        EXPECT_FALSE(e->functions->hasMore(e));
        e->functions->release(e);
        return pcm;
    }
    std::string lastErrorText() const
    {
        VantelError* error = function<VantelGetLastErrorFunction>("Vantel_getLastError")();
        if (!error)
            return "";
        std::string text = error->functions->getString(error);
        error->functions->release(error);
        return text;
    }

    HMODULE module = nullptr;
    testsupport::TempDir dir;
};

} // namespace

// Music as the writer lays it out: a 4 s file round robin under a 10 s show,
// 1 s fades at every seam, cut at the show's end.
TEST_F(AudioExtractorTest, MusicRepeatsWithFadesForTheShowsLength)
{
    const std::string music = vantel::test::fileUri(
        vantel::test::writeWav(dir.file("music.wav"), vantel::test::tone(kRate, 2, 4.0, 440, 10000)));
    const std::string infile = vantel::test::audioInfile(
        10, {{0, 4, music, 0, 1, 1}, {4, 4, music, 0, 1, 1}, {8, 2, music, 0, 1, 1}});
    const Pcm pcm = render(infile);
    EXPECT_EQ(pcm.frames(), 10 * kRate);
    const double full = 10000 / std::sqrt(2.0);
    for (double at : {1.5, 2.5, 5.5, 6.5}) {
        EXPECT_NEAR(vantel::test::rms(pcm, at - 0.25, at + 0.25), full, full * 0.02) << at;
        EXPECT_NEAR(vantel::test::rms(pcm, at - 0.25, at + 0.25, 1), full, full * 0.02) << at;
    }
    // Linear ramps: the RMS of a tenth of a second rises with its middle.
    for (double seam : {0.0, 4.0, 8.0}) {
        EXPECT_NEAR(vantel::test::rms(pcm, seam + 0.45, seam + 0.55), full * 0.5, full * 0.03) << seam;
        EXPECT_LT(vantel::test::rms(pcm, seam, seam + 0.02), full * 0.03) << seam;
    }
    for (double end : {4.0, 8.0}) {
        EXPECT_NEAR(vantel::test::rms(pcm, end - 0.55, end - 0.45), full * 0.5, full * 0.03) << end;
        EXPECT_LT(vantel::test::rms(pcm, end - 0.02, end), full * 0.03) << end;
    }
    // The last piece is 2 s long: it fades out over its own last second.
    EXPECT_NEAR(vantel::test::rms(pcm, 9.45, 9.55), full * 0.5, full * 0.03);
    // Each repetition starts the file again: same samples 4 s apart.
    for (std::int64_t k = 0; k < 1000; ++k) {
        const std::size_t a = std::size_t((2 * kRate + k) * 2);
        const std::size_t b = std::size_t((6 * kRate + k) * 2);
        ASSERT_EQ(pcm.samples[a], pcm.samples[b]) << k;
    }
}

TEST_F(AudioExtractorTest, SilenceItemsAndGapsAreZerosUpToTheListsDuration)
{
    const Pcm pcm = render(vantel::test::audioInfile(3, {{0, 2, "silent"}, {1, 1, "SILENT"}}));
    EXPECT_EQ(pcm.frames(), 3 * kRate);
    for (std::int16_t s : pcm.samples)
        ASSERT_EQ(s, 0);
}

// A click at 2.5 s of the source, the piece taken from 2.0 s and placed at
// 1.0 s: the click is heard at 1.5 s, to the sample where the rate is kept.
TEST_F(AudioExtractorTest, PiecesPlayFromTheirSourceOffsetsToTheSample)
{
    struct Case {
        std::int32_t rate, channels;
        double tolerance; // seconds
    };
    for (const Case& c : {Case{44100, 2, 0.0}, Case{48000, 1, 1.5 / 44100}, Case{22050, 2, 1.5 / 44100}}) {
        SCOPED_TRACE(c.rate);
        Pcm source = vantel::test::tone(c.rate, c.channels, 4.0, 50, 500);
        vantel::test::click(source, 2.5, 30000);
        const std::string path =
            vantel::test::writeWav(dir.file("click" + std::to_string(c.rate) + ".wav"), source);
        const Pcm pcm = render(vantel::test::audioInfile(3, {{1, 1.5, path, 2.0}}));
        EXPECT_NEAR(vantel::test::peakTime(pcm, 0, 3), 1.5, c.tolerance + 1e-9);
    }
}

// Mono, 48 kHz and 5.1 sources come out as stereo at the requested rate,
// their length kept.
TEST_F(AudioExtractorTest, SourcesAreResampledAndRemixedToStereo)
{
    struct Case {
        const char* label;
        std::int32_t rate, channels, outRate;
    };
    for (const Case& c : {Case{"mono", 44100, 1, 44100}, Case{"48k", 48000, 2, 44100},
                          Case{"5.1", 48000, 6, 44100}, Case{"to48k", 44100, 2, 48000}}) {
        SCOPED_TRACE(c.label);
        const std::string path = vantel::test::writeWav(
            dir.file(std::string(c.label) + ".wav"), vantel::test::tone(c.rate, c.channels, 2.0, 300, 8000));
        const Pcm pcm = render(vantel::test::audioInfile(2, {{0, 2, path}}), c.outRate);
        ASSERT_EQ(pcm.frames(), 2 * c.outRate);
        const double left = vantel::test::rms(pcm, 0.5, 1.5, 0);
        const double right = vantel::test::rms(pcm, 0.5, 1.5, 1);
        EXPECT_GT(left, 1000);
        EXPECT_NEAR(left, right, left * 0.01);
        if (c.channels <= 2) {
            EXPECT_NEAR(left, 8000 / std::sqrt(2.0), 8000 * 0.02);
        }
    }
}

// Two loud pieces over each other: the sum stops at the 16-bit limits and
// never wraps around.
TEST_F(AudioExtractorTest, OverlappingPiecesSaturate)
{
    const std::string path =
        vantel::test::writeWav(dir.file("loud.wav"), vantel::test::tone(kRate, 2, 1.0, 100, 30000));
    const Pcm pcm = render(vantel::test::audioInfile(1, {{0, 1, path}, {0, 1, path}}));
    int atTop = 0, atBottom = 0;
    for (std::int64_t i = 0; i < pcm.frames(); ++i) {
        const double expected = 60000 * std::sin(2 * M_PI * 100 * double(i) / kRate);
        const std::int16_t s = pcm.samples[std::size_t(i * 2)];
        ASSERT_EQ(std::signbit(double(s)) && s != 0, expected < -1) << i;
        atTop += s == 32767;
        atBottom += s == -32768;
    }
    EXPECT_GT(atTop, 1000);
    EXPECT_GT(atBottom, 1000);
}

TEST_F(AudioExtractorTest, LoopsRepeatTheirItemOverTheTrack)
{
    Pcm source = vantel::test::tone(kRate, 2, 1.0, 50, 300);
    vantel::test::click(source, 0.25, 30000);
    const std::string path = vantel::test::writeWav(dir.file("loop.wav"), source);
    AudioItem loop{0.5, 3.2, path};
    loop.looped = true;
    loop.itemLength = 1.0;
    const Pcm pcm = render(vantel::test::audioInfile(4, {loop}));
    for (double at : {0.75, 1.75, 2.75, 3.75}) { // 0.5 + k + 0.25, the last one past the track
        if (at < 3.7) {
            EXPECT_DOUBLE_EQ(vantel::test::peakTime(pcm, at - 0.2, at + 0.2), at);
        }
    }
    EXPECT_LT(vantel::test::rms(pcm, 3.71, 4.0), 1.0);
}

// A missing, damaged or non-local source is silence with a log line; the
// other pieces play.
TEST_F(AudioExtractorTest, UnplayableSourcesAreSilentAndLogged)
{
    const std::string good =
        vantel::test::writeWav(dir.file("good.wav"), vantel::test::tone(kRate, 2, 1.0, 440, 5000));
    const std::string damaged = dir.write("damaged.mp3", std::string(5000, '\x5a'));
    const std::vector<std::string> bad = {dir.file("missing.wav"), damaged, "http://example.invalid/a.mp3"};
    std::vector<AudioItem> items = {{0, 1, good}};
    for (std::size_t i = 0; i < bad.size(); ++i)
        items.push_back({1.0 + double(i), 1, bad[i]});
    testing::internal::CaptureStderr();
    const Pcm pcm = render(vantel::test::audioInfile(4, items));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pcm.frames(), 4 * kRate);
    EXPECT_GT(vantel::test::rms(pcm, 0.1, 0.9), 3000);
    EXPECT_EQ(vantel::test::rms(pcm, 1.0, 4.0), 0);
    for (const char* name : {"missing.wav", "damaged.mp3", "http://example.invalid/a.mp3"})
        EXPECT_NE(log.find(name), std::string::npos) << log;
}

// seek is exact to the sample: the blocks after it equal the same frames
// played through (within the resampler's rounding for a source of another
// rate). getTime is the end of the block taken last; a flush message drops
// what was prepared and continues where delivery stood.
class SeekTest : public AudioExtractorTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SeekTest, SeekAndFlushKeepTheSamplesOfPlayingThrough)
{
    const std::int32_t sourceRate = GetParam();
    const int tolerance = sourceRate == kRate ? 0 : 90; // 1 % of the amplitude
    Pcm source = vantel::test::tone(sourceRate, 2, 6.0, 123, 9000);
    const std::string path = vantel::test::writeWav(dir.file("seek.wav"), source);
    const std::string infile = vantel::test::audioInfile(8, {{0.5, 6, path, 0, 0.3, 0.3}});
    const Pcm whole = render(infile);
    VantelAudioExtractor* e = extractor(infile);
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->functions->getDuration(e), 8.0);
    EXPECT_EQ(e->functions->getSampleRate(e), kRate);
    e->functions->start(e);
    auto compareFrom = [&](double seconds) {
        const auto frame = std::int64_t(std::llround(seconds * kRate));
        VantelAudioChunk* chunk = e->functions->nextChunk(e);
        ASSERT_NE(chunk, nullptr);
        const std::int32_t count = chunk->functions->getSampleCount(chunk);
        EXPECT_NEAR(e->functions->getTime(e), double(frame + count / 2) / kRate, 1e-9);
        const std::int16_t* s = chunk->functions->getSamples(chunk);
        for (std::int32_t k = 0; k < count; ++k)
            ASSERT_NEAR(s[k], whole.samples[std::size_t(frame * 2 + k)], tolerance) << seconds << " " << k;
        chunk->functions->release(chunk);
    };
    for (double at : {3.21, 0.0, 7.999, 0.6}) {
        e->functions->halt(e);
        e->functions->start(e);
        e->functions->seek(e, at);
        EXPECT_DOUBLE_EQ(e->functions->getTime(e), std::llround(at * kRate) / double(kRate));
        compareFrom(at);
    }
    const double before = e->functions->getTime(e);
    VantelMessage* message = function<VantelCreateMessageFunction>("Vantel_createMessage")(1);
    ASSERT_NE(message, nullptr);
    e->functions->postMessage(e, message);
    message->functions->release(message);
    compareFrom(before);
    e->functions->rewind(e);
    EXPECT_TRUE(e->functions->hasMore(e));
    compareFrom(0);
    e->functions->seek(e, 100);
    EXPECT_FALSE(e->functions->hasMore(e));
    EXPECT_EQ(e->functions->nextChunk(e), nullptr);
    e->functions->release(e);
}

INSTANTIATE_TEST_SUITE_P(SourceRates, SeekTest, ::testing::Values(44100, 48000));

// Released while its worker renders ahead: no leak, no wait for the end.
TEST_F(AudioExtractorTest, ReleasingWhileRenderingAheadIsSafe)
{
    const std::string path =
        vantel::test::writeWav(dir.file("long.wav"), vantel::test::tone(kRate, 2, 30.0, 440, 5000));
    for (int i = 0; i < 5; ++i) {
        VantelAudioExtractor* e = extractor(vantel::test::audioInfile(600, {{0, 30, path}}));
        ASSERT_NE(e, nullptr);
        if (i % 2)
            e->functions->seek(e, 10);
        e->functions->release(e);
    }
}

TEST_F(AudioExtractorTest, BadRecordsGiveNoExtractorAndAClearLastError)
{
    auto get = function<VantelGetAudioExtractorFunction>("Vantel_getAudioExtractor");
    EXPECT_EQ(get(0, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_NE(lastErrorText().find("no sound record"), std::string::npos);
    EXPECT_EQ(extractor(vantel::test::audioInfile(1, {}), 100), nullptr);
    EXPECT_NE(lastErrorText().find("sample rate"), std::string::npos);
    EXPECT_EQ(extractor("<infile><audiotracklist"), nullptr);
    EXPECT_NE(lastErrorText().find("does not parse"), std::string::npos);
    EXPECT_EQ(extractor(vantel::test::audioInfile(1e6, {})), nullptr);
    EXPECT_NE(lastErrorText().find("24 hours"), std::string::npos);
}
