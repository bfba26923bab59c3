#include "HttpText.h"

#include "orvo/Localize.h"
#include "orvo/URI.h"

namespace orvo::net {

namespace {

std::u16string unitsOf(const String& text)
{
    const String units = text.toUTF16();
    return std::u16string(static_cast<const char16_t*>(units->getData()),
                          static_cast<std::size_t>(units->getDataSize()) / sizeof(char16_t));
}

} // namespace

std::string latin1Of(const String& text)
{
    std::string bytes;
    for (char16_t unit : unitsOf(text)) {
        bytes += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return bytes;
}

bool isPlainTarget(const String& target)
{
    for (char16_t unit : unitsOf(target)) {
        if (unit <= 0x20 || unit >= 0x7F) {
            return false;
        }
    }
    return true;
}

bool isPlainHeaderValue(const String& value)
{
    for (char16_t unit : unitsOf(value)) {
        if ((unit < 0x20 && unit != '\t') || unit == 0x7F || unit > 0xFF) {
            return false;
        }
    }
    return true;
}

bool sameText(const String& a, const String& b)
{
    return unitsOf(a) == unitsOf(b);
}

String printable(const String& text)
{
    std::u16string units = unitsOf(text);
    for (char16_t& unit : units) {
        if (unit < 0x20 || unit >= 0x7F) {
            unit = u'?';
        }
    }
    return String::fromUTF16(units.data(), static_cast<int>(units.size()));
}

P<IURI> withoutCredentials(const IURI* uri)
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
    if (uri->hasQuery()) {
        text = text + "?" + uri->getRawQuery();
    }
    return createObject<CURI>(text);
}

CURIError uriError(const char* key, const char* defaultText, const IURI* uri)
{
    P<IURI> shown = withoutCredentials(uri);
    String text =
        localizeText(String(key), String(defaultText)).replace("%URI%", printable(shown->toString()));
    return CURIError(text, shown.get());
}

CURIError illegalURIError(const IURI* uri)
{
    return uriError("orvo.net.CHTTPRequest.IllegalURI", "The address %URI% cannot be requested.", uri);
}

CParseError illegalResponseError()
{
    return CParseError(localizeText("orvo.net.CHTTPResponse.IllegalResponse",
                                    "The response received from the HTTP server does not have the expected "
                                    "format."));
}

} // namespace orvo::net
