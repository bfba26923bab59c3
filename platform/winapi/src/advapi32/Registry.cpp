/*
 * Implements the registry calls of advapi32 on top of the SQLite-backed RegistryStore. A call
 * first turns its HKEY into a KeyRef, meaning a store, a row id and the granted access, then hands
 * the work to that store and fits the answer into the caller's buffers. The two predefined roots
 * resolve to the store that is current at that moment, while opened keys are OpenKey objects
 * behind registered handles and hold on to the store they came from until RegCloseKey.
 */
#include "advapi32/RegistryStore.h"
#include "base/KernelObject.h"

#include "winapi/advapi32.h"

#include <cstring>

namespace winapi {
namespace {

using detail::KeyId;
using detail::KeyPath;
using detail::RegistryStore;

// A key: the store it lives in, its row and the access granted.
struct KeyRef {
    // Shared ownership keeps the database connection alive while a handle refers to it, even after
    // SetRegistryStorePath has switched to another file.
    std::shared_ptr<RegistryStore> store;
    KeyId id = 0;
    REGSAM access = 0;
};

// The object behind an HKEY handle.
class OpenKey : public detail::KernelObject {
public:
    explicit OpenKey(KeyRef k) : key(std::move(k)) {}
    const KeyRef key;
};

constexpr LONG ok = ERROR_SUCCESS;

constexpr REGSAM GenericRead = 0x80000000;
constexpr REGSAM GenericWrite = 0x40000000;
constexpr REGSAM GenericExecute = 0x20000000;
constexpr REGSAM GenericAll = 0x10000000;
constexpr REGSAM MaximumAllowed = 0x02000000;

// Replaces the generic bits by the registry rights they stand for, since resolve compares specific
// rights only. The mask drops the top byte, so 0x80000000 alone becomes exactly KEY_READ, while
// bits in the low 24 are kept.
REGSAM mapAccess(REGSAM access)
{
    REGSAM mapped = access & 0x00FFFFFF;
    if (access & (GenericRead | GenericExecute))
        mapped |= KEY_READ;
    if (access & GenericWrite)
        mapped |= KEY_WRITE;
    if (access & (GenericAll | MaximumAllowed))
        mapped |= KEY_ALL_ACCESS;
    return mapped;
}

bool isPredefined(HKEY key, KeyId& id)
{
    if (key == HKEY_CURRENT_USER)
        id = RegistryStore::CurrentUser;
    else if (key == HKEY_LOCAL_MACHINE)
        id = RegistryStore::LocalMachine;
    else
        return false;
    return true;
}

// The store, row and access behind `key`.
LONG resolve(HKEY key, KeyRef& out)
{
    KeyId id = 0;
    // The roots need no handle object: they go to the current store and carry full access.
    if (isPredefined(key, id)) {
        LONG error = ok;
        auto store = RegistryStore::current(error);
        if (!store)
            return error;
        out = KeyRef{std::move(store), id, KEY_ALL_ACCESS};
        return ok;
    }
    auto open = detail::lookupHandleAs<OpenKey>(key);
    if (!open)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // Copies the reference, so the store outlives this call even if another thread closes the
    // handle meanwhile.
    out = open->key;
    return ok;
}

LONG resolve(HKEY key, REGSAM needed, KeyRef& out)
{
    if (LONG error = resolve(key, out); error != ok)
        return error;
    // All of the needed bits must have been granted; one missing bit denies the call.
    if ((out.access & needed) != needed)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    return ok;
}

// The key behind `key` and the names of `subKey` below it.
LONG resolveSubKey(HKEY key, LPCWSTR subKey, KeyRef& base, KeyPath& path)
{
    if (LONG error = resolve(key, base); error != ok)
        return error;
    if (!detail::splitKeyPath(subKey, path))
        return static_cast<LONG>(ERROR_BAD_PATHNAME);
    return ok;
}

// Deletes `subKey` below `key`; with `recursive` its sub-keys go too.
LONG deleteSubKey(HKEY key, LPCWSTR subKey, bool recursive)
{
    KeyRef base;
    KeyPath path;
    if (LONG error = resolveSubKey(key, subKey, base, path); error != ok)
        return error;
    // An empty path means the key behind the handle itself, so that handle must have been opened
    // with DELETE.
    if (path.empty() && (base.access & DELETE) == 0)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    return base.store->deleteKey(base.id, path, recursive);
}

std::u16string valueName(LPCWSTR name)
{
    return name ? std::u16string(name) : std::u16string();
}

HKEY newHandle(const KeyRef& base, KeyId id, REGSAM access)
{
    auto object = std::make_shared<OpenKey>(KeyRef{base.store, id, mapAccess(access)});
    return static_cast<HKEY>(detail::registerHandle(std::move(object)));
}

// Hands `data` out under the size protocol shared by the query and enumeration
// functions.
LONG copyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size)
{
    // Without a size there is nothing to report: a null buffer then only asks whether the value
    // exists, as RegistryKey::hasValue does.
    if (!size)
        return buffer ? static_cast<LONG>(ERROR_INVALID_PARAMETER) : ok;
    const DWORD needed = static_cast<DWORD>(data.size());
    if (!buffer) {
        *size = needed;
        return ok;
    }
    // With 10 bytes stored and *size at 4, the buffer stays untouched, *size becomes 10 and the
    // caller can retry with enough room.
    if (*size < needed) {
        *size = needed;
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (needed)
        std::memcpy(buffer, data.data(), needed);
    *size = needed;
    return ok;
}

// Copies a name with its terminator into `buffer` of *length characters.
LONG copyName(const std::u16string& name, LPWSTR buffer, LPDWORD length)
{
    if (!buffer || !length)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    // The terminator counts on the way in but not on the way out: "abc" needs *length of at least
    // 4 and sets it to 3. When the room is too small *length stays as it was, so the caller must
    // choose a larger buffer itself, as listNames does by doubling.
    if (*length < name.size() + 1)
        return static_cast<LONG>(ERROR_MORE_DATA);
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ok;
}

} // namespace

// Rights are not refused here: the requested ones are mapped and recorded in the handle, and later
// calls are checked against them. *result is cleared before the lookup, so it holds null when the
// key cannot be opened.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    KeyRef base;
    KeyPath path;
    if (LONG error = resolveSubKey(key, subKey, base, path); error != ok)
        return error;
    KeyId id = 0;
    if (LONG error = base.store->openKey(base.id, path, id); error != ok)
        return error;
    *result = newHandle(base, id, access);
    return ok;
}

// Creates the missing levels of the path in one store transaction and opens the last one. An empty
// subKey yields another handle to `key` itself and reports REG_OPENED_EXISTING_KEY. The unnamed
// parameters have no effect.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    KeyRef base;
    KeyPath path;
    if (LONG error = resolveSubKey(key, subKey, base, path); error != ok)
        return error;
    KeyId id = 0;
    bool created = false;
    if (LONG error = base.store->createKey(base.id, path, id, created); error != ok)
        return error;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(base, id, access);
    return ok;
}

LSTATUS RegCloseKey(HKEY key)
{
    KeyId id = 0;
    // Closing a root succeeds without doing anything, because no handle object stands behind it.
    if (isPredefined(key, id))
        return ok;
    // The type is checked before unregistering, so a handle to another kind of object is rejected
    // and stays open.
    if (!detail::lookupHandleAs<OpenKey>(key) || !detail::unregisterHandle(key))
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    return ok;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (data && !dataSize)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    KeyRef open;
    if (LONG error = resolve(key, KEY_QUERY_VALUE, open); error != ok)
        return error;
    DWORD storedType = REG_NONE;
    std::vector<BYTE> stored;
    if (LONG error = open.store->queryValue(open.id, valueName(name), storedType, stored); error != ok)
        return error;
    // Set before the copy, so the caller learns the type even when the answer is ERROR_MORE_DATA.
    if (type)
        *type = storedType;
    return copyData(stored, data, dataSize);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size)
        return static_cast<LONG>(ERROR_NOACCESS);
    KeyRef open;
    if (LONG error = resolve(key, KEY_SET_VALUE, open); error != ok)
        return error;
    return open.store->setValue(open.id, valueName(name), type, data, size);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name)
{
    KeyRef open;
    if (LONG error = resolve(key, KEY_SET_VALUE, open); error != ok)
        return error;
    return open.store->deleteValue(open.id, valueName(name));
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                         FILETIME* lastWriteTime)
{
    KeyRef open;
    if (LONG error = resolve(key, KEY_QUERY_VALUE, open); error != ok)
        return error;
    detail::KeyInfo info;
    if (LONG error = open.store->queryInfo(open.id, info); error != ok)
        return error;
    // Keys carry no class here, so it comes back as an empty string of length 0; a buffer still
    // needs room for the terminator.
    if (keyClass && classLength) {
        if (*classLength < 1)
            return static_cast<LONG>(ERROR_MORE_DATA);
        keyClass[0] = 0;
    }
    if (classLength)
        *classLength = 0;
    if (subKeys)
        *subKeys = info.subKeys;
    if (maxSubKeyLength)
        *maxSubKeyLength = info.maxSubKeyLength;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = info.values;
    if (maxValueNameLength)
        *maxValueNameLength = info.maxValueNameLength;
    if (maxValueLength)
        *maxValueLength = info.maxValueLength;
    if (securityDescriptorSize)
        *securityDescriptorSize = 0;
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ok;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    if (!name || !nameLength || (data && !dataSize))
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    KeyRef open;
    if (LONG error = resolve(key, KEY_QUERY_VALUE, open); error != ok)
        return error;
    std::u16string found;
    DWORD storedType = REG_NONE;
    std::vector<BYTE> stored;
    if (LONG error = open.store->enumValue(open.id, index, found, storedType, stored); error != ok)
        return error;
    // The name goes out before the data. If the data then does not fit, *nameLength already holds
    // the length without terminator, so a caller that retries must set it back to the buffer size.
    if (LONG error = copyName(found, name, nameLength); error != ok)
        return error;
    if (type)
        *type = storedType;
    return copyData(stored, data, dataSize);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWriteTime)
{
    if (!name || !nameLength)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    KeyRef open;
    if (LONG error = resolve(key, KEY_ENUMERATE_SUB_KEYS, open); error != ok)
        return error;
    std::u16string found;
    if (LONG error = open.store->enumKey(open.id, index, found); error != ok)
        return error;
    if (LONG error = copyName(found, name, nameLength); error != ok)
        return error;
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = 0;
    if (classLength)
        *classLength = 0;
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ok;
}

// Refuses a key that still has sub-keys with ERROR_ACCESS_DENIED; SHDeleteKeyW removes them as
// well.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    return deleteSubKey(key, subKey, false);
}

LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    return deleteSubKey(key, subKey, true);
}

// Null or an empty path returns to the environment variable or the default file. Handles opened
// earlier keep working on the old store, while the roots resolve to the new one at the next call.
void SetRegistryStorePath(const char* path)
{
    detail::RegistryStore::setPath(path ? path : "");
}

} // namespace winapi
