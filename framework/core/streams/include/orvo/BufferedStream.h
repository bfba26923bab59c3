#pragma once

// A first-in, first-out byte queue: every write appends a copy of its bytes,
// every read consumes bytes from the front and never waits. It is at its end
// only once closed; the bytes still held stay readable after close. No lock:
// its user serialises the writer and the reader.

#include "orvo/MemoryBlock.h"
#include "orvo/Streams.h"

#include <deque>

namespace orvo {

class CBufferedIOStream : public virtual IInStream, public virtual IOutStream, public CObject {
public:
    CBufferedIOStream();
    ~CBufferedIOStream() override;
    CBufferedIOStream(const CBufferedIOStream&) = delete;
    CBufferedIOStream& operator=(const CBufferedIOStream&) = delete;

    // Always 0.
    std::int64_t getPosition() const override;
    // The bytes held.
    std::int64_t getSize() const override;
    bool isClosed() const override;
    void close() override;
    // Null.
    P<IURI> getURI() const override;

    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
    // More than the bytes held: CEndOfStreamError, with all held bytes taken.
    void readFully(void* buffer, std::int32_t count) override;
    // At most the bytes held; 0 when nothing is held.
    std::int32_t read(void* buffer, std::int32_t count) override;
    std::int32_t readAvailable(void* buffer, std::int32_t count) override;
    void skipFully(std::int32_t count) override;
    std::int32_t skip(std::int32_t count) override;
    std::int32_t skipAvailable(std::int32_t count) override;
    // The stream has been closed (bytes still held do not count).
    bool isAtEnd() const override;

    void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
    // Not refused after close.
    void write(const void* data, std::int32_t count) override;
    std::int32_t writeAvailable(const void* data, std::int32_t count) override;
    void flush() override;

    // Drops every byte held.
    virtual void clear();

private:
    // Takes count bytes from the front (copying them when buffer is set).
    void take(void* buffer, std::int32_t count);

    bool m_open = true;
    std::int32_t m_heldCount = 0;
    std::int32_t m_readOffset = 0;
    std::deque<P<CMemoryBlock>> m_blocks;
};

} // namespace orvo
