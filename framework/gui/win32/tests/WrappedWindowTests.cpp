/*
 * Checks the framework window that is put around an existing native HWND. The tests create that
 * HWND with a window procedure of their own, act through the wrapper, and read the result back
 * with Win32 calls. Comparing GWLP_WNDPROC with that procedure shows whether the wrapper has
 * subclassed the window, and a click counter shows whether messages still reach it. The last test
 * adds a second thread with its own window and message loop.
 */
#include "FrameTestSupport.h"
#include "orvo/gui/win32/CWrappedWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace orvo;
using namespace frametest;
using gui::win32::CWrappedWindow;
namespace wa = winapi;

// Global because a window procedure gets no test object; SetUp sets it back to 0.
int g_nativeClicks = 0;

wa::LRESULT nativeProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message == wa::WM_LBUTTONUP) {
        ++g_nativeClicks;
    }
    return wa::DefWindowProcW(window, message, wParam, lParam);
}

class CountingVisibility : public CObject, public virtual gui::IWindowVisibilityListener {
public:
    void visibilityChanged(gui::IWindow*) override { ++count; }
    int count = 0;
};

// Counts releases only, so a click, which is a press and a release, counts once.
class CountingButtons : public CObject, public virtual gui::IMouseButtonListener {
public:
    void mouseButton(gui::IMouseButtonEvent* event) override
    {
        if (event->getKind() == gui::IMouseButtonEvent::kReleased) {
            ++releases;
        }
    }
    int releases = 0;
};

// Registers the native window class for a test and keeps the window it makes. The wrapper leaves
// that window alive, so TearDown destroys it if it still exists.
class WrappedWindow : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        wa::WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &nativeProc;
        windowClass.lpszClassName = u"WrappedTestNative";
        windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::WHITE_BRUSH));
        wa::RegisterClassW(&windowClass);
        g_nativeClicks = 0;
    }
    void TearDown() override
    {
        if (native && wa::IsWindow(native)) {
            wa::DestroyWindow(native);
        }
    }
    // A popup without a frame, so its position and size are exactly the numbers given here, which
    // the first test expects back. Stored in native for TearDown.
    wa::HWND makeNative(bool visible)
    {
        native = wa::CreateWindowExW(0, u"WrappedTestNative", u"native",
                                     wa::WS_POPUP | (visible ? wa::WS_VISIBLE : 0), 120, 80, 240, 160,
                                     nullptr, nullptr, nullptr, nullptr);
        return native;
    }
    wa::HWND native = nullptr;
};

TEST_F(WrappedWindow, MirrorsTheNativeWindowAndLeavesItAlive)
{
    wa::HWND window = makeNative(false);
    {
        auto wrapped = createObject<CWrappedWindow>(window, nullptr, system.get());
        EXPECT_TRUE(wrapped->hasCoreWindow());
        EXPECT_FALSE(wrapped->isVisible());
        EXPECT_EQ(wrapped->getPosition(), (gui::CPoint{120, 80}));
        EXPECT_EQ(wrapped->getSize(), (gui::CSize{240, 160}));
        auto visibility = createObject<CountingVisibility>();
        wrapped->addVisibilityListener(visibility.get());
        // Adding a listener must not itself report the current state.
        EXPECT_EQ(visibility->count, 0);
        wrapped->removeVisibilityListener(visibility.get());

        wrapped->setPosition({10, 20});
        wrapped->setText("renamed");
        wa::RECT rect{};
        wa::GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.top, 20);
        char16_t text[16] = {};
        wa::GetWindowTextW(window, text, 16);
        EXPECT_EQ(std::u16string(text), u"renamed");
        // No subclass without listeners that need it.
        EXPECT_EQ(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(window, wa::GWLP_WNDPROC)),
                  &nativeProc);
    }
    EXPECT_TRUE(wa::IsWindow(window));
}

TEST_F(WrappedWindow, MouseListenersSubclassWhileTheyAreThere)
{
    // Visible, because the clicks below have to land on it.
    wa::HWND window = makeNative(true);
    auto wrapped = createObject<CWrappedWindow>(window, nullptr, system.get());
    auto buttons = createObject<CountingButtons>();
    wrapped->addMouseButtonListener(buttons.get());
    EXPECT_NE(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(window, wa::GWLP_WNDPROC)), &nativeProc);
    wa::test::click(wa::test::clientPoint(window, 30, 30));
    wa::test::pump();
    EXPECT_EQ(buttons->releases, 1);
    // The native procedure still sees the messages.
    EXPECT_EQ(g_nativeClicks, 1);
    wrapped->removeMouseButtonListener(buttons.get());
    // Removing the last mouse listener puts the native procedure back, so the second click raises
    // g_nativeClicks to 2 while releases stays at 1.
    EXPECT_EQ(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(window, wa::GWLP_WNDPROC)), &nativeProc);
    wa::test::click(wa::test::clientPoint(window, 30, 30));
    wa::test::pump();
    EXPECT_EQ(buttons->releases, 1);
    EXPECT_EQ(g_nativeClicks, 2);

    // A listener still there when the wrapper goes: the procedure comes back.
    wrapped->addMouseButtonListener(buttons.get());
    wrapped = nullptr;
    EXPECT_EQ(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(window, wa::GWLP_WNDPROC)), &nativeProc);
}

TEST_F(WrappedWindow, ComesToTheFrontFromAnotherThreadsForeground)
{
    wa::HWND window = makeNative(true);
    auto wrapped = createObject<CWrappedWindow>(window, nullptr, system.get());
    // The threads send each other their activation messages: both keep
    // handling messages while they wait.
    const wa::DWORD mainThread = wa::GetCurrentThreadId();
    wa::HWND foreign = nullptr;
    wa::DWORD thread = 0;
    std::thread other([&] {
        foreign = wa::CreateWindowExW(0, u"WrappedTestNative", u"other", wa::WS_POPUP | wa::WS_VISIBLE, 500,
                                      300, 100, 100, nullptr, nullptr, nullptr, nullptr);
        wa::SetForegroundWindow(foreign);
        thread = wa::GetCurrentThreadId();
        // Tells the main thread that foreign and thread are set; it reads them only after this
        // message has come.
        wa::PostThreadMessageW(mainThread, wa::WM_APP, 0, 0);
        wa::MSG msg;
        while (wa::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            wa::DispatchMessageW(&msg);
        }
        // A window can be destroyed only by the thread that created it, so this happens here after
        // the loop ends.
        wa::DestroyWindow(foreign);
    });
    wa::MSG msg;
    // A thread message has no window, so the loop stops at the WM_APP posted above and not at one
    // sent to a window. GetMessageW gives 0 for WM_QUIT and -1 for an error, which also end it.
    while (wa::GetMessageW(&msg, nullptr, 0, 0) > 0 && !(msg.message == wa::WM_APP && !msg.hwnd)) {
        wa::DispatchMessageW(&msg);
    }
    EXPECT_EQ(wa::GetForegroundWindow(), foreign);
    wrapped->bringToFront();
    EXPECT_EQ(wa::GetForegroundWindow(), window);
    // Ends the other thread's GetMessageW loop; without it the join would wait forever.
    wa::PostThreadMessageW(thread, wa::WM_QUIT, 0, 0);
    other.join();
}

} // namespace
