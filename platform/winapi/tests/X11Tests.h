#pragma once
// Shared helpers of the X11 backend's tests: the backend installed on the
// test's display, a connection of the test's own to look at what the server
// has, window classes whose procedures the tests set per window, and a wait
// that runs the GUI thread's loop until a condition holds.

#include "user32/WindowManager.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"
#include "winapi/x11/Backend.h"
#include "x11/X11Backend.h"

#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace x11test {

using namespace winapi;
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

inline std::map<HWND, Handler>& handlers()
{
    static std::map<HWND, Handler> table;
    return table;
}

// Paints its client area in the colour held in GWLP_USERDATA, with a
// black 10 x 10 square at (5, 5); the handler of the window comes first.
inline LRESULT patternProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto it = handlers().find(window); it != handlers().end() && it->second) {
        LRESULT result = 0;
        Handler handler = it->second;
        if (handler(window, message, wParam, lParam, result))
            return result;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH fill = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        FillRect(dc, &client, fill);
        DeleteObject(fill);
        const RECT square{5, 5, 15, 15};
        FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline constexpr const char16_t* kPatternClass = u"velmora.x11.Pattern";
inline constexpr const char16_t* kClicksClass = u"velmora.x11.Clicks";
inline constexpr const char16_t* kHandClass = u"velmora.x11.Hand";

inline void registerClasses()
{
    static const bool done = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = patternProcedure;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kPatternClass;
        RegisterClassW(&wc);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = kClicksClass;
        RegisterClassW(&wc);
        wc.style = 0;
        wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
        wc.lpszClassName = kHandClass;
        RegisterClassW(&wc);
        return true;
    }();
    (void)done;
}

class X11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerClasses();
        ASSERT_TRUE(winapi::x11::install());
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        ASSERT_TRUE(testsupport::xtestAvailable());
    }

    void TearDown() override
    {
        for (HWND w : m_windows)
            if (IsWindow(w))
                DestroyWindow(w);
        handlers().clear();
        winapi::test::pump();
        winapi::x11::uninstall();
        if (m_display)
            XCloseDisplay(m_display);
    }

    static std::shared_ptr<winapi::x11::detail::Backend> backend() { return winapi::x11::detail::current(); }

    // A top-level window of the pattern class with a client area of the
    // size, at (x, y), shown.
    HWND frame(int x, int y, int width, int height, COLORREF colour, DWORD style = WS_OVERLAPPEDWINDOW,
               DWORD exStyle = 0, const char16_t* className = kPatternClass)
    {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
        HWND w = CreateWindowExW(exStyle, className, u"X11 test", style, x, y, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        ShowWindow(w, SW_SHOW);
        m_windows.push_back(w);
        return w;
    }

    HWND child(HWND parent, int x, int y, int width, int height, COLORREF colour,
               const char16_t* className = kPatternClass)
    {
        HWND w = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                                 nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        InvalidateRect(w, nullptr, TRUE);
        return w;
    }

    ::Window xidOf(HWND window)
    {
        auto b = backend();
        auto* top = b ? b->find(window) : nullptr;
        return top ? top->xid : 0;
    }

    // Runs the GUI thread's loop (messages, painting, presentation, X events)
    // until `done` holds; false after `milliseconds`.
    bool waitFor(const std::function<bool()>& done, int milliseconds = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
        bool met = false;
        while (!(met = settle(done)) && std::chrono::steady_clock::now() < deadline) {
            MSG msg;
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0)
                break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        KillTimer(nullptr, timer);
        return met;
    }

    // Everything pending handled, presented and seen by the server.
    bool settle(const std::function<bool()>& done = [] { return false; })
    {
        winapi::test::pump();
        if (auto b = backend()) {
            // A lost connection is not spoken to again (Xlib's locks are
            // left as its error path left them).
            b->beforeWait();
            if (!b->lost)
                XSync(b->display, False);
            b->dispatchBatch();
            winapi::test::pump();
            b->beforeWait();
            if (!b->lost)
                XSync(b->display, False);
        }
        XSync(m_display, False);
        return done();
    }

    // The window's pixels on the server, as RGB bytes.
    std::vector<std::uint8_t> serverPixels(::Window xid)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(m_display, xid, &a);
        XImage* image = XGetImage(m_display, xid, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        std::vector<std::uint8_t> rgb;
        if (!image)
            return rgb;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                rgb.push_back(static_cast<std::uint8_t>(p >> 16));
                rgb.push_back(static_cast<std::uint8_t>(p >> 8));
                rgb.push_back(static_cast<std::uint8_t>(p));
            }
        XDestroyImage(image);
        return rgb;
    }

    // The top-level window's surface as RGB bytes.
    static std::vector<std::uint8_t> surfacePixels(HWND window)
    {
        std::shared_ptr<detail::Surface> surface;
        RECT part{};
        std::vector<std::uint8_t> rgb;
        if (!detail::windowSurfacePart(window, surface, part) || !surface)
            return rgb;
        for (int y = 0; y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x) {
                const std::uint32_t p = surface->row(y)[x];
                rgb.push_back(static_cast<std::uint8_t>(p >> 16));
                rgb.push_back(static_cast<std::uint8_t>(p >> 8));
                rgb.push_back(static_cast<std::uint8_t>(p));
            }
        return rgb;
    }

    winapi::test::Harness m_harness;
    Display* m_display = nullptr;
    std::vector<HWND> m_windows;
};

} // namespace x11test
