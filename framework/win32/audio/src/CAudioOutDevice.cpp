/*
 * Buffers PCM bytes and plays them on a wave-out handle, with a fixed set of headers circling
 * through three lists. addData appends to the buffer; the playback thread made by open calls
 * refill, which moves headers from free to queued and writes them to the device. Done messages
 * move them from queued to done, and the next refill or close unprepares them back to free.
 * m_bufferLock guards the lists and the bytes, m_refillLock keeps device resets apart from a
 * running refill, and where both are held m_refillLock is taken first. Failures during a refill
 * are kept for takeRefillError.
 */
#include "orvo/media/win32/CAudioOutDevice.h"

#include "orvo/Thread.h"
#include "orvo/gui/MemberCallback.h"
#include "orvo/win32/CSystem.h"
#include "winapi/kernel32/system.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace orvo::media::win32 {

namespace {

constexpr winapi::UINT kHeaderSize = sizeof(winapi::WAVEHDR);

[[noreturn]] void throwWaveError(const char* message, winapi::MMRESULT code)
{
    throw CWaveDeviceError(String(message),
                           CWaveDeviceError::getResultCodeName(static_cast<std::int32_t>(code)));
}

} // namespace

// Playback thread

void CAudioOutDevice::CPlaybackThread::run()
{
    // The first refill comes at once, later ones after each wait. The stop flag is checked before
    // the device is touched, so a stop requested during the wait leads to no further refill.
    for (;;) {
        {
            std::unique_lock<std::mutex> state(m_stateLock);
            if (m_stop) {
                break;
            }
        }
        {
            // Held for the whole refill: the destructor clears the device pointer under the same
            // lock, so it waits for a running refill and a later round finds null.
            std::lock_guard<std::mutex> link(m_link->lock);
            if (!m_link->device) {
                break;
            }
            m_link->device->refill();
        }
        std::unique_lock<std::mutex> state(m_stateLock);
        // The predicate makes requestStop cut the wait short and keeps a spurious wake-up from
        // causing an early refill.
        m_changed.wait_for(state, std::chrono::milliseconds(kRefillInterval), [this] { return m_stop; });
    }
    // Reached from both exits of the loop, so waitEnded also succeeds when the device went away
    // without a stop request.
    std::lock_guard<std::mutex> state(m_stateLock);
    m_ended = true;
    m_changed.notify_all();
}

void CAudioOutDevice::CPlaybackThread::requestStop()
{
    std::lock_guard<std::mutex> state(m_stateLock);
    m_stop = true;
    m_changed.notify_all();
}

bool CAudioOutDevice::CPlaybackThread::waitEnded(std::int32_t milliseconds)
{
    // Shares one condition variable with the wait in run; each side tests its own flag, so a
    // notification meant for the other does no harm. An end that came before this call returns
    // true at once.
    std::unique_lock<std::mutex> state(m_stateLock);
    return m_changed.wait_for(state, std::chrono::milliseconds(milliseconds), [this] { return m_ended; });
}

// Device

CAudioOutDevice::CAudioOutDevice(std::int32_t index, const String& name, std::vector<P<CAudioFormat>> formats,
                                 std::int32_t capabilities)
    : m_name(name), m_index(index), m_capabilities(capabilities), m_formats(std::move(formats)),
      m_data(createObject<CBufferedIOStream>()), m_link(std::make_shared<PlaybackLink>())
{
    // Sized once, before any address is taken: the three lists hold pointers into this vector, and
    // growing it later would leave them dangling.
    m_headers.resize(kHeaderCount);
    for (Header& slot : m_headers) {
        slot.block = std::make_unique<char[]>(kBlockSize);
        std::memset(slot.block.get(), 0, kBlockSize);
        slot.header.lpData = slot.block.get();
        slot.header.dwBufferLength = kBlockSize;
        slot.header.dwBytesRecorded = kBlockSize;
        slot.header.dwUser = 0;
        // Not WHDR_INQUEUE: the device refuses a header marked as queued.
        slot.header.dwFlags = 0;
        m_free.push_back(&slot.header);
    }
    m_window = createObject<orvo::win32::CMessageWindow>(nullptr);
    m_window->addMessageListener(this);
    winapi::InitializeCriticalSection(&m_bufferLock);
    winapi::InitializeCriticalSection(&m_refillLock);
    // Set last, once the buffer, headers and both critical sections that refill uses exist.
    m_link->device = this;
}

CAudioOutDevice::~CAudioOutDevice()
{
    if (isOpen()) {
        try {
            close();
        } catch (const std::exception&) {
            // A destructor cannot report it; the handle is gone either way.
        }
    }
    {
        // Must come before the critical sections are deleted, because a playback thread that
        // outlived close could otherwise still enter them through refill.
        std::lock_guard<std::mutex> link(m_link->lock);
        m_link->device = nullptr;
    }
    m_window->removeMessageListener(this);
    m_window = nullptr;
    winapi::DeleteCriticalSection(&m_refillLock);
    winapi::DeleteCriticalSection(&m_bufferLock);
}

P<CAudioFormat> CAudioOutDevice::getFormat(std::int32_t index)
{
    if (index < 0 || index >= getFormatCount()) {
        return nullptr;
    }
    return m_formats[static_cast<std::size_t>(index)];
}

// Walks the list once and replaces the candidate only by a format at least as high in all three
// values, so the order matters when formats are not comparable. After 22050 Hz, 16 bits, mono, a
// 44100 Hz, 8 bits, stereo entry is passed over for its fewer bits. Among equals the last one
// wins.
P<CAudioFormat> CAudioOutDevice::getBestFormat()
{
    if (m_formats.empty()) {
        return nullptr;
    }
    P<CAudioFormat> best = m_formats.front();
    for (const P<CAudioFormat>& format : m_formats) {
        if (format->getSampleRate() >= best->getSampleRate() &&
            format->getBitsPerSample() >= best->getBitsPerSample() &&
            format->getChannels() >= best->getChannels()) {
            best = format;
        }
    }
    return best;
}

P<CAudioFormat> CAudioOutDevice::findFormat(std::int32_t sampleRate, std::int32_t bits, std::int32_t channels)
{
    for (const P<CAudioFormat>& format : m_formats) {
        if (format->getSampleRate() == sampleRate && format->getBitsPerSample() == bits &&
            format->getChannels() == channels) {
            return format;
        }
    }
    return nullptr;
}

void CAudioOutDevice::open(const P<CAudioFormat>& format)
{
    if (!format) {
        throw CError(String("Could not open wave device: no format"));
    }
    if (isOpen()) {
        // Compares objects, not values: an equal format held in another object closes the device
        // and opens it again.
        if (m_openFormat.load() == format.get()) {
            return; // a second handle and thread would leak the first
        }
        close();
    }
    winapi::WAVEFORMATEX wave{};
    wave.wFormatTag = winapi::WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<winapi::WORD>(format->getChannels());
    wave.nSamplesPerSec = static_cast<winapi::DWORD>(format->getSampleRate());
    wave.wBitsPerSample = static_cast<winapi::WORD>(format->getBitsPerSample());
    // Bytes per sample frame: 2 channels of 16 bits give 2 * 16 / 8 = 4, and at 44100 Hz the next
    // line gives 176400 bytes per second.
    wave.nBlockAlign = static_cast<winapi::WORD>(format->getChannels() * format->getBitsPerSample() / 8);
    wave.nAvgBytesPerSec = wave.nBlockAlign * wave.nSamplesPerSec;
    wave.cbSize = 18;

    winapi::DWORD flags = winapi::CALLBACK_WINDOW;
    if (m_index != -1) {
        flags |= winapi::WAVE_MAPPED;
    }
    winapi::HWAVEOUT handle = nullptr;
    winapi::MMRESULT result =
        winapi::waveOutOpen(&handle, static_cast<winapi::UINT>(m_index), &wave,
                            reinterpret_cast<winapi::DWORD_PTR>(m_window->getHandle()), 0, flags);
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not open wave device", result);
    }
    // Stored before the thread is created, because a refill that finds no handle returns without
    // doing anything.
    m_handle = handle;

    auto thread = createObject<CPlaybackThread>(m_link);
    gui::MemberCallback callback;
    gui::bindMemberCallback(callback, thread.get(), &CPlaybackThread::run, true);
    P<IThread> worker;
    try {
        worker = getThreadManager()->createThread(callback);
    } catch (...) {
        // Without a thread nothing would feed the device, so the handle is given back;
        // m_openFormat is still unset, so isOpen stays false.
        winapi::waveOutClose(handle);
        m_handle = nullptr;
        throw;
    }
    m_playbackThread = thread;
    m_playbackWorker = worker;
    m_openFormatHolder = format;
    // Set last, since isOpen goes by this pointer: the device counts as open only once handle and
    // thread are in place. The holder set above keeps the format alive for the raw pointer.
    m_openFormat = format.get();
}

void CAudioOutDevice::close()
{
    if (!isOpen()) {
        return;
    }
    // 1. End the playback thread; it holds only the link, so even one that
    // does not stop in time never reaches a freed device.
    if (m_playbackThread) {
        m_playbackThread->requestStop();
        // Once its loop has ended, the thread itself is waited for too: it
        // still leaves the framework's thread registry, and a program that
        // ends right after closing must not meet it there.
        if (m_playbackThread->waitEnded(kThreadStopLimit) && m_playbackWorker) {
            m_playbackWorker->wait();
        }
        m_playbackThread = nullptr;
        m_playbackWorker = nullptr;
    }
    winapi::HWAVEOUT handle = m_handle.load();
    // 2. Return every queued header.
    winapi::MMRESULT result;
    {
        // No block can be written while the device is being reset. The buffer lock is left alone,
        // so onMessage is not held up.
        CSectionLock refill(m_refillLock);
        result = winapi::waveOutReset(handle);
    }
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not reset wave device before closing", result);
    }
    {
        CSectionLock buffer(m_bufferLock);
        // With the bytes gone, a refill finds less than a block and queues nothing more.
        m_data->clear();
    }
    // 3. Let the returned headers arrive through the window's messages.
    orvo::win32::CSystem* system = dynamicCast<orvo::win32::CSystem>(getSystem().get());
    if (!system) {
        throw CCastError(getSystem().get(), typeid(orvo::win32::CSystem));
    }
    // Each round handles one pending message, which may be unrelated to audio, so the loop is
    // bounded. It ends early when no header is queued or no message waits; headers still queued
    // then are taken back by recycleHeaders below.
    for (int round = 0; round < 100 && getQueuedHeaderCount() > 0; ++round) {
        if (!system->processPendingMessage()) {
            break;
        }
    }
    {
        CSectionLock refill(m_refillLock);
        CSectionLock buffer(m_bufferLock);
        // Must come before waveOutClose, as unpreparing a header needs the open handle.
        recycleHeaders(true);
    }
    result = winapi::waveOutClose(handle);
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not close wave device", result);
    }
    m_handle = nullptr;
    m_openFormat = nullptr;
    m_openFormatHolder = nullptr;
}

// Both lists are emptied in the order the headers were queued. With false, queued headers stay
// untouched, because the device may still be reading their blocks.
void CAudioOutDevice::recycleHeaders(bool all)
{
    winapi::HWAVEOUT handle = m_handle.load();
    auto recycle = [&](winapi::WAVEHDR* header) {
        winapi::waveOutUnprepareHeader(handle, header, kHeaderSize);
        m_free.push_back(header);
    };
    for (winapi::WAVEHDR* header : m_done) {
        recycle(header);
    }
    m_done.clear();
    if (all) {
        // After a reset the device has returned them all; late messages
        // then find the queued list empty.
        for (winapi::WAVEHDR* header : m_queued) {
            recycle(header);
        }
        m_queued.clear();
    }
}

// Catches what refillBlocks throws, so one failure does not end the playback loop, and the next
// round tries again. Only the latest error is kept. It is cloned because the caught object ends
// with its handler.
void CAudioOutDevice::refill()
{
    CSectionLock refill(m_refillLock);
    try {
        refillBlocks();
    } catch (const CException& error) {
        std::lock_guard<std::mutex> lock(m_errorLock);
        m_refillError = error.clone();
        winapi::OutputDebugStringA("wave-out refill failed: ");
        winapi::OutputDebugStringA(error.what());
        winapi::OutputDebugStringA("\n");
    } catch (const std::exception& error) {
        std::lock_guard<std::mutex> lock(m_errorLock);
        m_refillError = createObject<CError>(String::fromLatin1Text(error.what()));
        winapi::OutputDebugStringA("unknown error in wave loop\n");
    }
}

void CAudioOutDevice::refillBlocks()
{
    winapi::HWAVEOUT handle = m_handle.load();
    if (!handle) {
        return;
    }
    {
        CSectionLock buffer(m_bufferLock);
        // Nothing to do while all ten headers are with the device or less than a whole block is
        // buffered.
        if (m_free.size() + m_done.size() == 0 || m_data->getSize() < kBlockSize) {
            return;
        }
        recycleHeaders(false);
    }
    // Writes blocks until the headers or the whole blocks run out. With 40000 bytes buffered, two
    // blocks take 32768 and the remaining 7232 wait for more data. Ten blocks hold 163840 bytes,
    // about 0.93 seconds of 16-bit stereo at 44100 Hz, well above the 250 ms between refills.
    for (;;) {
        winapi::WAVEHDR* header = nullptr;
        {
            CSectionLock buffer(m_bufferLock);
            if (m_free.empty() || m_data->getSize() < kBlockSize) {
                return;
            }
            header = m_free.front();
            m_free.pop_front();
            // Queued before the write, because the done message can be handled on the window's
            // thread as soon as the device has the block, and onMessage must find the header in
            // the list.
            m_queued.push_back(header);
            m_data->readFully(header->lpData, kBlockSize);
            winapi::MMRESULT result = winapi::waveOutPrepareHeader(handle, header, kHeaderSize);
            if (result != winapi::MMSYSERR_NOERROR) {
                m_queued.pop_back();
                m_free.push_front(header);
                throwWaveError("could not prepare wave header", result);
            }
        }
        // Called outside the buffer lock, so addData and onMessage need not wait for the driver.
        winapi::MMRESULT result = winapi::waveOutWrite(handle, header, kHeaderSize);
        if (result != winapi::MMSYSERR_NOERROR) {
            // The device never took it: back to the free list.
            CSectionLock buffer(m_bufferLock);
            // Searched by address, since the lock was free during the write and onMessage may have
            // changed the list meanwhile.
            auto found = std::find(m_queued.begin(), m_queued.end(), header);
            if (found != m_queued.end()) {
                m_queued.erase(found);
            }
            winapi::waveOutUnprepareHeader(handle, header, kHeaderSize);
            m_free.push_front(header);
            throwWaveError("could not write wave header to the audio device", result);
        }
    }
}

// Does not look at which header the message names: blocks come back in the order they were
// written, so the front of the queued list is the finished one. The header is only moved here;
// recycleHeaders unprepares it later. A message arriving after close has emptied the list is
// ignored.
void CAudioOutDevice::onMessage(std::uint32_t message, winapi::WPARAM, winapi::LPARAM)
{
    if (message != winapi::MM_WOM_DONE) {
        return;
    }
    CSectionLock buffer(m_bufferLock);
    if (m_queued.empty()) {
        return;
    }
    m_done.push_back(m_queued.front());
    m_queued.pop_front();
}

// Only fills the buffer and never touches the device, so new bytes can wait up to one refill
// interval before they are queued.
void CAudioOutDevice::addData(const void* data, std::int32_t count)
{
    if (!isOpen()) {
        throw CWaveDeviceError(String("Could not add to buffer"), String("device not opened"));
    }
    CSectionLock buffer(m_bufferLock);
    m_data->write(data, count);
}

std::int64_t CAudioOutDevice::getBufferedByteCount()
{
    // The byte queue has no lock of its own.
    CSectionLock buffer(m_bufferLock);
    return m_data->getSize();
}

// Goes by the blocks handed to the device and not yet reported back. Bytes still in the buffer do
// not count, while a paused device with queued blocks does.
bool CAudioOutDevice::isPlaying()
{
    CSectionLock buffer(m_bufferLock);
    return !m_queued.empty();
}

std::int32_t CAudioOutDevice::getQueuedHeaderCount()
{
    CSectionLock buffer(m_bufferLock);
    return static_cast<std::int32_t>(m_queued.size());
}

std::int32_t CAudioOutDevice::getFreeHeaderCount()
{
    CSectionLock buffer(m_bufferLock);
    return static_cast<std::int32_t>(m_free.size());
}

// Does not stop the playback thread: refills go on until all headers are queued, and addData still
// adds to the buffer. The flag changes only after the device has accepted the call.
void CAudioOutDevice::pause()
{
    if (!isOpen()) {
        return;
    }
    winapi::MMRESULT result = winapi::waveOutPause(m_handle.load());
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not pause wave device", result);
    }
    m_paused = true;
}

void CAudioOutDevice::unpause()
{
    if (!m_paused) {
        return;
    }
    winapi::MMRESULT result = winapi::waveOutRestart(m_handle.load());
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not unpause wave device", result);
    }
    m_paused = false;
}

void CAudioOutDevice::reset()
{
    winapi::MMRESULT result;
    {
        // Held over both steps, so no refill can slip a block in between clearing the bytes and
        // resetting the device. The queued headers are not moved here; they come back through
        // onMessage.
        CSectionLock refill(m_refillLock);
        {
            CSectionLock buffer(m_bufferLock);
            m_data->clear();
        }
        result = winapi::waveOutReset(m_handle.load());
    }
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not get reset audio device", result);
    }
}

double CAudioOutDevice::getPosition()
{
    winapi::MMTIME time{};
    time.wType = 0;
    winapi::MMRESULT result = winapi::waveOutGetPosition(m_handle.load(), &time, sizeof(time));
    if (result != winapi::MMSYSERR_NOERROR) {
        throwWaveError("Could not get the sample accurate time", result);
    }
    CAudioFormat* format = m_openFormat.load();
    // The driver may answer in a unit other than the one asked for, so the conversion goes by the
    // type it wrote back.
    switch (time.wType) {
    case winapi::TIME_MS:
        return time.u.ms / 1000.0;
    case winapi::TIME_SAMPLES:
        if (format && format->getSampleRate() > 0) {
            return static_cast<double>(time.u.sample) / format->getSampleRate();
        }
        break;
    case winapi::TIME_BYTES:
        if (format) {
            // Bytes per second: 16 bits, 2 channels and 44100 Hz give 2 * 2 * 44100 = 176400, so
            // 88200 bytes are 0.5 seconds.
            double rate = static_cast<double>(format->getBitsPerSample() / 8) * format->getChannels() *
                          format->getSampleRate();
            if (rate > 0) {
                return time.u.cb / rate;
            }
        }
        break;
    default:
        break;
    }
    throw CWaveDeviceError(String("Could not get the sample accurate time"), String("unsupported wtype"));
}

// The low word is the left channel and the high word the right; the louder one is returned. A
// closed device and a failed query both read as 0.
double CAudioOutDevice::getVolume()
{
    if (!isOpen()) {
        return 0;
    }
    winapi::DWORD volume = 0;
    if (winapi::waveOutGetVolume(m_handle.load(), &volume) != winapi::MMSYSERR_NOERROR) {
        return 0;
    }
    winapi::DWORD left = volume & 0xFFFF;
    winapi::DWORD right = (volume >> 16) & 0xFFFF;
    return std::max(left, right) / 65535.0;
}

void CAudioOutDevice::setVolume(double level)
{
    if (!isOpen()) {
        return;
    }
    level = std::clamp(level, 0.0, 1.0);
    // The same value goes into both words: 0.5 gives 32767 (0x7FFF), so the device is set to
    // 0x7FFF7FFF, and getVolume then returns slightly less than 0.5.
    auto v = static_cast<winapi::DWORD>(level * 65535);
    winapi::waveOutSetVolume(m_handle.load(), v | (v << 16));
}

P<CException> CAudioOutDevice::takeRefillError()
{
    // The lock refill stores the error under, so this can be called while the playback thread is
    // running.
    std::lock_guard<std::mutex> lock(m_errorLock);
    P<CException> error = std::move(m_refillError);
    return error;
}

} // namespace orvo::media::win32
