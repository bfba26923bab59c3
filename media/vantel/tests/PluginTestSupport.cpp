/*
 * Sets up the surroundings for tests that run a second copy of the test program.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

namespace plugintest {

std::filesystem::path copyTestProgram(const std::filesystem::path& folder)
{
    const std::filesystem::path program = folder / "bin" / "probe";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::create_directories(folder / "lib");
    std::filesystem::copy_file("/proc/self/exe", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

std::string builtPluginSearchPath()
{
    // For a program at /b/bin/t this is /b/lib. The link is resolved first, or the parents would
    // be those of /proc/self/exe itself.
    const std::filesystem::path library =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lib";
    EXPECT_TRUE(std::filesystem::exists(library / "libvantelplugin.so"));
    return "LD_LIBRARY_PATH=" + library.string();
}

} // namespace plugintest
