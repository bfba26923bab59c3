#pragma once

// Printing infile nodes and guarding the parse of infile texts.

#include "orvo/String.h"

#include <string>
#include <string_view>

namespace vantel::infilexml {

class IInfileXmlNode;

// Deepest element nesting that a text may have before it is parsed. TinyXML
// and the model read recursively per level, so deeper texts are refused.
inline constexpr int kMaxXmlNesting = 64;

// The node written into a new element named by the root name's code-page
// form, printed with one tab per level, "\n" line ends and no declaration;
// the bytes become the String one Latin-1 character each.
orvo::String printTiXmlElement(const IInfileXmlNode& node, const orvo::String& rootName);
// The same print as bytes.
std::string printTiXmlElementBytes(const IInfileXmlNode& node, const orvo::String& rootName);

// The deepest element nesting of an XML byte text, counted as the parser
// would at most see it (quoted attribute values, comments, CDATA and
// declarations do not count). Stops counting once the depth exceeds limit.
int measureXmlNesting(std::string_view text, int limit = kMaxXmlNesting);

// Throws yrk::discmenuxml::CDiscMenuError when the text nests deeper than
// kMaxXmlNesting.
void checkXmlNesting(std::string_view text);

} // namespace vantel::infilexml
