#pragma once
// What the WS2_32 calls share: the process's start-up state and the error
// mapping.

#include "winapi/winsock2.h"

namespace winapi::ws2_32 {

// True once WSAStartup has been called in the process.
bool isStarted();

// The WSA code nearest to an errno value.
int wsaErrorOf(int errnoValue);

// Sets the last error to the WSA code of errno and returns SOCKET_ERROR.
int failFromErrno();
// Sets the last error to the code and returns SOCKET_ERROR.
int failWith(int code);

// False, with WSANOTINITIALISED as the last error, before WSAStartup.
bool checkStarted();

// The descriptor of a socket value; -1 for values that cannot be one.
int descriptorOf(SOCKET s);

// Ends the event associations of a socket that is being closed, so that no
// event waits on a descriptor number used again.
void forgetSocketEvents(SOCKET s);

} // namespace winapi::ws2_32
