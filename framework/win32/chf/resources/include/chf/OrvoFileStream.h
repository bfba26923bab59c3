#pragma once

// A chunk-library stream over a framework stream, and opening chunk files by
// path through the stream manager.

#include "chf/BaseStream.h"
#include "chf/ChunkFile.h"
#include "chf/Ref.h"
#include "orvo/Streams.h"

namespace chf {

class COrvoFileStream : public CBaseStream {
public:
    // Opens the file at the path (made into a file URI) with the stream
    // manager's openSeekableInStream and the share mode. A missing file throws
    // orvo::CFileNotFoundError.
    COrvoFileStream(const char16_t* path, int32_t shareMode);

    int64_t getPosition() override;
    int64_t getSize() override;
    // Needs a seekable framework stream, else fail().
    void setPosition(int64_t position) override;
    // Reads exactly count bytes; past the end orvo::CEndOfStreamError.
    void read(void* buffer, uint32_t count) override;
    // Needs a writable framework stream, else fail().
    void write(const void* data, uint32_t count) override;
    // Not supported: throws std::exception.
    void truncate(int64_t newSize) override;
    // Writes zero bytes at the end up to newSize; a smaller size, or a stream
    // that does not end up at newSize, throws std::exception.
    void extend(int64_t newSize) override;
    // Throws std::exception: the framework stream cannot do what was asked.
    [[noreturn]] virtual void fail();

private:
    ~COrvoFileStream() override;

    orvo::P<orvo::IStreamBase> m_stream;
};

// The chunk file at the path, opened for reading (share mode 1).
Ref<CChunkFile> openChunkFile(const char16_t* path);

} // namespace chf
