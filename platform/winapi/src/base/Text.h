#pragma once
// Internal: UTF-16 (Windows wide text) to UTF-8 (POSIX paths) and back, and the
// private per-user folders of the stand-in.

#include "winapi/base.h"

#include <string>

namespace winapi::detail {

// Zero-terminated UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(LPCWSTR text);
std::string toUtf8(const std::u16string& text);
// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string toUtf16(const std::string& text);
// Copies `text` with its terminator into a buffer of `size` units. Returns the
// length without the terminator, or 0 when it does not fit.
DWORD copyOut(const std::u16string& text, LPWSTR buffer, DWORD size);

// The private temp folder: $TMPDIR (or /tmp) + "/velmora-<uid>/", created with
// mode 0700; an existing folder must belong to us and not be reachable by
// others, else it is refused (empty result, last error ERROR_ACCESS_DENIED).
// Ends with "/".
std::string privateTempFolder();
// The private runtime folder for pipes and lock files: $XDG_RUNTIME_DIR/velmora/
// when that is set, else privateTempFolder() + "run/"; same checks. Ends with "/".
std::string runtimeFolder();

} // namespace winapi::detail
