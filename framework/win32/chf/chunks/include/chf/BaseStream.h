#pragma once

#include "chf/Interfaces.h"

#include <memory>

namespace chf {

// Reference counting and space insertion/removal for the file-level streams.
// Derived classes supply the byte access, truncate and extend.
class CBaseStream : public IStream {
public:
    void addRef() override;
    void release() override;
    // Moves the bytes from the position to the end count bytes further (the
    // stream is extended first); the count bytes at the position keep their old
    // contents. A negative count is refused.
    void insertSpace(int64_t count) override;
    // Moves the bytes after position + count to the position and cuts the
    // stream. A count that is negative or runs past the end is refused.
    void removeSpace(int64_t count) override;

    // Cuts the stream to newSize.
    virtual void truncate(int64_t newSize) = 0;
    // Grows the stream to newSize with zero bytes, keeping the position.
    virtual void extend(int64_t newSize) = 0;

protected:
    CBaseStream() = default;
    ~CBaseStream() override;

private:
    unsigned char* copyBuffer();

    int32_t m_refCount = 1;
    std::unique_ptr<unsigned char[]> m_copyBuffer;
    int32_t m_copyBufferSize = 0;
};

} // namespace chf
