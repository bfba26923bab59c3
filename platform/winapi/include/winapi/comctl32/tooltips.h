#pragma once
// "tooltips_class32": a popup that shows a tool's text after the pointer
// rests over the tool for the initial delay (500 ms), below the pointer and
// kept on the screen, and hides when the pointer leaves the tool, on a
// press, after the pop delay (5000 ms) or when the tool window hides. Tools
// are a window (TTF_IDISHWND) or a rectangle of one. With TTF_SUBCLASS the
// tip watches the tool window's mouse messages through an observer of the
// window manager, never by replacing the window's procedure, so the
// window's own subclassing is undisturbed; otherwise the owner relays them
// (TTM_RELAYEVENT). TTN_GETDISPINFOW (for LPSTR_TEXTCALLBACKW texts),
// TTN_SHOW and TTN_POP go to the tool's window as WM_NOTIFY, idFrom the
// tool's id. A tool whose window is destroyed is dropped.

#include "winapi/comctl32/common.h"

#include <cstddef>

namespace winapi {

constexpr const char16_t* TOOLTIPS_CLASSW = u"tooltips_class32";

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTF_IDISHWND = 0x0001;  // uId is the tool window
constexpr UINT TTF_CENTERTIP = 0x0002; // centred below the tool
constexpr UINT TTF_SUBCLASS = 0x0010;

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    // later versions
    LPARAM lParam;
    void* lpReserved;
};
// The first version of the record: up to lpszText.
constexpr UINT TTTOOLINFOW_V1_SIZE = offsetof(TOOLINFOW, lpszText) + sizeof(LPWSTR);

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3; // wParam TTDT_*, lParam the time (-1: the default)
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;   // lParam MSG*
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24; // the previous, -1 at first
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

struct NMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText; // the answer, or szText filled
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

} // namespace winapi
