/*
 * Creates named pipe servers and clients for a given name and returns them as platform-neutral
 * interfaces, keeping no state.
 */
#pragma once
// The Windows pipe manager.
#include "orvo/IPipeManager.h"
#include "orvo/win32/PlatformBinding.h"

namespace orvo::win32 {

class CPipeManager : public CObject, public virtual IPipeManager {
public:
    P<IPipeServer> createServer(const String& name) override;
    P<IPipeClient> createClient(const String& name) override;
};

} // namespace orvo::win32
