/*
 * Sits between the disc-menu nodes and TinyXML and turns their values into attribute bytes and
 * back. An id or title must be read with the encoding it was written in, so a node pairs the
 * code-page writer with the Latin-1 reader and the UTF-8 writer with the UTF-8 reader. Numbers go
 * out with a fixed count of decimals and come back through a lenient scan. No state is kept
 * between calls.
 */
#include "MenuXmlText.h"

#include "vantel/infilexml/XmlText.h"
#include "yrk/discmenuxml/DiscMenuError.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <tinyxml.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace yrk::discmenuxml::detail {

void appendNode(TiXmlElement* parent, const char* name, const IDiscMenuNode& node)
{
    // Held by a unique_ptr until linked, so a throwing write frees the element.
    auto child = std::make_unique<TiXmlElement>(name);
    node.write(child.get());
    // LinkEndChild takes the element over: the written one is moved in, not
    // copied.
    parent->LinkEndChild(child.release());
}

TiXmlElement* appendElement(TiXmlElement* parent, const char* name)
{
    return static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement(name)));
}

bool hasName(const TiXmlElement* element, const char* name)
{
    return std::strcmp(element->Value(), name) == 0;
}

void setCodePageAttribute(TiXmlElement* element, const char* name, const orvo::String& value)
{
    element->SetAttribute(name, vantel::infilexml::codePageBytes(value).c_str());
}

void setUTF8Attribute(TiXmlElement* element, const char* name, const orvo::String& value)
{
    element->SetAttribute(name, vantel::infilexml::utf8Bytes(value).c_str());
}

orvo::String readLatin1Attribute(const TiXmlElement* element, const char* name)
{
    return vantel::infilexml::fromLatin1Bytes(element->Attribute(name));
}

orvo::String readUTF8Attribute(const TiXmlElement* element, const char* name)
{
    return vantel::infilexml::fromUTF8Bytes(element->Attribute(name));
}

void setFixedAttribute(TiXmlElement* element, const char* name, double value, std::size_t maxLength)
{
    // printf's "%2.4f" without the locale: the width never counts, since
    // four decimals already make six characters.
    char text[400];
    // The largest double has 309 digits before the point; with sign, point and four decimals that
    // is 315 characters, which fit.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 4);
    if (result.ec != std::errc() || static_cast<std::size_t>(result.ptr - text) > maxLength) {
        throw CDiscMenuError("number too large");
    }
    *result.ptr = '\0';
    element->SetAttribute(name, text);
}

double readNumberAttribute(const TiXmlElement* element, const char* name)
{
    double value = 0;
    // Nothing here checks whether a number was found, so value has to start at 0.
    vantel::infilexml::scanDouble(element->Attribute(name), value);
    return value;
}

} // namespace yrk::discmenuxml::detail
