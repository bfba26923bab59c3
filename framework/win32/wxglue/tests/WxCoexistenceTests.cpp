// The stand-in's X windows and wx's GTK windows in one process: each keeps
// working while the other runs a modal loop.

#include "winapi/user32.h"

#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <glib.h>

#include <chrono>
#include <string>

// Xlib's macros (None, Bool, Status ...) clash with wx and GoogleTest: last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace winapi;

constexpr const char16_t* kTitle = u"velmora coexistence";

// State shared between the window procedure and the running test; SetUp resets it. onTimer
// captures a test's locals by reference, so each test has to kill its window timer before it
// returns.
struct Ours {
    COLORREF colour = RGB(200, 40, 40);
    int timerTicks = 0;
    std::function<void(UINT_PTR)> onTimer;
};
Ours ours;

LRESULT oursProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // BeginPaint marks the window as painted. Without it the area would stay invalid and
        // WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(ours.colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_TIMER:
        // Counted before the callback, so onTimer already sees its own tick in the number.
        ++ours.timerTicks;
        if (ours.onTimer)
            ours.onTimer(wParam);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A wx frame painting one colour, counting its paints.
class PaintedFrame : public wxFrame {
public:
    PaintedFrame() : wxFrame(nullptr, wxID_ANY, "wx frame", wxPoint(40, 60), wxSize(300, 200))
    {
        m_panel = new wxPanel(this);
        // Leaves the background to the paint handler, which fills the whole panel itself.
        m_panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        m_panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(m_panel);
            dc.SetBackground(*wxBLUE_BRUSH);
            dc.Clear();
            ++paints;
        });
    }
    int paints = 0;

private:
    wxPanel* m_panel;
};

// Our X window, found by its title as another client would.
::Window findByTitle(Display* display, ::Window under, const std::string& title)
{
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &rootReturn, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    // Looks only at direct children of the given window and stops at the first whose title matches
    // exactly; 0 means none was found.
    for (unsigned i = 0; i < count && !found; ++i) {
        XTextProperty name{};
        if (XGetWMName(display, children[i], &name) && name.value) {
            if (std::string(reinterpret_cast<char*>(name.value), name.nitems) == title)
                found = children[i];
            XFree(name.value);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Returns red, green and blue in the low 24 bits. A failed read gives 0, the same as black, which
// is none of the colours the tests paint.
unsigned long pixelAt(Display* display, ::Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// COLORREF has red in its lowest byte, the pixel value in its highest of three: RGB(200, 40, 40)
// is 0x2828C8 and becomes 0xC82828.
unsigned long rgbOf(COLORREF c)
{
    return static_cast<unsigned long>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

class Coexistence : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxTheApp)
            GTEST_SKIP() << "needs a display";
        // A connection of the test's own, so it sees the windows as another client does.
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        // The class stays registered for the whole process and a second registration would fail,
        // so a static does it once for all tests.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = oursProcedure;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = u"velmora.test.Coexistence";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        ours = Ours{};
        m_frame = new PaintedFrame;
        m_frame->Show();
        m_window = CreateWindowExW(0, u"velmora.test.Coexistence", kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   400, 60, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        UpdateWindow(m_window);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits until our window is on the display and the wx frame has painted at least once. The
        // iterations do not block, so the five-second limit is checked continually.
        while ((!m_xid || m_frame->paints == 0) && std::chrono::steady_clock::now() < until) {
            g_main_context_iteration(nullptr, FALSE);
            XSync(m_display, False);
            m_xid = findByTitle(m_display, DefaultRootWindow(m_display), "velmora coexistence");
        }
        ASSERT_NE(m_xid, 0u) << "our window is not on the display";
    }

    // Also runs after a skip or a failed assertion in SetUp, hence the null checks. Destroy only
    // schedules a frame's deletion; the iterations at the end give wx the chance to carry it out.
    void TearDown() override
    {
        if (m_window)
            DestroyWindow(m_window);
        if (m_frame)
            m_frame->Destroy();
        if (m_display)
            XCloseDisplay(m_display);
        for (int i = 0; i < 20 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    Display* m_display = nullptr;
    PaintedFrame* m_frame = nullptr;
    HWND m_window = nullptr;
    ::Window m_xid = 0;
};

TEST_F(Coexistence, WxKeepsRunningWhileOurModalLoopWaitsForAClick)
{
    int wxTicks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++wxTicks; });
    timer.Start(20);
    // -1 means that the cover has not been shown yet.
    int paintsUncovered = -1;
    // Spans x 20 to 380 and y 40 to 300. That hides the wx frame, placed from (40, 60) to (340,
    // 260), and leaves our window at x 400 free for the click.
    const ::Window cover =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 20, 40, 360, 260, 0, 0, 0xFFFFFF);
    XSetWindowAttributes override{};
    // Keeps the window manager from placing or decorating the cover; it has to be set before the
    // window is mapped.
    override.override_redirect = True;
    XChangeWindowAttributes(m_display, cover, CWOverrideRedirect, &override);
    // First tick: the wx frame is covered and uncovered; later ticks click
    // on our window once wx has painted again and its timer ran.
    ours.onTimer = [&](UINT_PTR) {
        if (paintsUncovered < 0) {
            XMapRaised(m_display, cover);
            XSync(m_display, False);
            XUnmapWindow(m_display, cover);
            XSync(m_display, False);
            // Taken inside the callback, before wx gets to handle the exposure, so any later paint
            // counts as the repaint.
            paintsUncovered = m_frame->paints;
        } else if (m_frame->paints > paintsUncovered && wxTicks >= 3) {
            RECT r{};
            GetWindowRect(m_window, &r);
            testsupport::clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
    };
    // Besides driving the steps above, the timer makes GetMessageW return every 50 ms or so; it
    // blocks otherwise and the deadline would not be checked.
    SetTimer(m_window, 1, 50, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool clicked = false;
    MSG msg;
    while (!clicked && std::chrono::steady_clock::now() < until && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        clicked = msg.message == WM_LBUTTONDOWN && msg.hwnd == m_window;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(m_window, 1);
    timer.Stop();
    XDestroyWindow(m_display, cover);
    EXPECT_TRUE(clicked);
    EXPECT_GE(wxTicks, 3);
    EXPECT_GT(m_frame->paints, paintsUncovered) << "the wx frame did not repaint once uncovered";
}

TEST_F(Coexistence, OurTimersAndPaintingGoOnInsideAWxModalDialog)
{
    wxDialog dialog(nullptr, wxID_ANY, "modal", wxPoint(100, 300), wxSize(200, 100));
    wxTimer closer;
    bool current = false;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ours.timerTicks < 5)
            return;
        XSync(m_display, False);
        // The point (150, 100) lies in the middle of the 300 by 200 window, away from its edges.
        current = pixelAt(m_display, m_xid, 150, 100) == rgbOf(ours.colour);
        // Past 100 ticks, about three seconds, the dialog closes even without a match, so a
        // failure ends the test instead of leaving it in ShowModal.
        if (current || ours.timerTicks > 100)
            dialog.EndModal(wxID_OK);
    });
    // Every tick repaints our window in another colour.
    ours.onTimer = [&](UINT_PTR) {
        // Odd ticks give green and even ones purple, so a match shows that a recent paint reached
        // the display and not just the first one.
        ours.colour = ours.timerTicks % 2 ? RGB(40, 160, 40) : RGB(160, 40, 160);
        // No erase is asked for, as WM_PAINT fills the whole client area.
        InvalidateRect(m_window, nullptr, FALSE);
    };
    SetTimer(m_window, 2, 30, nullptr);
    closer.Start(100);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    closer.Stop();
    KillTimer(m_window, 2);
    EXPECT_GE(ours.timerTicks, 5);
    EXPECT_TRUE(current) << "our window's pixels lag behind its painting";
    // Lets the closing of the dialog be processed before the screen is captured.
    for (int i = 0; i < 20 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    XSync(m_display, False);
    EXPECT_FALSE(testsupport::grabXWindow(DefaultRootWindow(m_display), "x11_with_wx.png").empty());
}

} // namespace
