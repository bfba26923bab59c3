/*
 * Builds the pipe objects and supplies the factory behind getPipeManager.
 */
#include "orvo/win32/CPipeManager.h"

#include "orvo/Singleton.h"
#include "orvo/win32/CPipeClient.h"
#include "orvo/win32/CPipeServer.h"

namespace orvo::win32 {

// The server comes back idle: no pipe instance exists until start or acceptClient makes one.
P<IPipeServer> CPipeManager::createServer(const String& name)
{
    return createObject<CPipeServer>(name);
}

// The client is not connected yet; its open does that.
P<IPipeClient> CPipeManager::createClient(const String& name)
{
    return createObject<CPipeClient>(name);
}

P<CPipeManager> newPipeManager()
{
    return createObject<CPipeManager>();
}

} // namespace orvo::win32

namespace orvo {

namespace {
P<IPipeManager> createPipeManager()
{
    return win32::newPipeManager();
}
} // namespace

ORVO_DEFINE_SINGLETON_ACCESSOR(IPipeManager, getPipeManager, &createPipeManager)

} // namespace orvo
