// The graphics adapter: the library renders in software on every adapter.
#include "LastError.h"
#include "Objects.h"
#include "RenderThreads.h"

#include <atomic>
#include <new>

namespace vantel::plugin {
namespace {
// Atomic because setting and querying may happen on different threads at once; no other lock
// guards it.
std::atomic<std::int32_t> g_adapter{VANTEL_ADAPTER_HARDWARE};
}

} // namespace vantel::plugin

extern "C" VANTEL_API void Vantel_setGraphicsAdapter(int32_t adapter)
{
    vantel::plugin::g_adapter.store(adapter);
}

extern "C" VANTEL_API int32_t Vantel_checkGraphicsAdapter(void)
{
    return 1;
}

extern "C" VANTEL_API VantelText* Vantel_getGraphicsInfo(void)
{
    using namespace vantel::plugin;
    try {
        const std::int32_t adapter = g_adapter.load();
        // The setter stores any integer as given, so a value other than VANTEL_ADAPTER_SOFTWARE is
        // reported as hardware.
        return newText(std::string("software renderer, ") + std::to_string(renderThreadCount()) +
                       " threads, adapter setting " +
                       (adapter == VANTEL_ADAPTER_SOFTWARE ? "software" : "hardware"));
    } catch (const std::bad_alloc&) {
        // Building the text can run out of memory; the caller then gets null with the reason as
        // the last error.
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "Vantel_getGraphicsInfo");
        return nullptr;
    }
}
