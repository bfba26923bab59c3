#pragma once

// Attribute value forms of the infile XML, independent of the C locale.

#include "orvo/String.h"

#include <cstdint>
#include <string>

class TiXmlElement;

namespace vantel::infilexml::detail {

// Code-page bytes: Latin-1, '?' for every character above U+00FF.
std::string codePageBytes(const orvo::String& text);
std::string utf8Bytes(const orvo::String& text);
// A missing text gives the empty String.
orvo::String fromLatin1Bytes(const char* bytes);
orvo::String fromUTF8Bytes(const char* bytes);

// Exact, character by character.
bool sameText(const orvo::String& a, const orvo::String& b);
bool sameText(const orvo::String& a, const char* latin1);

// "%g" and "%d".
std::string formatDouble(double value);
std::string formatInt(std::int32_t value);
// "%lf" and "%d" scan rules: false (value untouched) when the text is
// missing or does not begin with a number.
bool scanDouble(const char* text, double& value);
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
