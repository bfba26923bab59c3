/*
 * Drives windows through showing, invalidating, resizing and destroying, and checks what was
 * painted and when. Tests log WM_PAINT in a handler, read pixels back through window contexts, or
 * compare a snapshot with a golden image. A common course is to let test::pump() settle the first
 * paint, reset the log, make one change, and then pump or update again. Handlers hold their logs
 * by reference, so a paint shows up in the log as soon as it has been dispatched.
 */
#include "WindowsTests.h"

#include "GoldenSupport.h"
#include "user32/WindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace windowstest;

namespace {

// Both vectors grow by one entry for each WM_PAINT, so rects[1] and erases[1] belong to the second
// paint. Assigning a fresh PaintLog restarts the count, and a handler that refers to the object
// goes on logging into it.
struct PaintLog {
    int paints = 0;
    std::vector<RECT> rects;
    std::vector<BOOL> erases;
};

// Paints the client in one colour and logs each WM_PAINT.
Handler painter(PaintLog& log, COLORREF color)
{
    // Returning true means the message was handled and result is the reply; false leaves it to the
    // default handling. The colour is copied into the handler, the log is only referred to.
    return [&log, color](HWND w, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT ps{};
        // BeginPaint also validates the update region. Without it the window would stay invalid
        // and WM_PAINT would keep coming.
        HDC dc = BeginPaint(w, &ps);
        ++log.paints;
        log.rects.push_back(ps.rcPaint);
        log.erases.push_back(ps.fErase);
        // The whole client is filled even when only a part is invalid. The clip set by BeginPaint
        // keeps the fill inside the update region, so pixels elsewhere stay as they were.
        RECT all = clientRect(w);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(w, &ps);
        result = 0;
        return true;
    };
}

COLORREF pixelAt(HWND window, int x, int y)
{
    // The read is subject to the context's clip: a point under a clipped child or outside the
    // window region gives CLR_INVALID, not a colour.
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

class Paint : public WindowsTest {};

} // namespace

TEST_F(Paint, InvalidationsCoalesceIntoOnePaint)
{
    PaintLog log;
    HWND window =
        topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, painter(log, RGB(0, 0, 255)));
    test::pump();
    // The pump above has dealt with the paint caused by showing the window, so from here the
    // counts start at zero.
    log = PaintLog{};
    RECT a{10, 10, 20, 20};
    RECT b{50, 40, 60, 70};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, FALSE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    // The update rectangle is the bounding box of both parts: left min(10, 50), top min(10, 40),
    // right max(20, 60), bottom max(20, 70).
    EXPECT_EQ(update, (RECT{10, 10, 60, 70}));
    test::pump();
    ASSERT_EQ(log.paints, 1);
    EXPECT_EQ(log.rects[0], (RECT{10, 10, 60, 70}));
    EXPECT_FALSE(log.erases[0]);
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

    InvalidateRect(window, &a, TRUE);
    test::pump();
    ASSERT_EQ(log.paints, 2);
    EXPECT_TRUE(log.erases[1]) << "the class has no brush: the caller erases";

    InvalidateRect(window, nullptr, FALSE);
    // No pump stands between this call and the check, so the paint must have been sent directly
    // and not through the message loop.
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_EQ(log.paints, 3) << "UpdateWindow paints before it returns";
    EXPECT_EQ(log.rects[2], clientRect(window));
    EXPECT_EQ(pixelAt(window, 5, 5), RGB(0, 0, 255));
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 5, 5), CLR_INVALID) << "the screen context draws nowhere";
    ReleaseDC(nullptr, screen);
}

TEST_F(Paint, BeginPaintClipsToTheUpdateRegionAlone)
{
    RECT clipBox{};
    // GetClipRgn returns -1, 0 or 1, so a value of -2 at the end would mean that the handler did
    // not run.
    int clipRgn = -2;
    HWND window = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT&) {
                               if (message != WM_PAINT)
                                   return false;
                               PAINTSTRUCT ps{};
                               HDC dc = BeginPaint(w, &ps);
                               GetClipBox(dc, &clipBox);
                               // GetClipRgn copies into a region that already exists, so an empty
                               // one is made to receive the copy.
                               HRGN probe = CreateRectRgn(0, 0, 0, 0);
                               clipRgn = GetClipRgn(dc, probe);
                               DeleteObject(probe);
                               EndPaint(w, &ps);
                               return true;
                           });
    test::pump();
    RECT r{30, 20, 90, 60};
    InvalidateRect(window, &r, FALSE);
    test::pump();
    // The update region limits the drawing without being a clip the application selected.
    // GetClipBox shows its effect, while GetClipRgn returns 0 for "none set".
    EXPECT_EQ(clipBox, r);
    EXPECT_EQ(clipRgn, 0);
}

TEST_F(Paint, ChildrenPaintAfterTheirParentAndInsideRedrawWindow)
{
    std::vector<HWND> order;
    // Returns false even for WM_PAINT, so DefWindowProcW still gets the message and validates the
    // window. The logger only notes the order.
    auto logger = [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_PAINT)
            order.push_back(w);
        return false;
    };
    HWND parent = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, logger);
    HWND first = child(parent, RECT{10, 10, 60, 60}, WS_CHILD | WS_VISIBLE, 1, kFrameClass, logger);
    HWND second = child(parent, RECT{70, 10, 120, 60}, WS_CHILD | WS_VISIBLE, 2, kFrameClass, logger);
    test::pump();
    // The first showing may paint a window more than once, so only the minimum and the parent's
    // first place are fixed here.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], parent);
    order.clear();
    test::pump();
    EXPECT_TRUE(order.empty()) << "DefWindowProcW validates: one paint, not a stream";

    EXPECT_TRUE(RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW));
    ASSERT_EQ(order.size(), 3u) << "inside the call";
    EXPECT_EQ(order[0], parent);
    // The sum leaves open which of the two siblings paints first.
    EXPECT_EQ(std::count(order.begin(), order.end(), first) + std::count(order.begin(), order.end(), second),
              2);
    order.clear();
    test::pump();
    EXPECT_TRUE(order.empty());
}

TEST_F(Paint, GrowingInvalidatesAllWithHRedrawElseTheNewStrip)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    wc.lpszClassName = u"velmora.test.HRedraw";
    // With these styles a change of width or height invalidates the whole client and not only the
    // part that was uncovered.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    RegisterClassW(&wc);
    for (bool redrawClass : {true, false}) {
        PaintLog log;
        HWND window = make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 80}, nullptr, 0,
                           redrawClass ? u"velmora.test.HRedraw" : kFrameClass, painter(log, RGB(1, 2, 3)));
        test::pump();
        log = PaintLog{};
        // SWP_NOMOVE makes the call ignore the two zeros for the position, so only the size
        // changes, from 100 by 80 to 150 by 80.
        SetWindowPos(window, nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        test::pump();
        ASSERT_EQ(log.paints, 1) << redrawClass;
        // The width grows by 50. Without the redraw styles the update is just the new strip from x
        // 100 to x 150, and the old pixels are kept.
        EXPECT_EQ(log.rects[0], redrawClass ? (RECT{0, 0, 150, 80}) : (RECT{100, 0, 150, 80}));
        // Destroyed within the turn because the handler refers to a log that goes out of scope
        // here.
        DestroyWindow(window);
    }
}

TEST_F(Paint, ClipChildrenAndBlitsReadWhatIsThere)
{
    PaintLog parentLog;
    PaintLog childLog;
    HWND parent = make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 200, 100}, nullptr, 0, kFrameClass,
                       painter(parentLog, RGB(255, 0, 0)));
    HWND inner = child(parent, RECT{20, 20, 60, 60}, WS_CHILD | WS_VISIBLE, 1, kFrameClass,
                       painter(childLog, RGB(0, 255, 0)));
    test::pump();
    EXPECT_EQ(pixelAt(parent, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(pixelAt(parent, 30, 30), CLR_INVALID) << "the child's area is clipped away";
    EXPECT_EQ(pixelAt(inner, 10, 10), RGB(0, 255, 0));
    InvalidateRect(parent, nullptr, FALSE); // WS_CLIPCHILDREN: the child keeps its pixels
    UpdateWindow(parent);
    // This log was not reset, so the 1 is the child's first paint, and the parent's update added
    // none.
    EXPECT_EQ(childLog.paints, 1);
    EXPECT_EQ(pixelAt(inner, 10, 10), RGB(0, 255, 0));

    HDC source = GetDC(parent);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, 200, 100);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Clipping stops GetPixel on the parent's context at the child, but a blit from the same
    // context copies what the surface holds there. So (30, 30), which read CLR_INVALID above,
    // comes out in the child's green.
    EXPECT_TRUE(BitBlt(memory, 0, 0, 200, 100, source, 0, 0, SRCCOPY));
    ReleaseDC(parent, source);
    EXPECT_EQ(GetPixel(memory, 30, 30), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(memory, 100, 50), RGB(255, 0, 0));
    // The bitmap has to leave the context before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // Destroying the child gives its area back to the parent as invalid, and the pump then
    // delivers the parent's paint.
    DestroyWindow(inner);
    test::pump();
    EXPECT_EQ(pixelAt(parent, 30, 30), RGB(255, 0, 0)) << "the uncovered area repaints";
}

TEST_F(Paint, AChildLargerThanTheClientLeavesTheFrameDrawable)
{
    PaintLog parentLog;
    PaintLog childLog;
    HWND parent = make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL, RECT{0, 0, 200, 100}, nullptr, 0,
                       kFrameClass, painter(parentLog, RGB(255, 0, 0)));
    // The child reaches past the client on every side but the top, so it would also cover the
    // parent's scroll bar if it were not cut to the client.
    child(parent, RECT{-50, 0, 400, 300}, WS_CHILD | WS_VISIBLE, 1, kFrameClass,
          painter(childLog, RGB(0, 255, 0)));
    test::pump();
    // The bar lies below the client, where the child does not show.
    HDC dc = GetWindowDC(parent);
    // The window is 100 high and the bar takes the lowest 17 rows, 83 up to 100. Clipping out the
    // child must not remove these rows from the window context.
    RECT bar{0, 83, 200, 100};
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dc, 100, 90), RGB(0, 0, 255));
    // Row 40 lies in the client under the child, so there the clip does apply.
    EXPECT_EQ(GetPixel(dc, 100, 40), CLR_INVALID);
    ReleaseDC(parent, dc);
}

TEST_F(Paint, WindowRegionsKeepTheCornersUnpainted)
{
    PaintLog log;
    HWND window = make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, kFrameClass,
                       painter(log, RGB(0, 0, 255)));
    // The window takes ownership of the region, so the handle is not deleted here.
    SetWindowRgn(window, CreateEllipticRgn(0, 0, 100, 100), TRUE);
    test::pump();
    EXPECT_EQ(pixelAt(window, 50, 50), RGB(0, 0, 255));
    // The point (1, 1) is about 69 away from the centre (50, 50), beyond the radius of 50.
    EXPECT_EQ(pixelAt(window, 1, 1), CLR_INVALID) << "outside the region: not visible";
    std::shared_ptr<detail::Surface> surface;
    RECT part{};
    // GetPixel cannot see past the window region, so the test reads the surface itself to learn
    // whether the fill reached the corner.
    ASSERT_TRUE(detail::windowSurfacePart(window, surface, part));
    EXPECT_EQ(surface->row(1)[1], 0u) << "never painted";
}

TEST_F(Paint, FramesOfEveryStyle)
{
    // The active flag decides whether the window itself or the canvas is active when the frame is
    // drawn, which affects how the caption looks.
    struct Frame {
        DWORD style;
        DWORD exStyle;
        const char16_t* title;
        bool active;
    };
    const Frame frames[] = {
        {WS_OVERLAPPEDWINDOW, 0, u"Overlapped", true},
        {WS_OVERLAPPEDWINDOW, 0, u"Inactive", false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, u"Dialog", true},
        {WS_POPUP | WS_BORDER, 0, u"", true},
        {WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE, u"", true},
        {WS_POPUP, WS_EX_STATICEDGE, u"", true},
    };
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    wc.lpszClassName = u"velmora.test.Faced";
    // A class brush may be given as a system colour index plus one; the offset keeps index 0 apart
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    RegisterClassW(&wc);
    HWND canvas = make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 460, 300}, nullptr, 0, u"velmora.test.Faced");
    std::vector<HWND> windows;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const Frame& f = frames[i];
        // Three columns 150 apart and two rows 140 apart: i = 4 gives x = 160 and y = 150. The
        // last cell ends at (450, 280), inside the canvas of 460 by 300.
        const LONG x = 10 + static_cast<LONG>(i % 3) * 150;
        const LONG y = 10 + static_cast<LONG>(i / 3) * 140;
        HWND w = make(f.style | WS_VISIBLE, RECT{0, 0, 140, 130}, nullptr, f.exStyle, u"velmora.test.Faced");
        SetWindowTextW(w, f.title);
        windows.push_back(w);
        test::pump();
        // Draw its frame into the canvas from the window's own surface.
        if (f.active)
            SetActiveWindow(w);
        else
            SetActiveWindow(canvas);
        // RDW_FRAME includes the non-client area and RDW_UPDATENOW finishes the drawing inside the
        // call, so the blit below copies the frame in its new active state.
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
        // A window context starts at the window's outer corner and includes the frame, unlike the
        // client context used for the canvas.
        HDC from = GetWindowDC(w);
        HDC to = GetDC(canvas);
        BitBlt(to, x, y, 140, 130, from, 0, 0, SRCCOPY);
        ReleaseDC(canvas, to);
        ReleaseDC(w, from);
        ShowWindow(w, SW_HIDE);
    }
    test::pump();
    // The snapshot has to be written first, because expectMatchesGolden reads it back from the
    // same output path.
    ASSERT_TRUE(test::snapshotWindow(canvas, goldentest::outputPath("nonclient_frames.png")));
    goldentest::expectMatchesGolden("nonclient_frames.png");
}

TEST_F(Paint, TheMenuBarAndScrollBarsHaveTheirPainters)
{
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE;
    HWND w = make(style, RECT{0, 0, 200, 160}, nullptr, WS_EX_CLIENTEDGE, kFrameClass, nullptr,
                  reinterpret_cast<HMENU>(std::uintptr_t{0x5678}));
    test::pump();
    // The client in window coordinates.
    RECT frame{};
    GetWindowRect(w, &frame);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    const RECT client = clientRect(w);
    // The client's screen origin less the window's corner gives the client's offset in window
    // coordinates. Every point read through GetWindowDC below is shifted by cx and cy.
    const LONG cx = origin.x - frame.left;
    const LONG cy = origin.y - frame.top;
    // The bars lie directly to the right of and below the client, 17 pixels thick. They stop at
    // the client's edges, which leaves a square corner that belongs to neither.
    const RECT vertical{cx + client.right, cy, cx + client.right + 17, cy + client.bottom};
    const RECT horizontal{cx, cy + client.bottom, cx + client.right, cy + client.bottom + 17};
    const LONG menuBottom = cy - 2; // above the client edge
    auto windowPixel = [&](LONG x, LONG y) {
        HDC dc = GetWindowDC(w);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(w, dc);
        return c;
    };
    // The painters run inside this call, so their logs are complete when it returns and no pump is
    // needed.
    auto repaint = [&] { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW); };

    repaint();
    EXPECT_EQ(windowPixel(50, menuBottom - 5), GetSysColor(COLOR_MENUBAR)) << "no painter: the plain bar";
    // No painter: the window's own scroll bars, their track above the low arrow.
    EXPECT_EQ(windowPixel(vertical.left + 3, vertical.bottom - 20), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(windowPixel(horizontal.right - 20, horizontal.top + 3), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(windowPixel(vertical.left + 3, horizontal.top + 3), GetSysColor(COLOR_BTNFACE)) << "corner";
    // RECT edges are exclusive, so vertical.right is the first column past the bar, already part
    // of the client edge.
    EXPECT_EQ(windowPixel(vertical.right, vertical.top + 20), GetSysColor(COLOR_3DLIGHT))
        << "the client edge goes round the scroll bars";
    EXPECT_EQ(windowPixel(horizontal.left + 20, horizontal.bottom + 1), GetSysColor(COLOR_BTNHIGHLIGHT));

    struct Call {
        HWND window;
        bool vertical;
        RECT bar;
    };
    std::vector<Call> menuCalls;
    std::vector<Call> barCalls;
    detail::NonClientPainters painters;
    // Each fills far beyond its part: the clip must hold it in.
    const RECT everything{-1000, -1000, 1000, 1000};
    painters.menuBar = [&](HWND window, HDC dc, const RECT& bar) {
        menuCalls.push_back({window, false, bar});
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &everything, brush);
        DeleteObject(brush);
    };
    painters.scrollBar = [&](HWND window, HDC dc, bool isVertical, const RECT& bar) {
        barCalls.push_back({window, isVertical, bar});
        HBRUSH brush = CreateSolidBrush(isVertical ? RGB(0, 255, 0) : RGB(0, 0, 255));
        FillRect(dc, &everything, brush);
        DeleteObject(brush);
    };
    detail::setNonClientPainters(painters);
    repaint();
    // Taken out again at once, since the painters capture locals of this test and must not be
    // called after it.
    detail::setNonClientPainters({});

    ASSERT_EQ(menuCalls.size(), 1u);
    EXPECT_EQ(menuCalls[0].window, w);
    EXPECT_EQ(menuCalls[0].bar.bottom, menuBottom);
    EXPECT_EQ(menuCalls[0].bar.bottom - menuCalls[0].bar.top, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(menuCalls[0].bar.left, cx - 2);
    ASSERT_EQ(barCalls.size(), 2u);
    for (const Call& call : barCalls) {
        // The order of the two calls is left open. Each is matched by its own flag, and the check
        // after the loop makes sure that the flags differ.
        const RECT& expected = call.vertical ? vertical : horizontal;
        EXPECT_TRUE(EqualRect(&call.bar, &expected)) << (call.vertical ? "vertical" : "horizontal");
    }
    EXPECT_NE(barCalls[0].vertical, barCalls[1].vertical);
    EXPECT_EQ(windowPixel(50, menuBottom - 5), RGB(255, 0, 0));
    // The bar's bottom is exclusive, so this row is the first one below it and must have escaped
    // the oversized fill.
    EXPECT_EQ(windowPixel(50, menuBottom), GetSysColor(COLOR_BTNSHADOW)) << "the edge below is left alone";
    EXPECT_EQ(windowPixel(vertical.left, vertical.top), RGB(0, 255, 0));
    // One less than the exclusive right and bottom edges is the last pixel inside, so the painter
    // reached the far corner of its bar.
    EXPECT_EQ(windowPixel(vertical.right - 1, vertical.bottom - 1), RGB(0, 255, 0));
    EXPECT_EQ(windowPixel(horizontal.left + 20, horizontal.top + 3), RGB(0, 0, 255));
    EXPECT_EQ(windowPixel(vertical.left + 3, horizontal.top + 3), GetSysColor(COLOR_BTNFACE));
    // (cx + 5, cy + 5) in the window is (5, 5) in the client, so both reads address the same
    // pixel.
    EXPECT_EQ(windowPixel(cx + 5, cy + 5), pixelAt(w, 5, 5)) << "the client is no part of the frame";
    EXPECT_NE(pixelAt(w, 5, 5), RGB(255, 0, 0));
    EXPECT_NE(windowPixel(5, 5), RGB(255, 0, 0)) << "nor is the caption";
}

TEST_F(Paint, ErasingAndTheDefaultColours)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    wc.lpszClassName = u"velmora.test.Brushed";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_INFOBK + 1));
    RegisterClassW(&wc);
    int erases = 0;
    PaintLog log;
    Handler paint = painter(log, RGB(9, 9, 9));
    HWND window = make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 80, 60}, nullptr, 0, u"velmora.test.Brushed",
                       [&](HWND w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
                           // The erase is only counted. The painter returns false for it as well,
                           // so the default handling fills with the class brush.
                           if (message == WM_ERASEBKGND)
                               ++erases;
                           if (message == WM_PAINT && log.paints > 0) // from the second on: only validate
                               return false;
                           return paint(w, message, wParam, lParam, result);
                       });
    test::pump();
    // Drops the erases that came with the first showing, so the next check counts only the one
    // GetUpdateRect sends.
    erases = 0;
    RECT r{0, 0, 10, 10};
    InvalidateRect(window, &r, TRUE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window, &update, TRUE));
    EXPECT_EQ(erases, 1) << "GetUpdateRect with bErase sends the pending erase";
    EXPECT_EQ(pixelAt(window, 5, 5), GetSysColor(COLOR_INFOBK)) << "the class brush";
    // This point lies outside the 10 by 10 rectangle, so the erase must have left the colour of
    // the first paint there.
    EXPECT_EQ(pixelAt(window, 20, 20), RGB(9, 9, 9));
    // Null validates the whole client, which cancels the paint still due for the rectangle.
    EXPECT_TRUE(ValidateRect(window, nullptr));
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    test::pump();
    EXPECT_EQ(log.paints, 1) << "validated: no paint";

    HDC dc = GetDC(window);
    // The message carries a context in wParam. DefWindowProcW sets the colours on that context and
    // returns the brush, so both the reply and the context are checked.
    const LRESULT edit = DefWindowProcW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(edit), GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    const LRESULT button = DefWindowProcW(window, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(button), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_BTNTEXT));
    // The context is still held when its window goes. From then on reading gives CLR_INVALID and
    // drawing fails, yet releasing it still has to succeed.
    DestroyWindow(window);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID) << "its window died";
    EXPECT_FALSE(PatBlt(dc, 0, 0, 5, 5, BLACKNESS));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
}
