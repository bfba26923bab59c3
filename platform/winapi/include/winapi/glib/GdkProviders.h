#pragma once
// Feeds the USER32 stand-in's monitors (EnumDisplayMonitors, the work area,
// GetSystemMetrics, GetDeviceCaps) and key state (GetKeyState) from GDK.

namespace winapi::glib {

// Installs the providers for the default GDK display; false (nothing changed)
// when no display is open. Call on the GUI thread after GDK or GTK is
// initialised. Queries on the GUI thread ask GDK live; other threads get the
// state of the last query or display change.
bool installGdkProviders();
// Back to the built-in monitor and "no key down"; on the GUI thread.
void removeGdkProviders();

} // namespace winapi::glib
