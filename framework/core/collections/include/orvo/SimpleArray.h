#pragma once

// Growable arrays of items for the framework's own classes. Growth is
// additive: when room for `needed` items is missing, the capacity becomes
// capacity + growth increment, or `needed` when that is still smaller.
// Items are copied by assignment (smart pointers add and drop references).
// Indexes are not checked: callers keep 0 <= index < count (insertions also
// index == count, or -1 for the end). Not synchronised.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <memory>

namespace orvo {

namespace detail {
// Entries are compared by object identity, never by value.
template <class T> inline const void* entryIdentity(const P<T>& entry)
{
    return entry.get();
}
template <class T> inline const void* entryIdentity(const PFrail<T>& entry)
{
    return entry.get();
}
template <class T> inline const void* entryIdentity(T* entry)
{
    return entry;
}
template <class T> inline bool sameEntry(const T& a, const T& b)
{
    return entryIdentity(a) == entryIdentity(b);
}
} // namespace detail

class CSimpleArrayTemplateBase : public CObject {
public:
    static constexpr std::int32_t kDefaultGrowth = 10;

    // The capacity to allocate for `needed` items.
    static std::int32_t grownCapacity(std::int32_t capacity, std::int32_t growth, std::int32_t needed)
    {
        std::int32_t grown = capacity + growth;
        return grown < needed ? needed : grown;
    }
};

template <class T> class TSimpleArray : public CSimpleArrayTemplateBase {
public:
    // A growth increment of 0 or less becomes 10.
    explicit TSimpleArray(std::int32_t growth = kDefaultGrowth)
        : m_growth(growth > 0 ? growth : kDefaultGrowth)
    {
    }
    TSimpleArray(const TSimpleArray&) = delete;
    TSimpleArray& operator=(const TSimpleArray&) = delete;

    std::int32_t getCount() const { return m_count; }
    std::int32_t getCapacity() const { return m_capacity; }
    std::int32_t getGrowth() const { return m_growth; }
    T& at(std::int32_t index) { return m_data[index]; }
    const T& at(std::int32_t index) const { return m_data[index]; }

    // Reallocates to exactly n slots, keeping the first min(count, n) items.
    // On an allocation failure the array keeps its block and count.
    void setCapacity(std::int32_t n)
    {
        if (n == m_capacity) {
            return;
        }
        std::int32_t count = m_count < n ? m_count : n;
        std::unique_ptr<T[]> block;
        if (n >= 1) {
            block.reset(new T[static_cast<std::size_t>(n)]);
            for (std::int32_t i = 0; i < count; ++i) {
                block[i] = m_data[i];
            }
        }
        m_data.swap(block);
        m_capacity = n > 0 ? n : 0;
        m_count = count;
    }

    void ensureCapacity(std::int32_t needed)
    {
        if (m_capacity < needed) {
            setCapacity(grownCapacity(m_capacity, m_growth, needed));
        }
    }

    // Sets the count directly; slots gained keep what they held (empty values
    // in fresh slots).
    void setCountUnchecked(std::int32_t n)
    {
        ensureCapacity(n);
        m_count = n;
    }

    void append(const T& entry)
    {
        ensureCapacity(m_count + 1);
        m_data[m_count] = entry;
        ++m_count;
    }

    // Index -1 appends.
    void insertAt(std::int32_t index, const T& entry)
    {
        if (index < 0) {
            index = m_count;
        }
        // Copy first: the entry may live inside this array.
        T copy = entry;
        insertGap(index, 1);
        m_data[index] = copy;
    }

    // Before the first entry holding `existing`; at the end when there is none.
    void insertBefore(const T& existing, const T& entry) { insertAt(indexOf(existing), entry); }

    // Makes room for n entries at index; the gap still holds copies of the
    // entries that were there until the caller overwrites them.
    void insertGap(std::int32_t index, std::int32_t n)
    {
        ensureCapacity(m_count + n);
        for (std::int32_t i = m_count - 1; i >= index; --i) {
            m_data[i + n] = m_data[i];
        }
        m_count += n;
    }

    // Copies n entries from src to dst; overlapping moves are safe.
    void moveEntries(std::int32_t dst, std::int32_t src, std::int32_t n)
    {
        ensureCapacity(dst + n);
        if (dst >= src) {
            for (std::int32_t i = n - 1; i >= 0; --i) {
                m_data[dst + i] = m_data[src + i];
            }
        } else {
            for (std::int32_t i = 0; i < n; ++i) {
                m_data[dst + i] = m_data[src + i];
            }
        }
    }

    // Position of the first entry holding the same object from start on, -1.
    std::int32_t indexOf(const T& entry, std::int32_t start = 0) const
    {
        for (std::int32_t i = start; i < m_count; ++i) {
            if (detail::sameEntry(m_data[i], entry)) {
                return i;
            }
        }
        return -1;
    }

    // Shifts the following entries down; the slot at the old count keeps a
    // stale copy (the cleaning array resets it).
    void removeAt(std::int32_t index)
    {
        moveEntries(index, index + 1, m_count - index - 1);
        --m_count;
    }

    bool removeEntry(const T& entry)
    {
        std::int32_t index = indexOf(entry);
        if (index < 0) {
            return false;
        }
        removeAt(index);
        return true;
    }

    // Inserts a copy of the entry at `from` before `index`, then removes the
    // source (when from < index the entry ends at index - 1).
    void moveEntry(std::int32_t index, std::int32_t from)
    {
        if (index < 0) {
            index = m_count;
        }
        T copy = m_data[from];
        insertGap(index, 1);
        m_data[index] = copy;
        removeAt(from < index ? from : from + 1);
    }

    // Moves the entry there when it is already in the array, else inserts it.
    void putEntry(std::int32_t index, const T& entry)
    {
        std::int32_t from = indexOf(entry);
        if (from >= 0) {
            moveEntry(index, from);
        } else {
            insertAt(index, entry);
        }
    }

private:
    std::unique_ptr<T[]> m_data;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    std::int32_t m_growth;
};

class CCleaningSimpleArrayTemplateBase : public CObject {};

// A simple array whose operations that lower the count reset the slots that
// fall out of use, so no reference outlives its entry.
template <class T> class TCleaningSimpleArray : public CCleaningSimpleArrayTemplateBase {
public:
    explicit TCleaningSimpleArray(std::int32_t growth = CSimpleArrayTemplateBase::kDefaultGrowth)
        : m_array(growth)
    {
    }

    // The plain array; a caller that lowers its count calls releaseRange.
    TSimpleArray<T>& array() { return m_array; }
    const TSimpleArray<T>& array() const { return m_array; }

    std::int32_t getCount() const { return m_array.getCount(); }
    std::int32_t getCapacity() const { return m_array.getCapacity(); }
    T& at(std::int32_t index) { return m_array.at(index); }
    const T& at(std::int32_t index) const { return m_array.at(index); }

    // Resets up to n slots from the count on to the empty value.
    void releaseRange(std::int32_t n)
    {
        std::int32_t count = m_array.getCount();
        std::int32_t available = m_array.getCapacity() - count;
        if (n > available) {
            n = available;
        }
        for (std::int32_t i = 0; i < n; ++i) {
            m_array.at(count + i) = T();
        }
    }

    void append(const T& entry) { m_array.append(entry); }
    void insertAt(std::int32_t index, const T& entry) { m_array.insertAt(index, entry); }
    std::int32_t indexOf(const T& entry, std::int32_t start = 0) const
    {
        return m_array.indexOf(entry, start);
    }

    void removeAt(std::int32_t index)
    {
        m_array.removeAt(index);
        releaseRange(1);
    }
    bool removeEntry(const T& entry)
    {
        if (!m_array.removeEntry(entry)) {
            return false;
        }
        releaseRange(1);
        return true;
    }
    void moveEntry(std::int32_t index, std::int32_t from)
    {
        m_array.moveEntry(index, from);
        releaseRange(1);
    }
    void putEntry(std::int32_t index, const T& entry)
    {
        std::int32_t before = m_array.getCount();
        m_array.putEntry(index, entry);
        if (m_array.getCount() == before) {
            releaseRange(1);
        }
    }
    // Grows with empty entries or drops (and releases) the last ones.
    void setCount(std::int32_t n)
    {
        std::int32_t count = m_array.getCount();
        if (n > count) {
            m_array.ensureCapacity(n);
            // Slots beyond the count are already empty: every operation that
            // lowers the count cleans the slots it frees.
            m_array.setCountUnchecked(n);
        } else if (n < count) {
            m_array.setCountUnchecked(n);
            releaseRange(count - n);
        }
    }
    void clear() { setCount(0); }
    // The capacity becomes the count.
    void trim()
    {
        if (m_array.getCount() < m_array.getCapacity()) {
            m_array.setCapacity(m_array.getCount());
        }
    }

private:
    TSimpleArray<T> m_array;
};

} // namespace orvo
