// Hands the common-control classes to the window manager, which registers
// them with its own classes on first use. Compiled into every target that
// links the area, so no archive member selection drops it; it includes
// nothing, as those targets do not see the area's private headers.

namespace winapi::detail {

void addClassRegistrar(void (*registrar)()); // user32/WindowManager.h
void registerCommonControlClasses();         // comctl32/Common.cpp

namespace {

[[maybe_unused]] const bool g_registered = (addClassRegistrar(registerCommonControlClasses), true);

} // namespace
} // namespace winapi::detail
