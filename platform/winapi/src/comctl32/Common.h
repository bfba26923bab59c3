#pragma once
// Internal: what the common controls share beyond the user32 controls' base:
// WM_NOTIFY to the parent, narrow (Latin-1) texts, font heights, and the
// class procedures the registrar registers.

#include "user32/controls/Control.h"
#include "winapi/comctl32.h"

#include <string>

namespace winapi::detail {

// Fills the header (hwndFrom, idFrom, code) and sends WM_NOTIFY to the
// parent; the parent's answer, 0 without one.
LRESULT notifyParent(HWND window, NMHDR& header, UINT code);
// A bare NMHDR notification.
LRESULT notifyCode(HWND window, UINT code);

// Latin-1 both ways: characters above U+00FF become '?'.
std::u16string fromLatin1(const char* text);
std::string toLatin1(const std::u16string& text);
// Copies with the terminator into `size` units, truncating; the length copied.
int copyText(const std::u16string& text, char16_t* buffer, int size);
int copyText(const std::u16string& text, char* buffer, int size);

// The client point of a mouse message's lParam (signed 16-bit halves).
inline POINT pointOf(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
}

// The height of the control's font.
int fontHeight(HWND window, const ControlState& state);

LRESULT progressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT trackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT headerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT tabControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT toolTipsProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winapi::detail
