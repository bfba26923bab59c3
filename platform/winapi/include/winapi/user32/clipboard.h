#pragma once
// USER32: clipboard format numbers. The predefined formats, and registered
// formats (0xC000 and up) by name. Registered formats are process-local here: the
// same name gives the same number within one process only.

#include "winapi/base.h"

namespace winapi {

using CLIPFORMAT = WORD;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

// The number of the format called `name`, compared without regard to case; a new
// name gets the next number from 0xC000 up. 0 with ERROR_INVALID_PARAMETER for a
// null or empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
// Copies the registered name of `format` (truncated to `size` - 1 units, always
// terminated) and returns its length; 0 for predefined or unknown formats
// (ERROR_INVALID_PARAMETER) or a bad buffer.
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size);

} // namespace winapi
