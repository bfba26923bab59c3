/*
 * Replaces the global operator new and delete with versions on malloc and free, and records the
 * largest request while a probe has tracking on; probes share this state, so their lifetimes must
 * not overlap.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> tracking{false};
std::atomic<std::size_t> largestRequest{0};

} // namespace

void* operator new(std::size_t size)
{
    if (tracking.load(std::memory_order_relaxed)) {
        std::size_t seen = largestRequest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once this size is stored or a larger
        // one is found.
        while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace orvo::test {

AllocationProbe::AllocationProbe()
{
    largestRequest = 0;
    tracking = true;
}

AllocationProbe::~AllocationProbe()
{
    tracking = false;
}

std::size_t AllocationProbe::largest() const
{
    return largestRequest.load();
}

} // namespace orvo::test
