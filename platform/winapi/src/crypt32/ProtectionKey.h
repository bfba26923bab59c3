#pragma once
// Internal: the current user's data-protection key file.

#include "winapi/base.h"

#include <array>
#include <string>

namespace winapi::detail {

using ProtectionKey = std::array<BYTE, 32>;

// $VELMORA_KEY_FILE when set and absolute, else
// $XDG_CONFIG_HOME/velmora/protection.key.
std::string protectionKeyPath();

// Reads the key into `key`. With `create`, a missing key file is made first:
// 32 random bytes written to a temporary file (0600) in the key's folder
// (created 0700) and moved into place without replacing a key that another
// caller made meanwhile. The key file must be a regular file of this user with
// exactly 32 bytes; access by others is taken away. False with the Windows
// error in `error`: ERROR_FILE_NOT_FOUND when there is no key and `create` is
// false, ERROR_INVALID_DATA for a file of another size, ERROR_ACCESS_DENIED
// for a file of another user or a link.
bool loadProtectionKey(bool create, ProtectionKey& key, DWORD& error);

} // namespace winapi::detail
