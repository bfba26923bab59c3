#include "orvo/net/NetLog.h"

#include <atomic>
#include <string>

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
    if (!uri) {
        return String("<none>");
    }
    String text;
    if (uri->hasScheme()) {
        text = uri->getScheme() + ":";
    }
    if (uri->hasHost()) {
        text = text + "//" + uri->getHost();
        if (uri->hasPort()) {
            text = text + ":" + uri->getPortText();
        }
    }
    if (uri->hasPath()) {
        text = text + uri->getRawPath();
    }
    // A raw part may hold controls (a server's redirect target): never a
    // line break in the log.
    String units = text.toUTF16();
    std::u16string clean(static_cast<const char16_t*>(units->getData()), units->getDataSize() / 2);
    for (char16_t& c : clean) {
        if (c < 0x20 || c == 0x7F) {
            c = u'?';
        }
    }
    return String::fromUTF16(clean.data(), static_cast<int>(clean.size()));
}

} // namespace orvo::net
