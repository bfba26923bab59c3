#include "orvo/net/NetLog.h"

#include "orvo/net/URIText.h"

#include <atomic>

namespace orvo::net {

namespace {

std::atomic<NetLogFunction> logFunction{nullptr};

} // namespace

NetLogFunction setNetLogFunction(NetLogFunction function) noexcept
{
    return logFunction.exchange(function, std::memory_order_acq_rel);
}

void logNetEvent(const String& text)
{
    if (NetLogFunction function = logFunction.load(std::memory_order_acquire)) {
        function(text);
    }
}

String describeURIForLog(const IURI* uri)
{
    // A raw part may hold controls (a server's redirect target): never a
    // line break in the log.
    return uri ? printableText(uriTextWithoutCredentials(uri, false)) : String("<none>");
}

} // namespace orvo::net
