#pragma once
// Internal: the built-in transitions. Each combines two frames of the show's
// size, input 0 (the outgoing picture) and input 1 (the incoming one), at a
// progress p in [0, 1].

#include "ShowEngine.h"

#include <cstdint>
#include <string>

namespace vantel::engine {

struct TransitionFrames {
    int width = 0;
    int height = 0;
    const std::uint8_t* from = nullptr; // input 0, rows packed (width * 4)
    const std::uint8_t* to = nullptr;   // input 1
    std::uint8_t* out = nullptr;        // not an input ("crossfade": may be input 0)
};

// Renders effect `id` ("crossfade", "wipe", ...; "random" picks one from
// `seed`) with the filter's typed values. Unknown ids crossfade.
void renderTransition(const std::string& id, const Params& params, const Params& fixed, double progress,
                      std::uint32_t seed, const TransitionFrames& frames);

// The ids "random" chooses from.
const char* const* randomTransitionIds(int& count);

} // namespace vantel::engine
