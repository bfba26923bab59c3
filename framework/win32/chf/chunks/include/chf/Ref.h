#pragma once

#include <utility>

namespace chf {

// Owns one reference of a chunk-library object (anything with addRef/release).
// adopt() takes over the creator's reference of count 1.
template <class T> class Ref {
public:
    Ref() = default;
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }
    Ref(const Ref& other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->addRef();
    }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    // Closing a chunk stream may write its length back and fail; the destructor
    // cannot report that. Call reset() where the failure matters.
    ~Ref()
    {
        try {
            reset();
        } catch (...) {
        }
    }

    // Drops the reference now; a failure of the object's release passes on.
    void reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace chf
