/*
 * Keeps one window handle in an atomic, so one thread may set it while another reads it.
 */
#include "FocusWindow.h"

#include "vantel/vantel.h"

#include <atomic>

namespace vantel::plugin {
namespace {
std::atomic<std::uintptr_t> g_focusWindow{0};
}

std::uintptr_t focusWindow()
{
    return g_focusWindow.load();
}

} // namespace vantel::plugin

extern "C" VANTEL_API void Vantel_setFocusWindow(uintptr_t window)
{
    vantel::plugin::g_focusWindow.store(window);
}
