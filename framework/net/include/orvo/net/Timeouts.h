#pragma once

// Time limits of the blocking socket operations. A connection starts with the
// process-wide defaults and may be given its own; 0 means no limit. When a
// limit runs out the operation throws the socket error 10060 ("The connection
// timed out (code=10060).") and the connection stays usable.

#include <cstdint>

namespace orvo::net {

struct STimeouts {
    // How long a wait for the connection to be made may take.
    std::int32_t connectMillis = 10000;
    // How long a blocking read or write may wait for the next bytes to move.
    std::int32_t transferMillis = 30000;
};

// The defaults for connections made from now on (10 s and 30 s at first);
// negative values count as 0. Any thread.
void setDefaultTimeouts(std::int32_t connectMillis, std::int32_t transferMillis);
STimeouts getDefaultTimeouts();

} // namespace orvo::net
