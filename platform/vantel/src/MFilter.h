#pragma once
// Internal: transitions through an mfilter_ library.

#include <mfilter/mfilter.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vantel::engine {

// A filter library opened with dlopen, its ten functions resolved. Shared by
// every store made from it; closed with the last one.
class MFilterLibrary {
public:
    // Null, with the reason in `error`, when the file does not load or
    // lacks a function.
    static std::shared_ptr<MFilterLibrary> open(const std::string& path, std::string& error);
    ~MFilterLibrary();
    MFilterLibrary(const MFilterLibrary&) = delete;
    MFilterLibrary& operator=(const MFilterLibrary&) = delete;

    mfilter_initInfoStore_fn initInfoStore = nullptr;
    mfilter_releaseInfoStore_fn releaseInfoStore = nullptr;
    mfilter_setParam_fn setParam = nullptr;
    mfilter_getInputCount_fn getInputCount = nullptr;
    mfilter_open_fn openStore = nullptr;
    mfilter_setInputImage_fn setInputImage = nullptr;
    mfilter_beginReadFrame_fn beginReadFrame = nullptr;
    mfilter_endReadFrame_fn endReadFrame = nullptr;
    mfilter_nextFrame_fn nextFrame = nullptr;
    mfilter_getLastError_fn getLastError = nullptr;

private:
    MFilterLibrary() = default;
    void* m_handle = nullptr;
};

// One transition's store: initialised, given "duration", "width" and
// "height", opened, with two inputs. Used by one thread.
class MFilterStore {
public:
    // Throws std::runtime_error with the library's text when a step fails.
    MFilterStore(std::shared_ptr<MFilterLibrary> library, double duration, int width, int height);
    ~MFilterStore();
    MFilterStore(const MFilterStore&) = delete;
    MFilterStore& operator=(const MFilterStore&) = delete;

    // The frame at `time` of inputs `from` and `to` (width x height, rows
    // packed) into `out`. Throws std::runtime_error on failure.
    void render(double time, const std::uint8_t* from, const std::uint8_t* to, std::uint8_t* out);

private:
    [[noreturn]] void fail(const char* step);

    std::shared_ptr<MFilterLibrary> m_library;
    MFilterInfoStore* m_store = nullptr;
    int m_width;
    int m_height;
};

} // namespace vantel::engine
