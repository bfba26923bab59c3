/*
 * Keeps objects in named partitions, each an IArray stored under its name in a CValueList. A null
 * partition name means all partitions: the methods then loop over partitionNames and call
 * themselves for each name, or clear the whole list. Only add and addAll create a partition, and
 * they need a real name. For an unknown name, the other methods act as if the partition were
 * empty.
 */
#include "orvo/PartitionedBucket.h"

#include "orvo/Exceptions.h"
#include "orvo/MultiEnum.h"

namespace orvo {

namespace {

bool meansAll(const String& partition)
{
    return partition->isNull();
}

} // namespace

// The list ignores case, so "Main" and "main" are the same partition.
CPartitionedBucket::CPartitionedBucket() : m_partitions(createObject<CValueList>(false)) {}

// Returns null for an unknown partition; callers check for that instead of creating one.
P<IArray> CPartitionedBucket::find(const String& partition) const
{
    P<IBase> object = m_partitions->get(partition);
    return P<IArray>(dynamicCast<IArray>(object.get()));
}

P<IArray> CPartitionedBucket::findOrCreate(const String& partition)
{
    // A null name stands for all partitions, so it cannot say where a new object belongs.
    if (meansAll(partition)) {
        throw CInvalidArgError("a partition name is needed", "add", this, nullptr);
    }
    P<IArray> array = find(partition);
    if (!array) {
        array = createArray();
        // The list and the returned pointer refer to the same array, so what the caller adds ends
        // up in the partition.
        m_partitions->set(partition, array.get());
    }
    return array;
}

// Collects the names into a vector of its own, so the loops over it do not depend on the list
// staying unchanged.
std::vector<String> CPartitionedBucket::partitionNames() const
{
    std::vector<String> names;
    P<IConstEnum> e = m_partitions->getNames();
    while (e->hasNext()) {
        names.emplace_back(const_cast<IString*>(dynamicCast<IString>(e->next().get())));
    }
    return names;
}

void CPartitionedBucket::add(const String& partition, IBase* object)
{
    findOrCreate(partition)->add(object);
}

void CPartitionedBucket::addAll(const String& partition, IEnum* objects)
{
    findOrCreate(partition)->addAll(objects);
}

bool CPartitionedBucket::remove(const String& partition, IBase* object)
{
    if (meansAll(partition)) {
        bool removed = false;
        for (const String& name : partitionNames()) {
            // The call stands before the ||; the other way round, the first success would skip the
            // remaining partitions.
            removed = static_cast<IPartitionedBucket*>(this)->remove(name, object) || removed;
        }
        return removed;
    }
    P<IArray> array = find(partition);
    return array && array->remove(object);
}

void CPartitionedBucket::removeAll(const String& partition, IEnum* objects)
{
    if (meansAll(partition)) {
        // Read the enumerator once, then remove its objects from every
        // partition: handing the same enumerator to each partition would
        // leave it exhausted after the first.
        P<IArray> collected = createArray();
        collected->addAll(objects);
        for (const String& name : partitionNames()) {
            // Each partition gets a fresh enumerator, since reading one uses it up.
            P<IEnum> again = collected->getEnum();
            static_cast<IPartitionedBucket*>(this)->removeAll(name, again.get());
        }
        return;
    }
    if (P<IArray> array = find(partition)) {
        array->removeAll(objects);
    }
}

// Drops the partition itself along with its objects, whereas remove and removeAll leave an emptied
// partition in the list.
void CPartitionedBucket::clear(const String& partition)
{
    if (meansAll(partition)) {
        m_partitions->clear();
        return;
    }
    m_partitions->remove(partition);
}

std::int32_t CPartitionedBucket::getCount(const String& partition) const
{
    if (meansAll(partition)) {
        std::int32_t count = 0;
        for (const String& name : partitionNames()) {
            // An object held by two partitions is counted twice.
            count += static_cast<const IPartitionedBucket*>(this)->getCount(name);
        }
        return count;
    }
    P<IArray> array = find(partition);
    return array ? array->getCount() : 0;
}

bool CPartitionedBucket::contains(const String& partition, IBase* object) const
{
    if (meansAll(partition)) {
        for (const String& name : partitionNames()) {
            if (static_cast<const IPartitionedBucket*>(this)->contains(name, object)) {
                return true;
            }
        }
        return false;
    }
    P<IArray> array = find(partition);
    return array && array->contains(object);
}

// With a null name, the enumerators of the partitions are chained in the order of their names in
// partitionNames. An unknown partition gives an empty enumerator, so callers need no null check.
P<IEnum> CPartitionedBucket::getEnum(const String& partition)
{
    if (meansAll(partition)) {
        P<CMultiEnum> all = createObject<CMultiEnum>();
        for (const String& name : partitionNames()) {
            P<IEnum> e = static_cast<IPartitionedBucket*>(this)->getEnum(name);
            all->addEnum(e.get());
        }
        return all;
    }
    P<IArray> array = find(partition);
    return array ? array->getEnum() : createEmptyEnum();
}

// Works like getEnum, but chains const enumerators through CConstMultiEnum.
P<IConstEnum> CPartitionedBucket::getConstEnum(const String& partition) const
{
    if (meansAll(partition)) {
        P<CConstMultiEnum> all = createObject<CConstMultiEnum>();
        for (const String& name : partitionNames()) {
            P<IConstEnum> e = static_cast<const IPartitionedBucket*>(this)->getConstEnum(name);
            all->addEnum(e.get());
        }
        return all;
    }
    P<IArray> array = find(partition);
    if (array) {
        return array->getConstEnum();
    }
    return createEmptyEnum();
}

// Looks at objects, not partitions: a bucket whose partitions have all been emptied counts as
// empty, as does one without partitions.
bool CPartitionedBucket::isEmpty(const String& partition) const
{
    if (meansAll(partition)) {
        for (const String& name : partitionNames()) {
            if (!static_cast<const IPartitionedBucket*>(this)->isEmpty(name)) {
                return false;
            }
        }
        return true;
    }
    P<IArray> array = find(partition);
    return !array || array->isEmpty();
}

void CPartitionedBucket::clearAll(const String& partition)
{
    clear(partition);
}

// Passes the request on to the arrays; partitions that are empty stay in the list.
void CPartitionedBucket::trim(const String& partition)
{
    if (meansAll(partition)) {
        for (const String& name : partitionNames()) {
            static_cast<IPartitionedBucket*>(this)->trim(name);
        }
        return;
    }
    if (P<IArray> array = find(partition)) {
        array->trim();
    }
}

P<IPartitionedBucket> createPartitionedBucket()
{
    return P<IPartitionedBucket>(new CPartitionedBucket(), takeOver);
}

} // namespace orvo
