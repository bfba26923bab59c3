/*
 * Keeps the process-wide default limits in two separate atomics, so a reader may briefly see one
 * new value beside one old.
 */
#include "orvo/net/Timeouts.h"

#include <algorithm>
#include <atomic>

namespace orvo::net {

namespace {

// The starting values come from the initializers in STimeouts, so a change there also changes
// these defaults.
std::atomic<std::int32_t> defaultConnectMillis{STimeouts{}.connectMillis};
std::atomic<std::int32_t> defaultTransferMillis{STimeouts{}.transferMillis};

} // namespace

void setDefaultTimeouts(std::int32_t connectMillis, std::int32_t transferMillis)
{
    defaultConnectMillis.store(std::max(connectMillis, 0), std::memory_order_relaxed);
    defaultTransferMillis.store(std::max(transferMillis, 0), std::memory_order_relaxed);
}

STimeouts getDefaultTimeouts()
{
    return STimeouts{defaultConnectMillis.load(std::memory_order_relaxed),
                     defaultTransferMillis.load(std::memory_order_relaxed)};
}

} // namespace orvo::net
