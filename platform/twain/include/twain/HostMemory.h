#pragma once

// How a source manager library makes and reads the global memory blocks it
// shares with the program: through the program's own block table, found in
// the process by name (the program exports it), so that the program's
// GlobalLock, GlobalSize and GlobalFree accept the blocks. Header only.

#include <dlfcn.h>

#include <cstddef>

namespace twain {

struct HostMemory {
    using Alloc = void* (*)(unsigned flags, std::size_t bytes);
    using Lock = void* (*)(void* block);
    using Unlock = int (*)(void* block);
    using Size = std::size_t (*)(void* block);
    using Free = void* (*)(void* block);

    Alloc alloc = nullptr;
    Lock lock = nullptr;
    Unlock unlock = nullptr;
    Size size = nullptr;
    Free free = nullptr;

    bool ok() const { return alloc && lock && unlock && size && free; }

    // The program's functions, or none when it exports none.
    static HostMemory find()
    {
        HostMemory m;
        m.alloc = reinterpret_cast<Alloc>(dlsym(RTLD_DEFAULT, "velmora_winapi_GlobalAlloc"));
        m.lock = reinterpret_cast<Lock>(dlsym(RTLD_DEFAULT, "velmora_winapi_GlobalLock"));
        m.unlock = reinterpret_cast<Unlock>(dlsym(RTLD_DEFAULT, "velmora_winapi_GlobalUnlock"));
        m.size = reinterpret_cast<Size>(dlsym(RTLD_DEFAULT, "velmora_winapi_GlobalSize"));
        m.free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "velmora_winapi_GlobalFree"));
        return m;
    }
};

constexpr unsigned kGhnd = 0x0042; // GMEM_MOVEABLE | GMEM_ZEROINIT

} // namespace twain
