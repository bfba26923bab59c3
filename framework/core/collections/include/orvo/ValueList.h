#pragma once

// A bag of named, typed values: names map to objects; typed setters box
// plain values (Values.h) and typed getters convert between the numeric
// kinds. Names are compared with case or, in a case-insensitive list, by
// their lower-case form; an entry keeps the spelling it was created with.
// Missing names and unconvertible values give the getter's default; nothing
// throws. Not synchronised: users that share a list lock around it.

#include "orvo/Enumerators.h"
#include "orvo/HashTable.h"
#include "orvo/IURI.h"
#include "orvo/String.h"

#include <cstdint>
#include <vector>

namespace orvo {

class IValueList : public virtual IBase {
public:
    virtual bool isCaseSensitive() const = 0;
    virtual bool has(const String& name) const = 0;
    // The stored object; null when the name is absent or null was stored.
    virtual P<IBase> get(const String& name) const = 0;
    // Only a boxed bool counts: numbers are not taken as booleans.
    virtual bool getBool(const String& name, bool defaultValue) const = 0;
    // From int, int64 (low 32 bits), double or float (toward zero).
    virtual std::int32_t getInt(const String& name, std::int32_t defaultValue) const = 0;
    // From int64, double (toward zero), int or float.
    virtual std::int64_t getInt64(const String& name, std::int64_t defaultValue) const = 0;
    virtual float getFloat(const String& name, float defaultValue) const = 0;
    virtual double getDouble(const String& name, double defaultValue) const = 0;
    // The stored string itself; the default when absent, not a string or the
    // null string.
    virtual String getString(const String& name, const String& defaultValue) const = 0;
    virtual P<IURI> getURI(const String& name, const P<IURI>& defaultValue) const = 0;
    // Stores the object (a reference is added, the old value released); true
    // when the name was new.
    virtual bool set(const String& name, IBase* object) = 0;
    virtual bool setInt(const String& name, std::int32_t value) = 0;
    virtual bool setInt64(const String& name, std::int64_t value) = 0;
    virtual bool setBool(const String& name, bool value) = 0;
    virtual bool setDouble(const String& name, double value) = 0;
    virtual bool setFloat(const String& name, float value) = 0;
    // Stores the string's own object; the text is not copied.
    virtual bool setString(const String& name, const String& value) = 0;
    virtual bool remove(const String& name) = 0;
    virtual void clear() = 0;
    // The names (as string objects) in no meaningful order; the count is -1.
    virtual P<IConstEnum> getNames() const = 0;
    // The same flag and entries; the values are shared, not copied.
    virtual P<IValueList> clone() const = 0;
    // Becomes a copy of the other list (flag and entries); returns this list.
    virtual IValueList& assign(const IValueList* other) = 0;
};

class CValueList : public CObject, public virtual IValueList {
public:
    struct Entry {
        String name;
        P<IBase> value;
    };

    // Enumerates the names the list held when the enumerator was made; it
    // keeps its own copies, so later changes of the list cannot invalidate it.
    class CNameEnum : public CObject, public virtual IConstEnum {
    public:
        explicit CNameEnum(std::vector<String> names);
        bool hasNext() override;
        std::int32_t getCount() override;
        PC<IBase> next() override;
        void reset() override;

    private:
        std::vector<String> m_names;
        std::size_t m_position = 0;
    };

    explicit CValueList(bool caseSensitive);
    explicit CValueList(const IValueList* other);

    bool isCaseSensitive() const override;
    bool has(const String& name) const override;
    P<IBase> get(const String& name) const override;
    bool getBool(const String& name, bool defaultValue) const override;
    std::int32_t getInt(const String& name, std::int32_t defaultValue) const override;
    std::int64_t getInt64(const String& name, std::int64_t defaultValue) const override;
    float getFloat(const String& name, float defaultValue) const override;
    double getDouble(const String& name, double defaultValue) const override;
    String getString(const String& name, const String& defaultValue) const override;
    // The null string when the name is absent or holds no string.
    String getString(const String& name) const;
    P<IURI> getURI(const String& name, const P<IURI>& defaultValue) const override;
    bool set(const String& name, IBase* object) override;
    bool setInt(const String& name, std::int32_t value) override;
    bool setInt64(const String& name, std::int64_t value) override;
    bool setBool(const String& name, bool value) override;
    bool setDouble(const String& name, double value) override;
    bool setFloat(const String& name, float value) override;
    bool setString(const String& name, const String& value) override;
    bool remove(const String& name) override;
    void clear() override;
    P<IConstEnum> getNames() const override;
    P<IValueList> clone() const override;
    IValueList& assign(const IValueList* other) override;

private:
    String keyOf(const String& name) const;

    TSimpleHashTable<String, Entry> m_entries;
    bool m_caseSensitive;
};

} // namespace orvo
