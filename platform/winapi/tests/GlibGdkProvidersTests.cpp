/*
 * Compares what user32 and gdi32 calls answer, while the GDK providers are installed, with what
 * GDK reports and with input faked on the X display. The fixture installs the providers for each
 * test and removes them afterwards; without a usable display the tests skip. Key state and screen
 * width are also read on a second thread, which has to get the same answers as the test's own
 * thread.
 */
#include "winapi/gdi32.h"
#include "winapi/glib/GdkProviders.h"
#include "winapi/user32.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

// Last: Xlib defines macros such as Bool and None.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace winapi;

namespace {

class GdkDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        if (!gdk_init_check(nullptr, nullptr) || !gdk_display_get_default())
            GTEST_SKIP() << "the display cannot be opened";
        ASSERT_TRUE(glib::installGdkProviders());
    }
    // GoogleTest runs this after a skipped SetUp too, so the removal can come without an install
    // before it.
    void TearDown() override { glib::removeGdkProviders(); }
};

} // namespace

TEST_F(GdkDisplayTest, MonitorsComeFromGdk)
{
    GdkDisplay* display = gdk_display_get_default();
    const int count = gdk_display_get_n_monitors(display);
    std::vector<RECT> expected;
    for (int i = 0; i < count; ++i) {
        GdkRectangle g;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        // GDK gives an origin and a size, RECT holds exclusive edges: x 1920 with width 1280
        // becomes left 1920, right 3200.
        expected.push_back(RECT{g.x, g.y, g.x + g.width, g.y + g.height});
    }
    std::vector<RECT> got;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
            // FALSE would stop the enumeration after the first monitor.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&got));
    // The loop below pairs the monitors by index, so the enumeration has to keep GDK's order. A
    // size mismatch must end the test here, or the indexing could run past the end of expected.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].left, expected[i].left);
        EXPECT_EQ(got[i].right, expected[i].right);
        EXPECT_EQ(got[i].bottom, expected[i].bottom);
    }
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), count);

    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right - work.left, 0);
    HDC dc = GetDC(nullptr);
    GdkVisual* visual = gdk_screen_get_system_visual(gdk_display_get_default_screen(display));
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), gdk_visual_get_depth(visual));
    ReleaseDC(nullptr, dc);
}

TEST_F(GdkDisplayTest, NoKeyIsDownOnAnIdleDisplay)
{
    // The top bit of the returned SHORT means "down" and makes the value negative, so 0 or more
    // means the key is up. The low bit may be set without failing the check.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_F1, int('A'), VK_LBUTTON})
        EXPECT_GE(GetAsyncKeyState(vk), 0) << vk;
}

namespace {

// Presses and releases keys and buttons on the display through XTest.
class FakeInput {
public:
    FakeInput() : m_display(XOpenDisplay(nullptr)) {}
    ~FakeInput()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool usable() const
    {
        int event, error, major, minor;
        // XOpenDisplay returns null on failure, so the pointer is tested before Xlib gets it. The
        // four outputs are required by the call and ignored.
        return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }
    void key(KeySym keysym, bool down)
    {
        // XTest wants a keycode, so the keysym goes through the display's current keyboard
        // mapping.
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, 0);
        // XSync flushes the request and waits until the server has processed it. Without it the
        // event could still sit in Xlib's buffer when the test reads the key state.
        XSync(m_display, False);
    }
    void button(unsigned int number, bool down)
    {
        XTestFakeButtonEvent(m_display, number, down ? True : False, 0);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

} // namespace

TEST_F(GdkDisplayTest, KeysAndButtonsPressedOnTheDisplayAreDown)
{
    FakeInput input;
    if (!input.usable())
        GTEST_SKIP() << "no XTest on this display";
    struct Case {
        int virtualKey;
        KeySym keysym;
    };
    // Shift is pressed by its left key and Control by its right one, and each has to show up under
    // the virtual key that names no side.
    for (const Case& c : {Case{VK_SHIFT, XK_Shift_L}, Case{VK_CONTROL, XK_Control_R}, Case{int('A'), XK_a},
                          Case{VK_F5, XK_F5}, Case{VK_NEXT, XK_Next}}) {
        SCOPED_TRACE(c.virtualKey);
        input.key(c.keysym, true);
        EXPECT_LT(GetAsyncKeyState(c.virtualKey), 0);
        SHORT fromOtherThread = 0;
        // join() comes before the check, so the variable written by the other thread can be read
        // without a race.
        std::thread([&] { fromOtherThread = GetKeyState(c.virtualKey); }).join();
        EXPECT_LT(fromOtherThread, 0);
        // Releasing inside the loop keeps one case's key from being held during the next.
        input.key(c.keysym, false);
        EXPECT_GE(GetAsyncKeyState(c.virtualKey), 0);
    }
    input.button(1, true);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    input.button(1, false);
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(GdkDisplayTest, OtherThreadsSeeTheLastMonitors)
{
    const int here = GetSystemMetrics(SM_CXSCREEN);
    int there = 0;
    std::thread([&] { there = GetSystemMetrics(SM_CXSCREEN); }).join();
    EXPECT_EQ(there, here);
}
