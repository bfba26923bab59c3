/*
 * Implements the waveOut functions and timeGetTime on top of an AudioBackend. waveOutOpen checks
 * the format, opens the chosen output and enters a WaveOutDevice in the device table, where later
 * calls find it by handle. waveOutWrite queues the caller's header; the playback thread copies its
 * data out in chunks, applies the volume, feeds the backend and marks the header done once the
 * backend's position has passed its end. The device's m_mutex guards the queue and counters but is
 * released during the backend's blocking write; the backend's generation number reveals a reset
 * made in that gap.
 */
#include "winmm/AudioBackend.h"
#include "winmm/AudioCapture.h"

#include "winapi/kernel32.h"
#include "winapi/user32.h"
#include "winapi/winmm.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <time.h>

namespace winapi {
namespace detail {
namespace {

enum class Output { Alsa, Null, None };

constexpr const char* alsaPcm = "default";

// Decided once, at the first wave-out call, and logged.
Output chosenOutput()
{
    static const Output output = [] {
        // "null" is tested first, so ALSA is not touched then. "alsa" gives no device at all when
        // the PCM does not open, while other values fall back to the null device.
        const char* env = std::getenv("VELMORA_AUDIO_DEVICE");
        const std::string wanted = env ? env : "auto";
        Output result;
        const char* why;
        if (wanted == "null") {
            result = Output::Null;
            why = "null device (VELMORA_AUDIO_DEVICE=null)";
        } else if (alsaAvailable(alsaPcm)) {
            result = Output::Alsa;
            why = "ALSA PCM \"default\"";
        } else if (wanted == "alsa") {
            result = Output::None;
            why = "none (VELMORA_AUDIO_DEVICE=alsa, but ALSA PCM \"default\" does not open)";
        } else {
            result = Output::Null;
            why = "null device (ALSA PCM \"default\" does not open)";
        }
        std::fprintf(stderr, "velmora: audio output: %s\n", why);
        return result;
    }();
    return output;
}

// target is a window, function or event handle depending on kind; instance is passed on to a
// callback function alone.
struct Callback {
    DWORD kind = CALLBACK_NULL;
    DWORD_PTR target = 0;
    DWORD_PTR instance = 0;
};

// One open device with its playback thread. Lock order is m_mutex first, then the backend's own
// lock, which is taken inside the backend's methods.
class WaveOutDevice {
public:
    WaveOutDevice(HWAVEOUT handle, const PcmFormat& format, std::unique_ptr<AudioBackend> backend,
                  const Callback& callback)
        : m_handle(handle), m_format(format), m_backend(std::move(backend)), m_callback(callback),
          m_capture(AudioCapture::get(format)),
          m_chunk(std::max(format.blockAlign(),
                           format.byteRate() / 50 / format.blockAlign() * format.blockAlign()))
    {
    }
    // After a successful close the thread is already joined and nothing is left to do. Otherwise
    // it must be stopped here, since it uses this object and destroying a joinable std::thread
    // ends the process.
    ~WaveOutDevice()
    {
        if (m_thread.joinable()) {
            stopThread();
            m_thread.join();
        }
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
        notify(MM_WOM_OPEN, nullptr);
    }

    // Queues the header itself, not a copy, so the caller must keep the header and its data alive
    // and unchanged until WHDR_DONE is set.
    MMRESULT write(WAVEHDR* header)
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return MMSYSERR_INVALHANDLE;
        // The application may poll dwFlags while the playback thread changes it, hence the atomic
        // access to a plain field.
        std::atomic_ref<DWORD> flags(header->dwFlags);
        if (!(flags.load() & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (flags.load() & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        header->lpNext = nullptr;
        // One store clears DONE and sets INQUEUE, so a poller never sees a reused header with both
        // flags set or both clear.
        flags.store((flags.load() & ~WHDR_DONE) | WHDR_INQUEUE);
        m_queue.push_back(header);
        m_wake.notify_all();
        return MMSYSERR_NOERROR;
    }

    void pause()
    {
        std::lock_guard lock(m_mutex);
        m_paused = true;
        // A backend write in progress holds the backend's lock only between its waits and does not
        // hold m_mutex, so this call gets through while the playback thread is blocked.
        m_backend->pause();
    }

    void restart()
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
        m_backend->resume();
        m_wake.notify_all();
    }

    // Returns the queued headers to the application as done, whether or not they were played.
    void reset()
    {
        std::lock_guard lock(m_mutex);
        // Comes before the headers are handed back: it starts a new generation, which ends a
        // blocked backend write and tells run that its chunk is out of date. The playback thread
        // works on its own copy of the data by then, so the application may reuse the buffers.
        m_backend->reset();
        for (WAVEHDR* header : m_queue)
            finish(header);
        m_queue.clear();
        // The backend's position restarts at 0, so the end marks and byte counts measured against
        // it must restart too.
        m_ends.clear();
        m_fedHeaders = 0;
        m_offset = 0;
        m_fedBytes = 0;
        m_wake.notify_all();
    }

    // False while headers are queued; otherwise ends the playback thread.
    bool close()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_queue.empty() || m_stop)
                return false;
        }
        // m_mutex is free again at this point; joining while holding it would deadlock, because
        // run needs it to see m_stop.
        stopThread();
        m_thread.join();
        // Keeps the recording in step with the clock up to the moment of closing.
        if (m_capture)
            m_capture->padTo(AudioCapture::Clock::now());
        // Sent after the join, so the playback thread cannot report a finished header after
        // MM_WOM_CLOSE.
        notify(MM_WOM_CLOSE, nullptr);
        return true;
    }

    std::uint64_t playedBytes() { return m_backend->playedBytes(); }
    const PcmFormat& format() const { return m_format; }
    DWORD volume() const { return m_volume.load(); }
    void setVolume(DWORD volume) { m_volume = volume; }

private:
    // Setting m_stop alone would not reach a thread blocked in the backend, so interrupt ends that
    // write, and the notification ends a wait in run.
    void stopThread()
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_backend->interrupt();
        m_wake.notify_all();
    }

    // Under m_mutex.
    void finish(WAVEHDR* header)
    {
        std::atomic_ref<DWORD> flags(header->dwFlags);
        // The flags change before the notification, so a receiver that looks at the header already
        // finds it done.
        flags.store((flags.load() & ~WHDR_INQUEUE) | WHDR_DONE);
        notify(MM_WOM_DONE, header);
    }

    // A window message is posted and handled later, but a callback function runs right here, on
    // the playback thread or on the one calling reset, close or open. For MM_WOM_DONE m_mutex is
    // held, and it is not recursive, so the function must not write to, pause or reset the same
    // device.
    void notify(UINT message, WAVEHDR* header)
    {
        switch (m_callback.kind) {
        case CALLBACK_WINDOW:
            PostMessageW(reinterpret_cast<HWND>(m_callback.target), message,
                         reinterpret_cast<WPARAM>(m_handle), reinterpret_cast<LPARAM>(header));
            break;
        case CALLBACK_FUNCTION:
            reinterpret_cast<WAVEOUTPROC>(m_callback.target)(m_handle, message, m_callback.instance,
                                                             reinterpret_cast<DWORD_PTR>(header), 0);
            break;
        case CALLBACK_EVENT:
            // The event carries no message or header: opening, a finished header and closing all
            // signal it alike.
            SetEvent(reinterpret_cast<HANDLE>(m_callback.target));
            break;
        default:
            break;
        }
    }

    // The playback thread: hands the queued headers to the backend in chunks
    // of 20 ms, and returns each once the backend has played all its bytes.
    void run()
    {
        std::vector<BYTE> chunk(m_chunk);
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // Each round retires played headers first, then feeds one chunk if it can, and sleeps
            // when there is nothing to feed.
            const std::uint64_t played = m_backend->playedBytes();
            // Headers finish in queue order. With end marks 3528 and 10584 and a position of 4000,
            // the first is returned and the second stays.
            while (m_fedHeaders > 0 && m_ends.front() <= played) {
                WAVEHDR* header = m_queue.front();
                m_queue.pop_front();
                m_ends.pop_front();
                --m_fedHeaders;
                finish(header);
            }
            if (!m_paused && m_fedHeaders < m_queue.size()) {
                // The fed headers are at the front of the queue, so m_fedHeaders is also the index
                // of the one being fed.
                WAVEHDR* header = m_queue[m_fedHeaders];
                // Rounded down to whole frames: 4002 bytes of 4-byte frames play as 4000.
                const std::size_t length =
                    header->dwBufferLength / m_format.blockAlign() * m_format.blockAlign();
                const std::size_t size = std::min(m_chunk, length - m_offset);
                // An empty header may have a null lpData. It still goes through the steps below
                // and is returned in its turn, after the headers before it have played.
                if (size > 0)
                    std::memcpy(chunk.data(), header->lpData + m_offset, size);
                applyVolume(chunk.data(), size, m_format, m_volume.load());
                // Read under the same lock as the copy, so chunk and generation belong together. A
                // reset after the unlock makes the number stale, and the backend drops the chunk.
                const std::uint64_t generation = m_backend->generation();
                const std::uint64_t fedBefore = m_fedBytes;
                // The backend may block for a long time; with m_mutex held, pause, reset and close
                // could not reach the device meanwhile.
                lock.unlock();
                m_backend->write(chunk.data(), size, generation);
                if (m_capture && generation == m_backend->generation()) {
                    // The piece starts playing once what was fed before it
                    // has played.
                    const auto unplayed =
                        std::int64_t(fedBefore + size) - std::int64_t(m_backend->playedBytes());
                    // The subtraction leaves the bytes still to play before this piece. With 17640
                    // fed before, 3528 in the piece and 15876 played, that is 1764 bytes, or 10 ms
                    // ahead at 176400 bytes a second. Signed arithmetic allows a start in the
                    // past, when part of the piece has already played.
                    const auto start = AudioCapture::Clock::now() +
                                       std::chrono::microseconds((unplayed - std::int64_t(size)) * 1000000 /
                                                                 std::int64_t(m_format.byteRate()));
                    m_capture->played(m_format, chunk.data(), size, start);
                }
                lock.lock();
                if (generation != m_backend->generation())
                    continue; // reset meanwhile: that header is gone
                // Advanced after the write and the generation check, so a reset's zeroed counters
                // are not increased by a dropped chunk.
                m_offset += size;
                m_fedBytes += size;
                // The header is wholly fed but not yet played; its end mark keeps it queued until
                // the position gets there.
                if (m_offset >= length) {
                    m_ends.push_back(m_fedBytes);
                    ++m_fedHeaders;
                    m_offset = 0;
                }
                continue;
            }
            if (m_fedHeaders > 0 && !m_paused) {
                // Wake when the oldest header should have been played.
                const std::uint64_t missing = m_ends.front() - std::min(m_ends.front(), played);
                // 1764 missing bytes at 176400 a second give 10000 microseconds. The lower limit
                // prevents a busy loop near the end, the upper one has the real position read
                // again at least every 50 ms.
                auto wait = std::chrono::microseconds(missing * 1000000 / m_format.byteRate());
                m_wake.wait_for(
                    lock, std::clamp(wait, std::chrono::microseconds(500), std::chrono::microseconds(50000)));
            } else {
                // Paused, or nothing queued: sleeps until write, restart, reset or stopThread
                // notifies.
                m_wake.wait(lock);
            }
        }
    }

    const HWAVEOUT m_handle;
    const PcmFormat m_format;
    const std::unique_ptr<AudioBackend> m_backend;
    const Callback m_callback;
    AudioCapture* const m_capture; // null without the capture switch
    // Largest piece fed at once, 20 ms in whole frames: at 11025 Hz, 16-bit mono, 441 bytes are
    // rounded down to 440.
    const std::size_t m_chunk;
    // Atomic and outside m_mutex, so the volume can be read and set without waiting for the
    // playback thread.
    std::atomic<DWORD> m_volume{0xFFFFFFFF};

    std::mutex m_mutex; // everything below; callbacks run under it
    std::condition_variable m_wake;
    std::deque<WAVEHDR*> m_queue;     // written and not yet done, oldest first
    std::size_t m_fedHeaders = 0;     // leading headers of m_queue wholly given to the backend
    std::deque<std::uint64_t> m_ends; // for each of those: the backend byte count where it ends
    std::size_t m_offset = 0;         // bytes of m_queue[m_fedHeaders] given to the backend
    std::uint64_t m_fedBytes = 0;     // since the last reset
    bool m_paused = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Handles are numbers, not pointers: the first is 0x5000, the next 0x5004. A closed handle is not
// given out again, so a late call with it finds no device.
struct DeviceTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WaveOutDevice>> devices;
    std::uintptr_t next = 0x5000;
};

DeviceTable& devices()
{
    static DeviceTable* table = new DeviceTable; // outlives every static destructor
    return *table;
}

// Returns a shared owner, so the device outlives the call even if another thread closes it
// meanwhile.
std::shared_ptr<WaveOutDevice> findDevice(HWAVEOUT handle)
{
    DeviceTable& t = devices();
    std::lock_guard lock(t.mutex);
    auto it = t.devices.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.devices.end() ? nullptr : it->second;
}

// The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block of 4
// and 176400 bytes a second. This also keeps the divisors used in playback above zero.
bool validFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 8000 &&
           f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nBlockAlign * f.nSamplesPerSec;
}

bool validHeader(const WAVEHDR* header, UINT size)
{
    return header && size >= sizeof(WAVEHDR) && (header->lpData || header->dwBufferLength == 0);
}

// Runs `action` on the device of `handle`.
MMRESULT control(HWAVEOUT handle, void (WaveOutDevice::*action)())
{
    auto d = findDevice(handle);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    ((*d).*action)();
    return MMSYSERR_NOERROR;
}

} // namespace
} // namespace detail

using detail::findDevice;

UINT waveOutGetNumDevs()
{
    return detail::chosenOutput() == detail::Output::None ? 0 : 1;
}

MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, LPWAVEOUTCAPSW caps, UINT size)
{
    // Accepts an open device's handle in place of an id, and the mapper's -1 both as 32 bits and
    // widened to pointer size.
    const bool known = deviceId == 0 || deviceId == WAVE_MAPPER || deviceId == static_cast<UINT_PTR>(-1) ||
                       findDevice(reinterpret_cast<HWAVEOUT>(deviceId));
    const detail::Output output = detail::chosenOutput();
    if (!known || output == detail::Output::None)
        return MMSYSERR_BADDEVICEID;
    if (!caps)
        return MMSYSERR_INVALPARAM;
    WAVEOUTCAPSW result{};
    result.wMid = 0xFFFF;
    result.wPid = 0xFFFF;
    result.vDriverVersion = 0x0100;
    const char16_t* name = output == detail::Output::Alsa ? u"ALSA default output" : u"Null audio output";
    // Copies no terminator; the zeroed structure supplies it.
    std::char_traits<char16_t>::copy(result.szPname, name, std::char_traits<char16_t>::length(name));
    result.dwFormats = 0xFFF;
    result.wChannels = 2;
    result.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE;
    // A caller with a shorter structure gets just the part that fits.
    std::memcpy(caps, &result, std::min<std::size_t>(size, sizeof result));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags)
{
    const detail::Output output = detail::chosenOutput();
    if ((deviceId != 0 && deviceId != WAVE_MAPPER) || output == detail::Output::None)
        return MMSYSERR_BADDEVICEID;
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (!detail::validFormat(*format))
        return WAVERR_BADFORMAT;
    // A format query ends here, before the callback and the handle pointer are checked, so it may
    // pass a null device and opens nothing.
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW && kind != CALLBACK_FUNCTION &&
        kind != CALLBACK_EVENT)
        return MMSYSERR_INVALFLAG;
    if (!device || ((kind == CALLBACK_FUNCTION || kind == CALLBACK_EVENT) && !callback))
        return MMSYSERR_INVALPARAM;

    detail::PcmFormat pcm{format->nSamplesPerSec, format->nChannels, format->wBitsPerSample};
    // Failures to allocate or to start the thread are exceptions inside and become MMSYSERR_NOMEM
    // at this boundary.
    try {
        auto backend = output == detail::Output::Alsa ? detail::openAlsaBackend(detail::alsaPcm, pcm)
                                                      : detail::openNullBackend(pcm);
        if (!backend)
            return MMSYSERR_ALLOCATED;
        detail::DeviceTable& t = detail::devices();
        std::shared_ptr<detail::WaveOutDevice> opened;
        {
            std::lock_guard lock(t.mutex);
            auto handle = reinterpret_cast<HWAVEOUT>(t.next);
            t.next += 4;
            opened = std::make_shared<detail::WaveOutDevice>(handle, pcm, std::move(backend),
                                                             detail::Callback{kind, callback, instance});
            // The entry and the caller's handle are in place before start, which sends
            // MM_WOM_OPEN, so its receiver can already use the handle. start itself runs without
            // the table lock.
            t.devices.emplace(reinterpret_cast<std::uintptr_t>(handle), opened);
            *device = handle;
        }
        try {
            opened->start();
        } catch (...) {
            std::lock_guard lock(t.mutex);
            // Removes the entry, so that a handle whose open failed cannot be found.
            t.devices.erase(reinterpret_cast<std::uintptr_t>(*device));
            throw;
        }
        return MMSYSERR_NOERROR;
    } catch (...) {
        return MMSYSERR_NOMEM;
    }
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    auto d = findDevice(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // Called without the table lock, as it waits for the playback thread and runs the callback.
    // The handle stays valid until after MM_WOM_CLOSE.
    if (!d->close())
        return WAVERR_STILLPLAYING;
    detail::DeviceTable& t = detail::devices();
    std::lock_guard lock(t.mutex);
    t.devices.erase(reinterpret_cast<std::uintptr_t>(device));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (!findDevice(device))
        return MMSYSERR_INVALHANDLE;
    if (!detail::validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    // Preparing just sets the flag that write asks for; preparing a header twice does no harm.
    std::atomic_ref<DWORD>(header->dwFlags).fetch_or(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (!findDevice(device))
        return MMSYSERR_INVALHANDLE;
    if (!detail::validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    std::atomic_ref<DWORD> flags(header->dwFlags);
    // A queued header still belongs to the playback thread and must keep its state until it is
    // done.
    if (flags.load() & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    flags.fetch_and(~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    auto d = findDevice(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    if (!detail::validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    return d->write(header);
}

MMRESULT waveOutPause(HWAVEOUT device)
{
    return detail::control(device, &detail::WaveOutDevice::pause);
}

MMRESULT waveOutRestart(HWAVEOUT device)
{
    return detail::control(device, &detail::WaveOutDevice::restart);
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    return detail::control(device, &detail::WaveOutDevice::reset);
}

MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size)
{
    auto d = findDevice(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    // Counted in 64 bits and cut to 32 at the end, so the answer wraps: in bytes after about 6.8
    // hours at 176400 bytes a second.
    const std::uint64_t bytes = d->playedBytes();
    const detail::PcmFormat& f = d->format();
    switch (time->wType) {
    case TIME_SAMPLES:
        time->u.sample = static_cast<DWORD>(bytes / f.blockAlign());
        break;
    case TIME_MS:
        // 352800 bytes at 176400 a second give 2000 ms.
        time->u.ms = static_cast<DWORD>(bytes * 1000 / f.byteRate());
        break;
    default:
        // Other time formats are answered in bytes and wType is changed to say so; the caller has
        // to check it after the call.
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(bytes);
        break;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume)
{
    auto d = findDevice(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    if (!volume)
        return MMSYSERR_INVALPARAM;
    *volume = d->volume();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
    auto d = findDevice(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // Takes effect with the next chunk; sound already handed to the backend keeps the old level.
    d->setVolume(volume);
    return MMSYSERR_NOERROR;
}

// Monotonic, so changes of the system time do not move it. The value wraps after about 49.7 days;
// unsigned subtraction of two readings still gives the right difference across one wrap.
DWORD timeGetTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

} // namespace winapi
