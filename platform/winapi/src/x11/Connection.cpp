// The private Xlib connection: opening, atoms, extensions, the error
// handlers, the wait sources of the GUI thread and install().

#include "winapi/x11/Backend.h"

#include "base/KernelObject.h"
#include "user32/DisplayProvider.h"
#include "user32/MessageQueue.h"
#include "x11/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace winapi::x11 {
namespace detail {
namespace {

// Upper limit of events handled in one dispatchBatch(), so that a flood of them cannot hold the
// GUI thread; wakeIfQueued() brings it back for the rest.
constexpr int kBatch = 64;

// The process's one installation. The displaced handlers are kept both to pass on the errors of
// other connections and to be put back by uninstall().
struct Installed {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
    Display* display = nullptr; // for the process-wide error handlers
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIoError = nullptr;
    // Set by the error handler for the display: the last error's code.
    int lastError = 0;
    // Only grows: install() clears lastError but not this, so a caller can compare errorCount()
    // before and after its requests.
    int errors = 0;
};

Installed& installed()
{
    // Left allocated on purpose: Xlib may call the handlers while static objects are being
    // destroyed at exit.
    static Installed* slot = new Installed;
    return *slot;
}

// Xlib's handlers are process-wide and the toolkit has its own: errors of
// other connections go to the handler that was there before.
int onError(Display* display, XErrorEvent* error)
{
    Installed& slot = installed();
    if (display != slot.display)
        return slot.previousError ? slot.previousError(display, error) : 0;
    slot.lastError = error->error_code;
    ++slot.errors;
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    // The key is error code and request code: error 3 from request 20 is printed once, while error
    // 3 from request 15 still gets its own line.
    logOnce("x error " + std::to_string(error->error_code) + "/" + std::to_string(error->request_code),
            std::string("X error: ") + text + " (request " + std::to_string(error->request_code) + "." +
                std::to_string(error->minor_code) + ")");
    // Returning lets the process go on; Xlib's default handler would end it.
    return 0;
}

int onIoError(Display* display)
{
    Installed& slot = installed();
    if (display != slot.display && slot.previousIoError)
        return slot.previousIoError(display);
    return 0; // our exit handler keeps the process alive
}

// Called by Xlib in place of its exit() once the connection is dead. It just raises the flag,
// since an Xlib call is still on the stack; connectionLost() does the clearing up when
// dispatchBatch() or beforeWait() sees the flag.
void onIoExit(Display*, void*)
{
    Installed& slot = installed();
    if (slot.backend)
        slot.backend->lost = true;
}

Atom intern(Display* display, const char* name)
{
    // False makes the server create an atom that does not exist yet, so the answer does not depend
    // on whether a window manager has run before.
    return XInternAtom(display, name, False);
}

Atoms internAtoms(Display* d)
{
    Atoms a{};
    a.wmProtocols = intern(d, "WM_PROTOCOLS");
    a.wmDeleteWindow = intern(d, "WM_DELETE_WINDOW");
    a.wmState = intern(d, "WM_STATE");
    a.wmChangeState = intern(d, "WM_CHANGE_STATE");
    a.motifHints = intern(d, "_MOTIF_WM_HINTS");
    a.netWmName = intern(d, "_NET_WM_NAME");
    a.netWmIcon = intern(d, "_NET_WM_ICON");
    a.netWmPid = intern(d, "_NET_WM_PID");
    a.netWmState = intern(d, "_NET_WM_STATE");
    a.netWmStateModal = intern(d, "_NET_WM_STATE_MODAL");
    a.netWmStateAbove = intern(d, "_NET_WM_STATE_ABOVE");
    a.netWmStateMaxVert = intern(d, "_NET_WM_STATE_MAXIMIZED_VERT");
    a.netWmStateMaxHorz = intern(d, "_NET_WM_STATE_MAXIMIZED_HORZ");
    a.netWmStateHidden = intern(d, "_NET_WM_STATE_HIDDEN");
    a.netWmWindowType = intern(d, "_NET_WM_WINDOW_TYPE");
    a.typeNormal = intern(d, "_NET_WM_WINDOW_TYPE_NORMAL");
    a.typeDialog = intern(d, "_NET_WM_WINDOW_TYPE_DIALOG");
    a.typePopupMenu = intern(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    a.typeTooltip = intern(d, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    a.typeCombo = intern(d, "_NET_WM_WINDOW_TYPE_COMBO");
    a.netWmWindowOpacity = intern(d, "_NET_WM_WINDOW_OPACITY");
    a.netActiveWindow = intern(d, "_NET_ACTIVE_WINDOW");
    a.netWmMoveResize = intern(d, "_NET_WM_MOVERESIZE");
    a.netWorkarea = intern(d, "_NET_WORKAREA");
    a.netSupported = intern(d, "_NET_SUPPORTED");
    a.netSupportingWmCheck = intern(d, "_NET_SUPPORTING_WM_CHECK");
    a.utf8String = intern(d, "UTF8_STRING");
    a.cardinal = XA_CARDINAL;
    return a;
}

// XInput 2.2 with a direct touch device: the touch events are selected.
int touchOpcode(Display* display)
{
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return -1;
    int major = 2, minor = 2;
    // The call takes the version we ask for and overwrites it with the server's answer: 2.1 is
    // refused, 2.2 passes.
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return -1;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    bool touch = false;
    for (int i = 0; i < count && !touch; ++i)
        for (int c = 0; c < devices[i].num_classes; ++c)
            if (devices[i].classes[c]->type == XITouchClass)
                touch = true;
    XIFreeDeviceInfo(devices);
    // The opcode is what handle() compares with the extension of a generic event; -1 turns the
    // touch path off there.
    return touch ? opcode : -1;
}

} // namespace

void logOnce(const std::string& kind, const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string>* seen = new std::set<std::string>;
    std::lock_guard lock(mutex);
    // insert() tells whether the kind is new. A later message of the same kind is dropped even if
    // its text differs.
    if (seen->insert(kind).second)
        std::fprintf(stderr, "velmora: display: %s\n", message.c_str());
}

int errorCount()
{
    return installed().errors;
}

std::shared_ptr<Backend> current()
{
    Installed& slot = installed();
    std::lock_guard lock(slot.mutex);
    // Other threads get null as well: the connection belongs to the thread that opened it.
    if (!slot.backend || slot.backend->thread != winapi::detail::currentThreadId())
        return nullptr;
    return slot.backend;
}

std::shared_ptr<Backend> Backend::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        // With a null argument this gives the name that XOpenDisplay has just tried, taken from
        // DISPLAY.
        const char* name = XDisplayName(nullptr);
        logOnce("open", std::string("cannot open the X display \"") + (name ? name : "") +
                            "\"; windows stay off-screen");
        return nullptr;
    }
    std::shared_ptr<Backend> b(new Backend);
    b->display = display;
    b->screen = DefaultScreen(display);
    b->root = RootWindow(display, b->screen);
    b->visual = DefaultVisual(display, b->screen);
    b->depth = DefaultDepth(display, b->screen);
    b->atoms = internAtoms(display);
    // From here on this thread owns the connection; current() and usable() compare against it.
    b->thread = winapi::detail::currentThreadId();
    int major = 0, minor = 0, event = 0, error = 0;
    Bool pixmaps = False;
    b->hasShm = XShmQueryVersion(display, &major, &minor, &pixmaps) && XShmGetEventBase(display) >= 0;
    // Extension events are numbered from a base that the server assigns, so the completion event's
    // type has to be worked out at run time. -1 matches no event type.
    b->shmCompletion = b->hasShm ? XShmGetEventBase(display) + ShmCompletion : -1;
    b->hasShape = XShapeQueryExtension(display, &event, &error);
    b->hasRender = XRenderQueryExtension(display, &event, &error);
    b->xiOpcode = touchOpcode(display);
    Bool detectable = False;
    // Where the server supports this, a held key sends repeated presses without releases between
    // them. handle() looks ahead for the servers that do not.
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    // The modifier bit that Num Lock sets on this keymap.
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        // 0 when no key carries Num Lock. The loop must not run then, because unused slots of the
        // map are 0 too and would match.
        const ::KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
        for (int m = 0; m < 8 && numLock; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[m * map->max_keypermod + k] == numLock)
                    b->numLockMask = 1u << m;
        XFreeModifiermap(map);
    }
    XkbStateRec keyboard{};
    // Starting value for provideKeyState(), so that a Caps Lock already on is known before the
    // first event brings a state.
    if (XkbGetState(display, XkbUseCoreKbd, &keyboard) == Success)
        b->modifiers = keyboard.mods | keyboard.locked_mods;
    return b;
}

Backend::~Backend()
{
    close();
}

bool Backend::usable() const
{
    // False after close(), after a lost connection and on any thread but the owner's. The entry
    // points test this before they talk to Xlib.
    return display && !lost && thread == winapi::detail::currentThreadId();
}

void Backend::close()
{
    // close() can run twice, from uninstall() and again from the destructor; the null display ends
    // the second run.
    if (!display)
        return;
    // The sources go before their descriptors are closed, or the wait could poll a number that by
    // then belongs to something else. The exchange leaves -1 behind as the mark for "none".
    if (connectionSource >= 0)
        winapi::detail::removeWaitSource(std::exchange(connectionSource, -1));
    if (pendingSource >= 0)
        winapi::detail::removeWaitSource(std::exchange(pendingSource, -1));
    if (pendingFd >= 0)
        ::close(std::exchange(pendingFd, -1));
    if (!lost) {
        // Everything held on the server is released while the connection is still open, so
        // XCloseDisplay has to be the last step.
        ungrab();
        for (auto& [hwnd, top] : tops)
            if (top.xid) {
                dropShm(top);
                XDestroyWindow(display, top.xid);
            }
        freeCursors();
        if (gc)
            XFreeGC(display, gc);
        XCloseDisplay(display);
    }
    // A lost connection's memory stays: closing it would talk to the dead socket.
    tops.clear();
    byXid.clear();
    display = nullptr;
}

void Backend::connectionLost()
{
    // Having no sources means that this has run already, since it removes both of them; a repeated
    // call ends here.
    if (connectionSource < 0 && pendingSource < 0)
        return;
    lost = true;
    logOnce("lost", "the connection to the X server is lost; windows stay off-screen");
    // A hung-up socket keeps polling as ready, so a source left in place would wake the thread
    // without end.
    if (connectionSource >= 0)
        winapi::detail::removeWaitSource(std::exchange(connectionSource, -1));
    if (pendingSource >= 0)
        winapi::detail::removeWaitSource(std::exchange(pendingSource, -1));
    // Cleared by hand because ungrab() does nothing on a lost connection.
    grabbed = 0;
    // Client memory only: the pictures go, nothing is said to the server.
    for (auto& [hwnd, top] : tops)
        dropShm(top);
    tops.clear();
    byXid.clear();
}

void Backend::dispatchBatch()
{
    if (!usable())
        return;
    int handled = 0;
    while (handled < kBatch && !lost) {
        // Reads what the socket holds without blocking. With at least one event queued, XNextEvent
        // below cannot wait.
        if (XEventsQueued(display, QueuedAfterReading) == 0)
            break;
        // The read above may itself have found the connection dead, in which case onIoExit() has
        // set the flag in the meantime.
        if (lost)
            break;
        XEvent event;
        XNextEvent(display, &event);
        ++handled;
        handle(event);
    }
    if (lost) {
        connectionLost();
        return;
    }
    // Events left over from a full batch sit in Xlib's memory, where polling the socket does not
    // see them.
    wakeIfQueued();
}

void Backend::beforeWait()
{
    if (!usable())
        return;
    // Drawing comes first and the flush second: requests left in the output buffer would not reach
    // the server while the thread sleeps.
    presentAll();
    XFlush(display);
    if (lost) {
        connectionLost();
        return;
    }
    // The calls above may have read events from the socket into Xlib's queue, and the coming wait
    // would sleep over them.
    wakeIfQueued();
}

void Backend::wakeIfQueued()
{
    // XQLength counts the events in memory without reading the socket. The write makes the eventfd
    // readable and so ends the next wait. Its result can be ignored: a full counter refuses the
    // write but is readable already.
    if (XQLength(display) > 0 && pendingFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(pendingFd, &one, sizeof one);
    }
}

// At most limit items of a 32-bit property. The result is empty when the property is missing, has
// another type or cannot be read, so callers need just the one check.
std::vector<long> Backend::property32(XWindow window, Atom property, Atom type, long limit)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, limit, False, type, &actual, &format, &count, &after,
                           &data) != Success)
        return values;
    if (data && actual == type && format == 32 && count <= static_cast<unsigned long>(limit)) {
        // Xlib hands out format 32 items as an array of long, 8 bytes each on 64-bit Linux,
        // although the property holds 32 bits per item. Reading them as 32-bit integers would give
        // wrong values there.
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    // Xlib allocated the data, and it has to be freed even when type or format did not match.
    if (data)
        XFree(data);
    return values;
}

bool Backend::windowManagerRunning()
{
    // Asked from the server on each call, at the price of a round trip, so a manager that starts
    // or ends later is noticed.
    const auto check = property32(root, atoms.netSupportingWmCheck, XA_WINDOW, 1);
    return check.size() == 1 && check[0] != 0;
}

bool Backend::supportsNet(Atom atom)
{
    const auto list = property32(root, atoms.netSupported, XA_ATOM, 1024);
    return std::find(list.begin(), list.end(), static_cast<long>(atom)) != list.end();
}

// Keys the routing has not seen: the modifiers and locks of the last event.
void provideKeyState(const std::shared_ptr<Backend>& b)
{
    // The provider is stored outside the backend; a shared pointer in it would keep the backend
    // alive for as long as the provider is set.
    std::weak_ptr<Backend> weak = b;
    winapi::detail::setKeyStateProvider([weak](int key) {
        winapi::detail::KeyState answer;
        auto backend = weak.lock();
        if (!backend)
            return answer;
        const unsigned int m = backend->modifiers;
        switch (key) {
        case VK_SHIFT:
            answer.down = m & ShiftMask;
            break;
        case VK_CONTROL:
            answer.down = m & ControlMask;
            break;
        case VK_MENU:
            // Alt is taken to be on Mod1; only Num Lock's bit is looked up in the keymap.
            answer.down = m & Mod1Mask;
            break;
        case VK_CAPITAL:
            answer.toggled = m & LockMask;
            break;
        case VK_NUMLOCK:
            answer.toggled = m & backend->numLockMask;
            break;
        default:
            break;
        }
        return answer;
    });
}

// The X screen as the one monitor, for a process without the toolkit's
// providers; read once, answered from any thread.
void provideScreen(Backend& b)
{
    winapi::detail::MonitorDescription m = winapi::detail::defaultMonitor();
    m.monitor = RECT{0, 0, DisplayWidth(b.display, b.screen), DisplayHeight(b.display, b.screen)};
    // The whole screen stands as the work area unless workArea() finds a better one.
    m.work = m.monitor;
    RECT work{};
    if (b.workArea(work))
        m.work = work;
    m.primary = true;
    m.widthMm = DisplayWidthMM(b.display, b.screen);
    m.heightMm = DisplayHeightMM(b.display, b.screen);
    // Dots per inch from the width in millimetres, 25.4 to the inch, in whole numbers: 1920 pixels
    // on 508 mm give 1920 * 254 / 5080 = 96. A width of 0 keeps the default and avoids a division
    // by zero.
    if (m.widthMm > 0)
        m.dotsPerInch = static_cast<int>(m.monitor.right * 254 / (m.widthMm * 10));
    // The lambda holds a copy of the description and no backend, so answering needs neither the
    // display nor its thread.
    winapi::detail::setDisplayProvider([m] { return std::vector<winapi::detail::MonitorDescription>{m}; });
}

} // namespace detail

bool install()
{
    detail::Installed& slot = detail::installed();
    {
        std::lock_guard lock(slot.mutex);
        // A second install() succeeds without opening another connection.
        if (slot.backend)
            return true;
    }
    // Just the exact value "1" counts; "0", "true" or an empty value still opens the display.
    if (const char* headless = std::getenv("VELMORA_WINAPI_HEADLESS");
        headless && std::string(headless) == "1")
        return false;
    auto backend = detail::Backend::open();
    if (!backend)
        return false;
    {
        std::lock_guard lock(slot.mutex);
        slot.backend = backend;
        // Set before the handlers go in: onError() tells our errors from those of other
        // connections by this pointer.
        slot.display = backend->display;
        slot.lastError = 0;
    }
    slot.previousError = XSetErrorHandler(detail::onError);
    slot.previousIoError = XSetIOErrorHandler(detail::onIoError);
    // Applies to this connection alone; without it Xlib would end the process after the I/O error
    // handler returns.
    XSetIOErrorExitHandler(backend->display, detail::onIoExit, nullptr);

    std::weak_ptr<detail::Backend> weak = backend;
    backend->connectionSource =
        winapi::detail::addWaitSource(ConnectionNumber(backend->display), POLLIN, [weak](short revents) {
            if (auto b = weak.lock()) {
                // POLLNVAL means that the descriptor is not open, so the connection is given up at
                // once. After POLLERR or POLLHUP the batch still runs: events already received can
                // be handled, and Xlib finds the failure itself when it reads.
                if (revents & (POLLERR | POLLHUP | POLLNVAL))
                    b->lost = b->lost || (revents & POLLNVAL) != 0;
                b->dispatchBatch();
            }
        });
    // If no eventfd can be made, pendingFd stays negative and wakeIfQueued() and close() pass over
    // it.
    backend->pendingFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (backend->pendingFd >= 0)
        backend->pendingSource = winapi::detail::addWaitSource(backend->pendingFd, POLLIN, [weak](short) {
            if (auto b = weak.lock()) {
                std::uint64_t count = 0;
                // Reading sets the counter back to 0, which ends the readiness. It comes before
                // the batch because the batch may write to it again for what it leaves.
                [[maybe_unused]] const ssize_t n = ::read(b->pendingFd, &count, sizeof count);
                b->dispatchBatch();
            }
        });
    winapi::detail::setDisplayBackend(backend);
    detail::provideScreen(*backend);
    detail::provideKeyState(backend);
    // Windows made before: those shown get their X windows now.
    for (HWND window : [] {
             std::vector<HWND> existing;
             auto& state = winapi::detail::userState();
             std::lock_guard lock(state.mutex);
             // Direct children of the desktop that are visible and belong to this thread. The
             // handles are gathered under the lock and shown after it is released.
             for (auto& [handle, w] : state.windows)
                 if (w->parent == state.desktop && (w->style & WS_VISIBLE) &&
                     w->thread == winapi::detail::currentThreadId())
                     existing.push_back(w->handle);
             return existing;
         }())
        backend->windowShown(window, true);
    // After the loop, so that an active window shown there already has its X window.
    backend->activeChanged(GetActiveWindow());
    return true;
}

void uninstall()
{
    detail::Installed& slot = detail::installed();
    std::shared_ptr<detail::Backend> backend;
    {
        std::lock_guard lock(slot.mutex);
        // Taken out under the lock, so current() and isInstalled() see nothing from here on, and a
        // second uninstall() finds null and returns.
        backend = std::move(slot.backend);
    }
    if (!backend)
        return;
    // The providers are unhooked before the connection closes, so that no call arrives at a
    // backend that is half torn down.
    winapi::detail::setDisplayBackend(nullptr);
    winapi::detail::setDisplayProvider(nullptr);
    winapi::detail::setKeyStateProvider(nullptr);
    backend->close();
    std::lock_guard lock(slot.mutex);
    // Put back after close(), whose requests can still cause X errors that onError() should
    // receive.
    XSetErrorHandler(slot.previousError);
    XSetIOErrorHandler(slot.previousIoError);
    slot.display = nullptr;
}

bool isInstalled()
{
    detail::Installed& slot = detail::installed();
    std::lock_guard lock(slot.mutex);
    return slot.backend != nullptr;
}

} // namespace winapi::x11
