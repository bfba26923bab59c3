/*
 * Implements ordered object arrays, one for mutable and one for const objects, with their
 * enumerators, sorting and creator functions. Both array classes are thin fronts: a call wraps the
 * raw pointer in a smart pointer and hands it to a storage object, while bulk inserts and sorting
 * go through templates the two share. Enumerators hold that same storage, not a copy, so they see
 * later changes and can outlive the array. Index -1 means the end for insertions, which lets a
 * failed indexOf be passed on as an append. Nothing here locks.
 */
#include "orvo/Array.h"

#include "orvo/Exceptions.h"
#include "orvo/IString.h"

#include <utility>
#include <vector>

namespace orvo {

namespace {

// Walks a storage in either direction for the enumerator classes below. The position is a plain
// index into live storage, so entries inserted or removed during a walk shift what comes next.
template <class Storage> class TArrayCursor {
public:
    TArrayCursor(const P<Storage>& storage, bool reverse) : m_storage(storage), m_reverse(reverse)
    {
        reset();
    }

    // Both bounds are needed: a forward walk ends at the count, a reverse walk ends at -1.
    bool hasNext() const { return m_position >= 0 && m_position < m_storage->getCount(); }
    // The whole array's count, not what is left, so a partly walked enumerator announces more
    // entries than it will yield.
    std::int32_t getCount() const { return m_storage->getCount(); }
    // For an empty storage a reverse walk starts at -1 and a forward walk at 0; hasNext is false
    // for both.
    void reset() { m_position = m_reverse ? m_storage->getCount() - 1 : 0; }

    // The entry at the position, moving on; throws with the enumerator as
    // the error's object at the end.
    auto take(IBase* enumerator)
    {
        if (!hasNext()) {
            throw CEndOfEnumError(enumerator, nullptr);
        }
        // Copies the smart pointer, so the caller's entry stays alive even if the array drops it.
        auto entry = m_storage->at(m_position);
        m_position += m_reverse ? -1 : 1;
        return entry;
    }

private:
    P<Storage> m_storage;
    bool m_reverse;
    std::int32_t m_position = 0;
};

// Closes n unfilled slots at `at`, releasing what falls out of the count.
template <class Storage> void closeGap(Storage& storage, std::int32_t at, std::int32_t n)
{
    auto& array = storage.array();
    std::int32_t count = array.getCount();
    // With count 7, at 3 and n 2, entries 5 and 6 move to 3 and 4, the count becomes 5 and slots 5
    // and 6 are reset. The count must drop before releaseRange, which starts clearing at the
    // current count.
    array.moveEntries(at, at + n, count - at - n);
    array.setCountUnchecked(count - n);
    storage.releaseRange(n);
}

// Inserts what the enumerator yields at index. A known count grows the block
// once; an enumerator that yields fewer than it announced leaves no stale
// slots behind.
template <class Storage, class Enum, class Fetch>
void insertEnumerated(Storage& storage, std::int32_t index, Enum* objects, Fetch fetch)
{
    auto& array = storage.array();
    // Resolved before the count is raised, since -1 means the end of the old entries.
    if (index < 0) {
        index = array.getCount();
    }
    std::int32_t announced = objects->getCount();
    // A negative count means unknown: entries go in one at a time, each shifting the tail. If
    // fetching throws, those already inserted stay.
    if (announced < 0) {
        while (objects->hasNext()) {
            array.insertAt(index, fetch(objects));
            ++index;
        }
        return;
    }
    std::int32_t oldCount = array.getCount();
    array.ensureCapacity(oldCount + announced);
    array.setCountUnchecked(oldCount + announced);
    // With 5 entries, index 2 and 3 announced, entries 2 to 4 move to 5 to 7. Slots 2 to 4 still
    // hold the old pointers until the loop overwrites them.
    array.moveEntries(index + announced, index, oldCount - index);
    std::int32_t filled = 0;
    try {
        // Stops at the announced number even if the enumerator has more, because only that many
        // slots were opened. The counter rises after the store, so a slot whose fetch threw still
        // counts as unfilled.
        for (; filled < announced && objects->hasNext(); ++filled) {
            array.at(index + filled) = fetch(objects);
        }
    } catch (...) {
        // Entries fetched before the error remain in the array; only the unfilled slots are
        // closed.
        closeGap(storage, index + filled, announced - filled);
        throw;
    }
    if (filled < announced) {
        // In the example above, if only one entry came, this closes 2 slots at index 3: the tail
        // moves from 5 to 7 down to 3 to 5, and the count ends at 6.
        closeGap(storage, index + filled, announced - filled);
    }
}

// Inserts entries given by position; a source that is this array is read
// before anything moves.
template <class Storage, class Entry, class Source>
void insertEntries(Storage& storage, std::int32_t index, const Source* other, bool sameArray)
{
    auto& array = storage.array();
    if (index < 0) {
        index = array.getCount();
    }
    // Read before the count is raised; for the same array a later call would return the enlarged
    // count.
    std::int32_t n = other->getCount();
    std::vector<Entry> snapshot;
    // Inserting [A, B] into itself at 1 must give [A, A, B, B]. Reading from the live array
    // instead would fetch the A just written to slot 1 in place of B.
    if (sameArray) {
        for (std::int32_t i = 0; i < n; ++i) {
            snapshot.emplace_back(array.at(i));
        }
    }
    std::int32_t oldCount = array.getCount();
    array.ensureCapacity(oldCount + n);
    array.setCountUnchecked(oldCount + n);
    array.moveEntries(index + n, index, oldCount - index);
    for (std::int32_t i = 0; i < n; ++i) {
        array.at(index + i) = sameArray ? snapshot[static_cast<std::size_t>(i)] : Entry(other->get(i));
    }
}

// Heap sort: the heap is built from the last parent down to the second node;
// each round sifts the root down over the unsorted part and swaps it with
// the last unsorted entry.
template <class Array, class Compare> void heapSort(Array& array, Compare compare)
{
    // Works in place and is not stable: entries that compare equal may change their order. Entries
    // only change places by swaps, so if the comparison throws, the array still holds the same
    // entries, partly sorted.
    std::int32_t count = array.getCount();
    auto siftDown = [&](std::int32_t node, std::int32_t size) {
        for (;;) {
            std::int32_t child = 2 * node + 1;
            if (child >= size) {
                return;
            }
            // Takes the greater child; the last parent may have only one, hence the size check.
            if (child + 1 < size && compare(array.at(child + 1), array.at(child)) > 0) {
                ++child;
            }
            if (compare(array.at(child), array.at(node)) <= 0) {
                return;
            }
            std::swap(array.at(child), array.at(node));
            node = child;
        }
    };
    // The root is left out because the first round below sifts it. With 5 entries only node 1 is
    // sifted here; with 3 or fewer, none.
    for (std::int32_t node = count / 2 - 1; node >= 1; --node) {
        siftDown(node, count);
    }
    // For [3, 1, 2] the first round keeps 3 at the root and swaps it to the end, giving [2, 1, 3];
    // the second gives [1, 2, 3]. Arrays of 0 or 1 entries skip both loops.
    for (std::int32_t last = count - 1; last >= 1; --last) {
        siftDown(0, last + 1);
        std::swap(array.at(0), array.at(last));
    }
}

// Order by IComparable with nulls first; descending negates it.
template <class Entry> std::int32_t compareEntries(const Entry& a, const Entry& b, bool ascending)
{
    std::int32_t result;
    if (!a.get()) {
        result = b.get() ? -1 : 0;
    } else if (!b.get()) {
        result = 1;
    } else {
        // Only the left entry is cast, and only when neither is null, so an entry that is not
        // comparable goes unnoticed until it is compared as the left one with another object.
        const IComparable* comparable = dynamicCast<IComparable>(static_cast<const IBase*>(a.get()));
        if (!comparable) {
            throw CCastError(const_cast<IBase*>(static_cast<const IBase*>(a.get())), typeid(IComparable));
        }
        result = comparable->compareTo(b.get());
    }
    // Negation also turns the null order round: nulls come last when descending.
    return ascending ? result : -result;
}

} // namespace

// ---- enumerators ----

class CArray::CEnum : public CObject, public virtual IEnum {
public:
    CEnum(const P<Storage>& storage, bool reverse) : m_cursor(storage, reverse) {}
    bool hasNext() override { return m_cursor.hasNext(); }
    std::int32_t getCount() override { return m_cursor.getCount(); }
    // next and nextMutable advance the same cursor, so mixing them yields each position once.
    PC<IBase> next() override { return m_cursor.take(this); }
    P<IBase> nextMutable() override { return m_cursor.take(this); }
    void reset() override { m_cursor.reset(); }

private:
    TArrayCursor<Storage> m_cursor;
};

class CArray::CConstEnum : public CObject, public virtual IConstEnum {
public:
    CConstEnum(const P<Storage>& storage, bool reverse) : m_cursor(storage, reverse) {}
    bool hasNext() override { return m_cursor.hasNext(); }
    std::int32_t getCount() override { return m_cursor.getCount(); }
    PC<IBase> next() override { return m_cursor.take(this); }
    void reset() override { m_cursor.reset(); }

private:
    TArrayCursor<Storage> m_cursor;
};

// Only walks forward; the const array offers no reverse enumerator.
class CConstArray::CConstEnum : public CObject, public virtual IConstEnum {
public:
    explicit CConstEnum(const P<Storage>& storage) : m_cursor(storage, false) {}
    bool hasNext() override { return m_cursor.hasNext(); }
    std::int32_t getCount() override { return m_cursor.getCount(); }
    PC<IBase> next() override { return m_cursor.take(this); }
    void reset() override { m_cursor.reset(); }

private:
    TArrayCursor<Storage> m_cursor;
};

// ---- CArray ----

CArray::CArray() : m_storage(createObject<Storage>(10)) {}

void CArray::add(IBase* object)
{
    m_storage->append(P<IBase>(object));
}

void CArray::addAll(IEnum* objects)
{
    insertAll(-1, objects);
}

// Removes the first entry holding this very object; further duplicates stay.
bool CArray::remove(IBase* object)
{
    return m_storage->removeEntry(P<IBase>(object));
}

// Each object yielded removes at most one entry, so a duplicate goes only if it is yielded again.
void CArray::removeAll(IEnum* objects)
{
    while (objects->hasNext()) {
        remove(objects->nextMutable().get());
    }
}

void CArray::clear()
{
    m_storage->clear();
}

std::int32_t CArray::getCount() const
{
    return m_storage->getCount();
}

bool CArray::contains(IBase* object) const
{
    return indexOf(object) >= 0;
}

P<IEnum> CArray::getEnum()
{
    // The enumerator shares the storage, which therefore survives the array for as long as the
    // enumerator is held.
    return P<IEnum>(new CEnum(m_storage, false), takeOver);
}

P<IConstEnum> CArray::getConstEnum() const
{
    return P<IConstEnum>(new CConstEnum(m_storage, false), takeOver);
}

bool CArray::isEmpty() const
{
    return m_storage->getCount() == 0;
}

void CArray::clearAll()
{
    clear();
}

void CArray::trim()
{
    m_storage->trim();
}

void CArray::appendArray(const IArray* other)
{
    insertArray(-1, other);
}

void CArray::insert(std::int32_t index, IBase* object)
{
    m_storage->insertAt(index, P<IBase>(object));
}

void CArray::insertAll(std::int32_t index, IEnum* objects)
{
    insertEnumerated(*m_storage, index, objects, [](IEnum* e) { return e->nextMutable(); });
}

void CArray::insertArray(std::int32_t index, const IArray* other)
{
    // The identity test makes insertEntries take a snapshot when an array is inserted into itself.
    insertEntries<Storage, P<IBase>>(*m_storage, index, other, other == static_cast<const IArray*>(this));
}

void CArray::insertBefore(IBase* existing, IBase* object)
{
    // When the existing object is absent, indexOf gives -1 and the insertion becomes an append.
    // The two methods below rely on the same rule.
    insert(indexOf(existing), object);
}

void CArray::insertAllBefore(IBase* existing, IEnum* objects)
{
    insertAll(indexOf(existing), objects);
}

void CArray::insertArrayBefore(IBase* existing, const IArray* other)
{
    insertArray(indexOf(existing), other);
}

void CArray::removeAt(std::int32_t index)
{
    m_storage->removeAt(index);
}

void CArray::removeArray(const IArray* other)
{
    // Walking down keeps the index valid when the other array is this one: each pass removes one
    // entry, so the count shrinks in step with i and the array ends empty.
    for (std::int32_t i = other->getCount() - 1; i >= 0; --i) {
        remove(other->get(i));
    }
}

// An object already present is moved, not added twice. The index refers to positions before the
// move: putting A at 2 in [A, B, C] gives [B, A, C].
void CArray::put(std::int32_t index, IBase* object)
{
    m_storage->putEntry(index, P<IBase>(object));
}

// Moving from 2 to 0 turns [A, B, C] into [C, A, B]; a target of -1 moves the entry to the end.
void CArray::move(std::int32_t index, std::int32_t from)
{
    m_storage->moveEntry(index, from);
}

std::int32_t CArray::indexOf(IBase* object) const
{
    return indexOf(object, 0);
}

// Compares pointers, not values; a null object finds the first null entry at or after start.
std::int32_t CArray::indexOf(IBase* object, std::int32_t start) const
{
    return m_storage->indexOf(P<IBase>(object), start);
}

// Growing fills the new places with null entries; shrinking releases the dropped ones.
void CArray::setCount(std::int32_t count)
{
    m_storage->setCount(count);
}

// Returns a bare pointer without adding a reference, so a caller that keeps it beyond the entry's
// life must hold its own.
IBase* CArray::get(std::int32_t index) const
{
    return m_storage->at(index).get();
}

// Replaces an existing entry and never grows the array, so the index must be below the count.
void CArray::set(std::int32_t index, IBase* object)
{
    m_storage->at(index) = object;
}

P<IEnum> CArray::getReverseEnum()
{
    return P<IEnum>(new CEnum(m_storage, true), takeOver);
}

P<IConstEnum> CArray::getReverseConstEnum() const
{
    return P<IConstEnum>(new CConstEnum(m_storage, true), takeOver);
}

// A positive comparator result places the first entry after the second; the context is handed
// through untouched.
void CArray::sort(ArrayComparator comparator, void* context)
{
    heapSort(m_storage->array(),
             [&](const P<IBase>& a, const P<IBase>& b) { return comparator(&a, &b, context); });
}

// Needs non-null entries to implement IComparable; otherwise a cast error can leave the array
// partly sorted.
void CArray::sort(bool ascending)
{
    heapSort(m_storage->array(),
             [&](const P<IBase>& a, const P<IBase>& b) { return compareEntries(a, b, ascending); });
}

// ---- CConstArray ----

CConstArray::CConstArray() : m_storage(createObject<Storage>(10)) {}

void CConstArray::add(const IBase* object)
{
    m_storage->append(PC<IBase>(object));
}

void CConstArray::addAll(IConstEnum* objects)
{
    insertAll(-1, objects);
}

bool CConstArray::remove(const IBase* object)
{
    return m_storage->removeEntry(PC<IBase>(object));
}

void CConstArray::removeAll(IConstEnum* objects)
{
    while (objects->hasNext()) {
        remove(objects->next().get());
    }
}

void CConstArray::clear()
{
    m_storage->clear();
}

std::int32_t CConstArray::getCount() const
{
    return m_storage->getCount();
}

bool CConstArray::contains(const IBase* object) const
{
    return indexOf(object) >= 0;
}

P<IConstEnum> CConstArray::getConstEnum() const
{
    return P<IConstEnum>(new CConstEnum(m_storage), takeOver);
}

bool CConstArray::isEmpty() const
{
    return m_storage->getCount() == 0;
}

void CConstArray::clearAll()
{
    clear();
}

void CConstArray::trim()
{
    m_storage->trim();
}

void CConstArray::insert(std::int32_t index, const IBase* object)
{
    m_storage->insertAt(index, PC<IBase>(object));
}

void CConstArray::insertAll(std::int32_t index, IConstEnum* objects)
{
    // Fetches with next, not nextMutable, because this array stores const objects and its
    // enumerators yield nothing else.
    insertEnumerated(*m_storage, index, objects, [](IConstEnum* e) { return e->next(); });
}

void CConstArray::insertArray(std::int32_t index, const IConstArray* other)
{
    insertEntries<Storage, PC<IBase>>(*m_storage, index, other,
                                      other == static_cast<const IConstArray*>(this));
}

void CConstArray::insertBefore(const IBase* existing, const IBase* object)
{
    insert(indexOf(existing), object);
}

void CConstArray::insertAllBefore(const IBase* existing, IConstEnum* objects)
{
    insertAll(indexOf(existing), objects);
}

void CConstArray::insertArrayBefore(const IBase* existing, const IConstArray* other)
{
    insertArray(indexOf(existing), other);
}

void CConstArray::removeAt(std::int32_t index)
{
    m_storage->removeAt(index);
}

void CConstArray::put(std::int32_t index, const IBase* object)
{
    m_storage->putEntry(index, PC<IBase>(object));
}

void CConstArray::move(std::int32_t index, std::int32_t from)
{
    m_storage->moveEntry(index, from);
}

std::int32_t CConstArray::indexOf(const IBase* object) const
{
    return indexOf(object, 0);
}

std::int32_t CConstArray::indexOf(const IBase* object, std::int32_t start) const
{
    return m_storage->indexOf(PC<IBase>(object), start);
}

void CConstArray::setCount(std::int32_t count)
{
    // As in the mutable array, places gained hold null.
    m_storage->setCount(count);
}

const IBase* CConstArray::get(std::int32_t index) const
{
    return m_storage->at(index).get();
}

void CConstArray::set(std::int32_t index, const IBase* object)
{
    m_storage->at(index) = object;
}

void CConstArray::sort(ConstArrayComparator comparator, void* context)
{
    heapSort(m_storage->array(),
             [&](const PC<IBase>& a, const PC<IBase>& b) { return comparator(&a, &b, context); });
}

void CConstArray::sort(bool ascending)
{
    heapSort(m_storage->array(),
             [&](const PC<IBase>& a, const PC<IBase>& b) { return compareEntries(a, b, ascending); });
}

// ---- creators ----

P<IArray> createArray()
{
    return P<IArray>(new CArray(), takeOver);
}

P<IConstArray> createConstArray()
{
    return P<IConstArray>(new CConstArray(), takeOver);
}

// Makes a new array on each call; the const pointer returned keeps callers from changing it.
PC<IConstArray> createEmptyConstArray()
{
    return PC<IConstArray>(new CConstArray(), takeOver);
}

P<IConstEnum> getConstArrayEnum(const PC<IConstArray>& array)
{
    return array->getConstEnum();
}

String nextAsString(IConstEnum* objects)
{
    // Advances the enumerator, and holds the entry until the String has been built from it.
    PC<IBase> object = objects->next();
    // An entry that is not a string fails the cast, so the String is built from a null pointer
    // instead of an error being thrown.
    return String(dynamicCast<IString>(const_cast<IBase*>(object.get())));
}

} // namespace orvo
