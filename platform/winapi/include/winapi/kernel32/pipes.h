#pragma once
// KERNEL32 stand-in: named pipes on the local machine, over AF_UNIX stream
// sockets in the private per-user runtime folder. Covers message-type and
// byte-type pipes with several instances, blocking and overlapped connects,
// message and byte read modes, peeking and the client's process id. Remote
// pipes ("\\server\pipe\..."), PIPE_NOWAIT and access lists are left out: the
// folder's mode and a check that the peer runs as the same user protect a pipe.

#include "winapi/base.h"
#include "winapi/kernel32/files.h"

namespace winapi {

// Error codes of this area.
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_MESSAGE_EXCEEDS_MAX_SIZE = 4336;

// Limits of this stand-in. One end holds at most kPipeReceiveLimit bytes that
// arrived and were not read yet (framing included); past that it takes no
// more, so the writer blocks, as on a full Windows pipe. Longer messages are
// read in pieces as they arrive. A message longer than kPipeMaxMessageSize is
// refused: WriteFile fails with ERROR_MESSAGE_EXCEEDS_MAX_SIZE and sends
// nothing; a peer that sends one anyway has its connection closed, and the
// reading end fails with ERROR_MESSAGE_EXCEEDS_MAX_SIZE once it has read what
// came before.
constexpr DWORD kPipeReceiveLimit = 1u << 20;
constexpr DWORD kPipeMaxMessageSize = 64u << 20;

// Open modes (with FILE_FLAG_OVERLAPPED and FILE_FLAG_FIRST_PIPE_INSTANCE).
constexpr DWORD PIPE_ACCESS_INBOUND = 0x1;
constexpr DWORD PIPE_ACCESS_OUTBOUND = 0x2;
constexpr DWORD PIPE_ACCESS_DUPLEX = 0x3;
constexpr DWORD FILE_FLAG_FIRST_PIPE_INSTANCE = 0x00080000;

// Pipe modes.
constexpr DWORD PIPE_TYPE_BYTE = 0x0;
constexpr DWORD PIPE_TYPE_MESSAGE = 0x4;
constexpr DWORD PIPE_READMODE_BYTE = 0x0;
constexpr DWORD PIPE_READMODE_MESSAGE = 0x2;
constexpr DWORD PIPE_WAIT = 0x0;
constexpr DWORD PIPE_NOWAIT = 0x1;
constexpr DWORD PIPE_UNLIMITED_INSTANCES = 255;

// Time-outs of WaitNamedPipeW.
constexpr DWORD NMPWAIT_USE_DEFAULT_WAIT = 0x0;
constexpr DWORD NMPWAIT_WAIT_FOREVER = 0xFFFFFFFF;

// Creates one instance of the pipe "\\.\pipe\NAME" (the name ignores ASCII
// case). The first instance in this process makes the name exist; a name that
// another live process serves gives ERROR_ACCESS_DENIED, as does
// FILE_FLAG_FIRST_PIPE_INSTANCE for an existing name. More instances than the
// first call's maximum give ERROR_PIPE_BUSY; a bad name ERROR_INVALID_NAME (or
// ERROR_FILENAME_EXCED_RANGE). A fresh instance takes a client at once, even
// before ConnectNamedPipe. Buffer sizes and the default time-out are accepted
// and ignored; so are the security descriptor and bInheritHandle: handles are
// never inherited by child processes. Every write is one message, also in byte
// mode; zero-length messages are kept in message read mode.
HANDLE CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                        DWORD inBufferSize, DWORD defaultTimeout, LPSECURITY_ATTRIBUTES security);
// The same with a name in the code page (Latin-1).
HANDLE CreateNamedPipeA(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                        DWORD inBufferSize, DWORD defaultTimeout, LPSECURITY_ATTRIBUTES security);

// Waits on a server instance for a client. Without `overlapped` it blocks and
// returns TRUE once one connected. With it, FALSE with ERROR_IO_PENDING: the
// record's event is reset now and set when a client connects (the record must
// stay valid until then, or until CancelIo or CloseHandle). A client that
// connected before the call gives FALSE with ERROR_PIPE_CONNECTED; one that
// connected and already left, ERROR_NO_DATA (call DisconnectNamedPipe first).
BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped);
// Drops the client of a server instance (the client then reads
// ERROR_BROKEN_PIPE); ConnectNamedPipe makes the instance take a new one.
BOOL DisconnectNamedPipe(HANDLE pipe);
// TRUE when an instance of the pipe is free for a client within `timeout` ms
// (NMPWAIT_WAIT_FOREVER, or NMPWAIT_USE_DEFAULT_WAIT for 50 ms). Without any
// instance it fails at once with ERROR_FILE_NOT_FOUND; when the time runs out,
// ERROR_SEM_TIMEOUT. A free instance may be taken by someone else before the
// caller opens it (ERROR_PIPE_BUSY again).
BOOL WaitNamedPipeW(LPCWSTR name, DWORD timeout);
// Looks at what can be read without taking it: up to `size` bytes of the
// pending message copied to `buffer`, all bytes available (at most
// kPipeReceiveLimit), and the bytes left in the pending message, also those
// still to arrive (0 on byte-type pipes). Never blocks. Fails with
// ERROR_BROKEN_PIPE once the peer has gone and nothing is left to read, or
// with ERROR_MESSAGE_EXCEEDS_MAX_SIZE once a refused message is next.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD bytesRead, LPDWORD totalBytesAvailable,
                   LPDWORD bytesLeftThisMessage);
// Sets the read mode of either end (PIPE_READMODE_BYTE or PIPE_READMODE_MESSAGE,
// the latter only on message-type pipes). The other two values are ignored.
BOOL SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD maxCollectionCount,
                             LPDWORD collectDataTimeout);
// The process id of the client connected to a server instance, as the kernel
// reports it for the socket (ERROR_PIPE_NOT_CONNECTED without a client).
BOOL GetNamedPipeClientProcessId(HANDLE pipe, ULONG* clientProcessId);
// On a client end: the process id of the process that serves the pipe, as
// the kernel reports it for the socket.
BOOL GetNamedPipeServerProcessId(HANDLE pipe, ULONG* serverProcessId);

// The result of an overlapped operation: the byte count and TRUE, or FALSE with
// the operation's error (ERROR_OPERATION_ABORTED after CancelIo). While it is
// pending: ERROR_IO_INCOMPLETE, or with `wait` it blocks until it completes.
BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
// Ends every pending overlapped operation on the handle with
// ERROR_OPERATION_ABORTED and sets its event.
BOOL CancelIo(HANDLE handle);

} // namespace winapi
