#pragma once

// Reference-counted arrays of object references, exchanged through the
// bucket and array interfaces. Entries are compared by object identity and
// may be null; indexes are not checked against the bounds (insertions take
// -1 for the end); getters hand out borrowed pointers. Growth is additive
// (10 slots at a time). No locking: owners that share an array lock it.
//
// Enumerators read the live storage by position and keep it alive: entries
// inserted or removed ahead of or behind one shift what it returns, and it
// never returns a slot outside the current count.

#include "orvo/Enumerators.h"
#include "orvo/SimpleArray.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo {

class IBucket : public virtual IBase {
public:
    virtual void add(IBase* object) = 0;
    // Appends every object the enumerator yields.
    virtual void addAll(IEnum* objects) = 0;
    // Removes the first entry holding the object; false when there is none.
    virtual bool remove(IBase* object) = 0;
    // remove for every object the enumerator yields.
    virtual void removeAll(IEnum* objects) = 0;
    virtual void clear() = 0;
    virtual std::int32_t getCount() const = 0;
    virtual bool contains(IBase* object) const = 0;
    virtual P<IEnum> getEnum() = 0;
    virtual P<IConstEnum> getConstEnum() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void clearAll() = 0;
    // The capacity becomes the count.
    virtual void trim() = 0;
};

class IConstBucket : public virtual IBase {
public:
    virtual void add(const IBase* object) = 0;
    virtual void addAll(IConstEnum* objects) = 0;
    virtual bool remove(const IBase* object) = 0;
    virtual void removeAll(IConstEnum* objects) = 0;
    virtual void clear() = 0;
    virtual std::int32_t getCount() const = 0;
    virtual bool contains(const IBase* object) const = 0;
    virtual P<IConstEnum> getConstEnum() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void clearAll() = 0;
    virtual void trim() = 0;
};

// Negative, 0 or positive for the entries a and b.
using ArrayComparator = std::int32_t (*)(const P<IBase>* a, const P<IBase>* b, void* context);
using ConstArrayComparator = std::int32_t (*)(const PC<IBase>* a, const PC<IBase>* b, void* context);

class IArray : public virtual IBucket {
public:
    // Appends all entries of the other array in its order.
    virtual void appendArray(const IArray* other) = 0;
    // Before the entry at index (-1: the end).
    virtual void insert(std::int32_t index, IBase* object) = 0;
    // The enumerated objects in enumeration order from index on.
    virtual void insertAll(std::int32_t index, IEnum* objects) = 0;
    virtual void insertArray(std::int32_t index, const IArray* other) = 0;
    // Before the first entry holding `existing`; at the end when absent.
    virtual void insertBefore(IBase* existing, IBase* object) = 0;
    virtual void insertAllBefore(IBase* existing, IEnum* objects) = 0;
    virtual void insertArrayBefore(IBase* existing, const IArray* other) = 0;
    virtual void removeAt(std::int32_t index) = 0;
    // remove for each entry of the other array, from its last to its first.
    virtual void removeArray(const IArray* other) = 0;
    // move when the object is already in the array, else insert.
    virtual void put(std::int32_t index, IBase* object) = 0;
    // Moves the entry at `from` before the entry at index.
    virtual void move(std::int32_t index, std::int32_t from) = 0;
    virtual std::int32_t indexOf(IBase* object) const = 0;
    // -1 when start >= count.
    virtual std::int32_t indexOf(IBase* object, std::int32_t start) const = 0;
    // Grows with null entries or drops (and releases) the last ones.
    virtual void setCount(std::int32_t count) = 0;
    // Borrowed: no reference is added.
    virtual IBase* get(std::int32_t index) const = 0;
    virtual void set(std::int32_t index, IBase* object) = 0;
    virtual P<IEnum> getReverseEnum() = 0;
    virtual P<IConstEnum> getReverseConstEnum() const = 0;
    // Heap sort, not stable.
    virtual void sort(ArrayComparator comparator, void* context) = 0;
    // By IComparable; nulls first (ascending) or last. Throws CCastError for
    // an entry that is not comparable, leaving the array partly sorted.
    virtual void sort(bool ascending) = 0;

    // Adds the object through the array's bucket interface.
    static void appendObject(IArray* array, IBase* object) { static_cast<IBucket*>(array)->add(object); }
};

class IConstArray : public virtual IConstBucket {
public:
    virtual void insert(std::int32_t index, const IBase* object) = 0;
    virtual void insertAll(std::int32_t index, IConstEnum* objects) = 0;
    virtual void insertArray(std::int32_t index, const IConstArray* other) = 0;
    virtual void insertBefore(const IBase* existing, const IBase* object) = 0;
    virtual void insertAllBefore(const IBase* existing, IConstEnum* objects) = 0;
    virtual void insertArrayBefore(const IBase* existing, const IConstArray* other) = 0;
    virtual void removeAt(std::int32_t index) = 0;
    virtual void put(std::int32_t index, const IBase* object) = 0;
    virtual void move(std::int32_t index, std::int32_t from) = 0;
    virtual std::int32_t indexOf(const IBase* object) const = 0;
    virtual std::int32_t indexOf(const IBase* object, std::int32_t start) const = 0;
    virtual void setCount(std::int32_t count) = 0;
    virtual const IBase* get(std::int32_t index) const = 0;
    virtual void set(std::int32_t index, const IBase* object) = 0;
    virtual void sort(ConstArrayComparator comparator, void* context) = 0;
    virtual void sort(bool ascending) = 0;
};

class CArray : public CObject, public virtual IArray {
public:
    using Storage = TCleaningSimpleArray<P<IBase>>;
    class CEnum;
    class CConstEnum;

    CArray();

    void add(IBase* object) override;
    void addAll(IEnum* objects) override;
    bool remove(IBase* object) override;
    void removeAll(IEnum* objects) override;
    void clear() override;
    std::int32_t getCount() const override;
    bool contains(IBase* object) const override;
    P<IEnum> getEnum() override;
    P<IConstEnum> getConstEnum() const override;
    bool isEmpty() const override;
    void clearAll() override;
    void trim() override;

    void appendArray(const IArray* other) override;
    void insert(std::int32_t index, IBase* object) override;
    void insertAll(std::int32_t index, IEnum* objects) override;
    void insertArray(std::int32_t index, const IArray* other) override;
    void insertBefore(IBase* existing, IBase* object) override;
    void insertAllBefore(IBase* existing, IEnum* objects) override;
    void insertArrayBefore(IBase* existing, const IArray* other) override;
    void removeAt(std::int32_t index) override;
    void removeArray(const IArray* other) override;
    void put(std::int32_t index, IBase* object) override;
    void move(std::int32_t index, std::int32_t from) override;
    std::int32_t indexOf(IBase* object) const override;
    std::int32_t indexOf(IBase* object, std::int32_t start) const override;
    void setCount(std::int32_t count) override;
    IBase* get(std::int32_t index) const override;
    void set(std::int32_t index, IBase* object) override;
    P<IEnum> getReverseEnum() override;
    P<IConstEnum> getReverseConstEnum() const override;
    void sort(ArrayComparator comparator, void* context) override;
    void sort(bool ascending) override;

    // The allocated slots (for tests and diagnostics).
    std::int32_t getCapacity() const { return m_storage->getCapacity(); }

private:
    P<Storage> m_storage;
};

class CConstArray : public CObject, public virtual IConstArray {
public:
    using Storage = TCleaningSimpleArray<PC<IBase>>;
    class CConstEnum;

    CConstArray();

    void add(const IBase* object) override;
    void addAll(IConstEnum* objects) override;
    bool remove(const IBase* object) override;
    void removeAll(IConstEnum* objects) override;
    void clear() override;
    std::int32_t getCount() const override;
    bool contains(const IBase* object) const override;
    P<IConstEnum> getConstEnum() const override;
    bool isEmpty() const override;
    void clearAll() override;
    void trim() override;

    void insert(std::int32_t index, const IBase* object) override;
    void insertAll(std::int32_t index, IConstEnum* objects) override;
    void insertArray(std::int32_t index, const IConstArray* other) override;
    void insertBefore(const IBase* existing, const IBase* object) override;
    void insertAllBefore(const IBase* existing, IConstEnum* objects) override;
    void insertArrayBefore(const IBase* existing, const IConstArray* other) override;
    void removeAt(std::int32_t index) override;
    void put(std::int32_t index, const IBase* object) override;
    void move(std::int32_t index, std::int32_t from) override;
    std::int32_t indexOf(const IBase* object) const override;
    std::int32_t indexOf(const IBase* object, std::int32_t start) const override;
    void setCount(std::int32_t count) override;
    const IBase* get(std::int32_t index) const override;
    void set(std::int32_t index, const IBase* object) override;
    void sort(ConstArrayComparator comparator, void* context) override;
    void sort(bool ascending) override;

    std::int32_t getCapacity() const { return m_storage->getCapacity(); }

private:
    P<Storage> m_storage;
};

P<IArray> createArray();

// The enumerator's next object as a String; null when the object is no
// string. Throws CEndOfEnumError at the end.
String nextAsString(IConstEnum* objects);
P<IConstArray> createConstArray();
// A const pointer holding a new empty const array.
PC<IConstArray> createEmptyConstArray();
// The const array's forward enumerator.
P<IConstEnum> getConstArrayEnum(const PC<IConstArray>& array);

} // namespace orvo
