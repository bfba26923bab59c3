#pragma once

#include "chf/BaseStream.h"
#include "chf/Ref.h"

#include <string_view>
#include <vector>

namespace chf {

// A file-level stream over a byte buffer it owns, for tools, tests and
// in-memory files. Reading past the end throws CChunkError; writing past the
// end grows the buffer.
class CMemoryStream : public CBaseStream {
public:
    static Ref<CMemoryStream> create(std::string_view bytes = {});

    int64_t getPosition() override { return m_position; }
    int64_t getSize() override { return static_cast<int64_t>(m_bytes.size()); }
    // A negative position is refused.
    void setPosition(int64_t position) override;
    void write(const void* data, uint32_t count) override;
    void read(void* buffer, uint32_t count) override;
    // A size above the current one is refused with std::exception.
    void truncate(int64_t newSize) override;
    // A size below the current one is refused with std::exception.
    void extend(int64_t newSize) override;

    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    std::string_view view() const { return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()}; }

private:
    explicit CMemoryStream(std::string_view bytes);

    std::vector<unsigned char> m_bytes;
    int64_t m_position = 0;
};

} // namespace chf
