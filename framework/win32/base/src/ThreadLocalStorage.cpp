/*
 * Keeps a value and a counted object per thread for each allocated index. Every thread that stores
 * something gets a record, which sits in one list guarded by m_mutex and is also reachable without
 * the lock through that thread's raw storage slot. CThreadLocalStorage is a thin handle that owns
 * one index for its lifetime and passes its calls to the shared manager. Reads never create a
 * record, whereas writes create or grow it first. Stored objects are released outside the
 * manager's lock.
 */
#include "orvo/ThreadLocalStorage.h"

#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"
#include "orvo/Thread.h"

namespace orvo {

CThreadLocalStorageManager::CThreadLocalStorageManager()
    : m_rawStorage(getSimpleThreadLocalStorageFactory()->create()), m_mutex(createMutex())
{
}

CThreadLocalStorageManager::~CThreadLocalStorageManager()
{
    while (m_records) {
        std::unique_ptr<ThreadRecord> record = std::move(m_records);
        // The rest of the list is moved out of the record first; otherwise freeing this record
        // would destroy all that follow it.
        m_records = std::move(record->next);
        freeThreadValues(std::move(record));
    }
}

std::int32_t CThreadLocalStorageManager::allocateIndex()
{
    CMutexLock lock(m_mutex);
    // Indexes are handed out from the top only; a freed index in the middle becomes available
    // again once freeIndex() has lowered m_nextIndex past it.
    return m_nextIndex++;
}

void CThreadLocalStorageManager::freeIndex(std::int32_t index)
{
    // Objects are released after the lock is given up: their destructors
    // may use thread-local storage themselves.
    std::vector<IBase*> released;
    {
        CMutexLock lock(m_mutex);
        // The slot is cleared in every thread's record, so a later owner of the same index does
        // not see old values.
        for (ThreadRecord* record = m_records.get(); record; record = record->next.get()) {
            if (index >= 0 && static_cast<std::size_t>(index) < record->entries.size()) {
                Entry& entry = record->entries[static_cast<std::size_t>(index)];
                if (entry.object) {
                    released.push_back(entry.object);
                    entry.object = nullptr;
                }
                entry.value = 0;
            }
        }
        // Freeing the top index also takes back marked ones directly below it. With 0, 1 and 2
        // allocated, freeing 1 only marks it; freeing 2 then lowers m_nextIndex to 2, finds the
        // mark on 1, clears it and stops at 1, which is the next index handed out.
        if (index == m_nextIndex - 1) {
            m_nextIndex = index;
            while (m_nextIndex > 0 && static_cast<std::size_t>(m_nextIndex - 1) < m_freeMarks.size() &&
                   m_freeMarks[static_cast<std::size_t>(m_nextIndex - 1)]) {
                m_freeMarks[static_cast<std::size_t>(m_nextIndex - 1)] = 0;
                --m_nextIndex;
            }
        } else if (index >= 0 && index < m_nextIndex) {
            if (static_cast<std::size_t>(index) >= m_freeMarks.size()) {
                m_freeMarks.resize(static_cast<std::size_t>(m_nextIndex), 0);
            }
            m_freeMarks[static_cast<std::size_t>(index)] = 1;
        }
    }
    for (IBase* object : released) {
        object->release();
    }
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::findOwnRecord()
{
    return static_cast<ThreadRecord*>(m_rawStorage->getValue());
}

// Returns the calling thread's record, created if needed and grown to hold the index. Callers use
// the index on entries directly afterwards, so it must not be negative.
CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::getThreadRecord(std::int32_t index)
{
    ThreadRecord* record = findOwnRecord();
    if (!record) {
        auto created = std::make_unique<ThreadRecord>();
        created->threadId = getThreadManager()->getCurrentThreadId();
        std::unique_ptr<ThreadRecord> stale;
        {
            CMutexLock lock(m_mutex);
            // A record left by an ended thread whose identifier this thread
            // now carries.
            stale = unlinkRecord(created->threadId);
            created->next = std::move(m_records);
            m_records = std::move(created);
            record = m_records.get();
            // The slot is filled before the stale values are released, so a destructor that uses
            // thread-local storage finds the new record.
            m_rawStorage->setValue(record);
        }
        freeThreadValues(std::move(stale));
    }
    if (index >= 0 && static_cast<std::size_t>(index) >= record->entries.size()) {
        // Only the owning thread resizes its entries, but freeIndex() walks them from other
        // threads, so the move to new memory needs the lock.
        CMutexLock lock(m_mutex);
        // Makes room for all indexes allocated so far, which saves later resizes: with m_nextIndex
        // at 5, asking for index 2 gives 5 entries.
        std::size_t size = static_cast<std::size_t>(m_nextIndex > index ? m_nextIndex : index + 1);
        record->entries.resize(size);
    }
    return record;
}

void CThreadLocalStorageManager::setValue(std::int32_t index, std::int32_t value)
{
    getThreadRecord(index)->entries[static_cast<std::size_t>(index)].value = value;
}

void CThreadLocalStorageManager::setObject(std::int32_t index, IBase* object)
{
    Entry& entry = getThreadRecord(index)->entries[static_cast<std::size_t>(index)];
    // The new reference is taken before the old one is given up, so storing the object that is
    // already there cannot destroy it.
    if (object) {
        object->addRef();
    }
    IBase* old = entry.object;
    entry.object = object;
    // Released last, because a destructor may store values itself and resize entries, after which
    // the entry reference would dangle.
    if (old) {
        old->release();
    }
}

std::int32_t CThreadLocalStorageManager::getValue(std::int32_t index)
{
    // A thread that never stored anything, or whose record is too short for the index, reads 0 and
    // gets no record.
    ThreadRecord* record = findOwnRecord();
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->entries.size()) {
        return 0;
    }
    return record->entries[static_cast<std::size_t>(index)].value;
}

// The pointer is borrowed: no reference is added, and it stays valid only while the slot or
// someone else holds the object.
IBase* CThreadLocalStorageManager::getObject(std::int32_t index)
{
    ThreadRecord* record = findOwnRecord();
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->entries.size()) {
        return nullptr;
    }
    return record->entries[static_cast<std::size_t>(index)].object;
}

std::unique_ptr<CThreadLocalStorageManager::ThreadRecord>
CThreadLocalStorageManager::unlinkRecord(std::int64_t threadId)
{
    // Walks the owning links instead of the records, so the head and a middle record are unlinked
    // the same way. The caller must hold m_mutex.
    std::unique_ptr<ThreadRecord>* link = &m_records;
    while (*link) {
        if ((*link)->threadId == threadId) {
            std::unique_ptr<ThreadRecord> record = std::move(*link);
            *link = std::move(record->next);
            return record;
        }
        link = &(*link)->next;
    }
    return nullptr;
}

void CThreadLocalStorageManager::removeThread(std::int64_t threadId)
{
    bool callingThread = threadId == kCallingThread;
    if (callingThread) {
        threadId = getThreadManager()->getCurrentThreadId();
    }
    std::unique_ptr<ThreadRecord> record;
    {
        CMutexLock lock(m_mutex);
        record = unlinkRecord(threadId);
        // The raw slot must not keep pointing at a record about to be freed. The comparison covers
        // a thread that passes its own identifier instead of kCallingThread.
        if (callingThread || (record && record.get() == findOwnRecord())) {
            m_rawStorage->setValue(nullptr);
        }
    }
    freeThreadValues(std::move(record));
}

void CThreadLocalStorageManager::freeThreadValues(std::unique_ptr<ThreadRecord> record)
{
    if (!record) {
        return;
    }
    // The entries are detached and the record is deleted before any release, so destructors run
    // against no half-freed record. Must be called without m_mutex held; null is accepted.
    std::vector<Entry> entries = std::move(record->entries);
    record.reset();
    for (Entry& entry : entries) {
        if (entry.object) {
            IBase* object = entry.object;
            entry.object = nullptr;
            object->release();
        }
    }
}

int CThreadLocalStorageManager::getThreadRecordCount()
{
    CMutexLock lock(m_mutex);
    int count = 0;
    for (ThreadRecord* record = m_records.get(); record; record = record->next.get()) {
        ++count;
    }
    return count;
}

CThreadLocalStorage::CThreadLocalStorage() : m_index(-1), m_manager(getThreadLocalStorageManager())
{
    m_index = m_manager->allocateIndex();
}

CThreadLocalStorage::~CThreadLocalStorage()
{
    // Also releases the objects that other threads stored under this index.
    m_manager->freeIndex(m_index);
}

void CThreadLocalStorage::setValue(std::int32_t value)
{
    m_manager->setValue(m_index, value);
}

std::int32_t CThreadLocalStorage::getValue()
{
    return m_manager->getValue(m_index);
}

void CThreadLocalStorage::setObject(IBase* object)
{
    m_manager->setObject(m_index, object);
}

IBase* CThreadLocalStorage::getObject()
{
    return m_manager->getObject(m_index);
}

} // namespace orvo
