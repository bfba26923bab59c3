#pragma once

// The chunk library's own object model: interfaces with intrusive reference
// counts that start at 1 for the creator. Not thread-safe; one thread at a time.

#include <cstdint>

namespace chf {

class CChunkStream;

class IInterface {
public:
    virtual ~IInterface() = default;
};

// A seekable byte stream. Positions and sizes are in bytes.
class IStream : public IInterface {
public:
    virtual void addRef() = 0;
    // Deletes the object when the count reaches 0.
    virtual void release() = 0;
    virtual int64_t getPosition() = 0;
    virtual int64_t getSize() = 0;
    virtual void setPosition(int64_t position) = 0;
    virtual void write(const void* data, uint32_t count) = 0;
    virtual void read(void* buffer, uint32_t count) = 0;
    // Makes room of count bytes at the current position.
    virtual void insertSpace(int64_t count) = 0;
    // Removes count bytes at the current position.
    virtual void removeSpace(int64_t count) = 0;
};

// Told when bytes were inserted into or removed from the file stream. The offset
// is absolute in the file stream; the source is the chunk stream whose operation
// caused the change, or null when the call passes a change on.
class IChunkSpaceListener : public IInterface {
public:
    virtual void spaceInserted(CChunkStream* source, int64_t offset, int64_t length) = 0;
    virtual void spaceRemoved(CChunkStream* source, int64_t offset, int64_t length) = 0;
};

// What a chunk stream's holder (the iterator it was opened from) offers it.
class IChunkHolder : public IChunkSpaceListener {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;
    // Unlinks a closing child from the list of open children.
    virtual void removeChild(CChunkStream* child) = 0;
};

} // namespace chf
