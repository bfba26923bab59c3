#pragma once

#include "chf/ChunkStream.h"
#include "chf/Ref.h"

namespace chf {

// Walks the chunks inside a payload (12-byte headers: a four-byte id and a
// 64-bit little-endian length) and opens streams and iterators on them.
class CChunkIterator : public CChunkStream, public IChunkHolder {
public:
    void addRef() override;
    void release() override;

    // Back to before the first chunk.
    void rewind();
    // Moves to the next chunk; false when fewer than 12 bytes are left (those
    // are ignored). A chunk whose length runs past this payload throws
    // CChunkError.
    bool next();
    // The current chunk's id, 0 when there is none.
    int32_t getId() const { return m_currentId; }
    // The current chunk's payload length, 0 when there is none.
    int64_t getLength() const { return m_currentLength; }
    // A stream over the current chunk's payload; CChunkError without one.
    Ref<CChunkStream> openStream();
    // An iterator over the current chunk's payload; CChunkError without one.
    Ref<CChunkIterator> openIterator();

    void spaceInserted(CChunkStream* source, int64_t offset, int64_t length) override;
    void spaceRemoved(CChunkStream* source, int64_t offset, int64_t length) override;
    void removeChild(CChunkStream* child) override;

protected:
    CChunkIterator(IChunkHolder* holder, IStream* underlying, int64_t start, int64_t size);

private:
    void forgetCurrent();
    int64_t currentPayloadOffset() const { return m_headerOffset + 12; }
    void requireCurrent() const;
    void addChild(CChunkStream* child);

    CChunkStream* m_children = nullptr; // open children, not counted
    int32_t m_currentId = 0;
    int64_t m_currentLength = 0;
    int64_t m_headerOffset = 0; // relative to the start
    bool m_hasCurrent = false;
};

} // namespace chf
