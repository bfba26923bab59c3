#pragma once

// Helpers of the media tests: byte forms of Strings, parsing fixture texts,
// and the slideshow-shaped infile that the show writers produce.

#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileText.h"

#include "orvo/Exceptions.h"

#include <tinyxml.h>

#include <memory>
#include <string>

namespace mediatest {

// The Latin-1 bytes of a printed text (every character below U+0100).
std::string latin1Bytes(const orvo::String& text);
// A String holding the bytes one Latin-1 character each.
orvo::String fromBytes(const std::string& bytes);
// UTF-16 content of a UTF-8 literal.
orvo::String fromUTF8(const char* utf8);
std::string utf8Of(const orvo::String& text);

// The first element of a parsed fixture; the document stays alive with it.
struct ParsedElement {
    std::unique_ptr<TiXmlDocument> document;
    TiXmlElement* element = nullptr;
};
ParsedElement parseElement(const std::string& bytes);

// Writes the node into an element of that name and prints it.
std::string print(const vantel::infilexml::IInfileXmlNode& node, const char* rootName);

// Pictures with Ken Burns parameters, transitions, a subtitle with base64
// plugindata, music and silence.
orvo::P<vantel::infilexml::CInfile> makeSlideshowInfile();

std::string readFile(const std::string& path);

} // namespace mediatest
