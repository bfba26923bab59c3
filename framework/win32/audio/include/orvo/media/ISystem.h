#pragma once
// The media system: the audio output devices.
#include "orvo/media/IAudioOutDevice.h"

namespace orvo::media {

class ISystem : public virtual IBase {
public:
    virtual std::int32_t getDeviceCount() = 0;
    // A new device object for the index (-1 the default device); null when
    // the index names no device.
    virtual P<IAudioOutDevice> getDevice(std::int32_t index) = 0;
    virtual P<IAudioOutDevice> getDefaultDevice() = 0;
    // The default device exists and, with tryOpen, opens and closes with its
    // best format.
    virtual bool hasAudioOutput(bool tryOpen) = 0;
};

} // namespace orvo::media
