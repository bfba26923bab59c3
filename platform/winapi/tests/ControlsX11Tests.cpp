#include "X11Tests.h"

#include "winapi/user32/scroll.h"

#include <gtest/gtest.h>

#include <string>

using namespace x11test;

namespace {

class ControlsX11 : public X11Test {
protected:
    HWND control(HWND parent, const char16_t* className, const char16_t* text, DWORD style, RECT r, int id)
    {
        return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }
};

POINT screenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

} // namespace

TEST_F(ControlsX11, StandardControlsShowAndAnswerTheRealPointer)
{
    HWND w = frame(120, 90, 520, 330, GetSysColor(COLOR_BTNFACE));
    control(w, u"BUTTON", u"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{10, 10, 100, 36}, 1);
    control(w, u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, RECT{110, 10, 200, 36}, 2);
    control(w, u"BUTTON", u"Help", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, RECT{210, 10, 300, 36}, 3);
    HWND checked = control(w, u"BUTTON", u"Checked", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 50, 150, 70}, 4);
    SendMessageW(checked, BM_SETCHECK, BST_CHECKED, 0);
    HWND unchecked =
        control(w, u"BUTTON", u"Unchecked", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 75, 150, 95}, 5);
    control(w, u"BUTTON", u"Choice", BS_GROUPBOX, RECT{170, 45, 330, 150}, 6);
    HWND first = control(w, u"BUTTON", u"First", BS_AUTORADIOBUTTON | WS_GROUP, RECT{180, 65, 320, 85}, 7);
    control(w, u"BUTTON", u"Second", BS_AUTORADIOBUTTON, RECT{180, 90, 320, 110}, 8);
    control(w, u"BUTTON", u"Third", BS_AUTORADIOBUTTON, RECT{180, 115, 320, 135}, 9);
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    control(w, u"STATIC", u"Left text that wraps onto a second line", SS_LEFT | WS_GROUP,
            RECT{10, 160, 160, 200}, 10);
    control(w, u"STATIC", u"Centred", SS_CENTER, RECT{170, 160, 330, 180}, 11);
    control(w, u"STATIC", u"Right", SS_RIGHT, RECT{170, 185, 330, 205}, 12);
    control(w, u"STATIC", u"One line that does not wrap at all", SS_LEFTNOWORDWRAP, RECT{10, 215, 160, 235},
            13);
    control(w, u"STATIC", u"", SS_ETCHEDHORZ, RECT{10, 245, 330, 247}, 14);
    HWND pane = CreateWindowExW(WS_EX_CLIENTEDGE, kPatternClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 350,
                                10, 150, 230, w, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(pane, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(255, 255, 255)));
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 30, 20, 0};
    SetScrollInfo(pane, SB_VERT, &info, TRUE);
    settle();
    EXPECT_FALSE(testsupport::grabXWindow(xidOf(w), "controls_standard.png").empty());

    HWND commanded = nullptr;
    handlers()[w] = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
            return false;
        commanded = reinterpret_cast<HWND>(lParam);
        result = 0;
        return true;
    };
    const POINT box = screenPoint(unchecked, 6, 10);
    testsupport::clickAt(box.x, box.y);
    ASSERT_TRUE(waitFor([&] { return commanded == unchecked; }));
    EXPECT_EQ(SendMessageW(unchecked, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(checked, BM_GETCHECK, 0, 0), BST_CHECKED);
}
