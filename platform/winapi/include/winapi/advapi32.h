#pragma once
// Windows stand-in: ADVAPI32 registry keys and values (one SQLite store for
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE), the user name, security descriptors
// from SDDL text, and SHLWAPI's recursive key deletion. No other hives, no key
// security, notifications, volatile keys or remote registries.
//
// The store is $XDG_CONFIG_HOME/velmora/registry.db (default ~/.config/velmora/);
// the environment variable VELMORA_REGISTRY_DB names another file instead.

#include "winapi/base.h"

namespace winapi {

// Registry functions return their error code (ERROR_SUCCESS on success); they do
// not set the last error.
using LSTATUS = LONG;
using REGSAM = DWORD;

inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)));

// Access rights.
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Key options and creation dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001; // stored like a non-volatile key
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Opens an existing key below `key` (an empty or null `subKey` gives a new handle
// to `key` itself). ERROR_FILE_NOT_FOUND when a part of the path is missing.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens or creates a key with every missing key on its path. `disposition` gets
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Class and security are ignored.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                        LPDWORD disposition);
LSTATUS RegCloseKey(HKEY key);

// Null or empty names address the key's default value. With null `data` only the
// type and byte size are reported; a too-small buffer gives ERROR_MORE_DATA with
// the size needed. The data comes back as it was stored (REG_SZ sizes include
// the UTF-16 terminator when the writer stored one).
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
// Stores `size` bytes as given; needs KEY_SET_VALUE (else ERROR_ACCESS_DENIED).
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);

// Counts and longest lengths: names in characters without the terminator, data
// in bytes. Classes and security descriptors are empty; the write time is zero.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                         FILETIME* lastWriteTime);
// Values and sub-keys by index, in order of their names without regard to case.
// `nameLength` is in characters: the buffer size on entry, the length without the
// terminator on return; a too-small name buffer gives ERROR_MORE_DATA. Past the
// last index: ERROR_NO_MORE_ITEMS.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize);
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                      LPWSTR keyClass, LPDWORD classLength, FILETIME* lastWriteTime);

// Deletes a key that has no sub-keys (else ERROR_ACCESS_DENIED), with its values.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// SHLWAPI: deletes a key with everything below it.
LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey);

// Not in Windows: the store file (a UTF-8 path) the registry uses from now on;
// null or empty goes back to VELMORA_REGISTRY_DB or the default file. Keys
// opened before keep their store. Lets tests use a store of their own.
void SetRegistryStorePath(const char* path);

// Security descriptors. The descriptor only carries its validated SDDL text;
// access to pipes is enforced by folder permissions and peer checks instead.
using PSECURITY_DESCRIPTOR = void*;
constexpr DWORD SDDL_REVISION_1 = 1;
// Validates `text` (an optional owner "O:" and group "G:", a "D:" list of ACE
// strings in parentheses) and returns a LocalAlloc'd descriptor, which LocalFree
// releases. FALSE with ERROR_INVALID_PARAMETER for malformed text or another
// revision, ERROR_INVALID_PARAMETER also for a null `text` or `result`.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* result, ULONG* size);

// SECUR32
constexpr int NameSamCompatible = 2;
// "HOST\user". With a too-small buffer: FALSE, ERROR_MORE_DATA, *size = units needed
// including the terminator. On success *size is the length without the terminator.
BOOL GetUserNameExW(int nameFormat, LPWSTR buffer, ULONG* size);
// The login name in Latin-1. With a too-small buffer: FALSE,
// ERROR_INSUFFICIENT_BUFFER, *size = bytes needed including the terminator. On
// success *size is the bytes copied including the terminator.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

} // namespace winapi
