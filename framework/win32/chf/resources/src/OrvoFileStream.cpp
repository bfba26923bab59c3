/*
 * Lets the chunk library work on a framework stream by passing its calls on to whichever interface
 * that stream offers. setPosition, read and write probe for the interface at each call and end in
 * fail() when none fits. openChunkFile joins the two sides: the path becomes a file URI, then a
 * framework stream, then a chunk file.
 */
#include "chf/OrvoFileStream.h"

#include "orvo/Pathes.h"
#include "orvo/StreamAccess.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

namespace chf {

namespace {

// The framework streams move at most this many bytes per call.
constexpr uint32_t maxTransfer = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

} // namespace

COrvoFileStream::COrvoFileStream(const char16_t* path, int32_t shareMode)
{
    orvo::P<orvo::IURI> uri = orvo::pathToURI(orvo::String::fromUTF16Text(path));
    m_stream = orvo::getStreamManager()->openSeekableInStream(uri.get(), shareMode);
}

COrvoFileStream::~COrvoFileStream() = default;

int64_t COrvoFileStream::getPosition()
{
    return m_stream->getPosition();
}

int64_t COrvoFileStream::getSize()
{
    return m_stream->getSize();
}

void COrvoFileStream::setPosition(int64_t position)
{
    // A seekable stream may be for input, for both directions or for output; the first interface
    // found does the seek.
    if (auto* input = orvo::dynamicCast<orvo::ISeekableInStream>(m_stream.get()))
        input->seekTo(position);
    else if (auto* io = orvo::dynamicCast<orvo::ISeekableIOStream>(m_stream.get()))
        io->seekTo(position);
    else if (auto* output = orvo::dynamicCast<orvo::ISeekableOutStream>(m_stream.get()))
        output->seekTo(position);
    else
        fail();
}

void COrvoFileStream::read(void* buffer, uint32_t count)
{
    auto* input = orvo::dynamicCast<orvo::IInStream>(m_stream.get());
    // fail() does not return, so input can be used below without another test.
    if (!input)
        fail();
    auto* bytes = static_cast<unsigned char*>(buffer);
    // The length is passed as a signed 32-bit integer, so a larger read is split: 3,000,000,000
    // bytes go as 2,147,483,647 and 852,516,353. A count of 0 makes no call.
    while (count > 0) {
        const uint32_t part = std::min(count, maxTransfer);
        input->readFully(bytes, static_cast<int32_t>(part));
        bytes += part;
        count -= part;
    }
}

void COrvoFileStream::write(const void* data, uint32_t count)
{
    auto* bytes = static_cast<const unsigned char*>(data);
    auto* output = orvo::dynamicCast<orvo::IOutStream>(m_stream.get());
    // Looked up only when there is no plain output interface, so at most one of the two pointers
    // is set.
    auto* io = output ? nullptr : orvo::dynamicCast<orvo::IIOStream>(m_stream.get());
    if (!output && !io)
        fail();
    while (count > 0) {
        const uint32_t part = std::min(count, maxTransfer);
        if (output)
            output->write(bytes, static_cast<int32_t>(part));
        else
            io->write(bytes, static_cast<int32_t>(part));
        bytes += part;
        count -= part;
    }
}

void COrvoFileStream::truncate(int64_t)
{
    throw std::exception();
}

// On success the position is back where it was. Going from 100 to 70,100 bytes writes 65,536 zeros
// and then 4,464; an equal size writes nothing.
void COrvoFileStream::extend(int64_t newSize)
{
    const int64_t size = getSize();
    if (newSize < size)
        throw std::exception();
    // Kept because write() works at the current position, which has to move to the end first.
    const int64_t position = getPosition();
    setPosition(size);
    const std::vector<unsigned char> zeros(65536, 0);
    for (int64_t left = newSize - size; left > 0;) {
        const auto part = static_cast<uint32_t>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
        write(zeros.data(), part);
        left -= part;
    }
    setPosition(position);
    // Catches a stream that took the writes without ending at the size asked for.
    if (getSize() != newSize)
        throw std::exception();
}

// Must throw rather than return: read() and write() go on to use the pointer they have just
// tested.
void COrvoFileStream::fail()
{
    throw std::exception();
}

Ref<CChunkFile> openChunkFile(const char16_t* path)
{
    Ref<COrvoFileStream> stream = Ref<COrvoFileStream>::adopt(new COrvoFileStream(path, 1));
    return CChunkFile::open(stream.get());
}

} // namespace chf
