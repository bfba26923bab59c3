/*
 * Drives real windows on an X server and checks the result from both ends: through the Win32-style
 * calls of winapi and through a separate Xlib connection. A test builds a frame, links it, waits
 * until its title is found on a viewable X window, and then sends pointer input at screen
 * coordinates or reads back pixels and properties. The waiting runs the window system's loop, so
 * listeners are called from inside waitFor or, in the modal test, from inside runModal. Small
 * listener and painter classes record what arrived, and the tests compare their counters and
 * flags.
 */
#include "CEllipseTabMask.h"
#include "CTestWindow.h"
#include "DrawingTestSupport.h"
#include "orvo/URI.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CCanvasWindow.h"
#include "orvo/gui/CFrameWindow.h"
#include "orvo/gui/CImageDisplay.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/XTestInput.h"
#include "winapi/gdi32.h"
#include "winapi/test/Harness.h"
#include "winapi/x11/Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orvo;
namespace wa = winapi;

class Clicks : public CObject, public virtual gui::IMouseButtonListener {
public:
    void mouseButton(gui::IMouseButtonEvent* event) override
    {
        // Releases are left out, so a full click counts once.
        if (event->getKind() == gui::IMouseButtonEvent::kPressed) {
            ++presses;
        }
    }
    int presses = 0;
};

// Refuses to close until a test sets agrees, and counts how often it was asked.
class Veto : public CObject, public virtual gui::IFrameWindowListener {
public:
    bool canClose(gui::IFrameWindow*) override
    {
        ++asked;
        return agrees;
    }
    void onClose(gui::IFrameWindow*) override {}
    int asked = 0;
    bool agrees = false;
};

// Ends the modal run when its button (id 1) is clicked.
class EndOnButton : public CObject, public virtual gui::win32::IWin32MessageHandler {
public:
    explicit EndOnButton(gui::IModalFrameWindow* modal) : m_modal(modal) {}
    bool handleWin32Message(gui::ICoreWindow*, wa::LRESULT*, wa::UINT message, wa::WPARAM wParam,
                            wa::LPARAM) override
    {
        // The low word of wParam is the control id; 1 is the value the modal test passes as the
        // button's HMENU. The notification code in the high word is not looked at.
        if (message == wa::WM_COMMAND && wa::LOWORD(static_cast<wa::DWORD_PTR>(wParam)) == 1) {
            m_modal->endModal(7);
        }
        return false;
    }

private:
    // A plain pointer: the modal frame has to outlive the messages that can reach this handler.
    gui::IModalFrameWindow* m_modal;
};

// The canvas scene: a light background, two children; the hovered one is
// drawn in orange, the other in blue.
class ScenePainter : public CObject, public virtual gui::ICanvasWindowPainter {
public:
    void paint(gui::ICanvasWindow* window, gui::IDraw* draw) override
    {
        gui::CSize size = window->getSize();
        draw->setColour(0xF0E0D0);
        draw->fillRectangle({0, 0, size.width, size.height});
        draw->setColour(0x404040);
        draw->drawText({10, 8}, String("Virtual children"));
    }
};

class Child : public CObject, public virtual gui::IVirtualChildHandler {
public:
    explicit Child(gui::IWindow* window) : window(window) {}
    void paint(gui::IDraw* draw) override
    {
        // Painting uses the child's own origin, while hitTest below works in the coordinates of
        // the parent, like the bounds.
        gui::CSize size = window->getSize();
        // Colours are 0xBBGGRR, as in a COLORREF: 0x0080FF is red 255, green 128, blue 0. The
        // canvas test reads back these same two values.
        draw->setColour(hovered ? 0x0080FF : 0xC06020);
        draw->fillRectangle({0, 0, size.width, size.height});
        draw->setColour(0xFFFFFF);
        draw->drawText({8, 8}, String(hovered ? "hovered" : "child"));
    }
    bool hitTest(gui::CPoint point) override
    {
        CRect bounds = window->getBounds();
        // Right and bottom edges are exclusive: bounds of {190, 60, 140, 120} take x from 190 to
        // 329 and y from 60 to 179.
        return point.x >= bounds.x && point.x < bounds.x + bounds.width && point.y >= bounds.y &&
               point.y < bounds.y + bounds.height;
    }
    void onKey(gui::IKeyEvent*) override {}
    void onMouseMove(gui::IMouseMoveEvent*) override {}
    void onMouseButton(gui::IMouseButtonEvent*) override {}
    void onMouseCross(gui::IMouseCrossEvent* event) override
    {
        hovered = !event->hasLeft();
        // The flag alone changes nothing on the screen; the parent has to be asked to paint the
        // child again. It is null until the test has set it.
        if (parent) {
            parent->redrawVirtualChild(this, nullptr, false);
        }
    }
    void onDragStart(gui::IMouseDragEvent*) override {}
    void onDragMove(gui::IMouseDragEvent*) override {}
    void onDragEnd(gui::IMouseDragEvent*, bool) override {}
    void onFileDrop(gui::IFileDropEvent*) override {}
    void onFocusChanged(bool) override {}

    // Not owned: the test keeps the windows in a vector of their own beside the children.
    gui::IWindow* window;
    gui::IVirtualWindowParent* parent = nullptr;
    bool hovered = false;
};

// Makes no core window, so it serves as a holder of bounds while the canvas draws the child and
// finds it under the pointer.
class VirtualWindow : public gui::CWindow {
protected:
    void makeCoreWindow() override {}
};

// A global because a timer callback is a plain function without room for a captured state.
// TearDown empties it.
std::function<void()> g_inModal;

void modalTimer(wa::HWND, wa::UINT, wa::UINT_PTR id, wa::DWORD)
{
    // A Win32 timer repeats until it is killed. Ending it before the step makes it fire once, even
    // if the step takes longer than the interval.
    wa::KillTimer(nullptr, id);
    if (g_inModal) {
        // Runs a copy, so that the callable stays alive if g_inModal is assigned while it runs.
        auto step = g_inModal;
        step();
    }
}

class FramesX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs, so it must cope with
        // a fixture that is only partly set up.
        ASSERT_TRUE(wa::x11::install());
        ASSERT_TRUE(testsupport::xtestAvailable());
        // A connection of the tests' own, used for looking at windows from outside.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        std::ifstream script(VELMORA_GUI_TEST_DATA "/frames.rc");
        std::stringstream text;
        text << script.rdbuf();
        std::string error;
        ASSERT_TRUE(
            wa::LoadResourceScript(wa::GetModuleHandleW(nullptr), text.str(), VELMORA_GUI_TEST_DATA, &error))
            << error;
        system = createObject<gui::win32::CWindowSystem>();
        system->registerFactories();
    }
    void TearDown() override
    {
        // Cleared before the pump, so that a timer still waiting in the queue finds nothing to
        // run. The pump comes before uninstall because it handles what is left while the backend
        // is still there.
        g_inModal = nullptr;
        wa::test::pump();
        wa::x11::uninstall();
        // Null if SetUp stopped before or at XOpenDisplay.
        if (display) {
            XCloseDisplay(display);
        }
    }

    // Returns the frame not yet linked, so that a test can add listeners, options or a shape
    // before it calls link.
    P<gui::CFrameWindow> makeFrame(const char* title, const CRect& bounds, std::int32_t style)
    {
        auto frame = createObject<gui::CFrameWindow>(nullptr, system.get());
        frame->setText(title);
        frame->setFrameStyle(style);
        frame->setBounds(bounds);
        return frame;
    }
    // Gives null if the core window is not a Win32 one.
    static wa::HWND handleOf(gui::IWindow* window)
    {
        P<gui::ICoreWindow> core = window->getWin32Window();
        auto* native = dynamicCast<gui::win32::IWin32CoreWindow>(core.get());
        return native ? native->getHandle() : nullptr;
    }
    bool waitFor(const std::function<bool()>& done)
    {
        return guitest::runUntil(system.get(), [&] {
            // Waits until the server has handled the requests of this connection before the
            // condition is tested. False keeps the events in the queue.
            XSync(display, False);
            return done();
        });
    }
    // A few rounds of the loop, so that what was drawn reaches the server.
    void settle()
    {
        int rounds = 0;
        // Becomes true at the sixth check, so the loop has had several turns by then.
        waitFor([&] { return ++rounds > 5; });
    }

    // The viewable X window whose name is the title, or 0.
    Window findX(const std::string& title)
    {
        // Goes down the whole tree, depth first, because a window manager may put a frame's window
        // inside one of its own. It is a std::function so that it can call itself.
        std::function<Window(Window)> search = [&](Window parent) -> Window {
            Window root = 0;
            Window up = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
                return 0;
            }
            Window found = 0;
            for (unsigned int i = 0; i < count && !found; ++i) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0;
                unsigned long rest = 0;
                unsigned char* name = nullptr;
                // The length of 256 counts units of 32 bits, so up to 1024 bytes of the title are
                // read. Any type is accepted, as a title may be stored as STRING or as
                // UTF8_STRING. A window without the property also gives Success, hence the test of
                // name.
                if (XGetWindowProperty(display, children[i], XA_WM_NAME, 0, 256, False, AnyPropertyType,
                                       &type, &format, &items, &rest, &name) == Success &&
                    name) {
                    XWindowAttributes attributes{};
                    // The data is built into a string with its item count, which for 8-bit data is
                    // the number of bytes. IsViewable asks that the ancestors are mapped too, so a
                    // window that exists but is not yet shown gives no match.
                    if (std::string(reinterpret_cast<char*>(name), items) == title &&
                        XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable) {
                        found = children[i];
                    }
                    // Xlib allocated the name, which must be released whether or not it matched.
                    XFree(name);
                }
                if (!found) {
                    found = search(children[i]);
                }
            }
            if (children) {
                XFree(children);
            }
            return found;
        };
        return search(DefaultRootWindow(display));
    }
    // Turns client coordinates into the screen coordinates that the pointer functions take.
    wa::POINT screenOf(wa::HWND window, int x, int y)
    {
        wa::POINT point{x, y};
        wa::ClientToScreen(window, &point);
        return point;
    }

    wa::test::Harness harness;
    Display* display = nullptr;
    P<gui::win32::CWindowSystem> system;
};

TEST_F(FramesX11, AFrameWithItsIconAndMenuBarCentred)
{
    // The position (0, 0) is replaced by centerOnScreen; the size is what the expected position is
    // computed from.
    P<gui::CFrameWindow> frame = makeFrame("Velmora frame", {0, 0, 420, 280}, gui::IFrameWindow::kFramed);
    auto options = createObject<CValueList>(false);
    options->set("iconURI", createObject<CURI>(String("winModRes:///*1")).get());
    options->set("menuURI", createObject<CURI>(String("winModRes:///MAINMENU")).get());
    frame->setOptions(options.get());
    frame->link();
    frame->centerOnScreen();
    wa::HWND window = handleOf(frame.get());
    ASSERT_NE(wa::GetMenu(window), nullptr);
    EXPECT_NE(wa::SendMessageW(window, wa::WM_GETICON, wa::ICON_SMALL, 0), 0);
    Window x = 0;
    ASSERT_TRUE(waitFor([&] { return (x = findX("Velmora frame")) != 0; }));
    settle();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, x, &attributes);
    Window child = 0;
    int left = 0;
    int top = 0;
    // Asks for the window's origin relative to the root, since its own x and y are relative to a
    // parent that may belong to the window manager.
    XTranslateCoordinates(display, x, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    wa::RECT area{};
    wa::SystemParametersInfoW(wa::SPI_GETWORKAREA, 0, &area, 0);
    // Centring is within the work area, not the full screen: an area from 0 to 1280 gives (1280 -
    // 420) / 2 = 430.
    EXPECT_EQ(left, area.left + (area.right - area.left - 420) / 2);
    EXPECT_EQ(top, area.top + (area.bottom - area.top - 280) / 2);
    EXPECT_FALSE(testsupport::grabXWindow(x, "frame_icon_menu.png").empty());
}

TEST_F(FramesX11, AShapedTranslucentFrameLetsClicksThroughItsCorner)
{
    // Both frames get the same bounds and the shaped one is linked second, so it covers the other
    // except where its mask cuts it away.
    P<gui::CFrameWindow> below = makeFrame("Velmora below", {200, 150, 300, 200}, gui::IFrameWindow::kPopup);
    below->setResizable(false);
    below->setBackgroundColour(0x208020);
    auto belowClicks = createObject<Clicks>();
    below->addMouseButtonListener(belowClicks.get());
    below->link();
    P<gui::CFrameWindow> shaped =
        makeFrame("Velmora shaped", {200, 150, 300, 200}, gui::IFrameWindow::kPopup);
    shaped->setResizable(false);
    shaped->setBackgroundColour(0x2040C0);
    shaped->setShapeMask(createObject<guitest::CEllipseTabMask>().get());
    shaped->setOpacity(0.75);
    auto shapedClicks = createObject<Clicks>();
    shaped->addMouseButtonListener(shapedClicks.get());
    shaped->link();
    Window x = 0;
    ASSERT_TRUE(waitFor([&] { return (x = findX("Velmora shaped")) != 0 && findX("Velmora below") != 0; }));
    settle();

    const Atom opacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long rest = 0;
    unsigned char* value = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, x, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &items, &rest,
                                 &value),
              Success);
    ASSERT_EQ(items, 1u);
    // Xlib hands out 32-bit items as C longs, which may be 64 bits wide, so the value is read as a
    // long and cut to its low 32 bits.
    const unsigned long level = *reinterpret_cast<unsigned long*>(value) & 0xFFFFFFFFul;
    XFree(value);
    // An opacity of 0.75 of 0xFFFFFFFF is about 0xBFFFFFFF. The range leaves room for rounding to
    // 8 bits first: 191 of 255 gives 0xBFBFBFBF.
    EXPECT_GT(level, 0xB0000000ul);
    EXPECT_LT(level, 0xC8000000ul);

    EXPECT_FALSE(testsupport::grabXWindow(DefaultRootWindow(display), "frame_shaped.png").empty());
    // The bounds have their centre at (350, 250), so this point is well inside the shape.
    testsupport::clickAt(350, 260);
    ASSERT_TRUE(waitFor([&] { return shapedClicks->presses == 1; }));
    EXPECT_EQ(belowClicks->presses, 0);
    // Near the top-left corner is outside the shape: the frame below gets it
    // (and comes to the front).
    testsupport::clickAt(215, 165);
    ASSERT_TRUE(waitFor([&] { return belowClicks->presses == 1; }));
    EXPECT_EQ(shapedClicks->presses, 1);
    shaped->removeMouseButtonListener(shapedClicks.get());
    below->removeMouseButtonListener(belowClicks.get());
}

TEST_F(FramesX11, TheCloseBoxAsksTheListeners)
{
    P<gui::CFrameWindow> frame =
        makeFrame("Velmora closing", {150, 120, 320, 200}, gui::IFrameWindow::kFramed);
    auto veto = createObject<Veto>();
    frame->addFrameWindowListener(veto.get());
    frame->link();
    wa::HWND window = handleOf(frame.get());
    ASSERT_TRUE(waitFor([&] { return findX("Velmora closing") != 0; }));
    wa::RECT rect{};
    wa::GetWindowRect(window, &rect);
    wa::POINT close{0, 0};
    // Looks for the close box by hit testing leftwards from the right edge, 10 pixels below the
    // top, so no caption sizes are needed. The first hit is the right edge of the box, and 4
    // pixels further left is inside it. A nonzero close.x also ends the loop.
    for (int x = rect.right - 1; x > rect.left && !close.x; --x) {
        const int y = rect.top + 10;
        if (wa::SendMessageW(window, wa::WM_NCHITTEST, 0, wa::MAKELPARAM(x, y)) == wa::HTCLOSE) {
            close = {x - 4, y};
        }
    }
    ASSERT_NE(close.x, 0);
    testsupport::clickAt(close.x, close.y);
    ASSERT_TRUE(waitFor([&] { return veto->asked == 1; }));
    // Gives a wrongly accepted close the time to take effect before the window is checked.
    settle();
    EXPECT_TRUE(wa::IsWindow(window));
    veto->agrees = true;
    // The refused close left the frame where it was, so the same point is used again.
    testsupport::clickAt(close.x, close.y);
    EXPECT_TRUE(waitFor([&] { return !wa::IsWindow(window); }));
    EXPECT_EQ(veto->asked, 2);
    frame->removeFrameWindowListener(veto.get());
}

TEST_F(FramesX11, AModalFrameKeepsItsOwnerFromInput)
{
    P<gui::CFrameWindow> owner = makeFrame("Velmora owner", {100, 100, 500, 360}, gui::IFrameWindow::kFramed);
    auto ownerClicks = createObject<Clicks>();
    owner->addMouseButtonListener(ownerClicks.get());
    owner->link();
    auto modal = createObject<gui::CModalFrameWindow>(nullptr, system.get());
    modal->setText("Velmora modal");
    modal->setOwnerWindow(owner.get());
    // Differs from the 7 of EndOnButton, so the result shows which way the run ended.
    modal->setDefaultResult(3);
    modal->setBounds({250, 200, 240, 140});
    modal->link();
    wa::HWND modalWindow = handleOf(modal.get());
    // A native button, made directly as a child of the modal's window: its click arrives there as
    // WM_COMMAND, where EndOnButton picks it up.
    wa::HWND button =
        wa::CreateWindowExW(0, u"BUTTON", u"OK", wa::WS_CHILD | wa::WS_VISIBLE | wa::BS_PUSHBUTTON, 20, 20,
                            100, 30, modalWindow, reinterpret_cast<wa::HMENU>(1), nullptr, nullptr);
    auto* core = dynamicCast<gui::win32::IWin32CoreWindow>(modal->getWin32Window().get());
    core->addOwnedMessageHandler(createObject<EndOnButton>(modal.get()).get());
    ASSERT_TRUE(waitFor([&] { return findX("Velmora modal") != 0 && findX("Velmora owner") != 0; }));
    settle();

    // The owner starts at (100, 100), so this point lies at x 140 or a little more and y 400 or
    // more, clear of the modal, which covers x 250 to 489 and y 200 to 339.
    const wa::POINT onOwner = screenOf(handleOf(owner.get()), 40, 300);
    const wa::POINT onButton = screenOf(button, 50, 15);
    // Inside the run: a click on the owner, then one on the modal's button;
    // the X server delivers them in this order.
    g_inModal = [&] {
        testsupport::clickAt(onOwner.x, onOwner.y);
        testsupport::clickAt(onButton.x, onButton.y);
    };
    // runModal does not return until the run ends, so the clicks have to come from a timer that
    // its loop dispatches. It is set beforehand for that reason.
    wa::SetTimer(nullptr, 0, 50, &modalTimer);
    EXPECT_EQ(modal->runModal(), 7);
    // The click on the owner was sent before the one that ended the run, so a press let through
    // would have been counted by now.
    EXPECT_EQ(ownerClicks->presses, 0);
    EXPECT_TRUE(wa::IsWindowEnabled(handleOf(owner.get())));
    owner->removeMouseButtonListener(ownerClicks.get());
}

TEST_F(FramesX11, ACanvasWithAHoveredVirtualChild)
{
    P<gui::CFrameWindow> host = makeFrame("Velmora canvas", {120, 120, 360, 220}, gui::IFrameWindow::kPopup);
    host->setResizable(false);
    host->link();
    auto canvas = createObject<gui::CCanvasWindow>();
    canvas->setPainter(createObject<ScenePainter>().get());
    canvas->setDoubleBuffered(true);
    canvas->setBounds({0, 0, 360, 220});
    host->addChild(canvas.get(), nullptr);
    P<gui::IVirtualWindowParent> parent = canvas->getVirtualWindowParent();
    std::vector<P<VirtualWindow>> windows;
    std::vector<P<Child>> children;
    for (CRect bounds : {CRect{20, 40, 140, 100}, CRect{190, 60, 140, 120}}) {
        auto window = createObject<VirtualWindow>();
        window->setBounds(bounds);
        auto child = createObject<Child>(window.get());
        // Set before the child is added, so that the first crossing event can already ask for a
        // redraw.
        child->parent = parent.get();
        parent->addVirtualChild(window.get(), child.get(), gui::IVirtualWindowParent::kMouseCross);
        windows.push_back(window);
        children.push_back(child);
    }
    Window x = 0;
    ASSERT_TRUE(waitFor([&] { return (x = findX("Velmora canvas")) != 0; }));
    // The centre of the second child: 190 + 70 and 60 + 60. The first child ends at x 159.
    const wa::POINT over = screenOf(handleOf(canvas.get()), 260, 120);
    testsupport::pointerTo(over.x, over.y);
    ASSERT_TRUE(waitFor([&] { return children[1]->hovered; }));
    settle();
    wa::HDC dc = wa::GetDC(handleOf(canvas.get()));
    // One point in each child, away from the text at its top left: (110, 110) within the hovered
    // one and (10, 90) within the other.
    EXPECT_EQ(wa::GetPixel(dc, 300, 170), wa::COLORREF{0x0080FF});
    EXPECT_EQ(wa::GetPixel(dc, 30, 130), wa::COLORREF{0xC06020});
    wa::ReleaseDC(handleOf(canvas.get()), dc);
    EXPECT_FALSE(testsupport::grabXWindow(x, "canvas_virtual_children.png").empty());
    testsupport::pointerTo(900, 700);
    // The vectors are destroyed before the canvas, so the children are taken out while both sides
    // still exist.
    for (auto& child : children) {
        parent->removeVirtualChild(child.get());
    }
}

TEST_F(FramesX11, AnImageDisplayWithBands)
{
    P<gui::CFrameWindow> host = makeFrame("Velmora image", {160, 140, 300, 300}, gui::IFrameWindow::kPopup);
    host->setResizable(false);
    host->link();
    auto image =
        createObject<gui::CRGBAImage>(nullptr, gui::CSize{200, 100}, gui::bgraPixelFormat(), 0, true);
    for (std::int32_t y = 0; y < 100; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            std::uint8_t* pixel = image->getRow(y) + 4 * x;
            // Bytes are in the order blue, green, red, alpha. Blue reaches 199 and green 198, so
            // neither overflows a byte.
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(2 * y);
            pixel[2] = 200;
            pixel[3] = 255;
        }
    }
    image->updateOpaque();
    // Hides the fixture's X connection of the same name within this test; findX still uses the
    // member.
    auto display = createObject<gui::CImageDisplay>();
    display->setKeepAspectRatio(true);
    display->setImage(image.get());
    display->setBounds({0, 0, 300, 300});
    host->addChild(display.get(), nullptr);
    Window x = 0;
    ASSERT_TRUE(waitFor([&] { return (x = findX("Velmora image")) != 0; }));
    settle();
    wa::HDC dc = wa::GetDC(handleOf(display.get()));
    // The 200 x 100 image is scaled by 1.5 to 300 x 150 and covers rows 75 to 224, so rows 30 and
    // 260 are in the bands. The centre shows image point (100, 50), with red 200 and blue and
    // green near 100, which cannot be the grey.
    EXPECT_EQ(wa::GetPixel(dc, 150, 30), wa::COLORREF{0xC0C0C0});
    EXPECT_EQ(wa::GetPixel(dc, 150, 260), wa::COLORREF{0xC0C0C0});
    EXPECT_NE(wa::GetPixel(dc, 150, 150), wa::COLORREF{0xC0C0C0});
    wa::ReleaseDC(handleOf(display.get()), dc);
    EXPECT_FALSE(testsupport::grabXWindow(x, "image_display_bands.png").empty());
}

} // namespace
