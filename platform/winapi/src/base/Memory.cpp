#include "winapi/kernel32.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace winapi {
namespace {

struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    bool moveable = false;
    int locks = 0;
};

// Every live block, fixed ones keyed by their data pointer and moveable ones by
// their handle, so that a wrong pointer is refused instead of freed.
struct BlockTable {
    std::mutex mutex;
    std::unordered_map<void*, Block> blocks;
};

BlockTable& blocks()
{
    static BlockTable* t = new BlockTable;
    return *t;
}

// The block behind `memory`, under the table's lock; null (with
// ERROR_INVALID_HANDLE set) for a value that is no live block.
Block* findBlock(BlockTable& t, HANDLE memory)
{
    auto it = t.blocks.find(memory);
    if (it == t.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

HANDLE allocate(UINT flags, SIZE_T bytes, bool moveable)
{
    void* data = std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        std::memset(data, 0, bytes);
    void* key = data;
    if (moveable)
        key = std::malloc(1); // a distinct handle value
    BlockTable& t = blocks();
    std::lock_guard lock(t.mutex);
    t.blocks[key] = Block{data, bytes, moveable, 0};
    return key;
}

HANDLE release(HANDLE memory)
{
    BlockTable& t = blocks();
    std::lock_guard lock(t.mutex);
    Block* block = findBlock(t, memory);
    if (!block)
        return memory;
    std::free(block->data);
    if (block->moveable)
        std::free(memory);
    t.blocks.erase(memory);
    return nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    return allocate(flags, bytes, (flags & GMEM_MOVEABLE) != 0);
}

LPVOID GlobalLock(HGLOBAL memory)
{
    BlockTable& t = blocks();
    std::lock_guard lock(t.mutex);
    Block* block = findBlock(t, memory);
    if (!block)
        return nullptr;
    if (block->moveable)
        ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    BlockTable& t = blocks();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(memory);
    if (it == t.blocks.end() || !it->second.moveable || it->second.locks == 0) {
        SetLastError(it == t.blocks.end() ? ERROR_INVALID_HANDLE : ERROR_NOT_LOCKED);
        return FALSE;
    }
    --it->second.locks;
    if (it->second.locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE; // no longer locked
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    BlockTable& t = blocks();
    std::lock_guard lock(t.mutex);
    Block* block = findBlock(t, memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    return release(memory);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    return allocate(flags, bytes, (flags & LMEM_MOVEABLE) != 0);
}

HLOCAL LocalFree(HLOCAL memory)
{
    if (!memory)
        return nullptr;
    return release(memory);
}

} // namespace winapi

// The one block table of the process, exported by name for libraries loaded
// at run time that hand blocks to the program (source managers).
extern "C" {
__attribute__((visibility("default"))) void* velmora_winapi_GlobalAlloc(unsigned flags, std::size_t bytes)
{
    return winapi::GlobalAlloc(flags, bytes);
}
__attribute__((visibility("default"))) void* velmora_winapi_GlobalLock(void* block)
{
    return winapi::GlobalLock(block);
}
__attribute__((visibility("default"))) int velmora_winapi_GlobalUnlock(void* block)
{
    return winapi::GlobalUnlock(block);
}
__attribute__((visibility("default"))) std::size_t velmora_winapi_GlobalSize(void* block)
{
    return winapi::GlobalSize(block);
}
__attribute__((visibility("default"))) void* velmora_winapi_GlobalFree(void* block)
{
    return winapi::GlobalFree(block);
}
}
