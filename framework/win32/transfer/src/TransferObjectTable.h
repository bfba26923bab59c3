#pragma once

// The objects this process offers in the in-process clipboard format, by
// opaque 64-bit token. A token read back from a data object is only ever
// looked up here, so a forged or stale one finds nothing. Thread-safe.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo::win32::transfer {

// A new token (never 0) holding a reference to the object.
std::uint64_t addObject(IBase* object);
// Holds the object under an existing token instead of the old one.
void replaceObject(std::uint64_t token, IBase* object);
// Drops the token and its reference.
void removeObject(std::uint64_t token);
// The object, or null for an unknown token.
P<IBase> findObject(std::uint64_t token);

} // namespace orvo::win32::transfer
