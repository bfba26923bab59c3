#pragma once

// A user's hand on the display through XTest, on a connection of its own:
// pointer moves, presses, releases, drags, wheel steps, keys by keysym and
// typed text. Each call ends with a settle step (the server has handled
// what was sent), so the events are on their way to the clients once it
// returns. Any program linking velmora_xtest_input (velmora_wx_test_main
// does); grabXWindow saves an X window's pixels as a PNG.

#include <string>
#include <string_view>

namespace testsupport {

// Whether the display is open and offers XTest.
bool xtestAvailable();

// X buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel, 6 and 7 the
// horizontal wheel, 8 and 9 the extra buttons.
void pointerTo(int x, int y);
void buttonDown(unsigned int button);
void buttonUp(unsigned int button);
void clickAt(int x, int y, unsigned int button = 1);
void doubleClickAt(int x, int y, unsigned int button = 1);
// A press at (x0, y0), `steps` moves to (x1, y1), a release there.
void dragFromTo(int x0, int y0, int x1, int y1, int steps = 6, unsigned int button = 1);
// One notch towards the user (button 5) or away from the user (button 4)
// where the pointer is; false when the display has no XTest.
bool turnWheel(bool towardsUser);

// Keys by keysym (XK_Return, XK_Shift_L, ...).
void keysymDown(unsigned long keysym);
void keysymUp(unsigned long keysym);
void pressKeysym(unsigned long keysym);
// ASCII text as typed on the display's keymap, Shift where a character needs it.
void typeAscii(std::string_view text);

// The pixels of an X window (XGetImage) as <the build's screenshots
// folder>/<name>; the path, or empty when it cannot be grabbed or written.
std::string grabXWindow(unsigned long window, const std::string& name);
// The whole screen (the root window), popups and menus included.
std::string grabScreen(const std::string& name);

} // namespace testsupport
