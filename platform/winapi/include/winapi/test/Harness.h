#pragma once
// Test harness of the window-system stand-in, for tests and self-tests only.
// Input goes in as raw records through the same routing as the display's
// (hit testing, capture, enabled state), so tests see the messages a user's
// hand would make; a message spy records what reaches a window's procedure;
// the environment (screen, metrics, clocks, optional exports, failing calls)
// is set here and put back when the Harness object goes.
//
// Input calls only queue records: the messages come when the thread retrieves
// them (pump(), or a modal loop the messages start). Everything runs on the
// calling thread, which should own the windows.

#include "winapi/kernel32.h"
#include "winapi/user32.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::test {

// A blocking wait got nothing within the hang deadline; what() names the loop.
class HangError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// While it lives the hang deadline is armed (10 s unless set); when it goes,
// every switch and setting of this header is back to its default, the idle
// hook is removed and the routed key and button state is forgotten.
class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;
};

// A blocking GetMessageW or WaitMessage that got nothing for this long throws
// HangError ("no message for 10000 ms in move loop"); 0 disarms it.
void setHangDeadline(std::chrono::milliseconds deadline);
// Runs on the calling thread whenever it is about to block, e.g. to act inside
// a modal loop; null removes it.
void setIdleHook(std::function<void()> hook);

// Retrieves, translates and dispatches what the calling thread's queue holds
// until nothing is left (timers included), at most `limit` messages; the
// number handled.
int pump(int limit = 100000);

enum class Button { Left, Right, Middle, X1, X2 };

// A window's client point in screen coordinates.
POINT clientPoint(HWND window, int x, int y);
void moveTo(POINT screen);
void press(POINT screen, Button button = Button::Left);
void release(POINT screen, Button button = Button::Left);
// A move to the point (when the pointer is elsewhere), a press and a release.
void click(POINT screen, Button button = Button::Left);
void doubleClick(POINT screen, Button button = Button::Left);
// A press at `from`, `steps` moves to `to`, a release there.
void drag(POINT from, POINT to, int steps = 4, Button button = Button::Left);
// Steps of WHEEL_DELTA, positive away from the user.
void wheel(POINT screen, int steps, bool horizontal = false);
// Keys by virtual key: scan code and extended flag of a US keyboard, the
// characters of a US layout (made by TranslateMessage).
void keyDown(int virtualKey);
void keyUp(int virtualKey);
void key(int virtualKey);
// A key down that produced these characters, as a display's keymap reports them.
void keyDown(int virtualKey, std::u16string characters);
// Text typed on a US keyboard: Shift around capitals and shifted symbols;
// characters it has no key for come as VK_PACKET-like records carrying them.
void typeText(std::u16string_view text);

// A file drop as from another program (velmora_winapi_dragdrop): WM_DROPFILES
// posted to the window or its nearest ancestor accepting files, the point in
// the window's client coordinates; false when none accepts files.
bool dropFiles(HWND window, POINT client, const std::vector<std::u16string>& paths);

// Touch contacts at screen points, routed to the window under the first
// contact; the calls made before the thread next retrieves a message form
// one frame. False when refused (a 17th contact, an unknown or repeated id).
bool touchDown(DWORD id, int x, int y);
bool touchMove(DWORD id, int x, int y);
bool touchUp(DWORD id);
// WM_TOUCH with these records and WM_GESTURE with this record, each through
// a fresh handle that is freed after the message when still open; the
// message's answer.
LRESULT sendTouchInput(HWND window, const std::vector<TOUCHINPUT>& inputs);
LRESULT sendGesture(HWND window, const GESTUREINFO& info);
// Touch-input and gesture-info handles not yet closed.
int openTouchHandles();
// The records of the window's last accepted SetGestureConfig call.
std::vector<GESTURECONFIG> lastGestureConfig(HWND window);

// Windows by class (empty: any), text, id and thread (0: any), in z-order,
// top-level windows and their descendants.
struct WindowQuery {
    std::u16string className;
    std::optional<std::u16string> text;
    std::optional<int> id;
    DWORD thread = 0;
};
std::vector<HWND> findWindows(const WindowQuery& query);
HWND findWindow(const WindowQuery& query);

struct SpyRecord {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted; // dispatched from the queue, not sent
    int depth;   // procedure calls already running on the thread
};

// Records every message that reaches the procedure of a window, or of every
// window of a class (also those made later), in order. The records outlive
// the windows.
class MessageSpy {
public:
    explicit MessageSpy(HWND window);
    static MessageSpy ofClass(std::u16string className);
    MessageSpy(MessageSpy&& other) noexcept;
    MessageSpy& operator=(MessageSpy&&) = delete;
    ~MessageSpy();

    std::vector<SpyRecord> records() const;
    // The message ids, all or only those named, in order.
    std::vector<UINT> messages() const;
    std::vector<UINT> messages(std::initializer_list<UINT> only) const;
    // The records of one message id.
    std::vector<SpyRecord> recordsOf(UINT message) const;
    void clear();

private:
    struct Log;
    MessageSpy(std::shared_ptr<Log> log, HWND window, std::u16string className);
    std::shared_ptr<Log> m_log;
    HWND m_window = nullptr;
    std::u16string m_className;
};

// One monitor of the size, with the work area (for example 1024 x 768 and
// (0, 0, 1024, 738)).
void setScreen(int width, int height, RECT workArea);
// Several monitors, each a rectangle and its work area; the first is primary.
struct Monitor {
    RECT monitor;
    RECT work;
};
void setMonitors(const std::vector<Monitor>& monitors);
// A GetSystemMetrics entry and the double-click time.
void setMetric(int index, int value);
void setDoubleClickTime(UINT milliseconds);
// The message clock (timers, message times, double clicks); null: the real one.
// Call clockMoved after moving it, so that waiting threads look again.
void setClock(std::function<std::uint64_t()> milliseconds);
void clockMoved();
// The wall time GetSystemTimeAsFileTime answers; null: the real one.
void setWallTime(const SYSTEMTIME* universalTime);

// Optional entry points: a built-in library ("user32.dll") or one export of it
// made unavailable to LoadLibraryW and GetProcAddress.
void setModuleAvailable(const char* module, bool available);
void setExportAvailable(const char* module, const char* name, bool available);
// Calls that answer their documented failure with `error` (0 ends it), by
// function ("CreateWindowExW", "SystemParametersInfoW") and, where a function
// serves many, a detail: the window class for CreateWindowExW,
// "SPI_GETWORKAREA" for SystemParametersInfoW; the control stand-ins name a
// control message by class and message ("COMBOBOX/CB_INSERTSTRING").
// GetOpenFileNameW and GetSaveFileNameW fail with `error` as their
// CommDlgExtendedError, MessageBoxW with it as its last error.
void failCall(const char* function, DWORD error);
void failCall(const char* function, std::u16string_view detail, DWORD error);

// Records the calls of the named functions while it lives, each with one
// argument that tells them apart: SetDIBitsToDevice its `lines`,
// ExtCreateRegion its rectangle count, CombineRgn its mode, BitBlt and
// AlphaBlend their width; of USER32, SetScrollInfo its bar, ShowScrollBar
// bar * 2 + show, RegisterTouchWindow its flags and SetGestureConfig its
// count; RegisterDragDrop and RevokeDragDrop their window handle. One log
// at a time.
class CallLog {
public:
    struct Call {
        std::string function;
        long long argument;
    };
    explicit CallLog(std::vector<std::string> functions);
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;
    // The calls since the last take, in order.
    std::vector<Call> take();
    // The arguments of one function's calls since the last take.
    std::vector<long long> take(const std::string& function);
};

// Snapshots as 8-bit RGB PNG files (the surface's colours, alpha left out):
// the window's part of its top-level surface, children included; a bitmap's
// pixels. False when the window or bitmap is none or the file cannot be written.
bool snapshotWindow(HWND window, const std::string& path);
bool snapshotBitmap(HBITMAP bitmap, const std::string& path);

} // namespace winapi::test
