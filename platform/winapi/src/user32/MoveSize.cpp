// The modal loops of the frame: moving and sizing (SC_MOVE, SC_SIZE) and
// the caption buttons. Each holds the capture and runs on GetMessageW, so
// whatever else the thread has to do goes on meanwhile.

#include "user32/Backend.h"
#include "user32/MessageQueue.h"
#include "user32/WindowManager.h"

#include <algorithm>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

// Runs the nested message loops behind moving or sizing a window and pressing a caption button,
// and holds the process-wide display backend. runMoveSizeLoop records the start in a MoveSize on
// its stack; pointer moves and arrow keys go through proposedRect, which builds a rectangle, and
// applyStep, which limits it, offers it to the window and applies it. t_loop publishes that
// MoveSize so that moveSizeStep can feed in rectangles on the same thread. Both loops end once the
// window is gone or has lost the capture.
constexpr LONG kKeyboardStep = 8;

struct BackendSlot {
    std::mutex mutex;
    std::shared_ptr<DisplayBackend> backend;
};

// Never deleted, so the slot can still be used during static destruction.
BackendSlot& backendSlot()
{
    static BackendSlot* slot = new BackendSlot;
    return *slot;
}

// The loop running on this thread, for the steps a window manager drives.
struct MoveSize {
    HWND window = nullptr;
    bool moving = true;
    WPARAM edge = 0; // WMSZ_ code while sizing
    RECT start{};    // screen coordinates
    POINT pointer{};
    POINT keys{}; // what the arrow keys added
};
// Points into the stack frame of the innermost runMoveSizeLoop and is null outside one. A nested
// loop saves the outer pointer and puts it back.
thread_local MoveSize* t_loop = nullptr;

// The screen position of the parent's client area, or (0, 0) without a parent. SetWindowPos takes
// a child's position relative to that, while the loop works in screen coordinates.
POINT parentOrigin(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    Window* parent = w ? findWindowLocked(w->parent) : nullptr;
    return parent ? clientOriginLocked(*parent) : POINT{0, 0};
}

// The WM_MOVING or WM_SIZING of a proposed screen rectangle, then the move.
void applyStep(const MoveSize& loop, RECT proposed)
{
    const HWND window = loop.window;
    if (!loop.moving) {
        const MINMAXINFO limits = minMaxInfo(window);
        const bool left = loop.edge == WMSZ_LEFT || loop.edge == WMSZ_TOPLEFT || loop.edge == WMSZ_BOTTOMLEFT;
        const bool top = loop.edge == WMSZ_TOP || loop.edge == WMSZ_TOPLEFT || loop.edge == WMSZ_TOPRIGHT;
        // The upper limit is raised to at least the lower one because std::clamp requires ordered
        // bounds; when they conflict, the minimum wins.
        const LONG width = std::clamp<LONG>(proposed.right - proposed.left, limits.ptMinTrackSize.x,
                                            std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
        const LONG height = std::clamp<LONG>(proposed.bottom - proposed.top, limits.ptMinTrackSize.y,
                                             std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
        // The edge being dragged gives way and the opposite one stays put. With a minimum width of
        // 136, dragging the left edge to make 100..150 gives left = 150 - 136 = 14 and leaves
        // right at 150.
        if (left)
            proposed.left = proposed.right - width;
        else
            proposed.right = proposed.left + width;
        if (top)
            proposed.top = proposed.bottom - height;
        else
            proposed.bottom = proposed.top + height;
    }
    // The window gets a pointer to `proposed` and may change it, so this must come before the
    // rectangle is used. What it leaves there is not clamped again, and while moving SWP_NOSIZE
    // ignores a changed size.
    SendMessageW(window, loop.moving ? WM_MOVING : WM_SIZING, loop.moving ? 0 : loop.edge,
                 reinterpret_cast<LPARAM>(&proposed));
    const POINT origin = parentOrigin(window);
    SetWindowPos(window, nullptr, proposed.left - origin.x, proposed.top - origin.y,
                 proposed.right - proposed.left, proposed.bottom - proposed.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (loop.moving ? SWP_NOSIZE : 0));
}

// The rectangle the pointer and keys make of the start rectangle.
RECT proposedRect(const MoveSize& loop, POINT pointer)
{
    // Offsets are taken from the start of the loop, not from the previous step, so limits applied
    // on the way do not add up. With a start pointer at (100, 100), now at (130, 90), and one
    // press of the right arrow, dx is 30 + 8 = 38 and dy is -10.
    const LONG dx = pointer.x - loop.pointer.x + loop.keys.x;
    const LONG dy = pointer.y - loop.pointer.y + loop.keys.y;
    RECT r = loop.start;
    if (loop.moving) {
        OffsetRect(&r, dx, dy);
        return r;
    }
    switch (loop.edge) {
    case WMSZ_LEFT:
        r.left += dx;
        break;
    case WMSZ_RIGHT:
        r.right += dx;
        break;
    case WMSZ_TOP:
        r.top += dy;
        break;
    case WMSZ_BOTTOM:
        r.bottom += dy;
        break;
    case WMSZ_TOPLEFT:
        r.left += dx;
        r.top += dy;
        break;
    case WMSZ_TOPRIGHT:
        r.right += dx;
        r.top += dy;
        break;
    case WMSZ_BOTTOMLEFT:
        r.left += dx;
        r.bottom += dy;
        break;
    case WMSZ_BOTTOMRIGHT:
        r.right += dx;
        r.bottom += dy;
        break;
    default:
        break;
    }
    return r;
}

// The edge an arrow key picks when keyboard sizing has none yet.
WPARAM edgeOfArrow(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
        return WMSZ_LEFT;
    case VK_RIGHT:
        return WMSZ_RIGHT;
    case VK_UP:
        return WMSZ_TOP;
    case VK_DOWN:
        return WMSZ_BOTTOM;
    default:
        return 0;
    }
}

} // namespace

void setDisplayBackend(std::shared_ptr<DisplayBackend> backend)
{
    BackendSlot& slot = backendSlot();
    std::lock_guard lock(slot.mutex);
    slot.backend = std::move(backend);
}

// Returns a shared reference taken under the lock, so the backend stays alive for the caller even
// if another thread replaces it meanwhile.
std::shared_ptr<DisplayBackend> displayBackend()
{
    BackendSlot& slot = backendSlot();
    std::lock_guard lock(slot.mutex);
    return slot.backend;
}

// Does nothing unless the calling thread is in a move or size loop for this very window. The
// rectangle is in screen coordinates and gets the same limits and messages as a step made by the
// loop.
void moveSizeStep(HWND window, RECT proposed)
{
    if (t_loop && t_loop->window == window)
        applyStep(*t_loop, proposed);
}

void runMoveSizeLoop(HWND window, WPARAM command)
{
    MoveSize loop;
    loop.window = window;
    // The low four bits of the command tell how the loop was started: 0xF012 is SC_MOVE with
    // HTCAPTION, a mouse drag; 0xF008 is SC_SIZE with WMSZ_BOTTOMRIGHT, a mouse resize; a plain
    // 0xF000 is keyboard sizing with no edge yet.
    loop.moving = (command & 0xFFF0) == SC_MOVE;
    const WPARAM detail = command & 0x000F;
    const bool byMouse = loop.moving ? detail == static_cast<WPARAM>(HTCAPTION) : detail != 0;
    loop.edge = loop.moving ? 0 : detail;
    if (!IsWindow(window) || IsZoomed(window) || IsIconic(window))
        return;
    GetWindowRect(window, &loop.start);
    GetCursorPos(&loop.pointer);

    LoopName name(loop.moving ? "move loop" : "size loop");
    SetCapture(window);
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    MoveSize* outer = std::exchange(t_loop, &loop);
    // Cleans up on each way out, including an exception thrown by the hang guard. t_loop is
    // restored before WM_EXITSIZEMOVE goes out, so a handler of that message can no longer step
    // this loop. The capture is released only if this window still has it.
    struct End {
        HWND window;
        MoveSize* outer;
        ~End()
        {
            t_loop = outer;
            if (GetCapture() == window)
                ReleaseCapture();
            SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
        }
    } end{window, outer};

    const auto backend = displayBackend();
    // When the backend takes the operation over, pointer moves are no longer applied below. The
    // WMSZ_ codes 1 to 8 run in the same order as HTLEFT to HTBOTTOMRIGHT, so WMSZ_BOTTOMRIGHT
    // gives 10 + 8 - 1 = 17.
    const bool managed =
        backend && backend->beginMoveSize(window, loop.moving ? HTCAPTION : HTLEFT + LRESULT(loop.edge) - 1);
    MSG msg{};
    for (;;) {
        // Checked before each wait, since the message just dispatched may have destroyed the
        // window or moved the capture.
        if (!IsWindow(window) || GetCapture() != window)
            return;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageW has consumed the WM_QUIT, so it is posted again with its exit code for
            // the loop outside this one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got < 0)
            return;
        switch (msg.message) {
        case WM_MOUSEMOVE:
            if (!managed && msg.hwnd == window)
                applyStep(loop, proposedRect(loop, msg.pt));
            continue;
        case WM_LBUTTONUP:
            return;
        case WM_LBUTTONDOWN:
            // A click finishes a loop that was started from the keyboard.
            if (!byMouse)
                return;
            continue;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
            case VK_RETURN:
                return;
            case VK_ESCAPE: {
                // Escape puts the start rectangle back directly, without another WM_MOVING or
                // WM_SIZING.
                const POINT origin = parentOrigin(window);
                SetWindowPos(window, nullptr, loop.start.left - origin.x, loop.start.top - origin.y,
                             loop.start.right - loop.start.left, loop.start.bottom - loop.start.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                return;
            }
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN: {
                // The first arrow settles the edge for the rest of the loop: after Right, pressing
                // Left pulls the right edge back in.
                if (!loop.moving && !loop.edge)
                    loop.edge = edgeOfArrow(msg.wParam);
                const LONG step = kKeyboardStep;
                if (msg.wParam == VK_LEFT)
                    loop.keys.x -= step;
                else if (msg.wParam == VK_RIGHT)
                    loop.keys.x += step;
                else if (msg.wParam == VK_UP)
                    loop.keys.y -= step;
                else
                    loop.keys.y += step;
                // The pointer is read afresh because it may have moved too; proposedRect adds the
                // keys to its offset.
                POINT pointer{};
                GetCursorPos(&pointer);
                applyStep(loop, proposedRect(loop, pointer));
                continue;
            }
            default:
                continue;
            }
        // Swallowed, so the window does not see the tail of keys the loop has used.
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            continue;
        default:
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Returns the system command for the pressed button, or 0 if the press was abandoned. The button
// counts only if the release hits the same spot `hit` names; Escape, WM_QUIT or a lost capture
// cancel it.
WPARAM trackCaptionButton(HWND window, LRESULT hit)
{
    LoopName name("caption button loop");
    SetCapture(window);
    bool over = false;
    MSG msg{};
    for (;;) {
        if (!IsWindow(window) || GetCapture() != window)
            return 0;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (msg.message == WM_LBUTTONUP) {
            // The window itself is asked what lies under the release point, so its own
            // WM_NCHITTEST handling applies.
            over = SendMessageW(window, WM_NCHITTEST, 0, packPoint(msg.pt.x, msg.pt.y)) == hit;
            break;
        }
        if (msg.message == WM_MOUSEMOVE)
            continue;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (GetCapture() == window)
        ReleaseCapture();
    if (!over)
        return 0;
    if (hit == HTCLOSE)
        return SC_CLOSE;
    if (hit == HTMINBUTTON)
        return SC_MINIMIZE;
    // Any hit other than close or minimise is taken as the maximise button, which restores a
    // window that is already maximised.
    return IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE;
}

} // namespace detail
} // namespace winapi
