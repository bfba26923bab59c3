// The test harness: input injection through the routing, window queries, the
// message spy and the environment switches.

#include "winapi/test/Harness.h"

#include "base/FailureSwitches.h"
#include "gdi32/Objects.h"
#include "gdi32/Png.h"
#include "threads/BuiltinModules.h"
#include "threads/Calendar.h"
#include "user32/Clock.h"
#include "user32/DisplayProvider.h"
#include "user32/MessageQueue.h"
#include "user32/WindowManager.h"
#include "user32/touch/Touch.h"

#include <algorithm>
#include <cctype>

namespace winapi::test {
namespace {

using namespace detail;

// Ten seconds without a message ends a waiting loop with HangError, so a stuck test fails instead
// of blocking the run.
constexpr std::chrono::milliseconds kDefaultDeadline{10000};

int buttonIndex(Button button)
{
    return static_cast<int>(button);
}

// Last step of each injection path. The time is stamped when the record is queued, not when it is
// retrieved, and the cast to DWORD wraps after 2^32 ms as GetTickCount does.
void inject(InputRecord record)
{
    record.time = static_cast<DWORD>(tickCount());
    postInput(std::move(record));
}

InputRecord mouseRecord(InputRecord::Kind kind, POINT at, Button button = Button::Left)
{
    InputRecord r;
    r.kind = kind;
    r.point = at;
    r.button = buttonIndex(button);
    return r;
}

POINT pointer()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// Where the last queued record left the pointer (records not yet retrieved
// have not moved GetCursorPos).
thread_local std::optional<POINT> t_queuedPointer;

// Prefers the queued position over GetCursorPos, so several gestures can be queued before a pump
// and still see each other's moves. Once this thread has queued a mouse record, that point is used
// until ~Harness resets it.
POINT lastPointer()
{
    return t_queuedPointer ? *t_queuedPointer : pointer();
}

// Records the position before injecting, so the next press, release, wheel or key is built from
// the place this record will leave the pointer.
void queueMouse(InputRecord::Kind kind, POINT at, Button button = Button::Left)
{
    t_queuedPointer = at;
    inject(mouseRecord(kind, at, button));
}

// No value in characters leaves hasCharacters unset. An empty string is different: it sets
// hasCharacters with nothing in it, which typeText uses for the key-up of VK_PACKET.
void queueKey(int virtualKey, bool down, std::optional<std::u16string> characters)
{
    InputRecord r;
    r.kind = down ? InputRecord::Kind::KeyDown : InputRecord::Kind::KeyUp;
    r.virtualKey = virtualKey;
    const auto [scan, extended] = scanCodeOf(virtualKey);
    r.scanCode = scan;
    r.extended = extended;
    if (characters) {
        r.hasCharacters = true;
        r.characters = std::move(*characters);
    }
    r.point = lastPointer();
    inject(std::move(r));
}

// Each field of the query that is set must agree, and unset ones are skipped. An empty class name
// and thread 0 count as unset, while text and id are optional, so an empty title or an id of 0 can
// still be asked for.
bool matches(HWND window, const WindowQuery& query)
{
    if (!query.className.empty()) {
        WCHAR name[256];
        const int n = GetClassNameW(window, name, 256);
        // Both sides go through foldName, the same folding MessageSpy applies to class names. The
        // window text further down is compared exactly.
        if (foldName(std::u16string_view(name, static_cast<std::size_t>(n))) != foldName(query.className))
            return false;
    }
    if (query.text) {
        const int length = GetWindowTextLengthW(window);
        // One extra unit leaves room for the terminator GetWindowTextW writes. The resize then
        // cuts the string to the count really copied, which drops the terminator before the
        // comparison.
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
        if (text != *query.text)
            return false;
    }
    if (query.id && GetDlgCtrlID(window) != *query.id)
        return false;
    if (query.thread && GetWindowThreadProcessId(window, nullptr) != query.thread)
        return false;
    return true;
}

// The US key that types a character, with Shift or not; 0 when none.
std::pair<int, bool> keyOfCharacter(char16_t c)
{
    // Letter keys use the code of the capital, so 'b' gives 1 + 'A' = 66 without Shift and 'B'
    // gives 66 with it.
    if (c >= u'a' && c <= u'z')
        return {c - u'a' + 'A', false};
    if (c >= u'A' && c <= u'Z')
        return {c, true};
    if (c >= u'0' && c <= u'9')
        return {c, false};
    // Everything else is found by asking the layout what each key makes, in ascending key order
    // and unshifted first. The first match wins.
    for (int key = 0; key < 256; ++key) {
        // The numeric pad makes characters such as '*' and '+' too. Skipping it leaves those to
        // the main keyboard keys with Shift.
        if (key >= VK_NUMPAD0 && key <= VK_DIVIDE)
            continue;
        for (bool shift : {false, true}) {
            const std::u16string made = usLayoutCharacters(key, shift, false, false);
            if (made.size() == 1 && made[0] == c && key != VK_TAB && key != VK_RETURN && key != VK_BACK &&
                key != VK_ESCAPE)
                return {key, shift};
        }
    }
    // Enter and Tab are kept out of the search above and answered here, so a line end or tab
    // always maps to its own key without Shift.
    if (c == u'\r' || c == u'\n')
        return {VK_RETURN, false};
    if (c == u'\t')
        return {VK_TAB, false};
    return {0, false};
}

} // namespace

// Adds nothing to SpyLog: the mutex and entries used below are inherited from it.
struct MessageSpy::Log : SpyLog {};

Harness::Harness()
{
    setHangDeadline(kDefaultDeadline);
}

// Most switches are set by free functions and held outside the Harness object, so this is where
// they are undone for the next test. A new switch needs its reset added here. The queued pointer
// is thread-local, so only the copy of the destroying thread is cleared.
Harness::~Harness()
{
    setHangDeadline(std::chrono::milliseconds(0));
    setIdleHook(nullptr);
    clearRequestedFailures();
    detail::setCallLog({});
    resetAvailability();
    setDisplayProvider(nullptr);
    clearMetricOverrides();
    detail::setClock(nullptr);
    setFixedWallTime(nullptr);
    resetInputState();
    forgetTouchContacts();
    t_queuedPointer.reset();
}

void setHangDeadline(std::chrono::milliseconds deadline)
{
    // Clamped before the narrowing, so a huge deadline stays positive: 30 days is 2592000000 ms,
    // which does not fit an int and becomes 2147483647.
    const auto ms = static_cast<int>(std::min<std::int64_t>(deadline.count(), 0x7FFFFFFF));
    setHangGuard(ms, [ms](const std::string& loop) {
        throw HangError("no message for " + std::to_string(ms) + " ms in " + loop);
    });
}

void setIdleHook(std::function<void()> hook)
{
    // The qualifier is needed. Without it the name would find this very function and recurse
    // without end; the same holds for the other wrappers here that share a name with detail.
    detail::setIdleHook(std::move(hook));
}

// Handles what is queued without waiting, up to limit messages, and returns how many were removed.
// A limit of 0 leaves the queue alone.
int pump(int limit)
{
    int count = 0;
    MSG msg{};
    while (count < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++count;
        if (msg.message == WM_QUIT) {
            // PeekMessageW has just taken the quit message out, so it is posted again for the loop
            // that owns the thread. It still counts, and nothing behind it is dispatched in this
            // call.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return count;
}

POINT clientPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

void moveTo(POINT screen)
{
    queueMouse(InputRecord::Kind::Move, screen);
}

// A real button never goes down away from the pointer, so a Move is queued first when the last
// position differs. A click elsewhere queues Move, ButtonDown, ButtonUp; one at the current
// position queues only the last two.
void press(POINT screen, Button button)
{
    const POINT at = lastPointer();
    if (at.x != screen.x || at.y != screen.y)
        moveTo(screen);
    queueMouse(InputRecord::Kind::ButtonDown, screen, button);
}

void release(POINT screen, Button button)
{
    const POINT at = lastPointer();
    if (at.x != screen.x || at.y != screen.y)
        moveTo(screen);
    queueMouse(InputRecord::Kind::ButtonUp, screen, button);
}

void click(POINT screen, Button button)
{
    press(screen, button);
    release(screen, button);
}

// The second click finds the pointer already in place, so no Move comes between the two. The
// sequence after any first Move is down, up, down, up.
void doubleClick(POINT screen, Button button)
{
    click(screen, button);
    click(screen, button);
}

void drag(POINT from, POINT to, int steps, Button button)
{
    press(from, button);
    // At least one step, so a drag always contains a Move between press and release, even when
    // both points are equal.
    steps = std::max(steps, 1);
    // Multiplying before dividing keeps the rounding from adding up. From x = 0 to 10 in 4 steps
    // gives 2, 5, 7, 10. The last step lands exactly on the target, so release queues no Move of
    // its own.
    for (int i = 1; i <= steps; ++i)
        moveTo(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    release(to, button);
}

void wheel(POINT screen, int steps, bool horizontal)
{
    const POINT at = lastPointer();
    if (at.x != screen.x || at.y != screen.y)
        moveTo(screen);
    InputRecord r =
        mouseRecord(horizontal ? InputRecord::Kind::HorizontalWheel : InputRecord::Kind::Wheel, screen);
    // One step is one notch of WHEEL_DELTA (120), and the sign is the direction: -2 gives -240.
    // The record skips queueMouse because the pointer is already at this point by now.
    r.delta = steps * WHEEL_DELTA;
    inject(std::move(r));
}

void keyDown(int virtualKey)
{
    queueKey(virtualKey, true, std::nullopt);
}

void keyUp(int virtualKey)
{
    queueKey(virtualKey, false, std::nullopt);
}

void key(int virtualKey)
{
    keyDown(virtualKey);
    keyUp(virtualKey);
}

void keyDown(int virtualKey, std::u16string characters)
{
    queueKey(virtualKey, true, std::move(characters));
}

// Queues each UTF-16 unit on its own, with Shift pressed and released around every character that
// needs it. "aB" becomes A down, A up, Shift down, B down, B up, Shift up.
void typeText(std::u16string_view text)
{
    for (char16_t c : text) {
        const auto [virtualKey, shift] = keyOfCharacter(c);
        if (!virtualKey) {
            // No key of the US layout makes this character, so it travels in the record itself as
            // a VK_PACKET press. A character outside the BMP goes as two such pairs, one for each
            // surrogate.
            queueKey(VK_PACKET, true, std::u16string(1, c));
            queueKey(VK_PACKET, false, std::u16string());
            continue;
        }
        if (shift)
            keyDown(VK_SHIFT);
        keyDown(virtualKey);
        keyUp(virtualKey);
        if (shift)
            keyUp(VK_SHIFT);
    }
}

// Collects first and filters afterwards. Matching reads window text, which may run window code, so
// a handle collected earlier can be gone by its turn; IsWindow drops those.
std::vector<HWND> findWindows(const WindowQuery& query)
{
    std::vector<HWND> all;
    EnumChildWindows(
        nullptr,
        [](HWND window, LPARAM data) {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> found;
    for (HWND h : all)
        if (IsWindow(h) && matches(h, query))
            found.push_back(h);
    return found;
}

HWND findWindow(const WindowQuery& query)
{
    const auto found = findWindows(query);
    return found.empty() ? nullptr : found.front();
}

// Registers the log under the window handle, or under the folded class name when there is no
// window. The log is shared with the user state, and list and spyCount change under the same lock.
MessageSpy::MessageSpy(std::shared_ptr<Log> log, HWND window, std::u16string className)
    : m_log(std::move(log)), m_window(window), m_className(std::move(className))
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    if (m_window)
        state.spies[reinterpret_cast<std::uintptr_t>(m_window)].push_back(m_log);
    else
        state.classSpies.emplace_back(foldName(m_className), m_log);
    state.spyCount.fetch_add(1);
}

MessageSpy::MessageSpy(HWND window) : MessageSpy(std::make_shared<Log>(), window, std::u16string()) {}

MessageSpy MessageSpy::ofClass(std::u16string className)
{
    return MessageSpy(std::make_shared<Log>(), nullptr, std::move(className));
}

// Moving leaves the source without a log, which its destructor takes as having nothing to
// unregister. The registration and spyCount therefore pass on unchanged.
MessageSpy::MessageSpy(MessageSpy&& other) noexcept
    : m_log(std::move(other.m_log)), m_window(other.m_window), m_className(std::move(other.m_className))
{
}

MessageSpy::~MessageSpy()
{
    if (!m_log)
        return;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    if (m_window) {
        auto it = state.spies.find(reinterpret_cast<std::uintptr_t>(m_window));
        if (it != state.spies.end()) {
            auto& logs = it->second;
            logs.erase(std::remove(logs.begin(), logs.end(), m_log), logs.end());
            // The map entry goes with its last log, so no empty list stays behind under a handle
            // value that a later window may get.
            if (logs.empty())
                state.spies.erase(it);
        }
    } else {
        auto& logs = state.classSpies;
        logs.erase(std::remove_if(logs.begin(), logs.end(),
                                  [&](const auto& entry) { return entry.second == m_log; }),
                   logs.end());
    }
    state.spyCount.fetch_sub(1);
}

// Copies the entries while holding the log's mutex. The filters below work on such a copy, so they
// need no lock and messages arriving meanwhile do not disturb them.
std::vector<SpyRecord> MessageSpy::records() const
{
    std::vector<SpyRecord> out;
    std::lock_guard lock(m_log->mutex);
    for (const SpyEntry& e : m_log->entries)
        out.push_back(SpyRecord{e.window, e.message, e.wParam, e.lParam, e.posted, e.depth});
    return out;
}

std::vector<UINT> MessageSpy::messages() const
{
    std::vector<UINT> ids;
    for (const SpyRecord& r : records())
        ids.push_back(r.message);
    return ids;
}

// Keeps arrival order and repeats, so a test can compare the result with an expected sequence. An
// empty list selects nothing.
std::vector<UINT> MessageSpy::messages(std::initializer_list<UINT> only) const
{
    std::vector<UINT> ids;
    for (const SpyRecord& r : records())
        if (std::find(only.begin(), only.end(), r.message) != only.end())
            ids.push_back(r.message);
    return ids;
}

std::vector<SpyRecord> MessageSpy::recordsOf(UINT message) const
{
    std::vector<SpyRecord> out;
    for (const SpyRecord& r : records())
        if (r.message == message)
            out.push_back(r);
    return out;
}

void MessageSpy::clear()
{
    std::lock_guard lock(m_log->mutex);
    m_log->entries.clear();
}

void setScreen(int width, int height, RECT workArea)
{
    MonitorDescription m = defaultMonitor();
    m.monitor = RECT{0, 0, width, height};
    m.work = workArea;
    // The lambda holds its own copy of the description, so the provider stays valid after this
    // function returns.
    setDisplayProvider([m] { return std::vector<MonitorDescription>{m}; });
}

void setMonitors(const std::vector<Monitor>& monitors)
{
    std::vector<MonitorDescription> descriptions;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        MonitorDescription m = defaultMonitor();
        m.monitor = monitors[i].monitor;
        m.work = monitors[i].work;
        // The first monitor in the list is the primary one, so the caller's order matters.
        m.primary = i == 0;
        m.device = u"\\\\.\\DISPLAY" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9));
        descriptions.push_back(m);
    }
    setDisplayProvider([descriptions] { return descriptions; });
}

void setMetric(int index, int value)
{
    setMetricOverride(index, value);
}

void setDoubleClickTime(UINT milliseconds)
{
    setDoubleClickTimeOverride(milliseconds);
}

void setClock(std::function<std::uint64_t()> milliseconds)
{
    detail::setClock(std::move(milliseconds));
}

void clockMoved()
{
    notifyClockChanged();
}

// Null lifts the fixed time. A SYSTEMTIME that does not convert, such as month 13, leaves the
// current setting as it was.
void setWallTime(const SYSTEMTIME* universalTime)
{
    if (!universalTime) {
        setFixedWallTime(nullptr);
        return;
    }
    FILETIME time{};
    if (SystemTimeToFileTime(universalTime, &time))
        setFixedWallTime(&time);
}

namespace {

// Switching the theme library tells every window, as a theme change does.
void themeSwitched(const char* module)
{
    std::string name(module ? module : "");
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Runs for every module switch but acts only for the theme library, named with or without its
    // extension and in any case.
    if (name != "uxtheme.dll" && name != "uxtheme")
        return;
    // Windows of this thread are sent the message and have handled it on return. Those of other
    // threads get it posted, so this thread does not wait for their loops.
    const DWORD self = GetCurrentThreadId();
    for (HWND window : findWindows(WindowQuery{}))
        if (GetWindowThreadProcessId(window, nullptr) == self)
            SendMessageW(window, WM_THEMECHANGED, 0, 0);
        else
            PostMessageW(window, WM_THEMECHANGED, 0, 0);
}

} // namespace

void setModuleAvailable(const char* module, bool available)
{
    // Switched before the windows are told, so a window that asks for the theme again during
    // WM_THEMECHANGED meets the new state.
    detail::setModuleAvailable(module, available);
    themeSwitched(module);
}

void setExportAvailable(const char* module, const char* name, bool available)
{
    detail::setExportAvailable(module, name, available);
    themeSwitched(module);
}

void failCall(const char* function, DWORD error)
{
    setRequestedFailure(function, std::u16string(), error);
}

void failCall(const char* function, std::u16string_view detail, DWORD error)
{
    setRequestedFailure(function, std::u16string(detail), error);
}

CallLog::CallLog(std::vector<std::string> functions)
{
    detail::setCallLog(std::move(functions));
}

// Hands over an empty list, as ~Harness does, so logging does not outlast the scope of this
// object.
CallLog::~CallLog()
{
    detail::setCallLog({});
}

std::vector<CallLog::Call> CallLog::take()
{
    std::vector<Call> calls;
    for (auto& record : detail::takeCallLog())
        calls.push_back({std::move(record.function), record.argument});
    return calls;
}

// Filters one batch from take(), and calls of other functions in that batch are dropped. To
// examine several functions from the same batch, use the overload without a name.
std::vector<long long> CallLog::take(const std::string& function)
{
    std::vector<long long> arguments;
    for (const Call& call : take())
        if (call.function == function)
            arguments.push_back(call.argument);
    return arguments;
}

// Writes only the window's part of the surface that holds it. False means there was no surface or
// the file could not be written.
bool snapshotWindow(HWND window, const std::string& path)
{
    std::shared_ptr<detail::Surface> surface;
    RECT part{};
    if (!detail::windowSurfacePart(window, surface, part) || !surface)
        return false;
    return detail::writePng(*surface, part, path);
}

bool snapshotBitmap(HBITMAP bitmap, const std::string& path)
{
    auto object = detail::bitmapObject(bitmap);
    if (!object || !object->surface)
        return false;
    return detail::writePng(*object->surface, object->surface->bounds(), path);
}

} // namespace winapi::test
