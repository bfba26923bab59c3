/*
 * Turns what Windows reports about its wave-out devices into CAudioOutDevice objects. getDevice
 * fetches the capabilities of one index and hands them to makeDevice, which derives formats, flags
 * and name from that structure alone and so also works on hand-made capabilities. The default
 * device and the output check both go through getDevice. Nothing is cached here, so each call asks
 * the system again.
 */
#include "orvo/media/win32/CSystem.h"

#include "orvo/media/win32/CAudioOutDevice.h"

#include <vector>

namespace orvo::media::win32 {

namespace {

struct FormatBit {
    winapi::DWORD bit;
    std::int32_t sampleRate;
    std::int32_t bits;
    std::int32_t channels;
};

// In the order the formats are listed.
constexpr FormatBit kFormatBits[] = {
    {0x1, 11025, 8, 1},   {0x4, 11025, 16, 1},   {0x2, 11025, 8, 2},   {0x8, 11025, 16, 2},
    {0x10, 22050, 8, 1},  {0x40, 22050, 16, 1},  {0x20, 22050, 8, 2},  {0x80, 22050, 16, 2},
    {0x100, 44100, 8, 1}, {0x400, 44100, 16, 1}, {0x200, 44100, 8, 2}, {0x800, 44100, 16, 2},
};

} // namespace

std::int32_t CSystem::getDeviceCount()
{
    return static_cast<std::int32_t>(winapi::waveOutGetNumDevs());
}

P<IAudioOutDevice> CSystem::getDevice(std::int32_t index)
{
    winapi::WAVEOUTCAPSW caps{};
    // The cast to UINT comes first so that -1 widens to 0xFFFFFFFF, the wave mapper's identifier,
    // and not to a sign-extended 64-bit value.
    winapi::MMRESULT result = winapi::waveOutGetDevCapsW(
        static_cast<winapi::UINT_PTR>(static_cast<winapi::UINT>(index)), &caps, sizeof(caps));
    // An index without a device is an ordinary answer, null; other failures throw.
    if (result == winapi::MMSYSERR_BADDEVICEID) {
        return nullptr;
    }
    if (result != winapi::MMSYSERR_NOERROR) {
        throw CWaveDeviceError(String("Error while fetching wave device caps"),
                               CWaveDeviceError::getResultCodeName(static_cast<std::int32_t>(result)));
    }
    return makeDevice(index, caps);
}

P<IAudioOutDevice> CSystem::makeDevice(std::int32_t index, const winapi::WAVEOUTCAPSW& caps)
{
    std::vector<P<CAudioFormat>> formats;
    for (const FormatBit& entry : kFormatBits) {
        // Table order decides the list order: a mask of 0x6 gives 16-bit mono before 8-bit stereo.
        if (caps.dwFormats & entry.bit) {
            formats.push_back(createObject<CAudioFormat>(entry.sampleRate, entry.bits, entry.channels));
        }
    }
    std::int32_t flags = 0;
    if (caps.dwSupport & winapi::WAVECAPS_LRVOLUME) {
        flags |= 1;
    }
    if (caps.dwSupport & winapi::WAVECAPS_VOLUME) {
        flags |= 2;
    }
    if (caps.dwSupport & winapi::WAVECAPS_SAMPLEACCURATE) {
        flags |= 4;
    }
    int length = 0;
    // The bound is tested before the character, so a name that fills the array without a
    // terminator is not read past its end.
    while (length < static_cast<int>(winapi::MAXPNAMELEN) && caps.szPname[length] != 0) {
        ++length;
    }
    String name = String::fromUTF16(reinterpret_cast<const char16_t*>(caps.szPname), length);
    return createObject<CAudioOutDevice>(index, name, std::move(formats), flags);
}

P<IAudioOutDevice> CSystem::getDefaultDevice()
{
    return getDevice(-1);
}

bool CSystem::hasAudioOutput(bool tryOpen)
{
    try {
        P<IAudioOutDevice> device = getDefaultDevice();
        if (!device) {
            return false;
        }
        if (!tryOpen) {
            return true;
        }
        P<CAudioFormat> best = device->getBestFormat();
        if (!best) {
            return false;
        }
        // Opening shows that the device can be used now, not merely that it is listed; a failure
        // lands in the handler below and becomes false.
        device->open(best);
        device->close();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvo::media::win32

namespace orvo::win32 {
P<media::win32::CSystem> newMediaSystem()
{
    return createObject<media::win32::CSystem>();
}
} // namespace orvo::win32
