#pragma once
// Internal: the kernel objects behind pipe handles.

#include "base/KernelObject.h"
#include "pipes/PipeSocket.h"

#include <atomic>
#include <memory>

namespace winapi::detail {

// Either end of a pipe, as ReadFile, WriteFile and the pipe functions see it.
class PipeEnd : public IoObject {
public:
    PipeEnd(bool messageType, bool messageRead) : m_messageType(messageType), m_messageRead(messageRead) {}

    BOOL read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;

    BOOL peek(void* buffer, DWORD size, DWORD* copied, DWORD* total, DWORD* leftInMessage);
    BOOL setReadMode(DWORD mode);
    // The memory the connected socket's receive buffer takes (0 without one);
    // for tests.
    std::size_t receiveBufferCapacity();

protected:
    // The connected socket, or null with the last error set.
    virtual std::shared_ptr<PipeSocket> connectedSocket(bool forWriting) = 0;

private:
    const bool m_messageType;
    std::atomic<bool> m_messageRead;
};

} // namespace winapi::detail

namespace winapi::detail {

// OVERLAPPED.Internal while an operation is pending (STATUS_PENDING); once it
// completed, the operation's error code (0 on success).
constexpr ULONG_PTR overlappedPending = 0x103;
// Records the result in `overlapped`, then sets its event.
void completeOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes);

} // namespace winapi::detail
