#pragma once

// A seekable input/output stream over one growable memory block: it reads
// and writes at a position like a file and grows while it is written.
// Every operation but flush runs under the stream's own mutex.

#include "orvo/MemoryBlock.h"
#include "orvo/Mutex.h"
#include "orvo/Streams.h"

namespace orvo {

class CMemoryIOStream : public CObject,
                        public virtual ISeekableIOStream,
                        public virtual ISeekableInStream,
                        public virtual ISeekableOutStream,
                        public virtual ISeekableStream {
public:
    class IMarker : public virtual IStreamMarker {
    public:
        virtual std::int64_t getPosition() const = 0;
    };

    class CMarker : public CObject, public virtual IMarker {
    public:
        explicit CMarker(std::int64_t position) : m_position(position) {}
        void invalidate() override {}
        std::int64_t getPosition() const override { return m_position; }

    private:
        std::int64_t m_position;
    };

    // A given block is used directly (shared, a reference added); without
    // one the stream makes an empty block. A given URI is kept as its clone.
    explicit CMemoryIOStream(IMemoryBlock* block = nullptr, const IURI* uri = nullptr);
    ~CMemoryIOStream() override;
    CMemoryIOStream(const CMemoryIOStream&) = delete;
    CMemoryIOStream& operator=(const CMemoryIOStream&) = delete;

    // These answer on a closed stream too.
    std::int64_t getPosition() const override;
    std::int64_t getSize() const override;
    bool isClosed() const override;
    // Sets the closed flag; the block stays.
    void close() override;
    P<IURI> getURI() const override;
    bool isAtEnd() const override;

    // The others throw CStreamClosedError on a closed stream.
    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
    void readFully(void* buffer, std::int32_t count) override;
    std::int32_t read(void* buffer, std::int32_t count) override;
    std::int32_t readAvailable(void* buffer, std::int32_t count) override;
    // Short of data: CEndOfStreamError, with the bytes there were skipped.
    void skipFully(std::int32_t count) override;
    std::int32_t skip(std::int32_t count) override;
    std::int32_t skipAvailable(std::int32_t count) override;

    void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
    // Overwrites in the middle, appends at the end; the capacity at least
    // doubles when it is reached, so appending in pieces costs linear time.
    // A stream cannot grow beyond the block's 32-bit size (CInvalidArgError).
    void write(const void* data, std::int32_t count) override;
    std::int32_t writeAvailable(const void* data, std::int32_t count) override;
    void flush() override;

    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    // From 0 up to and including the size; anything else throws
    // CInvalidArgError and leaves the position unchanged.
    void seekTo(std::int64_t offset) override;
    void seekFromEnd(std::int64_t offset) override;
    void seekBy(std::int64_t offset) override;

    // The block, borrowed.
    IMemoryBlock* getBlock() const { return m_block.get(); }

private:
    void requireOpen() const;

    P<IMutex> m_mutex;
    P<IMemoryBlock> m_block;
    P<IURI> m_uri;
    std::int64_t m_position = 0;
    bool m_closed = false;
};

} // namespace orvo
