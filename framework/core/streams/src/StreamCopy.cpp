/*
 * Pumps bytes from an input to an output, one read and one write per round, without flushing or
 * closing either stream.
 */
#include "orvo/Streams.h"

#include <memory>

namespace orvo {

void copyStream(IInStream* input, IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    if (bufferSize < 1) {
        throw CInvalidArgError(String("buffer size below 1"), String("copyStream"), nullptr, nullptr);
    }
    // Frees the buffer made here even when a read or write throws; a caller's buffer is left
    // alone.
    std::unique_ptr<unsigned char[]> ownBuffer;
    if (!buffer) {
        ownBuffer.reset(new unsigned char[static_cast<std::size_t>(bufferSize)]);
        buffer = ownBuffer.get();
    }
    while (!input->isAtEnd()) {
        std::int32_t count = input->read(buffer, bufferSize);
        if (count <= 0) {
            break;
        }
        output->write(buffer, count);
    }
}

} // namespace orvo
