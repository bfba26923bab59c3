/*
 * Exercises window classes, creation, per-window data, destruction and thread ownership by
 * registering small window procedures and checking handles, error codes and recorded messages.
 * Messages reach the tests by two paths: creationProcedure writes to whatever g_creationLog points
 * at, while recordingProcedure finds its Recorder through the window's GWLP_USERDATA value. Both
 * kinds of log are locals of a test, so the pointer has to be in place before the messages of
 * interest are sent, and the log has to stay alive until the window is gone.
 */
#include "User32Tests.h"

#include <future>

using namespace winapi;
using namespace user32test;

namespace {

LRESULT abortingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning -1 from WM_CREATE comes late: the window already exists, so CreateWindowExW has to
    // destroy it again before it returns null.
    if (message == WM_CREATE)
        return -1;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT refusingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE comes before WM_CREATE, so FALSE here stops creation at an earlier stage than
    // abortingProcedure does.
    if (message == WM_NCCREATE)
        return FALSE;
    return DefWindowProcW(window, message, wParam, lParam);
}

struct CreationLog {
    std::vector<UINT> messages;
    LPVOID createParams = nullptr;
    std::u16string className;
};
// Null turns creationProcedure into a plain pass-through. The test points this at a stack object
// and clears it before that object goes out of scope.
CreationLog* g_creationLog = nullptr;

LRESULT creationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_creationLog) {
        g_creationLog->messages.push_back(message);
        if (message == WM_CREATE) {
            // For WM_CREATE lParam points to a CREATESTRUCTW that is valid during the message, so
            // the class name is copied into a string instead of keeping the pointer.
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            g_creationLog->createParams = cs->lpCreateParams;
            g_creationLog->className = cs->lpszClass;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT selfDestroyingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The nested call must return TRUE without sending WM_DESTROY again, or this procedure would
    // recurse without end. The message is still passed on afterwards, so the Recorder sees it.
    if (message == WM_DESTROY) {
        EXPECT_TRUE(DestroyWindow(window)); // a second call while being destroyed does nothing
    }
    return recordingProcedure(window, message, wParam, lParam);
}

// The structure starts zeroed, which leaves the instance null, matching the null instance that the
// tests pass to CreateWindowExW and UnregisterClassW. Returns 0 on failure.
ATOM registerClass(const char16_t* name, WNDPROC procedure)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = name;
    return RegisterClassW(&wc);
}

} // namespace

TEST(WindowClasses, RegisterTwiceFailsWithClassAlreadyExistsAndNamesIgnoreCase)
{
    ATOM atom = registerClass(u"Velmora.Test.Classes", DefWindowProcW);
    ASSERT_NE(atom, 0);
    SetLastError(0);
    EXPECT_EQ(registerClass(u"VELMORA.test.classes", DefWindowProcW), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    HWND byName = CreateWindowExW(0, u"velmora.TEST.classes", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    // MAKEINTATOM carries the atom in the low word of the name pointer, so the class is looked up
    // by number and no string is read.
    HWND byAtom =
        CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byAtom, nullptr);
    EXPECT_NE(byName, byAtom);

    // A class with live windows cannot be unregistered. Both windows have to go before the same
    // call succeeds below, and a further call then finds no class.
    EXPECT_FALSE(UnregisterClassW(u"Velmora.Test.Classes", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(byName);
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(u"Velmora.Test.Classes", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"Velmora.Test.Classes", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST(WindowClasses, UnknownClassOrParentFailsCreation)
{
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"velmora.test.NoSuchClass", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    registerRecordingClass();
    HWND dead = createRecordingWindow(nullptr);
    DestroyWindow(dead);
    EXPECT_EQ(CreateWindowExW(0, kRecordingClass, u"", WS_CHILD, 0, 0, 0, 0, dead, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(WindowCreation, SendsTheCreationMessagesWithTheCreationData)
{
    registerClass(u"velmora.test.Creation", creationProcedure);
    CreationLog log;
    g_creationLog = &log;
    int data = 0;
    HWND window = CreateWindowExW(0, u"velmora.test.Creation", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, &data);
    ASSERT_NE(window, nullptr);
    // Comparing the whole vector fixes the order and also rejects extra messages. Sizing is asked
    // for before WM_NCCREATE, and WM_SIZE and WM_MOVE come even for this empty window.
    EXPECT_EQ(log.messages,
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(log.createParams, &data);
    EXPECT_EQ(log.className, u"velmora.test.Creation");
    log.messages.clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(log.messages, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    g_creationLog = nullptr;
}

TEST(WindowCreation, ProcedureCanAbortCreation)
{
    struct Case {
        const char16_t* className;
        WNDPROC procedure;
    };
    for (const Case& c : {Case{u"velmora.test.AbortCreate", abortingProcedure},
                          Case{u"velmora.test.RefuseNcCreate", refusingProcedure}}) {
        registerClass(c.className, c.procedure);
        EXPECT_EQ(
            CreateWindowExW(0, c.className, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            nullptr);
        EXPECT_TRUE(UnregisterClassW(c.className, nullptr)) << "no window of the class may be left";
    }
}

TEST(WindowData, UserDataHoldsAFullPointerAndTheNarrowFormsAreThirtyTwoBits)
{
    Recorder recorder;
    HWND window = createRecordingWindow(&recorder);
    // The value has bits set in both halves, so cutting it to 32 bits anywhere on the way would
    // show.
    const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789ABCDEF0LL);
    SetWindowLongPtrW(window, GWLP_USERDATA, wide);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), wide);
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 0), wide) << "returns the previous value";

    // The 64-bit slot was just cleared, so the old value is 0. Storing -2 writes 0xFFFFFFFE, which
    // must widen to 0xFFFFFFFFFFFFFFFE; zero extension would read back as 4294967294.
    EXPECT_EQ(SetWindowLongW(window, GWL_USERDATA, -2), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), -2) << "sign-extended";
    EXPECT_EQ(GetWindowLongW(window, GWL_USERDATA), -2);

    SetLastError(0);
    // A procedure address does not fit in 32 bits, so the narrow call refuses this index.
    EXPECT_EQ(SetWindowLongW(window, GWL_WNDPROC, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongPtrW(window, 4), 0) << "no extra window bytes";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), WS_POPUP);
    // Puts the Recorder back before destruction, because recordingProcedure takes its Recorder
    // from this slot and WM_DESTROY would otherwise find -2 there.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&recorder));
    DestroyWindow(window);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

namespace {
// Holds the procedure that subclassProcedure forwards to. It must be set before the window
// receives a message other than WM_USER + 1, including those of DestroyWindow.
WNDPROC g_previousProcedure = nullptr;
LRESULT subclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        return 77;
    return CallWindowProcW(g_previousProcedure, window, message, wParam, lParam);
}
} // namespace

TEST(WindowData, ProcedureCanBeReplacedAndChained)
{
    Recorder recorder;
    recorder.reply = 5;
    HWND window = createRecordingWindow(&recorder);
    g_previousProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProcedure)));
    EXPECT_EQ(g_previousProcedure, &recordingProcedure);
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 77);
    EXPECT_EQ(SendMessageW(window, WM_USER + 2, 0, 0), 5);
    // WM_USER + 1 is missing because subclassProcedure answered it with 77 and did not chain.
    // WM_USER + 2 went through and came back with the Recorder's reply of 5.
    EXPECT_EQ(recorder.ids(), (std::vector<UINT>{WM_USER + 2}));
    DestroyWindow(window);
}

TEST(WindowDestruction, DestroysChildrenAndInvalidatesTheHandle)
{
    Recorder parentLog;
    // Separate logs show that parent and child each get one WM_DESTROY and one WM_NCDESTROY, but
    // say nothing about the order between the two windows.
    Recorder childLog;
    HWND parent = createRecordingWindow(&parentLog);
    HWND child = createRecordingWindow(&childLog, parent, WS_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(parentLog.ids(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(childLog.ids(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageW(parent, WM_USER, 0, 0), 0);
}

TEST(WindowDestruction, CloseThroughDefaultProcedureAndRepeatedDestroyFromWmDestroy)
{
    Recorder recorder;
    HWND window = createRecordingWindow(&recorder);
    // WM_CLOSE has no handling of its own here; the default procedure turns it into DestroyWindow.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));

    registerClass(u"velmora.test.SelfDestroying", selfDestroyingProcedure);
    Recorder selfLog;
    HWND self = CreateWindowExW(0, u"velmora.test.SelfDestroying", u"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, nullptr, nullptr);
    // The log is attached after creation, so the creation messages are not in it and the final
    // list holds just the two destruction messages.
    SetWindowLongPtrW(self, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&selfLog));
    EXPECT_TRUE(DestroyWindow(self));
    EXPECT_EQ(selfLog.ids(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST(WindowThreads, WindowBelongsToItsThreadAndEndsWithIt)
{
    std::promise<std::pair<HWND, DWORD>> created;
    // Keeps the owner thread, and with it the window, alive until the checks are done. It must be
    // set before join, or both threads would wait for each other.
    std::promise<void> checked;
    std::thread owner([&] {
        HWND window = createRecordingWindow(nullptr);
        created.set_value({window, detail::currentThreadId()});
        checked.get_future().wait();
    });
    auto [window, thread] = created.get_future().get();
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &pid), thread);
    EXPECT_EQ(pid, static_cast<DWORD>(::getpid()));
    EXPECT_NE(thread, detail::currentThreadId());
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window)) << "only the owning thread destroys a window";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    checked.set_value();
    owner.join();
    // The owner never called DestroyWindow; the end of its thread destroyed the window. Checking
    // after join makes sure that has happened.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), 0u);
}
