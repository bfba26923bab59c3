#pragma once
// Windows stand-in: WINMM wave-out audio and its millisecond clock. One output
// device: ALSA's "default" PCM, or, where no sound card opens, a null device
// that consumes buffers at the real rate of their format. PCM only (8 or 16
// bits, 1 or 2 channels); header loops, MIDI, SMPTE times and wave-in are left
// out. VELMORA_AUDIO_DEVICE = "null" | "alsa" | "auto" (default) picks the
// device; the choice is written to stderr once. VELMORA_AUDIO_CAPTURE =
// <file.wav> also writes what the devices play, after the volume, into that
// 16-bit WAV file on the wall clock from the process's first open (silence
// where nothing played).

#include "winapi/base.h"

namespace winapi {

using MMRESULT = UINT;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT WAVERR_SYNC = 35;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);

// Device capabilities.
constexpr DWORD WAVECAPS_VOLUME = 0x4;
constexpr DWORD WAVECAPS_LRVOLUME = 0x8;
constexpr DWORD WAVECAPS_SAMPLEACCURATE = 0x20;
constexpr DWORD WAVE_FORMAT_1M08 = 0x1, WAVE_FORMAT_1S08 = 0x2, WAVE_FORMAT_1M16 = 0x4,
                WAVE_FORMAT_1S16 = 0x8;
constexpr DWORD WAVE_FORMAT_2M08 = 0x10, WAVE_FORMAT_2S08 = 0x20, WAVE_FORMAT_2M16 = 0x40,
                WAVE_FORMAT_2S16 = 0x80;
constexpr DWORD WAVE_FORMAT_4M08 = 0x100, WAVE_FORMAT_4S08 = 0x200, WAVE_FORMAT_4M16 = 0x400,
                WAVE_FORMAT_4S16 = 0x800;

constexpr DWORD MAXPNAMELEN = 32;

struct WAVEOUTCAPSW {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    WCHAR szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};
using LPWAVEOUTCAPSW = WAVEOUTCAPSW*;

constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// Header flags.
constexpr DWORD WHDR_DONE = 0x1;
constexpr DWORD WHDR_PREPARED = 0x2;
constexpr DWORD WHDR_BEGINLOOP = 0x4;
constexpr DWORD WHDR_ENDLOOP = 0x8;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

// Time formats.
constexpr UINT TIME_MS = 0x1;
constexpr UINT TIME_SAMPLES = 0x2;
constexpr UINT TIME_BYTES = 0x4;
constexpr UINT TIME_SMPTE = 0x8;
constexpr UINT TIME_MIDI = 0x10;
constexpr UINT TIME_TICKS = 0x20;

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
        DWORD ticks;
        struct {
            BYTE hour;
            BYTE min;
            BYTE sec;
            BYTE frame;
            BYTE fps;
            BYTE dummy;
            BYTE pad[2];
        } smpte;
        struct {
            DWORD songptrpos;
        } midi;
    } u;
};
using LPMMTIME = MMTIME*;

// waveOutOpen flags: one callback kind, WAVE_FORMAT_QUERY to only check the
// format; WAVE_MAPPED, WAVE_ALLOWSYNC and WAVE_FORMAT_DIRECT are accepted.
constexpr DWORD CALLBACK_TYPEMASK = 0x70000;
constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_WINDOW = 0x10000;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;
constexpr DWORD CALLBACK_EVENT = 0x50000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x1;
constexpr DWORD WAVE_ALLOWSYNC = 0x2;
constexpr DWORD WAVE_MAPPED = 0x4;
constexpr DWORD WAVE_FORMAT_DIRECT = 0x8;

// Callback messages: wParam (or the function's second argument) is the device
// handle, lParam (param1) the WAVEHDR* for MM_WOM_DONE.
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;

// A CALLBACK_FUNCTION callback. It runs on the device's playback thread (or on
// the thread in waveOutReset, waveOutOpen, waveOutClose) and, as on Windows,
// must not call waveOut functions.
using WAVEOUTPROC = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

// At least 1: the one device, when it can be used (0 only when VELMORA_AUDIO_DEVICE
// forces "alsa" and ALSA does not open).
UINT waveOutGetNumDevs();
// Device 0 or WAVE_MAPPER: name, every format of the 0xFFF table, 2 channels,
// volume, separate left/right volume, sample-accurate position.
MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, LPWAVEOUTCAPSW caps, UINT size);
// Opens the device for PCM with 1 or 2 channels of 8 or 16 bits at 8000 to
// 192000 Hz, block align and byte rate consistent (WAVERR_BADFORMAT
// otherwise). Each open device has its own playback thread. MM_WOM_OPEN is
// sent before this returns; a window callback gets its messages through
// PostMessageW, in the order the headers were written.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// WAVERR_STILLPLAYING while headers are queued (waveOutReset first). Ends the
// playback thread before it returns; MM_WOM_CLOSE is the device's last message.
MMRESULT waveOutClose(HWAVEOUT device);
// `size` must be sizeof(WAVEHDR). Preparing twice is allowed; unpreparing a
// queued header gives WAVERR_STILLPLAYING.
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Queues a prepared header (WAVERR_UNPREPARED otherwise). When its bytes have
// been played the header gets WHDR_DONE and one MM_WOM_DONE is sent. Loop
// flags are ignored: every header plays once.
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Holds playback and position; headers written while paused wait.
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Stops playback, returns every queued header (WHDR_DONE, one MM_WOM_DONE each,
// in queue order) before it returns, and sets the position to 0. A paused
// device stays paused.
MMRESULT waveOutReset(HWAVEOUT device);
// What has really been played since the open or the last reset, in
// TIME_BYTES, TIME_SAMPLES or TIME_MS; any other asked type gets TIME_BYTES.
// `size` must be at least sizeof(MMTIME).
MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size);
// Low word left, high word right, 0 to 0xFFFF; applied as a gain to the
// samples as they are played (mono uses the left level).
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

// Milliseconds of a monotonic clock (wraps after 49.7 days).
DWORD timeGetTime();

} // namespace winapi
