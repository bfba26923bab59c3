/*
 * Exercises the base class of the native windows directly, on raw windows whose own procedure is
 * known. SetUp registers a class whose procedure logs each message in g_native, and attach() puts
 * a RecordingCore on top of it; a message therefore passes the core window first and shows up in
 * g_native when it is let through. Comparing the two records tells who handled what. The tests
 * cover ownership and teardown, listeners, reflection of control messages to their senders,
 * painting, geometry, fonts and tooltips. Because g_native is shared, it is cleared in SetUp and
 * again wherever just the later messages count.
 */
#include "CTestWindow.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "orvo/gui/win32/IWin32CoreMenu.h"
#include "winapi/gdi32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
using orvo::gui::win32::CCoreWindow;
namespace wa = winapi;

// A core window that records what reaches its overridable operations.
class RecordingCore : public CCoreWindow {
public:
    using CCoreWindow::CCoreWindow;
    // Kept in order of arrival as plain text, such as "command 0 1001", so a whole sequence can be
    // compared in one expression.
    std::vector<std::string> calls;
    std::int32_t lastX = 0;
    // The calls without the colour requests a button makes while it paints.
    std::vector<std::string> reflected() const
    {
        // Drops entries that match the button colour request exactly. How often a button asks for
        // colours depends on its painting, while other colour requests stay in the list.
        std::vector<std::string> out;
        for (const auto& call : calls) {
            if (call != "ctlColor " + std::to_string(winapi::WM_CTLCOLORBTN)) {
                out.push_back(call);
            }
        }
        return out;
    }

protected:
    // Returning false says the command was not handled, so recording it does not change how the
    // message is processed further. The notify, draw and scroll overrides below do the same.
    bool handleCommand(wa::LRESULT*, std::int32_t code, std::int32_t id) override
    {
        calls.push_back("command " + std::to_string(code) + " " + std::to_string(id));
        return false;
    }
    bool handleNotify(wa::LRESULT*, wa::WPARAM, wa::NMHDR* header) override
    {
        calls.push_back("notify " + std::to_string(header->code));
        return false;
    }
    bool drawItem(wa::LRESULT*, wa::DRAWITEMSTRUCT*) override
    {
        calls.push_back("drawItem");
        return false;
    }
    bool handleScroll(wa::LRESULT*, wa::UINT message, std::int32_t code, wa::HWND) override
    {
        calls.push_back("scroll " + std::to_string(message) + " " + std::to_string(code));
        return false;
    }
    // Unlike the overrides above, this one passes the call on, because the painting tests need the
    // base class to supply the real colours.
    bool onCtlColor(wa::LRESULT* result, wa::UINT message, wa::HDC dc, wa::HWND control) override
    {
        calls.push_back("ctlColor " + std::to_string(message));
        return CCoreWindow::onCtlColor(result, message, dc, control);
    }
    // Keeps the position as the base class decoded it from the message, which lets a test check
    // the sign.
    bool onMouseMove(wa::LRESULT* result, wa::WPARAM keys, std::int32_t x, std::int32_t y) override
    {
        lastX = x;
        return CCoreWindow::onMouseMove(result, keys, x, y);
    }
    // Noted before the base class does its own work for the end of the window.
    bool onNcDestroy(wa::LRESULT* result, wa::WPARAM wParam, wa::LPARAM lParam) override
    {
        calls.push_back("ncDestroy");
        return CCoreWindow::onNcDestroy(result, wParam, lParam);
    }
};

// What reached the windows' own procedure.
std::vector<std::pair<wa::HWND, wa::UINT>> g_native;

// Logs before it answers, so a message counts as having arrived whatever its result. The probe
// message 0x7FF0 gets 42, a value DefWindowProcW would not give for it, so 42 proves that the call
// came all the way down.
wa::LRESULT nativeProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    g_native.emplace_back(window, message);
    if (message == 0x7FF0) {
        return 42;
    }
    return wa::DefWindowProcW(window, message, wParam, lParam);
}

// Looks for the pair of window and message. The log holds plain handle values, so it can still be
// asked about a window that has been destroyed.
bool reached(wa::HWND window, wa::UINT message)
{
    for (auto& [w, m] : g_native) {
        if (w == window && m == message) {
            return true;
        }
    }
    return false;
}

// Lets a test write the reaction to a focus change as a lambda. Those lambdas capture locals by
// reference, so the listener must not be called after the test body ends.
class FunctionFocusListener : public CObject, public virtual gui::IWindowFocusListener {
public:
    explicit FunctionFocusListener(std::function<void()> call) : m_call(std::move(call)) {}
    void windowFocusChanged(gui::IWindow*) override { m_call(); }

private:
    std::function<void()> m_call;
};

// Takes the probe message for itself and lets the others pass. Its answer differs from the 42 of
// nativeProc, so the result of SendMessageW shows which of the two replied.
class ResultHandler : public CObject, public virtual gui::win32::IWin32MessageHandler {
public:
    bool handleWin32Message(gui::ICoreWindow*, wa::LRESULT* result, wa::UINT message, wa::WPARAM,
                            wa::LPARAM) override
    {
        if (message != 0x7FF0) {
            return false;
        }
        *result = 7;
        // True ends the processing, and the value stored in result becomes what the sender gets
        // back.
        return true;
    }
};

class CoreWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is a global, so entries from an earlier test would otherwise satisfy reached().
        g_native.clear();
        wa::WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &nativeProc;
        windowClass.lpszClassName = u"GuiCoreTest";
        // The painting test expects white around the coloured label, and this brush is what erases
        // that area.
        windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::WHITE_BRUSH));
        wa::RegisterClassW(&windowClass);
        system = createObject<gui::win32::CWindowSystem>();
        // A popup without a border, so the client area is the full 300 by 200. It is created
        // visible, because focus, mouse and painting tests need it on screen.
        top = wa::CreateWindowExW(0, u"GuiCoreTest", u"", wa::WS_POPUP | wa::WS_VISIBLE, 100, 100, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
        portable = createObject<CTestWindow>();
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves or through an owning core window, so it may
        // already be gone.
        if (wa::IsWindow(top)) {
            wa::DestroyWindow(top);
        }
    }

    // With owns left false, releasing the core window gives the native window back alive; with
    // true it is destroyed along with it. The portable window supplies the state that the core
    // window copies when it is made.
    P<RecordingCore> attach(wa::HWND window, bool owns = false, CTestWindow* state = nullptr)
    {
        return createObject<RecordingCore>(state ? state : portable.get(), system.get(), window, owns);
    }

    wa::HWND child(const char16_t* className, wa::DWORD style, int x, int y, int width, int height, int id)
    {
        // For a child window CreateWindowExW takes the control id in the menu parameter, hence the
        // widening and the cast. The id comes back in the control's WM_COMMAND messages.
        return wa::CreateWindowExW(0, className, u"label", wa::WS_CHILD | wa::WS_VISIBLE | style, x, y, width,
                                   height, top, reinterpret_cast<wa::HMENU>(static_cast<std::intptr_t>(id)),
                                   nullptr, nullptr);
    }

    // Comes first among the members, so it is set up before the window system and torn down after
    // it.
    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> portable;
    wa::HWND top = nullptr;
};

TEST_F(CoreWindow, ChildIdsStartAfter1000)
{
    P<RecordingCore> core = attach(top);
    // Two calls in a row show that the counter advances and does not hand out the same id twice.
    EXPECT_EQ(core->allocateChildId(), 1001);
    EXPECT_EQ(core->allocateChildId(), 1002);
}

TEST_F(CoreWindow, StateIsCopiedFromThePortableWindow)
{
    // Text and colour are set before attach, as it is the constructor of the core window that
    // copies them.
    portable->setText("Title");
    portable->setBackgroundColour(0x00FF00);
    P<RecordingCore> core = attach(top);
    // The native window carries a pointer to its core window as a property, which is how the
    // object can be found from a bare handle.
    EXPECT_EQ(wa::GetPropW(top, CCoreWindow::kThisProperty), static_cast<wa::HANDLE>(core.get()));
    std::uint32_t colour = 0;
    EXPECT_TRUE(core->getBackgroundColour(&colour));
    EXPECT_EQ(colour, 0x00FF00u);
    // No text colour was set on the portable window, so the getter reports false; a colour that is
    // missing is told apart from one that is 0.
    EXPECT_FALSE(core->getTextColour(&colour));
    EXPECT_EQ(core->getText()->getLength(), 5);
    EXPECT_TRUE(core->isVisible());
    // A change made after attaching has to arrive at the native window too, so it is read back
    // through the system and not from the core window.
    core->setText(u"Neu");
    char16_t buffer[8] = {};
    wa::GetWindowTextW(top, buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"Neu");
}

TEST_F(CoreWindow, MessagesAfterDestructionReachThePreviousProcedure)
{
    P<RecordingCore> core = attach(top);
    RecordingCore* seen = core.get();
    // Destroyed from outside while the core window is still held. The object lives on, but it
    // drops its handle and tells the portable window once.
    wa::DestroyWindow(top);
    EXPECT_EQ(portable->destroyedCalls, 1);
    EXPECT_EQ(core->getHandle(), nullptr);
    // The window's own procedure saw its whole destruction, and so did the core window.
    EXPECT_TRUE(reached(top, wa::WM_DESTROY));
    EXPECT_TRUE(reached(top, wa::WM_NCDESTROY));
    // The last message was seen once by the core window as well, so it stayed in the chain until
    // the very end.
    EXPECT_EQ(seen->calls, (std::vector<std::string>{"ncDestroy"}));
    // Released when there is no native window left to give back, which must work as well.
    core = nullptr;
}

TEST_F(CoreWindow, AnAttachedCoreWindowGivesTheWindowBack)
{
    P<RecordingCore> core = attach(top);
    // Letting go of a core window that does not own its handle undoes the attachment: the property
    // disappears and the former window procedure is put back.
    core = nullptr;
    EXPECT_EQ(wa::GetPropW(top, CCoreWindow::kThisProperty), nullptr);
    EXPECT_EQ(wa::SendMessageW(top, 0x7FF0, 0, 0), 42);
    // A matching answer alone could also come from a procedure that forwards, so the installed
    // pointer itself is compared.
    EXPECT_EQ(reinterpret_cast<wa::WNDPROC>(wa::GetWindowLongPtrW(top, wa::GWLP_WNDPROC)), &nativeProc);
}

TEST_F(CoreWindow, AnAttachedCoreWindowUnderAnotherSubclassForwards)
{
    P<RecordingCore> core = attach(top);
    // Someone subclasses on top of the core window and chains to it.
    static wa::WNDPROC below = nullptr;
    // The lambda must turn into a plain function pointer and so cannot capture, which is why the
    // previous procedure is kept in a static variable.
    below = reinterpret_cast<wa::WNDPROC>(wa::SetWindowLongPtrW(
        top, wa::GWLP_WNDPROC,
        reinterpret_cast<wa::LONG_PTR>(+[](wa::HWND w, wa::UINT m, wa::WPARAM wp, wa::LPARAM lp) {
            return wa::CallWindowProcW(below, w, m, wp, lp);
        })));
    // The core window is no longer on top of the chain here. Putting the old procedure back would
    // cut out the later subclass, so its own procedure has to stay reachable after the object is
    // gone.
    core = nullptr;
    // The path is now the lambda, then the procedure the core window left behind, then nativeProc
    // with its 42.
    EXPECT_EQ(wa::SendMessageW(top, 0x7FF0, 0, 0), 42);
    wa::DestroyWindow(top);
    EXPECT_TRUE(reached(top, wa::WM_NCDESTROY));
}

TEST_F(CoreWindow, AnOwningCoreWindowDestroysItsWindow)
{
    P<RecordingCore> core = attach(top, true);
    core = nullptr;
    EXPECT_FALSE(wa::IsWindow(top));
    EXPECT_TRUE(reached(top, wa::WM_NCDESTROY));
    // When the core window itself ends the native window, the portable window is not notified, in
    // contrast to a destruction from outside, which counts 1.
    EXPECT_EQ(portable->destroyedCalls, 0);
}

TEST_F(CoreWindow, AHandlerThatConsumesSetsTheResult)
{
    P<RecordingCore> core = attach(top);
    P<ResultHandler> handler = createObject<ResultHandler>();
    core->addMessageHandler(handler.get());
    // Empties the log so that the next check speaks about the probe message alone.
    g_native.clear();
    EXPECT_EQ(wa::SendMessageW(top, 0x7FF0, 0, 0), 7);
    EXPECT_FALSE(reached(top, 0x7FF0));
    // True means that the handler was found and removed; after that the probe message takes its
    // way to nativeProc again.
    EXPECT_TRUE(core->removeMessageHandler(handler.get()));
    EXPECT_EQ(wa::SendMessageW(top, 0x7FF0, 0, 0), 42);
}

TEST_F(CoreWindow, FocusListenersLastAddedFirstOverASnapshot)
{
    P<RecordingCore> core = attach(top);
    std::vector<std::string> order;
    P<FunctionFocusListener> first = createObject<FunctionFocusListener>([&] { order.push_back("first"); });
    P<FunctionFocusListener> added = createObject<FunctionFocusListener>([&] { order.push_back("added"); });
    // Added last and therefore called first. While the notification is running it removes one
    // listener and adds another, to see what that does to the current round.
    P<FunctionFocusListener> second = createObject<FunctionFocusListener>([&] {
        order.push_back("second");
        core->removeFocusListener(first.get());
        core->addFocusListener(added.get());
    });
    // Takes the focus away before the listeners are added, so that setting it below is a real
    // change and they do not hear of the loss.
    wa::SetFocus(nullptr);
    core->addFocusListener(first.get());
    core->addFocusListener(second.get());
    wa::SetFocus(top);
    // The listener removed during the round is not called any more, and the one added during it is
    // not called yet.
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
    // The portable window saw both changes: false from taking the focus away and true from setting
    // it.
    EXPECT_EQ(portable->focusStates, (std::vector<bool>{false, true}));
    // The listeners refer to locals of this test, so the remaining two are removed before those go
    // out of scope.
    core->removeFocusListener(added.get());
    core->removeFocusListener(second.get());
}

TEST_F(CoreWindow, AListenerMayReleaseTheWindowDuringANotification)
{
    P<RecordingCore> core = attach(top, true);
    // Drops the reference the test holds while the core window is in the middle of notifying. As
    // it owns its window, the native window goes as well, and the dispatch still has to return in
    // good order.
    P<FunctionFocusListener> dropper = createObject<FunctionFocusListener>([&] { core = nullptr; });
    wa::SetFocus(nullptr);
    core->addOwnedFocusListener(dropper.get());
    wa::SetFocus(top);
    EXPECT_EQ(core, nullptr);
    // Checks that the release took effect inside the SetFocus call and was not put off until the
    // test ended.
    EXPECT_FALSE(wa::IsWindow(top));
}

TEST_F(CoreWindow, AnExceptionOfAListenerIsCaughtAndTheWindowWorksOn)
{
    P<RecordingCore> core = attach(top);
    // An exception must not travel through the system's call into the window procedure. It is
    // caught before that, so the SetFocus below returns normally.
    P<FunctionFocusListener> thrower =
        createObject<FunctionFocusListener>([] { throw std::runtime_error("listener failed"); });
    wa::SetFocus(nullptr);
    core->addFocusListener(thrower.get());
    wa::SetFocus(top);
    // Taken out so that later focus changes do not throw again.
    core->removeFocusListener(thrower.get());
    // The probe message and the text that follow show that the core window still forwards messages
    // and still changes its state after the exception.
    EXPECT_EQ(wa::SendMessageW(top, 0x7FF0, 0, 0), 42);
    core->setText(u"still");
    EXPECT_EQ(core->getText()->getLength(), 5);
}

TEST_F(CoreWindow, CommandsGoToTheSendingControlsCoreWindow)
{
    P<RecordingCore> parent = attach(top);
    wa::HWND button = child(u"BUTTON", wa::BS_PUSHBUTTON, 10, 10, 80, 30, 1001);
    // A second button that gets no core window, used to see where its commands end up.
    wa::HWND plain = child(u"BUTTON", wa::BS_PUSHBUTTON, 100, 10, 80, 30, 1002);
    P<RecordingCore> core = attach(button);
    wa::test::click(wa::test::clientPoint(button, 20, 10));
    wa::test::pump();
    // A click has notification code 0 and the button's id is 1001. The parent receives the message
    // and reflects it to the button's core window, so it appears there and not in the parent's
    // list.
    EXPECT_EQ(core->reflected(), (std::vector<std::string>{"command 0 1001"}));
    // A control without a core window, and menu commands without an open menu.
    EXPECT_EQ(wa::SendMessageW(top, wa::WM_COMMAND, 1002, reinterpret_cast<wa::LPARAM>(plain)), 0);
    EXPECT_EQ(wa::SendMessageW(top, wa::WM_COMMAND, 5, 0), 0);
    // The high word 1 marks an accelerator and the low word 5 is the id; with no menu open it is
    // left unhandled, like the plain menu command above.
    EXPECT_EQ(wa::SendMessageW(top, wa::WM_COMMAND, (1 << 16) | 5, 0), 0);
    EXPECT_TRUE(reached(top, wa::WM_COMMAND));
    EXPECT_TRUE(parent->calls.empty());
}

TEST_F(CoreWindow, MenuCommandsGoToTheOpenMenu)
{
    // Stands in for the native menu. dispatchCommand collects the ids, and the other methods do
    // the least the interface asks for.
    struct CoreMenu : CObject, virtual gui::win32::IWin32CoreMenu {
        wa::HMENU getHandle() override { return nullptr; }
        void dispatchCommand(std::int32_t id) override { ids.push_back(id); }
        void setEnabled(bool) override {}
        void setText(const String&) override {}
        std::int32_t allocateItemId(gui::IMenuItem*) override { return 0; }
        bool releaseItemId(gui::IMenuItem*) override { return false; }
        void addChild(IBase*) override {}
        void removeChild(IBase*) override {}
        void setItemEnabled(gui::IMenuElement*, bool) override {}
        void setItemText(gui::IMenuElement*, const String&) override {}
        void setItemBitmap(gui::IMenuElement*, gui::win32::IWin32Bitmap*) override {}
        void setItemId(gui::IMenuElement*, std::int32_t) override {}
        void menuChanged() override {}
        std::vector<std::int32_t> ids;
    };
    // The portable side of the menu. What counts is getCoreElement, since the window system's
    // record leads from the handle to this object and from there to the core menu.
    struct Menu : CObject, virtual gui::IMenu {
        P<IBase> getCoreElement() override { return core; }
        void setEnabled(bool) override {}
        bool isEnabled() override { return true; }
        P<gui::IMenu> getParent() override { return nullptr; }
        void setText(const String&) override {}
        String getText() override { return ""; }
        std::int32_t indexOf(gui::IMenuElement*) override { return -1; }
        std::int32_t getCount() override { return 0; }
        void insertElement(std::int32_t, gui::IMenuElement*) override {}
        void addElement(gui::IMenuElement*) override {}
        bool removeElement(gui::IMenuElement*) override { return false; }
        P<CoreMenu> core = createObject<CoreMenu>();
    };
    P<RecordingCore> parent = attach(top);
    P<Menu> menu = createObject<Menu>();
    // A made-up handle is enough, as it serves as the key under which the menu is recorded and
    // looked up.
    auto handle = reinterpret_cast<wa::HMENU>(std::uintptr_t{0x4321});
    system->addMenuRecord(menu.get(), handle);
    // WM_INITMENU carries the menu handle in wParam and marks that menu as the open one, so the
    // next menu command can be sent to it.
    wa::SendMessageW(top, wa::WM_INITMENU, reinterpret_cast<wa::WPARAM>(handle), 0);
    wa::SendMessageW(top, wa::WM_COMMAND, (1 << 16) | 7, 0); // an accelerator: ignored
    // High word and lParam are both 0, which is the form of a command chosen from a menu.
    wa::SendMessageW(top, wa::WM_COMMAND, 1005, 0);
    wa::SendMessageW(top, wa::WM_COMMAND, 1006, 0); // the menu closed with the last command
    EXPECT_EQ(menu->core->ids, (std::vector<std::int32_t>{1005}));
    // The record refers to a menu that ends with this test, so it is taken out first.
    system->removeMenuRecord(menu.get());
}

TEST_F(CoreWindow, NotificationsAreReflectedToTheirSenders)
{
    P<RecordingCore> parent = attach(top);
    // Owner-drawn, so that painting it makes the system send a draw request to the parent.
    wa::HWND control = child(u"BUTTON", wa::BS_OWNERDRAW, 10, 10, 80, 30, 1003);
    P<RecordingCore> core = attach(control);
    // RDW_UPDATENOW paints within this call, which places drawItem before the messages sent by
    // hand below.
    wa::RedrawWindow(control, nullptr, nullptr, wa::RDW_INVALIDATE | wa::RDW_UPDATENOW);
    // The sender comes first, then its id and the notification code. The parent finds the target
    // through the sender's handle.
    wa::NMHDR header{control, 1003, 77};
    wa::SendMessageW(top, wa::WM_NOTIFY, 1003, reinterpret_cast<wa::LPARAM>(&header));
    wa::SendMessageW(top, wa::WM_HSCROLL, 4, reinterpret_cast<wa::LPARAM>(control));
    // Names the parent itself as the sender. It must not end up in the control's list, nor be
    // reflected to the parent's own handler.
    wa::SendMessageW(top, wa::WM_HSCROLL, 4, reinterpret_cast<wa::LPARAM>(top));
    wa::SendMessageW(top, wa::WM_CTLCOLORSTATIC, 0, reinterpret_cast<wa::LPARAM>(control));
    EXPECT_EQ(core->reflected(),
              (std::vector<std::string>{"drawItem", "notify 77", "scroll 276 4",
                                        "ctlColor " + std::to_string(wa::WM_CTLCOLORSTATIC)}));
    EXPECT_TRUE(parent->calls.empty());
}

TEST_F(CoreWindow, ACapturedPointerLeftOfTheWindowIsNegative)
{
    P<RecordingCore> core = attach(top);
    // Starts from a point inside the window, so the pointer is known to have been there before it
    // is captured.
    wa::test::moveTo(wa::test::clientPoint(top, 10, 10));
    wa::test::pump();
    // Without the capture, a move outside the window would not be delivered to it.
    wa::SetCapture(top);
    wa::test::moveTo(wa::test::clientPoint(top, -30, 10));
    wa::test::pump();
    wa::ReleaseCapture();
    // A mouse message packs each coordinate into 16 bits, so -30 travels as 65506. Reading it back
    // without extending the sign would give that large number.
    EXPECT_EQ(core->lastX, -30);
}

TEST_F(CoreWindow, ColoursAreLeftAloneUntilSet)
{
    P<RecordingCore> core = attach(top);
    wa::HDC dc = wa::GetDC(top);
    // With no colour set, the core window must give the same answer as the default procedure and
    // not a brush of its own.
    EXPECT_EQ(wa::SendMessageW(top, wa::WM_CTLCOLORSTATIC, reinterpret_cast<wa::WPARAM>(dc),
                               reinterpret_cast<wa::LPARAM>(top)),
              wa::DefWindowProcW(top, wa::WM_CTLCOLORSTATIC, reinterpret_cast<wa::WPARAM>(dc),
                                 reinterpret_cast<wa::LPARAM>(top)));
    g_native.clear();
    wa::SendMessageW(top, wa::WM_ERASEBKGND, reinterpret_cast<wa::WPARAM>(dc), 0);
    // Erasing is likewise left to the window's own procedure as long as there is no background
    // colour.
    EXPECT_TRUE(reached(top, wa::WM_ERASEBKGND));
    wa::ReleaseDC(top, dc);
}

// Takes client coordinates and reads what is really on the window, so painting has to be finished
// before it is called.
wa::COLORREF pixelAt(wa::HWND window, int x, int y)
{
    wa::HDC dc = wa::GetDC(window);
    wa::COLORREF colour = wa::GetPixel(dc, x, y);
    wa::ReleaseDC(window, dc);
    return colour;
}

TEST_F(CoreWindow, ABackgroundColourPaintsAChildStatic)
{
    // The second pass gives the label's core window no window system, and the background has to be
    // painted without one too.
    for (bool withSystem : {true, false}) {
        // Needed although it has no colour of its own: a static control asks its parent for
        // colours, and the parent's core window passes the request on to the label's.
        P<RecordingCore> parent = attach(top);
        wa::HWND label = child(u"STATIC", wa::SS_LEFT, 10, 10, 120, 30, 1004);
        P<CTestWindow> red = createObject<CTestWindow>();
        // In a Win32 colour value red is the lowest byte, so 0x0000FF is pure red.
        red->setBackgroundColour(0x0000FF);
        P<RecordingCore> core =
            createObject<RecordingCore>(red.get(), withSystem ? system.get() : nullptr, label, true);
        wa::RedrawWindow(top, nullptr, nullptr,
                         wa::RDW_INVALIDATE | wa::RDW_ERASE | wa::RDW_ALLCHILDREN | wa::RDW_UPDATENOW);
        // The point lies inside the 120 by 30 label but near its lower right corner, clear of the
        // text, so it shows the background.
        EXPECT_EQ(pixelAt(label, 110, 25), 0x0000FFu) << withSystem;
        // Lies outside the label, where the parent's white class brush must be untouched by the
        // child's colour.
        EXPECT_EQ(pixelAt(top, 200, 150), 0xFFFFFFu);
        core->resetBackgroundColour();
        wa::RedrawWindow(label, nullptr, nullptr, wa::RDW_INVALIDATE | wa::RDW_ERASE | wa::RDW_UPDATENOW);
        EXPECT_NE(pixelAt(label, 110, 25), 0x0000FFu) << withSystem;
        // This core window owns the label, so releasing it destroys the control and the next pass
        // starts without the old one.
        core = nullptr;
    }
}

TEST_F(CoreWindow, CrossListenersRegisterForEnterAndLeave)
{
    struct Cross : CObject, virtual gui::IMouseCrossListener {
        void mouseCrossed(gui::IMouseCrossEvent*) override {}
    };
    P<Cross> listener = createObject<Cross>();
    // Added to the portable window before attaching, so that the new core window takes the
    // listener over from it.
    portable->addMouseCrossListener(listener.get());
    P<RecordingCore> core = attach(top);
    wa::HWND inner = child(u"STATIC", wa::SS_LEFT, 10, 10, 50, 30, 1005);
    wa::HWND other = wa::CreateWindowExW(0, u"GuiCoreTest", u"", wa::WS_POPUP | wa::WS_VISIBLE, 500, 100, 100,
                                         100, nullptr, nullptr, nullptr, nullptr);
    auto step = [&](wa::POINT point) {
        wa::test::moveTo(point);
        wa::test::pump();
        // Crossings are noticed when the window system does its periodic work and not from the
        // mouse messages alone, so one round is run by hand after the move.
        static_cast<IWorker*>(static_cast<gui::IWindowSystem*>(system.get()))->work();
        return core->isMouseInside();
    };
    // The pointer is over a child control, which still counts as inside the parent.
    EXPECT_TRUE(step(wa::test::clientPoint(inner, 5, 5)));
    EXPECT_FALSE(step(wa::test::clientPoint(other, 5, 5)));
    EXPECT_TRUE(step(wa::test::clientPoint(inner, 5, 5)));
    EXPECT_TRUE(core->removeMouseCrossListener(listener.get()));
    // No longer polled: the state stays where it was.
    EXPECT_TRUE(step(wa::test::clientPoint(other, 5, 5)));
    wa::DestroyWindow(other);
}

// Creates the window at (50, 60) with 400 by 300, a position the minimise test refers to. Callers
// attach an owning core window, which destroys it.
wa::HWND frameWindow(wa::DWORD style, wa::DWORD exStyle = 0)
{
    return wa::CreateWindowExW(exStyle, u"GuiCoreTest", u"", style, 50, 60, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
}

TEST_F(CoreWindow, SizesAboveTheTrackingLimitAreForced)
{
    wa::HWND frame = frameWindow(wa::WS_OVERLAPPEDWINDOW | wa::WS_VISIBLE);
    P<RecordingCore> core = attach(frame, true);
    g_native.clear();
    // Windows limits the size of such a frame while handling WM_WINDOWPOSCHANGING. A width of
    // 40000 is set without that message, so it is kept in full.
    core->setSize({40000, 100});
    EXPECT_EQ(core->getSize(), (gui::CSize{40000, 100}));
    EXPECT_FALSE(reached(frame, wa::WM_WINDOWPOSCHANGING));
    g_native.clear();
    // A width of 32766 is still below the limit and goes the ordinary way, with the message being
    // sent.
    core->setSize({32766, 100});
    EXPECT_TRUE(reached(frame, wa::WM_WINDOWPOSCHANGING));
}

TEST_F(CoreWindow, PlacementWhileMinimisedWaitsForTheRestore)
{
    wa::HWND frame = frameWindow(wa::WS_OVERLAPPEDWINDOW | wa::WS_VISIBLE);
    P<RecordingCore> core = attach(frame, true);
    const gui::CSize before = core->getSize();
    wa::ShowWindow(frame, wa::SW_MINIMIZE);
    wa::test::pump();
    // While minimised, the bounds reported are those the window will return to, not the place
    // where the system parks it.
    EXPECT_EQ(core->getBounds(), CRect(50, 60, before.width, before.height));
    core->setBounds({70, 80, 320, 240});
    wa::RECT native{};
    wa::GetWindowRect(frame, &native);
    // Windows moves a minimised window to -32000. The new bounds must not disturb that, so they
    // are remembered and reported but not applied yet.
    EXPECT_EQ(native.left, -32000);
    EXPECT_EQ(core->getBounds(), CRect(70, 80, 320, 240));
    wa::ShowWindow(frame, wa::SW_RESTORE);
    wa::test::pump();
    wa::GetWindowRect(frame, &native);
    // The restore applies the remembered bounds, which gives the left edge at 70 and the width of
    // 320.
    EXPECT_EQ(native.left, 70);
    EXPECT_EQ(native.right - native.left, 320);

    // A maximise drops what was asked while minimised.
    wa::ShowWindow(frame, wa::SW_MINIMIZE);
    wa::test::pump();
    core->setBounds({90, 90, 200, 200});
    wa::ShowWindow(frame, wa::SW_MAXIMIZE);
    wa::test::pump();
    wa::ShowWindow(frame, wa::SW_RESTORE);
    wa::test::pump();
    wa::GetWindowRect(frame, &native);
    // Had the request survived the maximise, the restored window would be 200 wide.
    EXPECT_NE(native.right - native.left, 200);
}

TEST_F(CoreWindow, WindowAndClientSizesConvertBothWays)
{
    // The pairs hold the ordinary and the extended style, with frames of different thickness and
    // one window without any.
    const std::pair<wa::DWORD, wa::DWORD> styles[] = {
        {wa::WS_OVERLAPPEDWINDOW, 0},        {wa::WS_POPUP | wa::WS_SYSMENU, 0},
        {wa::WS_POPUP | wa::WS_BORDER, 0},   {wa::WS_POPUP, wa::WS_EX_CLIENTEDGE},
        {wa::WS_POPUP | wa::WS_DLGFRAME, 0}, {wa::WS_POPUP, 0},
    };
    for (auto [style, exStyle] : styles) {
        wa::HWND frame = frameWindow(style, exStyle);
        P<RecordingCore> core = attach(frame, true);
        const gui::CSize size{123, 45};
        // Adding the frame and taking it off again must give the starting size for each of the
        // styles.
        EXPECT_EQ(core->windowToClientSize(core->clientToWindowSize(size)), size) << style << " " << exStyle;
        if (style == (wa::WS_POPUP | wa::WS_BORDER)) {
            // A thin border takes one pixel on each side, so 123 by 45 becomes 125 by 47.
            EXPECT_EQ(core->clientToWindowSize(size), (gui::CSize{125, 47}));
        }
        // Without a frame the client area is the whole window and nothing is added.
        if (style == wa::WS_POPUP && exStyle == 0) {
            EXPECT_EQ(core->clientToWindowSize(size), size);
        }
    }
}

TEST_F(CoreWindow, TextIsMeasuredInTheGivenFont)
{
    P<RecordingCore> core = attach(top);
    P<gui::IFont> font = core->getDefaultFont();
    gui::CSize one = core->measureTextWithFont(u"M", font.get(), false);
    gui::CSize two = core->measureTextWithFont(u"MM", font.get(), false);
    EXPECT_GT(one.width, 0);
    // Two letters measure exactly twice one, so no fixed margin is added to the width.
    EXPECT_EQ(two.width, 2 * one.width);
    EXPECT_EQ(one.height, font->getHeight());
    P<gui::IFont> big = font->createDerivedFont(40, -1, 0, 0);
    // The derived font has a height of 40, and the result must follow it and not the font of the
    // window.
    EXPECT_EQ(core->measureTextWithFont(u"M", big.get(), false).height, 40);
}

TEST_F(CoreWindow, KeyReleasesReachTheAncestors)
{
    P<CTestWindow> parent = createObject<CTestWindow>();
    // The core window knows its portable window, and the release goes on from there to the
    // portable parent, which needs no native window of its own.
    parent->addChild(portable.get(), nullptr);
    P<RecordingCore> core = attach(top);
    core->releaseAllKeys(0);
    EXPECT_EQ(parent->releases, 1);
}

TEST_F(CoreWindow, LayoutPlacesOnlyWhatChanged)
{
    wa::HWND inner = child(u"STATIC", wa::SS_LEFT, 10, 10, 50, 30, 1006);
    P<RecordingCore> core = attach(inner);
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{0, 0, true, true}));
    core->setLayoutHints({80, 20, true, true});
    // Clears the two flags but leaves the size of 80 by 20 in the hints.
    core->resetLayoutFlags();
    EXPECT_EQ(core->getLayoutHints(), (gui::LayoutHints{80, 20, false, false}));
    // Takes just a position; the size comes from the hints, so (5, 6) leads to the bounds 5, 6,
    // 80, 20.
    core->setBoundsIfChanged({5, 6});
    EXPECT_EQ(core->getBounds(), CRect(5, 6, 80, 20));
    // Starts listening after the first placement, so a message it records would come from the
    // repeated call.
    wa::test::MessageSpy spy(inner);
    core->setBoundsIfChanged({5, 6});
    EXPECT_TRUE(spy.recordsOf(wa::WM_WINDOWPOSCHANGING).empty());
    EXPECT_EQ(core->getWin32Window().get(), static_cast<gui::ICoreWindow*>(core.get()));
    EXPECT_EQ(core->getScrollOrigin(), (gui::CPoint{0, 0}));
}

TEST_F(CoreWindow, ObjectsOfTheWrongKindAreRefused)
{
    // These two types implement the portable interfaces but have no Win32 side, so the core window
    // cannot get a native handle from them.
    struct Cursor : CObject, virtual gui::IMouseCursor {};
    struct Font : CObject, virtual gui::IFont {
        String getName() override { return "x"; }
        std::int32_t getStyle() override { return 0; }
        std::int32_t getAntialiasing() override { return 0; }
        std::int32_t getHeight() override { return 0; }
        std::int32_t getAscent() override { return 0; }
        std::int32_t getDescent() override { return 0; }
        std::int32_t getExternalLeading() override { return 0; }
        P<gui::IFont> createDerivedFont(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
        {
            return nullptr;
        }
    };
    P<RecordingCore> core = attach(top);
    P<Font> font = createObject<Font>();
    P<Cursor> cursor = createObject<Cursor>();
    // The wrong kind is refused by a cast error at the call itself, so it does not surface later
    // while painting or handling the mouse.
    EXPECT_THROW(core->setFont(font.get()), CCastError);
    EXPECT_THROW(core->measureTextWithFont(u"x", font.get(), false), CCastError);
    EXPECT_THROW(core->setCursor(cursor.get()), CCastError);
    EXPECT_THROW(core->setMenu(cursor.get()), CCastError);
    // A cursor of the system is used on WM_SETCURSOR.
    P<gui::IMouseCursor> hand = system->getMouseCursor(11);
    core->setCursor(hand.get());
    // An lParam of 1 says that the pointer is over the client area. The answer 1 means that the
    // cursor was set and the search for one ends.
    EXPECT_EQ(wa::SendMessageW(top, wa::WM_SETCURSOR, reinterpret_cast<wa::WPARAM>(top), 1), 1);
    EXPECT_EQ(wa::GetCursor(), wa::LoadCursorW(nullptr, wa::IDC_HAND));
}

TEST_F(CoreWindow, AToolTipIsMadeUpdatedAndRemoved)
{
    // The test runs on its own clock, which the lambda reads by reference, so raising this
    // variable moves time forward without waiting.
    std::uint64_t now = 1000;
    wa::test::setClock([&] { return now; });
    P<RecordingCore> core = attach(top);
    core->setToolTip(u"First line\nSecond line");
    wa::HWND tip = core->getToolTipWindow();
    ASSERT_NE(tip, nullptr);
    char16_t className[32] = {};
    wa::GetClassNameW(tip, className, 32);
    EXPECT_EQ(std::u16string(className), u"tooltips_class32");
    EXPECT_EQ(wa::SendMessageW(tip, wa::TTM_GETTOOLCOUNT, 0, 0), 1);
    // A tooltip breaks its text at newlines once a maximum width is set; the large value keeps
    // long lines from being wrapped as well.
    EXPECT_EQ(wa::SendMessageW(tip, wa::TTM_GETMAXTIPWIDTH, 0, 0), 10000);
    EXPECT_NE(wa::GetWindowLongW(tip, wa::GWL_EXSTYLE) & wa::WS_EX_TOPMOST, 0);

    // The tip shows two lines once the pointer rests on the window.
    auto shownHeight = [&] {
        wa::test::moveTo(wa::test::clientPoint(top, 150, 100));
        wa::test::pump();
        // A tip appears after the pointer has rested for a while. The clock jumps past that delay,
        // and clockMoved together with the pump lets the timer run.
        now += 600;
        wa::test::clockMoved();
        wa::test::pump();
        wa::RECT rect{};
        wa::GetWindowRect(tip, &rect);
        bool shown = wa::IsWindowVisible(tip) != 0;
        // Moves the pointer away after measuring, so the next call begins with the tip hidden and
        // the delay starting afresh.
        wa::test::moveTo({5, 5});
        wa::test::pump();
        // A tip that did not appear gives 0, so the comparison below cannot pass on the size of a
        // hidden window.
        return shown ? rect.bottom - rect.top : 0;
    };
    int twoLines = shownHeight();
    core->setToolTip(u"One line");
    // A new text is put into the existing tooltip window, and no second one is made.
    EXPECT_EQ(core->getToolTipWindow(), tip);
    int oneLine = shownHeight();
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(twoLines, oneLine);
    core->setToolTip(u"");
    EXPECT_EQ(core->getToolTipWindow(), nullptr);
    // The handle was kept from the start, so the destruction of the window can be checked after
    // the core window has let go of it.
    EXPECT_FALSE(wa::IsWindow(tip));
}

} // namespace
