/*
 * Turns strings and numbers into the bytes that TinyXML attributes and element names hold, and
 * back again. A setter passes its value through a formatter or an encoder and then to
 * SetAttribute; a reader passes what Attribute returns, null for a missing attribute, to a scanner
 * or a decoder. Number readers leave the caller's variable alone when nothing parses, so a field
 * keeps its earlier value, while text readers return a fresh string each time. The recursion guard
 * at the end shares one counter per thread with its other instances and has no part in the
 * conversions.
 */
#include "XmlValues.h"

#include "orvo/CharEncoding.h"
#include "vantel/infilexml/InfileText.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include <tinyxml.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace vantel::infilexml {

namespace {

// The length comes from getDataSize, not from a terminator. Null data or a size of zero gives an
// empty string, so no null pointer reaches the std::string constructor.
std::string dataBytes(const orvo::String& text)
{
    const char* data = static_cast<const char*>(text->getData());
    const int size = text->getDataSize();
    return data && size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// A "C" locale of our own, so scanning never follows the global locale.
locale_t cLocale()
{
    // Created once, on the first scan, and kept for the life of the process, so threads share the
    // one object.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

thread_local int t_readDepth = 0;

} // namespace

std::string codePageBytes(const orvo::String& text)
{
    // Latin-1 is the code page's mapping: its bytes go as they are.
    if (text->hasEncoding(orvo::kLatin1Tag)) {
        return dataBytes(text);
    }
    const orvo::String converted = text.toCodePage();
    // A dropped character makes the converted text shorter, so the lengths must match as well as
    // the encoding before the bytes can be used.
    if (converted->hasEncoding(orvo::kCodePageTag) && converted->getLength() == text->getLength()) {
        return dataBytes(converted);
    }
    // The code-page string drops characters beyond the BMP (or changes
    // encoding for them): map code point by code point so they become '?'.
    std::string bytes;
    orvo::StringPosition position = orvo::StringPosition::start();
    for (int i = 0, n = text->getLength(); i < n; ++i) {
        const orvo::CodePoint c = text->nextChar(position);
        // U+00E9 becomes the single byte E9, while U+20AC is above 0xFF and becomes '?'.
        bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return bytes;
}

std::string utf8Bytes(const orvo::String& text)
{
    return dataBytes(text.toUTF8());
}

orvo::String fromLatin1Bytes(const char* bytes)
{
    return bytes ? orvo::String::fromLatin1(bytes, -1) : orvo::String();
}

orvo::String fromUTF8Bytes(const char* bytes)
{
    return bytes ? orvo::String::fromUTF8AsUTF16(bytes, -1) : orvo::String();
}

bool scanDouble(const char* text, double& value)
{
    if (!text) {
        return false;
    }
    char* end = nullptr;
    const double parsed = strtod_l(text, &end, cLocale());
    // No character was consumed, so there was no number. Text after a number is ignored: "2.5s"
    // gives 2.5, and "2,75" gives 2.
    if (end == text) {
        return false;
    }
    value = parsed;
    return true;
}

namespace detail {

bool sameText(const orvo::String& a, const orvo::String& b)
{
    // Comparing lengths first keeps a text from matching another that merely begins with it.
    return a->getLength() == b->getLength() && a->equalsAt(b.get(), 0);
}

bool sameText(const orvo::String& a, const char* latin1)
{
    return sameText(a, orvo::String(latin1));
}

std::string formatDouble(double value)
{
    // to_chars with general format and precision 6 is printf's "%g" without
    // the locale's decimal point.
    char buffer[64];
    // The longest results, such as -1.23457e-308, have 13 characters, so the buffer always
    // suffices.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    // to_chars writes no terminator, so result.ptr marks the end.
    return std::string(buffer, result.ptr);
}

std::string formatInt(std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool scanInt(const char* text, std::int32_t& value)
{
    if (!text) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // Parsing in 64 bits keeps 99999999999 intact until it is clamped to 2147483647 below. Still
    // longer texts are already saturated by strtoll itself.
    const long long parsed = strtoll_l(text, &end, 10, cLocale());
    if (end == text) {
        return false;
    }
    // Out-of-range texts saturate rather than wrap.
    value = static_cast<std::int32_t>(parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : parsed);
    return true;
}

void setDoubleAttribute(TiXmlElement* element, const char* name, double value)
{
    element->SetAttribute(name, formatDouble(value).c_str());
}

void setIntAttribute(TiXmlElement* element, const char* name, std::int32_t value)
{
    element->SetAttribute(name, formatInt(value).c_str());
}

void setCodePageAttribute(TiXmlElement* element, const char* name, const orvo::String& value)
{
    element->SetAttribute(name, codePageBytes(value).c_str());
}

void setUTF8Attribute(TiXmlElement* element, const char* name, const orvo::String& value)
{
    element->SetAttribute(name, utf8Bytes(value).c_str());
}

void readDoubleAttribute(const TiXmlElement* element, const char* name, double& value)
{
    // The result is dropped on purpose: on failure the value stays as the caller set it.
    scanDouble(element->Attribute(name), value);
}

void readIntAttribute(const TiXmlElement* element, const char* name, std::int32_t& value)
{
    scanInt(element->Attribute(name), value);
}

orvo::String readLatin1Attribute(const TiXmlElement* element, const char* name)
{
    return fromLatin1Bytes(element->Attribute(name));
}

orvo::String readUTF8Attribute(const TiXmlElement* element, const char* name)
{
    return fromUTF8Bytes(element->Attribute(name));
}

orvo::String elementName(const TiXmlElement* element)
{
    return fromLatin1Bytes(element->Value());
}

// The returned pointer belongs to the parent, so the caller must not delete it.
TiXmlElement* appendChild(TiXmlElement* parent, const orvo::String& name)
{
    // LinkEndChild takes ownership.
    return static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement(codePageBytes(name).c_str())));
}

CReadDepthGuard::CReadDepthGuard()
{
    // The test comes before the increment because a constructor that throws gets no destructor
    // call; a count raised first would never come down again.
    if (t_readDepth >= kMaxXmlNesting) {
        throw yrk::discmenuxml::CDiscMenuError("infile elements nested too deeply");
    }
    ++t_readDepth;
}

CReadDepthGuard::~CReadDepthGuard()
{
    --t_readDepth;
}

} // namespace detail

} // namespace vantel::infilexml
