#pragma once

// What a window shows on the screen, for GUI tests that look at pixels or
// keep screenshots (link velmora_wx_test_main).

#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

namespace testsupport {

// The window's client area as it is on the display, after the toolkit has
// drawn what is pending.
wxImage grabWindow(wxWindow* window);

// The build's test-output folder for screenshots (made when missing).
wxString testOutputFolder();

// Saves the grab as <test-output folder>/<name> (PNG); returns the path, or
// an empty text when the file could not be written.
wxString saveWindowGrab(wxWindow* window, const wxString& name);

} // namespace testsupport
