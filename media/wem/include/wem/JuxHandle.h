#pragma once

// Sole owner of one reference of a jux object, given back with jux_release.

#include "jux/jux.h"

#include <utility>

namespace wem {

template <class T> class JuxHandle {
public:
    JuxHandle() = default;
    // Takes over the reference the caller got.
    explicit JuxHandle(T* object) noexcept : m_object(object) {}
    JuxHandle(const JuxHandle&) = delete;
    JuxHandle& operator=(const JuxHandle&) = delete;
    JuxHandle(JuxHandle&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    JuxHandle& operator=(JuxHandle&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~JuxHandle() { jux_release(m_object); }

    T* get() const noexcept { return m_object; }
    operator T*() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    // Gives the reference up to the caller.
    [[nodiscard]] T* detach() noexcept { return std::exchange(m_object, nullptr); }
    void reset(T* object = nullptr) noexcept
    {
        jux_release(m_object);
        m_object = object;
    }

private:
    T* m_object = nullptr;
};

} // namespace wem
