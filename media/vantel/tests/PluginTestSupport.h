#pragma once

// What the plug-in binding tests share: display settings to hand the
// bindings, and a copy of the running test program in a folder of its own,
// so that a test decides what plug-in lies beside it (in ../lib) or none.

#include "halv/VantelDisplaySettings.h"
#include "vantel/vantel.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace plugintest {

struct Settings : halv::IVantelDisplaySettings {
    std::int32_t getDiscFormat() const override { return disc; }
    std::int32_t getDisplayNorm() const override { return norm; }
    std::int32_t getAspectRatio() const override { return aspect; }
    std::int32_t disc = 0, norm = VANTEL_NORM_PAL, aspect = VANTEL_ASPECT_16_9;
};

// <folder>/bin/probe, a copy of this program; <folder>/lib is made empty.
std::filesystem::path copyTestProgram(const std::filesystem::path& folder);

// "LD_LIBRARY_PATH=" naming the folder of the built plug-in, which the
// bindings must not take from the search path.
std::string builtPluginSearchPath();

} // namespace plugintest
