#pragma once

// Owning pointers to framework objects: P (and PC for constant objects) holds
// exactly one reference; PFrail holds one only when it is strong.

#include "orvo/Object.h"

#include <type_traits>
#include <utility>

namespace orvo {

// Marks the take-over of a new object's initial reference.
struct TakeOver {};
inline constexpr TakeOver takeOver{};

namespace detail {
template <class T> inline void addRefTo(T* object)
{
    const_cast<IBase*>(static_cast<const IBase*>(object))->addRef();
}
template <class T> inline void releaseFrom(T* object)
{
    const_cast<IBase*>(static_cast<const IBase*>(object))->release();
}
} // namespace detail

template <class T> class P {
public:
    P() noexcept : m_object(nullptr) {}
    P(std::nullptr_t) noexcept : m_object(nullptr) {}
    // Shares the object: adds a reference.
    P(T* object) : m_object(object)
    {
        if (m_object) {
            detail::addRefTo(m_object);
        }
    }
    // Takes over the object's initial reference (a newly created object).
    P(T* object, TakeOver) noexcept : m_object(object) {}
    P(const P& other) : P(other.m_object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P(const P<U>& other) : P(static_cast<T*>(other.get()))
    {
    }
    // Take-over from another pointer, which is left null.
    P(P&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P(P<U>&& other)
    noexcept : m_object(other.detach())
    {
    }

    ~P() { release(); }

    // Adds the new reference before the old one is dropped, so assigning the
    // object already held is safe.
    P& operator=(T* object)
    {
        if (object) {
            detail::addRefTo(object);
        }
        release();
        m_object = object;
        return *this;
    }
    P& operator=(const P& other) { return *this = other.m_object; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P& operator=(const P<U>& other)
    {
        return *this = static_cast<T*>(other.get());
    }
    P& operator=(P&& other) noexcept
    {
        if (this != &other) {
            T* object = other.m_object;
            other.m_object = nullptr;
            release();
            m_object = object;
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P& operator=(P<U>&& other) noexcept
    {
        T* object = other.detach();
        release();
        m_object = object;
        return *this;
    }
    P& operator=(std::nullptr_t) noexcept
    {
        release();
        return *this;
    }

    // Drops the reference (when not null) and leaves the pointer null.
    void release() noexcept
    {
        if (m_object) {
            T* object = m_object;
            m_object = nullptr;
            detail::releaseFrom(object);
        }
    }

    // Gives up the reference to the caller without releasing it.
    [[nodiscard]] T* detach() noexcept
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool operator!() const noexcept { return m_object == nullptr; }

    friend bool operator==(const P& a, const P& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const P& a, std::nullptr_t) noexcept { return a.m_object == nullptr; }

private:
    T* m_object;
};

// Owning pointer to a constant object; the same semantics as P.
template <class T> using PC = P<const T>;

// Creates an object and hands its initial reference to the returned pointer.
template <class T, class... Args> P<T> createObject(Args&&... args)
{
    return P<T>(new T(std::forward<Args>(args)...), takeOver);
}

// Frail pointer of listener lists: a strong one holds a reference, a weak one
// does not and is not told when its object dies. Default: null and strong.
template <class T> class PFrail {
public:
    PFrail() noexcept : m_object(nullptr), m_strong(true) {}
    PFrail(T* object, bool strong) : m_object(object), m_strong(strong)
    {
        if (m_object && m_strong) {
            detail::addRefTo(m_object);
        }
    }
    PFrail(const PFrail& other) : PFrail(other.m_object, other.m_strong) {}
    ~PFrail() { reset(); }

    // Copies both the pointer and the strong flag.
    PFrail& operator=(const PFrail& other)
    {
        if (other.m_object && other.m_strong) {
            detail::addRefTo(other.m_object);
        }
        reset();
        m_object = other.m_object;
        m_strong = other.m_strong;
        return *this;
    }

    // Releases only a strong pointer's object; the pointer ends null and
    // strong, as a default one.
    void reset() noexcept
    {
        T* object = m_object;
        bool wasStrong = m_strong;
        m_object = nullptr;
        m_strong = true;
        if (object && wasStrong) {
            detail::releaseFrom(object);
        }
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    bool isStrong() const noexcept { return m_strong; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    T* m_object;
    bool m_strong;
};

} // namespace orvo
