/*
 * Turns queued audio chunks into a picture of spectrum bars with peak marks. nextFrame moves the
 * clock on, drops the chunks behind it, has computeSpectrum analyse the next samples, feeds the
 * two caches and lets renderBars draw into m_frame; a reader gets that picture between lockFrame
 * and unlockFrame. m_queueLock guards the queue and the caches, m_frameLock the pixels. Where both
 * are held at once the queue's is taken first, and new code must keep that order to avoid a
 * deadlock.
 */
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"

#include "halv/PreviewServices.h"
#include "vantel/wx/preview/PreviewHelpers.h"
#include "vantel/wx/preview/SkinManager.h"
#include "wxutil/GuiThread.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>

namespace vantel::wx::preview {

namespace {

SRgb rgbOf(const wxColour& colour)
{
    return SRgb{colour.Red(), colour.Green(), colour.Blue()};
}

// One pixel of a B,G,R,A row.
void put(std::uint8_t* p, const SRgb& c)
{
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
    p[3] = 255;
}

} // namespace

CAudioAnalyzerAnimationExtractor::CAudioAnalyzerAnimationExtractor(double duration, std::int32_t width,
                                                                   std::int32_t height)
    : m_duration(duration), m_width(std::max(1, width)), m_height(std::max(1, height))
{
    wxutil::requireGuiThread("making the audio analyzer");
    const orvo::P<CSkinManager>& skin = halv::previewSkinManager();
    // Kept unscaled, so that each setSize scales from the skin's own picture and not from one
    // already scaled.
    m_backgroundSkin = skin->getBitmap("background.png");
    m_topColour = rgbOf(skin->getColour("audio_analyzer_top"));
    m_bottomColour = rgbOf(skin->getColour("audio_analyzer_bottom"));
    m_peakColour = rgbOf(skin->getColour("audio_analyzer_peak"));
    m_background = makeBackground(m_width, m_height);
    m_frame.assign(m_background.size(), 0);
    for (std::size_t i = 3; i < m_frame.size(); i += 4)
        m_frame[i] = 255;
}

CAudioAnalyzerAnimationExtractor::~CAudioAnalyzerAnimationExtractor() = default;

std::vector<std::uint8_t> CAudioAnalyzerAnimationExtractor::makeBackground(std::int32_t width,
                                                                           std::int32_t height) const
{
    const wxImage image = scaleImageToSize(m_backgroundSkin->ConvertToImage(), wxSize(width, height));
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i) {
        // Drawn over the black of a new frame.
        const unsigned a = alpha[i];
        // Adding 127 before the division rounds to nearest: 200 at alpha 128 is 25727 / 255 = 100.
        // wxImage stores R,G,B, hence the offsets 2, 1, 0.
        pixels[i * 4] = static_cast<std::uint8_t>((rgb[i * 3 + 2] * a + 127) / 255);
        pixels[i * 4 + 1] = static_cast<std::uint8_t>((rgb[i * 3 + 1] * a + 127) / 255);
        pixels[i * 4 + 2] = static_cast<std::uint8_t>((rgb[i * 3] * a + 127) / 255);
        pixels[i * 4 + 3] = 255;
    }
    return pixels;
}

void CAudioAnalyzerAnimationExtractor::setSize(const wxSize& size)
{
    wxutil::requireGuiThread("resizing the audio analyzer");
    const std::int32_t width = std::max(1, size.x);
    const std::int32_t height = std::max(1, size.y);
    std::vector<std::uint8_t> background = makeBackground(width, height);
    {
        // Size, background and frame change together, since renderBars copies the background over
        // the whole frame and takes its row length from m_width.
        const std::lock_guard<std::mutex> frame(m_frameLock);
        m_width = width;
        m_height = height;
        m_background = std::move(background);
        m_frame.assign(m_background.size(), 0);
        for (std::size_t i = 3; i < m_frame.size(); i += 4)
            m_frame[i] = 255;
        m_hasFrame = true;
    }
    // The frame lock is released by now; taking this one inside it would reverse nextFrame's
    // order. Without caches getBandCount answers 0 until nextFrame analyses audio again.
    const std::lock_guard<std::mutex> queue(m_queueLock);
    m_peakCache = nullptr;
    m_levelCache = nullptr;
}

// Chunks have to come in ascending time, because nextFrame drops them from the front and stops at
// the first one not yet past.
void CAudioAnalyzerAnimationExtractor::enqueue(double time, vantel::IAudioChunk* block)
{
    const std::lock_guard<std::mutex> queue(m_queueLock);
    m_queue.push_back(orvo::createObject<CAudioAnalyzerQueue>(time, block));
}

std::size_t CAudioAnalyzerAnimationExtractor::getQueueLength() const
{
    const std::lock_guard<std::mutex> queue(m_queueLock);
    return m_queue.size();
}

std::int32_t CAudioAnalyzerAnimationExtractor::getBandCount() const
{
    const std::lock_guard<std::mutex> queue(m_queueLock);
    return m_levelCache ? m_levelCache->size() : 0;
}

// Call with m_queueLock held. Either cache may be missing, before the first analysis or after
// setSize.
void CAudioAnalyzerAnimationExtractor::resetCaches()
{
    if (m_peakCache)
        m_peakCache->reset();
    if (m_levelCache)
        m_levelCache->reset();
}

// The next nextFrame shows time + kFrameDuration. The old picture is withdrawn, so lockFrame
// answers false until bars are drawn or setSize makes a black frame.
void CAudioAnalyzerAnimationExtractor::restart(double time)
{
    {
        const std::lock_guard<std::mutex> queue(m_queueLock);
        m_queue.clear();
        resetCaches();
        m_time = time;
    }
    const std::lock_guard<std::mutex> frame(m_frameLock);
    m_hasFrame = false;
}

void CAudioAnalyzerAnimationExtractor::start()
{
    restart(0.0);
}

void CAudioAnalyzerAnimationExtractor::rewind()
{
    restart(0.0);
}

void CAudioAnalyzerAnimationExtractor::seek(double time, std::int32_t)
{
    restart(time);
}

double CAudioAnalyzerAnimationExtractor::getFrameTime() const
{
    return m_time;
}

std::int32_t CAudioAnalyzerAnimationExtractor::getWidth() const
{
    return m_width;
}

std::int32_t CAudioAnalyzerAnimationExtractor::getHeight() const
{
    return m_height;
}

// Advances the clock by one frame and returns true while the new time is still before the
// duration. Analysed chunks stay queued until their time lies behind the clock, so successive
// frames can share samples. Without usable audio the picture stays as it was, but the caches still
// fall.
bool CAudioAnalyzerAnimationExtractor::nextFrame()
{
    const std::lock_guard<std::mutex> queue(m_queueLock);
    const double time = m_time + kFrameDuration;
    m_time = time;
    if (time > 0) {
        while (!m_queue.empty() && m_queue.front()->getTime() < time)
            m_queue.pop_front();
        std::vector<SSampleBlock> blocks;
        std::int32_t total = 0;
        std::int32_t channels = 0;
        for (const orvo::P<CAudioAnalyzerQueue>& entry : m_queue) {
            if (total >= kSamplesPerAnalysis)
                break;
            const vantel::IAudioChunk* block = entry->getBlock();
            if (!block)
                continue;
            // The plug-in's blocks are outside input: a block whose samples
            // do not make whole frames is never divided by.
            const std::int32_t blockChannels = block->getChannelCount();
            const std::int32_t count = block->getSampleCount();
            const std::int16_t* samples = block->getSamples();
            if (blockChannels < 1 || count <= 0 || count % blockChannels != 0 || !samples)
                continue;
            // The last block is cut to what is still wanted: with 300 samples to go, a block of
            // 1000 gives 300.
            const std::int32_t taken = std::min(count, kSamplesPerAnalysis - total);
            blocks.push_back(SSampleBlock{samples, taken});
            total += taken;
            channels = blockChannels;
        }
        if (!blocks.empty()) {
            const orvo::P<CAudioAnalyzerResult> result = computeSpectrum(blocks, channels);
            // Only the lower half of the levels is kept: 256 values make 128 bars. An empty
            // spectrum gives 0 bands, and renderBars then shows the bare background.
            const std::int32_t bands = result->getCount() / 2;
            // Made again for another band count, so that a short first
            // block never leaves caches without bands behind.
            if (!m_peakCache || m_peakCache->size() != bands)
                m_peakCache = orvo::createObject<CAudioAnalyzerCache>(bands, 1000, 3);
            // Levels hold for 10 ms against the peaks' 1000, so a bar sinks soon after the sound
            // while its peak mark lingers. Both lose 3 per call of fall.
            if (!m_levelCache || m_levelCache->size() != bands)
                m_levelCache = orvo::createObject<CAudioAnalyzerCache>(bands, 10, 3);
            m_peakCache->update(result->getValues(), bands);
            m_levelCache->update(result->getValues(), bands);
            const std::lock_guard<std::mutex> frame(m_frameLock);
            renderBars();
        }
    }
    // Comes after the drawing, so a new level is shown at full height before it can sink.
    if (m_peakCache)
        m_peakCache->fall();
    if (m_levelCache)
        m_levelCache->fall();
    return m_duration > time;
}

// Call with both locks held, as nextFrame does. The memcpy relies on m_background and m_frame
// having equal sizes, which the constructor and setSize ensure.
void CAudioAnalyzerAnimationExtractor::renderBars()
{
    const std::int32_t width = m_width;
    const std::int32_t height = m_height;
    const std::size_t stride = std::size_t(width) * 4;
    std::memcpy(m_frame.data(), m_background.data(), m_frame.size());
    m_hasFrame = true;
    const std::int32_t bands = m_levelCache ? m_levelCache->size() : 0;
    if (bands == 0)
        return;

    // Leaves 8 pixels at both sides and one between bars: width 336 and 64 bands give 256 / 64 = 4
    // pixels a bar, at x = 8, 13, 18 and so on. x stays fractional so that cut-off parts do not
    // add up.
    const double barWidth = double(width - 16 - bands) / bands;
    const std::int32_t baseline = height - 8 - m_bottomMargin;
    const int w = std::max(1, static_cast<int>(barWidth));
    const auto row = [&](int y) { return m_frame.data() + std::size_t(y) * stride; };

    double x = 8.0;
    for (std::int32_t i = 0; i < bands; ++i, x += barWidth + 1) {
        int v = m_levelCache->value(i);
        SRgb top = m_topColour;
        // From 51 up the top colour shifts, fully at 80: v = 65 gives 15 / 30 * 255 = 127.
        if (v >= 51)
            top = spectrumBarColour(top, static_cast<int>(std::min((v - 50) / 30.0, 1.0) * 255));
        v = std::max(v, 1);
        const int left = static_cast<int>(x);
        const int x0 = std::max(0, left), x1 = std::min(width, left + w);
        if (x0 >= x1)
            continue;
        for (int k = 0; k < v; ++k) {
            const int y = baseline - v + k;
            if (y < 0 || y >= height)
                continue;
            // The vertical gradient, top colour at the top row.
            const double t = v > 1 ? double(k) / (v - 1) : 0.0;
            SRgb c{static_cast<std::uint8_t>(top.red + (m_bottomColour.red - top.red) * t + 0.5),
                   static_cast<std::uint8_t>(top.green + (m_bottomColour.green - top.green) * t + 0.5),
                   static_cast<std::uint8_t>(top.blue + (m_bottomColour.blue - top.blue) * t + 0.5)};
            // Stripes two rows high every four rows from the base up, white
            // at alpha 50.
            const int fromBase = v - 1 - k;
            if (fromBase % 4 == 2 || fromBase % 4 == 3) {
                // A value of 100 becomes 100 + 7877 / 255 = 130.
                const auto lighten = [](std::uint8_t value) {
                    return static_cast<std::uint8_t>(value + ((255 - value) * 50 + 127) / 255);
                };
                c = SRgb{lighten(c.red), lighten(c.green), lighten(c.blue)};
            }
            std::uint8_t* p = row(y) + std::size_t(x0) * 4;
            for (int px = x0; px < x1; ++px, p += 4)
                put(p, c);
        }
    }

    if (!m_peakCache)
        return;
    x = 8.0;
    const int length = static_cast<int>(barWidth);
    for (std::int32_t i = 0; i < m_peakCache->size(); ++i, x += barWidth + 1) {
        // The row where a bar of that height would start, so a peak equal to the level covers the
        // bar's top row.
        const int y = baseline - std::max(1, m_peakCache->value(i));
        if (y < 0 || y >= height)
            continue;
        const int left = static_cast<int>(x);
        const int x0 = std::max(0, left), x1 = std::min(width, left + length);
        std::uint8_t* p = row(y) + std::size_t(std::max(0, x0)) * 4;
        for (int px = x0; px < x1; ++px, p += 4)
            put(p, m_peakColour);
    }
}

// Leaves m_frameLock held on both answers, so unlockFrame has to follow even a false one, on the
// same thread. The pointer is good until then; setSize may replace the buffer afterwards.
bool CAudioAnalyzerAnimationExtractor::lockFrame(const std::uint8_t*& pixels, std::int32_t& stride)
{
    m_frameLock.lock();
    if (!m_hasFrame) {
        pixels = nullptr;
        stride = 0;
        return false;
    }
    pixels = m_frame.data();
    stride = m_width * 4;
    return true;
}

void CAudioAnalyzerAnimationExtractor::unlockFrame()
{
    m_frameLock.unlock();
}

} // namespace vantel::wx::preview
