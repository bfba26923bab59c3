/*
 * Puts real windows on an X display, works them with a simulated pointer and keyboard, and checks
 * control state, parent notifications and screenshots. Both tests store a lambda in the shared
 * handlers() map to catch WM_COMMAND, and a local guard takes it out again when the test body
 * ends. Click positions are worked out from window or menu rectangles and handed to clickAt as
 * screen coordinates. Input takes effect while waitFor runs, so a check on its result comes after
 * a wait. The menu test also needs an idle hook, because an open menu keeps control until it
 * closes.
 */
#include "X11Tests.h"

#include "winapi/user32/scroll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace x11test;

namespace {

class ControlsX11 : public X11Test {
protected:
    // The RECT holds edges in the parent's client area, while CreateWindowExW wants a size, so
    // {10, 10, 100, 36} becomes 90 by 26. For a child window the menu argument carries the control
    // id, which comes back in LOWORD(wParam) of WM_COMMAND.
    HWND control(HWND parent, const char16_t* className, const char16_t* text, DWORD style, RECT r, int id)
    {
        return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }
};

POINT screenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

} // namespace

TEST_F(ControlsX11, StandardControlsShowAndAnswerTheRealPointer)
{
    HWND w = frame(120, 90, 520, 400, GetSysColor(COLOR_BTNFACE));
    control(w, u"BUTTON", u"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{10, 10, 100, 36}, 1);
    control(w, u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, RECT{110, 10, 200, 36}, 2);
    control(w, u"BUTTON", u"Help", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, RECT{210, 10, 300, 36}, 3);
    HWND checked = control(w, u"BUTTON", u"Checked", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 50, 150, 70}, 4);
    SendMessageW(checked, BM_SETCHECK, BST_CHECKED, 0);
    HWND unchecked =
        control(w, u"BUTTON", u"Unchecked", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 75, 150, 95}, 5);
    control(w, u"BUTTON", u"Choice", BS_GROUPBOX, RECT{170, 45, 330, 150}, 6);
    // WS_GROUP opens the radio group, which runs on through "Second" and "Third" until the next
    // control with WS_GROUP, the static text with id 10. Creation order therefore matters here.
    HWND first = control(w, u"BUTTON", u"First", BS_AUTORADIOBUTTON | WS_GROUP, RECT{180, 65, 320, 85}, 7);
    control(w, u"BUTTON", u"Second", BS_AUTORADIOBUTTON, RECT{180, 90, 320, 110}, 8);
    control(w, u"BUTTON", u"Third", BS_AUTORADIOBUTTON, RECT{180, 115, 320, 135}, 9);
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    control(w, u"STATIC", u"Left text that wraps onto a second line", SS_LEFT | WS_GROUP,
            RECT{10, 160, 160, 200}, 10);
    control(w, u"STATIC", u"Centred", SS_CENTER, RECT{170, 160, 330, 180}, 11);
    control(w, u"STATIC", u"Right", SS_RIGHT, RECT{170, 185, 330, 205}, 12);
    control(w, u"STATIC", u"One line that does not wrap at all", SS_LEFTNOWORDWRAP, RECT{10, 215, 160, 235},
            13);
    control(w, u"STATIC", u"", SS_ETCHEDHORZ, RECT{10, 245, 330, 247}, 14);
    // Unlike control(), these direct calls take width and height: 350, 10, 150, 230 reaches to x
    // 500 and y 240.
    HWND pane = CreateWindowExW(WS_EX_CLIENTEDGE, kPatternClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 350,
                                10, 150, 230, w, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(pane, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(255, 255, 255)));
    // With a range of 0 to 99 and a page of 30 the highest position is 99 - 30 + 1 = 70, so 20 is
    // kept as it is.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 30, 20, 0};
    SetScrollInfo(pane, SB_VERT, &info, TRUE);
    HWND line =
        CreateWindowExW(WS_EX_CLIENTEDGE, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                        10, 255, 150, 23, w, reinterpret_cast<HMENU>(20), nullptr, nullptr);
    CreateWindowExW(WS_EX_CLIENTEDGE, u"EDIT", u"secret", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD,
                    170, 255, 160, 23, w, reinterpret_cast<HMENU>(21), nullptr, nullptr);
    CreateWindowExW(
        WS_EX_CLIENTEDGE, u"EDIT",
        u"A multi-line field\r\nwraps its long lines at the edge and scrolls with its bar\r\nthree"
        u"\r\nfour\r\nfive\r\nsix",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | WS_VSCROLL, 10, 285, 150, 100, w,
        reinterpret_cast<HMENU>(22), nullptr, nullptr);
    // For a drop-down list the height of 150 includes the opened list; the closed field is only a
    // strip at the top, which the later click at y 10 hits.
    HWND list = control(w, u"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_TABSTOP, RECT{170, 285, 330, 435}, 23);
    for (const char16_t* item : {u"Fade", u"Wipe", u"Slide", u"Zoom", u"Dissolve"})
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Index 1 is "Wipe", so picking "Zoom" later is a real change of selection.
    SendMessageW(list, CB_SETCURSEL, 1, 0);
    settle();
    EXPECT_FALSE(testsupport::grabXWindow(xidOf(w), "controls_standard.png").empty());

    HWND commanded = nullptr;
    int changes = 0;
    std::vector<WORD> listCodes;
    // Installed after the controls exist and have settled, so notifications from building them are
    // not counted. The high word of wParam is the notification code, the low word the control id,
    // and lParam the control's window.
    handlers()[w] = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message != WM_COMMAND)
            return false;
        if (HIWORD(wParam) == BN_CLICKED)
            commanded = reinterpret_cast<HWND>(lParam);
        if (LOWORD(wParam) == 20 && HIWORD(wParam) == EN_CHANGE)
            ++changes;
        if (LOWORD(wParam) == 23)
            listCodes.push_back(HIWORD(wParam));
        result = 0;
        return true;
    };
    // A failed ASSERT_ returns from the test at once; a destructor runs on that path too. The
    // guard is declared after the captured locals, so it is destroyed before them.
    struct Forget {
        HWND window;
        ~Forget() { handlers().erase(window); } // the handler's locals go with the test body
    } forget{w};
    const POINT box = screenPoint(unchecked, 6, 10);
    testsupport::clickAt(box.x, box.y);
    ASSERT_TRUE(waitFor([&] { return commanded == unchecked; }));
    EXPECT_EQ(SendMessageW(unchecked, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(checked, BM_GETCHECK, 0, 0), BST_CHECKED);

    // typing into the single-line field
    const POINT field = screenPoint(line, 20, 10);
    testsupport::clickAt(field.x, field.y);
    // Keystrokes go to the window with the focus, so typing must wait until the click has moved
    // it.
    ASSERT_TRUE(waitFor([&] { return GetFocus() == line; }));
    testsupport::typeAscii("Velmora 1.0");
    auto textOf = [](HWND window) {
        char16_t buffer[64] = {};
        GetWindowTextW(window, buffer, 64);
        return std::u16string(buffer);
    };
    ASSERT_TRUE(waitFor([&] { return textOf(line) == u"Velmora 1.0"; }));
    // "Velmora 1.0" has 11 characters and each gives one EN_CHANGE. The wait for the full text
    // comes first, so no keystroke is still on its way.
    EXPECT_EQ(changes, 11);

    // the drop list opens on a click and closes on a click on an item
    const POINT closed = screenPoint(list, 40, 10);
    testsupport::clickAt(closed.x, closed.y);
    ASSERT_TRUE(waitFor([&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) == TRUE; }));
    settle();
    EXPECT_FALSE(
        testsupport::grabXWindow(DefaultRootWindow(m_display), "controls_droplist_open.png").empty());
    // The open list is a window of its own, so its position is read from it instead of being
    // derived from the combo box.
    HWND drop =
        winapi::test::findWindow(winapi::test::WindowQuery{u"ComboLBox", std::nullopt, std::nullopt, 0});
    ASSERT_NE(drop, nullptr);
    RECT shown{};
    GetWindowRect(drop, &shown);
    const int item = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
    // Drops the codes that opening the list produced, so the comparison below covers the choice
    // alone, including its order.
    listCodes.clear();
    // The 1 skips the border, three item heights pass rows 0 to 2, and half a height lands in the
    // middle of row 3. With items 16 high that is 1 + 48 + 8 = 57. Without CBS_SORT the items keep
    // the order in which they were added.
    testsupport::clickAt(shown.left + 30, shown.top + 1 + 3 * item + item / 2); // "Zoom"
    ASSERT_TRUE(waitFor([&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) == FALSE; }));
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(listCodes, (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ControlsX11, TheMenuBarOpensItsMenusUnderThePointer)
{
    // a 16 x 16 premultiplied picture for the bitmap item
    BITMAPINFO bits{};
    bits.bmiHeader.biSize = sizeof bits.bmiHeader;
    bits.bmiHeader.biWidth = 16;
    // A negative height stores the rows from the top down, so i / 16 below is the row counted from
    // the top.
    bits.bmiHeader.biHeight = -16;
    bits.bmiHeader.biPlanes = 1;
    bits.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &bits, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    // Row plus column gives diagonal stripes: i = 18 is row 1, column 2, sum 3, first colour; i =
    // 37 is row 2, column 5, sum 7, second colour. The second has alpha 0x80, and none of its
    // colour bytes exceeds that, as premultiplied data requires.
    for (int i = 0; i < 16 * 16; ++i)
        static_cast<std::uint32_t*>(pixels)[i] = (i / 16 + i % 16) % 8 < 4 ? 0xFF0060C0 : 0x80004080;

    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1001, u"&Open...\tCtrl+O");
    AppendMenuW(file, MF_STRING | MF_CHECKED, 1002, u"&Autosave");
    AppendMenuW(file, MF_STRING | MF_GRAYED, 1003, u"&Print");
    AppendMenuW(file, MF_STRING, 1004, u"&Export picture");
    MENUITEMINFOW withPicture{};
    withPicture.cbSize = sizeof withPicture;
    // Only the bitmap is named in the mask, so the item's text and id stay. FALSE in the call
    // below means 1004 is an id, not a position.
    withPicture.fMask = MIIM_BITMAP;
    withPicture.hbmpItem = picture;
    SetMenuItemInfoW(file, 1004, FALSE, &withPicture);
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    HMENU recent = CreatePopupMenu();
    AppendMenuW(recent, MF_STRING, 1101, u"&1 Holiday.velmora");
    AppendMenuW(recent, MF_STRING, 1102, u"&2 Wedding.velmora");
    // With MF_POPUP the id argument carries the submenu's handle, and the submenu then belongs to
    // its parent menu.
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 2001, u"&About");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), u"&Help");

    HWND w = frame(140, 110, 420, 200, GetSysColor(COLOR_WINDOW));
    SetMenu(w, bar);
    UINT command = 0;
    handlers()[w] = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message != WM_COMMAND)
            return false;
        command = LOWORD(wParam);
        result = 0;
        return true;
    };
    struct Forget {
        HWND window;
        ~Forget() { handlers().erase(window); }
    } forget{w};
    settle();

    auto centre = [&](HMENU menu, UINT position) {
        RECT r{};
        GetMenuItemRect(w, menu, position, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    int step = 0;
    std::string shot;
    // The click on the bar starts a modal menu loop, so the following clicks are made from this
    // hook as a small state machine. Step 0 waits for "Recent" to have a rectangle and clicks it;
    // step 1 does the same for the second recent file.
    winapi::test::setIdleHook([&] {
        // XSync returns once the server has processed that connection's requests. Both connections
        // are synced so that the screenshot finds the popup drawn.
        auto present = [&] {
            if (auto b = backend()) {
                b->beforeWait();
                XSync(b->display, False);
            }
            XSync(m_display, False);
        };
        RECT r{};
        if (step == 0 && GetMenuItemRect(w, file, 5, &r)) {
            // The step moves on before the click, so a further call of the hook cannot click the
            // same item twice.
            step = 1;
            const POINT p = centre(file, 5); // "Recent"
            testsupport::clickAt(p.x, p.y);
        } else if (step == 1 && GetMenuItemRect(w, recent, 1, &r)) {
            step = 2;
            present();
            // The picture must come before the click, which closes the menus.
            shot = testsupport::grabXWindow(DefaultRootWindow(m_display), "menu_bar_popup.png");
            const POINT p = centre(recent, 1);
            testsupport::clickAt(p.x, p.y);
        }
    });
    winapi::test::setHangDeadline(std::chrono::milliseconds(10000));
    const POINT fileItem = centre(bar, 0);
    testsupport::clickAt(fileItem.x, fileItem.y);
    const bool chosen = waitFor([&] { return command == 1102; });
    // The hook refers to locals of this body and must not outlive it. The wait's result is kept in
    // a bool, not asserted, so this line is reached after a timeout as well.
    winapi::test::setIdleHook(nullptr);
    winapi::test::setHangDeadline(std::chrono::milliseconds(0));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(step, 2);
    EXPECT_FALSE(shot.empty());
    // The bar is detached before it is destroyed. DestroyMenu takes the submenus with it but not
    // the item's bitmap, which is deleted separately afterwards.
    SetMenu(w, nullptr);
    DestroyMenu(bar);
    DeleteObject(picture);
}
