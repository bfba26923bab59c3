/*
 * Covers the theme functions for push buttons, the switches that make the theme library or one of
 * its exports unavailable, and property sheet page creation. Some tests call the drawing functions
 * on the parent's device context and read pixels back; the last one looks at a real button, which
 * has to show the same colours while the theme is there and the classic face colour once it is
 * gone.
 */
#include "ComctlTests.h"
#include "winapi/uxtheme.h"

#include <gtest/gtest.h>

using namespace comctltest;

namespace {

class Themes : public ComctlTest {};

} // namespace

TEST_F(Themes, PresentOpensTheButtonThemeOnly)
{
    HMODULE module = LoadLibraryW(u"uxtheme.dll");
    ASSERT_NE(module, nullptr);
    // Looked up by name, as a program that loads the library at run time would do; the failing
    // name is printed with the check.
    for (const char* name : {"OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText",
                             "GetThemeBackgroundContentRect", "GetThemeBackgroundExtent",
                             "IsThemeBackgroundPartiallyTransparent"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;

    HTHEME theme = OpenThemeData(parent, u"Button");
    ASSERT_NE(theme, nullptr);
    // Only the button class has a theme here, so a caller has to be ready for a null handle with
    // other classes.
    EXPECT_EQ(OpenThemeData(parent, u"Edit"), nullptr);
    const RECT bounds{10, 20, 110, 50};
    RECT content{};
    RECT extent{};
    EXPECT_EQ(GetThemeBackgroundContentRect(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, &bounds, &content),
              S_OK);
    // The content lies 3 pixels inside the bounds on each side: 10 + 3 = 13 and 110 - 3 = 107. The
    // extent call reverses this, and gives the same margin for the hot state.
    EXPECT_EQ(content, (RECT{13, 23, 107, 47}));
    EXPECT_EQ(GetThemeBackgroundExtent(theme, nullptr, BP_PUSHBUTTON, PBS_HOT, &content, &extent), S_OK);
    EXPECT_EQ(extent, bounds);
    EXPECT_TRUE(IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, PBS_NORMAL));
    EXPECT_EQ(CloseThemeData(theme), S_OK);
}

TEST_F(Themes, BackgroundStatesAndClip)
{
    HTHEME theme = OpenThemeData(parent, u"Button");
    HDC dc = GetDC(parent);
    // The PBS_ values here are push button states, not the progress bar styles with the same
    // prefix.
    struct Case {
        int state;
        COLORREF face;
        COLORREF border;
    } cases[] = {
        {PBS_NORMAL, RGB(225, 225, 225), RGB(173, 173, 173)},
        {PBS_HOT, RGB(229, 241, 251), RGB(0, 120, 215)},
        {PBS_PRESSED, RGB(204, 228, 247), RGB(0, 84, 153)},
        {PBS_DISABLED, RGB(204, 204, 204), RGB(191, 191, 191)},
        {PBS_DEFAULTED, RGB(225, 225, 225), RGB(0, 120, 215)},
    };
    int x = 10;
    for (const Case& c : cases) {
        const RECT r{x, 10, x + 60, 34};
        EXPECT_EQ(DrawThemeBackground(theme, dc, BP_PUSHBUTTON, c.state, &r, nullptr), S_OK);
        // Three pixels in the middle column tell the parts apart: row 22 is face, row 10 is the
        // top border, and row 11 is border only in the defaulted state, whose frame is two pixels
        // thick.
        EXPECT_EQ(GetPixel(dc, x + 30, 22), c.face) << c.state;
        EXPECT_EQ(GetPixel(dc, x + 30, 10), c.border) << c.state;
        EXPECT_EQ(GetPixel(dc, x + 30, 11), c.state == PBS_DEFAULTED ? c.border : c.face) << c.state;
        // Buttons are 60 wide, so this leaves a gap of 10 and no case paints over its neighbour.
        x += 70;
    }
    // Drawn only inside the clip rectangle.
    const RECT r{10, 50, 70, 74};
    const RECT clip{10, 50, 40, 74};
    // Read before drawing, since x = 55 lies inside the button but to the right of the clip edge
    // at 40, and must keep its colour.
    const COLORREF outside = GetPixel(dc, 55, 62);
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, PBS_HOT, &r, &clip);
    EXPECT_EQ(GetPixel(dc, 25, 62), RGB(229, 241, 251));
    EXPECT_EQ(GetPixel(dc, 55, 62), outside);
    ReleaseDC(parent, dc);
    CloseThemeData(theme);
}

TEST_F(Themes, SwitchesTakeTheLibraryOrOneExportAwayAndTellEveryWindow)
{
    HWND other = child(parent, RECT{0, 0, 20, 20});
    test::MessageSpy parentSpy(parent);
    test::MessageSpy childSpy(other);

    test::setModuleAvailable("uxtheme.dll", false);
    // Clears any older error, so that the 126 (module not found) below must come from this load.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"uxtheme.dll"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
    EXPECT_EQ(parentSpy.messages({WM_THEMECHANGED}).size(), 1u);
    // The child is told separately, not just the top-level window.
    EXPECT_EQ(childSpy.messages({WM_THEMECHANGED}).size(), 1u);

    test::setModuleAvailable("uxtheme.dll", true);
    test::setExportAvailable("uxtheme.dll", "DrawThemeText", false);
    HMODULE module = LoadLibraryW(u"uxtheme.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "DrawThemeText"), nullptr);
    EXPECT_NE(GetProcAddress(module, "DrawThemeBackground"), nullptr);
    EXPECT_NE(GetProcAddress(module, "OpenThemeData"), nullptr);
    // The spy's count runs on: one message for removing the library, one for restoring it and one
    // for withdrawing the export.
    EXPECT_EQ(parentSpy.messages({WM_THEMECHANGED}).size(), 3u);
}

TEST_F(Themes, PropertySheetPagesAndTheirFailureSwitch)
{
    PROPSHEETPAGEW page{};
    // dwSize tells the function which layout the caller was built with; both the first version and
    // the full structure are accepted.
    page.dwSize = PROPSHEETPAGEW_V1_SIZE;
    HPROPSHEETPAGE made = CreatePropertySheetPageW(&page);
    ASSERT_NE(made, nullptr);
    // A page that was never handed to a property sheet still belongs to its creator, who has to
    // destroy it.
    EXPECT_TRUE(DestroyPropertySheetPage(made));
    page.dwSize = sizeof page;
    made = CreatePropertySheetPageW(&page);
    EXPECT_NE(made, nullptr);
    DestroyPropertySheetPage(made);
    // Eight bytes cover no more than the size and flags fields, so no page can be made from it.
    page.dwSize = 8;
    EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);

    // Back to a size that worked above, so the failure can only come from the switch.
    page.dwSize = PROPSHEETPAGEW_V1_SIZE;
    test::failCall("CreatePropertySheetPageW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(Themes, PushButtonsDrawThroughTheThemeWhenPresent)
{
    HWND button = CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 80, 26,
                                  parent, nullptr, nullptr, nullptr);
    // The button is created directly and not through control, so it has to be added to the window
    // list here.
    m_windows.push_back(button);
    test::pump();
    // The point (6, 4) is face, left of the centred caption; (40, 0) is the middle of the top
    // border.
    EXPECT_EQ(pixelAt(button, 6, 4), RGB(225, 225, 225));
    EXPECT_EQ(pixelAt(button, 40, 0), RGB(173, 173, 173));

    test::moveTo(test::clientPoint(button, 6, 4)); // hot while the pointer is over it
    // Pumping lets the button handle the pointer move and repaint before its pixels are read.
    test::pump();
    EXPECT_EQ(pixelAt(button, 6, 4), RGB(229, 241, 251));
    test::moveTo(test::clientPoint(parent, 300, 300));
    test::pump();
    EXPECT_EQ(pixelAt(button, 6, 4), RGB(225, 225, 225));

    test::setModuleAvailable("uxtheme.dll", false); // classic from now on
    test::pump();
    EXPECT_EQ(pixelAt(button, 6, 4), GetSysColor(COLOR_BTNFACE));
}
