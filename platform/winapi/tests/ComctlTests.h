#pragma once
// Shared fixture of the common-control tests: a visible parent that records
// WM_NOTIFY codes (with what a probe read from the sender as each arrived),
// WM_HSCROLL and WM_VSCROLL, and can answer a notification code.

#include "WindowsTests.h"
#include "winapi/comctl32.h"

#include <functional>
#include <map>
#include <vector>

namespace comctltest {

using namespace windowstest;

struct Note {
    UINT code;
    UINT_PTR id;
    HWND from;
    LRESULT probed; // what the probe read from the sender on arrival
};

struct Scroll {
    UINT message;
    WORD code;
    WORD position;
    HWND from;
};

class ComctlTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        parent = topLevel(RECT{100, 100, 700, 560}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          [this](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
                              return record(message, wParam, lParam, result);
                          });
        test::pump();
    }

    HWND control(const char16_t* className, DWORD style, RECT rect, int id = 100)
    {
        HWND made = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
        if (made)
            m_windows.push_back(made);
        return made;
    }

    std::vector<UINT> codes() const
    {
        std::vector<UINT> result;
        for (const Note& n : notes)
            result.push_back(n.code);
        return result;
    }
    std::vector<WORD> scrollCodes() const
    {
        std::vector<WORD> result;
        for (const Scroll& s : scrolls)
            result.push_back(s.code);
        return result;
    }
    void clear()
    {
        notes.clear();
        scrolls.clear();
    }

    HWND parent = nullptr;
    std::vector<Note> notes;
    std::vector<Scroll> scrolls;
    std::function<LRESULT(HWND)> probe;
    // Sees every WM_NOTIFY first; true when it answered (with `result`).
    std::function<bool(NMHDR*, LRESULT& result)> onNotify;
    std::map<UINT, LRESULT> answers; // a notification code and the parent's answer

private:
    bool record(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (onNotify && onNotify(header, result))
                return true;
            notes.push_back(
                Note{header->code, header->idFrom, header->hwndFrom, probe ? probe(header->hwndFrom) : 0});
            EXPECT_EQ(static_cast<UINT_PTR>(wParam), header->idFrom);
            auto it = answers.find(header->code);
            result = it == answers.end() ? 0 : it->second;
            return true;
        }
        if (message == WM_HSCROLL || message == WM_VSCROLL) {
            scrolls.push_back(
                Scroll{message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
            result = 0;
            return true;
        }
        return false;
    }
};

inline COLORREF pixelAt(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

} // namespace comctltest
