#pragma once
// Internal: the X11 display backend. One object, made by install() on the GUI
// thread, which alone uses its connection; what other threads change about
// their windows stays headless. Every call checks `lost` first: once the
// server is gone nothing touches the connection again.
//
// The winapi headers go before the X headers: Xlib defines None, Bool,
// Status, True and False as macros.

#include "user32/Backend.h"
#include "user32/UserState.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace winapi::x11::detail {

using XWindow = ::Window;
using winapi::detail::InputRecord;
using winapi::detail::Rgn;
using winapi::detail::Surface;

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, wmChangeState, motifHints, netWmName, netWmIcon, netWmPid,
        netWmState, netWmStateModal, netWmStateAbove, netWmStateMaxVert, netWmStateMaxHorz, netWmStateHidden,
        netWmWindowType, typeNormal, typeDialog, typePopupMenu, typeTooltip, typeCombo, netWmWindowOpacity,
        netActiveWindow, netWmMoveResize, netWorkarea, netSupported, netSupportingWmCheck, utf8String,
        cardinal;
};

// One X window of a top-level window.
struct TopLevel {
    HWND hwnd = nullptr;
    XWindow xid = 0;
    bool popup = false; // override-redirect
    bool mapped = false;
    RECT rect{}; // screen, as last sent to the server
    // The MIT-SHM image of the surface's size, while SHM works for it.
    XImage* shmImage = nullptr;
    XShmSegmentInfo shm{};
    bool shmAttached = false;
};

// What the X side needs of a window record, read under the user state's lock.
struct WindowFacts {
    bool alive = false; // and not being destroyed
    bool topLevel = false;
    bool ownThread = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    bool ownerDisabled = false;
    std::u16string className;
    std::u16string text;
    RECT screen{};
    HICON big = nullptr; // WM_SETICON's, else the class's
    HICON small = nullptr;
    std::optional<winapi::detail::RegionRects> region;
    bool layered = false;
    BYTE alpha = 255;
    DWORD layeredFlags = 0;
};
WindowFacts windowFacts(HWND window);

class Backend final : public winapi::detail::DisplayBackend {
public:
    // Opens the connection; null when the display cannot be opened (logged).
    static std::shared_ptr<Backend> open();
    ~Backend() override;
    // Closes the X windows and the connection (on the GUI thread).
    void close();

    // --- DisplayBackend (TopLevels.cpp, Cursors.cpp, Events.cpp) ---
    void windowCreated(HWND window) override;
    void windowDestroyed(HWND window) override;
    void windowShown(HWND window, bool visible) override;
    void windowPlaced(HWND window, const RECT& screen) override;
    void windowsRestacked() override;
    void windowTextChanged(HWND window) override;
    void windowShapeChanged(HWND window) override;
    void windowOpacityChanged(HWND window) override;
    void windowIconChanged(HWND window) override;
    void activeChanged(HWND active) override;
    void captureChanged(HWND capture) override;
    void cursorChanged(HCURSOR cursor) override;
    void pointerWarped(POINT screen) override;
    bool beginMoveSize(HWND window, LRESULT hit) override;
    void beforeWait() override;
    void windowUpdated(HWND window) override;

    // --- Connection.cpp ---
    Display* display = nullptr;
    int screen = 0;
    XWindow root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Atoms atoms{};
    bool hasShm = false;
    bool hasShape = false;
    bool hasRender = false;
    int xiOpcode = -1; // XInput 2.2 with a touch device
    int shmCompletion = -1;
    bool lost = false;
    DWORD thread = 0;
    // Usable from the calling thread: installed there and alive.
    bool usable() const;
    // The connection broke: windows go headless, the wait sources go.
    void connectionLost();
    // The window manager's check window, when one runs (re-read on demand).
    bool windowManagerRunning();
    bool supportsNet(Atom atom);
    // A format-32 property of `type`, at most `limit` items; empty when it is
    // absent or of another type or format.
    std::vector<long> property32(XWindow window, Atom property, Atom type, long limit);
    // Events already read wait in Xlib's queue: the next wait must not block.
    void wakeIfQueued();
    // Reads and handles at most one batch of events; keeps a wake pending when
    // more are queued.
    void dispatchBatch();

    // --- TopLevels.cpp ---
    TopLevel* find(HWND window);
    TopLevel* findX(XWindow xid);
    // Makes the X window of a top-level window of this thread when missing.
    TopLevel* ensure(HWND window);
    void destroyX(TopLevel& top);
    std::unordered_map<HWND, TopLevel> tops;
    std::unordered_map<XWindow, HWND> byXid;
    HWND pointerTop = nullptr; // the top-level window under the pointer
    // Set while the backend itself applies a window manager's change, so the
    // notifications that come back do not echo to the server.
    HWND applying = nullptr;

    // --- WindowManagerHints.cpp ---
    void setHints(TopLevel& top);
    void setTitle(TopLevel& top);
    void setIcon(TopLevel& top);
    void setState(TopLevel& top);
    void setOpacity(TopLevel& top);
    void setShape(TopLevel& top);
    // The work area from _NET_WORKAREA (length-checked), if the manager sets one.
    bool workArea(RECT& area);
    void askMaximize(TopLevel& top, bool maximize);

    // --- Present.cpp ---
    // The damage of every mapped window's surface to its X window.
    void presentAll();
    void present(TopLevel& top, const Rgn& rects);
    void dropShm(TopLevel& top);
    GC gc = nullptr;

    // --- Events.cpp ---
    void handle(XEvent& event);
    void handleTouch(XEvent& event);
    void grabPointer(XWindow xid, bool keyboard);
    void ungrab();
    XWindow grabbed = 0;
    bool keyboardGrabbed = false;
    Time lastTime = 0;
    // The modifier and lock state of the last event, for keys the routing
    // has not seen yet.
    std::atomic<unsigned int> modifiers{0};
    unsigned int numLockMask = Mod2Mask;
    // The key release held back to see whether a press of the same key at
    // the same time follows (auto-repeat).
    bool releaseHeld = false;
    XKeyEvent heldRelease{};

    // --- Cursors.cpp ---
    Cursor cursorFor(HCURSOR cursor);
    void defineCursor();
    void freeCursors();
    HCURSOR shape = nullptr;
    std::map<const void*, std::pair<std::weak_ptr<void>, Cursor>> cursors; // by cursor object
    std::map<unsigned, Cursor> fontCursors;                                // by cursor-font shape

    // Wait sources of the connection and of the "more events queued" wake.
    int connectionSource = -1;
    int pendingSource = -1;
    int pendingFd = -1;

private:
    Backend() = default;
};

// The installed backend of the calling thread, or null.
std::shared_ptr<Backend> current();

// Hooks of other areas (the XDND receiver): client messages and selection
// notices the backend does not answer itself (true: taken), and each X window
// made for a top-level window. Set on the GUI thread.
struct ForeignHooks {
    bool (*event)(Backend& backend, XEvent& event) = nullptr;
    void (*made)(Backend& backend, TopLevel& top) = nullptr;
};
void setForeignHooks(ForeignHooks hooks);
ForeignHooks foreignHooks();

// --- Keys.cpp ---
struct KeyCode {
    int virtualKey = 0;
    WORD scanCode = 0;
    bool extended = false;
};
// The virtual key of a level-0 keysym and the set-1 scan code of an X keycode
// (evdev keycode − 8).
KeyCode keyOf(unsigned long levelZeroKeysym, unsigned int keycode);
// The UTF-16 text of what a key press typed (Latin-1 bytes and the keysym).
std::u16string typedText(unsigned long keysym, const char* latin1, int length);

// --- Cursors.cpp ---
// The cursor-font shape of a system cursor (IDC_ value), or -1.
int cursorFontShape(WORD idc);

// X errors of our connection so far (a request checked with XSync).
int errorCount();

// Logs once per kind: a message and the kind's key.
void logOnce(const std::string& kind, const std::string& message);

} // namespace winapi::x11::detail
