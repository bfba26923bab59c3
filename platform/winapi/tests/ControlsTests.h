#pragma once
// Shared fixture of the control tests: a visible parent window that records
// what its controls send it (notifications with the sender's check state as
// they arrive, WM_DRAWITEM, the colour messages) and can answer the colour
// messages with a brush of its own.

#include "WindowsTests.h"

#include <vector>

namespace controlstest {

using namespace windowstest;

struct Notification {
    WORD id;
    WORD code;
    HWND control;
    LRESULT checkOnArrival; // BM_GETCHECK of the sender when it arrived
};

class ControlsTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        parent = topLevel(RECT{100, 100, 600, 500}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          [this](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
                              return record(message, wParam, lParam, result);
                          });
        test::pump();
    }
    void TearDown() override
    {
        if (colorBrush)
            DeleteObject(colorBrush);
        WindowsTest::TearDown();
    }

    HWND control(const char16_t* className, const char16_t* text, DWORD style, RECT rect, int id = 100)
    {
        HWND made = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
        if (made)
            m_windows.push_back(made);
        return made;
    }

    // The parent answers the colour messages with this colour's brush.
    void answerColors(COLORREF color) { colorBrush = CreateSolidBrush(color); }

    std::vector<WORD> codes() const
    {
        std::vector<WORD> result;
        for (const Notification& n : notes)
            result.push_back(n.code);
        return result;
    }

    void clear()
    {
        notes.clear();
        draws.clear();
        colorMessages.clear();
    }

    HWND parent = nullptr;
    std::vector<Notification> notes;
    std::vector<DRAWITEMSTRUCT> draws;
    std::vector<UINT> colorMessages;
    HBRUSH colorBrush = nullptr;

private:
    bool record(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        switch (message) {
        case WM_COMMAND: {
            HWND sender = reinterpret_cast<HWND>(lParam);
            notes.push_back(Notification{LOWORD(wParam), HIWORD(wParam), sender,
                                         SendMessageW(sender, BM_GETCHECK, 0, 0)});
            result = 0;
            return true;
        }
        case WM_DRAWITEM:
            draws.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            colorMessages.push_back(message);
            if (!colorBrush)
                return false;
            result = reinterpret_cast<LRESULT>(colorBrush);
            return true;
        default:
            return false;
        }
    }
};

inline COLORREF pixelAt(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

} // namespace controlstest
