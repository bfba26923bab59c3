/*
 * Tests the waveOut functions on a null device that plays in real time, covering formats,
 * positions, pause, reset, close, header states, volume and the callback kinds. The WaveOutTest
 * fixture opens a device whose callback writes into a Recorder; play prepares and queues a silent
 * buffer, and the tests then compare the returned headers with the order in which they were
 * written. The Recorder is shared with the thread that delivers callbacks, so a mutex guards it. A
 * device has to be reset before headers are unprepared and the device is closed, which TearDown
 * does for tests that leave it open.
 */
#include "winapi/kernel32.h"
#include "winapi/user32.h"
#include "winapi/winmm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace winapi;
using Clock = std::chrono::steady_clock;

namespace {

// These tests run on the null device, which plays at the real rate everywhere.
class NullDeviceEnvironment : public ::testing::Environment {
public:
    // Runs before the first test, so the variable is set before a device is opened; the last
    // argument overwrites a value from the outside.
    void SetUp() override { ::setenv("VELMORA_AUDIO_DEVICE", "null", 1); }
};

// Registration happens while globals are initialised, before the tests run. The framework takes
// ownership of the object; the variable exists to give the call a place at namespace scope.
const auto* const nullDeviceEnvironment = ::testing::AddGlobalTestEnvironment(new NullDeviceEnvironment);

constexpr auto guard = std::chrono::seconds(10); // failure guard only

// Derives the dependent fields so that they agree: 44100 Hz, 16 bits and 2 channels give a block
// of 4 bytes and 176400 bytes a second. Input is not checked, so zero channels or a zero rate
// produce the bad formats that tests need.
WAVEFORMATEX pcm(DWORD rate, WORD bits, WORD channels)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    f.cbSize = sizeof(WAVEFORMATEX);
    return f;
}

// Collects the messages of a CALLBACK_FUNCTION device.
class Recorder {
public:
    // The instance value given to waveOutOpen is the Recorder itself. waitForDone blocks the test
    // thread while it waits, so completions have to arrive on another one, and the lock covers
    // both sides. The Recorder must outlive the open device.
    static void callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
    {
        auto* self = reinterpret_cast<Recorder*>(instance);
        std::lock_guard lock(self->m_mutex);
        self->m_messages.push_back({message, reinterpret_cast<WAVEHDR*>(header)});
        self->m_changed.notify_all();
    }

    std::vector<WAVEHDR*> done()
    {
        std::lock_guard lock(m_mutex);
        std::vector<WAVEHDR*> headers;
        for (const auto& [message, header] : m_messages)
            if (message == MM_WOM_DONE)
                headers.push_back(header);
        return headers;
    }
    // Counts completions since the Recorder was created, not since the last call: after five
    // returned headers, waiting for two more means asking for 7. The count is taken again on each
    // wake-up, so completions that came before the wait are included. Gives false when the guard
    // time runs out.
    bool waitForDone(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, guard, [&] {
            std::size_t n = 0;
            for (const auto& m : m_messages)
                n += m.first == MM_WOM_DONE;
            return n >= count;
        });
    }
    std::vector<UINT> messages()
    {
        std::lock_guard lock(m_mutex);
        std::vector<UINT> out;
        for (const auto& m : m_messages)
            out.push_back(m.first);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<UINT, WAVEHDR*>> m_messages;
};

class WaveOutTest : public ::testing::Test {
protected:
    void open(const WAVEFORMATEX& format)
    {
        // Kept because header computes buffer sizes and the silence value from it.
        m_format = format;
        ASSERT_EQ(waveOutOpen(&m_device, 0, &format, reinterpret_cast<DWORD_PTR>(&Recorder::callback),
                              reinterpret_cast<DWORD_PTR>(&m_recorder), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }
    void TearDown() override
    {
        if (!m_device)
            return;
        // The order matters: reset hands back queued headers, and until then both unpreparing them
        // and closing would fail with WAVERR_STILLPLAYING. Tests that close the device themselves
        // set m_device to null to skip this.
        EXPECT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
        for (WAVEHDR& h : m_headers)
            EXPECT_EQ(waveOutUnprepareHeader(m_device, &h, sizeof h), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
    }

    // A prepared header of `ms` milliseconds of silence.
    WAVEHDR* header(unsigned ms)
    {
        // Widened before multiplying so that long buffers do not overflow 32 bits. At 16000 bytes
        // a second, 250 ms gives 4000 bytes.
        std::size_t bytes = static_cast<std::size_t>(m_format.nAvgBytesPerSec) * ms / 1000;
        // Rounds down to whole sample frames: 3 ms at 176400 bytes a second is 529 bytes, which
        // becomes 528 with 4-byte frames.
        bytes -= bytes % m_format.nBlockAlign;
        // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed with silence
        // at 0.
        m_data.emplace_back(bytes, m_format.wBitsPerSample == 8 ? char(0x80) : char(0));
        WAVEHDR& h = m_headers.emplace_back();
        h.lpData = m_data.back().data();
        h.dwBufferLength = static_cast<DWORD>(bytes);
        EXPECT_EQ(waveOutPrepareHeader(m_device, &h, sizeof h), MMSYSERR_NOERROR);
        return &h;
    }
    WAVEHDR* play(unsigned ms)
    {
        WAVEHDR* h = header(ms);
        EXPECT_EQ(waveOutWrite(m_device, h, sizeof *h), MMSYSERR_NOERROR);
        return h;
    }
    // Type 0 stands for bytes here, and the device is expected to report TIME_BYTES for it. The
    // members of the union share storage, so u.cb also reads the sample and millisecond counts.
    DWORD position(UINT type = 0)
    {
        MMTIME t{};
        t.wType = type;
        EXPECT_EQ(waveOutGetPosition(m_device, &t, sizeof t), MMSYSERR_NOERROR);
        EXPECT_EQ(t.wType, type == 0 ? TIME_BYTES : type);
        return t.u.cb;
    }

    HWAVEOUT m_device = nullptr;
    WAVEFORMATEX m_format{};
    Recorder m_recorder;
    // Deques, because adding at the end leaves existing elements in place. The device and the
    // tests keep pointers to headers that are already queued, and a growing vector would move
    // them.
    std::deque<std::vector<char>> m_data;
    std::deque<WAVEHDR> m_headers;
};

TEST(WaveOutDeviceTest, OneDeviceWithEveryFormat)
{
    // The sizes are part of the binary interface. WAVEFORMATEX is 18 bytes when packed; ordinary
    // alignment to its DWORD fields would round it up to 20.
    EXPECT_EQ(sizeof(WAVEOUTCAPSW), 84u);
    EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
    EXPECT_EQ(sizeof(MMTIME), 12u);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    for (UINT_PTR id : {UINT_PTR(0), UINT_PTR(WAVE_MAPPER)}) {
        WAVEOUTCAPSW caps{};
        ASSERT_EQ(waveOutGetDevCapsW(id, &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_EQ(caps.dwFormats, 0xFFFu);
        EXPECT_EQ(caps.wChannels, 2);
        EXPECT_EQ(caps.dwSupport, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE);
        EXPECT_EQ(std::u16string(caps.szPname), u"Null audio output");
    }
    WAVEOUTCAPSW caps{};
    // Identifiers start at 0, so with one device 1 is the first that does not exist.
    EXPECT_EQ(waveOutGetDevCapsW(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutGetDevCapsW(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
}

TEST(WaveOutDeviceTest, OnlyPlayablePcmFormatsOpen)
{
    struct Case {
        WAVEFORMATEX format;
        MMRESULT result;
    };
    WAVEFORMATEX badAlign = pcm(44100, 16, 2);
    // 16-bit stereo needs 4 bytes a frame, so 2 contradicts the other fields. The next format does
    // the same with the byte rate, which should be 176400.
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX badRate = pcm(44100, 16, 2);
    badRate.nAvgBytesPerSec = 44100;
    WAVEFORMATEX floatFormat = pcm(44100, 32, 2);
    floatFormat.wFormatTag = 3;
    const Case cases[] = {
        {pcm(44100, 16, 2), MMSYSERR_NOERROR},
        {pcm(11025, 8, 1), MMSYSERR_NOERROR},
        {pcm(48000, 16, 1), MMSYSERR_NOERROR},
        {pcm(22050, 8, 2), MMSYSERR_NOERROR},
        {pcm(44100, 24, 2), WAVERR_BADFORMAT},
        {pcm(44100, 16, 3), WAVERR_BADFORMAT},
        {pcm(44100, 16, 0), WAVERR_BADFORMAT},
        {pcm(0, 16, 2), WAVERR_BADFORMAT},
        {pcm(1000000, 16, 2), WAVERR_BADFORMAT},
        {badAlign, WAVERR_BADFORMAT},
        {badRate, WAVERR_BADFORMAT},
        {floatFormat, WAVERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.nSamplesPerSec);
        // A query takes no device pointer and opens nothing, yet must give the same verdict as the
        // real open below.
        EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.result);
        HWAVEOUT device = nullptr;
        MMRESULT opened = waveOutOpen(&device, 0, &c.format, 0, 0, CALLBACK_NULL);
        EXPECT_EQ(opened, c.result);
        if (opened == MMSYSERR_NOERROR) {
            EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        }
    }
    HWAVEOUT device = nullptr;
    WAVEFORMATEX good = pcm(44100, 16, 2);
    EXPECT_EQ(waveOutOpen(&device, 1, &good, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    // These flag bits do not name one of the callback kinds. The line after it uses a valid kind,
    // but passes 0 where the event handle belongs.
    EXPECT_EQ(waveOutOpen(&device, 0, &good, 0, 0, 0x70000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveOutOpen(&device, 0, &good, 0, 0, CALLBACK_EVENT), MMSYSERR_INVALPARAM);
}

TEST_F(WaveOutTest, PositionFollowsTheRateOfTheFormat)
{
    open(pcm(8000, 16, 1)); // 16000 bytes a second
    const auto start = Clock::now();
    WAVEHDR* h = play(250);
    DWORD last = 0;
    while (m_recorder.done().empty()) {
        const DWORD now = position();
        // Time is read after the position and start was taken before play, so elapsed is not less
        // than the time played and the limit holds on a slow machine. The extra 2 bytes allow for
        // one 16-bit mono frame.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LE(now, elapsed * 16000 + 2) << "played ahead of real time";
        EXPECT_GE(now, last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // sampling, not synchronising
        ASSERT_LT(Clock::now() - start, guard);
    }
    // There is a lower limit but no close upper one, because a busy machine may finish late.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(m_recorder.done(), std::vector<WAVEHDR*>{h});
    EXPECT_EQ(h->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    // The same 250 ms in three units: 4000 bytes, or 2000 frames of 2 bytes, or 250 milliseconds
    // at 8000 frames a second.
    EXPECT_EQ(position(TIME_BYTES), 4000u);
    EXPECT_EQ(position(TIME_SAMPLES), 2000u);
    EXPECT_EQ(position(TIME_MS), 250u);
}

TEST_F(WaveOutTest, PauseHoldsThePositionAndRestartResumes)
{
    open(pcm(11025, 8, 1));
    // Long enough to be still playing when the pause comes on a slow machine.
    play(1000);
    const auto start = Clock::now();
    // Waits until sound has really started, so the pause interrupts playback and not just a queued
    // buffer.
    while (position() == 0)
        ASSERT_LT(Clock::now() - start, guard);
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);
    const DWORD held = position();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // time passes, the position must not
    EXPECT_EQ(position(), held);
    EXPECT_TRUE(m_recorder.done().empty());

    ASSERT_EQ(waveOutRestart(m_device), MMSYSERR_NOERROR);
    ASSERT_TRUE(m_recorder.waitForDone(1));
    // One second of 8-bit mono at 11025 Hz is 11025 bytes, so the pause neither lost nor repeated
    // data.
    EXPECT_EQ(position(), 11025u);
}

TEST_F(WaveOutTest, HeadersComeBackInQueueOrder)
{
    open(pcm(44100, 16, 2));
    std::vector<WAVEHDR*> written;
    for (int i = 0; i < 4; ++i)
        written.push_back(play(30));
    ASSERT_TRUE(m_recorder.waitForDone(4));
    EXPECT_EQ(m_recorder.done(), written);
}

TEST_F(WaveOutTest, ResetReturnsEveryHeaderExactlyOnceInOrder)
{
    open(pcm(22050, 16, 2));
    std::vector<WAVEHDR*> written;
    for (int i = 0; i < 5; ++i)
        written.push_back(play(200));
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(m_recorder.done(), written); // before waveOutReset returned
    for (WAVEHDR* h : written)
        EXPECT_EQ(h->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    // Reset also sets the position back to zero, which is why the later check counts just the two
    // new buffers.
    EXPECT_EQ(position(), 0u);

    written.push_back(play(20));
    written.push_back(play(20));
    // Five headers came back from the reset and two from playing, as waitForDone counts from the
    // start.
    ASSERT_TRUE(m_recorder.waitForDone(7));
    // Two buffers of 20 ms at 88200 bytes a second make 3528 bytes.
    EXPECT_EQ(position(), 2u * 22050 * 4 * 20 / 1000);

    // Nothing is queued now, so this reset must not report a header a second time; the comparison
    // after the close would show a duplicate.
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
    m_device = nullptr;
    EXPECT_EQ(m_recorder.done(), written);
    auto messages = m_recorder.messages();
    EXPECT_EQ(messages.front(), MM_WOM_OPEN);
    EXPECT_EQ(messages.back(), MM_WOM_CLOSE);
}

TEST_F(WaveOutTest, ResetWhilePausedKeepsThePause)
{
    open(pcm(22050, 16, 2));
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);
    // Writing to a paused device queues the header without playing it, and reset still has to
    // return it.
    WAVEHDR* h = play(50);
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(m_recorder.done(), std::vector<WAVEHDR*>{h});
    WAVEHDR* next = play(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(40)); // would have played by now
    EXPECT_EQ(position(), 0u);
    // Needed because reset did not lift the pause; without it the second buffer would stay queued
    // and the wait would time out.
    ASSERT_EQ(waveOutRestart(m_device), MMSYSERR_NOERROR);
    ASSERT_TRUE(m_recorder.waitForDone(2));
    EXPECT_EQ(m_recorder.done().back(), next);
}

TEST_F(WaveOutTest, CloseRefusesWhileQueuedAndEndsPromptly)
{
    open(pcm(44100, 16, 2));
    play(1000);
    EXPECT_EQ(waveOutClose(m_device), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    // Closing on another thread lets the test put a time limit on it. get then makes sure the
    // close is over before m_device is used again.
    auto closing = std::async(std::launch::async, [&] { return waveOutClose(m_device); });
    ASSERT_EQ(closing.wait_for(guard), std::future_status::ready);
    EXPECT_EQ(closing.get(), MMSYSERR_NOERROR);

    MMTIME t{};
    // The old handle value is used on purpose here to show that a closed handle is recognised. It
    // is cleared afterwards so that TearDown does not use it.
    EXPECT_EQ(waveOutGetPosition(m_device, &t, sizeof t), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(m_device), MMSYSERR_INVALHANDLE);
    m_device = nullptr;
}

TEST_F(WaveOutTest, HeadersMustBePreparedAndNotQueued)
{
    open(pcm(44100, 16, 2));
    WAVEHDR raw{};
    std::vector<char> data(4096);
    raw.lpData = data.data();
    raw.dwBufferLength = 4096;
    EXPECT_EQ(waveOutWrite(m_device, &raw, sizeof raw), WAVERR_UNPREPARED);
    // 32 bytes is less than a WAVEHDR with 64-bit pointers, which takes 48, so the size is
    // refused.
    EXPECT_EQ(waveOutPrepareHeader(m_device, &raw, 32), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutPrepareHeader(m_device, nullptr, sizeof raw), MMSYSERR_INVALPARAM);

    WAVEHDR* h = header(500);
    EXPECT_EQ(h->dwFlags, WHDR_PREPARED);
    // Preparing a prepared header again is allowed and changes nothing that the write below
    // depends on.
    EXPECT_EQ(waveOutPrepareHeader(m_device, h, sizeof *h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(m_device, h, sizeof *h), MMSYSERR_NOERROR);
    EXPECT_EQ(h->dwFlags & WHDR_INQUEUE, WHDR_INQUEUE);
    EXPECT_EQ(waveOutWrite(m_device, h, sizeof *h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, h, sizeof *h), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, h, sizeof *h), MMSYSERR_NOERROR);
    EXPECT_EQ(h->dwFlags & WHDR_PREPARED, 0u);
    // TearDown unprepares the headers in m_headers, so this one is left prepared again.
    EXPECT_EQ(waveOutPrepareHeader(m_device, h, sizeof *h), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, VolumeRoundTrips)
{
    open(pcm(44100, 16, 2));
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(m_device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    // The two channels have a word each, low for left and high for right. The values differ
    // between the words, so swapped or merged channels would show.
    for (DWORD v : {0x00000000u, 0x8000FFFFu, 0x1234ABCDu}) {
        ASSERT_EQ(waveOutSetVolume(m_device, v), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutGetVolume(m_device, &volume), MMSYSERR_NOERROR);
        EXPECT_EQ(volume, v);
    }
    EXPECT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(0x1), &volume), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutSetVolume(nullptr, 0), MMSYSERR_INVALHANDLE);
}

TEST(WaveOutEventTest, EventCallbackIsSetForOpenAndDone)
{
    // An auto-reset event: the first wait uses up the signal for opening, so the second wait can
    // only end through a later signal, here the one for the finished buffer.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format = pcm(8000, 8, 1);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0,
                          CALLBACK_EVENT | WAVE_MAPPED),
              MMSYSERR_NOERROR);
    // A zero timeout requires the event to be set by the time waveOutOpen returns.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0); // MM_WOM_OPEN
    std::vector<char> data(160, char(0x80));
    WAVEHDR h{};
    h.lpData = data.data();
    h.dwBufferLength = 160;
    ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    // The flag must already be set when the event wakes the waiter, because a program reads it
    // right after waking.
    EXPECT_EQ(h.dwFlags & WHDR_DONE, WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    CloseHandle(event);
}

TEST(WaveOutWindowTest, DoneMessagesReachTheWindowQueueInOrder)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"WaveOutWindowTest";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"WaveOutWindowTest", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(SetTimer(window, 1, 10000, nullptr), 0u); // failure guard: ends the loop below

    WAVEFORMATEX format = pcm(44100, 16, 2);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(window), 0,
                          CALLBACK_WINDOW | WAVE_MAPPED),
              MMSYSERR_NOERROR);
    std::deque<WAVEHDR> headers(3);
    // 44100 frames of 4 bytes divided by 50 is 3528 bytes, or 20 ms. The three headers can share
    // this buffer because playback just reads it.
    std::vector<char> data(44100 * 4 / 50);
    for (WAVEHDR& h : headers) {
        h.lpData = data.data();
        h.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    }
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> done;
    MSG message{};
    // The count is tested first, so the loop does not block for another message after the third
    // header. The > 0 test stops on both WM_QUIT, which gives 0, and an error, which gives -1.
    while (done.size() < 3 && GetMessageW(&message, window, 0, 0) > 0 && message.message != WM_TIMER) {
        messages.push_back(message.message);
        if (message.message == MM_WOM_DONE) {
            // For window messages wParam carries the device and lParam the header.
            EXPECT_EQ(message.wParam, reinterpret_cast<WPARAM>(device));
            done.push_back(reinterpret_cast<WAVEHDR*>(message.lParam));
        }
    }
    EXPECT_EQ(messages.front(), MM_WOM_OPEN);
    EXPECT_EQ(done, (std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2]}));
    for (WAVEHDR& h : headers)
        EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    KillTimer(window, 1);
    DestroyWindow(window);
}

TEST(WaveOutClockTest, TimeGetTimeIsMonotonic)
{
    DWORD first = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DWORD second = timeGetTime();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFE to 3 gives 5.
    EXPECT_GE(static_cast<DWORD>(second - first), 5u);
}

} // namespace
