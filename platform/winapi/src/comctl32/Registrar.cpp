// Hands the common-control classes to the window manager, which registers
// them with its own classes on first use. Every target that links the area
// asks the linker for the anchor below, which keeps this member in.

namespace winapi::detail {

void addClassRegistrar(void (*registrar)()); // user32/WindowManager.h
void registerCommonControlClasses();         // comctl32/Common.cpp

namespace {

[[maybe_unused]] const bool g_registered = (addClassRegistrar(registerCommonControlClasses), true);

} // namespace
} // namespace winapi::detail

extern "C" void velmora_winapi_comctl32_registrar() {}
