#pragma once
// uxtheme: the seven theme functions, exported by the built-in "uxtheme.dll"
// for lookup by name, with one theme of our own: "Button", part
// BP_PUSHBUTTON, a rounded rectangle (radius 3) in five states. Other class
// lists open no theme. Tests take the library, or one export of it, away
// (winapi/test/Harness.h); each switch sends WM_THEMECHANGED to every window.

#include "winapi/user32.h"

namespace winapi {

struct ThemeRecord;
using HTHEME = ThemeRecord*;

constexpr int BP_PUSHBUTTON = 1;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;

// A theme for a ";"-separated class list holding "Button" (any case); NULL
// for others.
HTHEME OpenThemeData(HWND window, LPCWSTR classList);
HRESULT CloseThemeData(HTHEME theme);
// The part and state inside `rect`, drawn only inside `clip` when given.
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
// DrawTextW's formats (textFlags2 unused); disabled text in COLOR_GRAYTEXT.
HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD textFlags,
                      DWORD textFlags2, const RECT* rect);
// The bounding rectangle inset by 3 on each side; the extent is the inverse.
// The context may be NULL.
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounding,
                                      RECT* content);
HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                 RECT* extent);
// TRUE for the push button (its rounded corners).
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);

} // namespace winapi
