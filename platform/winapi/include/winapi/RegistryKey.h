#pragma once
// A registry key for application settings, over the ADVAPI32 stand-in: plain
// C++ with UTF-16 names, opened lazily like a settings key of a GUI toolkit.
// Covers open/create, existence, typed values (text, 32/64-bit integers,
// binary), value and sub-key names, and deletion. No security, no watching.

#include "winapi/advapi32.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winapi {

class RegistryKey {
public:
    enum class Mode { Read, Write };

    // A key that refers to nothing; every operation fails.
    RegistryKey() = default;
    // `path` is relative to `root` ("Software\Maker\Program"); not opened yet.
    RegistryKey(HKEY root, std::u16string path);
    // "HKEY_CURRENT_USER\path" or "HKEY_LOCAL_MACHINE\path" (also "HKCU\...",
    // "HKLM\..."); another root gives a key that refers to nothing.
    static RegistryKey fromName(std::u16string_view name);
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY root() const { return m_root; }
    const std::u16string& path() const { return m_path; }
    // The full name with the root's name in front.
    std::u16string name() const;

    // Opens an existing key (Write: read and write access). A key opened for
    // Read refuses writes (ERROR_ACCESS_DENIED).
    bool open(Mode mode = Mode::Write);
    // Opens the key for reading and writing, creating it and its parents.
    bool create();
    void close();
    bool isOpen() const { return m_key != nullptr; }
    // Whether the key exists (opened or not).
    bool exists() const;
    // The registry code of the last failed operation (ERROR_SUCCESS after success).
    LONG lastError() const { return m_lastError; }

    // Queries open the key for reading when it is not open; setters and deletions
    // open it (or reopen one opened that way) for writing. An empty name is the key's default value.
    bool hasValue(std::u16string_view name) const;
    bool hasSubKey(std::u16string_view name) const;
    // The value's type, REG_NONE when missing.
    DWORD valueType(std::u16string_view name) const;

    // REG_SZ or REG_EXPAND_SZ (unexpanded); a missing terminator is tolerated.
    bool queryValue(std::u16string_view name, std::u16string& value) const;
    // REG_DWORD of exactly 4 bytes.
    bool queryValue(std::u16string_view name, std::int32_t& value) const;
    // REG_QWORD of exactly 8 bytes, or a REG_DWORD widened.
    bool queryValue(std::u16string_view name, std::int64_t& value) const;
    // Any value's bytes as stored.
    bool queryValue(std::u16string_view name, std::vector<BYTE>& value) const;

    bool setValue(std::u16string_view name, std::u16string_view value); // REG_SZ
    bool setValue(std::u16string_view name, const char16_t* value)
    {
        return setValue(name, std::u16string_view(value));
    }
    bool setValue(std::u16string_view name, std::int32_t value);             // REG_DWORD
    bool setValue(std::u16string_view name, std::int64_t value);             // REG_QWORD
    bool setValue(std::u16string_view name, const std::vector<BYTE>& value); // REG_BINARY

    bool deleteValue(std::u16string_view name);
    // Deletes the key with everything below it, closing it first.
    bool deleteSelf();
    // Deletes a sub-key with everything below it.
    bool deleteKey(std::u16string_view name);

    // Names in registry order; empty when the key cannot be read.
    std::vector<std::u16string> valueNames() const;
    std::vector<std::u16string> subKeyNames() const;

private:
    bool ensureOpen(Mode mode) const;
    bool fail(LONG code) const;
    bool query(std::u16string_view name, DWORD& type, std::vector<BYTE>& data) const;
    bool set(std::u16string_view name, DWORD type, const void* data, std::size_t size);

    HKEY m_root = nullptr;
    std::u16string m_path;
    mutable HKEY m_key = nullptr;
    mutable Mode m_mode = Mode::Read;
    mutable bool m_explicit = false;
    mutable LONG m_lastError = ERROR_SUCCESS;
};

} // namespace winapi
