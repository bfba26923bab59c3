#pragma once
// The process-wide maker of pipe servers and clients.
#include "orvo/IPipeClient.h"
#include "orvo/IPipeServer.h"

namespace orvo {

class IPipeManager : public virtual IBase {
public:
    // A server for "\\.\pipe\" + name, not started.
    virtual P<IPipeServer> createServer(const String& name) = 0;
    // A client for "\\.\pipe\" + name, not yet open.
    virtual P<IPipeClient> createClient(const String& name) = 0;
};

// The process's pipe manager, made on first use.
const P<IPipeManager>& getPipeManager();

} // namespace orvo
