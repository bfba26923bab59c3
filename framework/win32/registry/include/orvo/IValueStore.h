#pragma once

// A persistent tree of named, typed values: values and sub-stores are named
// relative to the store. Reads of missing values give the caller's default.

#include "orvo/Enumerators.h"
#include "orvo/MemoryBlock.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo {

class IValueStore : public virtual IBase {
public:
    // Open flags of a store.
    static constexpr std::uint8_t kOpenRead = 1;
    // Write access; the key is created when missing.
    static constexpr std::uint8_t kOpenWrite = 2;

    virtual void setString(const String& name, const String& value) = 0;
    virtual void setInt(const String& name, std::int32_t value) = 0;
    virtual void setInt64(const String& name, std::int64_t value) = 0;
    virtual void setBool(const String& name, bool value) = 0;
    virtual void setDouble(const String& name, double value) = 0;
    virtual void setMemoryBlock(const String& name, const P<IMemoryBlock>& block) = 0;
    virtual void setBinary(const String& name, const void* data, std::uint32_t size) = 0;

    // Each getter sets *found (when given) to whether the value was present
    // with the expected type and size, and returns the default otherwise.
    virtual String getString(const String& name, const String& defaultValue, bool* found) = 0;
    virtual std::int32_t getInt(const String& name, std::int32_t defaultValue, bool* found) = 0;
    virtual std::int64_t getInt64(const String& name, std::int64_t defaultValue, bool* found) = 0;
    virtual bool getBool(const String& name, bool defaultValue, bool* found) = 0;
    virtual double getDouble(const String& name, double defaultValue, bool* found) = 0;
    // A new block holding the value's bytes.
    virtual P<IMemoryBlock> getBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                                      bool* found) = 0;

    // A store on the sub-key `name`; null when it could not be opened.
    virtual P<IValueStore> openSubStore(const String& name, std::uint8_t flags) = 0;
    virtual bool hasValue(const String& name) = 0;
    virtual bool hasKey(const String& name) = 0;
    // Enumerations over String objects.
    virtual P<IConstEnum> getValueNames() = 0;
    virtual P<IConstEnum> getKeyNames() = 0;
    virtual void removeValue(const String& name) = 0;
    // Removes the sub-store with everything below it.
    virtual void removeKey(const String& name) = 0;

    // Kept for future use; no store does anything in them.
    virtual void reservedOperation1() = 0;
    virtual void reservedOperation2() = 0;
};

} // namespace orvo
