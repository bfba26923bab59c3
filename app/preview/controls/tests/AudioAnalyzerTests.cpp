/*
 * Tests the path from sound blocks to the picture of spectrum bars, stage by stage: the transform,
 * the spectrum and bar colour, the level caches, and then the analyzer that joins them. The
 * analyzer tests queue blocks with a time, step one frame and read the drawn pixels back. Fixtures
 * put a fake clock under the caches and a flat skin under the bars, so that heights and colours
 * can be predicted. A threaded test and a test of the buffer listener close the set.
 */
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"
#include "vantel/wx/preview/AudioAnalyzerSpectrum.h"
#include "vantel/wx/preview/BufferedExtractorListener.h"
#include "vantel/wx/preview/RealFft.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/TickCount.h"

#include "halv/PreviewServices.h"
#include "testsupport/FakeClock.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace vantel::wx::preview;

// A plug-in sound block of interleaved samples.
class Block : public orvo::CObject, public vantel::IAudioChunk {
public:
    Block(std::vector<std::int16_t> samples, std::int32_t channels)
        : m_samples(std::move(samples)), m_channels(channels)
    {
    }
    const void* getData() const override { return m_samples.data(); }
    // Bytes, at two for each 16-bit sample.
    std::size_t getSize() const override { return m_samples.size() * 2; }
    std::int32_t getChannelCount() const override { return m_channels; }
    std::int32_t getBitsPerSample() const override { return 16; }
    const std::int16_t* getSamples() const override { return m_samples.data(); }
    // Counts samples over all channels, not frames: 2048 stereo frames give 4096.
    std::int32_t getSampleCount() const override { return static_cast<std::int32_t>(m_samples.size()); }

private:
    std::vector<std::int16_t> m_samples;
    std::int32_t m_channels;
};

// `frames` frames of a sine on every channel.
std::vector<std::int16_t> sine(int frames, int channels, double hertz, double amplitude = 10000,
                               double rate = 44100)
{
    std::vector<std::int16_t> samples;
    // Each frame repeats one value for all channels, which gives the interleaved order the blocks
    // use.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hertz * i / rate)));
    return samples;
}

orvo::P<Block> block(std::vector<std::int16_t> samples, std::int32_t channels = 2)
{
    // The tests mostly pass the result on with get(), so this reference ends with that statement;
    // a queue has to hold its own to use the block later.
    return orvo::createObject<Block>(std::move(samples), channels);
}

// --- the FFT ---------------------------------------------------------------

TEST(RealFft, MatchesAPlainDftInItsLayout)
{
    // The fixed seed makes a failure repeat with the same numbers.
    std::mt19937 random(55);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int n = 1; n <= 512; n *= 2) {
        SCOPED_TRACE(n);
        std::vector<float> x(n), f(n), back(n);
        for (float& v : x)
            v = sample(random);
        // A copy to compare with afterwards, since the transform must leave its input alone.
        const std::vector<float> input = x;
        CRealFft fft(n);
        fft.forward(f.data(), x.data());
        EXPECT_EQ(x, input) << "the input changed";

        // For real input the upper half of the spectrum mirrors the lower as conjugates, so bins 0
        // to n / 2 say everything.
        std::vector<std::complex<double>> dft(n / 2 + 1);
        // Starting at 1 keeps the tolerance above zero even when the bins are tiny.
        double largest = 1.0;
        for (int k = 0; k <= n / 2; ++k) {
            for (int i = 0; i < n; ++i)
                dft[k] += double(x[i]) * std::polar(1.0, -2 * M_PI * k * i / n);
            largest = std::max(largest, std::abs(dft[k]));
        }
        // The error is measured against the largest bin, because float rounding there spills into
        // the small ones.
        const double tolerance = 1e-3 * largest;
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(f[k], dft[k].real(), tolerance) << "real part of bin " << k;
        // The imaginary parts of the bins between, with the sign of the
        // conjugate.
        for (int k = 1; k < n / 2; ++k)
            EXPECT_NEAR(f[n / 2 + k], -dft[k].imag(), tolerance) << "imaginary part of bin " << k;

        const std::vector<float> spectrum = f;
        // The round trip is not normalised: the samples come back n times as large, so a user of
        // both directions has to divide by n.
        fft.inverse(f.data(), back.data());
        EXPECT_EQ(f, spectrum) << "the spectrum changed";
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], n * x[i], 1e-3 * n) << "sample " << i;
    }
}

TEST(RealFft, FourPointsAndTables)
{
    CRealFft four(4);
    const float impulse[4] = {1, 0, 0, 0};
    float f[4];
    four.forward(f, impulse);
    // An impulse has the real value 1 in each bin. The layout puts the real parts of bins 0, 1 and
    // 2 first and then the imaginary part of bin 1, hence 1, 1, 1, 0.
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{1, 1, 1, 0}));

    struct Case {
        int n, bits;
        std::size_t cosines, buffer;
    };
    // For the sizes from 8 up the cosine table holds n / 2 - 4 entries, 252 for 512 and 0 for 8,
    // and the work buffer holds n. Size 4 needs neither table nor buffer.
    for (const Case& c : {Case{512, 9, 252, 512}, Case{16, 4, 4, 16}, Case{8, 3, 0, 8}, Case{4, 2, 0, 0}}) {
        const CRealFft fft(c.n);
        EXPECT_EQ(fft.getBits(), c.bits) << c.n;
        EXPECT_EQ(fft.getBitReverse().size(), std::size_t(c.n)) << c.n;
        EXPECT_EQ(fft.getCosines().size(), c.cosines) << c.n;
        EXPECT_EQ(fft.getBufferSize(), c.buffer) << c.n;
    }
    // Each index with its three bits reversed: 1 is 001 and becomes 100, which is 4; 3 is 011 and
    // becomes 110, which is 6.
    EXPECT_EQ(CRealFft(8).getBitReverse(), (std::vector<std::int32_t>{0, 4, 2, 6, 1, 5, 3, 7}));
    // Neither 0 nor 12 is a power of two, and the constructor refuses both.
    EXPECT_THROW(CRealFft(0), std::invalid_argument);
    EXPECT_THROW(CRealFft(12), std::invalid_argument);
}

// --- the spectrum ----------------------------------------------------------

TEST(Spectrum, BandCountsFollowTheFramesBelow)
{
    struct Case {
        int frames, channels, bands;
    };
    // N is the largest power of two strictly below the frames.
    for (const Case& c : {Case{512, 2, 128}, Case{256, 2, 64}, Case{257, 2, 128}, Case{1024, 1, 256},
                          Case{3, 2, 1}, Case{2, 2, 0}, Case{0, 2, 0}}) {
        const std::vector<std::int16_t> samples = sine(c.frames, c.channels, 1000);
        // The length handed over counts samples, not frames, so stereo passes twice the frame
        // number.
        const auto result = computeSpectrum({{samples.data(), std::int32_t(samples.size())}}, c.channels);
        EXPECT_EQ(result->getCount(), c.bands) << c.frames << " frames of " << c.channels;
    }
    const std::vector<std::int16_t> samples = sine(512, 2, 1000);
    // Zero channels must give an empty result instead of a division by zero.
    EXPECT_EQ(computeSpectrum({{samples.data(), 1024}}, 0)->getCount(), 0);
}

TEST(Spectrum, SilenceIsZeroAndASinePeaksInItsBin)
{
    // 1024 samples in two channels are 512 frames, hence the 128 bands expected below.
    const std::vector<std::int16_t> silence(1024, 0);
    const auto quiet = computeSpectrum({{silence.data(), 1024}}, 2);
    ASSERT_EQ(quiet->getCount(), 128);
    EXPECT_TRUE(std::all_of(quiet->getValues(), quiet->getValues() + 128, [](float v) { return v == 0; }));

    for (const int frames : {512, 256}) {
        // The frame count is itself a power of two, and N must be strictly below it, so N is half
        // the frames.
        const int n = frames / 2;
        const std::vector<std::int16_t> tone = sine(frames, 2, 1000);
        const auto result = computeSpectrum({{tone.data(), std::int32_t(tone.size())}}, 2);
        ASSERT_EQ(result->getCount(), n / 2);
        const float* v = result->getValues();
        const auto peak = std::max_element(v, v + n / 2) - v;
        // Band k lies at k * 44100 / N hertz. For N = 256 the tone falls at 5.8, so band 6; for N
        // = 128 at 2.9, so band 3.
        EXPECT_EQ(peak, std::lround(1000.0 * n / 44100)) << "N " << n;
        EXPECT_GT(v[peak], 0);
    }
}

TEST(Spectrum, MonoFramesReadOnAcrossBlocks)
{
    // A mono frame's second value is the next frame's sample, also where it
    // lies in the next block.
    const std::vector<std::int16_t> tone = sine(1024, 1, 3000);
    const auto whole = computeSpectrum({{tone.data(), 1024}}, 1);
    // The cut at 300 lies inside the stretch the transform reads, so a reader that stopped at the
    // block's end would give other values.
    const auto split = computeSpectrum({{tone.data(), 300}, {tone.data() + 300, 724}}, 1);
    ASSERT_EQ(whole->getCount(), split->getCount());
    for (int i = 0; i < whole->getCount(); ++i)
        EXPECT_FLOAT_EQ(whole->getValues()[i], split->getValues()[i]) << i;
}

TEST(Spectrum, BarColourMovesTowardRed)
{
    struct Case {
        SRgb colour;
        int level;
        SRgb expected;
    };
    // The level blends each channel toward a dark red. At 128 about half the way is done: red goes
    // from 26 to 26 + 174 * 128 / 255 = 113. Level 0 leaves the colour as it was.
    for (const Case& c :
         {Case{{26, 182, 255}, 255, {200, 1, 1}}, Case{{26, 182, 255}, 0, {26, 182, 255}},
          Case{{26, 182, 255}, 128, {113, 91, 128}}, Case{{255, 255, 255}, 255, {201, 1, 1}}}) {
        const SRgb got = spectrumBarColour(c.colour, c.level);
        EXPECT_EQ(got, c.expected) << "level " << c.level << " gives " << int(got.red) << ", "
                                   << int(got.green) << ", " << int(got.blue);
    }
}

// --- the level caches ------------------------------------------------------

class AnalyzerClock : public ::testing::Test {
protected:
    // The tick source is process-wide, so the earlier one is kept and put back in TearDown;
    // otherwise later tests would run on the fake clock.
    void SetUp() override { previous = setTickSource(&testsupport::FakeClock::millis); }
    void TearDown() override { setTickSource(previous); }

    testsupport::FakeClock clock;
    TickSource previous = nullptr;
};

TEST_F(AnalyzerClock, CachesHoldThenFallByThree)
{
    // The same steps with a short and a long hold time show that the wait comes from the argument.
    for (const int hold : {10, 1000}) {
        SCOPED_TRACE(hold);
        // The arguments are the number of levels, the hold time in milliseconds and the drop for
        // each fall.
        CAudioAnalyzerCache cache(2, hold, 3);
        // 90.7 is cut to 90, not rounded to 91.
        const float levels[2] = {90.7f, 4.0f};
        cache.update(levels, 2);
        EXPECT_EQ(cache.value(0), 90) << "a new level shows at once";
        cache.fall();
        EXPECT_EQ(cache.value(0), 90);
        clock.advance(hold);
        cache.fall();
        EXPECT_EQ(cache.value(0), 90) << "still held at the hold time";
        // The hold must be exceeded, not just reached: one millisecond more and the level drops by
        // 3.
        clock.advance(1);
        cache.fall();
        EXPECT_EQ(cache.value(0), 87);
        EXPECT_EQ(cache.value(1), 1);
        // The clock has not moved since the last fall, so the second drop shows that each call
        // past the hold lowers the level again. Level 1 would go from 1 to -2 and stops at 0.
        cache.fall();
        EXPECT_EQ(cache.value(0), 84) << "the stamp is not renewed";
        EXPECT_EQ(cache.value(1), 0) << "never below 0";
        const float lower[2] = {50, 0};
        // 50 lies under the current 84, so the update changes nothing.
        cache.update(lower, 2);
        EXPECT_EQ(cache.value(0), 84) << "levels only rise";
        cache.reset();
        EXPECT_EQ(cache.value(0), 0);
    }
    // A cache without levels is legal and must take a fall without touching memory.
    CAudioAnalyzerCache none(0, 10, 3);
    none.fall();
    EXPECT_EQ(none.size(), 0);
}

// --- the analyzer ----------------------------------------------------------

// A flat dark background, so that the bars are easy to find.
const std::uint8_t kBackground[3] = {40, 40, 40};

class Analyzer : public AnalyzerClock {
protected:
    static void SetUpTestSuite()
    {
        // One skin directory serves the whole suite and is removed after its last test.
        skin = new testsupport::TempDir;
        // A single colour stays the same however the picture is scaled, so isBackground can
        // compare exactly at any frame size.
        wxImage flat(32, 18);
        flat.SetRGB(wxRect(0, 0, 32, 18), kBackground[0], kBackground[1], kBackground[2]);
        flat.InitAlpha();
        ASSERT_TRUE(flat.SaveFile(skin->file("background.png"), wxBITMAP_TYPE_PNG));
        halv::previewSkinManager()->setSkinPath(wxFileName::DirName(skin->path().string()));
    }
    static void TearDownTestSuite()
    {
        delete skin;
        skin = nullptr;
    }

    struct Frame {
        std::vector<std::uint8_t> pixels;
        int stride = 0;
        // The stride is in bytes and a pixel takes 4 of them.
        const std::uint8_t* at(int x, int y) const { return pixels.data() + y * stride + x * 4; }
        bool isBackground(int x, int y) const
        {
            const std::uint8_t* p = at(x, y);
            // Pixel bytes run blue, green, red, so the indices are crossed against the red, green,
            // blue order of kBackground.
            return p[0] == kBackground[2] && p[1] == kBackground[1] && p[2] == kBackground[0];
        }
    };

    // The frame the panel would get, empty when there is none.
    static Frame frameOf(CAudioAnalyzerAnimationExtractor& analyzer)
    {
        const std::uint8_t* pixels = nullptr;
        // Starting at -1 proves that a failed lock writes 0 itself.
        std::int32_t stride = -1;
        Frame frame;
        if (analyzer.lockFrame(pixels, stride))
            frame = {std::vector<std::uint8_t>(pixels, pixels + stride * analyzer.getHeight()), stride};
        else
            EXPECT_TRUE(pixels == nullptr && stride == 0);
        // Unlocking follows a failed lock too, so each lockFrame is paired with one unlockFrame.
        analyzer.unlockFrame();
        return frame;
    }

    // Runs of columns in the row that are not background.
    static std::vector<std::pair<int, int>> runs(const Frame& frame, int width, int y)
    {
        std::vector<std::pair<int, int>> found;
        for (int x = 0; x < width; ++x) {
            if (frame.isBackground(x, y))
                continue;
            // Each run is half open, from its first column to one past its last. A column equal to
            // that end extends the run, so bars stay apart only if at least one background column
            // lies between them.
            if (!found.empty() && found.back().second == x)
                ++found.back().second;
            else
                found.emplace_back(x, x + 1);
        }
        return found;
    }

    static testsupport::TempDir* skin;
};

testsupport::TempDir* Analyzer::skin = nullptr;

TEST_F(Analyzer, StereoBlocksGiveSixtyFourBarsOverTheMargin)
{
    CAudioAnalyzerAnimationExtractor analyzer(10.0, 640, 360);
    EXPECT_EQ(analyzer.getBottomMargin(), 100);
    const Frame blank = frameOf(analyzer);
    ASSERT_FALSE(blank.pixels.empty()) << "a blank frame until the first analysis";
    EXPECT_EQ(blank.stride, 640 * 4);

    // The step below moves to 0.04 s, so the block at 0.0 is already past and the later three are
    // still ahead.
    for (int i = 0; i < 4; ++i)
        analyzer.enqueue(0.1 * i, block(sine(2048, 2, 1000)).get());
    EXPECT_TRUE(analyzer.nextFrame());
    EXPECT_DOUBLE_EQ(analyzer.getFrameTime(), 0.04);
    EXPECT_EQ(analyzer.getBandCount(), 64);
    const Frame frame = frameOf(analyzer);
    ASSERT_FALSE(frame.pixels.empty());

    // 252 is the first row under the bars: 8 pixels of border and the margin of 100 taken from
    // 360. The lowest bar row is therefore 251.
    const int baseline = 360 - 8 - 100;
    const auto bars = runs(frame, 640, baseline - 1);
    ASSERT_EQ(bars.size(), 64u);
    EXPECT_EQ(bars.front().first, 8);
    // The division gives 8.75 and is cut to 8.
    EXPECT_EQ(bars.front().second - bars.front().first, 8) << "(640 - 16 - 64) / 64 pixels wide";
    EXPECT_TRUE(runs(frame, 640, baseline).empty()) << "nothing below the baseline";

    // The tone's band is the tallest bar; bars of silence are 1 pixel high.
    std::vector<int> heights;
    // From the lowest bar row this climbs the bar's left column until it meets background.
    for (const auto& [left, right] : bars) {
        int h = 0;
        while (h < baseline && !frame.isBackground(left, baseline - 1 - h))
            ++h;
        heights.push_back(h);
    }
    // The same index as the peak of the 512-frame tone in the spectrum test, where 1000 * 256 /
    // 44100 is 5.8.
    EXPECT_EQ(std::max_element(heights.begin(), heights.end()) - heights.begin(), 6);
    EXPECT_GT(heights[6], 40);
    EXPECT_EQ(heights.back(), 1);

    // A margin of 0 moves the bars down to 8 pixels above the bottom.
    analyzer.setBottomMargin(0);
    analyzer.enqueue(0.5, block(sine(2048, 2, 1000)).get());
    analyzer.nextFrame();
    const Frame lower = frameOf(analyzer);
    // Row 351 is now the lowest bar row, and row 352 must be free again.
    EXPECT_EQ(runs(lower, 640, 360 - 9).size(), 64u);
    EXPECT_TRUE(runs(lower, 640, 360 - 8).empty());
}

TEST_F(Analyzer, BlocksBeforeTheFrameTimeAreDropped)
{
    CAudioAnalyzerAnimationExtractor analyzer(60.0, 320, 180);
    analyzer.seek(5.0, 0);
    Frame none = frameOf(analyzer);
    EXPECT_TRUE(none.pixels.empty()) << "seek leaves no frame";

    analyzer.enqueue(1.0, block(sine(2048, 2, 1000)).get());
    // A little ahead of the current 5.0 s but behind the 5.04 s the step moves to, so this block
    // is dropped as well.
    analyzer.enqueue(5.02, block(sine(2048, 2, 1000)).get());
    analyzer.nextFrame();
    EXPECT_DOUBLE_EQ(analyzer.getFrameTime(), 5.04);
    EXPECT_EQ(analyzer.getQueueLength(), 0u);
    EXPECT_TRUE(frameOf(analyzer).pixels.empty()) << "only blocks at or after the new time count";

    // The next step reaches 5.08 s, which is still before this block.
    analyzer.enqueue(5.1, block(sine(2048, 2, 1000)).get());
    analyzer.nextFrame();
    EXPECT_EQ(analyzer.getQueueLength(), 1u) << "kept until the play time passes it";
    EXPECT_FALSE(frameOf(analyzer).pixels.empty());

    // Without sound a step only moves on; the frame stays.
    analyzer.nextFrame();
    analyzer.nextFrame();
    EXPECT_EQ(analyzer.getQueueLength(), 0u);
    EXPECT_FALSE(frameOf(analyzer).pixels.empty());

    analyzer.rewind();
    EXPECT_DOUBLE_EQ(analyzer.getFrameTime(), 0.0);
    EXPECT_TRUE(frameOf(analyzer).pixels.empty());
    EXPECT_EQ(analyzer.getLevelCache()->value(6), 0) << "rewind zeroes the levels";

    // Steps of 0.04 s reach 0.04 and 0.08 within the 0.1 s show, and the third step is refused.
    CAudioAnalyzerAnimationExtractor shortShow(0.1, 32, 32);
    EXPECT_TRUE(shortShow.nextFrame());
    EXPECT_TRUE(shortShow.nextFrame());
    EXPECT_FALSE(shortShow.nextFrame()) << "0.12 s is past the end";
}

TEST_F(Analyzer, AShortFirstBlockOrBadBlocksLeaveNoEmptyCaches)
{
    CAudioAnalyzerAnimationExtractor analyzer(10.0, 640, 360);
    // Two frames give no bands at all.
    analyzer.enqueue(0.05, block(sine(2, 2, 1000)).get());
    analyzer.nextFrame();
    EXPECT_EQ(analyzer.getBandCount(), 0);
    EXPECT_TRUE(runs(frameOf(analyzer), 640, 251).empty()) << "the background only";

    // Blocks without whole frames are skipped, never divided by.
    analyzer.enqueue(0.1, block(sine(512, 1, 1000), 0).get());
    analyzer.enqueue(0.1, block(std::vector<std::int16_t>(1001, 7), 2).get());
    analyzer.enqueue(0.1, block(sine(2048, 2, 1000)).get());
    analyzer.nextFrame();
    EXPECT_EQ(analyzer.getBandCount(), 64);
    EXPECT_EQ(runs(frameOf(analyzer), 640, 251).size(), 64u);

    // After a resize the caches come back with the next analysis.
    analyzer.setSize(wxSize(320, 180));
    // A resize throws the caches away, so there are no bands until sound is analysed at the new
    // size.
    EXPECT_EQ(analyzer.getBandCount(), 0);
    EXPECT_EQ(analyzer.getWidth(), 320);
    analyzer.enqueue(0.2, block(sine(2048, 2, 1000)).get());
    analyzer.nextFrame();
    // The lowest bar row is 180 - 8 - 100 - 1 = 71. Bars are (320 - 16 - 64) / 64 pixels wide, cut
    // to 3, and all 64 still stand apart.
    EXPECT_EQ(runs(frameOf(analyzer), 320, 180 - 109).size(), 64u);
}

TEST_F(Analyzer, FixedAnswers)
{
    // Sizes of zero or less are raised to 1 in each direction.
    CAudioAnalyzerAnimationExtractor analyzer(12.5, 0, -3);
    EXPECT_EQ(analyzer.getWidth(), 1) << "no empty frame";
    EXPECT_EQ(analyzer.getHeight(), 1);
    EXPECT_DOUBLE_EQ(analyzer.getDuration(), 12.5);
    EXPECT_DOUBLE_EQ(analyzer.getFrameDuration(), 0.04);
    EXPECT_DOUBLE_EQ(analyzer.getFrameRate(), 25);
    EXPECT_DOUBLE_EQ(analyzer.getTimeOffset(), 0);
    EXPECT_TRUE(analyzer.hasVideo() && analyzer.canSeek() && analyzer.isSequential());
    EXPECT_EQ(analyzer.getDroppedFrameCount(), 0);
    std::uint8_t pixels[4];
    // The buffer is large enough for the 1 x 1 picture, so the refusal is not a matter of size:
    // frames are read through lockFrame.
    EXPECT_FALSE(analyzer.copyFrame(pixels, 4, 1));
    EXPECT_EQ(analyzer.setQuality(3), 0);
}

// The player thread analyses and reads frames while the GUI thread seeks
// and resizes: the two locks are always taken in the same order.
TEST_F(Analyzer, PlayerAndGuiThreadsShareIt)
{
    // The very long duration keeps the player thread from running into the end of the show.
    CAudioAnalyzerAnimationExtractor analyzer(1e6, 320, 180);
    // One block is queued again and again under new times, so the loop spends its time on locking
    // and analysis, not on making samples.
    const orvo::P<Block> sound = block(sine(2048, 2, 440));
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread player([&] {
        double t = 0;
        while (!stop) {
            analyzer.enqueue(t += 0.04, sound.get());
            analyzer.nextFrame();
            const std::uint8_t* pixels = nullptr;
            std::int32_t stride = 0;
            // Touches the last row at the stride just reported. If setSize could change the height
            // between lockFrame and unlockFrame, this would read outside the frame. Byte 3 is the
            // pixel's alpha.
            if (analyzer.lockFrame(pixels, stride) && pixels[stride * (analyzer.getHeight() - 1) + 3] == 255)
                ++frames;
            // Called whether or not the lock gave a frame; a seek often leaves none.
            analyzer.unlockFrame();
        }
    });
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0)
            analyzer.setSize(wxSize(320 + i % 7, 180 + i % 5));
        else
            analyzer.seek(0.0, 0);
        std::this_thread::yield();
    }
    // Has to be set before join, which otherwise waits for ever on the player loop.
    stop = true;
    player.join();
    EXPECT_GT(frames.load(), 0);
}

// --- the frame-buffer listener ---------------------------------------------

TEST(BufferedExtractorListener, ReportsUntilDisabled)
{
    const auto listener = orvo::createObject<CBufferedExtractorListener>();
    // Starting at -1 shows that the listener writes both values even before its first report.
    std::int32_t filled = -1, capacity = -1;
    listener->getBufferLevel(filled, capacity);
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(capacity, 0);
    listener->report(0, 7, 10);
    listener->getBufferLevel(filled, capacity);
    EXPECT_EQ(filled, 7);
    EXPECT_EQ(capacity, 10);

    listener->setEnabled(false);
    // A report that arrives while disabled is still recorded, only hidden behind the answer of 20
    // of 20. Enabling again brings out the 1.
    listener->report(0, 1, 10);
    listener->getBufferLevel(filled, capacity);
    EXPECT_EQ(filled, 20) << "a disabled listener answers a full buffer";
    EXPECT_EQ(capacity, 20);
    listener->setEnabled(true);
    listener->getBufferLevel(filled, capacity);
    EXPECT_EQ(filled, 1);

    // The flag is already set on a new listener; clearing and setting go through separate calls.
    EXPECT_TRUE(listener->getFlag());
    listener->clearFlag(0);
    EXPECT_FALSE(listener->getFlag());
    listener->setFlag(0);
    EXPECT_TRUE(listener->getFlag());
}

} // namespace
