#pragma once

// The largest single operator new request while a probe lives. The test
// program that links AllocationProbe.cpp replaces the global operator new.

#include <cstddef>

namespace orvo::test {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t largest() const;
};

} // namespace orvo::test
