#pragma once

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

namespace orvo::net::win32 {

// Starts WinSock (version 2.0) when made; the result is not checked, and
// WinSock is never cleaned up.
class CWSAStartup : public CObject {
public:
    CWSAStartup();
};

// The process-wide start-up object: the first call starts WinSock.
const P<CWSAStartup>& getWSAStartup();

} // namespace orvo::net::win32
