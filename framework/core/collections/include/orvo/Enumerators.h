#pragma once

// The enumerator contract of every container and registry of the framework.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

class IConstEnum : public virtual IBase {
public:
    virtual bool hasNext() = 0;
    // Entries of the whole enumeration (not the ones left); -1 when the
    // enumerator cannot tell.
    virtual std::int32_t getCount() = 0;
    // The next object with a reference; throws CEndOfEnumError at the end,
    // leaving the position unchanged.
    virtual PC<IBase> next() = 0;
    // Back to the first entry.
    virtual void reset() = 0;
};

class IEnum : public virtual IConstEnum {
public:
    // As next, as a mutable reference.
    virtual P<IBase> nextMutable() = 0;
};

} // namespace orvo
