#pragma once
// USER32: windows, the per-thread message queue and timers.

#include "winapi/base.h"

namespace winapi {

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Posts a message to the queue of the thread that created `window`; callable from
// any thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace winapi
