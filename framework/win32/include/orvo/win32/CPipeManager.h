#pragma once
// The Windows pipe manager.
#include "orvo/IPipeManager.h"

namespace orvo::win32 {

class CPipeManager : public CObject, public virtual IPipeManager {
public:
    P<IPipeServer> createServer(const String& name) override;
    P<IPipeClient> createClient(const String& name) override;
};

// The binding's creator of the pipe manager.
P<CPipeManager> newPipeManager();

} // namespace orvo::win32
