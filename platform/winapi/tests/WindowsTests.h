#pragma once
// Shared helpers of the window-manager tests: a harness session on a
// 1024 x 768 screen, window classes whose procedures can be told what to
// answer, and small makers of windows.

#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace winapi {

// For the assertions (found by argument lookup).
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

} // namespace winapi

namespace windowstest {

using namespace winapi;

// A procedure per window: the handler decides first; it returns true with
// `result` set to answer the message itself, false to pass it on.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

inline std::map<HWND, Handler>& handlers()
{
    static std::map<HWND, Handler> table;
    return table;
}

// Handlers for windows still being created (before the handle is known).
inline Handler& nextHandler()
{
    static Handler handler;
    return handler;
}

inline LRESULT handlingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& table = handlers();
    auto it = table.find(window);
    if (it == table.end() && nextHandler()) {
        table[window] = nextHandler();
        it = table.find(window);
    }
    if (it != table.end() && it->second) {
        LRESULT result = 0;
        Handler handler = it->second; // the handler may replace itself
        if (handler(window, message, wParam, lParam, result))
            return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline constexpr const char16_t* kFrameClass = u"velmora.test.Frame";
inline constexpr const char16_t* kClickClass = u"velmora.test.DoubleClicks";

inline void registerTestClasses()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    wc.lpszClassName = kFrameClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kClickClass;
    RegisterClassW(&wc);
}

// The screen of the tests and a harness session; windows made through it
// are destroyed at the end.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        test::setScreen(1024, 768, RECT{0, 0, 1024, 738});
        test::pump();
    }
    void TearDown() override
    {
        // Handlers may hold the test body's locals, gone by now.
        handlers().clear();
        nextHandler() = nullptr;
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            if (IsWindow(*it))
                DestroyWindow(*it);
        test::pump();
        handlers().clear();
        ReleaseCapture();
        SetFocus(nullptr);
    }

    HWND make(DWORD style, RECT rect, HWND parent = nullptr, DWORD exStyle = 0,
              const char16_t* className = kFrameClass, Handler handler = nullptr, HMENU menu = nullptr)
    {
        nextHandler() = std::move(handler);
        HWND window =
            CreateWindowExW(exStyle, className, u"", style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, menu, nullptr, nullptr);
        nextHandler() = nullptr;
        if (window)
            m_windows.push_back(window);
        return window;
    }
    HWND topLevel(RECT rect = RECT{100, 100, 500, 400}, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  Handler handler = nullptr)
    {
        return make(style, rect, nullptr, 0, kFrameClass, std::move(handler));
    }
    HWND child(HWND parent, RECT rect, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0,
               const char16_t* className = kFrameClass, Handler handler = nullptr)
    {
        return make(style, rect, parent, 0, className, std::move(handler),
                    reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)));
    }

    test::Harness harness;
    std::vector<HWND> m_windows;
};

inline RECT windowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

inline RECT clientRect(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

struct Extent {
    LONG cx;
    LONG cy;
};

inline POINT pointOf(LPARAM lParam)
{
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

} // namespace windowstest
