// Window records and the tree: creation and destruction sequences, dead
// handles, subclassing, properties, window data and text, tree queries and
// z-order.

#include "WindowsTests.h"

#include "user32/WindowManager.h"

#include <memory>

using namespace winapi;
using namespace windowstest;

namespace {

// Creates, rearranges and destroys windows and compares the messages, return values and last
// errors with fixed expectations. The fixture registers a class of its own, so a spy on that class
// sees the windows under test from their first message and leaves out helper windows of the shared
// frame class. Spies therefore come before the creation or destruction they watch, and the last
// error is cleared before a call whose failure is checked. Windows made through the fixture's
// makers are destroyed at teardown if a test has not done so already.
constexpr const char16_t* kSequenceClass = u"velmora.test.Sequence";

// Uses the shared handlingProcedure, so handlers given to make() work for this class too. It runs
// for each test, as one test unregisters the class. The result is not checked.
void registerSequenceClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    wc.lpszClassName = kSequenceClass;
    RegisterClassW(&wc);
}

class Tree : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        registerSequenceClass();
    }
};

// Picks one window's messages out of a spy that watches a whole class, in the order they arrived.
std::vector<UINT> messagesOf(const test::MessageSpy& spy, HWND window)
{
    std::vector<UINT> ids;
    for (const auto& r : spy.records())
        if (r.window == window)
            ids.push_back(r.message);
    return ids;
}

} // namespace

// The cases differ in three ways. Only the child lacks WM_GETMINMAXINFO, the child is shown
// without being activated, and the hidden popup stops after WM_MOVE because the showing steps fall
// away.
TEST_F(Tree, CreationSendsItsMessagesInOrder)
{
    // Belongs to the frame class, so its own messages, such as losing activation, stay out of the
    // spy.
    HWND owner = topLevel();
    ASSERT_NE(owner, nullptr);
    struct Case {
        const char* name;
        DWORD style;
        // The owner window is passed as parent. WS_CHILD makes it the true parent, while for a
        // popup it becomes the owner.
        bool withParent;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"top-level window",
         WS_OVERLAPPEDWINDOW | WS_VISIBLE,
         false,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
          WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}},
        {"child",
         WS_CHILD | WS_VISIBLE,
         true,
         {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
          WM_WINDOWPOSCHANGED}},
        {"owned popup",
         WS_POPUP | WS_BORDER | WS_VISIBLE,
         true,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
          WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}},
        {"hidden popup",
         WS_POPUP,
         false,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts each case in the same state: the last one may have taken the activation with it.
        // With a window of the application already active, no WM_ACTIVATEAPP joins the expected
        // lists.
        SetActiveWindow(owner);
        // Watches the class because the handle is not known until make() returns, when the
        // creation messages are long past.
        auto spy = test::MessageSpy::ofClass(kSequenceClass);
        HWND window = make(c.style, RECT{10, 10, 110, 60}, c.withParent ? owner : nullptr, 0, kSequenceClass);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(messagesOf(spy, window), c.expected);
        const auto sizes = spy.recordsOf(WM_SIZE);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front().wParam, SIZE_RESTORED);
        if (c.withParent) {
            EXPECT_EQ(GetParent(window), owner) << "a child's parent, a popup's owner";
        }
        DestroyWindow(window);
    }
}

// No window is active at the start, so this one activates the application as well as itself. That
// is the difference from the creation cases, where the owner was active beforehand.
TEST_F(Tree, ActivatingTheFirstWindowTellsTheApplication)
{
    auto spy = test::MessageSpy::ofClass(kSequenceClass);
    HWND window = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0, kSequenceClass);
    const auto app = spy.recordsOf(WM_ACTIVATEAPP);
    ASSERT_EQ(app.size(), 1u);
    // TRUE means that the application is being activated, not left.
    EXPECT_EQ(app.front().wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), window);
}

// A refusal at WM_NCCREATE ends creation with no destroy messages. One at WM_CREATE comes when the
// window is further along, so WM_DESTROY and WM_NCDESTROY must follow.
TEST_F(Tree, ProceduresCanRefuseCreation)
{
    struct Case {
        const char* name;
        UINT refused;
        LRESULT answer;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"WM_NCCREATE answers FALSE", WM_NCCREATE, FALSE, {WM_GETMINMAXINFO, WM_NCCREATE}},
        {"WM_CREATE answers -1",
         WM_CREATE,
         -1,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spy = test::MessageSpy::ofClass(kSequenceClass);
        // The handler is handed over before creation and tied to the handle at the first message,
        // which is how it can answer messages sent before the handle is returned.
        HWND window = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, kSequenceClass,
                           [c](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
                               if (message != c.refused)
                                   return false;
                               result = c.answer;
                               return true;
                           });
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(spy.messages(), c.expected);
        ASSERT_FALSE(spy.records().empty());
        // make() returned null, so the spy's first record is the one place to learn the handle of
        // the refused window.
        EXPECT_FALSE(IsWindow(spy.records().front().window));
    }
    // A class cannot be unregistered while it has windows, so success here shows that both refused
    // windows are gone.
    EXPECT_TRUE(UnregisterClassW(kSequenceClass, nullptr)) << "no window of the class is left";
}

// The owned popup goes completely first. Then WM_DESTROY travels down from parent to child and
// WM_NCDESTROY comes back up, so a parent outlives its children's last message.
TEST_F(Tree, DestructionGoesOwnedFirstThenDownTheTree)
{
    HWND owner = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0, kSequenceClass);
    HWND child = make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, owner, 0, kSequenceClass);
    HWND grandChild = make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, child, 0, kSequenceClass);
    HWND popup = make(WS_POPUP | WS_VISIBLE, RECT{10, 10, 60, 60}, owner, 0, kSequenceClass);
    ASSERT_TRUE(owner && child && grandChild && popup);
    // Created after the four windows, so it records the destruction alone.
    auto spy = test::MessageSpy::ofClass(kSequenceClass);
    EXPECT_TRUE(DestroyWindow(owner));
    std::vector<std::pair<HWND, UINT>> order;
    // Activation, focus and position messages also occur on the way. Only the two destroy messages
    // make up the order under test.
    for (const auto& r : spy.records())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY)
            order.emplace_back(r.window, r.message);
    const std::vector<std::pair<HWND, UINT>> expected = {
        {popup, WM_DESTROY},      {popup, WM_NCDESTROY},      {owner, WM_DESTROY},   {child, WM_DESTROY},
        {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {owner, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    for (HWND h : {owner, child, grandChild, popup})
        EXPECT_FALSE(IsWindow(h));
    // No other top-level window is left to take over activation or focus.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Tree, DeadHandlesFailWithInvalidWindowHandle)
{
    HWND window = topLevel();
    // The property and the timer give the window something to lose, so that GetPropW below cannot
    // find a leftover value.
    SetPropW(window, u"velmora.test", reinterpret_cast<HANDLE>(1));
    SetTimer(window, 1, 10, nullptr);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
    RECT r{};
    POINT p{};
    struct Call {
        const char* name;
        // Returns true when the call reports failure in its own way: FALSE, 0 or null.
        std::function<bool()> fails;
    };
    // For some calls the result alone proves little. ShowWindow and EnableWindow return the
    // previous state, and GetParent gives null for a window without a parent, so the last error
    // checked in the loop is what tells failure apart.
    const Call calls[] = {
        {"SetWindowTextW", [&] { return !SetWindowTextW(window, u"x"); }},
        {"GetWindowRect", [&] { return !GetWindowRect(window, &r); }},
        {"GetClientRect", [&] { return !GetClientRect(window, &r); }},
        {"ClientToScreen", [&] { return !ClientToScreen(window, &p); }},
        {"SetWindowPos", [&] { return !SetWindowPos(window, nullptr, 0, 0, 1, 1, 0); }},
        {"ShowWindow", [&] { return !ShowWindow(window, SW_SHOW); }},
        {"GetWindowLongPtrW", [&] { return GetWindowLongPtrW(window, GWL_STYLE) == 0; }},
        {"GetPropW", [&] { return GetPropW(window, u"velmora.test") == nullptr; }},
        {"EnableWindow", [&] { return !EnableWindow(window, FALSE); }},
        {"SetFocus", [&] { return SetFocus(window) == nullptr; }},
        {"SetCapture", [&] { return SetCapture(window) == nullptr; }},
        {"GetParent", [&] { return GetParent(window) == nullptr; }},
        {"GetWindow", [&] { return GetWindow(window, GW_CHILD) == nullptr; }},
        {"GetAncestor", [&] { return GetAncestor(window, GA_ROOT) == nullptr; }},
        {"PostMessageW", [&] { return !PostMessageW(window, WM_USER, 0, 0); }},
        {"SetTimer", [&] { return SetTimer(window, 2, 10, nullptr) == 0; }},
        {"DestroyWindow", [&] { return !DestroyWindow(window); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // Cleared for each call, or the error left by the one before would satisfy the check.
        SetLastError(0);
        EXPECT_TRUE(c.fails());
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
}

// Each window is destroyed before the next is made, which gives a handle every chance to come back
// if freed values were reused.
TEST_F(Tree, HandlesStayBelowTwoToTheThirtyTwoAndAreNeverReused)
{
    std::vector<std::uintptr_t> seen;
    for (int i = 0; i < 200; ++i) {
        // Made directly and not through make(), as the window is gone again at the end of the
        // round and needs no cleaning up.
        HWND w =
            CreateWindowExW(0, kFrameClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        const auto value = reinterpret_cast<std::uintptr_t>(w);
        // The bound is 4294967296, so a handle survives being stored in 32 bits.
        EXPECT_LT(value, std::uintptr_t{1} << 32);
        if (!seen.empty()) {
            // Comparing with the last value is enough: a strictly rising row cannot hold a
            // duplicate.
            EXPECT_GT(value, seen.back());
        }
        seen.push_back(value);
        DestroyWindow(w);
    }
}

namespace {

// Points at the running test's vector, because a plain window procedure cannot capture locals. It
// is null outside that test.
std::vector<std::string>* g_chain = nullptr;
// Slot N holds the procedure that chained<N> replaced. The slots must stay filled after the test
// body, since the window is destroyed at teardown and its last messages still pass through the
// chain.
WNDPROC g_previous[3] = {};

// A separate function for each N, so that each link finds its own slot. It notes the test message
// and forwards all messages. g_chain is touched for WM_USER + 5 alone, so other messages may come
// while it is null.
template <int N> LRESULT chained(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 5)
        g_chain->push_back("subclass " + std::to_string(N));
    return CallWindowProcW(g_previous[N], window, message, wParam, lParam);
}

} // namespace

// The window is subclassed three times, and a message must pass the newest procedure first and the
// class procedure last. The class handler's answer, 42, has to come back through all the links
// unchanged.
TEST_F(Tree, SubclassChainsReachTheClassProcedure)
{
    std::vector<std::string> chain;
    g_chain = &chain;
    HWND window = topLevel(RECT{0, 0, 100, 100}, WS_OVERLAPPEDWINDOW,
                           [&](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
                               if (message != WM_USER + 5)
                                   return false;
                               chain.push_back("class");
                               result = 42;
                               return true;
                           });
    const WNDPROC procedures[] = {&chained<0>, &chained<1>, &chained<2>};
    // Each swap returns the procedure it replaced: slot 0 gets handlingProcedure, slot 1
    // chained<0> and slot 2 chained<1>. A message thus runs 2, 1, 0, class.
    for (int i = 0; i < 3; ++i)
        g_previous[i] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedures[i])));
    EXPECT_EQ(g_previous[0], &handlingProcedure);
    EXPECT_EQ(SendMessageW(window, WM_USER + 5, 0, 0), 42);
    EXPECT_EQ(chain, (std::vector<std::string>{"subclass 2", "subclass 1", "subclass 0", "class"}));

    SetLastError(0);
    // A procedure address does not fit the 32-bit call, so it must be refused with the chain left
    // as it was, which the read below confirms.
    EXPECT_EQ(SetWindowLongW(window, GWL_WNDPROC, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), &chained<2>);

    // A built-in procedure through CallWindowProcW: the default keeps the text.
    EXPECT_TRUE(CallWindowProcW(&DefWindowProcW, window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Title")));
    WCHAR text[16];
    // The count leaves out the terminator: "Title" gives 5.
    EXPECT_EQ(GetWindowTextW(window, text, 16), 5);
    EXPECT_EQ(std::u16string(text), u"Title");
    // The vector dies with this scope while the window lives on until teardown.
    g_chain = nullptr;
}

// Names match whatever their case. Setting an existing one replaces the value but keeps the
// spelling first used, as the enumeration shows.
TEST_F(Tree, PropertiesAreNamedWithoutCaseAndGoWithTheWindow)
{
    HWND window = topLevel();
    // The variables are never read. Their addresses serve as two distinct property values.
    int a = 0, b = 0;
    EXPECT_TRUE(SetPropW(window, u"orvo.gui.win32.CCoreWindow.this", &a));
    EXPECT_EQ(GetPropW(window, u"ORVO.GUI.WIN32.CCOREWINDOW.THIS"), &a);
    EXPECT_TRUE(SetPropW(window, u"orvo.gui.win32.ccorewindow.this", &b)) << "replaces";
    EXPECT_TRUE(SetPropW(window, u"second", &a));
    EXPECT_EQ(GetPropW(window, u"absent"), nullptr);

    std::vector<std::u16string> names;
    EXPECT_TRUE(EnumPropsExW(
        window,
        [](HWND, LPWSTR name, HANDLE, ULONG_PTR data) {
            // The vector travels through the data argument, since a callback passed as a function
            // pointer cannot capture. Returning TRUE keeps the enumeration going.
            reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&names)));
    // Two entries after three SetPropW calls, because the second call replaced the first one's
    // value.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"orvo.gui.win32.CCoreWindow.this", u"second"}));

    // Removal hands back the stored value, so a second removal finds nothing and returns null.
    EXPECT_EQ(RemovePropW(window, u"Second"), &a);
    EXPECT_EQ(RemovePropW(window, u"second"), nullptr);
    EXPECT_EQ(GetPropW(window, u"orvo.gui.win32.CCoreWindow.this"), &b);
    DestroyWindow(window);
    SetLastError(0);
    EXPECT_EQ(GetPropW(window, u"orvo.gui.win32.CCoreWindow.this"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Tree, WindowDataTextAndStyleBits)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    // Sixteen extra bytes give offsets 0 to 15: the eight bytes written at offset 8 just fit,
    // while eight read at offset 12 would end at 20 and fail.
    wc.cbWndExtra = 16;
    wc.lpszClassName = u"velmora.test.Extra";
    RegisterClassW(&wc);
    HWND window = make(WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0, wc.lpszClassName);
    ASSERT_NE(window, nullptr);
    const LONG_PTR wide = static_cast<LONG_PTR>(0x1122334455667788LL);
    // Returns the previous value, which is 0 because the extra bytes start zeroed.
    EXPECT_EQ(SetWindowLongPtrW(window, 8, wide), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, 8), wide);
    // Four bytes from offset 12 are the upper half of the value stored at 8, as the low half comes
    // first in memory.
    EXPECT_EQ(GetWindowLongW(window, 12), 0x11223344);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(window, 12), 0) << "past the extra bytes";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    EXPECT_FALSE(IsWindowVisible(window));
    // Writes the style bits directly, without ShowWindow or EnableWindow. The two queries must
    // follow the bits alone.
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_VISIBLE | WS_DISABLED);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowEnabled(window));

    test::MessageSpy spy(window);
    EXPECT_TRUE(SetWindowTextW(window, u"A longer title"));
    EXPECT_EQ(GetWindowTextLengthW(window), 14);
    WCHAR buffer[6];
    // A buffer of 6 takes five characters and the terminator, so the title is cut to "A lon".
    EXPECT_EQ(GetWindowTextW(window, buffer, 6), 5);
    EXPECT_EQ(std::u16string(buffer), u"A lon");
    // Each text call went through the window procedure as a message, in the order of the calls
    // above.
    EXPECT_EQ(spy.messages(), (std::vector<UINT>{WM_SETTEXT, WM_GETTEXTLENGTH, WM_GETTEXT}));
}

// Builds frame > panel > button and a popup owned by the frame, then checks which queries follow
// parent links and which follow owner links.
TEST_F(Tree, ParentsOwnersAndAncestors)
{
    HWND frame = topLevel();
    // The last argument is the control id, which child() passes in the menu parameter. GetDlgItem
    // and GetDlgCtrlID read it back.
    HWND panel = child(frame, RECT{10, 10, 200, 200}, WS_CHILD | WS_VISIBLE, 7);
    HWND button = child(panel, RECT{5, 5, 50, 30}, WS_CHILD | WS_VISIBLE, 1001);
    HWND popup = make(WS_POPUP, RECT{0, 0, 20, 20}, button); // owned by the root of the given parent
    HWND desktop = GetDesktopWindow();

    EXPECT_EQ(GetParent(button), panel);
    EXPECT_EQ(GetParent(frame), nullptr);
    EXPECT_EQ(GetParent(popup), frame);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), frame);
    EXPECT_EQ(GetAncestor(frame, GA_PARENT), desktop);
    EXPECT_EQ(GetAncestor(button, GA_ROOT), frame);
    // An owner is not a parent, so the popup is its own root. GA_ROOTOWNER also follows owners and
    // reaches the frame.
    EXPECT_EQ(GetAncestor(popup, GA_ROOT), popup);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), frame);
    EXPECT_TRUE(IsChild(frame, button));
    EXPECT_FALSE(IsChild(frame, popup));
    EXPECT_EQ(GetDlgItem(panel, 1001), button);
    EXPECT_EQ(GetDlgCtrlID(panel), 7);
    SetLastError(0);
    EXPECT_EQ(GetDlgItem(panel, 5), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
    WCHAR name[8];
    // A buffer of 8 leaves room for 7 characters and the terminator, which is exactly "velmora".
    EXPECT_EQ(GetClassNameW(button, name, 8), 7) << "cut to the buffer";
    EXPECT_EQ(std::u16string(name), u"velmora");

    SetLastError(0);
    // The button sits inside the panel, so hanging the panel under it would close a loop in the
    // tree.
    EXPECT_EQ(SetParent(panel, button), nullptr) << "a cycle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetParent(panel, panel), nullptr);
    SetLastError(0);
    // The popup is already owned by the frame, so the frame cannot be owned by the popup.
    EXPECT_EQ(SetWindowLongPtrW(frame, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(popup)), 0)
        << "an owner cycle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HWND other = topLevel(RECT{600, 100, 800, 300});
    // Returns the old parent. The button keeps its client rectangle {5, 5, 50, 30}, so its screen
    // position is the new parent's client origin plus those numbers.
    EXPECT_EQ(SetParent(button, other), panel);
    EXPECT_EQ(GetParent(button), other);
    POINT origin{0, 0};
    ClientToScreen(other, &origin);
    EXPECT_EQ(windowRect(button), (RECT{origin.x + 5, origin.y + 5, origin.x + 50, origin.y + 30}))
        << "same place in the new parent's client area";
}

// a was made before b, and the later sibling lies on top. Searches and enumeration go from the top
// down, hence b before a, with a1 right after its parent.
TEST_F(Tree, EnumerationFindingAndTheDesktop)
{
    HWND frame = topLevel();
    SetWindowTextW(frame, u"Main Frame");
    HWND a = child(frame, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 1);
    HWND a1 = child(a, RECT{0, 0, 5, 5}, WS_CHILD | WS_VISIBLE, 2);
    HWND b = child(frame, RECT{20, 0, 30, 10}, WS_CHILD | WS_VISIBLE, 3);

    std::vector<HWND> seen;
    EnumChildWindows(
        frame,
        [](HWND w, LPARAM data) {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{b, a, a1})) << "depth first, the topmost child first";

    EXPECT_EQ(FindWindowExW(nullptr, nullptr, kFrameClass, u"MAIN FRAME"), frame);
    EXPECT_EQ(FindWindowExW(frame, nullptr, kFrameClass, nullptr), b);
    // The search resumes behind the given sibling: after b comes a.
    EXPECT_EQ(FindWindowExW(frame, b, kFrameClass, nullptr), a);
    SetLastError(0);
    // a is the last direct child. The search does not go down into a, or it would find a1, which
    // has the same class.
    EXPECT_EQ(FindWindowExW(frame, a, kFrameClass, nullptr), nullptr);
    EXPECT_EQ(test::findWindow({kFrameClass, std::nullopt, 2, 0}), a1);

    std::vector<HWND> threadWindows;
    // Lists top-level windows of the thread, so the frame must be in it and its child a must not.
    EXPECT_TRUE(EnumThreadWindows(
        GetWindowThreadProcessId(frame, nullptr),
        [](HWND w, LPARAM data) {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&threadWindows)));
    EXPECT_NE(std::find(threadWindows.begin(), threadWindows.end(), frame), threadWindows.end());
    EXPECT_EQ(std::find(threadWindows.begin(), threadWindows.end(), a), threadWindows.end());

    HWND desktop = GetDesktopWindow();
    // The whole screen, not the work area, which is 738 high.
    EXPECT_EQ(clientRect(desktop), (RECT{0, 0, 1024, 768}));
    // The desktop's client origin is the screen origin, so the point must come back unchanged,
    // negative coordinates included.
    POINT p{123, -45};
    EXPECT_TRUE(ScreenToClient(desktop, &p));
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, -45);
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(desktop));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Tree, ZOrderKeepsTopmostAndOwnedWindowsAbove)
{
    HWND owner = topLevel(RECT{0, 0, 100, 100});
    HWND popup = make(WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50}, owner);
    HWND other = topLevel(RECT{20, 20, 120, 120});
    HWND topmost = make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, WS_EX_TOPMOST);
    // Walks the top-level windows from the top down, so a smaller index means nearer to the
    // viewer.
    auto order = [] {
        std::vector<HWND> v;
        for (HWND h = GetWindow(GetWindow(GetDesktopWindow(), GW_CHILD), GW_HWNDFIRST); h;
             h = GetWindow(h, GW_HWNDNEXT))
            v.push_back(h);
        return v;
    };
    // Takes a fresh list on each call, because the order changes between the checks.
    auto position = [&](HWND w) {
        const auto v = order();
        return std::find(v.begin(), v.end(), w) - v.begin();
    };
    EXPECT_LT(position(topmost), position(other));
    EXPECT_LT(position(other), position(popup));

    // Raising the owner takes the popup along. Among these four windows the order becomes topmost,
    // popup, owner, other.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_LT(position(topmost), position(popup)) << "the topmost band stays above";
    EXPECT_EQ(position(popup) + 1, position(owner)) << "the owned window came along, above its owner";
    EXPECT_LT(position(owner), position(other));

    // The request for the bottom is limited by ownership: the popup still ends above its owner.
    SetWindowPos(popup, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_LT(position(popup), position(owner)) << "never below its owner";

    // Leaving the topmost band must also clear the extended style bit. After that, other is the
    // one topmost window here and takes index 0.
    SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLongW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(position(other), 0);
}

// Hiding or minimising the owner hides its visible popups, and showing or restoring it brings back
// just those.
TEST_F(Tree, OwnedWindowsAreHiddenAndShownWithTheirOwner)
{
    HWND owner = topLevel();
    HWND popup = make(WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50}, owner);
    // Made without WS_VISIBLE, so it was not hidden by its owner and must not appear when the
    // owner is shown again.
    HWND hidden = make(WS_POPUP, RECT{10, 10, 50, 50}, owner);
    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(popup));
    ShowWindow(owner, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_FALSE(IsWindowVisible(hidden)) << "only what was hidden with it comes back";
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(popup));
    ShowWindow(owner, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(popup));
}

namespace {

// The procedure that forgetfulSubclass replaced, kept in a global because a window procedure
// cannot capture.
WNDPROC g_builtinProcedure = nullptr;

// Forwards everything except WM_NCDESTROY, so the built-in procedure never learns of the window's
// end. Cleanup that relied on that message arriving would not happen.
LRESULT forgetfulSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
        return 0; // does not pass the message on
    return CallWindowProcW(g_builtinProcedure, window, message, wParam, lParam);
}

} // namespace

// The state attached to a control must be dropped by the window manager itself once WM_NCDESTROY
// has been sent, even if a subclass swallowed the message.
TEST_F(Tree, ControlStateGoesAfterNcDestroyWhateverTheChainForwarded)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"velmora.test.BuiltIn";
    detail::registerSystemClass(wc);
    HWND control = make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, topLevel(), 0, wc.lpszClassName);
    ASSERT_NE(control, nullptr);
    auto state = std::make_shared<int>(5);
    // Watches the state without owning it. The move below gives away the sole strong reference, so
    // expiry shows that the window manager has let go.
    std::weak_ptr<int> watch = state;
    detail::setControlState(control, std::move(state));
    g_builtinProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&forgetfulSubclass)));
    // The shared pointer returned here is a temporary that ends with this statement, so it cannot
    // keep the state alive past the destruction.
    EXPECT_EQ(*std::static_pointer_cast<int>(detail::controlState(control)), 5);
    DestroyWindow(control);
    EXPECT_TRUE(watch.expired());
}
