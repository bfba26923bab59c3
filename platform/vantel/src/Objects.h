#pragma once
// Internal: reference counting for the objects the library hands out.

#include "vantel/vantel.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vantel::plugin {

// `Derived` is a `Base` (a C object struct) with a count that starts at the
// one reference of the caller who receives it.
template <class Derived, class Base> class RefCounted : public Base {
public:
    static std::uint32_t addRef(Base* self) { return ++static_cast<Derived*>(self)->m_references; }
    static std::uint32_t release(Base* self)
    {
        auto* object = static_cast<Derived*>(self);
        const std::uint32_t left = --object->m_references;
        if (left == 0)
            delete object;
        return left;
    }

protected:
    explicit RefCounted(const decltype(Base::functions) functions) { this->functions = functions; }
    ~RefCounted() = default;

private:
    std::atomic<std::uint32_t> m_references{1};
};

// A text object over a copy of `text`; throws std::bad_alloc.
VantelText* newText(std::string text);

// `text` with the five XML special characters escaped.
std::string escapeXml(const std::string& text);

} // namespace vantel::plugin
