// Pointer input from the display: clicks, double clicks, wheels, the extra
// buttons, the caption drag, the grab of a capture, cursors.

#include "X11Tests.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace x11test {
namespace {

// Pointer input is injected through the testsupport helpers and checked at both ends: the messages
// a MessageSpy records on a window, and what the server or the backend reports afterwards.
// screenOf turns client points into the screen points the helpers take. Input travels through the
// server and back, so a test injects, waits for the last message it expects and then reads the
// earlier ones. Where a child has to capture the mouse or choose its own cursor, the test puts a
// handler in the shared table.
POINT screenOf(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

bool has(const winapi::test::MessageSpy& spy, UINT message)
{
    return !spy.recordsOf(message).empty();
}

TEST_F(X11Test, ButtonsBecomeMouseMessagesAtClientPoints)
{
    HWND w = frame(100, 80, 400, 300, RGB(200, 200, 200));
    HWND plain = child(w, 10, 10, 180, 150, RGB(200, 30, 30));
    HWND clicks = child(w, 200, 10, 180, 150, RGB(30, 30, 200), kClicksClass);
    settle();
    // The spies are attached after settle, so messages from creating and showing the windows are
    // not among the records.
    winapi::test::MessageSpy plainSpy(plain);
    winapi::test::MessageSpy clickSpy(clicks);

    const POINT p = screenOf(plain, 50, 40);
    testsupport::clickAt(p.x, p.y);
    ASSERT_TRUE(waitFor([&] { return has(plainSpy, WM_LBUTTONUP); }));
    const auto down = plainSpy.recordsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    // The point (50, 40) went out through ClientToScreen, so getting it back shows that the
    // backend's way from display to client coordinates is the exact inverse.
    EXPECT_EQ(LOWORD(down[0].lParam), 50);
    EXPECT_EQ(HIWORD(down[0].lParam), 40);
    EXPECT_EQ(plainSpy.recordsOf(WM_LBUTTONUP).at(0).lParam, down[0].lParam);

    const POINT q = screenOf(clicks, 30, 30);
    testsupport::doubleClickAt(q.x, q.y);
    // This class has CS_DBLCLKS; for a window without that style the second press is another
    // WM_LBUTTONDOWN.
    EXPECT_TRUE(waitFor([&] { return has(clickSpy, WM_LBUTTONDBLCLK); }));

    // Focus and pointer are put on the same child, so the wheel message lands there whether it is
    // routed by focus or by position.
    SetFocus(plain);
    testsupport::pointerTo(p.x, p.y);
    testsupport::turnWheel(false); // button 4
    ASSERT_TRUE(waitFor([&] { return has(plainSpy, WM_MOUSEWHEEL); }));
    const auto wheel = plainSpy.recordsOf(WM_MOUSEWHEEL).at(0);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheel.wParam)), WHEEL_DELTA);
    // Wheel messages carry screen coordinates, unlike the button messages above, hence the
    // comparison with p and not with 50 and 40.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(wheel.lParam)), p.x);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheel.lParam)), p.y);

    for (unsigned button : {8u, 9u}) {
        testsupport::buttonDown(button);
        testsupport::buttonUp(button);
    }
    // Counting both releases ensures that both presses are recorded before they are read.
    ASSERT_TRUE(waitFor([&] { return plainSpy.recordsOf(WM_XBUTTONUP).size() == 2; }));
    const auto x = plainSpy.recordsOf(WM_XBUTTONDOWN);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(HIWORD(x[0].wParam), XBUTTON1);
    EXPECT_EQ(HIWORD(x[1].wParam), XBUTTON2);
}

TEST_F(X11Test, CaptionDragMovesTheXWindowWithoutAWindowManager)
{
    HWND w = frame(100, 100, 300, 200, RGB(220, 220, 220));
    settle();
    winapi::test::MessageSpy spy(w);
    RECT before{};
    GetWindowRect(w, &before);
    const int x = before.left + 100, y = before.top + 10; // on the caption
    // Makes sure the press will land on the caption; on a border or in the client area it would
    // not start a move.
    ASSERT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELONG(x, y)), HTCAPTION);
    testsupport::dragFromTo(x, y, x + 60, y + 30);
    ASSERT_TRUE(waitFor([&] { return has(spy, WM_EXITSIZEMOVE); }));
    EXPECT_TRUE(has(spy, WM_ENTERSIZEMOVE));
    RECT after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left - before.left, 60);
    EXPECT_EQ(after.top - before.top, 30);
    settle();
    int sx = 0, sy = 0;
    ::Window childReturn = 0;
    // The record has moved by now; this asks the server where the X window's own origin lies on
    // the root, so the two can be compared.
    XTranslateCoordinates(m_display, xidOf(w), DefaultRootWindow(m_display), 0, 0, &sx, &sy, &childReturn);
    EXPECT_EQ(sx, after.left);
    EXPECT_EQ(sy, after.top);
    EXPECT_EQ(backend()->grabbed, 0u) << "the move loop's grab ends with it";
}

TEST_F(X11Test, CapturingChildGetsMovesOutsideTheWindow)
{
    HWND w = frame(300, 200, 300, 200, RGB(220, 220, 220));
    HWND c = child(w, 20, 20, 100, 100, RGB(0, 90, 0));
    handlers()[c] = [](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_LBUTTONDOWN)
            SetCapture(window);
        else if (message == WM_LBUTTONUP)
            ReleaseCapture();
        // Returning false lets the message go on to the default procedure.
        return false;
    };
    settle();
    winapi::test::MessageSpy spy(c);
    RECT window{};
    GetWindowRect(w, &window);
    const POINT from = screenOf(c, 50, 50);
    const POINT origin = screenOf(c, 0, 0);
    // The frame's left edge is at 300, so the drag ends at 260, outside the window, where the
    // child gets moves only because it holds the capture.
    testsupport::dragFromTo(from.x, from.y, window.left - 40, from.y);
    ASSERT_TRUE(waitFor([&] { return has(spy, WM_LBUTTONUP); }));
    bool outside = false;
    // The client x is negative here: the child starts at least 20 pixels inside the frame, so 260
    // becomes -60 or less. The low word alone would read -60 as 65476, hence the cast to SHORT.
    for (const auto& r : spy.recordsOf(WM_MOUSEMOVE))
        outside = outside || static_cast<SHORT>(LOWORD(r.lParam)) == window.left - 40 - origin.x;
    EXPECT_TRUE(outside) << "no move at x = " << window.left - 40 - origin.x;
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(backend()->grabbed, 0u);
}

// The cursor the server shows, as width, height and pixels.
struct CursorPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const CursorPicture&) const = default;
};

// Reads the cursor back from the server, after a sync so that earlier requests on this connection
// have taken effect. Without an image the picture stays empty with width 0, which callers use as
// "not yet".
CursorPicture cursorNow(Display* display)
{
    CursorPicture picture;
    XSync(display, False);
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        picture.width = image->width;
        picture.height = image->height;
        picture.pixels.assign(image->pixels, image->pixels + image->width * image->height);
        XFree(image);
    }
    return picture;
}

TEST_F(X11Test, ClassCursorAndIconCursorsReachTheServer)
{
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(m_display, &event, &error));
    // The hand of the cursor font, on a window of the test's own.
    const ::Window probe =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 700, 500, 50, 50, 0, 0, 0);
    XDefineCursor(m_display, probe, XCreateFontCursor(m_display, XC_hand2));
    XMapWindow(m_display, probe);
    XSync(m_display, False);
    testsupport::pointerTo(720, 520);
    // The reference picture comes from the server itself, so the comparison does not depend on the
    // size of its hand cursor.
    CursorPicture hand;
    ASSERT_TRUE(waitFor([&] {
        hand = cursorNow(m_display);
        return hand.width > 0;
    }));

    HWND w = frame(100, 100, 300, 200, RGB(240, 240, 240));
    HWND c = child(w, 20, 20, 120, 120, RGB(0, 0, 0), kHandClass);
    settle();
    const POINT over = screenOf(c, 60, 60);
    testsupport::pointerTo(over.x, over.y);
    EXPECT_TRUE(waitFor([&] { return cursorNow(m_display) == hand; }));

    // An icon cursor: an opaque red 16 x 16 square in a transparent 32 x 32.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 32;
    // A negative height makes the rows run top-down, so pixel (x, y) is at y * 32 + x.
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = x < 16 && y < 16 ? 0xFFFF0000u : 0;
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    // FALSE makes this a cursor and not an icon, with its hot spot at (3, 4).
    ICONINFO icon{FALSE, 3, 4, mask, colour};
    HCURSOR cursor = CreateIconIndirect(&icon);
    ASSERT_NE(cursor, nullptr);
    handlers()[c] = [cursor](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_SETCURSOR)
            return false;
        SetCursor(cursor);
        result = TRUE;
        return true;
    };
    // WM_SETCURSOR follows mouse movement, so the pointer has to move, if only by one pixel,
    // before the new handler is asked.
    testsupport::pointerTo(over.x + 1, over.y);
    CursorPicture icon32;
    EXPECT_TRUE(waitFor([&] {
        icon32 = cursorNow(m_display);
        return icon32.width == 32;
    }));
    ASSERT_EQ(icon32.pixels.size(), 32u * 32u);
    // The pixels are unsigned longs holding 32 bits of ARGB, hence the masks. Index 0 is in the
    // red square; 31 * 32 + 31 = 1023 is the last, transparent pixel.
    EXPECT_EQ(icon32.pixels[0] & 0xFFFFFFFFul, 0xFFFF0000ul);
    EXPECT_EQ(icon32.pixels[31 * 32 + 31] & 0xFFFFFFFFul, 0ul);

    // The handler goes first and the pointer moves once more, so that the class cursor is back in
    // place before this one is destroyed.
    handlers().erase(c);
    testsupport::pointerTo(over.x, over.y + 1);
    settle();
    DestroyCursor(cursor);
    DeleteObject(colour);
    DeleteObject(mask);
    XDestroyWindow(m_display, probe);
}

} // namespace
} // namespace x11test
