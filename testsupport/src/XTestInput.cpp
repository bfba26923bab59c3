#include "testsupport/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testsupport {

bool turnWheel(bool towardsUser)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    const bool usable = XTestQueryExtension(display, &event, &error, &major, &minor);
    if (usable) {
        const unsigned int button = towardsUser ? 5 : 4;
        XTestFakeButtonEvent(display, button, True, 0);
        XTestFakeButtonEvent(display, button, False, 0);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return usable;
}

} // namespace testsupport
