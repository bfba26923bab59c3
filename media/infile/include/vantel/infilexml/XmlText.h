#pragma once

// Attribute texts of the TinyXML formats (infile and disc-menu XML), kept
// independent of the C locale: code-page text goes out as Latin-1 with '?'
// for every character above U+00FF and comes back byte for byte as Latin-1;
// "src"-like texts are UTF-8 both ways.

#include "orvo/String.h"

#include <string>

namespace vantel::infilexml {

std::string codePageBytes(const orvo::String& text);
std::string utf8Bytes(const orvo::String& text);
// A missing text gives the empty String.
orvo::String fromLatin1Bytes(const char* bytes);
orvo::String fromUTF8Bytes(const char* bytes);

// "%lf" scan rules in the "C" locale: false (value untouched) when the text
// is missing or does not begin with a number.
bool scanDouble(const char* text, double& value);

} // namespace vantel::infilexml
