#pragma once

// SANE with its "test" backend alone, for the tests that scan through the
// source manager stand-in (header only).

#include "testsupport/TempDir.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace twaintest {

// Points SANE_CONFIG_DIR at a folder that names "test" alone; one for the
// process, since SANE keeps the folder it first saw. The manager at
// `managerPath` (if given) and the backend stay mapped for the process, so
// the leak checker can still name what SANE keeps after its exit.
inline void useSaneTestBackend(const char* managerPath = nullptr)
{
    static const testsupport::TempDir config;
    if (!std::filesystem::exists(config.path() / "dll.conf")) {
        std::ofstream(config.file("dll.conf")) << "test\n";
        std::filesystem::copy_file("/etc/sane.d/test.conf", config.path() / "test.conf");
    }
    setenv("SANE_CONFIG_DIR", config.path().c_str(), 1);
    static void* const backend = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_LAZY | RTLD_LOCAL);
    (void)backend;
    if (managerPath) {
        static void* const manager = dlopen(managerPath, RTLD_LAZY | RTLD_LOCAL);
        (void)manager;
    }
}

} // namespace twaintest
