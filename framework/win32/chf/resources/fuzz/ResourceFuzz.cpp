// libFuzzer entry: the bytes are a resource file in memory. Damaged files
// must end in CChunkError; any other exception, a crash or a sanitizer report
// is a finding.

#include "chf/ChunkError.h"
#include "chf/MemoryStream.h"
#include "chf/ResourceFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto stream = chf::CMemoryStream::create(bytes);
    chf::CResourceFile resources;
    try {
        resources.read(*stream);
    } catch (const chf::CChunkError&) {
    }
    chf::CResourceFile::CStringIterator it(resources.getStringTable());
    int32_t entries = 0;
    while (it.next()) {
        it.getKey().hash();
        ++entries;
    }
    if (entries != resources.getStringTable().getEntryCount())
        __builtin_trap();
    return 0;
}
