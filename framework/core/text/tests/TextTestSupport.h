#pragma once

// Helpers shared by the text tests.

#include "orvo/String.h"

#include <testsupport/StringText.h>

#include <string>

namespace orvo::test {

// A string from UTF-8 text (copied).
inline String utf8(const char* text)
{
    return String::fromUTF8(text, -1);
}

using testsupport::utf8;

} // namespace orvo::test
