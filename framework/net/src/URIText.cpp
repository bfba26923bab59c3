/*
 * Builds a URI's text from chosen parts and replaces characters that are not printable ASCII.
 */
#include "orvo/net/URIText.h"

#include <string>

namespace orvo::net {

// The URI must not be null. A port is written only together with a host.
String uriTextWithoutCredentials(const IURI* uri, bool withQuery)
{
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
    if (withQuery && uri->hasQuery()) {
        text = text + "?" + uri->getRawQuery();
    }
    return text;
}

String printableText(const String& text)
{
    const String units = text.toUTF16();
    std::u16string clean(static_cast<const char16_t*>(units->getData()),
                         static_cast<std::size_t>(units->getDataSize()) / sizeof(char16_t));
    for (char16_t& c : clean) {
        if (c < 0x20 || c >= 0x7F) {
            c = u'?';
        }
    }
    return String::fromUTF16(clean.data(), static_cast<int>(clean.size()));
}

} // namespace orvo::net
