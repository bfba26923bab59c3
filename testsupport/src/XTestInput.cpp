/*
 * Sends pointer, button and key events through the X server's XTest extension and saves the pixels
 * of X windows as PNG. Everything goes over one connection of its own, apart from the toolkit's;
 * without a display or XTest it is null, and the calls then do nothing or report failure. Clicks,
 * drags and wheel steps are built from pointerTo, buttonDown and buttonUp. The server has handled
 * each event on return, but the program under test must still run its event loop to react.
 */
#include "testsupport/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#ifndef VELMORA_TEST_OUTPUT_DIR
#define VELMORA_TEST_OUTPUT_DIR "screenshots"
#endif

namespace testsupport {
namespace {

// One connection for the program's life, opened on first use.
Display* connection()
{
    // Opened once; a failure is remembered too, so a display that appears later is not picked up.
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        return d;
    }();
    return display;
}

void settle(Display* d)
{
    // XSync sends what is buffered and waits until the server has processed it; False keeps events
    // already queued on this connection.
    XSync(d, False);
}

void fakeButton(unsigned int button, bool down)
{
    if (Display* d = connection()) {
        XTestFakeButtonEvent(d, button, down ? True : False, CurrentTime);
        settle(d);
    }
}

// The keycode of a keysym and whether it sits at the shifted level.
bool keycodeOf(Display* d, unsigned long keysym, unsigned int& keycode, bool& shifted)
{
    const ::KeyCode code = XKeysymToKeycode(d, keysym);
    if (!code)
        return false;
    keycode = code;
    // Compares the key's plain and Shift levels in the first layout group. On a US keymap 'a' and
    // 'A' share a key: 'A' is found only at the Shift level and gives true, 'a' gives false.
    shifted = XkbKeycodeToKeysym(d, code, 0, 0) != keysym && XkbKeycodeToKeysym(d, code, 0, 1) == keysym;
    return true;
}

// The Shift level is ignored here: a caller that wants the shifted character holds XK_Shift_L down
// itself.
void fakeKey(unsigned long keysym, bool down)
{
    Display* d = connection();
    unsigned int code = 0;
    bool shifted = false;
    if (!d || !keycodeOf(d, keysym, code, shifted))
        return;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    settle(d);
}

} // namespace

bool xtestAvailable()
{
    return connection() != nullptr;
}

void pointerTo(int x, int y)
{
    if (Display* d = connection()) {
        // Screen -1 means the screen the pointer is on.
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        settle(d);
    }
}

void buttonDown(unsigned int button)
{
    fakeButton(button, true);
}

void buttonUp(unsigned int button)
{
    fakeButton(button, false);
}

void clickAt(int x, int y, unsigned int button)
{
    pointerTo(x, y);
    buttonDown(button);
    buttonUp(button);
}

void doubleClickAt(int x, int y, unsigned int button)
{
    clickAt(x, y, button);
    // The second click follows without a move, so both land on the same spot in quick succession.
    buttonDown(button);
    buttonUp(button);
}

void dragFromTo(int x0, int y0, int x1, int y1, int steps, unsigned int button)
{
    pointerTo(x0, y0);
    buttonDown(button);
    // Multiplying before dividing spreads the rounding and makes the last step land exactly on the
    // end: from 10 to 40 in 6 steps gives 15, 20, 25, 30, 35, 40. With `steps` at 0 the button is
    // released where it was pressed.
    for (int i = 1; i <= steps; ++i)
        pointerTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    buttonUp(button);
}

bool turnWheel(bool towardsUser)
{
    if (!connection())
        return false;
    // X reports a wheel notch as a press and release of a button.
    const unsigned int button = towardsUser ? 5 : 4;
    buttonDown(button);
    buttonUp(button);
    return true;
}

void keysymDown(unsigned long keysym)
{
    fakeKey(keysym, true);
}

void keysymUp(unsigned long keysym)
{
    fakeKey(keysym, false);
}

void pressKeysym(unsigned long keysym)
{
    keysymDown(keysym);
    keysymUp(keysym);
}

void typeAscii(std::string_view text)
{
    Display* d = connection();
    if (!d)
        return;
    const ::KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (const char c : text) {
        // Latin-1 keysyms equal their characters; a few control characters have keys of their own.
        unsigned long keysym = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r')
            keysym = XK_Return;
        else if (c == '\t')
            keysym = XK_Tab;
        unsigned int code = 0;
        bool shifted = false;
        // A character with no key on the current keymap is skipped, and typing goes on with the
        // next.
        if (!keycodeOf(d, keysym, code, shifted))
            continue;
        // Shift goes down and up around each character that needs it, so it never carries over to
        // the next.
        if (shifted)
            XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(d, shift, False, CurrentTime);
        settle(d);
    }
}

std::string grabXWindow(unsigned long window, const std::string& name)
{
    Display* d = connection();
    if (!d)
        return {};
    XWindowAttributes attributes{};
    // XGetImage on a window that is not viewable raises an X error, and Xlib's default handler for
    // it ends the program, hence the check first.
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::error_code ignored;
    std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR, ignored);
    const std::string path = std::string(VELMORA_TEST_OUTPUT_DIR) + "/" + name;
    // Packed RGB, three bytes a pixel without row padding: at width 100, pixel (2, 1) starts at (1
    // * 100 + 2) * 3 = 306.
    std::vector<unsigned char> rows(static_cast<std::size_t>(image->width) * 3 * image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rows[(static_cast<std::size_t>(y) * image->width + x) * 3];
            // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x336699
            // becomes 0x33, 0x66, 0x99.
            out[0] = static_cast<unsigned char>((pixel >> 16) & 0xFF);
            out[1] = static_cast<unsigned char>((pixel >> 8) & 0xFF);
            out[2] = static_cast<unsigned char>(pixel & 0xFF);
        }
    // Copied out because XDestroyImage frees the structure that holds them.
    const int width = image->width;
    const int height = image->height;
    XDestroyImage(image);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    // The stride, width * 3, must match the packing of `rows`; a result of 0 means that the file
    // was not written.
    if (!png_image_write_to_file(&png, path.c_str(), 0, rows.data(), width * 3, nullptr))
        return {};
    return path;
}

std::string grabScreen(const std::string& name)
{
    Display* d = connection();
    return d ? grabXWindow(DefaultRootWindow(d), name) : std::string();
}

} // namespace testsupport
