#pragma once
// Internal: the window manager's helpers shared by the files of the user32
// area. "Locked" functions run under the user state's lock and never send;
// the others take the lock themselves and may send messages.

#include "base/KernelObject.h"
#include "user32/UserState.h"
#include "winapi/user32/display.h"

#include <mutex>
#include <string>
#include <vector>

namespace winapi::detail {

// --- classes and records (Window.cpp) ---

// Registers a class of the stand-in itself (the controls); same rules as
// RegisterClassExW.
ATOM registerSystemClass(const WNDCLASSEXW& windowClass);
// Another area's classes, registered with the built-in ones on first use;
// call during static initialisation.
void addClassRegistrar(void (*registrar)());
void runClassRegistrars();
// The state a built-in class keeps behind a window; the window manager frees
// it after WM_NCDESTROY, whatever the window's procedure chain did.
void setControlState(HWND window, std::shared_ptr<void> state);
std::shared_ptr<void> controlState(HWND window);
// Sees every message that reaches the window's procedure chain, before it,
// without being part of the chain (so subclassing never disturbs it); it
// goes with the window after WM_NCDESTROY. The id for removal, 0 for a dead
// window.
using MessageObserver = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
int addMessageObserver(HWND window, MessageObserver observer);
void removeMessageObserver(HWND window, int id);

// --- the tree (WindowTree.cpp) ---

// A top-level window is a child of the desktop or of the message-only root.
bool isTopLevelLocked(const Window& w);
bool isRootLocked(HWND window); // the desktop or the message-only root
// The top-level ancestor of a window (itself when it is one).
HWND rootLocked(HWND window);
// Whether `ancestor` is `window` or one of its ancestors through parents.
bool isSelfOrAncestorLocked(HWND ancestor, HWND window);
// The window and its descendants: pre-order (the window first) or post-order.
std::vector<HWND> subtreeLocked(HWND window, bool postOrder);
// The top-level windows `owner` owns, in z-order.
std::vector<HWND> ownedLocked(HWND owner);
// Takes the window out of its parent's children.
void unlinkLocked(Window& w);
// Puts the window among `parent`'s children by `after` (HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST or a sibling); top-level windows keep the
// topmost band above the others and owned windows above their owners.
void linkLocked(Window& w, Window& parent, HWND after);
// A z-order change among the current siblings; `moveOwned` brings the owned
// windows along (SWP_NOOWNERZORDER clear). Whether the order changed.
bool restackLocked(Window& w, HWND after, bool moveOwned);
// WS_VISIBLE on the window and every ancestor.
bool visibleLocked(const Window& w);

// --- geometry (Geometry.cpp) ---

struct Insets {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
// The non-client model (user32/geometry.h) with `menuRows` rows of menu
// bar; scroll bars only when asked.
Insets frameInsets(DWORD style, DWORD exStyle, int menuRows, bool scrollBars);
// The rows of menu bar a window shows (0 without a bar).
inline int menuRowsOf(const Window& w)
{
    return (w.menu && !(w.style & WS_CHILD)) ? w.menuRows : 0;
}
// The frame thickness alone (the part a maximised window pushes off-screen).
LONG frameThickness(DWORD style, DWORD exStyle);
// The client rectangle WM_NCCALCSIZE's default gives for a window rectangle.
RECT defaultClientRect(const Window& w, const RECT& window);
// Screen coordinates of a window's client origin and of its window rectangle.
POINT clientOriginLocked(const Window& w);
RECT screenWindowRectLocked(const Window& w);
RECT screenClientRectLocked(const Window& w);
// Whether the screen point lies in the window rectangle and its region.
bool containsPointLocked(const Window& w, POINT screen);
// The default WM_NCHITTEST answer.
LRESULT defaultHitTest(HWND window, POINT screen);
// The work area of the primary monitor (the harness may set it); asks the
// display provider, so not under the lock (Metrics.cpp).
RECT primaryWorkArea();
// The defaults a WM_GETMINMAXINFO carries, then the window's answer.
MINMAXINFO minMaxInfo(HWND window);
// Geometry search used by the routing and WindowFromPoint: the deepest window
// at a screen point that is visible and not excluded. A disabled child is
// passed over (its parent takes the point); a disabled top-level window is
// returned when `stopAtDisabled`, else passed over.
HWND deepestWindowLocked(POINT screen, const std::vector<HWND>& excluded, bool stopAtDisabled);
// ShowWindow's worker without the owned-window handling.
BOOL showWindow(HWND window, int command, bool withOwned);

// --- focus, activation and capture (Focus.cpp) ---

// SetActiveWindow with the WM_ACTIVATE code (WA_ACTIVE or WA_CLICKACTIVE).
HWND activateWindow(HWND window, WORD how);
// After `lost` was hidden or is going: activates its owner or the next
// visible top-level window of its thread, else nothing; the focus follows.
void activateNextAfter(HWND lost);
// Drops the focus when it lies in the window's subtree.
void dropFocusFrom(HWND window);
// Releases the capture when it lies in the window's subtree.
void dropCaptureFrom(HWND window);

// --- input (InputRouting.cpp, Input.cpp) ---

// Puts a raw record into the queue of the thread it goes to (the capture's,
// the window's under the point, the focus's) and wakes it; records nobody
// takes only move the pointer. Any thread.
void postInput(InputRecord record);
// Puts a record into a given thread's queue; false when it has none.
bool postInputToThread(DWORD thread, InputRecord record);
// Routes the record at the head of the calling thread's input (sending
// WM_NCHITTEST where needed), without the side effects of retrieving it.
// Called without the lock.
RoutedInput routeInput(const InputRecord& record);
// Whether a message range can hold input messages at all.
bool rangeMayHoldInput(UINT first, UINT last);
// The retrieval's side effects of a routed record about to be returned
// (WM_MOUSEACTIVATE and activation, WM_SETCURSOR, double clicks, mouse-leave
// tracking, key state); false when the message is to be dropped (a blocked or
// eaten press). Called without the lock; `record` has already left the queue.
bool acceptInput(const InputRecord& record);
// The characters a key message makes for TranslateMessage.
std::u16string charactersOfKeyMessage(const MSG& message);
// US-layout characters of a key known only by virtual key.
std::u16string usLayoutCharacters(int virtualKey, bool shift, bool capsLock, bool control);
// The set-1 scan code and extended flag of a virtual key (US layout).
std::pair<WORD, bool> scanCodeOf(int virtualKey);
// The key state of a virtual key for the calling thread (GetKeyState).
SHORT threadKeyState(int virtualKey);
// MK_ flags from the calling thread's key state.
WPARAM mouseKeyFlags();
// Forgets the routed key and button state of every thread and the last click.
void resetInputState();

// --- painting (Paint.cpp) ---

// Geometry, z-order, visibility, styles or shapes changed: window contexts
// work out their visible region again. Any thread, with or without the lock.
void layoutChanged();
// Under the lock, after SetWindowPos changed the window: the invalidations
// (all of it when shown, framed anew, moved inside its parent or resized
// with CS_HREDRAW / CS_VREDRAW; else the new strip), and the parent's and
// lower siblings' area it uncovered.
void windowPlacedLocked(Window& w, const RECT& oldWindow, const RECT& oldClient, bool wasVisible, UINT flags);
// Under the lock: the window region changed; the window redraws.
void windowShapeChangedLocked(Window& w);
// Under the lock: the window goes; it leaves its queue's paint count.
void forgetPaintLocked(Window& w);
// The surface of the window's top-level window and the window's part of it.
bool windowSurfacePart(HWND window, std::shared_ptr<Surface>& surface, RECT& part);
// DefWindowProcW's painting messages; false for the others.
bool defaultPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// The default WM_NCPAINT: frame, caption and edges (NonClientPaint.cpp).
void paintNonClient(HWND window);

// The menu bar and scroll bars of the default WM_NCPAINT, for the controls
// stand-in. Each painter gets the window context (window coordinates),
// clipped to the part it paints, after the frame and caption; it runs outside
// the lock. Without one the part is filled with COLOR_MENUBAR or
// COLOR_SCROLLBAR. The corner between two scroll bars is button face.
struct NonClientPainters {
    // A top-level window with a menu: `bar` is the band below the caption.
    std::function<void(HWND window, HDC dc, const RECT& bar)> menuBar;
    // WS_VSCROLL (vertical, right of the client) or WS_HSCROLL (below it).
    std::function<void(HWND window, HDC dc, bool vertical, const RECT& bar)> scrollBar;
};
void setNonClientPainters(NonClientPainters painters);
NonClientPainters nonClientPainters();
// Under the lock: the first window (parents before children) of the queue's
// thread that needs WM_PAINT within the filter, or null.
HWND windowToPaintLocked(const ThreadQueue& queue, HWND filter);

// --- scroll bars (controls/ScrollBars.cpp) ---

// Draws the window's scroll bars into its window context.
void paintScrollBars(HWND window, HDC dc);
// A WM_NCLBUTTONDOWN on a bar: tracks it until the release; false elsewhere.
bool scrollBarPress(HWND window, WPARAM hit, LPARAM lParam);

// --- the menu bar (menus/MenuBar.cpp) ---

// The rows a bar of `menu` takes in a band `width` pixels wide (at least 1).
int menuBarRows(HMENU menu, LONG width);
// Paints the window's bar into its window context; `band` holds every row.
void paintMenuBar(HWND window, HDC dc, const RECT& band);

// --- the caret (controls/Caret.cpp) ---

// BeginPaint takes the caret of the window off the screen, EndPaint puts it
// back.
void caretBeforePaint(HWND window);
void caretAfterPaint(HWND window);

// --- loops (MoveSize.cpp) ---

// The move or size loop of WM_SYSCOMMAND; `command` is SC_MOVE or SC_SIZE
// with its low bits.
void runMoveSizeLoop(HWND window, WPARAM command);
// Tracks a press on a caption button until the release; the WM_SYSCOMMAND to
// send when it ends over the same button, else 0.
WPARAM trackCaptionButton(HWND window, LRESULT hit);

// --- hooks for the controls stand-in ---

// A hook that any thread may set and read; it lives for the whole process.
template <class T> class HookSlot {
public:
    void set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    T get()
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    std::mutex m_mutex;
    T m_value;
};

// The menu hook (SC_KEYMENU and SC_MOUSEMENU, for the menu stand-in).

using MenuHook = std::function<void(HWND window, WPARAM command, LPARAM lParam)>;
void setMenuHook(MenuHook hook);
MenuHook menuHook();

// --- metrics (Metrics.cpp) ---

// A table entry that needs no display provider (safe under the lock).
int fixedMetric(int index);
// Test overrides of table entries and of the double-click time.
void setMetricOverride(int index, int value);
void setDoubleClickTimeOverride(UINT milliseconds);
void clearMetricOverrides();
// The primary monitor's rectangle and work area (they ask the provider).
RECT primaryMonitorRect();

// --- messages (MessageQueue.cpp, Window.cpp) ---

// Set right before a procedure call of DispatchMessageW (a posted message)
// or of a message sent by another thread; callWindowProcedure takes them.
extern thread_local bool t_dispatchingPosted;
extern thread_local bool t_sentByOtherThread;
bool inSendFromOtherThread();

// Sends WM_SIZE and WM_MOVE for the window's current client rectangle.
void sendSizeAndMove(HWND window, bool moveFirst);
// Copies the window's text into a WM_GETTEXT buffer and such (DefWindowProc).
std::u16string windowText(HWND window);
void storeWindowText(HWND window, std::u16string text);

// Packs two coordinates as signed 16-bit values.
inline LPARAM packPoint(LONG x, LONG y)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}
inline POINT unpackPoint(LPARAM lParam)
{
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

} // namespace winapi::detail
