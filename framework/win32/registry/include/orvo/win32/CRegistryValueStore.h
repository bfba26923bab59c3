#pragma once

// The value store over one key of the registry.
//
// Stored forms: String as REG_SZ (UTF-16 with one zero code unit), int32 and
// bool as REG_DWORD, int64 as REG_QWORD, double as the 8 bytes of REG_BINARY,
// bytes and memory blocks as REG_BINARY. A store opened without write access
// on a missing key has no key: reads give their defaults, name lists are
// empty, writes throw access denied and removals throw file-not-found.
//
// Registry errors are thrown through throwLastError. A typed read of a value
// of the expected type but larger than expected throws as well. No locking:
// one thread at a time per store; separate stores are independent.

#include "orvo/IValueStore.h"

#include "winapi/advapi32.h"

#include <cstdint>

namespace orvo::win32 {

class CRegistryValueStore : public CObject, public virtual IValueStore {
public:
    // Opens root\path: with kOpenWrite the key is opened or created; else a
    // missing key leaves the store without a key. KEY_READ comes with
    // kOpenRead, KEY_WRITE with kOpenWrite.
    CRegistryValueStore(winapi::HKEY root, const String& path, std::uint8_t flags);
    ~CRegistryValueStore() override;
    CRegistryValueStore(const CRegistryValueStore&) = delete;
    CRegistryValueStore& operator=(const CRegistryValueStore&) = delete;

    void setString(const String& name, const String& value) override;
    void setInt(const String& name, std::int32_t value) override;
    void setInt64(const String& name, std::int64_t value) override;
    void setBool(const String& name, bool value) override;
    void setDouble(const String& name, double value) override;
    void setMemoryBlock(const String& name, const P<IMemoryBlock>& block) override;
    void setBinary(const String& name, const void* data, std::uint32_t size) override;

    String getString(const String& name, const String& defaultValue, bool* found) override;
    std::int32_t getInt(const String& name, std::int32_t defaultValue, bool* found) override;
    std::int64_t getInt64(const String& name, std::int64_t defaultValue, bool* found) override;
    bool getBool(const String& name, bool defaultValue, bool* found) override;
    double getDouble(const String& name, double defaultValue, bool* found) override;
    P<IMemoryBlock> getBinary(const String& name, const P<IMemoryBlock>& defaultValue, bool* found) override;

    P<IValueStore> openSubStore(const String& name, std::uint8_t flags) override;
    bool hasValue(const String& name) override;
    bool hasKey(const String& name) override;
    P<IConstEnum> getValueNames() override;
    P<IConstEnum> getKeyNames() override;
    void removeValue(const String& name) override;
    void removeKey(const String& name) override;

    void reservedOperation1() override;
    void reservedOperation2() override;

    // Stores the bytes under `name` with the registry type.
    virtual void writeRaw(const String& name, std::uint32_t type, const void* data, std::uint32_t size);
    // Opens or creates root\path (creating missing parents) and returns the
    // new handle, which the caller closes.
    virtual winapi::HKEY openKey(winapi::HKEY root, const String& path, std::uint32_t access);

    // True when the store has an open key.
    bool hasOpenKey() const noexcept { return m_key != nullptr; }

private:
    // Reads a value of `type` into exactly `size` bytes; false when missing
    // or of another type or size.
    bool readFixed(const String& name, std::uint32_t type, void* data, std::uint32_t size);
    // Reads a value of `type` of any size; null when missing or of another
    // type.
    P<IMemoryBlock> readRaw(const String& name, std::uint32_t type);
    P<IConstEnum> listNames(bool keys);

    winapi::HKEY m_key = nullptr;
};

} // namespace orvo::win32
