#pragma once

#include "chf/Interfaces.h"

namespace chf {

class CChunkIterator;

// Access to one chunk's payload in the file stream. Opened by a CChunkIterator
// (its holder), which it keeps alive. Positions are relative to the payload.
//
// Reads are limited to the payload; writes past its end grow the chunk (the
// file stream gets the space, every enclosing chunk grows) and the new length
// goes into the chunk's header when the stream closes (its last release).
class CChunkStream : public IStream, public IChunkSpaceListener {
public:
    CChunkStream(const CChunkStream&) = delete;
    CChunkStream& operator=(const CChunkStream&) = delete;

    void addRef() override;
    // The last release writes a changed length back into the chunk's header
    // (unless the chunk was removed), unlinks the stream from its holder and
    // releases the holder and the file stream. A failure of the length write is
    // passed on after everything has been released.
    void release() override;
    int64_t getPosition() override { return m_position; }
    int64_t getSize() override { return m_size; }
    // Stored without a check; reads and removals check it.
    void setPosition(int64_t position) override { m_position = position; }
    void write(const void* data, uint32_t count) override;
    // Reads count bytes from the position; a read that does not lie within the
    // payload throws CChunkError and reads nothing.
    void read(void* buffer, uint32_t count) override;
    // Inserts count bytes at the position and tells the enclosing chunks.
    void insertSpace(int64_t count) override;
    // Removes count bytes at the position (they must lie within the payload)
    // and tells the enclosing chunks.
    void removeSpace(int64_t count) override;

    void spaceInserted(CChunkStream* source, int64_t offset, int64_t length) override;
    void spaceRemoved(CChunkStream* source, int64_t offset, int64_t length) override;

    // Siblings in the holder's list of open children.
    CChunkStream* getNext() const { return m_next; }
    CChunkStream* getPrevious() const { return m_previous; }
    void setPrevious(CChunkStream* previous) { m_previous = previous; }
    // Absolute offset of the payload in the file stream.
    int64_t getStart() const { return m_start; }
    // True when the chunk was removed from the file while the stream was open.
    bool isDetached() const { return m_detached; }

protected:
    CChunkStream(IChunkHolder* holder, IStream* underlying, int64_t start, int64_t size);
    ~CChunkStream() override;

    // Rules for a change of the file stream at an absolute offset.
    void adjustForInsertion(int64_t offset, int64_t length);
    void adjustForRemoval(int64_t offset, int64_t length);

    IChunkHolder* m_holder; // counted; null for a file's root
    IStream* m_underlying;  // counted; the file stream
    int64_t m_start;
    int64_t m_size;
    int64_t m_position = 0;
    int64_t m_storedSize;

private:
    friend class CChunkIterator;

    void writeBackLength();

    int32_t m_refCount = 1;
    CChunkStream* m_next = nullptr;
    CChunkStream* m_previous = nullptr;
    bool m_detached = false;
};

} // namespace chf
