#pragma once

// Reads this process's memory without faulting on an unmapped or protected
// address; async-signal-safe.

#include <cstddef>
#include <cstdint>

namespace crashhandler {

// Prepares the fallback (a pipe) for kernels without process_vm_readv; call
// outside signal context. Calling it again does nothing.
void initMemoryProbe();
// Copies the bytes at the address; false when any of them cannot be read.
bool readMemory(std::uintptr_t address, void* target, std::size_t count);

} // namespace crashhandler
