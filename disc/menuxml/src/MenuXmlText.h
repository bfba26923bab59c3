#pragma once

// Attribute and child helpers shared by the disc-menu nodes.

#include "orvo/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlElement;

namespace yrk::discmenuxml {

class IDiscMenuNode;

namespace detail {

// Writes the node into a new element of that name and appends it as the
// parent's last child; nothing is appended when the write throws.
void appendNode(TiXmlElement* parent, const char* name, const IDiscMenuNode& node);
// A new empty child appended last.
TiXmlElement* appendElement(TiXmlElement* parent, const char* name);
bool hasName(const TiXmlElement* element, const char* name);

void setCodePageAttribute(TiXmlElement* element, const char* name, const orvo::String& value);
void setUTF8Attribute(TiXmlElement* element, const char* name, const orvo::String& value);
// An absent attribute reads as the empty text.
orvo::String readLatin1Attribute(const TiXmlElement* element, const char* name);
orvo::String readUTF8Attribute(const TiXmlElement* element, const char* name);

// "%2.4f" in the "C" locale; "number too large" when the text would need
// more than maxLength characters.
void setFixedAttribute(TiXmlElement* element, const char* name, double value, std::size_t maxLength);
// The C library's conversion: the leading number, 0 when there is none.
double readNumberAttribute(const TiXmlElement* element, const char* name);

} // namespace detail

} // namespace yrk::discmenuxml
