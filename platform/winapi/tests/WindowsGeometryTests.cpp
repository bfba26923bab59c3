// Geometry: the non-client model, the SetWindowPos pipeline, show states and
// placement, hit testing, regions, layered attributes and the metrics table.

#include "WindowsTests.h"

using namespace winapi;
using namespace windowstest;

namespace {

class Geometry : public WindowsTest {};

// A handle value that no menu call created. The frame gains the height of a menu bar for a window
// that has it, which is what these tests need.
HMENU fakeMenu()
{
    return reinterpret_cast<HMENU>(static_cast<LONG_PTR>(0x5000));
}

// The right edge lies outside the rectangle, so the difference is the width without adding one;
// heightOf follows the same rule.
LONG widthOf(const RECT& r)
{
    return r.right - r.left;
}
LONG heightOf(const RECT& r)
{
    return r.bottom - r.top;
}

} // namespace

TEST_F(Geometry, AdjustedWindowSizesGiveExactlyTheClientSize)
{
    // The tallest window is 738 + 51 = 789 pixels high, which would not fit the default screen of
    // 768.
    test::setScreen(1920, 1080, RECT{0, 0, 1920, 1050}); // room for the largest case
    HWND parent = topLevel(RECT{0, 0, 1600, 1000});
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool menu;
        LONG extraWidth; // what the frame adds
        LONG extraHeight;
    };
    // The extra sizes add up from the metrics table. A sizing frame is 4 on each side and a
    // caption 23, giving 8 and 4 + 23 + 4 = 31. A fixed frame of 3 gives 6 and 29, and the small
    // caption of 17 gives 25. A client edge adds 2 a side, a static edge or border 1, and the menu
    // bar 20 in height.
    const Case cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, 0, false, 8, 31},
        {"popup with border", WS_POPUP | WS_BORDER, 0, false, 2, 2},
        {"caption and system menu", WS_CAPTION | WS_SYSMENU, 0, false, 6, 29},
        {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, false, 8, 25},
        {"client edge", WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, false, 12, 35},
        {"menu bar", WS_OVERLAPPEDWINDOW, 0, true, 8, 51},
        {"child with static edge", WS_CHILD, WS_EX_STATICEDGE, false, 2, 2},
    };
    // A client of 1 by 1 makes an overlapped window of 9 by 32. That is under the 136 by 39
    // minimum which SetWindowPos applies in WindowPosChangingDecidesTheSize, yet creation is
    // expected to keep it.
    const Extent sizes[] = {{1, 1}, {300, 200}, {1024, 738}};
    for (const Case& c : cases) {
        for (const Extent& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
            // The client area starts at the origin, so after the adjustment left and top are
            // negative and tell how far the frame reaches outwards.
            RECT r{0, 0, size.cx, size.cy};
            ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
            EXPECT_EQ(widthOf(r) - size.cx, c.extraWidth);
            EXPECT_EQ(heightOf(r) - size.cy, c.extraHeight);
            // The adjusted rectangle is shifted to 10,10 and keeps its size; a child additionally
            // needs a parent.
            HWND window = make(c.style, RECT{10, 10, 10 + widthOf(r), 10 + heightOf(r)},
                               (c.style & WS_CHILD) ? parent : nullptr, c.exStyle, kFrameClass, nullptr,
                               c.menu ? fakeMenu() : nullptr);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(clientRect(window), (RECT{0, 0, size.cx, size.cy}));
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            const RECT outer = windowRect(window);
            // Beyond the total size this checks where the client sits: for the plain overlapped
            // window it is 4 in and 27 down.
            EXPECT_EQ(origin.x - outer.left, -r.left);
            EXPECT_EQ(origin.y - outer.top, -r.top);
            DestroyWindow(window);
        }
    }
}

TEST_F(Geometry, CoordinatesMapBetweenWindows)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND inner = child(frame, RECT{10, 20, 110, 120});
    POINT points[2] = {{0, 0}, {-15, -25}};
    // A null target means screen coordinates. The second point is outside the child on purpose, to
    // see that negative values survive.
    const int offset = MapWindowPoints(inner, nullptr, points, 2);
    EXPECT_EQ(points[0].x, 100 + 4 + 10);
    EXPECT_EQ(points[0].y, 100 + 4 + 23 + 20);
    EXPECT_EQ(points[1].x, 100 + 4 + 10 - 15);
    // The return value packs the shift into two signed 16-bit halves, x low and y high: 100 + 4 +
    // 10 = 114 and 100 + 4 + 23 + 20 = 147. The cast keeps a negative shift negative.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(offset)), 114);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(offset)), 147);
    POINT back = points[1];
    MapWindowPoints(GetDesktopWindow(), inner, &back, 1);
    EXPECT_EQ(back.x, -15) << "negative client points stay negative";
    EXPECT_EQ(back.y, -25);
    POINT same{7, 8};
    MapWindowPoints(nullptr, GetDesktopWindow(), &same, 1);
    EXPECT_EQ(same.x, 7) << "the desktop is the screen";
}

TEST_F(Geometry, ScrollBarsComeOffTheClientButNotOffTheAdjustment)
{
    RECT r{0, 0, 200, 100};
    // The adjustment ignores the scroll bar styles, so 200 grows by the frame alone to 208. The
    // real window then loses 17 in each direction, leaving a client of 183 by 83.
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, FALSE, 0);
    EXPECT_EQ(widthOf(r), 208);
    HWND window = make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, 208, 131});
    EXPECT_EQ(clientRect(window), (RECT{0, 0, 200 - 17, 100 - 17}));
}

TEST_F(Geometry, WindowPosChangingDecidesTheSize)
{
    struct Case {
        const char* name;
        int width, height;
        Handler handler;
        Extent expected;
    };
    // A handler that returns true ends the message with its own result, while false lets it go on
    // to the default procedure. The limits are applied in that default handling, so consuming the
    // message keeps a width of 40000 and passing it on cuts it to 1036.
    const Case cases[] = {
        {"a handler that consumes the message keeps its width",
         500,
         300,
         [](HWND, UINT m, WPARAM, LPARAM l, LRESULT& result) {
             if (m != WM_WINDOWPOSCHANGING)
                 return false;
             // WINDOWPOS is both input and output: what the handler writes here is the size the
             // window gets.
             reinterpret_cast<WINDOWPOS*>(l)->cx = 40000;
             result = 0;
             return true;
         },
         {40000, 300}},
        {"passed to the default it is clamped to the maximum tracking size",
         500,
         300,
         [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
             if (m == WM_WINDOWPOSCHANGING)
                 reinterpret_cast<WINDOWPOS*>(l)->cx = 40000;
             return false;
         },
         {1024 + 12, 300}},
        {"a minimum tracking size raises a small size",
         50,
         50,
         [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
             // The default handling asks for the limits with this message, so raising them here
             // turns the requested 50 by 50 into 200 by 100.
             if (m == WM_GETMINMAXINFO)
                 reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{200, 100};
             return false;
         },
         {200, 100}},
        {"the default minimum tracking size", 50, 20, nullptr, {136, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = topLevel(RECT{10, 10, 400, 300}, WS_OVERLAPPEDWINDOW, c.handler);
        // The null sibling is ignored because of SWP_NOZORDER.
        ASSERT_TRUE(SetWindowPos(window, nullptr, 20, 30, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE));
        const RECT r = windowRect(window);
        EXPECT_EQ(r.left, 20);
        EXPECT_EQ(widthOf(r), c.expected.cx);
        EXPECT_EQ(heightOf(r), c.expected.cy);
        DestroyWindow(window);
    }
}

TEST_F(Geometry, MoveAndSizeFollowWindowPosChanged)
{
    HWND window = topLevel(RECT{10, 10, 410, 310});
    HWND other = topLevel(RECT{50, 50, 150, 150});
    // other was created later and lies above. Raising window first gives it a sibling underneath,
    // so the z-order check further down has something to compare.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Attached after the setup so that the raise above is not among the recorded messages.
    test::MessageSpy spy(window);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 30, 40, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(
        spy.messages({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
        (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    const auto move = spy.recordsOf(WM_MOVE).at(0);
    // WM_MOVE reports the client origin, not the window corner: 34 and 67 for a window at 30,40.
    // WM_SIZE likewise gives the client size, 292 by 169.
    EXPECT_EQ(pointOf(move.lParam).x, 30 + 4);
    EXPECT_EQ(pointOf(move.lParam).y, 40 + 4 + 23);
    const auto size = spy.recordsOf(WM_SIZE).at(0);
    EXPECT_EQ(size.wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(size.lParam), 300 - 8);
    EXPECT_EQ(HIWORD(size.lParam), 200 - 31);

    spy.clear();
    const HWND next = GetWindow(window, GW_HWNDNEXT);
    // The position and HWND_BOTTOM are bait: the flags must make the call ignore both. Without
    // SWP_NOZORDER the window would go to the bottom and the next sibling would change.
    ASSERT_TRUE(
        SetWindowPos(window, HWND_BOTTOM, 999, 999, 250, 150, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE));
    const RECT r = windowRect(window);
    EXPECT_EQ(r, (RECT{30, 40, 280, 190})) << "only the size changed";
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), next) << "the z-order stays";
    EXPECT_NE(other, nullptr);
    EXPECT_TRUE(spy.recordsOf(WM_MOVE).empty());
    EXPECT_EQ(spy.recordsOf(WM_SIZE).size(), 1u);
}

TEST_F(Geometry, ShowStatesAndPlacement)
{
    HWND window = topLevel(RECT{100, 100, 500, 400});
    HWND inner = child(window, RECT{0, 0, 20, 20});
    const RECT normal{100, 100, 500, 400};
    test::MessageSpy spy(window);
    // wasVisible is what ShowWindow returns, which is the visibility before the call and not a
    // sign of success.
    struct Step {
        int command;
        BOOL wasVisible;
        RECT rect;
        WPARAM sizeKind;
        UINT showCmd;
        bool iconic, zoomed;
    };
    // The steps build on each other. Restoring a window that was minimized while maximized brings
    // back the maximized state, and SW_SHOWNORMAL is needed to reach the normal one. A minimized
    // window is parked at -32000 with 160 by 28 pixels; a maximized one overlaps the work area by
    // its 4-pixel frame on all sides.
    const Step steps[] = {
        {SW_MINIMIZE, TRUE, RECT{-32000, -32000, -32000 + 160, -32000 + 28}, SIZE_MINIMIZED, SW_SHOWMINIMIZED,
         true, false},
        {SW_RESTORE, TRUE, normal, SIZE_RESTORED, SW_SHOWNORMAL, false, false},
        {SW_MAXIMIZE, TRUE, RECT{-4, -4, 1024 + 4, 738 + 4}, SIZE_MAXIMIZED, SW_SHOWMAXIMIZED, false, true},
        {SW_MINIMIZE, TRUE, RECT{-32000, -32000, -32000 + 160, -32000 + 28}, SIZE_MINIMIZED, SW_SHOWMINIMIZED,
         true, false},
        {SW_RESTORE, TRUE, RECT{-4, -4, 1024 + 4, 738 + 4}, SIZE_MAXIMIZED, SW_SHOWMAXIMIZED, false, true},
        {SW_SHOWNORMAL, TRUE, normal, SIZE_RESTORED, SW_SHOWNORMAL, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        spy.clear();
        EXPECT_EQ(ShowWindow(window, s.command), s.wasVisible);
        EXPECT_EQ(windowRect(window), s.rect);
        const auto sizes = spy.recordsOf(WM_SIZE);
        // One state change must give exactly one WM_SIZE, even where position and size both
        // change.
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].wParam, s.sizeKind);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ASSERT_TRUE(GetWindowPlacement(window, &placement));
        EXPECT_EQ(placement.showCmd, s.showCmd);
        // The normal rectangle is remembered through minimizing and maximizing. It is in work area
        // coordinates, which equal screen coordinates here because the work area starts at 0,0.
        EXPECT_EQ(placement.rcNormalPosition, normal);
        EXPECT_EQ(IsIconic(window) != FALSE, s.iconic);
        EXPECT_EQ(IsZoomed(window) != FALSE, s.zoomed);
    }
    EXPECT_TRUE(IsWindowVisible(inner));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(inner)) << "a hidden parent hides its children";
    // The child's own style bit stays set. IsWindowVisible also looks at the ancestors, so showing
    // the parent would bring the child back without a call for it.
    EXPECT_TRUE(GetWindowLongW(inner, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(ShowWindow(window, SW_HIDE)) << "it was hidden already";

    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT{50, 60, 250, 160};
    // The window is hidden at this point, so the call has to show it as well as move it.
    EXPECT_TRUE(SetWindowPlacement(window, &placement));
    EXPECT_EQ(windowRect(window), placement.rcNormalPosition);
    EXPECT_TRUE(IsWindowVisible(window));
    // The length tells the call which structure it was given, so a value other than its size is
    // refused.
    placement.length = 0;
    EXPECT_FALSE(SetWindowPlacement(window, &placement));
}

TEST_F(Geometry, DefaultPositionsCascadeInTheWorkArea)
{
    // CW_USEDEFAULT for x and width leaves position and size to the system. That works for
    // overlapped windows; a child gets zeros, as the last check shows.
    auto byDefault = [&](DWORD style, HWND parent) {
        HWND w = CreateWindowExW(0, kFrameClass, u"", style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, parent,
                                 nullptr, nullptr, nullptr);
        m_windows.push_back(w);
        return w;
    };
    HWND first = byDefault(WS_OVERLAPPEDWINDOW, nullptr);
    HWND second = byDefault(WS_OVERLAPPEDWINDOW, nullptr);
    const RECT a = windowRect(first);
    const RECT b = windowRect(second);
    EXPECT_EQ(widthOf(a), 1024 * 3 / 4);
    // Integer division: three quarters of the 738-pixel work area is 553.
    EXPECT_EQ(heightOf(a), 738 * 3 / 4);
    EXPECT_EQ(b.left - a.left, 27);
    EXPECT_EQ(b.top - a.top, 27);
    EXPECT_GE(a.left, 0);
    EXPECT_LE(b.bottom, 738);
    HWND inner = byDefault(WS_CHILD, first);
    EXPECT_EQ(clientRect(inner), (RECT{0, 0, 0, 0}));
}

TEST_F(Geometry, HitTestingOfTheFrame)
{
    // Has all the parts at once. The caption covers y 104 to 126 and the menu 127 to 146; the
    // vertical scroll bar starts at x 479 and the horizontal one at y 379.
    HWND window = make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, RECT{100, 100, 500, 400},
                       nullptr, 0, kFrameClass, nullptr, fakeMenu());
    HWND popup = make(WS_POPUP | WS_BORDER | WS_VISIBLE, RECT{600, 100, 700, 200});
    struct Case {
        HWND window;
        POINT at;
        LRESULT hit;
    };
    // Corners reach along the edges: 110,398 is 10 pixels from the left side and still counts as
    // the bottom left corner. A point outside gives HTNOWHERE even though the message went to the
    // window directly.
    const Case cases[] = {
        {window, {101, 250}, HTLEFT},       {window, {498, 250}, HTRIGHT},
        {window, {300, 101}, HTTOP},        {window, {300, 398}, HTBOTTOM},
        {window, {101, 101}, HTTOPLEFT},    {window, {498, 102}, HTTOPRIGHT},
        {window, {110, 398}, HTBOTTOMLEFT}, {window, {498, 390}, HTBOTTOMRIGHT},
        {window, {300, 115}, HTCAPTION},    {window, {490, 115}, HTCLOSE},
        {window, {470, 115}, HTMAXBUTTON},  {window, {445, 115}, HTMINBUTTON},
        {window, {300, 135}, HTMENU},       {window, {300, 250}, HTCLIENT},
        {window, {490, 250}, HTVSCROLL},    {window, {300, 390}, HTHSCROLL},
        {window, {99, 250}, HTNOWHERE},     {popup, {600, 150}, HTBORDER},
        {popup, {650, 150}, HTCLIENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(SendMessageW(c.window, WM_NCHITTEST, 0, MAKELONG(c.at.x, c.at.y)), c.hit);
    }
}

TEST_F(Geometry, ChildAndWindowFromPoint)
{
    HWND parent = topLevel(RECT{100, 100, 500, 400});
    HWND shown = child(parent, RECT{10, 10, 110, 60});
    HWND hidden = child(parent, RECT{150, 10, 250, 60}, WS_CHILD);
    HWND disabled = child(parent, RECT{300, 10, 380, 60}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    HWND below = topLevel(RECT{600, 100, 800, 300});
    HWND round = make(WS_POPUP | WS_VISIBLE, RECT{600, 100, 800, 300});
    // The ellipse is a circle of radius 100 around the middle of the window. The point 700,200 is
    // its centre, while 603,103 is about 137 away and so falls through to the window below.
    ASSERT_EQ(SetWindowRgn(round, CreateEllipticRgn(0, 0, 200, 200), TRUE), 1);
    SetWindowPos(round, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The first table uses client coordinates of parent, while WindowFromPoint takes screen
    // coordinates, so those are built from this origin.
    const POINT origin = test::clientPoint(parent, 0, 0);

    struct Case {
        const char* name;
        POINT at;
        UINT flags;
        HWND expected;
    };
    const Case children[] = {
        {"in a child", {20, 20}, CWP_ALL, shown},
        {"in a hidden child", {160, 20}, CWP_ALL, hidden},
        {"in a hidden child, skipping invisible ones", {160, 20}, CWP_SKIPINVISIBLE, parent},
        {"in a disabled child", {310, 20}, CWP_ALL, disabled},
        {"in a disabled child, skipping disabled ones", {310, 20}, CWP_SKIPDISABLED, parent},
        {"in the parent only", {200, 200}, CWP_ALL, parent},
        {"left of the client area", {-5, 20}, CWP_ALL, nullptr},
        {"below the client area", {20, 1000}, CWP_ALL, nullptr},
    };
    for (const Case& c : children) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChildWindowFromPointEx(parent, c.at, c.flags), c.expected);
    }
    // This point also lies inside the shown child, but the search covers direct children of the
    // given window and does not go deeper.
    EXPECT_EQ(ChildWindowFromPointEx(GetDesktopWindow(), POINT{150, 150}, CWP_SKIPINVISIBLE), parent);
    EXPECT_EQ(ChildWindowFromPointEx(GetDesktopWindow(), POINT{900, 600}, CWP_SKIPINVISIBLE),
              GetDesktopWindow());

    // Unlike ChildWindowFromPointEx with CWP_ALL, WindowFromPoint passes over hidden and disabled
    // children and gives the parent. The flags column has no effect in this table.
    const Case screen[] = {
        {"a child", {origin.x + 20, origin.y + 20}, 0, shown},
        {"a hidden child", {origin.x + 160, origin.y + 20}, 0, parent},
        {"a disabled child", {origin.x + 310, origin.y + 20}, 0, parent},
        {"the desktop", {900, 600}, 0, GetDesktopWindow()},
        {"inside the elliptic region", {700, 200}, 0, round},
        {"outside the elliptic region", {603, 103}, 0, below},
    };
    for (const Case& c : screen) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFromPoint(c.at), c.expected);
    }

    // A window answering HTTRANSPARENT lets the point through to its parent.
    HWND glass = child(parent, RECT{10, 100, 110, 150}, WS_CHILD | WS_VISIBLE, 0, kFrameClass,
                       [](HWND, UINT m, WPARAM, LPARAM, LRESULT& result) {
                           if (m != WM_NCHITTEST)
                               return false;
                           result = HTTRANSPARENT;
                           return true;
                       });
    // The point is inside the new child's rectangle, so getting the parent shows that the search
    // asked the child with WM_NCHITTEST and respected its answer.
    EXPECT_EQ(WindowFromPoint(POINT{origin.x + 20, origin.y + 110}), parent);
    EXPECT_NE(glass, nullptr);
}

TEST_F(Geometry, RegionsAreTakenOverAndCopiedOut)
{
    HWND window = topLevel(RECT{0, 0, 200, 200});
    HRGN shape = CreateEllipticRgn(0, 0, 100, 100);
    // A successful call hands the region to the window, so the caller must not delete or reuse the
    // handle.
    EXPECT_EQ(SetWindowRgn(window, shape, FALSE), 1);
    EXPECT_FALSE(DeleteObject(shape)) << "the window owns the region now";
    // GetWindowRgn fills an existing region, so an empty one is created first. It stays with the
    // test, which deletes it at the end.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window, copy), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(copy, 50, 50));
    // The circle has radius 50 around 50,50; the point 2,2 is about 68 away and so is outside,
    // although it lies in the bounding box.
    EXPECT_FALSE(PtInRegion(copy, 2, 2));
    EXPECT_EQ(SetWindowRgn(window, nullptr, TRUE), 1);
    // With the region removed there is nothing to copy, which is reported as ERROR.
    EXPECT_EQ(GetWindowRgn(window, copy), ERROR);
    SetLastError(0);
    EXPECT_EQ(SetWindowRgn(window, reinterpret_cast<HRGN>(0x12345), TRUE), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DeleteObject(copy);
}

TEST_F(Geometry, LayeredAttributesNeedTheLayeredStyle)
{
    HWND window = topLevel();
    SetLastError(0);
    EXPECT_FALSE(SetLayeredWindowAttributes(window, 0, 127, LWA_ALPHA));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The old bits are kept and the new ones added, since the call replaces the whole extended
    // style.
    SetWindowLongW(window, GWL_EXSTYLE,
                   GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_COMPOSITED);
    EXPECT_TRUE(SetLayeredWindowAttributes(window, 0, 127, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(flags, LWA_ALPHA);
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_COMPOSITED);
    // Taking the layered style away also drops the stored attributes, so reading them fails.
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    EXPECT_FALSE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));

    // The optional entry points come by name from "user32.dll", whatever the case.
    HMODULE user32 = LoadLibraryW(u"User32.dll");
    ASSERT_NE(user32, nullptr);
    // Both sides become void pointers because GetProcAddress returns a generic function type.
    // Equality means the lookup gives the same function that a direct call uses.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")),
              reinterpret_cast<void*>(&SetLayeredWindowAttributes));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user32, "TrackMouseEvent")),
              reinterpret_cast<void*>(&TrackMouseEvent));
    // Hides a single export, so a program's fallback for a system without it can be tested; the
    // other export must still be found.
    test::setExportAvailable("user32.dll", "TrackMouseEvent", false);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(user32, "TrackMouseEvent"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    test::setModuleAvailable("user32.dll", false);
    EXPECT_EQ(LoadLibraryW(u"user32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Geometry, MetricsTableAndSystemParameters)
{
    struct Case {
        int index;
        int value;
    };
    // Some values depend on each other: the maximized size of 1032 by 746 is the work area of 1024
    // by 738 plus a 4-pixel frame on both sides.
    const Case cases[] = {
        {SM_CXSCREEN, 1024},    {SM_CYSCREEN, 768},    {SM_CYCAPTION, 23},    {SM_CYSMCAPTION, 17},
        {SM_CYMENU, 20},        {SM_CXSIZEFRAME, 4},   {SM_CXFIXEDFRAME, 3},  {SM_CXBORDER, 1},
        {SM_CXEDGE, 2},         {SM_CXVSCROLL, 17},    {SM_CYHSCROLL, 17},    {SM_CXICON, 32},
        {SM_CXSMICON, 16},      {SM_CXDOUBLECLK, 4},   {SM_CYDOUBLECLK, 4},   {SM_CXMINTRACK, 136},
        {SM_CYMINTRACK, 39},    {SM_CXDRAG, 4},        {SM_CXMINIMIZED, 160}, {SM_CYMINIMIZED, 28},
        {SM_CXMAXIMIZED, 1032}, {SM_CYMAXIMIZED, 746}, {SM_CMOUSEBUTTONS, 5}, {SM_MAXIMUMTOUCHES, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    RECT work{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1024, 738}));

    test::setMetric(SM_CYCAPTION, 30);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 30);
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, WS_CAPTION, FALSE, 0);
    // WS_CAPTION alone has the fixed frame of 3, so the top grows by 33. With the original caption
    // height it would be 26.
    EXPECT_EQ(-r.top, 30 + 3) << "the non-client model reads the table";
    // Makes this call fail for the named parameter with the given error, so the failure path can
    // be reached although the same query succeeded above.
    test::failCall("SystemParametersInfoW", u"SPI_GETWORKAREA", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}
