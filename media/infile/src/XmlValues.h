#pragma once

// Attribute value forms of the infile XML, independent of the C locale.

#include "vantel/infilexml/XmlText.h"

#include "orvo/String.h"

#include <cstdint>
#include <string>

class TiXmlElement;

namespace vantel::infilexml::detail {

using vantel::infilexml::codePageBytes;
using vantel::infilexml::fromLatin1Bytes;
using vantel::infilexml::fromUTF8Bytes;
using vantel::infilexml::scanDouble;
using vantel::infilexml::utf8Bytes;

// Exact, character by character.
bool sameText(const orvo::String& a, const orvo::String& b);
bool sameText(const orvo::String& a, const char* latin1);

// "%g" and "%d".
std::string formatDouble(double value);
std::string formatInt(std::int32_t value);
// "%d" scan rules: false (value untouched) when the text is missing or does
// not begin with a number.
bool scanInt(const char* text, std::int32_t& value);

void setDoubleAttribute(TiXmlElement* element, const char* name, double value);
void setIntAttribute(TiXmlElement* element, const char* name, std::int32_t value);
void setCodePageAttribute(TiXmlElement* element, const char* name, const orvo::String& value);
void setUTF8Attribute(TiXmlElement* element, const char* name, const orvo::String& value);
void readDoubleAttribute(const TiXmlElement* element, const char* name, double& value);
void readIntAttribute(const TiXmlElement* element, const char* name, std::int32_t& value);
orvo::String readLatin1Attribute(const TiXmlElement* element, const char* name);
orvo::String readUTF8Attribute(const TiXmlElement* element, const char* name);

// The element's name as Latin-1.
orvo::String elementName(const TiXmlElement* element);
// Appends a child named by the code-page form of the name.
TiXmlElement* appendChild(TiXmlElement* parent, const orvo::String& name);

// Counts the model's recursive reads on this thread; refuses reads nested
// deeper than kMaxXmlNesting with CDiscMenuError.
class CReadDepthGuard {
public:
    CReadDepthGuard();
    ~CReadDepthGuard();
    CReadDepthGuard(const CReadDepthGuard&) = delete;
    CReadDepthGuard& operator=(const CReadDepthGuard&) = delete;
};

} // namespace vantel::infilexml::detail
