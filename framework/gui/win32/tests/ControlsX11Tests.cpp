/*
 * Drives a frame of toolkit controls and a message box on the X11 backend with synthetic pointer
 * and keyboard input, and checks what the toolkit reports back. The fixture installs the backend,
 * builds a linked top-level frame and takes both down again after each test. Input follows one
 * path: a control's native handle gives a screen position, a click or keystroke goes there, and
 * the test waits until a counter or control state shows the effect. Popup menus and message boxes
 * are answered from an idle hook, which runs while they are open. Screenshots are saved along the
 * way.
 */
#include "CTestWindow.h"
#include "DrawingTestSupport.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CControls.h"
#include "orvo/gui/CMenus.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/win32/CCoreButton.h"
#include "orvo/gui/win32/IWin32CoreMenu.h"
#include "testsupport/XTestInput.h"
#include "winapi/test/Harness.h"
#include "winapi/x11/Backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <X11/keysym.h>

namespace {

using namespace orvo;
using guitest::CTestWindow;
using orvo::CRect;
namespace wa = winapi;

// Shared by the listeners and the captureless wait conditions. They outlive a single test, so a
// test that reads them must zero them first.
int g_clicks = 0;
int g_textChanges = 0;
int g_chosen = 0;

struct Clicks : CObject, virtual gui::IButtonListener {
    void onButtonClicked(gui::IButton*) override { ++g_clicks; }
};

struct TextChanges : CObject, virtual gui::IEditFieldTextChangeListener {
    void onTextChanged(gui::IEditField*) override { ++g_textChanges; }
};

struct Chosen {
    void chosen(gui::IMenuItem*) { ++g_chosen; }
};

// The control must already have a core window, since the result is dereferenced unchecked. The
// returned handle is a plain value and does not keep the window alive.
wa::HWND handleOf(gui::IWindow* window)
{
    P<gui::ICoreWindow> core = window->getWin32Window();
    return checkedCast<gui::win32::IWin32CoreWindow>(core.get())->getHandle();
}

// GetWindowRect reports screen coordinates, which the pointer helpers are given unchanged. A
// window spanning 100 to 210 horizontally gives x = 155.
wa::POINT centreOf(wa::HWND window)
{
    wa::RECT r{};
    wa::GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Creates the directory on demand, and an existing one is no error. VELMORA_SCREENSHOTS has to be
// a string literal, because it is joined to the slash at compile time.
std::string screenshot(const char* name)
{
    std::filesystem::create_directories(VELMORA_SCREENSHOTS);
    return std::string(VELMORA_SCREENSHOTS "/") + name;
}

// Hidden windows of the class are skipped. A null result means that nothing is showing yet, which
// the idle hooks take as a cue to try again on their next run.
wa::HWND visibleWindowOf(const char16_t* className)
{
    for (wa::HWND w : wa::test::findWindows({className, std::nullopt, std::nullopt, 0})) {
        if (wa::IsWindowVisible(w)) {
            return w;
        }
    }
    return nullptr;
}

class ControlsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend has to be in place before the window system is fetched and the frame
        // created. A failed assertion here leaves frame null, which TearDown allows for.
        ASSERT_TRUE(wa::x11::install());
        ASSERT_TRUE(testsupport::xtestAvailable());
        system = gui::getWindowSystem();
        frame = CTestWindow::createTopLevel(system.get(), {120, 100, 440, 380});
        frame->setText("Controls");
        frame->link();
    }
    void TearDown() override
    {
        // The hooks capture test locals by reference, and those are gone by now, so the hook must
        // be cleared before anything pumps messages again.
        wa::test::setIdleHook(nullptr);
        if (frame) {
            frame->setMenu(nullptr);
            frame->removeAllChildren();
            frame = nullptr;
        }
        // Messages left over from dropping the frame are handled while the backend is still
        // installed.
        wa::test::pump();
        wa::x11::uninstall();
    }

    template <class T> P<T> add(P<T> control, const char* text, const CRect& bounds)
    {
        control->setText(text);
        frame->addChild(control.get(), nullptr);
        control->setBounds(bounds);
        return control;
    }

    // Injected input takes effect only once events are processed, so results are waited for rather
    // than checked straight after a click.
    bool waitFor(const std::function<bool()>& done) { return guitest::runUntil(system.get(), done); }

    // Declared first so that it is destroyed last, after the frame and the window system.
    wa::test::Harness harness;
    P<gui::IWindowSystem> system;
    P<CTestWindow> frame;
};

TEST_F(ControlsX11, AFrameOfControlsTakesClicksTypingAndAMenu)
{
    P<Clicks> clicks = createObject<Clicks>();
    P<TextChanges> changes = createObject<TextChanges>();
    g_clicks = g_textChanges = g_chosen = 0;

    P<gui::CButton> button = createObject<gui::CButton>();
    button->addOwnedButtonListener(clicks.get());
    add(button, "Salt & Pepper", {10, 10, 130, 28});
    P<gui::CImageButton> imageButton = createObject<gui::CImageButton>();
    imageButton->setImage(guitest::imageOf(16, 16, 0xFF2060E0).get());
    add(imageButton, "Image", {150, 10, 110, 28});
    P<gui::CCheckBox> box = add(createObject<gui::CCheckBox>(), "Check me", {10, 50, 130, 22});
    P<gui::CSelectField> fields[3];
    const char* labels[3] = {"First", "Second", "Third"};
    for (int i = 0; i < 3; ++i) {
        fields[i] = createObject<gui::CSelectField>();
        fields[i]->setChecked(i == 1);
        // Rows start at y = 50, 74 and 98; at 22 high, each leaves a gap of 2 before the next.
        // Only "Second" starts checked.
        add(fields[i], labels[i], {150, 50 + 24 * i, 110, 22});
    }
    add(createObject<gui::CTextField>(), "A text field", {10, 130, 130, 18});
    P<gui::CTextArea> area = createObject<gui::CTextArea>();
    add(area, "A text area wraps its words at the width it is given.", {10, 150, 130, 60});
    P<gui::CEditField> edit = createObject<gui::CEditField>();
    edit->addOwnedTextChangeListener(changes.get());
    add(edit, "", {150, 130, 200, 24});
    // The password flag travels in the value list handed to the constructor, so it must be set
    // before the field is created.
    P<IValueList> password = createObject<CValueList>(true);
    password->setBool("password", true);
    add(createObject<gui::CEditField>(password.get()), "secret", {150, 160, 200, 24});
    add(createObject<gui::CEditArea>(), "First line\nSecond line", {150, 190, 200, 60});

    Chosen chosen;
    P<gui::CWindowMenu> bar = createObject<gui::CWindowMenu>();
    P<gui::CSubMenu> file = createObject<gui::CSubMenu>("File");
    P<gui::CMenuItem> open = createObject<gui::CMenuItem>("Open");
    open->setImage(guitest::imageOf(16, 16, 0xFF20A040).get());
    open->getChosenCallbacks()->push(gui::TMemberCallback<gui::IMenuItem*>(
        nullptr, false, gui::TMemberFunction<gui::IMenuItem*>::bind(&Chosen::chosen), &chosen));
    bar->addElement(file.get());
    bar->addElement(createObject<gui::CSubMenu>("Edit").get());
    file->addElement(open.get());
    file->addElement(createObject<gui::CMenuSeparator>().get());
    file->addElement(createObject<gui::CMenuItem>("Save & Close").get());
    frame->setMenu(bar.get());
    wa::test::pump();

    // The themed image button turns hot under the pointer.
    auto* imageCore = dynamicCast<gui::win32::CCoreImageButton>(imageButton->getWin32Window().get());
    const wa::POINT overImage = centreOf(handleOf(imageButton.get()));
    testsupport::pointerTo(overImage.x, overImage.y);
    ASSERT_TRUE(waitFor([&] { return imageCore->isHot(); }));
    wa::test::pump();
    EXPECT_TRUE(wa::test::snapshotWindow(frame->handle(), screenshot("controls_frame.png")));

    const wa::POINT onButton = centreOf(handleOf(button.get()));
    testsupport::clickAt(onButton.x, onButton.y);
    EXPECT_TRUE(waitFor([] { return g_clicks == 1; }));
    const wa::POINT onBox = centreOf(handleOf(box.get()));
    testsupport::clickAt(onBox.x, onBox.y);
    EXPECT_TRUE(waitFor([&] { return box->isChecked(); }));
    const wa::POINT onEdit = centreOf(handleOf(edit.get()));
    testsupport::clickAt(onEdit.x, onEdit.y);
    // Keystrokes go to the focused window, so typing waits until the click has moved the focus.
    EXPECT_TRUE(waitFor([&] { return wa::GetFocus() == handleOf(edit.get()); }));
    testsupport::typeAscii("Hello");
    // One notification per letter of "Hello". The listener was attached before add() set the empty
    // text, so a notification from that call would shift the count.
    EXPECT_TRUE(waitFor([] { return g_textChanges == 5; }));
    EXPECT_EQ(std::string(static_cast<const char*>(edit->getText().toLatin1()->getData())), "Hello");

    // The window menu open on "File": a picture, then "Open" chosen.
    const wa::HMENU native =
        checkedCast<gui::win32::IWin32CoreMenu>(bar->getCoreElement().get())->getHandle();
    wa::RECT fileItem{};
    // Index 0 is "File", the first element added to the bar. The rectangle is in screen
    // coordinates, ready for clicking.
    ASSERT_TRUE(wa::GetMenuItemRect(frame->handle(), native, 0, &fileItem));
    bool pictured = false;
    bool clickedOpen = false;
    wa::test::setIdleHook([&] {
        // #32768 is the window class of Win32 popup menus.
        wa::HWND popup = visibleWindowOf(u"#32768");
        if (!popup || clickedOpen) {
            return;
        }
        wa::UpdateWindow(popup);
        pictured = wa::test::snapshotWindow(popup, screenshot("controls_menu_open.png"));
        wa::RECT openItem{};
        wa::GetMenuItemRect(
            frame->handle(),
            checkedCast<gui::win32::IWin32CoreMenu>(file->getCoreElement().get())->getHandle(), 0, &openItem);
        // Set before the click so that later runs of the hook return early and "Open" is clicked
        // only once.
        clickedOpen = true;
        testsupport::clickAt((openItem.left + openItem.right) / 2, (openItem.top + openItem.bottom) / 2);
    });
    testsupport::clickAt((fileItem.left + fileItem.right) / 2, (fileItem.top + fileItem.bottom) / 2);
    EXPECT_TRUE(waitFor([] { return g_chosen == 1; }));
    EXPECT_TRUE(pictured);
    wa::test::setIdleHook(nullptr);
}

TEST_F(ControlsX11, AMessageBoxAnsweredYesByTheHand)
{
    P<gui::IMessageBoxFactory> boxes = gui::getMessageBoxFactory();
    ASSERT_NE(boxes, nullptr);
    bool pictured = false;
    bool clicked = false;
    // Installed before show(), because the click that answers the box can only come from the hook
    // while that call is in progress. #32770 is the dialog window class.
    wa::test::setIdleHook([&] {
        wa::HWND box = visibleWindowOf(u"#32770");
        if (!box || clicked) {
            return;
        }
        wa::UpdateWindow(box);
        pictured = wa::test::snapshotWindow(box, screenshot("toolkit_messagebox.png"));
        // The caption is matched with its mnemonic ampersand, and IsChild rules out buttons of the
        // same name in other windows. Until the button is found, clicked stays false and the next
        // run tries again.
        for (wa::HWND w : wa::test::findWindows({u"BUTTON", std::u16string(u"&Yes"), std::nullopt, 0})) {
            if (wa::IsChild(box, w)) {
                const wa::POINT yes = centreOf(w);
                clicked = true;
                testsupport::clickAt(yes.x, yes.y);
            }
        }
    });
    EXPECT_EQ(boxes->show(nullptr, frame.get(), "Velmora", "Save the changes to the show?", 1, 3), 2);
    EXPECT_TRUE(pictured);
    EXPECT_TRUE(clicked);
}

} // namespace
