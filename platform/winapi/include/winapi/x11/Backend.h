#pragma once
// The X11 display backend of the window-system stand-in: one X window per
// top-level window and popup, on a private Xlib connection of the GUI thread
// (never the toolkit's), presenting the windows' surfaces and feeding the X
// input in. Without it the stand-in is headless.

namespace winapi::x11 {

// On the GUI thread (the one that owns the windows to show): opens the
// display of $DISPLAY and becomes the display backend; the windows that
// exist get X windows when shown. False, with one logged line, when the
// display cannot be opened (the stand-in stays headless). A second call
// answers true.
bool install();
// Back to headless: the X windows go, the connection closes.
void uninstall();
bool isInstalled();

} // namespace winapi::x11
