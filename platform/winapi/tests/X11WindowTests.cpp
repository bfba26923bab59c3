// Top-level windows on the X display: geometry, pixels, hints, shapes,
// opacity, exposure and popups.

#include "X11Tests.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <cstdlib>

namespace x11test {
namespace {

// Top-level windows are checked from both sides of the display. A test changes a window through
// the Win32 calls and reads the outcome from the server over its own connection, or it acts as
// another client or as a window manager there and reads the outcome from the Win32 side. The two
// connections are independent, so settle, waitFor or an explicit XSync has to come between a
// change and its check. Pixels are compared as the RGB bytes of serverPixels and surfacePixels.
// frameOf gives the outer size for a client size, since the X window covers the caption and
// borders too.
RECT frameOf(DWORD style, int width, int height)
{
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return r;
}

TEST_F(X11Test, WindowSitsWhereItsRecordSaysAndShowsItsSurface)
{
    HWND w = frame(100, 80, 400, 300, RGB(240, 200, 40));
    child(w, 10, 10, 200, 150, RGB(200, 30, 30));
    child(w, 220, 40, 150, 200, RGB(30, 60, 220));
    const ::Window xid = xidOf(w);
    ASSERT_NE(xid, 0u);
    // XGetImage needs a viewable window, so the pixel comparison further down has to wait for the
    // mapping.
    ASSERT_TRUE(waitFor([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(m_display, xid, &a) && a.map_state == IsViewable;
    }));
    settle();

    // From here on this local hides the fixture's frame method.
    const RECT frame = frameOf(WS_OVERLAPPEDWINDOW, 400, 300);
    ::Window rootReturn = 0, childReturn = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(m_display, xid, &rootReturn, &x, &y, &width, &height, &border, &depth));
    // XGetGeometry gives a position relative to the parent, which need not be the root, so x and y
    // are overwritten with the origin in root coordinates.
    XTranslateCoordinates(m_display, xid, rootReturn, 0, 0, &x, &y, &childReturn);
    RECT record{};
    GetWindowRect(w, &record);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(static_cast<LONG>(width), frame.right - frame.left);
    EXPECT_EQ(static_cast<LONG>(height), frame.bottom - frame.top);
    EXPECT_EQ(record.left, x);
    EXPECT_EQ(record.right - record.left, static_cast<LONG>(width));

    const auto server = serverPixels(xid);
    const auto surface = surfacePixels(w);
    ASSERT_EQ(server.size(), surface.size());
    EXPECT_TRUE(server == surface) << "the X window's pixels differ from the surface";
    EXPECT_FALSE(testsupport::grabXWindow(xid, "x11_window.png").empty());
}

TEST_F(X11Test, UpdateWindowPresentsAtOnce)
{
    HWND w = frame(100, 80, 200, 100, RGB(10, 200, 10));
    settle();
    // The pattern procedure fills with the colour held here. A changed colour makes the old and
    // new pictures differ, so a repaint that did not reach the server would be noticed.
    SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(200, 10, 10)));
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    // The drawing requests are on the backend's connection, so that one is synced; syncing
    // m_display would not ensure that the server has handled them.
    XSync(backend()->display, False); // no wait in between
    EXPECT_TRUE(serverPixels(xidOf(w)) == surfacePixels(w));
}

TEST_F(X11Test, HintsFollowTheRecord)
{
    HWND owner = frame(40, 40, 200, 100, RGB(255, 255, 255));
    HWND owned = CreateWindowExW(WS_EX_TOPMOST, kPatternClass, u"Grüße", WS_POPUP | WS_CAPTION, 60, 60, 120,
                                 80, owner, nullptr, nullptr, nullptr);
    // Created without the helper, which takes no owner, so it has to be listed here for TearDown
    // to destroy it.
    m_windows.push_back(owned);
    SendMessageW(owned, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
    EnableWindow(owner, FALSE); // a modal dialog's owner
    ShowWindow(owned, SW_SHOW);
    settle();
    const ::Window xid = xidOf(owned);
    ASSERT_NE(xid, 0u);

    // Reads a property of the owned window as a list of numbers, whatever its format. A property
    // that is missing or has another type gives an empty list, so the size checks below catch
    // both.
    auto property = [&](const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        // The length is counted in units of four bytes, so 8192 allows for 32 KB, enough for a 32
        // x 32 icon with its 1026 values.
        if (XGetWindowProperty(m_display, xid, XInternAtom(m_display, name, False), 0, 8192, False, type,
                               &actual, &format, &count, &after, &data) == Success &&
            data) {
            // For format 32 Xlib returns an array of long, even where a long has 64 bits, so the
            // data must not be read as 32-bit integers.
            if (format == 32)
                values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            else
                for (unsigned long i = 0; i < count; ++i)
                    values.push_back(data[i]);
            XFree(data);
        }
        return values;
    };
    const auto name = property("_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False));
    // The literal is split because a hex escape takes in every hex digit after it: "\x9F" directly
    // followed by e would be read as one escape.
    EXPECT_EQ(std::string(name.begin(), name.end()), "Gr\xC3\xBC\xC3\x9F"
                                                     "e");
    const auto motif = property("_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_EQ(motif.size(), 5u);
    // The first value holds the flags, where 2 says that the decorations field is valid. That
    // field is the third, and 0 in it asks the manager for no decorations.
    EXPECT_EQ(motif[0], 2);
    EXPECT_EQ(motif[2], 0);
    const auto pid = property("_NET_WM_PID", XA_CARDINAL);
    ASSERT_EQ(pid.size(), 1u);
    EXPECT_EQ(pid[0], static_cast<long>(getpid()));
    ::Window transient = 0;
    ASSERT_TRUE(XGetTransientForHint(m_display, xid, &transient));
    EXPECT_EQ(transient, xidOf(owner));
    const auto type = property("_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(static_cast<Atom>(type[0]), XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    const auto state = property("_NET_WM_STATE", XA_ATOM);
    // The property is an unordered list of atoms, so each is searched for. WS_EX_TOPMOST accounts
    // for the first, the disabled owner for the second.
    for (const char* expected : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL"})
        EXPECT_NE(
            std::find(state.begin(), state.end(), static_cast<long>(XInternAtom(m_display, expected, False))),
            state.end())
            << expected;
    const auto icon = property("_NET_WM_ICON", XA_CARDINAL);
    // An icon is stored as width, height and one value per pixel, here 2 + 1024. The check is for
    // at least that many, as further sizes may follow in the same property.
    ASSERT_GE(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32);
    EXPECT_EQ(icon[1], 32);
    EnableWindow(owner, TRUE);

    // The window is already shown, so this covers a title change on a live X window, not just the
    // hints set at its creation.
    SetWindowTextW(owned, u"Renamed");
    settle();
    const auto renamed = property("_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False));
    EXPECT_EQ(std::string(renamed.begin(), renamed.end()), "Renamed");
}

TEST_F(X11Test, ElliptRegionShapesTheXWindowAndClicksPassThroughItsCorners)
{
    // Another client's window below ours, to catch what passes through.
    const ::Window below =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 280, 280, 300, 300, 0, 0, 0xFF00FF);
    XSelectInput(m_display, below, ButtonPressMask);
    XMapWindow(m_display, below);
    XSync(m_display, False);

    HWND w = frame(300, 300, 200, 160, RGB(0, 128, 0), WS_POPUP);
    RECT rect{};
    GetWindowRect(w, &rect);
    // As in Win32, the region belongs to the window after this call, so the test does not delete
    // it.
    SetWindowRgn(w, CreateEllipticRgn(0, 0, rect.right - rect.left, rect.bottom - rect.top), TRUE);
    settle();
    const ::Window xid = xidOf(w);
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(m_display, xid, ShapeBounding, &count, &ordering);
    // An ellipse takes many rectangles to describe, while a window without a shape reports exactly
    // one, as checked at the end.
    EXPECT_GT(count, 1);
    XFree(rects);

    // The point (2, 2) is in the bounding box but outside the ellipse: it is 98 of 100 and 78 of
    // 80 from the centre, and 0.96 + 0.95 is more than 1. The other window reaches from 280 to 580
    // both ways, so it lies under this point.
    testsupport::clickAt(rect.left + 2, rect.top + 2);
    bool reached = false;
    EXPECT_TRUE(waitFor([&] {
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            // The condition runs many times and empties the queue each time, so a press once seen
            // has to be remembered.
            reached = reached || (e.type == ButtonPress && e.xbutton.window == below);
        }
        return reached;
    }));

    SetWindowRgn(w, nullptr, TRUE);
    settle();
    rects = XShapeGetRectangles(m_display, xid, ShapeBounding, &count, &ordering);
    EXPECT_EQ(count, 1);
    XFree(rects);
    XDestroyWindow(m_display, below);
}

TEST_F(X11Test, LayeredAlphaBecomesTheOpacityProperty)
{
    HWND w = frame(50, 50, 100, 100, RGB(10, 10, 10), WS_POPUP, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    settle();
    const Atom opacity = XInternAtom(m_display, "_NET_WM_WINDOW_OPACITY", False);
    // Returns -1 when the property is absent, which is the expected result for a fully opaque
    // window.
    auto read = [&]() -> long {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(m_display, xidOf(w), opacity, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (count == 1)
                value = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return value;
    };
    // The alpha byte is repeated over all four bytes: 128 is 0x80 and gives 0x80808080, about half
    // of the full 0xFFFFFFFF. The mask drops whatever the widening put in the upper half.
    EXPECT_EQ(static_cast<unsigned long>(read()) & 0xFFFFFFFFul, 0x80808080ul); // Xlib widens to long
    SetLayeredWindowAttributes(w, 0, 255, LWA_ALPHA);
    settle();
    EXPECT_EQ(read(), -1);
}

TEST_F(X11Test, ExposedAreaIsPresentedAgainWithoutPainting)
{
    HWND w = frame(200, 200, 300, 200, RGB(90, 160, 220));
    settle();
    ASSERT_TRUE(waitFor([&] { return serverPixels(xidOf(w)) == surfacePixels(w); }));
    // Attached after the first painting has been presented, so any WM_PAINT recorded comes from
    // the exposure.
    winapi::test::MessageSpy spy(w);

    const ::Window cover =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 220, 220, 150, 100, 0, 0, 0xFF00FF);
    XSetWindowAttributes override{};
    // Override-redirect keeps a window manager from moving or decorating the cover, so it lies
    // exactly over part of our window.
    override.override_redirect = True;
    XChangeWindowAttributes(m_display, cover, CWOverrideRedirect, &override);
    XMapRaised(m_display, cover);
    XSync(m_display, False);
    // Taking the cover away exposes the part from (220, 220) to (370, 320), which is inside our
    // window.
    XUnmapWindow(m_display, cover);
    XSync(m_display, False);

    EXPECT_TRUE(waitFor([&] { return serverPixels(xidOf(w)) == surfacePixels(w); }));
    // The surface still holds the picture, so the exposed part can be sent again without asking
    // the window to paint.
    EXPECT_TRUE(spy.recordsOf(WM_PAINT).empty());
    XDestroyWindow(m_display, cover);
}

TEST_F(X11Test, CloseFromTheWindowManagerIsSystemCommandClose)
{
    HWND w = frame(10, 10, 80, 60, RGB(1, 2, 3));
    settle();
    // The spy's records are read after the window is gone, so it has to be attached before the
    // request is sent.
    winapi::test::MessageSpy spy(w);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xidOf(w);
    close.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the backend.
    XSendEvent(m_display, xidOf(w), False, NoEventMask, &close);
    XSync(m_display, False);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(w); }));
    const auto commands = spy.recordsOf(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The low four bits of a WM_SYSCOMMAND parameter are reserved for the system and are masked
    // off before comparing.
    EXPECT_EQ(commands[0].wParam & 0xFFF0, SC_CLOSE);
}

// A window manager's part played by the test: its check window on the root
// and the events a manager sends.
class FakeWindowManager {
public:
    // Announces a manager by the root property _NET_SUPPORTING_WM_CHECK, which names a window of
    // the manager's. The sync makes it visible to other clients before the constructor returns.
    explicit FakeWindowManager(Display* display) : m_display(display)
    {
        m_check = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XChangeProperty(display, DefaultRootWindow(display), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&m_check), 1);
        XSync(display, False);
    }
    ~FakeWindowManager()
    {
        // The root outlives the test, so the property has to go, or later tests would find a
        // manager that is no longer there.
        XDeleteProperty(m_display, DefaultRootWindow(m_display), atom("_NET_SUPPORTING_WM_CHECK"));
        XDestroyWindow(m_display, m_check);
        XSync(m_display, False);
    }
    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    // The synthetic ConfigureNotify a manager sends after moving a window.
    void moved(::Window window, int x, int y, int width, int height)
    {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = window;
        e.xconfigure.window = window;
        // In a synthetic ConfigureNotify the position is in root coordinates, unlike a real one,
        // where it is relative to the parent.
        e.xconfigure.x = x;
        e.xconfigure.y = y;
        e.xconfigure.width = width;
        e.xconfigure.height = height;
        // The mask sends the event to clients that selected structure events on the window, just
        // as a real notification would go.
        XSendEvent(m_display, window, False, StructureNotifyMask, &e);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    ::Window m_check;
};

TEST_F(X11Test, WindowManagerMovesAndMaximisesRunOurPipeline)
{
    HWND w = frame(100, 100, 200, 150, RGB(100, 100, 100));
    settle();
    FakeWindowManager manager(m_display);
    winapi::test::MessageSpy spy(w);
    RECT before{};
    GetWindowRect(w, &before);
    // The width grows by 40 along with the move, so both the position and the size handling have
    // to run and WM_SIZE must appear.
    manager.moved(xidOf(w), 300, 200, before.right - before.left + 40, before.bottom - before.top);
    ASSERT_TRUE(waitFor([&] {
        RECT r{};
        GetWindowRect(w, &r);
        return r.left == 300 && r.top == 200;
    }));
    RECT after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
    EXPECT_FALSE(spy.recordsOf(WM_WINDOWPOSCHANGED).empty());
    EXPECT_FALSE(spy.recordsOf(WM_SIZE).empty());

    // The manager maximises: _NET_WM_STATE on our window says so.
    Atom states[] = {manager.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                     manager.atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
    // Nothing is resized by the test here; the state property alone has to make the backend
    // maximise the window.
    XChangeProperty(m_display, xidOf(w), manager.atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), 2);
    XSync(m_display, False);
    EXPECT_TRUE(waitFor([&] { return IsZoomed(w) != FALSE; }));
    const auto sizes = spy.recordsOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // The earlier move left a WM_SIZE in the records as well, so the last one is the one to check.
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
}

TEST_F(X11Test, PopupsAreOverrideRedirect)
{
    HWND popup = frame(10, 10, 80, 60, RGB(255, 255, 225), WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    HWND normal = frame(10, 100, 80, 60, RGB(255, 255, 225));
    settle();
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(m_display, xidOf(popup), &a));
    // Override-redirect leaves the popup out of a window manager's hands; the ordinary frame must
    // stay under its control.
    EXPECT_TRUE(a.override_redirect);
    ASSERT_TRUE(XGetWindowAttributes(m_display, xidOf(normal), &a));
    EXPECT_FALSE(a.override_redirect);
}

TEST_F(X11Test, HiddenAndDestroyedWindowsLeaveTheScreen)
{
    HWND w = frame(10, 10, 80, 60, RGB(1, 2, 3));
    settle();
    // Kept because the X window has to be queried after hiding. That the query succeeds shows that
    // hiding unmaps the window and does not destroy it.
    const ::Window xid = xidOf(w);
    ShowWindow(w, SW_HIDE);
    settle();
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(m_display, xid, &a));
    EXPECT_EQ(a.map_state, IsUnmapped);
    DestroyWindow(w);
    settle();
    EXPECT_EQ(xidOf(w), 0u);
}

TEST_F(X11Test, HeadlessSwitchKeepsTheBackendOff)
{
    // SetUp has already installed the backend, so it has to go before the switch can be tried.
    winapi::x11::uninstall();
    ::setenv("VELMORA_WINAPI_HEADLESS", "1", 1);
    // The variable is cleared straight afterwards, because it would make install fail in the SetUp
    // of later tests in this process.
    EXPECT_FALSE(winapi::x11::install());
    ::unsetenv("VELMORA_WINAPI_HEADLESS");
    // Windows still work with no backend: this one counts as visible although no X window stands
    // behind it.
    HWND w = frame(10, 10, 80, 60, RGB(1, 2, 3));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(backend(), nullptr);
}

} // namespace
} // namespace x11test
