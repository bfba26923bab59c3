/*
 * Tests menus at two levels: the menu handles with their items, and the modal tracking that shows
 * a popup and reports a choice. Tracking does not return until the menu closes, so a test queues
 * its steps beforehand and an idle hook plays them one by one while the menu loop waits. The frame
 * window logs the menu messages it receives and lets default handling go on, and the tests compare
 * that log, the returned command or the geometry. The hook and the time limit are process-wide
 * test state, which the fixture resets after each test.
 */
#include "WindowsTests.h"

#include "winapi/msimg32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace windowstest;

namespace {

// One logged message with its parameters, kept so a test can check both the order and the
// arguments.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Menus : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // A menu loop that never ends would block the test, so waiting is limited to ten seconds.
        test::setHangDeadline(std::chrono::milliseconds(10000));
    }
    void TearDown() override
    {
        // Removed first, as queued steps may refer to locals of the test that has just ended.
        test::setIdleHook(nullptr);
        test::setHangDeadline(std::chrono::milliseconds(0));
        WindowsTest::TearDown();
    }

    HWND frame(RECT rect = RECT{100, 100, 500, 400})
    {
        // The handler captures this fixture, so the window must not outlive it.
        return topLevel(rect, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        [this](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
                            switch (message) {
                            case WM_INITMENU:
                            case WM_INITMENUPOPUP:
                            case WM_MENUSELECT:
                            case WM_UNINITMENUPOPUP:
                            case WM_ENTERMENULOOP:
                            case WM_EXITMENULOOP:
                            case WM_COMMAND:
                                seen.push_back(Seen{message, wParam, lParam});
                                break;
                            default:
                                break;
                            }
                            // False leaves the message to the normal handling; the handler just
                            // listens.
                            return false;
                        });
    }

    // File (Open 1001, a checked item, a disabled one, a sub menu) and Edit.
    HMENU fileMenu()
    {
        HMENU bar = CreateMenu();
        // Kept in a member, like the sub menu below, so tests can ask about the handles after the
        // bar is destroyed. Positions in it are Open 0, Autosave 1, Print 2, separator 3, Recent
        // 4.
        file = CreatePopupMenu();
        AppendMenuW(file, MF_STRING, 1001, u"&Open\tCtrl+O");
        AppendMenuW(file, MF_STRING | MF_CHECKED, 1002, u"&Autosave");
        AppendMenuW(file, MF_STRING | MF_GRAYED, 1003, u"&Print");
        AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        recent = CreatePopupMenu();
        AppendMenuW(recent, MF_STRING, 1101, u"&One.velmora");
        AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
        HMENU edit = CreatePopupMenu();
        AppendMenuW(edit, MF_STRING, 2001, u"&Undo");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
        return bar;
    }

    // Lists the logged messages with neighbouring WM_MENUSELECTs merged into one, because their
    // number varies with mouse movement. Two selects followed by two commands come out as one
    // select and two commands.
    std::vector<UINT> messages() const
    {
        std::vector<UINT> result;
        for (const Seen& s : seen)
            if (result.empty() || result.back() != s.message || s.message != WM_MENUSELECT)
                result.push_back(s.message);
        return result;
    }

    // Runs `steps` one at a time whenever the thread waits (inside the menu loop).
    void whileWaiting(std::vector<std::function<void()>> steps)
    {
        // Shared ownership, because the hook runs after this function has returned, and copies of
        // the hook must advance the same counter.
        auto queue = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        test::setIdleHook([queue, next] {
            if (*next < queue->size())
                (*queue)[(*next)++]();
        });
    }

    // Finds an open menu by the system's window class for menus, and gives null when none is
    // shown.
    static HWND popup()
    {
        return test::findWindow(test::WindowQuery{u"#32768", std::nullopt, std::nullopt, 0});
    }

    // The rectangle is in screen coordinates, so the point can go straight to the mouse functions.
    static POINT itemCentre(HWND window, HMENU menu, UINT position)
    {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(window, menu, position, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    HMENU file = nullptr;
    HMENU recent = nullptr;
    std::vector<Seen> seen;
};

} // namespace

TEST_F(Menus, ItemInformationAcceptsBothRecordSizes)
{
    HMENU menu = CreatePopupMenu();
    HBITMAP picture = CreateBitmap(4, 4, 1, 32, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 7, u"&Seven");
    // The structure grew by a trailing bitmap field, and cbSize tells which form the caller has.
    // Both forms must work, so each pass sets and reads the item with its own size.
    for (UINT size : {kMenuItemInfoSizeWithoutBitmap, static_cast<UINT>(sizeof(MENUITEMINFOW))}) {
        SCOPED_TRACE(size);
        MENUITEMINFOW set{};
        set.cbSize = size;
        set.fMask = MIIM_BITMAP | MIIM_DATA;
        set.hbmpItem = picture;
        set.dwItemData = 99;
        // FALSE means 7 is an id; the read below uses TRUE, where 0 is a position. The mask names
        // bitmap and data, so the text and the check mark must survive.
        EXPECT_TRUE(SetMenuItemInfoW(menu, 7, FALSE, &set));
        char16_t text[16] = {};
        MENUITEMINFOW info{};
        info.cbSize = size;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_BITMAP | MIIM_FTYPE;
        info.dwTypeData = text;
        // On input this is the buffer size in characters, on return the text length: 6 for
        // "&Seven".
        info.cch = 16;
        ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
        EXPECT_EQ(info.wID, 7u);
        EXPECT_EQ(info.fState & MFS_CHECKED, MFS_CHECKED);
        EXPECT_EQ(std::u16string(text), u"&Seven");
        EXPECT_EQ(info.cch, 6u);
        EXPECT_EQ(info.dwItemData, 99u);
        // The short form has no room for the bitmap, so it is compared in the long form alone.
        if (size == sizeof(MENUITEMINFOW)) {
            EXPECT_EQ(info.hbmpItem, picture);
        }
    }
    MENUITEMINFOW wrong{};
    // Matches neither form, and the call has to refuse it.
    wrong.cbSize = 12;
    EXPECT_FALSE(GetMenuItemInfoW(menu, 0, TRUE, &wrong));
    DestroyMenu(menu);
    // The menu does not own an item's bitmap, so the test deletes it itself.
    DeleteObject(picture);
}

TEST_F(Menus, HandlesLiveUntilDestroyed)
{
    HMENU bar = fileMenu();
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetMenuItemID(file, 0), 1001u);
    EXPECT_EQ(GetMenuItemID(file, 4), static_cast<UINT>(-1)); // a sub menu
    EXPECT_EQ(GetMenuState(file, 1002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 1003, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED); // found in a sub menu
    EXPECT_EQ(GetMenuState(file, 4, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
    char16_t text[8] = {};
    // Eight units hold seven characters and the NUL, so the text is cut after "&Open", the tab and
    // "C".
    EXPECT_EQ(GetMenuStringW(file, 1001, text, 8, MF_BYCOMMAND), 7);
    EXPECT_EQ(std::u16string(text), u"&Open\tC");

    // The return value is the state before the call, which is why unchecking reports MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(file, 1002, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(file, 1003, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_TRUE(CheckMenuRadioItem(file, 1001, 1003, 1002, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(file, 1002, MF_BYCOMMAND) & (MF_CHECKED | MFT_RADIOCHECK),
              MF_CHECKED | MFT_RADIOCHECK);
    // Set by position and read back by id: position 0 is item 1001.
    EXPECT_TRUE(SetMenuDefaultItem(file, 0, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 1001u);
    EXPECT_TRUE(ModifyMenuW(file, 1001, MF_BYCOMMAND | MF_STRING, 1005, u"Open &again"));
    EXPECT_EQ(GetMenuItemID(file, 0), 1005u);

    HMENU kept = CreatePopupMenu();
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"Kept");
    // RemoveMenu detaches the sub menu and leaves it alive, whereas DeleteMenu below destroys it
    // along with the item.
    EXPECT_TRUE(RemoveMenu(file, 5, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(kept));
    EXPECT_TRUE(DeleteMenu(file, 4, MF_BYPOSITION)); // "Recent" and its sub menu go
    EXPECT_FALSE(IsMenu(recent));
    // Six items less the removed one and the deleted one leave positions 0 to 3.
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_FALSE(DeleteMenu(file, 9, MF_BYPOSITION));

    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file)); // sub menus go with it
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    // It was detached before the bar was destroyed, so it is still alive and this test has to
    // destroy it.
    EXPECT_TRUE(DestroyMenu(kept));
}

TEST_F(Menus, NestingIsBoundedAndCyclesRefused)
{
    std::vector<HMENU> chain{CreatePopupMenu()};
    // With the first menu this makes 64 levels, the deepest nesting accepted; one more is refused
    // below.
    for (int i = 1; i < 64; ++i) {
        HMENU next = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(chain.back(), MF_POPUP, reinterpret_cast<UINT_PTR>(next), u"deeper")) << i;
        chain.push_back(next);
    }
    HMENU tooDeep = CreatePopupMenu();
    EXPECT_FALSE(AppendMenuW(chain.back(), MF_POPUP, reinterpret_cast<UINT_PTR>(tooDeep), u"too deep"));
    // Menu 2 already contains menu 10 through the chain, so putting 2 under 10 would close a loop
    // and a walk down the menus would never end.
    EXPECT_FALSE(AppendMenuW(chain[10], MF_POPUP, reinterpret_cast<UINT_PTR>(chain[2]), u"cycle"));
    EXPECT_FALSE(AppendMenuW(chain[0], MF_POPUP, reinterpret_cast<UINT_PTR>(chain[0]), u"itself"));
    // Destroying the top takes the whole chain with it. The refused menu was never attached and
    // needs its own call.
    DestroyMenu(chain[0]);
    EXPECT_FALSE(IsMenu(chain.back()));
    DestroyMenu(tooDeep);
}

TEST_F(Menus, TheBarTakesRowsOfTheNonClientArea)
{
    HWND window = frame(RECT{100, 100, 500, 400});
    const RECT before = clientRect(window);
    const RECT beforeWindow = windowRect(window);
    HMENU bar = fileMenu();
    ASSERT_TRUE(SetMenu(window, bar));
    EXPECT_EQ(GetMenu(window), bar);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The bar's row comes out of the client area while the window keeps its size.
    EXPECT_EQ(clientRect(window).bottom, before.bottom - 20);
    RECT adjusted{0, 0, 100, 100};
    RECT plain{0, 0, 100, 100};
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
    AdjustWindowRectEx(&plain, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // The same row of 20 as above: with a menu, the outer rectangle has to start that much higher
    // for the same client area.
    EXPECT_EQ(plain.top - adjusted.top, 20);

    // a narrow window wraps the bar to a second row
    for (int i = 0; i < 6; ++i)
        AppendMenuW(bar, MF_STRING, 3000 + i, u"&Wide item");
    // Changes to a bar that is already shown take effect in the layout with this call. Two rows of
    // 20 give 40.
    DrawMenuBar(window);
    EXPECT_EQ(clientRect(window).bottom, before.bottom - 40);
    // Deleted from the highest position down, because each deletion moves the later items forward.
    DeleteMenu(bar, 7, MF_BYPOSITION);
    DeleteMenu(bar, 6, MF_BYPOSITION);
    DeleteMenu(bar, 5, MF_BYPOSITION);
    DeleteMenu(bar, 4, MF_BYPOSITION);
    DeleteMenu(bar, 3, MF_BYPOSITION);
    DeleteMenu(bar, 2, MF_BYPOSITION);
    DrawMenuBar(window);
    EXPECT_EQ(clientRect(window).bottom, before.bottom - 20);

    // a right-justified item and those after it end at the bar's right edge
    AppendMenuW(bar, MF_STRING | MF_RIGHTJUSTIFY, 3100, u"&Help");
    AppendMenuW(bar, MF_STRING, 3101, u"&About");
    DrawMenuBar(window);
    const int count = GetMenuItemCount(bar);
    RECT help{};
    RECT about{};
    RECT first{};
    ASSERT_TRUE(GetMenuItemRect(window, bar, count - 2, &help));
    ASSERT_TRUE(GetMenuItemRect(window, bar, count - 1, &about));
    ASSERT_TRUE(GetMenuItemRect(window, bar, 0, &first));
    // Item rectangles are in screen coordinates, so the client's width is added to its screen
    // origin.
    EXPECT_EQ(about.right, origin.x + (clientRect(window).right - clientRect(window).left));
    EXPECT_EQ(help.right, about.left);
    EXPECT_EQ(help.top, first.top);
    DeleteMenu(bar, 3101, MF_BYCOMMAND);
    DeleteMenu(bar, 3100, MF_BYCOMMAND);

    EXPECT_TRUE(SetMenu(window, nullptr));
    EXPECT_TRUE(IsMenu(bar)); // removing the bar keeps it
    EXPECT_EQ(clientRect(window), before);
    EXPECT_EQ(windowRect(window), beforeWindow);
    // A value that is no menu handle is refused.
    EXPECT_FALSE(SetMenu(window, reinterpret_cast<HMENU>(0x1234)));
    // A bar that was taken off its window is no longer destroyed with it, so it is destroyed here.
    DestroyMenu(bar);
}

TEST_F(Menus, AClickOnTheBarOpensTheMenuAndAClickChoosesACommand)
{
    HWND window = frame();
    HMENU bar = fileMenu();
    SetMenu(window, bar);
    test::pump();
    // Taken before the menu opens, while the bar is laid out and idle.
    const POINT fileItem = itemCentre(window, bar, 0);
    seen.clear();
    whileWaiting({
        [&] {
            // This step runs inside the menu loop, at a moment when the popup must already be on
            // screen.
            EXPECT_NE(popup(), nullptr);
            EXPECT_TRUE(IsWindowVisible(popup()));
            test::click(itemCentre(window, file, 0)); // "Open"
        },
    });
    test::click(fileItem);
    test::pump();
    // The bar item is selected, its popup opens, "Open" is selected, the popup closes and the
    // selection is dropped. WM_COMMAND comes after the loop has ended, so a handler may open a new
    // menu or dialog.
    const std::vector<UINT> expected{WM_ENTERMENULOOP, WM_INITMENU,     WM_MENUSELECT,
                                     WM_INITMENUPOPUP, WM_MENUSELECT,   WM_UNINITMENUPOPUP,
                                     WM_MENUSELECT,    WM_EXITMENULOOP, WM_COMMAND};
    EXPECT_EQ(messages(), expected);
    ASSERT_FALSE(seen.empty());
    // Index 1 of the raw log is WM_INITMENU, as no select message precedes it.
    EXPECT_EQ(seen[1].wParam, reinterpret_cast<WPARAM>(bar));
    EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_COMMAND));
    // The high word 0 marks a menu command, and lParam 0 says that no control sent it.
    EXPECT_EQ(seen.back().wParam, MAKEWPARAM(1001, 0));
    EXPECT_EQ(seen.back().lParam, 0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Menus, AltAndTheArrowsReachTheSameCommand)
{
    HWND window = frame();
    HMENU bar = CreateMenu();
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, 4001, u"&Zoom");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View");
    HMENU files = CreatePopupMenu();
    AppendMenuW(files, MF_STRING, 1001, u"&Open");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(files), u"&File");
    SetMenu(window, bar);
    SetFocus(window);
    test::pump();
    seen.clear();
    // Alt selects "View", Right moves to "File", Down opens it with its first item selected and
    // Enter chooses 1001. One key per wait lets the loop handle each before the next.
    whileWaiting({[] { test::key(VK_RIGHT); }, [] { test::key(VK_DOWN); }, [] { test::key(VK_RETURN); }});
    test::key(VK_MENU);
    test::pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(seen.back().wParam, MAKEWPARAM(1001, 0));

    // Alt+mnemonic opens that menu; Escape closes it, a second one ends
    seen.clear();
    // The first Escape closes the popup and goes back to the bar, the second one leaves the bar.
    whileWaiting({[] { test::key(VK_ESCAPE); }, [] { test::key(VK_ESCAPE); }});
    test::keyDown(VK_MENU);
    test::keyDown('V', u"v");
    test::keyUp('V');
    test::keyUp(VK_MENU);
    test::pump();
    for (const Seen& s : seen)
        EXPECT_NE(s.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(Menus, TrackPopupMenuReturnsTheCommandWithoutNotifying)
{
    HWND window = frame();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 11, u"&First");
    AppendMenuW(menu, MF_STRING, 12, u"&Second");
    seen.clear();
    whileWaiting({[] { test::key(VK_DOWN); }, [] { test::key(VK_DOWN); }, [] { test::key(VK_RETURN); }});
    // The first Down selects item 11 and the second one item 12, which comes back as the return
    // value. With TPM_NONOTIFY the owner hears nothing.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 200, 200, 0, window, nullptr), 12);
    test::pump();
    EXPECT_TRUE(seen.empty());

    whileWaiting({[] { test::key(VK_ESCAPE); }});
    // Cancelling returns 0, so an item with id 0 could not be told from a cancelled menu.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, window, nullptr), 0);
    test::pump();
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                             WM_UNINITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP}));
    // TRUE marks a popup menu shown by itself; the log was still empty before this call, so index
    // 0 belongs to it.
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(TRUE));

    // a mnemonic chooses; without TPM_RETURNCMD the command is posted
    seen.clear();
    whileWaiting({[] { test::typeText(u"f"); }});
    EXPECT_EQ(TrackPopupMenu(menu, 0, 200, 200, 0, window, nullptr), TRUE);
    // The command is posted, not sent, so it reaches the window with this pump.
    test::pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().wParam, MAKEWPARAM(11, 0));
    DestroyMenu(menu);
}

TEST_F(Menus, PopupsStayOnTheScreen)
{
    HWND window = frame();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"A long enough item");
    RECT shown{};
    whileWaiting({[&] {
        // The size has to be read before EndMenu, since the popup window is gone when tracking
        // returns.
        shown = windowRect(popup());
        EndMenu();
    }});
    // At x 1020 the item's text does not fit to the right, so the popup's right edge is put at
    // that point.
    TrackPopupMenu(menu, TPM_RETURNCMD, 1020, 100, 0, window, nullptr);
    EXPECT_EQ(shown.right, 1020); // opened to the left of the point
    EXPECT_EQ(shown.top, 100);
    whileWaiting({[&] {
        shown = windowRect(popup());
        EndMenu();
    }});
    // Eight pixels remain between 730 and 738, too few for the item, so the popup's bottom edge is
    // put at the point.
    TrackPopupMenu(menu, TPM_RETURNCMD, 300, 730, 0, window, nullptr);
    EXPECT_EQ(shown.left, 300);
    EXPECT_EQ(shown.bottom, 730); // above the point: the work area ends at 738
    DestroyMenu(menu);
}

TEST_F(Menus, DestroyingTheMenuWhileOpenEndsTracking)
{
    HWND window = frame();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"Gone");
    // The posted empty message wakes the loop, which gives it a chance to notice that its menu no
    // longer exists.
    whileWaiting({[&] { DestroyMenu(menu); }, [] { PostMessageW(nullptr, WM_NULL, 0, 0); }});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, window, nullptr), 0);
    EXPECT_EQ(popup(), nullptr);
    // Ending this way has to release the mouse as well, or later clicks would go to the wrong
    // window.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Menus, ABitmapItemDrawsItsPremultipliedPixels)
{
    HWND window = frame();
    // a 16 x 16 premultiplied DIB: half-transparent red
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    // A negative height makes the rows run from top to bottom.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < 16 * 16; ++i)
        pixels[i] = 0x80800000; // alpha 128, red 128 premultiplied
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"Picture");
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP;
    // The item refers to the bitmap, which therefore has to live until the menu is destroyed.
    item.hbmpItem = picture;
    SetMenuItemInfoW(menu, 0, TRUE, &item);
    COLORREF centre = 0;
    COLORREF menuColour = GetSysColor(COLOR_MENU);
    whileWaiting({[&] {
        HWND shown = popup();
        // Makes the popup paint now, as the pixel is read directly afterwards.
        UpdateWindow(shown);
        RECT r{};
        GetMenuItemRect(window, menu, 0, &r);
        // Ten pixels in from the item's left edge lies on the picture; the point is then turned
        // from screen to client coordinates for GetPixel.
        POINT p{r.left + 10, (r.top + r.bottom) / 2};
        ScreenToClient(shown, &p);
        HDC dc = GetDC(shown);
        centre = GetPixel(dc, p.x, p.y);
        ReleaseDC(shown, dc);
        EndMenu();
    }});
    TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, window, nullptr);
    // red 128 + menu colour * (255 - 128) / 255
    const auto blend = [](int src, int dst) { return src + (dst * 127 + 127) / 255; };
    EXPECT_NEAR(GetRValue(centre), blend(128, GetRValue(menuColour)), 1);
    EXPECT_NEAR(GetGValue(centre), blend(0, GetGValue(menuColour)), 1);
    EXPECT_NEAR(GetBValue(centre), blend(0, GetBValue(menuColour)), 1);
    DestroyMenu(menu);
    DeleteObject(picture);
}

TEST_F(Menus, TemplatesMakeMenus)
{
    HMODULE module = GetModuleHandleW(nullptr);
    std::string error;
    ASSERT_TRUE(LoadResourceScript(module,
                                   "MENU 301 { POPUP \"&File\" { MENUITEM \"&Open\", 1001 MENUITEM SEPARATOR "
                                   "POPUP \"&Recent\" { MENUITEM \"&One\", 1101 } } }",
                                   ".", &error))
        << error;
    HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(301));
    ASSERT_NE(bar, nullptr);
    HMENU files = GetSubMenu(bar, 0);
    // The separator counts as an item, which puts "Recent" at position 2.
    EXPECT_EQ(GetMenuItemCount(files), 3);
    EXPECT_EQ(GetMenuItemID(files, 0), 1001u);
    EXPECT_EQ(GetMenuState(files, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(files, 2), 0), 1101u);
    DestroyMenu(bar);
    // An id with no template gives null and not an empty menu.
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(399)), nullptr);

    // the binary form: a popup with one command, then a last command
    const WORD binary[] = {0, 0, MF_POPUP, u'&', u'E', 0, MF_END, 7, u'G', u'o', 0, MF_END, 8, u'Q', 0};
    HMENU loaded = LoadMenuIndirectW(binary);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetMenuItemCount(loaded), 2);
    // Id 7 is found inside the popup and id 8 beside it, which shows that the first end mark
    // closed just the inner level.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(loaded, 0), 0), 7u);
    EXPECT_EQ(GetMenuItemID(loaded, 1), 8u);
    DestroyMenu(loaded);
}
