#pragma once

// Thread-local storage: any number of slots, each with a 32-bit word and an
// object reference per thread, over one raw thread-local index. A thread's
// objects are released when a framework thread ends, when the slot is
// destroyed, or when the manager is destroyed at exit.

#include "orvo/Mutex.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvo {

// One raw thread-local pointer.
class ISimpleThreadLocalStorage : public virtual IBase {
public:
    virtual void setValue(void* value) = 0;
    // The calling thread's pointer; null when never set.
    virtual void* getValue() = 0;
};

class ISimpleThreadLocalStorageFactory : public virtual IBase {
public:
    virtual P<ISimpleThreadLocalStorage> create() = 0;
};

const P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory();

class IThreadLocalStorage : public virtual IBase {
public:
    virtual void setValue(std::int32_t value) = 0;
    virtual std::int32_t getValue() = 0;
    // Adds a reference to the object and releases the one stored before.
    virtual void setObject(IBase* object) = 0;
    // No reference added; null when never set on this thread.
    virtual IBase* getObject() = 0;
};

// Hands out slot indices and keeps one record per thread with the entries of
// all slots. Reads and writes of a thread's own entries take no lock; the
// record list, the indices and the growth of a record take the mutex.
class CThreadLocalStorageManager : public CObject {
public:
    struct Entry {
        std::int32_t value = 0;
        IBase* object = nullptr; // holds a reference when not null
    };
    struct ThreadRecord {
        std::int64_t threadId = 0;
        std::vector<Entry> entries;
        std::unique_ptr<ThreadRecord> next;
    };

    // Identifier of removeThread for the calling thread.
    static constexpr std::int64_t kCallingThread = -1;

    CThreadLocalStorageManager();
    ~CThreadLocalStorageManager() override;

    // The lowest index above every index in use.
    std::int32_t allocateIndex();
    // Clears the index in every thread's record; indices are handed out again
    // only from the top.
    void freeIndex(std::int32_t index);
    // The calling thread's record, made or grown to have an entry for the
    // index.
    ThreadRecord* getThreadRecord(std::int32_t index);

    void setValue(std::int32_t index, std::int32_t value);
    void setObject(std::int32_t index, IBase* object);
    // 0 and null when the thread has no entry for the index; no record is
    // made.
    std::int32_t getValue(std::int32_t index);
    IBase* getObject(std::int32_t index);

    // Frees the record of the thread (kCallingThread: the calling one) and
    // releases its objects. For the calling thread its raw pointer is cleared
    // too, so later use starts a new record.
    void removeThread(std::int64_t threadId);

    // Number of thread records (diagnostics and tests).
    int getThreadRecordCount();

private:
    ThreadRecord* findOwnRecord();
    // Unlinks the first record of the thread; under the mutex.
    std::unique_ptr<ThreadRecord> unlinkRecord(std::int64_t threadId);
    static void freeThreadValues(std::unique_ptr<ThreadRecord> record);

    P<ISimpleThreadLocalStorage> m_rawStorage;
    P<IMutex> m_mutex;
    std::unique_ptr<ThreadRecord> m_records;
    std::int32_t m_nextIndex = 0;
    std::vector<std::uint8_t> m_freeMarks; // 1 = given back
};

const P<CThreadLocalStorageManager>& getThreadLocalStorageManager();

// A slot. Must not be destroyed while another thread still uses it.
class CThreadLocalStorage : public CObject, public virtual IThreadLocalStorage {
public:
    CThreadLocalStorage();
    ~CThreadLocalStorage() override;

    void setValue(std::int32_t value) override;
    std::int32_t getValue() override;
    void setObject(IBase* object) override;
    IBase* getObject() override;

    std::int32_t getIndex() const noexcept { return m_index; }

private:
    std::int32_t m_index;
    P<CThreadLocalStorageManager> m_manager;
};

// The process's slot for exception texts.
IThreadLocalStorage* getExceptionTextStorage();

} // namespace orvo
