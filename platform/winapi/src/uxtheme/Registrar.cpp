// Adds the "uxtheme.dll" built-in module. Compiled into every target that
// links the area, so no archive member selection drops it.

namespace winapi::detail {

void registerThemeModule(); // uxtheme/Theme.cpp

namespace {

[[maybe_unused]] const bool g_registered = (registerThemeModule(), true);

} // namespace
} // namespace winapi::detail
