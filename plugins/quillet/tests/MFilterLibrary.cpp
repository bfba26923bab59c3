/*
 * Opens a filter library with dlopen and fills the function pointers of MFilterLibrary through
 * dlsym. The destructor closes the handle, after which the pointers must not be called; quillet()
 * keeps one instance in static storage for its callers.
 */
#include "MFilterLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    // Appends to the text, so two misses read "missing A, missing B".
    if (!function)
        error += std::string(error.empty() ? "" : ", ") + "missing " + name;
    return function != nullptr;
}

} // namespace

MFilterLibrary::~MFilterLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

bool MFilterLibrary::load(const std::string& path, std::string& error)
{
    error.clear();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        error = reason ? reason : "dlopen failed";
        return false;
    }
    // &= evaluates its right side whatever ok holds, so a first miss does not stop the other names
    // from being looked up and reported.
    bool ok = resolve(m_handle, "mfilter_initInfoStore", initInfoStore, error);
    ok &= resolve(m_handle, "mfilter_releaseInfoStore", releaseInfoStore, error);
    ok &= resolve(m_handle, "mfilter_setParam", setParam, error);
    ok &= resolve(m_handle, "mfilter_getInputCount", getInputCount, error);
    ok &= resolve(m_handle, "mfilter_open", open, error);
    ok &= resolve(m_handle, "mfilter_setInputImage", setInputImage, error);
    ok &= resolve(m_handle, "mfilter_beginReadFrame", beginReadFrame, error);
    ok &= resolve(m_handle, "mfilter_endReadFrame", endReadFrame, error);
    ok &= resolve(m_handle, "mfilter_nextFrame", nextFrame, error);
    ok &= resolve(m_handle, "mfilter_getLastError", getLastError, error);
    return ok;
}

std::string builtQuilletPath()
{
    return std::string(QUILLET_FOLDER) + "/libquillet.so";
}

const MFilterLibrary* quillet()
{
    static MFilterLibrary library;
    static std::string error;
    // The load runs on the first call only, while the check below repeats its failure in each test
    // that asks for the library.
    static const bool loaded = library.load(builtQuilletPath(), error);
    EXPECT_TRUE(loaded) << builtQuilletPath() << ": " << error;
    return loaded ? &library : nullptr;
}
