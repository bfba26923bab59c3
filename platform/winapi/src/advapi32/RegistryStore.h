#pragma once
// Internal: the SQLite database behind the registry functions. Keys form a tree
// of rows (the two roots have fixed ids); names are matched through a case-folded
// copy and keep the case they were created with. Every write is one transaction;
// all statements are prepared with parameters.

#include "winapi/base.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace winapi::detail {

using KeyId = std::int64_t;
using KeyPath = std::vector<std::u16string>;

// Upper-case mapping used for name comparison (ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic).
std::u16string foldName(const std::u16string& name);
// Splits "a\b\c" into its names; empty parts are skipped. False for a path that
// starts with a backslash.
bool splitKeyPath(LPCWSTR path, KeyPath& parts);

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLength = 0; // characters
    DWORD values = 0;
    DWORD maxValueNameLength = 0; // characters
    DWORD maxValueLength = 0;     // bytes
};

class RegistryStore {
public:
    static constexpr KeyId CurrentUser = 1;
    static constexpr KeyId LocalMachine = 2;

    // The store of the configured file, opened on first use; null with `error`
    // set (ERROR_CANTOPEN) when it cannot be opened.
    static std::shared_ptr<RegistryStore> current(LONG& error);
    // Uses `path` from now on; an empty path goes back to VELMORA_REGISTRY_DB or
    // the default file. Handles opened before keep their store.
    static void setPath(const std::string& path);
    // The file the next current() opens.
    static std::string configuredPath();

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Each returns ERROR_SUCCESS or a registry error code; ERROR_KEY_DELETED when
    // `key` no longer exists.
    LONG openKey(KeyId base, const KeyPath& path, KeyId& result);
    LONG createKey(KeyId base, const KeyPath& path, KeyId& result, bool& created);
    LONG queryValue(KeyId key, const std::u16string& name, DWORD& type, std::vector<BYTE>& data);
    LONG setValue(KeyId key, const std::u16string& name, DWORD type, const BYTE* data, DWORD size);
    LONG deleteValue(KeyId key, const std::u16string& name);
    LONG queryInfo(KeyId key, KeyInfo& info);
    LONG enumValue(KeyId key, DWORD index, std::u16string& name, DWORD& type, std::vector<BYTE>& data);
    LONG enumKey(KeyId key, DWORD index, std::u16string& name);
    // Deletes the key at `path` below `base` (an empty path: `base` itself). Without
    // `recursive` a key with sub-keys is refused with ERROR_ACCESS_DENIED. The roots
    // cannot be deleted.
    LONG deleteKey(KeyId base, const KeyPath& path, bool recursive);

private:
    explicit RegistryStore(sqlite3* db);
    static LONG open(const std::string& path, std::shared_ptr<RegistryStore>& store);

    bool keyExists(KeyId key, LONG& error);
    // ERROR_SUCCESS when the transaction began (`begun`) and `key` exists; else
    // `failure` or the error of keyExists.
    LONG checkKey(bool begun, KeyId key, LONG failure);
    LONG walk(KeyId base, const KeyPath& path, KeyId& result);

    sqlite3* m_db;
    std::mutex m_mutex;
};

} // namespace winapi::detail
