#pragma once

// Windows error codes to framework errors and texts.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo::win32 {

// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND throw CFileNotFoundError,
// for the subject when it is a URI. Any other code throws CError whose text
// is the system's text for the code (null template) or the template with
// every "%ERRORDESC%" replaced by it.
[[noreturn]] void throwLastError(std::uint32_t code, const String& textTemplate, const P<IBase>& subject);

// The system's text for the code without its trailing line break; empty
// when the system has none.
String getSystemErrorText(std::uint32_t code);

} // namespace orvo::win32
