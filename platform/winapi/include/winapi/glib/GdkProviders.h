#pragma once
// Feeds the USER32 stand-in's monitors (EnumDisplayMonitors, the work area,
// GetSystemMetrics, GetDeviceCaps) and key state (GetKeyState) from GDK, and
// puts its windows on GDK's display.

namespace winapi::glib {

// Installs the providers for the default GDK display; false (nothing changed)
// when no display is open. Call on the GUI thread after GDK or GTK is
// initialised. Queries on the GUI thread ask GDK live; other threads get the
// state of the last query or display change.
bool installGdkProviders();
// Back to the built-in monitor and "no key down"; on the GUI thread.
void removeGdkProviders();

// Shows our top-level windows on the toolkit's display: installs the X11
// backend (winapi/x11/Backend.h) when GDK runs on X11 and
// VELMORA_WINAPI_HEADLESS is not 1; under another windowing system the
// windows stay off-screen, which is logged once. Call on the GUI thread
// before installGdkProviders, whose monitors then win over the X screen's.
bool installDisplayBackend();
void removeDisplayBackend();

} // namespace winapi::glib
