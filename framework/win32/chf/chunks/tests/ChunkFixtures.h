#pragma once

#include "ChunkBuilder.h"
#include "chf/ChunkError.h"
#include "chf/ChunkFile.h"
#include "chf/MemoryStream.h"

#include <string>

namespace chf::test {

// "TESTFILE": 'aaaa' ("hello"), 'nest' holding 'in_1' ("x") and 'in_2' ("yz"), 'bbbb' (empty).
inline std::string nestedFile()
{
    langpack::ChunkBuilder file("TESTFILE");
    file.begin("aaaa");
    file.putBytes("hello");
    file.end();
    file.begin("nest");
    file.begin("in_1");
    file.putBytes("x");
    file.end();
    file.begin("in_2");
    file.putBytes("yz");
    file.end();
    file.end();
    file.begin("bbbb");
    file.end();
    return file.finish();
}

inline std::string readAll(CChunkStream& stream)
{
    std::string bytes(static_cast<size_t>(stream.getSize()), '\0');
    stream.setPosition(0);
    stream.read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

inline std::string le64(uint64_t value)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
    return bytes;
}

// An open memory file; the file keeps its own reference to the stream.
struct OpenFile {
    explicit OpenFile(const std::string& bytes)
        : memory(CMemoryStream::create(bytes)), file(CChunkFile::open(memory.get()))
    {
    }
    Ref<CMemoryStream> memory;
    Ref<CChunkFile> file;
};

} // namespace chf::test
