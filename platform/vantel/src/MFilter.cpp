/*
 * Loads a filter library at run time and renders transitions through its C functions.
 * MFilterLibrary::open returns a library only when all its functions are found; an MFilterStore
 * shares that library and sets up one native store in its constructor. render then hands over two
 * images, copies the resulting frame out and advances the store. Failed steps of a store surface
 * as std::runtime_error.
 */
#include "MFilter.h"

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace vantel::engine {

std::shared_ptr<MFilterLibrary> MFilterLibrary::open(const std::string& path, std::string& error)
{
    // The private constructor rules out std::make_shared. Owning the object from here on lets the
    // failing returns close the handle through the destructor.
    std::shared_ptr<MFilterLibrary> library(new MFilterLibrary());
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // the library's symbols out of later lookups by others.
    library->m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library->m_handle) {
        const char* text = ::dlerror();
        error = "the filter library \"" + path + "\" does not load: " + (text ? text : "");
        return nullptr;
    }
    bool complete = true;
    auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library->m_handle, name));
        // The search goes on after a miss, so with several functions missing the error names the
        // last one.
        if (!function) {
            complete = false;
            error = std::string("the filter library \"") + path + "\" has no " + name;
        }
    };
    resolve(library->initInfoStore, "mfilter_initInfoStore");
    resolve(library->releaseInfoStore, "mfilter_releaseInfoStore");
    resolve(library->setParam, "mfilter_setParam");
    resolve(library->getInputCount, "mfilter_getInputCount");
    resolve(library->openStore, "mfilter_open");
    resolve(library->setInputImage, "mfilter_setInputImage");
    resolve(library->beginReadFrame, "mfilter_beginReadFrame");
    resolve(library->endReadFrame, "mfilter_endReadFrame");
    resolve(library->nextFrame, "mfilter_nextFrame");
    resolve(library->getLastError, "mfilter_getLastError");
    return complete ? library : nullptr;
}

MFilterLibrary::~MFilterLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

MFilterStore::MFilterStore(std::shared_ptr<MFilterLibrary> library, double duration, int width, int height)
    : m_library(std::move(library)), m_width(width), m_height(height)
{
    // There may be no store to ask for an error text yet, so this step throws a fixed message
    // instead of calling fail.
    if (m_library->initInfoStore(&m_store) != 0 || !m_store)
        throw std::runtime_error("mfilter_initInfoStore failed");
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", duration);
    if (m_library->setParam(m_store, "duration", text) != 0)
        fail("mfilter_setParam duration");
    if (m_library->setParam(m_store, "width", std::to_string(width).c_str()) != 0)
        fail("mfilter_setParam width");
    if (m_library->setParam(m_store, "height", std::to_string(height).c_str()) != 0)
        fail("mfilter_setParam height");
    if (m_library->openStore(m_store) != 0)
        fail("mfilter_open");
    const int inputs = m_library->getInputCount(m_store);
    if (inputs != 2)
        throw std::runtime_error("the filter takes " + std::to_string(inputs) + " inputs, not 2");
}

MFilterStore::~MFilterStore()
{
    // The members outlive this body, so the library is still loaded when its release function is
    // called.
    if (m_store)
        m_library->releaseInfoStore(m_store);
}

void MFilterStore::fail(const char* step)
{
    const char* text = m_library->getLastError(m_store);
    throw std::runtime_error(std::string(step) + " failed: " + (text ? text : ""));
}

void MFilterStore::render(double time, const std::uint8_t* from, const std::uint8_t* to, std::uint8_t* out)
{
    // Four bytes per pixel without padding: a width of 1920 gives 7680 bytes.
    const std::int32_t step = m_width * 4;
    if (m_library->setInputImage(m_store, 0, 0, 0, m_width, m_height, from, step) != 0)
        fail("mfilter_setInputImage 0");
    if (m_library->setInputImage(m_store, 1, 0, 0, m_width, m_height, to, step) != 0)
        fail("mfilter_setInputImage 1");
    void* pixels = nullptr;
    std::int32_t lineStep = 0;
    if (m_library->beginReadFrame(m_store, time, &pixels, &lineStep) != 0 || !pixels)
        fail("mfilter_beginReadFrame");
    // A shorter row would make the copy below read past the frame's last row. The read is ended
    // first so that it stays paired with its begin.
    if (lineStep < step) {
        m_library->endReadFrame(m_store);
        throw std::runtime_error("mfilter_beginReadFrame gave a line step below the width");
    }
    // The library's rows may be padded: with a line step of 8192 and 7680 bytes wanted, the last
    // 512 of a row are skipped.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(out + std::size_t(y) * step,
                    static_cast<const std::uint8_t*>(pixels) + std::size_t(y) * lineStep, std::size_t(step));
    if (m_library->endReadFrame(m_store) != 0)
        fail("mfilter_endReadFrame");
    if (m_library->nextFrame(m_store) != 0)
        fail("mfilter_nextFrame");
}

} // namespace vantel::engine
