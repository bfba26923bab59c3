/*
 * Opens, reads, writes and probes one end of a named pipe. Each transfer first makes a COperation,
 * which copies the handle under m_lock and counts itself, and then runs its blocking call without
 * the lock. While operations run, close and a failed probe in isConnected only invalidate
 * m_handle; the last operation to leave closes the old handle. The two stream classes forward to
 * the client, and a stream is handed out only after a successful probe.
 */
#include "orvo/win32/CPipeClient.h"

#include "orvo/Exceptions.h"
#include "winapi/kernel32.h"
#include "winapi/kernel32/files.h"
#include "winapi/kernel32/pipes.h"

#include <algorithm>
#include <chrono>

namespace orvo::win32 {

namespace {

[[noreturn]] void throwPipeError(const char* text)
{
    throw CException(String(text), String(null));
}

String clientPath(const String& name)
{
    return (String(u"\\\\.\\pipe\\") + name).toUTF16();
}

} // namespace

// Throws before counting, so a failed construction, whose destructor does not run, leaves
// m_operations balanced.
CPipeClient::COperation::COperation(CPipeClient& client) : m_client(client)
{
    std::lock_guard<std::mutex> lock(client.m_lock);
    if (client.m_handle == winapi::INVALID_HANDLE_VALUE) {
        throwPipeError("Invalid pipe handle");
    }
    m_handle = client.m_handle;
    ++client.m_operations;
}

// With two operations running, a close puts the handle in m_closing; the first to leave brings the
// count to 1, the second to 0 and takes the list. The handles are closed after the lock is
// released.
CPipeClient::COperation::~COperation()
{
    std::vector<winapi::HANDLE> closing;
    {
        std::lock_guard<std::mutex> lock(m_client.m_lock);
        if (--m_client.m_operations == 0) {
            closing.swap(m_client.m_closing);
        }
    }
    for (winapi::HANDLE handle : closing) {
        winapi::CloseHandle(handle);
    }
}

CPipeClient::CPipeClient(const String& name)
    : m_handle(winapi::INVALID_HANDLE_VALUE), m_name(name), m_inStream(createObject<CInStream>(this)),
      m_outStream(createObject<COutStream>(this))
{
}

CPipeClient::CPipeClient(winapi::HANDLE handle)
    : m_handle(handle), m_name(String()), m_inStream(createObject<CInStream>(this)),
      m_outStream(createObject<COutStream>(this))
{
}

CPipeClient::~CPipeClient()
{
    // No operation can run any more: whoever ran one held a reference.
    if (m_handle != winapi::INVALID_HANDLE_VALUE) {
        winapi::CloseHandle(m_handle);
    }
    for (winapi::HANDLE handle : m_closing) {
        winapi::CloseHandle(handle);
    }
}

void CPipeClient::closeLocked()
{
    if (m_handle == winapi::INVALID_HANDLE_VALUE) {
        return;
    }
    winapi::HANDLE handle = m_handle;
    // From here on new operations throw, while running ones keep their own copy of the handle.
    // Closing it under them could let Windows give the same handle value to another object.
    m_handle = winapi::INVALID_HANDLE_VALUE;
    if (m_operations > 0) {
        m_closing.push_back(handle);
    } else {
        winapi::CloseHandle(handle);
    }
}

// Returns true when the client already has a handle, without probing whether the other end is
// still there.
bool CPipeClient::open()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_handle != winapi::INVALID_HANDLE_VALUE) {
            return true;
        }
    }
    String path = clientPath(m_name);
    auto path16 = static_cast<winapi::LPCWSTR>(path->getData());
    using Clock = std::chrono::steady_clock;
    const bool limited = m_openTimeout >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(m_openTimeout, 0));
    // WaitNamedPipeW reserves nothing: another client may take the freed instance first, so each
    // pass tries CreateFileW again.
    for (;;) {
        winapi::HANDLE handle = winapi::CreateFileW(path16, winapi::GENERIC_READ | winapi::GENERIC_WRITE, 0,
                                                    nullptr, winapi::OPEN_EXISTING, 0, nullptr);
        if (handle != winapi::INVALID_HANDLE_VALUE) {
            // CreateFileW ran without the lock, so m_handle has to be looked at again.
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_handle != winapi::INVALID_HANDLE_VALUE) {
                // Another thread opened meanwhile; keep its connection.
                winapi::CloseHandle(handle);
            } else {
                m_handle = handle;
            }
            return true;
        }
        if (winapi::GetLastError() != winapi::ERROR_PIPE_BUSY) {
            return false;
        }
        winapi::DWORD wait = 1000;
        if (limited) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            // At most one second per wait: with 4000 ms left it is 1000, with 250 left it is 250.
            wait = static_cast<winapi::DWORD>(std::min<long long>(left, 1000));
        }
        if (!winapi::WaitNamedPipeW(path16, wait)) {
            return false;
        }
    }
}

bool CPipeClient::close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    closeLocked();
    return true;
}

// More than a query: a failed probe also closes the client, so isClosed, getInStream and
// getOutStream can do that too.
bool CPipeClient::isConnected()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handle == winapi::INVALID_HANDLE_VALUE) {
        return false;
    }
    // The probe never blocks, so it may run under the lock.
    winapi::DWORD available = 0;
    if (winapi::PeekNamedPipe(m_handle, nullptr, 0, nullptr, &available, nullptr)) {
        return true;
    }
    closeLocked();
    return false;
}

void CPipeClient::write(const void* data, std::int32_t size)
{
    COperation operation(*this);
    winapi::DWORD written = 0;
    const winapi::DWORD count = size > 0 ? static_cast<winapi::DWORD>(size) : 0;
    if (!winapi::WriteFile(operation.handle(), data, count, &written, nullptr) || written < count) {
        throwPipeError("Error write data to pipe");
    }
}

// A failed write gives false, but a client that is not open still throws from COperation.
bool CPipeClient::writeByte(std::uint8_t value)
{
    COperation operation(*this);
    winapi::DWORD written = 0;
    return winapi::WriteFile(operation.handle(), &value, 1, &written, nullptr) && written == 1;
}

// Blocks until size bytes have arrived: for 10 bytes coming as 4 and 6, total goes to 4, then 10.
// When a read fails it throws, with the bytes read so far already in the buffer.
void CPipeClient::read(void* buffer, std::uint32_t size)
{
    COperation operation(*this);
    if (size == 0) {
        return;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::uint32_t total = 0;
    while (total < size) {
        winapi::DWORD count = 0;
        if (!winapi::ReadFile(operation.handle(), bytes + total, size - total, &count, nullptr)) {
            throwPipeError("Error read data from pipe");
        }
        if (count == 0) {
            // A zero-length message; a byte-mode end at its end fails instead.
            continue;
        }
        total += count;
    }
}

// Gives the rest of the current message, not all pending bytes, capped at 0x7FFFFFFF to fit the
// signed result. A failed probe gives 0 and, unlike isConnected, leaves the handle open.
std::int32_t CPipeClient::peek()
{
    COperation operation(*this);
    winapi::DWORD available = 0;
    winapi::DWORD leftInMessage = 0;
    if (!winapi::PeekNamedPipe(operation.handle(), nullptr, 0, nullptr, &available, &leftInMessage)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::min<winapi::DWORD>(leftInMessage, 0x7FFFFFFF));
}

P<IInStream> CPipeClient::getInStream()
{
    return isConnected() ? P<IInStream>(m_inStream) : nullptr;
}

P<IOutStream> CPipeClient::getOutStream()
{
    return isConnected() ? P<IOutStream>(m_outStream) : nullptr;
}

// Input stream

bool CPipeClient::CInStream::isClosed() const
{
    return !m_client->isConnected();
}

void CPipeClient::CInStream::close()
{
    m_client->close();
}

void CPipeClient::CInStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    copyStream(this, output, buffer, bufferSize);
}

void CPipeClient::CInStream::readFully(void* buffer, std::int32_t count)
{
    m_client->read(buffer, count > 0 ? static_cast<std::uint32_t>(count) : 0);
}

std::int32_t CPipeClient::CInStream::read(void* buffer, std::int32_t count)
{
    // With 20 bytes pending and a count of 8 it reads 8; with 5 pending it reads 5, so the read
    // below finds its bytes waiting. That holds for one reader at a time, since peek and read are
    // separate operations.
    std::int32_t pending = std::min(m_client->peek(), count);
    if (pending <= 0) {
        return 0;
    }
    m_client->read(buffer, static_cast<std::uint32_t>(pending));
    return pending;
}

std::int32_t CPipeClient::CInStream::readAvailable(void* buffer, std::int32_t count)
{
    return read(buffer, count);
}

void CPipeClient::CInStream::skipFully(std::int32_t) {}

std::int32_t CPipeClient::CInStream::skip(std::int32_t)
{
    return 0;
}

std::int32_t CPipeClient::CInStream::skipAvailable(std::int32_t)
{
    return 0;
}

// Output stream

bool CPipeClient::COutStream::isClosed() const
{
    return !m_client->isConnected();
}

void CPipeClient::COutStream::close()
{
    m_client->close();
}

void CPipeClient::COutStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CPipeClient::COutStream::write(const void* data, std::int32_t count)
{
    m_client->write(data, count);
}

// The client's write sends all bytes or throws, so on return the whole count has gone out.
std::int32_t CPipeClient::COutStream::writeAvailable(const void* data, std::int32_t count)
{
    m_client->write(data, count);
    return count;
}

} // namespace orvo::win32
