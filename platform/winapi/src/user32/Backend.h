#pragma once
// Internal: the display backend, the layer that shows top-level windows on a
// display server and feeds its input in. The window manager tells it what
// changed, on the thread that made the change, without the user state's lock
// held; it answers nothing but the move-size hand-over. Without a backend the
// stand-in is headless: everything but presentation works the same.
//
// A backend delivers input with postInput (user32/WindowManager.h) and may
// add its connection as a wait source (user32/MessageQueue.h); a window
// manager's own moves of a top-level window come back through SetWindowPos.

#include "winapi/user32/input.h"

#include <memory>

namespace winapi::detail {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // A top-level window (the desktop's child) was made or goes.
    virtual void windowCreated(HWND window) {}
    virtual void windowDestroyed(HWND window) {}
    // Its visibility, screen rectangle, stacking (the top-level windows from
    // the top), text, icon (WM_SETICON), region, layered attributes or the active window changed.
    virtual void windowShown(HWND window, bool visible) {}
    virtual void windowPlaced(HWND window, const RECT& screen) {}
    virtual void windowsRestacked() {}
    virtual void windowTextChanged(HWND window) {}
    virtual void windowIconChanged(HWND window) {}
    virtual void windowShapeChanged(HWND window) {}
    virtual void windowOpacityChanged(HWND window) {}
    virtual void activeChanged(HWND active) {}
    // The capture (grab the pointer while it is set), the cursor shape, a
    // pointer warp (SetCursorPos).
    virtual void captureChanged(HWND capture) {}
    virtual void cursorChanged(HCURSOR cursor) {}
    virtual void pointerWarped(POINT screen) {}
    // A move or size loop starts on `window` with the hit code of its edge
    // (HTCAPTION for a move). True hands the drag to the display's window
    // manager: the loop then only waits for its end (the button release) while
    // the backend applies the manager's steps with moveSizeStep.
    virtual bool beginMoveSize(HWND window, LRESULT hit) { return false; }
    // The GUI thread is about to block: present what was drawn.
    virtual void beforeWait() {}
    // UpdateWindow painted the top-level window `window` (or part of it):
    // present it now.
    virtual void windowUpdated(HWND window) {}
};

// Null: headless.
void setDisplayBackend(std::shared_ptr<DisplayBackend> backend);
std::shared_ptr<DisplayBackend> displayBackend();

// One step of a move or size loop that a window manager drives: the
// WM_MOVING or WM_SIZING and the SetWindowPos messages, as the loop itself
// would send them. On the loop's thread.
void moveSizeStep(HWND window, RECT proposed);

} // namespace winapi::detail
