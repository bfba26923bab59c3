#pragma once

// The settings the plug-in binding reads for its display information. The
// application object implements it, so the binding needs nothing above media.

#include <cstdint>

namespace halv {

class IVantelDisplaySettings {
public:
    // 0 for the only disc format so far.
    virtual std::int32_t getDiscFormat() const = 0;
    // 1 PAL, 2 NTSC.
    virtual std::int32_t getDisplayNorm() const = 0;
    // 1 16:9, 2 4:3.
    virtual std::int32_t getAspectRatio() const = 0;

protected:
    ~IVantelDisplaySettings() = default;
};

} // namespace halv
