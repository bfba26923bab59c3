#pragma once

// The stream interfaces: all byte input and output of the framework. Positions
// and sizes are signed 64-bit byte counts, the counts of read, write and skip
// signed 32-bit. Operations that need an open stream throw CStreamClosedError
// on a closed one; which operations check is told by each stream class.
//
// Every resetable interface declares its own marker operations and every
// seekable interface its own seek operations; a class implementing several
// of them reaches one implementation through all. All interface inheritance
// is virtual, so a class has one part of each interface.

#include "orvo/IURI.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

class IOutStream;

class IStreamBase : public virtual IBase {
public:
    virtual std::int64_t getPosition() const = 0;
    virtual std::int64_t getSize() const = 0;
    virtual bool isClosed() const = 0;
    // Closing a closed stream does nothing.
    virtual void close() = 0;
    // The stream's URI with a reference added; null for streams without one.
    virtual P<IURI> getURI() const = 0;
};

class IInStream : public virtual IStreamBase {
public:
    // Reads up to bufferSize bytes at a time and writes them to the output
    // until the input is at its end or a read gives nothing. Without a
    // buffer, one of bufferSize bytes is allocated for the call.
    virtual void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) = 0;
    // Exactly count bytes, or CEndOfStreamError (the bytes there were are
    // consumed).
    virtual void readFully(void* buffer, std::int32_t count) = 0;
    // At most count bytes; the number read, 0 at the end.
    virtual std::int32_t read(void* buffer, std::int32_t count) = 0;
    // As read, taking only what can be had without waiting.
    virtual std::int32_t readAvailable(void* buffer, std::int32_t count) = 0;
    // Exactly count bytes forward; past the end the stream class decides.
    virtual void skipFully(std::int32_t count) = 0;
    // At most count bytes forward, never past the end; the distance moved.
    virtual std::int32_t skip(std::int32_t count) = 0;
    virtual std::int32_t skipAvailable(std::int32_t count) = 0;
    virtual bool isAtEnd() const = 0;
};

// Remembers a position of the stream that made it; keeps no reference to
// the stream.
class IStreamMarker : public virtual IBase {
public:
    virtual void invalidate() = 0;
};

class IResetableInStream : public virtual IInStream {
public:
    virtual P<IStreamMarker> mark() = 0;
    // The marker must come from a stream of the same class (else
    // CCastError) and must not be null.
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableInStream : public virtual IResetableInStream {
public:
    virtual void seekTo(std::int64_t offset) = 0;
    virtual void seekFromEnd(std::int64_t offset) = 0;
    virtual void seekBy(std::int64_t offset) = 0;
};

class IOutStream : public virtual IStreamBase {
public:
    // Reads up to bufferSize bytes at a time from the input and writes them
    // here until the input is at its end or a read gives nothing.
    virtual void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) = 0;
    // Writes all count bytes.
    virtual void write(const void* data, std::int32_t count) = 0;
    // Writes what can be written without waiting; the count written.
    virtual std::int32_t writeAvailable(const void* data, std::int32_t count) = 0;
    virtual void flush() = 0;
};

class IResetableOutStream : public virtual IOutStream {
public:
    virtual P<IStreamMarker> mark() = 0;
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableOutStream : public virtual IResetableOutStream {
public:
    virtual void seekTo(std::int64_t offset) = 0;
    virtual void seekFromEnd(std::int64_t offset) = 0;
    virtual void seekBy(std::int64_t offset) = 0;
};

// Input and output; declares the output operations itself.
class IIOStream : public virtual IInStream {
public:
    virtual void write(const void* data, std::int32_t count) = 0;
    virtual std::int32_t writeAvailable(const void* data, std::int32_t count) = 0;
    virtual void flush() = 0;
};

class IResetableIOStream : public virtual IIOStream {
public:
    virtual P<IStreamMarker> mark() = 0;
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableIOStream : public virtual IResetableIOStream {
public:
    virtual void seekTo(std::int64_t offset) = 0;
    virtual void seekFromEnd(std::int64_t offset) = 0;
    virtual void seekBy(std::int64_t offset) = 0;
};

class IResetableStream : public virtual IStreamBase {
public:
    virtual P<IStreamMarker> mark() = 0;
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableStream : public virtual IResetableStream {
public:
    virtual void seekTo(std::int64_t offset) = 0;
    virtual void seekFromEnd(std::int64_t offset) = 0;
    virtual void seekBy(std::int64_t offset) = 0;
};

// Share modes of the open operations.
inline constexpr std::int32_t kShareNone = 0;
inline constexpr std::int32_t kShareRead = 1;
inline constexpr std::int32_t kShareAll = 2; // read, write and delete

// Creation codes of the output and input/output open operations.
inline constexpr std::int32_t kOpenExisting = 1;
inline constexpr std::int32_t kCreateOrTruncate = 2;
inline constexpr std::int32_t kOpenOrCreate = 3;

// Opens streams for URIs. Each try operation returns null when the factory
// does not open the URI; each open operation throws CFileNotFoundError for
// the URI instead. Failures of a URI the factory accepts pass through.
class IStreamFactory : public virtual IBase {
public:
    virtual P<IInStream> tryOpenInStream(const IURI* uri, std::int32_t shareMode) = 0;
    virtual P<IInStream> openInStream(const IURI* uri, std::int32_t shareMode) = 0;
    virtual P<IResetableInStream> tryOpenResetableInStream(const IURI* uri, std::int32_t shareMode) = 0;
    virtual P<IResetableInStream> openResetableInStream(const IURI* uri, std::int32_t shareMode) = 0;
    virtual P<ISeekableInStream> tryOpenSeekableInStream(const IURI* uri, std::int32_t shareMode) = 0;
    virtual P<ISeekableInStream> openSeekableInStream(const IURI* uri, std::int32_t shareMode) = 0;
    virtual P<IOutStream> tryOpenOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                           bool deleteOnClose) = 0;
    virtual P<IOutStream> openOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                        bool deleteOnClose) = 0;
    virtual P<IResetableOutStream> tryOpenResetableOutStream(const IURI* uri, std::int32_t shareMode,
                                                             std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<IResetableOutStream> openResetableOutStream(const IURI* uri, std::int32_t shareMode,
                                                          std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI* uri, std::int32_t shareMode,
                                                           std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableOutStream> openSeekableOutStream(const IURI* uri, std::int32_t shareMode,
                                                        std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<IIOStream> tryOpenIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                         bool deleteOnClose) = 0;
    virtual P<IIOStream> openIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                      bool deleteOnClose) = 0;
    virtual P<IResetableIOStream> tryOpenResetableIOStream(const IURI* uri, std::int32_t shareMode,
                                                           std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<IResetableIOStream> openResetableIOStream(const IURI* uri, std::int32_t shareMode,
                                                        std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI* uri, std::int32_t shareMode,
                                                         std::int32_t creation, bool deleteOnClose) = 0;
    virtual P<ISeekableIOStream> openSeekableIOStream(const IURI* uri, std::int32_t shareMode,
                                                      std::int32_t creation, bool deleteOnClose) = 0;
};

// The shared copy loop of copyTo and writeFrom. It ends when the input is at
// its end or when a read gives no bytes, so an input that never reaches its
// end (a pipe, an open buffered stream) cannot keep it spinning. A null
// buffer gets one of bufferSize bytes for the call; a size below 1 throws
// CInvalidArgError.
void copyStream(IInStream* input, IOutStream* output, void* buffer, std::int32_t bufferSize);

// The stream the factory opened, or CFileNotFoundError for the URI when it
// opened none.
template <class T> P<T> requireStream(P<T> stream, const IURI* uri);

} // namespace orvo

#include "orvo/Exceptions.h"

template <class T> orvo::P<T> orvo::requireStream(P<T> stream, const IURI* uri)
{
    if (!stream) {
        throw CFileNotFoundError(uri);
    }
    return stream;
}
