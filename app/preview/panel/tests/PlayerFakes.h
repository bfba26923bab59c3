/*
 * Replaces the sound hardware and the renderer, so that playback is driven by a clock the test
 * controls. FakeVideo and FakeAudio produce the input; the device counts the bytes fed to it and,
 * at each call that needs the position, works out from the elapsed fake time how many of them have
 * been played. Time reaches the device through FakeClock, which fakeSleep() moves when
 * sleepingClock is set. The fakes count calls and record seeks so that tests can check what was
 * asked of them.
 */
#pragma once

// What the player tests drive the panel with: a sound device whose played
// position moves with the fake clock while it is open, unpaused and fed, the
// media system that hands it out, numbered frames of known colours and a
// tone, and the clock whose sleeps move it.

#include "orvo/Object.h"
#include "orvo/media/IAudioOutDevice.h"
#include "orvo/media/ISystem.h"
#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"

#include "testsupport/FakeClock.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace playertest {

// The fake clock the sleeps move; one at a time.
inline std::atomic<testsupport::FakeClock*> sleepingClock{nullptr};
// With no clock set it returns at once. The pointer is not owned, so it has to be cleared before
// its clock goes away.
inline void fakeSleep(std::uint32_t milliseconds)
{
    if (testsupport::FakeClock* clock = sleepingClock.load())
        clock->advance(milliseconds);
}

class FakeDevice : public orvo::CObject, public virtual orvo::media::IAudioOutDevice {
public:
    // The defaults put the better format first; tests replace the list with setFormats().
    FakeDevice() { setFormats({{44100, 16, 2}, {22050, 16, 2}}); }

    struct Format {
        std::int32_t rate, bits, channels;
    };
    // Takes no lock, so call it before a player starts using the device. An empty list is allowed
    // and leaves the device without a format.
    void setFormats(const std::vector<Format>& formats)
    {
        m_formats.clear();
        for (const Format& f : formats)
            m_formats.push_back(orvo::createObject<orvo::media::CAudioFormat>(f.rate, f.bits, f.channels));
    }

    orvo::String getName() override { return orvo::String("fake"); }
    std::int32_t getFormatCount() override { return std::int32_t(m_formats.size()); }
    // at() throws std::out_of_range for an index outside the list.
    orvo::P<orvo::media::CAudioFormat> getFormat(std::int32_t index) override { return m_formats.at(index); }
    orvo::P<orvo::media::CAudioFormat> getBestFormat() override
    {
        orvo::P<orvo::media::CAudioFormat> best;
        // A format wins when it is no worse in all three values, so on a tie the later one is
        // taken. A mixed one loses: 22050/24/2 does not replace 44100/16/2. Null for an empty
        // list.
        for (const auto& f : m_formats)
            if (!best || (f->getSampleRate() >= best->getSampleRate() &&
                          f->getBitsPerSample() >= best->getBitsPerSample() &&
                          f->getChannels() >= best->getChannels()))
                best = f;
        return best;
    }
    orvo::P<orvo::media::CAudioFormat> findFormat(std::int32_t rate, std::int32_t bits,
                                                  std::int32_t channels) override
    {
        // An exact match of all three values or null; there is no nearest format.
        for (const auto& f : m_formats)
            if (f->getSampleRate() == rate && f->getBitsPerSample() == bits && f->getChannels() == channels)
                return f;
        return nullptr;
    }
    void reset() override
    {
        std::lock_guard lock(m_mutex);
        // Brings m_last up to now before the counts go to zero. The device stays open and keeps
        // its pause state, volume and byte rate.
        advance();
        m_written = m_played = 0;
        ++resets;
    }
    bool isOpen() override { return m_open; }
    void open(const orvo::P<orvo::media::CAudioFormat>& format) override
    {
        std::lock_guard lock(m_mutex);
        // Opening starts afresh: unpaused, counts at zero, full volume, whatever was set before.
        m_open = true;
        m_paused = false;
        m_written = m_played = 0;
        // Bytes a second: 44100 * 2 * 16 / 8 = 176400. The first factor is widened so the product
        // is made in 64 bits.
        m_byteRate =
            std::int64_t(format->getSampleRate()) * format->getChannels() * format->getBitsPerSample() / 8;
        // Time before the opening must not count as played.
        m_last = testsupport::FakeClock::millis();
        m_volume = 1.0;
        openedRate = format->getSampleRate();
        ++opens;
    }
    void close() override
    {
        std::lock_guard lock(m_mutex);
        // A second close does nothing and is not counted, so `closes` tells how often an open
        // device was closed.
        if (!m_open)
            return;
        m_open = false;
        m_written = m_played = 0;
        ++closes;
    }
    bool isPaused() override { return m_paused; }
    void pause() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return;
        // Has to come before the flag is set: advance() plays nothing while paused, so the time
        // since the last call would be lost.
        advance();
        m_paused = true;
    }
    void unpause() override
    {
        std::lock_guard lock(m_mutex);
        // Runs while the flag is still set, which moves m_last to now without playing. The other
        // way round, the whole pause would count as played time.
        advance();
        m_paused = false;
    }
    bool isPlaying() override { return m_open && !m_paused; }
    // The contents are ignored; just the byte count matters. A closed device throws.
    void addData(const void*, std::int32_t count) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            throw orvo::CError(orvo::String("Could not add to buffer"));
        // Time is settled before the new bytes arrive, so a device that ran dry doesn't play them
        // in the past. At 176400 bytes a second, 17640 bytes last 100 ms; if 17640 more arrive
        // after 150 ms, all of them are still buffered.
        advance();
        m_written += count;
        // Unlike m_written, this total runs on through reset(), open() and close().
        written += count;
    }
    std::int64_t getBufferedByteCount() override
    {
        std::lock_guard lock(m_mutex);
        advance();
        // Not below zero after feeding, since advance() caps m_played at m_written.
        return m_written - m_played;
    }
    double getPosition() override
    {
        // Thrown before the lock is taken, so the device's state is unchanged by the failure.
        if (failPosition)
            throw orvo::CError(orvo::String("the device went away"));
        std::lock_guard lock(m_mutex);
        advance();
        // Seconds played since the last open or reset, plus `lead`: 88200 / 176400 is 0.5. The
        // byte rate is 0 until the first open, and the test for it avoids dividing by zero.
        return m_byteRate > 0 ? double(m_played) / double(m_byteRate) + lead : 0.0;
    }
    bool hasCapability(std::int32_t) override { return true; }
    double getVolume() override { return m_open ? m_volume.load() : 0.0; }
    // Ignored while closed, and open() sets the level back to 1, so a player has to apply its
    // volume after opening. Values are limited to 0 to 1.
    void setVolume(double level) override
    {
        if (m_open)
            m_volume = std::clamp(level, 0.0, 1.0);
    }
    orvo::P<orvo::CException> takeRefillError() override { return nullptr; }

    // The clock stands still for the device (it plays nothing).
    std::atomic<bool> stalled{false};
    // Seconds the position reads ahead of what was played.
    std::atomic<double> lead{0};
    // While set, getPosition() throws, as if the device had gone away during playback.
    std::atomic<bool> failPosition{false};
    // Atomic, so a test can read the counters while a player thread uses the device.
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> resets{0};
    std::atomic<std::int64_t> written{0};
    // The sample rate of the latest open(), which shows what format the player chose.
    std::atomic<std::int32_t> openedRate{0};

private:
    // Under m_mutex: plays what the clock allows.
    void advance()
    {
        const std::int64_t now = testsupport::FakeClock::millis();
        // Milliseconds times bytes a second over 1000: 10 ms at 176400 is 1764 bytes. It can't
        // play more than was written.
        if (m_open && !m_paused && !stalled)
            m_played = std::min(m_written, m_played + (now - m_last) * m_byteRate / 1000);
        // Updated while paused, stalled or closed too, so that time is dropped and not made up
        // later.
        m_last = now;
    }

    std::vector<orvo::P<orvo::media::CAudioFormat>> m_formats;
    // Not recursive: advance() is called with it held and must not take it itself.
    std::mutex m_mutex;
    // Atomic because isOpen(), isPaused(), isPlaying() and getVolume() read these without the
    // mutex.
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_paused{false};
    std::atomic<double> m_volume{0};
    // The two counts are in bytes and m_last is in milliseconds of the fake clock.
    std::int64_t m_byteRate = 0;
    std::int64_t m_written = 0;
    std::int64_t m_played = 0;
    std::int64_t m_last = 0;
};

class FakeSystem : public orvo::CObject, public virtual orvo::media::ISystem {
public:
    std::int32_t getDeviceCount() override { return 1; }
    // The index is ignored: the default device and any indexed one are the same object, so a test
    // can configure and watch it through `device`.
    orvo::P<orvo::media::IAudioOutDevice> getDevice(std::int32_t) override { return device; }
    orvo::P<orvo::media::IAudioOutDevice> getDefaultDevice() override { return device; }
    bool hasAudioOutput(bool) override { return true; }

    orvo::P<FakeDevice> device = orvo::createObject<FakeDevice>();
};

// Frames 0, 1, ... of `width` x `height`, 25 a second, each of one colour
// (blue = the number, green = 100, red = 200); frame times n / 25.
class FakeVideo : public orvo::CObject, public vantel::IAnimationExtractor {
public:
    FakeVideo(int frames, int width = 64, int height = 36)
        : m_frames(frames), m_width(width), m_height(height)
    {
    }

    void start() override { ++starts; }
    void stop() override {}
    void rewind() override
    {
        ++rewinds;
        m_next = 0;
    }
    void seek(double time, std::int32_t) override
    {
        seeks.push_back(time);
        // The first frame at or after the time: 0.05 * 25 is 1.25, which gives frame 2. The small
        // deduction keeps a product that rounding left a hair above 7 at frame 7 instead of 8.
        // Times before the start give frame 0. The current frame stays until nextFrame() is
        // called.
        m_next = std::max(0, int(std::ceil(time * 25 - 1e-6)));
    }
    bool nextFrame() override
    {
        // Tested before m_next moves, so calling again fails at the same frame until a seek or
        // rewind. The default of -1 turns it off.
        if (failAt >= 0 && m_next == failAt)
            throw std::runtime_error("the renderer broke at a frame");
        // At the end the last frame stays current, so its time and pixels can still be read.
        if (m_next >= m_frames)
            return false;
        m_current = m_next++;
        return true;
    }
    // Follows the frame last taken, not the next: frame 50 is at 2.0 s. Before the first frame
    // m_current is -1 and the result is -0.04.
    double getFrameTime() const override { return m_current / 25.0; }
    double getFrameDuration() const override { return 0.04; }
    double getDuration() const override { return m_frames / 25.0; }
    void postMessage(vantel::IMessage*) override { ++messages; }

    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getHeight() const override { return m_height; }
    bool hasVideo() const override { return true; }
    bool canSeek() const override { return true; }
    bool isSequential() const override { return true; }
    double getFrameRate() const override { return 25; }
    // The pixels belong to this object and are rewritten by the next call. The stride has no
    // padding: 64 pixels of 4 bytes give 256. The frame number is kept in one byte, so frame 256
    // looks like frame 0.
    bool lockFrame(const std::uint8_t*& pixels, std::int32_t& stride) override
    {
        m_pixels.resize(std::size_t(m_width) * m_height * 4);
        for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
            m_pixels[i] = std::uint8_t(m_current);
            m_pixels[i + 1] = 100;
            m_pixels[i + 2] = 200;
            m_pixels[i + 3] = 255;
        }
        pixels = m_pixels.data();
        stride = m_width * 4;
        return true;
    }
    void unlockFrame() override {}
    double getTimeOffset() const override { return 0; }
    std::int32_t getDroppedFrameCount() const override { return 0; }
    void setPrefetchTime(double) override {}
    bool copyFrame(std::uint8_t*, std::int32_t, std::int32_t) override { return false; }
    void setFrameDrop(double ratio) override { frameDrops.push_back(ratio); }
    std::int32_t setQuality(std::int32_t) override { return 0; }

    int current() const { return m_current; }

    // Set before frames are taken; these members are plain, not atomic like the device's.
    int failAt = -1;
    int starts = 0;
    int rewinds = 0;
    int messages = 0;
    std::vector<double> seeks;
    std::vector<double> frameDrops;

private:
    int m_frames;
    int m_width;
    int m_height;
    int m_next = 0;
    int m_current = -1;
    std::vector<std::uint8_t> m_pixels;
};

// 16-bit stereo blocks of 4096 frames of a 440 Hz tone.
class FakeChunk : public orvo::CObject, public vantel::IAudioChunk {
public:
    // `first` is the chunk's position in the whole tone, so the sine goes on without a jump from
    // one chunk to the next.
    explicit FakeChunk(std::int64_t first, int rate) : m_samples(4096 * 2)
    {
        for (std::size_t i = 0; i < 4096; ++i)
            m_samples[2 * i] = m_samples[2 * i + 1] =
                std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(first + std::int64_t(i)) / rate));
    }
    const void* getData() const override { return m_samples.data(); }
    // In bytes: 4096 frames * 2 channels * 2 bytes = 16384.
    std::size_t getSize() const override { return m_samples.size() * 2; }
    std::int32_t getChannelCount() const override { return 2; }
    std::int32_t getBitsPerSample() const override { return 16; }
    const std::int16_t* getSamples() const override { return m_samples.data(); }
    // Counts the samples of both channels, so 8192 for the 4096 frames.
    std::int32_t getSampleCount() const override { return std::int32_t(m_samples.size()); }

private:
    std::vector<std::int16_t> m_samples;
};

class FakeAudio : public orvo::CObject, public vantel::IAudioExtractor {
public:
    FakeAudio(double seconds, int rate = 44100) : m_frames(std::int64_t(seconds * rate)), m_rate(rate) {}

    orvo::P<vantel::IAudioChunk> nextChunk() override
    {
        // Chunks keep their full length at the end: one second at 44100 Hz comes as 11 chunks,
        // 45056 frames, and getTime() then reads slightly past getDuration().
        if (m_position >= m_frames)
            return nullptr;
        auto chunk = orvo::createObject<FakeChunk>(m_position, m_rate);
        m_position += 4096;
        return chunk;
    }
    void postMessage(vantel::IMessage*) override { ++messages; }
    void start() override { ++starts; }
    void halt() override { ++halts; }
    bool hasMore() const override { return m_position < m_frames; }
    void rewind() override
    {
        ++rewinds;
        m_position = 0;
    }
    void seek(double time) override
    {
        seeks.push_back(time);
        // Goes to any frame, not just a chunk boundary. A time past the end isn't clamped;
        // nextChunk() then returns null.
        m_position = std::int64_t(time * m_rate);
    }
    // Where the next chunk starts, not where the last one did.
    double getTime() const override { return double(m_position) / m_rate; }
    std::int32_t getSampleRate() const override { return m_rate; }
    double getDuration() const override { return double(m_frames) / m_rate; }

    int starts = 0;
    int halts = 0;
    int rewinds = 0;
    int messages = 0;
    std::vector<double> seeks;

private:
    // Length and position are in frames, one sample for each channel, not in bytes or single
    // samples.
    std::int64_t m_frames;
    int m_rate;
    std::int64_t m_position = 0;
};

} // namespace playertest
