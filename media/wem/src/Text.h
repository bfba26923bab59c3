#pragma once

// Texts crossing between the framework's Strings and the jux interface.

#include "orvo/IURI.h"
#include "orvo/String.h"

#include <string>

namespace wem {

// The characters as UTF-8; empty for the null String.
std::string utf8(const orvo::String& text);
// The URI's escaped text (non-ASCII characters as escapes).
std::string escapedText(const orvo::IURI* uri);
// A new URI of an escaped text.
orvo::P<orvo::IURI> uriOf(const std::string& text);
// printf with one argument into a std::string.
std::string format(const char* pattern, const char* argument);
std::string format(const char* pattern, int argument);

} // namespace wem
