/*
 * Drives CFrameWindow and its native window against each other: a change made on the frame is
 * checked in the window's styles, region, icon or position, and messages sent to the window are
 * checked in the frame and its listeners. Most tests configure a frame from makeFrame(), link it
 * and fetch its handle. The others cover failed creation, where link() must throw and leave no
 * core window, and attaching to a window that already exists.
 */
#include "CEllipseTabMask.h"
#include "FrameTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/gui/CFrameWindow.h"
#include "orvo/gui/win32/CCoreFrameWindow.h"
#include "testsupport/StringText.h"
#include "winapi/gdi32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace frametest;
using gui::win32::CCoreFrameWindow;
namespace wa = winapi;

class FrameWindow : public FrameTest {};

wa::DWORD styleOf(wa::HWND window)
{
    // GetWindowLongW returns a signed value; the cast lets it be masked and compared with the
    // unsigned style bits.
    return static_cast<wa::DWORD>(wa::GetWindowLongW(window, wa::GWL_STYLE));
}

wa::DWORD exStyleOf(wa::HWND window)
{
    return static_cast<wa::DWORD>(wa::GetWindowLongW(window, wa::GWL_EXSTYLE));
}

class CountingRectListener : public CObject, public virtual gui::IWindowRectListener {
public:
    void windowRectChanged(gui::IWindow*) override { ++count; }
    int count = 0;
};

TEST_F(FrameWindow, CloseAsksAndTellsTheListenersFromLastToFirst)
{
    std::vector<std::string> log;
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    for (int id = 1; id <= 3; ++id) {
        // The temporary reference ends with this statement, so the frame has to keep the listener
        // alive.
        frame->addOwnedFrameWindowListener(createObject<RecordingFrameListener>(id, &log).get());
    }
    frame->link();
    wa::HWND window = handleOf(frame.get());
    wa::SendMessageW(window, wa::WM_CLOSE, 0, 0);
    // All three are asked before the first is told, since a later refusal would make an earlier
    // notice wrong.
    EXPECT_EQ(log, (std::vector<std::string>{"ask 3", "ask 2", "ask 1", "tell 3", "tell 2", "tell 1"}));
    EXPECT_FALSE(wa::IsWindow(window));
    EXPECT_FALSE(frame->hasCoreWindow());
}

TEST_F(FrameWindow, AVetoKeepsTheWindowAndStopsTheQuestions)
{
    std::vector<std::string> log;
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    for (int id = 1; id <= 3; ++id) {
        auto listener = createObject<RecordingFrameListener>(id, &log);
        // Listener 3 agrees, 2 refuses, and 1 is never asked; no listener is told of a close.
        listener->agrees = id != 2;
        frame->addOwnedFrameWindowListener(listener.get());
    }
    frame->link();
    wa::HWND window = handleOf(frame.get());
    // The non-zero result marks the message as handled, and the window stays.
    EXPECT_EQ(wa::SendMessageW(window, wa::WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"ask 3", "ask 2"}));
    EXPECT_TRUE(wa::IsWindow(window));
}

TEST_F(FrameWindow, OpacitySwitchesTheLayeredStyleAndTruncatesTheAlpha)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    frame->link();
    wa::HWND window = handleOf(frame.get());
    auto alpha = [&] {
        wa::BYTE value = 0;
        wa::DWORD flags = 0;
        wa::COLORREF key = 0;
        // Fails for a window without layered attributes, which the -1 keeps apart from a real
        // alpha of 0.
        return wa::GetLayeredWindowAttributes(window, &key, &value, &flags) ? int(value) : -1;
    };
    frame->setOpacity(0.5);
    EXPECT_TRUE(exStyleOf(window) & wa::WS_EX_LAYERED);
    // 0.5 * 255 = 127.5 is cut to 127; likewise 0.999 * 255 = 254.745 gives 254 below.
    EXPECT_EQ(alpha(), 127);
    frame->setOpacity(1.0);
    EXPECT_FALSE(exStyleOf(window) & wa::WS_EX_LAYERED);
    {
        wa::test::MessageSpy spy(window);
        frame->setOpacity(1.0);
        // Changing a style sends messages to the window, so silence shows that setting the same
        // opacity again does not touch it.
        EXPECT_TRUE(spy.messages().empty());
    }
    frame->setOpacity(0.999);
    EXPECT_EQ(alpha(), 254);
}

TEST_F(FrameWindow, AHiddenFrameRemembersMaximisedUntilShown)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200}, false);
    frame->link();
    wa::HWND window = handleOf(frame.get());
    frame->setMaximized(true);
    // Maximising a native window also shows it, so the wish is only remembered until
    // setVisible(true) carries it out.
    EXPECT_FALSE(wa::IsZoomed(window));
    EXPECT_TRUE(frame->isMaximized());
    frame->setVisible(true);
    EXPECT_TRUE(wa::IsZoomed(window));
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(FrameWindow, BoundsOnAMaximisedFrameRestoreWithoutNotifications)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    frame->link();
    wa::HWND window = handleOf(frame.get());
    frame->setMaximized(true);
    ASSERT_TRUE(wa::IsZoomed(window));
    auto* core = coreOf(frame.get());
    auto listener = createObject<CountingRectListener>();
    // Added after maximising, so that only notifications caused by setBounds are counted.
    core->addWindowRectListener(listener.get());
    core->setBounds({50, 60, 320, 240});
    EXPECT_EQ(listener->count, 0);
    EXPECT_FALSE(wa::IsZoomed(window));
    EXPECT_FALSE(core->isMaximized());
    EXPECT_EQ(core->getBounds(), (CRect{50, 60, 320, 240}));
    // Both must agree: old restored bounds left behind would return the next time the window is
    // restored.
    EXPECT_EQ(core->getRestoredBounds(), (CRect{50, 60, 320, 240}));
    core->removeWindowRectListener(listener.get());
}

TEST_F(FrameWindow, ResizableChangesOnlyTheFrameBits)
{
    P<gui::CFrameWindow> framed = makeFrame({100, 100, 300, 200});
    framed->link();
    framed->setResizable(false);
    wa::DWORD style = styleOf(handleOf(framed.get()));
    // A fixed frame keeps a thin border in place of the sizing one and also loses its maximise
    // box.
    EXPECT_TRUE(style & wa::WS_BORDER);
    EXPECT_FALSE(style & wa::WS_THICKFRAME);
    EXPECT_FALSE(style & wa::WS_MAXIMIZEBOX);

    P<gui::CFrameWindow> popup = makeFrame({100, 100, 300, 200});
    popup->setFrameStyle(gui::IFrameWindow::kPopup);
    // Linked as not resizable, so that the style read below is a baseline without WS_THICKFRAME.
    popup->setResizable(false);
    popup->link();
    wa::HWND window = handleOf(popup.get());
    wa::DWORD before = styleOf(window);
    EXPECT_EQ(before & (wa::WS_POPUP | wa::WS_SYSMENU), wa::WS_POPUP | wa::WS_SYSMENU);
    popup->setResizable(true);
    // Equality shows that a popup gains the sizing border alone, without a maximise box.
    EXPECT_EQ(styleOf(window), before | wa::WS_THICKFRAME);
}

TEST_F(FrameWindow, CentresInTheWorkAreaWithTruncation)
{
    P<gui::CFrameWindow> frame = makeFrame({0, 0, 300, 200});
    frame->link();
    frame->centerOnScreen();
    // (1024 - 300) / 2 = 362 and (738 - 200) / 2 = 269, using the work area's height and not the
    // screen's 768.
    EXPECT_EQ(frame->getPosition(), (gui::CPoint{362, 269}));
    EXPECT_EQ(coreOf(frame.get())->getPosition(), (gui::CPoint{362, 269}));

    P<gui::CFrameWindow> large = makeFrame({0, 0, 1101, 800});
    large->link();
    large->centerOnScreen();
    // (1024 - 1101) / 2 = -38.5 is cut towards zero to -38, where rounding down would give -39;
    // (738 - 800) / 2 is exactly -31.
    EXPECT_EQ(large->getPosition(), (gui::CPoint{-38, -31}));
}

TEST_F(FrameWindow, IconAndMenuComeFromTheResourceUris)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    frame->setOptions(resourceOptions("winModRes:///*1", "winModRes:///MAINMENU").get());
    frame->link();
    wa::HWND window = handleOf(frame.get());
    EXPECT_NE(wa::SendMessageW(window, wa::WM_GETICON, wa::ICON_BIG, 0), 0);
    EXPECT_NE(wa::SendMessageW(window, wa::WM_GETICON, wa::ICON_SMALL, 0), 0);
    wa::HMENU menu = wa::GetMenu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(wa::GetMenuItemCount(menu), 2);
    EXPECT_EQ(wa::GetMenuItemCount(wa::GetSubMenu(menu, 0)), 3);
    EXPECT_EQ(wa::GetMenuItemID(wa::GetSubMenu(menu, 1), 0), 201u);

    P<gui::CFrameWindow> skipping = makeFrame({100, 100, 300, 200});
    skipping->setOptions(resourceOptions("winModRes:///*1", "winModRes:///MAINMENU").get());
    // Set before link(), with the same options as above, so the flag alone explains the missing
    // icon and menu.
    skipping->setSkipResources(true);
    skipping->link();
    EXPECT_EQ(wa::SendMessageW(handleOf(skipping.get()), wa::WM_GETICON, wa::ICON_BIG, 0), 0);
    EXPECT_EQ(wa::GetMenu(handleOf(skipping.get())), nullptr);
}

TEST_F(FrameWindow, AnIconUriThatDoesNotParseLeavesNoWindow)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    frame->setOptions(resourceOptions("winModRes://12x/*1", nullptr).get());
    EXPECT_THROW(frame->link(), CParseError);
    EXPECT_FALSE(frame->hasCoreWindow());
    // Searches by class name, because a window left behind could not be found through the frame,
    // which has no core window.
    EXPECT_TRUE(wa::test::findWindows({CCoreFrameWindow::kClassName, std::nullopt, std::nullopt, 0}).empty());
}

TEST_F(FrameWindow, CreationFailureIsReported)
{
    wa::test::failCall("CreateWindowExW", CCoreFrameWindow::kClassName, 8);
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    try {
        frame->link();
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "Error creating window.");
    }
    EXPECT_FALSE(frame->hasCoreWindow());
}

TEST_F(FrameWindow, TheShapeFollowsTheMaskAndItsSize)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    frame->setShapeMask(createObject<guitest::CEllipseTabMask>().get());
    frame->link();
    wa::HWND window = handleOf(frame.get());
    auto regionBox = [&] {
        // GetWindowRgn copies into a region that must already exist, hence the empty one. Without
        // a window region it returns ERROR and the box stays all zero.
        wa::HRGN region = wa::CreateRectRgn(0, 0, 0, 0);
        wa::RECT box{};
        if (wa::GetWindowRgn(window, region) != wa::ERROR) {
            wa::GetRgnBox(region, &box);
        }
        wa::DeleteObject(region);
        return CRect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    };
    EXPECT_EQ(regionBox(), guitest::CEllipseTabMask::boundsFor({300, 200}));

    frame->setSize({400, 260});
    // Lets messages queued by the resize run before the region is read again.
    wa::test::pump();
    EXPECT_EQ(regionBox(), guitest::CEllipseTabMask::boundsFor({400, 260}));

    frame->setShapeMask(nullptr);
    // ERROR here means that the window has no region any more, so it is a full rectangle again.
    EXPECT_EQ(wa::GetWindowRgn(window, wa::CreateRectRgn(0, 0, 0, 0)), wa::ERROR);
}

wa::WNDPROC g_oldProc = nullptr;
int g_oldProcMessages = 0;

wa::LRESULT oldProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message == wa::WM_USER + 7) {
        ++g_oldProcMessages;
        // A distinctive answer, which DefWindowProcW would not give, proves that this procedure
        // was reached.
        return 11;
    }
    return wa::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(FrameWindow, AnAttachedFrameLeavesItsWindowBehind)
{
    wa::WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &oldProc;
    windowClass.lpszClassName = u"FrameTestForeign";
    wa::RegisterClassW(&windowClass);
    wa::HWND foreign = wa::CreateWindowExW(0, u"FrameTestForeign", u"foreign", wa::WS_OVERLAPPEDWINDOW, 10,
                                           10, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // Remembers the procedure as the system reports it, so that the comparisons before and after
    // attaching use the same form.
    g_oldProc = reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(foreign, wa::GWLP_WNDPROC));
    {
        P<gui::CFrameWindow> frame = makeFrame({10, 10, 200, 100});
        P<IBase> made = system->getCoreWindowFactory(gui::factory::kCoreFrameWindow);
        P<gui::ICoreFrameWindow> core =
            checkedCast<gui::ICoreFrameWindowFactory>(made.get())->attach(frame.get(), foreign);
        ASSERT_TRUE(core);
        EXPECT_NE(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(foreign, wa::GWLP_WNDPROC)), g_oldProc);
        // No window system: the layered call goes to the system directly.
        core->setOpacity(0.5);
        EXPECT_TRUE(exStyleOf(foreign) & wa::WS_EX_LAYERED);
    }
    EXPECT_TRUE(wa::IsWindow(foreign));
    EXPECT_EQ(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(foreign, wa::GWLP_WNDPROC)), g_oldProc);
    g_oldProcMessages = 0;
    // Equal pointers are not enough; the message shows that the restored procedure really receives
    // calls.
    EXPECT_EQ(wa::SendMessageW(foreign, wa::WM_USER + 7, 0, 0), 11);
    EXPECT_EQ(g_oldProcMessages, 1);
    wa::DestroyWindow(foreign);
}

class CountingAction : public CObject, public virtual IAction {
public:
    void run() override { ++runs; }
    int runs = 0;
};

TEST_F(FrameWindow, TheDestroyActionRunsAfterTheWindowWent)
{
    P<gui::CFrameWindow> frame = makeFrame({100, 100, 300, 200});
    auto action = createObject<CountingAction>();
    frame->setDestroyAction(action.get());
    frame->link();
    wa::DestroyWindow(handleOf(frame.get()));
    // The action is not run from inside DestroyWindow but later from the message loop, which
    // runUntil() keeps going until it has run once.
    EXPECT_EQ(action->runs, 0);
    EXPECT_TRUE(guitest::runUntil(system.get(), [&] { return action->runs == 1; }));
}

} // namespace
