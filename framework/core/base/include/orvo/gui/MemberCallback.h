#pragma once

// A bound member function: what threads run and what timers, key triggers
// and idle callbacks keep in their lists.

#include "orvo/Object.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace orvo::gui {

// A member function of some class with the given arguments, its class erased.
// The result of the function is ignored.
template <class... Args> class TMemberFunction {
public:
    TMemberFunction() = default;

    template <class T, class R> static TMemberFunction bind(R (T::*function)(Args...))
    {
        return make<T>(function);
    }
    template <class T, class R> static TMemberFunction bind(R (T::*function)(Args...) const)
    {
        return make<T>(function);
    }

    explicit operator bool() const noexcept { return m_call != nullptr; }

    // Calls the function on the object, which must be of the bound class.
    void call(void* object, Args... args) const { m_call(m_storage, object, args...); }

private:
    struct Probe {
        void function();
    };
    using Call = void (*)(const unsigned char* storage, void* object, Args... args);

    template <class T, class F> static TMemberFunction make(F function)
    {
        static_assert(sizeof(F) <= sizeof(void(Probe::*)()), "member function pointer too large");
        TMemberFunction bound;
        std::memcpy(bound.m_storage, &function, sizeof(F));
        bound.m_call = [](const unsigned char* storage, void* object, Args... args) {
            F f;
            std::memcpy(&f, storage, sizeof(F));
            (static_cast<T*>(object)->*f)(args...);
        };
        return bound;
    }

    Call m_call = nullptr;
    alignas(void (Probe::*)()) unsigned char m_storage[sizeof(void(Probe::*)())] = {};
};

// The record of four fields: the keeper (the target's IBase part, may be
// null), whether the record holds a reference to the keeper, the member
// function and the object it is called on. A record that holds a reference
// keeps it for its own life: every copy adds one and every destruction
// releases one, so an owner that copies the record keeps the keeper alive
// until it is done with it.
template <class... Args> class TMemberCallback {
public:
    TMemberCallback() = default;
    TMemberCallback(IBase* keeper, bool holdsReference, TMemberFunction<Args...> function, void* object)
        : m_keeper(keeper), m_holdsReference(holdsReference), m_function(function), m_object(object)
    {
        retain();
    }
    TMemberCallback(const TMemberCallback& other)
        : m_keeper(other.m_keeper), m_holdsReference(other.m_holdsReference), m_function(other.m_function),
          m_object(other.m_object)
    {
        retain();
    }
    TMemberCallback& operator=(const TMemberCallback& other)
    {
        if (this != &other) {
            TMemberCallback copy(other);
            swap(copy);
        }
        return *this;
    }
    ~TMemberCallback() { clear(); }

    // Back to the empty record, releasing the keeper when it was held.
    void clear() noexcept
    {
        IBase* keeper = m_keeper;
        bool held = m_holdsReference;
        m_keeper = nullptr;
        m_holdsReference = false;
        m_function = {};
        m_object = nullptr;
        if (keeper && held) {
            keeper->release();
        }
    }

    IBase* getKeeper() const noexcept { return m_keeper; }
    bool holdsReference() const noexcept { return m_holdsReference; }
    void* getObject() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr && static_cast<bool>(m_function); }

    // Calls the member function; the record must not be empty.
    void operator()(Args... args) const { m_function.call(m_object, args...); }

private:
    void retain()
    {
        if (m_keeper && m_holdsReference) {
            m_keeper->addRef();
        }
    }
    void swap(TMemberCallback& other) noexcept
    {
        std::swap(m_keeper, other.m_keeper);
        std::swap(m_holdsReference, other.m_holdsReference);
        std::swap(m_function, other.m_function);
        std::swap(m_object, other.m_object);
    }

    IBase* m_keeper = nullptr;
    bool m_holdsReference = false;
    TMemberFunction<Args...> m_function;
    void* m_object = nullptr;
};

// The callback of threads and idle callbacks: no arguments.
using MemberCallback = TMemberCallback<>;

namespace detail {
template <class T> IBase* keeperOf(T* target)
{
    if constexpr (std::is_convertible_v<T*, IBase*>) {
        return target;
    } else {
        return nullptr;
    }
}
} // namespace detail

// Fills the record with the target's IBase part as keeper (none when the
// class is no framework object), the flag, the member function and the
// target; with a keeper and the flag set the record adds a reference to it.
// Returns the record.
template <class T, class U, class R, class... Args>
TMemberCallback<Args...>& bindMemberCallback(TMemberCallback<Args...>& callback, T* target,
                                             R (U::*function)(Args...), bool holdReference)
{
    R (T::*member)(Args...) = function;
    callback = TMemberCallback<Args...>(detail::keeperOf(target), holdReference,
                                        TMemberFunction<Args...>::template bind<T, R>(member), target);
    return callback;
}

template <class T, class U, class R, class... Args>
TMemberCallback<Args...>& bindMemberCallback(TMemberCallback<Args...>& callback, T* target,
                                             R (U::*function)(Args...) const, bool holdReference)
{
    R (T::*member)(Args...) const = function;
    callback = TMemberCallback<Args...>(detail::keeperOf(target), holdReference,
                                        TMemberFunction<Args...>::template bind<T, R>(member), target);
    return callback;
}

} // namespace orvo::gui
