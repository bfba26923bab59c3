#pragma once

// The picture source of a show that has sound but no pictures: it takes the
// sound blocks the player writes to the audio output and draws each frame
// itself as a spectrum, bars with falling peak marks over the skin's
// "background.png".
//
// Threads: construction, setSize and setBottomMargin run on the GUI thread
// (they read the skin); enqueue, nextFrame, lockFrame and unlockFrame on the
// player thread; rewind and seek on either. The frame is drawn in plain
// pixel code into the analyzer's own B,G,R,A buffer (rows top-down, alpha
// 255), so the player thread touches no wx bitmap. Locks: the queue lock
// guards the queue, the time and the level caches, the frame lock the
// frame, its size and the background; the queue lock is always taken
// first.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/wx/preview/AudioAnalyzerSpectrum.h"

#include <wx/gdicmn.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class wxBitmap;

namespace vantel::wx::preview {

class CAudioAnalyzerAnimationExtractor : public orvo::CObject, public vantel::IAnimationExtractor {
public:
    static constexpr double kFrameDuration = 0.04;
    static constexpr std::int32_t kSamplesPerAnalysis = 1024;

    // One queued sound block with the audio time the player gave with it.
    class CAudioAnalyzerQueue : public orvo::CObject {
    public:
        CAudioAnalyzerQueue(double time, vantel::IAudioChunk* block) : m_time(time), m_block(block) {}
        double getTime() const { return m_time; }
        vantel::IAudioChunk* getBlock() const { return m_block.get(); }

    private:
        double m_time;
        orvo::P<vantel::IAudioChunk> m_block;
    };

    // A blank frame of the size (each side at least 1). GUI thread; throws
    // the skin manager's error when "background.png" is missing.
    CAudioAnalyzerAnimationExtractor(double duration, std::int32_t width, std::int32_t height);
    ~CAudioAnalyzerAnimationExtractor() override;

    // Queues the block (holding a reference) with its audio time.
    void enqueue(double time, vantel::IAudioChunk* block);
    // Pixels kept free below the bars besides the fixed 8 (100 at first).
    void setBottomMargin(std::int32_t pixels) { m_bottomMargin = pixels; }
    std::int32_t getBottomMargin() const { return m_bottomMargin; }
    // A new blank frame and background of the size (each side at least 1);
    // the caches are made again at the next analysis. GUI thread.
    void setSize(const wxSize& size);
    std::size_t getQueueLength() const;
    // The number of bands the caches were made for, 0 while there are none.
    std::int32_t getBandCount() const;
    const CAudioAnalyzerCache* getLevelCache() const { return m_levelCache.get(); }
    const CAudioAnalyzerCache* getPeakCache() const { return m_peakCache.get(); }

    // vantel::IAnimation. start and rewind empty the queue, zero the caches,
    // drop the frame and go back to 0; seek does the same at its time.
    void start() override;
    void stop() override {}
    void rewind() override;
    void seek(double time, std::int32_t flag) override;
    // Advances 0.04 s and analyses the first 1024 samples queued at or after
    // that time; answers whether the show goes on.
    bool nextFrame() override;
    double getFrameTime() const override;
    double getFrameDuration() const override { return kFrameDuration; }
    double getDuration() const override { return m_duration; }
    void postMessage(vantel::IMessage*) override {}

    // vantel::IAnimationExtractor.
    std::int32_t getWidth() const override;
    std::int32_t getHeight() const override;
    bool hasVideo() const override { return true; }
    bool canSeek() const override { return true; }
    bool isSequential() const override { return true; }
    double getFrameRate() const override { return 25.0; }
    // Takes the frame lock, also when there is no frame (null and 0);
    // unlockFrame follows every lockFrame.
    bool lockFrame(const std::uint8_t*& pixels, std::int32_t& stride) override;
    void unlockFrame() override;
    double getTimeOffset() const override { return 0.0; }
    std::int32_t getDroppedFrameCount() const override { return 0; }
    void setPrefetchTime(double) override {}
    bool copyFrame(std::uint8_t*, std::int32_t, std::int32_t) override { return false; }
    void setFrameDrop(double) override {}
    std::int32_t setQuality(std::int32_t) override { return 0; }

private:
    // The skin's background covering the size, over black. GUI thread.
    std::vector<std::uint8_t> makeBackground(std::int32_t width, std::int32_t height) const;
    // Both locks held.
    void renderBars();
    // Queue lock held.
    void resetCaches();
    void restart(double time);

    double m_duration;
    mutable std::mutex m_queueLock;
    // Written under the queue lock, read without one.
    std::atomic<double> m_time{0.0};
    std::deque<orvo::P<CAudioAnalyzerQueue>> m_queue;
    orvo::P<CAudioAnalyzerCache> m_peakCache;
    orvo::P<CAudioAnalyzerCache> m_levelCache;
    std::atomic<std::int32_t> m_bottomMargin{100};

    mutable std::mutex m_frameLock;
    // Written under the frame lock, read without one.
    std::atomic<std::int32_t> m_width;
    std::atomic<std::int32_t> m_height;
    std::vector<std::uint8_t> m_frame;
    bool m_hasFrame = true;
    std::vector<std::uint8_t> m_background;

    // Read on the GUI thread at construction; plain values afterwards.
    const wxBitmap* m_backgroundSkin;
    SRgb m_topColour;
    SRgb m_bottomColour;
    SRgb m_peakColour;
};

} // namespace vantel::wx::preview
