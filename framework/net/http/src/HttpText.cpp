#include "HttpText.h"

#include "orvo/Localize.h"
#include "orvo/URI.h"
#include "orvo/net/URIText.h"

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

std::int64_t parseContentLength(const String& text)
{
    if (text->isNull()) {
        return -1;
    }
    auto blank = [&](int i) { return text->charAt(i) == ' ' || text->charAt(i) == '\t'; };
    int from = 0;
    int to = text->getLength();
    while (from < to && blank(from)) {
        ++from;
    }
    while (to > from && blank(to - 1)) {
        --to;
    }
    if (to == from || to - from > 18) {
        return -1;
    }
    std::int64_t value = 0;
    for (int i = from; i < to; ++i) {
        const CodePoint c = text->charAt(i);
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

P<IURI> withoutCredentials(const IURI* uri)
{
    return createObject<CURI>(uriTextWithoutCredentials(uri, true));
}

CURIError uriError(const char* key, const char* defaultText, const IURI* uri)
{
    P<IURI> shown = withoutCredentials(uri);
    String text =
        localizeText(String(key), String(defaultText)).replace("%URI%", printableText(shown->toString()));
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
