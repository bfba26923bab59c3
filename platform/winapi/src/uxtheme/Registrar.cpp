// Adds the "uxtheme.dll" built-in module. Every target that links the area
// asks the linker for the anchor below, which keeps this member in.

namespace winapi::detail {

void registerThemeModule(); // uxtheme/Theme.cpp

namespace {

[[maybe_unused]] const bool g_registered = (registerThemeModule(), true);

} // namespace
} // namespace winapi::detail

extern "C" void velmora_winapi_uxtheme_registrar() {}
