#pragma once
// A wave-out device: PCM bytes collect in a buffer, a playback thread hands
// whole 16384-byte blocks to the device in a ring of ten headers, and the
// device returns them through MM_WOM_DONE to a hidden message window.
#include "orvo/BufferedStream.h"
#include "orvo/Thread.h"
#include "orvo/media/IAudioOutDevice.h"
#include "orvo/win32/CMessageWindow.h"
#include "winapi/kernel32/threads.h"
#include "winapi/winmm.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace orvo::media::win32 {

class CAudioOutDevice : public CObject,
                        public virtual IAudioOutDevice,
                        public virtual orvo::win32::CMessageWindow::IMessageListener {
public:
    static constexpr std::int32_t kBlockSize = 16384;
    static constexpr std::int32_t kHeaderCount = 10;
    static constexpr std::int32_t kRefillInterval = 250;
    // How long close waits for the playback thread.
    static constexpr std::int32_t kThreadStopLimit = 5000;

    // What the playback thread reaches the device through: cleared (under its
    // lock) before the device goes, so the thread never uses a freed device.
    struct PlaybackLink {
        std::mutex lock;
        CAudioOutDevice* device = nullptr;
    };

    class CPlaybackThread : public CObject {
    public:
        explicit CPlaybackThread(std::shared_ptr<PlaybackLink> link) : m_link(std::move(link)) {}
        // Refills every 250 ms until stopped.
        void run();
        void requestStop();
        // True when run has ended within the time.
        bool waitEnded(std::int32_t milliseconds);

    private:
        std::shared_ptr<PlaybackLink> m_link;
        std::mutex m_stateLock;
        std::condition_variable m_changed;
        bool m_stop = false;
        bool m_ended = false;
    };

    // Creates the message window on the calling thread.
    CAudioOutDevice(std::int32_t index, const String& name, std::vector<P<CAudioFormat>> formats,
                    std::int32_t capabilities);
    // Closes a device that is still open.
    ~CAudioOutDevice() override;
    CAudioOutDevice(const CAudioOutDevice&) = delete;
    CAudioOutDevice& operator=(const CAudioOutDevice&) = delete;

    String getName() override { return m_name; }
    std::int32_t getFormatCount() override { return static_cast<std::int32_t>(m_formats.size()); }
    P<CAudioFormat> getFormat(std::int32_t index) override;
    P<CAudioFormat> getBestFormat() override;
    P<CAudioFormat> findFormat(std::int32_t sampleRate, std::int32_t bits, std::int32_t channels) override;
    void reset() override;
    bool isOpen() override { return m_openFormat.load() != nullptr; }
    void open(const P<CAudioFormat>& format) override;
    void close() override;
    bool isPaused() override { return m_paused.load(); }
    void pause() override;
    void unpause() override;
    bool isPlaying() override;
    void addData(const void* data, std::int32_t count) override;
    std::int64_t getBufferedByteCount() override;
    double getPosition() override;
    bool hasCapability(std::int32_t flag) override { return (m_capabilities & flag) != 0; }
    double getVolume() override;
    void setVolume(double level) override;
    P<CException> takeRefillError() override;

    void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

    // One refill step (the playback thread's work).
    void refill();
    // Headers in each list: queued, done, free.
    std::int32_t getQueuedHeaderCount();
    std::int32_t getFreeHeaderCount();

private:
    struct Header {
        winapi::WAVEHDR header{};
        std::unique_ptr<char[]> block;
    };
    // Leaves the buffer lock also when the refill throws.
    class CSectionLock {
    public:
        explicit CSectionLock(winapi::CRITICAL_SECTION& section) : m_section(section)
        {
            winapi::EnterCriticalSection(&m_section);
        }
        ~CSectionLock() { winapi::LeaveCriticalSection(&m_section); }
        CSectionLock(const CSectionLock&) = delete;
        CSectionLock& operator=(const CSectionLock&) = delete;

    private:
        winapi::CRITICAL_SECTION& m_section;
    };

    void refillBlocks();
    // Under the buffer lock: unprepares every returned header into the free
    // list (all queued ones too when `all`, after a reset).
    void recycleHeaders(bool all);

    String m_name;
    std::int32_t m_index;
    std::int32_t m_capabilities;
    std::atomic<bool> m_paused{false};
    std::vector<P<CAudioFormat>> m_formats;
    P<CAudioFormat> m_openFormatHolder;
    std::atomic<CAudioFormat*> m_openFormat{nullptr};
    winapi::CRITICAL_SECTION m_bufferLock;
    winapi::CRITICAL_SECTION m_refillLock;
    std::deque<winapi::WAVEHDR*> m_queued;
    std::deque<winapi::WAVEHDR*> m_done;
    std::deque<winapi::WAVEHDR*> m_free;
    P<CBufferedIOStream> m_data;
    std::atomic<winapi::HWAVEOUT> m_handle{nullptr};
    P<CPlaybackThread> m_playbackThread;
    P<IThread> m_playbackWorker;
    std::shared_ptr<PlaybackLink> m_link;
    P<orvo::win32::CMessageWindow> m_window;
    std::vector<Header> m_headers;
    std::mutex m_errorLock;
    P<CException> m_refillError;
};

} // namespace orvo::media::win32
