#pragma once
// The Windows pipe client: one end of a named pipe over KERNEL32 handles.
#include "orvo/IPipeClient.h"
#include "winapi/base.h"
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvo::win32 {

class CPipeClient : public CObject, public virtual IPipeClient {
public:
    class CInStream : public CObject, public virtual IInStream {
    public:
        explicit CInStream(CPipeClient* client) : m_client(client) {}
        std::int64_t getPosition() const override { return -1; }
        std::int64_t getSize() const override { return -1; }
        bool isClosed() const override;
        void close() override;
        P<IURI> getURI() const override { return nullptr; }
        // Copies what is pending until nothing is (a pipe has no end).
        void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
        void readFully(void* buffer, std::int32_t count) override;
        // At most what is pending, 0 at once when nothing is.
        std::int32_t read(void* buffer, std::int32_t count) override;
        std::int32_t readAvailable(void* buffer, std::int32_t count) override;
        // A pipe cannot skip: these move nothing.
        void skipFully(std::int32_t count) override;
        std::int32_t skip(std::int32_t count) override;
        std::int32_t skipAvailable(std::int32_t count) override;
        bool isAtEnd() const override { return false; }

    private:
        CPipeClient* m_client;
    };

    class COutStream : public CObject, public virtual IOutStream {
    public:
        explicit COutStream(CPipeClient* client) : m_client(client) {}
        std::int64_t getPosition() const override { return -1; }
        std::int64_t getSize() const override { return -1; }
        bool isClosed() const override;
        void close() override;
        P<IURI> getURI() const override { return nullptr; }
        void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
        void write(const void* data, std::int32_t count) override;
        std::int32_t writeAvailable(const void* data, std::int32_t count) override;
        void flush() override {}

    private:
        CPipeClient* m_client;
    };

    // How long open keeps retrying while every instance is busy.
    static constexpr std::int32_t kDefaultOpenTimeout = 10000;

    // A client for "\\.\pipe\" + name, not yet open.
    explicit CPipeClient(const String& name);
    // Takes over a connected pipe handle (a server's instance).
    explicit CPipeClient(winapi::HANDLE handle);
    ~CPipeClient() override;
    CPipeClient(const CPipeClient&) = delete;
    CPipeClient& operator=(const CPipeClient&) = delete;

    bool open() override;
    bool close() override;
    bool isConnected() override;
    void write(const void* data, std::int32_t size) override;
    bool writeByte(std::uint8_t value) override;
    void read(void* buffer, std::uint32_t size) override;
    std::int32_t peek() override;
    P<IInStream> getInStream() override;
    P<IOutStream> getOutStream() override;

    // Milliseconds open may spend on busy instances; negative waits without
    // limit.
    void setOpenTimeout(std::int32_t milliseconds) { m_openTimeout = milliseconds; }

private:
    // Keeps the handle open for one blocking call: operations run outside the
    // lock, and a close (or a failed probe) meanwhile is carried out by the
    // last operation to leave.
    class COperation {
    public:
        // Throws "Invalid pipe handle" when the client is not open.
        explicit COperation(CPipeClient& client);
        ~COperation();
        winapi::HANDLE handle() const { return m_handle; }

    private:
        CPipeClient& m_client;
        winapi::HANDLE m_handle;
    };

    // Under m_lock: makes the handle invalid, closing it now or, while
    // operations run, when the last one ends.
    void closeLocked();

    std::mutex m_lock;
    winapi::HANDLE m_handle;
    // Operations running outside the lock, and the handles closed while they
    // ran, which the last of them closes.
    std::int32_t m_operations = 0;
    std::vector<winapi::HANDLE> m_closing;
    String m_name;
    std::int32_t m_openTimeout = kDefaultOpenTimeout;
    P<CInStream> m_inStream;
    P<COutStream> m_outStream;
};

} // namespace orvo::win32
