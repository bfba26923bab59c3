#pragma once

// Streams over files on disk. A disk stream is open from its construction
// until close or its destruction; every operation but isClosed and isAtEnd
// runs under the stream's own recursive mutex, so one stream may be shared
// by threads. The stream stays usable after a failed read, write or seek.

#include "orvo/Mutex.h"
#include "orvo/Streams.h"

#include "winapi/kernel32.h"

#include <atomic>

namespace orvo::win32 {

// Access flags of CDiskIOStream.
inline constexpr std::uint32_t kDiskRead = 1;
inline constexpr std::uint32_t kDiskWrite = 2;

class CDiskIOStream : public CObject,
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

    // Opens the file of a file URI (scheme "file" or none, with a path).
    // Not a file URI, no path, file or folder missing: CFileNotFoundError
    // naming the file. A share mode or creation code out of range:
    // CInvalidArgError. Any other failure: CError with the system's text.
    CDiskIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation, std::uint32_t access,
                  bool deleteOnClose);
    ~CDiskIOStream() override;
    CDiskIOStream(const CDiskIOStream&) = delete;
    CDiskIOStream& operator=(const CDiskIOStream&) = delete;

    // Share flags of a share mode code: 0 none, 1 read, 2 read and write,
    // plus delete where the system supports it. CInvalidArgError otherwise.
    static winapi::DWORD toShareFlags(std::int32_t shareMode, bool canShareDelete);
    // Creation disposition of a creation code (1 open existing, 2 create or
    // truncate, 3 open or create). CInvalidArgError otherwise.
    static winapi::DWORD toCreationDisposition(std::int32_t creation);

    std::int64_t getPosition() const override;
    std::int64_t getSize() const override;
    bool isClosed() const override;
    void close() override;
    P<IURI> getURI() const override;

    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
    // Short of data: CEndOfStreamError, with the bytes there were consumed.
    void readFully(void* buffer, std::int32_t count) override;
    std::int32_t read(void* buffer, std::int32_t count) override;
    std::int32_t readAvailable(void* buffer, std::int32_t count) override;
    // Moves count bytes forward, also past the end of the file.
    void skipFully(std::int32_t count) override;
    // Never past the end (nor backwards from beyond it).
    std::int32_t skip(std::int32_t count) override;
    std::int32_t skipAvailable(std::int32_t count) override;
    bool isAtEnd() const override;

    void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
    void write(const void* data, std::int32_t count) override;
    std::int32_t writeAvailable(const void* data, std::int32_t count) override;
    void flush() override;

    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    void seekTo(std::int64_t offset) override;
    void seekFromEnd(std::int64_t offset) override;
    void seekBy(std::int64_t offset) override;

private:
    winapi::HANDLE requireOpen() const;
    std::int64_t movePointer(std::int64_t distance, winapi::DWORD method) const;

    std::atomic<winapi::HANDLE> m_handle;
    P<IMutex> m_mutex;
    P<IURI> m_uri;
};

// A disk stream opened for reading an existing file.
class CDiskInStream : public CObject, public virtual ISeekableInStream, public virtual ISeekableStream {
public:
    CDiskInStream(const IURI* uri, std::int32_t shareMode);

    std::int64_t getPosition() const override;
    std::int64_t getSize() const override;
    bool isClosed() const override;
    void close() override;
    P<IURI> getURI() const override;
    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
    void readFully(void* buffer, std::int32_t count) override;
    std::int32_t read(void* buffer, std::int32_t count) override;
    std::int32_t readAvailable(void* buffer, std::int32_t count) override;
    void skipFully(std::int32_t count) override;
    std::int32_t skip(std::int32_t count) override;
    std::int32_t skipAvailable(std::int32_t count) override;
    bool isAtEnd() const override;
    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    void seekTo(std::int64_t offset) override;
    void seekFromEnd(std::int64_t offset) override;
    void seekBy(std::int64_t offset) override;

private:
    CDiskIOStream m_stream;
};

// A disk stream opened for writing.
class CDiskOutStream : public CObject, public virtual ISeekableOutStream, public virtual ISeekableStream {
public:
    CDiskOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation, bool deleteOnClose);

    std::int64_t getPosition() const override;
    std::int64_t getSize() const override;
    bool isClosed() const override;
    void close() override;
    P<IURI> getURI() const override;
    void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
    void write(const void* data, std::int32_t count) override;
    std::int32_t writeAvailable(const void* data, std::int32_t count) override;
    void flush() override;
    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    void seekTo(std::int64_t offset) override;
    void seekFromEnd(std::int64_t offset) override;
    void seekBy(std::int64_t offset) override;

private:
    CDiskIOStream m_stream;
};

// Opens disk streams for "file" URIs and URIs without scheme; any other
// URI gives null (try) or CFileNotFoundError (open). No state.
class CDiskStreamFactory : public CObject, public virtual IStreamFactory {
public:
    // A "file" URI (ignoring case) or a URI without scheme.
    static bool accepts(const IURI* uri);

    P<IInStream> tryOpenInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IInStream> openInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IOutStream> tryOpenOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                   bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI* uri, std::int32_t shareMode,
                                                     std::int32_t creation, bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI* uri, std::int32_t shareMode,
                                                  std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI* uri, std::int32_t shareMode,
                                                   std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI* uri, std::int32_t shareMode,
                                                std::int32_t creation, bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                 bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                              bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI* uri, std::int32_t shareMode,
                                                   std::int32_t creation, bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI* uri, std::int32_t shareMode,
                                                std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI* uri, std::int32_t shareMode,
                                                 std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                              bool deleteOnClose) override;
};

} // namespace orvo::win32
