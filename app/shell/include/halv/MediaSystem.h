#pragma once

// The process-wide media system: the audio output devices that the start
// routine checks and the preview plays through.

#include "orvo/SmartPointers.h"

namespace orvo::media {
class ISystem;
}

namespace halv {

// The audio system, made on first use (the wave-out devices of the
// framework); a test may put another in its place. Any thread.
orvo::P<orvo::media::ISystem> mediaSystem();
// Null: the framework's again at the next use.
void setMediaSystem(orvo::P<orvo::media::ISystem> system);

} // namespace halv
