#include "RenderThreads.h"

#include <sched.h>

namespace vantel::plugin {

std::int32_t renderThreadCount()
{
    // The cores this process may run on (taskset), else all of them.
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = int(std::thread::hardware_concurrency());
    return cores <= 0 ? 1 : static_cast<std::int32_t>(cores > 16 ? 16 : cores);
}

} // namespace vantel::plugin
