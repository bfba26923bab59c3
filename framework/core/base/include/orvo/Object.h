#pragma once

// The object model: the root interface IBase, the intrusive reference count of
// CReferencable, the base class CObject and the framework cast dynamicCast.

#include <atomic>
#include <cstdint>
#include <typeinfo>

namespace orvo {

class String;

// Root of every framework interface. Interfaces derive from it virtually, so
// an object has exactly one IBase part however many interfaces it implements.
class IBase {
public:
    // One entry of the list of sub-objects an object may name in its answer to
    // queryCast. The list and its objects stay the answering object's.
    struct CastNode {
        IBase* object = nullptr;
        CastNode* next = nullptr;
    };

    virtual ~IBase() {}
    virtual void addRef() = 0;
    // After the call the caller must not touch the object unless it holds
    // another reference.
    virtual void release() = 0;
    // Asked by dynamicCast before every cast; the caller sets both
    // out-parameters to null first. False refuses every cast. True lets the
    // cast go on, on the delegate instead when one is named, and over the
    // sub-objects in list order when the object itself is not of the type.
    virtual bool queryCast(const std::type_info& target, IBase*& delegate, CastNode*& subObjects) = 0;
    virtual String toString() const = 0;
};

// Intrusive, atomic reference count. A new object starts with one reference
// (its creator's); the release that drops the count to zero destroys it.
class CReferencable {
public:
    // Count while the object is being destroyed: references added and dropped
    // by the destructor never bring the count back to zero.
    static constexpr std::int32_t kDestroyingCount = -1000000;

    CReferencable() noexcept : m_count(1) {}
    // A copy is a new object: its count starts at 1 whatever the original's.
    CReferencable(const CReferencable&) noexcept : m_count(1) {}
    CReferencable& operator=(const CReferencable&) noexcept { return *this; }

    virtual ~CReferencable() {}
    virtual void addRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
    virtual void release()
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_count.store(kDestroyingCount, std::memory_order_relaxed);
            destroy();
        }
    }
    // Deletes the object; runs on the thread that dropped the last reference.
    virtual void destroy() { delete this; }

    // The current count (for diagnostics and tests).
    std::int32_t getReferenceCount() const noexcept { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> m_count;
};

// Base class of every framework class. Its IBase part forwards to the
// CReferencable operations, so a class overriding addRef or release
// overrides them for every interface it implements.
class CObject : public CReferencable, public virtual IBase {
public:
    CObject() = default;
    CObject(const CObject& other) : IBase(other), CReferencable(other) {}
    CObject& operator=(const CObject&) { return *this; }
    ~CObject() override {}

    void addRef() override { CReferencable::addRef(); }
    void release() override { CReferencable::release(); }
    bool queryCast(const std::type_info&, IBase*& delegate, CastNode*& subObjects) override
    {
        delegate = nullptr;
        subObjects = nullptr;
        return true;
    }
    // The most-derived class's readable name followed by " object".
    String toString() const override;
};

// Readable name of a type as the run-time type information gives it
// ("orvo::CString"); the text lives as long as the process.
const char* getTypeName(const std::type_info& type);

namespace detail {
// Runs the cast's walk; tryCast is the type system's cast to the target.
void* castThroughQuery(IBase* object, const std::type_info& target, bool followDelegate,
                       void* (*tryCast)(IBase*));
// Throws CCastError for the object and the target class.
[[noreturn]] void throwCastError(IBase* object, const std::type_info& target);
} // namespace detail

// The framework cast: asks the object (queryCast) before the type system.
// Returns a plain pointer without adding a reference, or null; never throws.
template <class T> T* dynamicCast(IBase* object, bool followDelegate = true)
{
    void* (*tryCast)(IBase*) = [](IBase* candidate) -> void* { return dynamic_cast<T*>(candidate); };
    return static_cast<T*>(detail::castThroughQuery(object, typeid(T), followDelegate, tryCast));
}

template <class T> const T* dynamicCast(const IBase* object, bool followDelegate = true)
{
    return dynamicCast<T>(const_cast<IBase*>(object), followDelegate);
}

// As dynamicCast, but an object that is not null and not of the class throws
// CCastError; null stays null.
template <class T> T* checkedCast(IBase* object)
{
    if (!object) {
        return nullptr;
    }
    T* result = dynamicCast<T>(object);
    if (!result) {
        detail::throwCastError(object, typeid(T));
    }
    return result;
}

template <class T> const T* checkedCast(const IBase* object)
{
    return checkedCast<T>(const_cast<IBase*>(object));
}

} // namespace orvo
