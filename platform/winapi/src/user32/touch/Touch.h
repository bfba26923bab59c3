#pragma once
// Internal: contacts, frames and the handles of touch input and gestures.

#include "winapi/user32/touch.h"

#include <vector>

namespace winapi::detail {

enum class ContactChange { Held, Down, Move, Up };

// One contact of a frame, at screen pixels.
struct Contact {
    DWORD id;
    POINT point;
    POINT downAt;
    bool primary;
    ContactChange change;
};

constexpr std::size_t kMaxContacts = 16;

// The contacts reported by a display's touch device or the harness: each
// call changes the tracked contacts; the calls made before the window's
// thread next retrieves a message form one frame. False when refused (more
// than 16 contacts, an unknown or repeated id).
bool touchContactDown(DWORD id, POINT screen);
bool touchContactMove(DWORD id, POINT screen);
bool touchContactUp(DWORD id);
void forgetTouchContacts();

// One frame for a window that is not registered for touch (Gestures.cpp).
void recognizeGestures(HWND window, const std::vector<Contact>& contacts, DWORD time);
void forgetGestures();

HTOUCHINPUT makeTouchInput(std::vector<TOUCHINPUT> inputs);
HGESTUREINFO makeGestureInfo(const GESTUREINFO& info);
bool gestureHandleOpen(HGESTUREINFO gesture);
bool touchHandleOpen(HTOUCHINPUT input);

// The DefWindowProcW defaults of WM_TOUCH and WM_GESTURE.
bool defaultTouchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

} // namespace winapi::detail
