#pragma once
// The media system over the wave-out devices.
#include "orvo/media/ISystem.h"
#include "orvo/win32/PlatformBinding.h"
#include "winapi/winmm.h"

namespace orvo::media::win32 {

class CSystem : public CObject, public virtual ISystem {
public:
    std::int32_t getDeviceCount() override;
    P<IAudioOutDevice> getDevice(std::int32_t index) override;
    P<IAudioOutDevice> getDefaultDevice() override;
    bool hasAudioOutput(bool tryOpen) override;

    // A device made from capabilities as the driver reports them.
    static P<IAudioOutDevice> makeDevice(std::int32_t index, const winapi::WAVEOUTCAPSW& caps);
};

} // namespace orvo::media::win32
