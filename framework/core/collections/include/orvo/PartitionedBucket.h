#pragma once

// Objects kept in named partitions (names compared without case). Every
// operation takes a partition name first; the null string means all
// partitions, the empty string is an ordinary name. A partition exists from
// the first object added to it until it is cleared.

#include "orvo/Array.h"
#include "orvo/ValueList.h"

namespace orvo {

class IPartitionedBucket : public virtual IBase {
public:
    // Adding needs a partition name: the null string is refused with
    // CInvalidArgError.
    virtual void add(const String& partition, IBase* object) = 0;
    virtual void addAll(const String& partition, IEnum* objects) = 0;
    // All partitions: true when any of them removed an entry.
    virtual bool remove(const String& partition, IBase* object) = 0;
    // All partitions: the enumerated objects are removed from every one.
    virtual void removeAll(const String& partition, IEnum* objects) = 0;
    // Drops the partition (all: every partition).
    virtual void clear(const String& partition) = 0;
    virtual std::int32_t getCount(const String& partition) const = 0;
    virtual bool contains(const String& partition, IBase* object) const = 0;
    // An empty enumerator for a partition that does not exist.
    virtual P<IEnum> getEnum(const String& partition) = 0;
    virtual P<IConstEnum> getConstEnum(const String& partition) const = 0;
    virtual bool isEmpty(const String& partition) const = 0;
    virtual void clearAll(const String& partition) = 0;
    virtual void trim(const String& partition) = 0;
};

class CPartitionedBucket : public CObject, public virtual IPartitionedBucket {
public:
    CPartitionedBucket();

    void add(const String& partition, IBase* object) override;
    void addAll(const String& partition, IEnum* objects) override;
    bool remove(const String& partition, IBase* object) override;
    void removeAll(const String& partition, IEnum* objects) override;
    void clear(const String& partition) override;
    std::int32_t getCount(const String& partition) const override;
    bool contains(const String& partition, IBase* object) const override;
    P<IEnum> getEnum(const String& partition) override;
    P<IConstEnum> getConstEnum(const String& partition) const override;
    bool isEmpty(const String& partition) const override;
    void clearAll(const String& partition) override;
    void trim(const String& partition) override;

private:
    // The partition's array, null when it does not exist.
    P<IArray> find(const String& partition) const;
    P<IArray> findOrCreate(const String& partition);
    std::vector<String> partitionNames() const;

    P<CValueList> m_partitions;
};

P<IPartitionedBucket> createPartitionedBucket();

} // namespace orvo
