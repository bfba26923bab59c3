#pragma once
// Windows stand-in: CRYPT32 data protection for the current user. Data is
// sealed with AES-256-GCM under a random 32-byte key kept in a file of the
// user's own (mode 0600, folder 0700): $XDG_CONFIG_HOME/velmora/protection.key,
// or the file that $VELMORA_KEY_FILE names. This guards stored secrets against
// casual disclosure (a copied settings file, a look over the shoulder), not
// against anyone who can read the user's files.
//
// Protected blob: "VLDP", version 1, a 12-byte nonce, the 16-byte tag, then
// the ciphertext of the description's byte count (32 bits, little-endian), the
// description in UTF-16LE and the data. The magic, the version and the
// optional entropy are authenticated with it.

#include "winapi/base.h"

namespace winapi {

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;

struct CRYPTPROTECT_PROMPTSTRUCT {
    DWORD cbSize;
    DWORD dwPromptFlags;
    HWND hwndApp;
    LPCWSTR szPrompt;
};
using PCRYPTPROTECT_PROMPTSTRUCT = CRYPTPROTECT_PROMPTSTRUCT*;

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;
constexpr DWORD CRYPTPROTECT_LOCAL_MACHINE = 0x4;

// Seals `in` (cbData bytes; pbData may be null when cbData is 0) with the
// description `description` (may be null) for the current user. The blob goes
// to *out, allocated with LocalAlloc (free it with LocalFree). The key file is
// created on first use. No user interface is ever shown, whatever the prompt
// and flags say. FALSE with the last error: ERROR_INVALID_PARAMETER for null
// arguments or a prompt of the wrong size, ERROR_NOT_SUPPORTED for
// CRYPTPROTECT_LOCAL_MACHINE (there is no machine key), ERROR_INVALID_DATA for
// an unusable key file, the file's error when it cannot be read or made.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, LPVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);
// Opens a blob of CryptProtectData sealed for this user with the same entropy
// (null and empty are the same). The data goes to *out and, when `description`
// is not null, the description (empty when none was given) to *description,
// both from LocalAlloc. A blob that is damaged, shortened, lengthened, sealed
// under another key or with other entropy fails with ERROR_INVALID_DATA and
// hands out nothing; no key file gives the same error.
BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, LPVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);

} // namespace winapi
