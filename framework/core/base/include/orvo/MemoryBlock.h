#pragma once

// A growable byte buffer. Growth is exact (no reserve). Offsets, counts and
// sources are not checked against the block; a source must not lie inside
// the block when a reallocation can happen. Not synchronised.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

class IMemoryBlock : public virtual IBase {
public:
    // Allocates exactly n bytes (none when n < 1), keeping min(size, n) bytes.
    virtual void setCapacity(std::int32_t n) = 0;
    virtual void ensureCapacity(std::int32_t n) = 0;
    virtual std::int32_t getCapacity() const = 0;
    // Bytes gained are not initialised.
    virtual void setSize(std::int32_t n) = 0;
    virtual std::int32_t getSize() const = 0;
    virtual void fill(std::uint8_t value) = 0;
    virtual std::uint8_t* getData() = 0;
    virtual const std::uint8_t* getData() const = 0;
    virtual void assign(const void* source, std::int32_t n) = 0;
    // Size difference when the sizes differ, else -1, 0 or 1 by unsigned bytes.
    virtual std::int32_t compare(const IMemoryBlock* other) const = 0;
    virtual bool startsWith(const IMemoryBlock* other) const = 0;
    virtual void removeRange(std::int32_t offset, std::int32_t count) = 0;
    virtual void append(const void* source, std::int32_t n) = 0;
};

class CMemoryBlock : public CObject, public virtual IMemoryBlock {
public:
    // size 0: empty; with source: a copy of size bytes; without: size bytes,
    // contents undefined.
    explicit CMemoryBlock(std::int32_t size = 0, const void* source = nullptr);
    ~CMemoryBlock() override;
    CMemoryBlock(const CMemoryBlock&) = delete;
    CMemoryBlock& operator=(const CMemoryBlock&) = delete;

    void setCapacity(std::int32_t n) override;
    void ensureCapacity(std::int32_t n) override;
    std::int32_t getCapacity() const override;
    void setSize(std::int32_t n) override;
    std::int32_t getSize() const override;
    void fill(std::uint8_t value) override;
    std::uint8_t* getData() override;
    const std::uint8_t* getData() const override;
    void assign(const void* source, std::int32_t n) override;
    std::int32_t compare(const IMemoryBlock* other) const override;
    bool startsWith(const IMemoryBlock* other) const override;
    void removeRange(std::int32_t offset, std::int32_t count) override;
    void append(const void* source, std::int32_t n) override;

private:
    std::uint8_t* m_data = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_size = 0;
};

P<IMemoryBlock> createMemoryBlock();
P<IMemoryBlock> createMemoryBlock(std::int32_t size);

} // namespace orvo
