// The caret: one per process, owned by a window, drawn by inverting its
// rectangle in the owner's client area and blinking on a thread timer. A
// paint of the owner takes it off the screen first and puts it back after.

#include "user32/WindowManager.h"
#include "user32/controls/Control.h"

#include <mutex>

namespace winapi::detail {

namespace {

// Keeps a single caret record behind g_mutex and toggles its pixels with an inverting blit, so the
// same call both draws and erases. The public calls and the blink timer change the record under
// the lock; update() and setDrawn() then compare the wanted look with `drawn` and blit the
// difference from a copy once the lock is released. Paint code has to bracket its drawing with
// caretBeforePaint and caretAfterPaint.
struct CaretState {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    POINT position{};
    // A count, not a flag: after CreateCaret (1) and one HideCaret (2), two ShowCaret calls are
    // needed.
    int hidden = 1;     // CreateCaret makes it hidden
    bool drawn = false; // its pixels are inverted now
    bool blinkOn = true;
    UINT_PTR timer = 0;
    UINT blinkTime = 530;
};

std::mutex g_mutex;
CaretState g_caret;

void invert(const CaretState& caret)
{
    if (!IsWindow(caret.owner))
        return;
    HDC dc = GetDC(caret.owner);
    if (!dc)
        return;
    // Inverting twice restores the pixels, so position and size must not change while `drawn` is
    // true.
    PatBlt(dc, caret.position.x, caret.position.y, caret.width, caret.height, DSTINVERT);
    ReleaseDC(caret.owner, dc);
}

// Brings the pixels in line with the state; called without the lock.
void update()
{
    CaretState copy;
    bool flip = false;
    {
        std::lock_guard lock(g_mutex);
        const bool want = g_caret.owner && g_caret.hidden == 0 && g_caret.blinkOn;
        flip = want != g_caret.drawn;
        if (flip)
            g_caret.drawn = want;
        // The blit works from a copy because g_mutex is not recursive and must not be held across
        // window calls.
        copy = g_caret;
    }
    if (flip)
        invert(copy);
}

void setDrawn(bool drawn)
{
    CaretState copy;
    {
        std::lock_guard lock(g_mutex);
        // Asking for the present state does nothing; a second inversion would undo the first.
        if (g_caret.drawn == drawn)
            return;
        g_caret.drawn = drawn;
        copy = g_caret;
    }
    invert(copy);
}

void blink(HWND, UINT, UINT_PTR, DWORD)
{
    {
        std::lock_guard lock(g_mutex);
        g_caret.blinkOn = !g_caret.blinkOn;
    }
    update();
}

// The caller holds g_mutex. The blink starts in its visible phase, so a caret just shown or moved
// stays visible for a full interval.
void restartBlinkLocked()
{
    if (g_caret.timer)
        KillTimer(nullptr, g_caret.timer);
    g_caret.blinkOn = true;
    g_caret.timer = g_caret.owner ? SetTimer(nullptr, 0, g_caret.blinkTime, blink) : 0;
}

// A null window stands for whichever window owns the caret.
bool ownedByCaller(HWND window)
{
    std::lock_guard lock(g_mutex);
    return g_caret.owner && (!window || window == g_caret.owner);
}

} // namespace

void caretBeforePaint(HWND window)
{
    {
        std::lock_guard lock(g_mutex);
        if (window != g_caret.owner || !g_caret.drawn)
            return;
    }
    setDrawn(false);
}

void caretAfterPaint(HWND window)
{
    {
        std::lock_guard lock(g_mutex);
        if (window != g_caret.owner)
            return;
    }
    update();
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    // Called before locking, since DestroyCaret takes g_mutex itself.
    DestroyCaret();
    std::lock_guard lock(g_mutex);
    g_caret = CaretState{window, width > 0 ? width : 1, height > 0 ? height : 1, POINT{}, 1, false, true,
                         0,      g_caret.blinkTime};
    restartBlinkLocked();
    return TRUE;
}

BOOL DestroyCaret()
{
    // Erasing comes before the reset, while the owner and rectangle are still known.
    setDrawn(false);
    std::lock_guard lock(g_mutex);
    if (!g_caret.owner)
        return FALSE;
    if (g_caret.timer)
        KillTimer(nullptr, g_caret.timer);
    g_caret = CaretState{nullptr, 0, 0, POINT{}, 1, false, true, 0, g_caret.blinkTime};
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    if (!ownedByCaller(window))
        return FALSE;
    {
        std::lock_guard lock(g_mutex);
        if (g_caret.hidden > 0)
            --g_caret.hidden;
        if (g_caret.hidden == 0)
            restartBlinkLocked();
    }
    update();
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    if (!ownedByCaller(window))
        return FALSE;
    {
        std::lock_guard lock(g_mutex);
        ++g_caret.hidden;
    }
    update();
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    if (!ownedByCaller(nullptr))
        return FALSE;
    // Erase at the old position first, or the inverted rectangle would stay behind there.
    setDrawn(false);
    {
        std::lock_guard lock(g_mutex);
        g_caret.position = POINT{x, y};
        restartBlinkLocked();
    }
    update();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    std::lock_guard lock(g_mutex);
    *point = g_caret.position;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    std::lock_guard lock(g_mutex);
    return g_caret.blinkTime;
}

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    if (milliseconds == 0)
        return FALSE;
    std::lock_guard lock(g_mutex);
    // Without a caret the value is just stored, and CreateCaret carries it over.
    g_caret.blinkTime = milliseconds;
    if (g_caret.owner)
        restartBlinkLocked();
    return TRUE;
}

} // namespace winapi
