#pragma once

#include <mfilter/mfilter.h>

#include <array>
#include <string>

// A filter library opened with dlopen and its ten functions resolved by name,
// the way the show renderer drives filter libraries.
class MFilterLibrary {
public:
    static constexpr std::array<const char*, 10> kFunctionNames{
        "mfilter_initInfoStore",  "mfilter_releaseInfoStore",
        "mfilter_setParam",       "mfilter_getInputCount",
        "mfilter_open",           "mfilter_setInputImage",
        "mfilter_beginReadFrame", "mfilter_endReadFrame",
        "mfilter_nextFrame",      "mfilter_getLastError"};

    MFilterLibrary() = default;
    MFilterLibrary(const MFilterLibrary&) = delete;
    MFilterLibrary& operator=(const MFilterLibrary&) = delete;
    ~MFilterLibrary();

    // Opens the library file at `path` and resolves every function; on
    // failure `error` names what is missing.
    bool load(const std::string& path, std::string& error);

    mfilter_initInfoStore_fn initInfoStore = nullptr;
    mfilter_releaseInfoStore_fn releaseInfoStore = nullptr;
    mfilter_setParam_fn setParam = nullptr;
    mfilter_getInputCount_fn getInputCount = nullptr;
    mfilter_open_fn open = nullptr;
    mfilter_setInputImage_fn setInputImage = nullptr;
    mfilter_beginReadFrame_fn beginReadFrame = nullptr;
    mfilter_endReadFrame_fn endReadFrame = nullptr;
    mfilter_nextFrame_fn nextFrame = nullptr;
    mfilter_getLastError_fn getLastError = nullptr;

private:
    void* m_handle = nullptr;
};

// The built libquillet.so in the build's data tree.
std::string builtQuilletPath();

// The built library, loaded once for the whole test run; null (with a test
// failure) when it cannot be loaded.
const MFilterLibrary* quillet();
