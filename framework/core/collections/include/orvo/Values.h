/*
 * Pairs one get/set interface per plain type with a single template implementation that holds the
 * value. The concrete classes only choose the type and interface and inherit the constructor.
 * Because a box is shared by reference, a setValue through one holder is seen by the others, and
 * nothing here locks.
 */
#pragma once

// Boxed values: small mutable objects that carry one plain value, shared by
// whoever holds them (value lists store them).

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

template <class T> class IValueBox : public virtual IBase {
public:
    virtual void setValue(T value) = 0;
    virtual T getValue() const = 0;
};

// Separate interface types keep the kinds apart, so a cast can tell an int box from an int64 or
// bool box.
class IInt : public virtual IValueBox<std::int32_t> {};
class IInt64 : public virtual IValueBox<std::int64_t> {};
class IFloat : public virtual IValueBox<float> {};
class IDouble : public virtual IValueBox<double> {};
class IBool : public virtual IValueBox<bool> {};

template <class T, class I> class TValueBox : public CObject, public virtual I {
public:
    explicit TValueBox(T value) : m_value(value) {}
    void setValue(T value) override { m_value = value; }
    T getValue() const override { return m_value; }

private:
    T m_value;
};

class CInt : public TValueBox<std::int32_t, IInt> {
public:
    using TValueBox::TValueBox;
};
class CInt64 : public TValueBox<std::int64_t, IInt64> {
public:
    using TValueBox::TValueBox;
};
class CFloat : public TValueBox<float, IFloat> {
public:
    using TValueBox::TValueBox;
};
class CDouble : public TValueBox<double, IDouble> {
public:
    using TValueBox::TValueBox;
};
class CBool : public TValueBox<bool, IBool> {
public:
    using TValueBox::TValueBox;
};

} // namespace orvo
