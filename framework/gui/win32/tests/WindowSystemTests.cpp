/*
 * Checks the Win32 window system through a winapi layer whose modules, exports, screen, mouse and
 * call failures a test can set. Tests on missing modules or exports hide them first and then
 * create the CWindowSystem, so the object starts out without them. Periodic work is driven by
 * calling work() directly instead of waiting for a timer. Mouse tests move the pointer and pump
 * messages before they look at the outcome.
 */
#include "orvo/Exceptions.h"
#include "orvo/gui/CMenus.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/MessageBox.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "orvo/win32/PlatformBinding.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace orvo;
using orvo::gui::win32::CWindowSystem;
namespace wa = winapi;

// A worker with a fixed interval that counts its work() calls. It keeps no link to its managers,
// so tests take it out with removeWorker themselves. The factory test also uses it as a plain
// object to register.
class TestWorker : public CObject, public virtual IWorker {
public:
    explicit TestWorker(std::int32_t interval) : m_interval(interval) {}
    void work() override { ++works; }
    std::int64_t getLastWorkTime() override { return 0; }
    std::int32_t getInterval() override { return m_interval; }
    void addManager(IWorkerManager*) override {}
    bool removeManager(IWorkerManager*) override { return true; }
    int works = 0;

private:
    std::int32_t m_interval;
};

// A core window that records what the enter/leave tracking tells it.
class TrackedWindow : public gui::win32::CCoreWindow {
public:
    explicit TrackedWindow(wa::HWND window) : CCoreWindow(nullptr, nullptr, window, false) {}
    // Only stores the value. The field starts out false, so reading false does not prove that a
    // call came.
    void setMouseInside(bool value) override { inside = value; }
    bool inside = false;
};

// The harness is a fixture member: it exists before a test body starts and outlasts the body's
// locals, so window systems held there are released while it is still up.
class WindowSystem : public ::testing::Test {
protected:
    wa::test::Harness harness;
};

// Makes a visible window: a child placed relative to the parent's client area, or without a parent
// a popup in screen coordinates. The class is registered on each call; a repeat fails because the
// name is taken, and the window then uses the class already there.
wa::HWND makeWindow(wa::HWND parent, int x, int y, int width, int height)
{
    wa::WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = wa::DefWindowProcW;
    windowClass.lpszClassName = u"GuiTestWindow";
    wa::RegisterClassW(&windowClass);
    wa::DWORD style = parent ? wa::WS_CHILD | wa::WS_VISIBLE : wa::WS_POPUP | wa::WS_VISIBLE;
    return wa::CreateWindowExW(0, u"GuiTestWindow", u"", style, x, y, width, height, parent, nullptr, nullptr,
                               nullptr);
}

TEST_F(WindowSystem, TimerIntervalFollowsTheWorkersWithinItsBounds)
{
    struct Case {
        std::vector<std::int32_t> workers;
        std::int32_t timer;
    };
    // The expected values fit the greatest common divisor of the intervals, raised to at least 20:
    // 40 and 60 give 20, while 10 and 15 give 5 and end at 20. An interval of 0 does not count, so
    // 0 and 50 give 50. No workers gives 100.
    const Case cases[] = {{{}, 100}, {{10, 15}, 20}, {{40, 60}, 20}, {{250}, 250}, {{0, 50}, 50}};
    for (const Case& c : cases) {
        P<CWindowSystem> system = createObject<CWindowSystem>();
        std::vector<P<TestWorker>> workers;
        for (std::int32_t interval : c.workers) {
            workers.push_back(createObject<TestWorker>(interval));
            system->addWorker(workers.back().get());
        }
        EXPECT_EQ(system->getTimerInterval(), c.timer) << c.workers.size() << " workers";
        for (auto& worker : workers) {
            system->removeWorker(worker.get());
        }
        // With the last worker gone the timer is back at its value for no workers, so a removed
        // interval must not linger.
        EXPECT_EQ(system->getTimerInterval(), 100);
    }
}

TEST_F(WindowSystem, WorkLetsTheWorkersWork)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    P<TestWorker> worker = createObject<TestWorker>(20);
    system->addWorker(worker.get());
    // Runs one pass by hand, so no timer message has to arrive. The cast reaches IWorker by way of
    // IWindowSystem.
    static_cast<IWorker*>(static_cast<gui::IWindowSystem*>(system.get()))->work();
    EXPECT_EQ(worker->works, 1);
    system->removeWorker(worker.get());
}

TEST_F(WindowSystem, BrushesAreSharedPerColourUntilReleased)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    // A COLORREF is laid out as 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
    P<gui::win32::IWin32Brush> red = system->getBrush(0x0000FF);
    P<gui::win32::IWin32Brush> again = system->getBrush(0x0000FF);
    P<gui::win32::IWin32Brush> blue = system->getBrush(0xFF0000);
    EXPECT_EQ(red.get(), again.get());
    EXPECT_NE(red.get(), blue.get());
    ASSERT_NE(red->getHandle(), nullptr);
    wa::LOGBRUSH info{};
    ASSERT_EQ(wa::GetObjectW(red->getHandle(), sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.lbColor, 0x0000FFu);

    // The raw handle is kept because the brush object is about to go. Both references have to be
    // dropped, since either one alone would keep the shared brush alive.
    wa::HBRUSH handle = red->getHandle();
    red = nullptr;
    again = nullptr;
    // The last release deleted the GDI brush and left the cache.
    EXPECT_EQ(wa::GetObjectW(handle, sizeof(info), &info), 0);
    // Asking for the colour again must make a working brush and not find the deleted one. The
    // handle is not compared with the old value, as GDI may hand out the same value again.
    P<gui::win32::IWin32Brush> fresh = system->getBrush(0x0000FF);
    EXPECT_NE(fresh->getHandle(), nullptr);

    // A brush that outlives the window system still deletes its handle.
    wa::HBRUSH blueHandle = blue->getHandle();
    // The order matters: the window system goes first, while blue and fresh still hold brushes
    // that came from it.
    system = nullptr;
    blue = nullptr;
    fresh = nullptr;
    EXPECT_EQ(wa::GetObjectW(blueHandle, sizeof(info), &info), 0);
}

TEST_F(WindowSystem, BrushesAreReleasedFromOtherThreads)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&system, t] {
            for (int i = 0; i < 200; ++i) {
                // Even threads ask for colours 0 to 2 and odd ones for 1 to 3, so 1 and 2 are
                // wanted by all four. The brush is dropped at the end of each pass, which sets the
                // last release in one thread against a lookup in another.
                P<gui::win32::IWin32Brush> brush = system->getBrush(static_cast<wa::COLORREF>(i % 3 + t % 2));
                EXPECT_NE(brush->getHandle(), nullptr);
            }
        });
    }
    // The threads use system by reference, so they have to end before it is released.
    for (auto& thread : threads) {
        thread.join();
    }
}

TEST_F(WindowSystem, StandardCursorsHaveTwelveKindsOfTheirOwn)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    // Uses the cursor without a null check, so it may be called only with kinds 0 to 11.
    auto handleOf = [&](int kind) {
        return dynamicCast<gui::win32::IWin32MouseCursor>(system->getMouseCursor(kind).get())->getHandle();
    };
    for (int kind = 0; kind < 12; ++kind) {
        EXPECT_NE(system->getMouseCursor(kind), nullptr) << kind;
    }
    EXPECT_EQ(system->getMouseCursor(12), nullptr);
    EXPECT_EQ(system->getMouseCursor(-1), nullptr);
    // Kinds 8 and 3 are two cursor objects over one system handle: the objects differ, the handles
    // are equal.
    EXPECT_NE(system->getMouseCursor(8).get(), system->getMouseCursor(3).get());
    EXPECT_EQ(handleOf(8), handleOf(3));
    EXPECT_EQ(handleOf(3), wa::LoadCursorW(nullptr, wa::IDC_SIZEALL));
    EXPECT_EQ(handleOf(11), wa::LoadCursorW(nullptr, wa::IDC_HAND));
    // The system cursors survive the window system.
    wa::HCURSOR arrow = handleOf(0);
    system = nullptr;
    wa::ICONINFO info{};
    EXPECT_TRUE(wa::GetIconInfo(arrow, &info));
    // GetIconInfo makes new bitmaps for its caller, who has to delete them; the cursor itself is
    // left alone.
    wa::DeleteObject(info.hbmMask);
    wa::DeleteObject(info.hbmColor);
}

TEST_F(WindowSystem, DefaultFontIsTheStockFontAndStaysAlive)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    auto font = dynamicCast<gui::win32::IWin32Font>(system->getDefaultFont().get());
    ASSERT_NE(font, nullptr);
    wa::HFONT stock = static_cast<wa::HFONT>(wa::GetStockObject(wa::DEFAULT_GUI_FONT));
    EXPECT_EQ(font->getHandle(), stock);
    system = nullptr;
    wa::LOGFONTW logFont{};
    // GetObjectW returns 0 for a deleted handle, so a positive size shows that the stock font
    // outlived the window system.
    EXPECT_GT(wa::GetObjectW(stock, sizeof(logFont), &logFont), 0);
}

TEST_F(WindowSystem, ThemesAreUsedWhenTheLibraryIsThere)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    gui::win32::HTHEME theme = system->openThemeData(nullptr, u"Button");
    ASSERT_NE(theme, nullptr);
    // An unknown class gives null even with the library present, so null alone does not mean that
    // themes are missing.
    EXPECT_EQ(system->openThemeData(nullptr, u"NoSuchClass"), nullptr);
    EXPECT_EQ(system->closeThemeData(theme), wa::S_OK);
}

TEST_F(WindowSystem, MissingThemesAndExportsGiveTheirFixedAnswers)
{
    wa::test::setModuleAvailable("uxtheme.dll", false);
    wa::test::setExportAvailable("user32.dll", "SetLayeredWindowAttributes", false);
    P<CWindowSystem> system = createObject<CWindowSystem>();
    wa::RECT rect{0, 0, 10, 10};
    EXPECT_EQ(system->openThemeData(nullptr, u"Button"), nullptr);
    // There is no theme to pass, so the handle is null. The calls that return an HRESULT answer
    // E_FAIL, opening gives null and the transparency question gives false.
    EXPECT_EQ(system->drawThemeBackground(nullptr, nullptr, 1, 1, &rect, nullptr), wa::E_FAIL);
    EXPECT_FALSE(system->isThemeBackgroundPartiallyTransparent(nullptr, 1, 1));
    EXPECT_EQ(system->getThemeBackgroundContentRect(nullptr, nullptr, 1, 1, &rect, &rect), wa::E_FAIL);
    EXPECT_EQ(system->getThemeBackgroundExtent(nullptr, nullptr, 1, 1, &rect, &rect), wa::E_FAIL);
    EXPECT_EQ(system->drawThemeText(nullptr, nullptr, 1, 1, u"x", 1, 0, 0, &rect), wa::E_FAIL);
    EXPECT_EQ(system->closeThemeData(nullptr), wa::E_FAIL);
    wa::HWND window = makeWindow(nullptr, 0, 0, 50, 50);
    EXPECT_FALSE(system->setLayeredWindowAttributes(window, 0, 128, 2));
    wa::DestroyWindow(window);
}

TEST_F(WindowSystem, TheThemeFunctionsAreUsedAllOrNone)
{
    // Hiding this one export must switch off the whole set: openThemeData answers null below
    // although its own export was not hidden.
    wa::test::setExportAvailable("uxtheme.dll", "DrawThemeText", false);
    P<CWindowSystem> system = createObject<CWindowSystem>();
    wa::RECT rect{0, 0, 10, 10};
    EXPECT_EQ(system->openThemeData(nullptr, u"Button"), nullptr);
    EXPECT_EQ(system->drawThemeBackground(nullptr, nullptr, 1, 1, &rect, nullptr), wa::E_FAIL);
    EXPECT_EQ(system->closeThemeData(nullptr), wa::E_FAIL);
}

// Whether tracking a window and moving off it brings WM_MOUSELEAVE.
bool leaveArrives(CWindowSystem& system)
{
    wa::HWND window = makeWindow(nullptr, 100, 100, 80, 60);
    wa::HWND beside = makeWindow(nullptr, 300, 300, 80, 60);
    wa::test::MessageSpy spy(window);
    // The pointer has to be over the window before tracking starts, because Windows reports a
    // leave at once for a window the pointer is not in.
    wa::test::moveTo(wa::test::clientPoint(window, 10, 10));
    wa::test::pump();
    system.trackMouseLeave(window);
    // The windows span 100 to 180 and 300 to 380 across, so this point is clearly outside the
    // tracked one.
    wa::test::moveTo(wa::test::clientPoint(beside, 10, 10));
    wa::test::pump();
    bool arrived = !spy.recordsOf(wa::WM_MOUSELEAVE).empty();
    wa::DestroyWindow(beside);
    wa::DestroyWindow(window);
    return arrived;
}

TEST_F(WindowSystem, TrackMouseLeaveNeedsTheExport)
{
    {
        // The inner block releases this system before the export is hidden; the second check needs
        // one created afterwards.
        P<CWindowSystem> system = createObject<CWindowSystem>();
        EXPECT_TRUE(leaveArrives(*system));
    }
    wa::test::setExportAvailable("user32.dll", "TrackMouseEvent", false);
    P<CWindowSystem> system = createObject<CWindowSystem>();
    EXPECT_FALSE(leaveArrives(*system));
}

TEST_F(WindowSystem, FactoriesAreFoundByName)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    P<TestWorker> first = createObject<TestWorker>(0);
    P<TestWorker> second = createObject<TestWorker>(0);
    system->registerFactory("orvo.gui.TestFactory", first.get());
    // A second entry under the same name is added behind the first: lookups give the first, and
    // the count is 2. Once the first is unregistered, the second is found.
    system->registerFactory("orvo.gui.TestFactory", second.get());
    EXPECT_EQ(system->findFactory("orvo.gui.TestFactory").get(), static_cast<IBase*>(first.get()));
    EXPECT_EQ(system->getCoreWindowFactory("orvo.gui.TestFactory").get(), static_cast<IBase*>(first.get()));
    EXPECT_EQ(system->getFactories("orvo.gui.TestFactory")->getCount(), 2);
    EXPECT_TRUE(system->unregisterFactory("orvo.gui.TestFactory", first.get()));
    EXPECT_FALSE(system->unregisterFactory("orvo.gui.TestFactory", first.get()));
    EXPECT_EQ(system->findFactory("orvo.gui.TestFactory").get(), static_cast<IBase*>(second.get()));
    EXPECT_EQ(system->findFactory("orvo.gui.Other"), nullptr);
    // For an unknown name findFactory gives null, getFactories an empty sequence and
    // getCoreWindowFactory an exception.
    EXPECT_FALSE(system->getFactories("orvo.gui.Other")->hasNext());
    try {
        system->getCoreWindowFactory(u"x.y");
        FAIL() << "no error";
    } catch (const CNoSuchObjectError& error) {
        EXPECT_STREQ(error.what(), "No core window factory of type x.y was found.");
    }
}

TEST_F(WindowSystem, ScreenAndWorkArea)
{
    wa::test::setScreen(1024, 768, {0, 0, 1024, 738});
    P<CWindowSystem> system = createObject<CWindowSystem>();
    EXPECT_EQ(system->getScreenSize(), (gui::CSize{1024, 768}));
    EXPECT_EQ(system->getWorkArea(), CRect(0, 0, 1024, 738));
    // When the work area cannot be read, the whole screen stands in, so the height goes from 738
    // to 768. The changed answer also shows that the area is asked for on each call.
    wa::test::failCall("SystemParametersInfoW", u"SPI_GETWORKAREA", wa::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(system->getWorkArea(), CRect(0, 0, 1024, 768));
    wa::test::moveTo({12, 34});
    wa::test::pump();
    EXPECT_EQ(system->getCursorPosition(), (gui::CPoint{12, 34}));
}

TEST_F(WindowSystem, MenuRecordsMapHandlesToMenus)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    P<gui::CPopupMenu> menu = createObject<gui::CPopupMenu>();
    // A made-up value, with no real menu behind it. Records are found by handle but removed by
    // menu.
    auto handle = reinterpret_cast<wa::HMENU>(std::uintptr_t{0x1234});
    EXPECT_EQ(system->findMenuRecord(handle), nullptr);
    system->addMenuRecord(menu.get(), handle);
    EXPECT_EQ(system->findMenuRecord(handle).get(), static_cast<gui::IMenu*>(menu.get()));
    EXPECT_TRUE(system->removeMenuRecord(menu.get()));
    EXPECT_FALSE(system->removeMenuRecord(menu.get()));
    EXPECT_EQ(system->findMenuRecord(handle), nullptr);
}

TEST_F(WindowSystem, TrackedWindowsHearWhetherTheMouseIsInside)
{
    P<CWindowSystem> system = createObject<CWindowSystem>();
    wa::HWND top = makeWindow(nullptr, 100, 100, 200, 150);
    wa::HWND child = makeWindow(top, 20, 20, 50, 40);
    // Spans 250 to 350 across and 100 to 200 down, over the right part of top, which spans 100 to
    // 300 and 100 to 250. Made last, it lies in front.
    wa::HWND cover = makeWindow(nullptr, 250, 100, 100, 100);
    P<TrackedWindow> tracked = createObject<TrackedWindow>(top);
    P<TrackedWindow> other = createObject<TrackedWindow>(child);
    system->addCoreWindow(tracked.get());
    system->addCoreWindow(other.get());
    std::vector<bool> states;
    // Each step adds two entries, first for tracked and then for other.
    auto step = [&](wa::POINT point) {
        wa::test::moveTo(point);
        wa::test::pump();
        static_cast<IWorker*>(static_cast<gui::IWindowSystem*>(system.get()))->work();
        states.push_back(tracked->inside);
        states.push_back(other->inside);
    };
    step(wa::test::clientPoint(child, 5, 5));
    // This is (250, 220) on the screen, below the lower edge of the cover at 200, so top is hit
    // there but its child is not.
    step(wa::test::clientPoint(top, 150, 120));
    step({500, 500});
    step({260, 120}); // over the covering window, inside the tracked one's rectangle
    // In pairs: over the child both are inside, as a child counts for its parent too; over top
    // only tracked is; away from them and over the cover neither is.
    EXPECT_EQ(states, (std::vector<bool>{true, true, true, false, false, false, false, false}));
    system->removeCoreWindow(tracked.get());
    system->removeCoreWindow(other.get());
    tracked->inside = false;
    // The same point gave true in the first step, so false now means that a removed window is no
    // longer told.
    step(wa::test::clientPoint(child, 5, 5));
    EXPECT_FALSE(tracked->inside);
    wa::DestroyWindow(cover);
    // Destroying top also destroys its child.
    wa::DestroyWindow(top);
}

TEST_F(WindowSystem, OneWindowSystemIsMadeAndRegisteredAsDefault)
{
    gui::IWindowSystem* seen[2] = {};
    // Two threads may make the first call together and must still get the same object. Each writes
    // its own array element, and the join comes before the reads, so no lock is needed.
    std::thread other([&] { seen[1] = gui::getWindowSystem().get(); });
    seen[0] = gui::getWindowSystem().get();
    other.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(gui::getWindowSystemRegistry()->findWindowSystem("default").get(), seen[0]);
    EXPECT_NE(dynamicCast<gui::win32::IWin32WindowSystem>(seen[0]), nullptr);
    EXPECT_NE(gui::getMessageBoxFactory(), nullptr);
}

TEST(WindowSystemRegistry, ASecondEntryUnderANameReplacesTheFirst)
{
    // A plain TEST has no fixture, so the harness is made here, and first, so that it outlives the
    // registry and both systems.
    wa::test::Harness harness;
    P<gui::CWindowSystemRegistry> registry = orvo::win32::newWindowSystemRegistry();
    P<CWindowSystem> first = createObject<CWindowSystem>();
    P<CWindowSystem> second = createObject<CWindowSystem>();
    registry->registerWindowSystem("main", first.get());
    registry->registerWindowSystem("main", second.get());
    EXPECT_EQ(registry->findWindowSystem("main").get(), static_cast<gui::IWindowSystem*>(second.get()));
    EXPECT_EQ(registry->findWindowSystem("other"), nullptr);
}

} // namespace
