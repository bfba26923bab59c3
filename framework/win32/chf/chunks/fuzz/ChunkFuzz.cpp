// libFuzzer entry: the bytes are a chunk file in memory.

#include "ChunkWalk.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    chf::fuzz::walkChunkFile(bytes);
    chf::fuzz::checkGrowAndShrink(bytes);
    return 0;
}
