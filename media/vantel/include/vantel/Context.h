#pragma once

// A context and a message of the disc-authoring plug-in, seen from C++.
// Both stay usable from any thread.

#include "orvo/Object.h"

#include <cstdint>
#include <string>

struct VantelContext;
struct VantelMessage;

namespace vantel {

// Named entries (name, UTF-8 value text) and one flag that extractors made
// with the context read.
class IContext : public virtual orvo::IBase {
public:
    // Replaces the name's value; false when the plug-in refused it.
    virtual bool setValue(const char* name, const char* value) = 0;
    // Empty when the name has no value.
    virtual std::string getValue(const char* name) const = 0;
    virtual std::int32_t getValueCount() const = 0;
    virtual void setFlag(bool flag) = 0;
    virtual bool getFlag() const = 0;
    // The value it was made with.
    virtual std::int32_t getKind() const = 0;
    // The plug-in's object, for the plug-in's functions; stays this object's.
    virtual VantelContext* getHandle() const = 0;
};

// A message posted to running extractors; a newer one has a higher
// generation.
class IMessage : public virtual orvo::IBase {
public:
    virtual std::int32_t getKind() const = 0;
    virtual std::uint64_t getGeneration() const = 0;
    virtual VantelMessage* getHandle() const = 0;
};

} // namespace vantel
