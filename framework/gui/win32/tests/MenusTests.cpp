/*
 * Checks that portable menus stay in step with the native menus behind them: identifiers, texts,
 * grey state, bitmaps and the way a choice travels back to an item's callbacks. Items made by
 * item() report into g_chosen, which the fixture empties before each test, while handleOf() gives
 * the native handle whose state is then read with plain Win32 calls. Opening a menu blocks in its
 * own message loop, so a test has to queue its key presses and clicks with whileWaiting() before
 * it calls show() or clicks the menu bar.
 */
#include "CTestWindow.h"
#include "DrawingTestSupport.h"
#include "orvo/gui/CMenus.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/win32/CCoreMenu.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;

std::vector<std::string> g_chosen;

// Bound by plain pointer in item(), so a target has to outlive each choice its item can still
// report.
struct ChoiceTarget {
    std::string name;
    void chosen(gui::IMenuItem*) { g_chosen.push_back(name); }
};

// Without a target the item gets no callback, which is enough for tests that only look at native
// state.
P<gui::CMenuItem> item(const char* text, ChoiceTarget* target = nullptr)
{
    P<gui::CMenuItem> made = createObject<gui::CMenuItem>(text);
    if (target) {
        made->getChosenCallbacks()->push(gui::TMemberCallback<gui::IMenuItem*>(
            nullptr, false, gui::TMemberFunction<gui::IMenuItem*>::bind(&ChoiceTarget::chosen), target));
    }
    return made;
}

wa::HMENU handleOf(gui::IMenuElement* menu)
{
    P<IBase> core = menu->getCoreElement();
    return checkedCast<gui::win32::IWin32CoreMenu>(core.get())->getHandle();
}

// The zeroed buffer makes a missing position read as an empty text. Texts longer than 63
// characters would come back cut, since the 64th place holds the terminator.
std::u16string itemText(wa::HMENU menu, int position)
{
    char16_t buffer[64] = {};
    wa::GetMenuStringW(menu, static_cast<wa::UINT>(position), buffer, 64, wa::MF_BYPOSITION);
    return buffer;
}

// GetMenuState answers -1 for a position that does not exist, and that has the grey bit set too,
// so callers must pass a position that is there.
bool isGrey(wa::HMENU menu, int position)
{
    return (wa::GetMenuState(menu, static_cast<wa::UINT>(position), wa::MF_BYPOSITION) & wa::MF_GRAYED) != 0;
}

wa::HBITMAP bitmapOf(wa::HMENU menu, int position)
{
    // Only hbmpItem is asked for through fMask, and it stays null for an item without a bitmap
    // because info starts zeroed.
    wa::MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = wa::MIIM_BITMAP;
    wa::GetMenuItemInfoW(menu, static_cast<wa::UINT>(position), wa::TRUE, &info);
    return info.hbmpItem;
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_chosen.clear();
        system = gui::getWindowSystem();
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
        top->link();
        wa::test::pump();
    }
    void TearDown() override
    {
        // Steps capture locals of the finished test by reference, so the hook has to go before the
        // last pump could wait and run one that is left over.
        wa::test::setIdleHook(nullptr);
        top->setMenu(nullptr);
        top = nullptr;
        wa::test::pump();
    }

    // Runs the steps one at a time whenever the thread waits (inside a menu loop).
    void whileWaiting(std::vector<std::function<void()>> steps)
    {
        // The queue and its index are shared because the hook outlives this call and may be
        // copied; each copy then goes on from the same step.
        auto queue = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        // The index moves on before the step runs, so a step that itself waits gets the following
        // step instead of running itself again.
        wa::test::setIdleHook([queue, next] {
            if (*next < queue->size()) {
                (*queue)[(*next)++]();
            }
        });
    }

    static wa::POINT itemCentre(wa::HWND window, wa::HMENU menu, int position)
    {
        wa::RECT r{};
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. The rectangle is in screen coordinates, as the click needs.
        EXPECT_TRUE(wa::GetMenuItemRect(window, menu, static_cast<wa::UINT>(position), &r));
        return wa::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    wa::test::Harness harness;
    P<gui::IWindowSystem> system;
    P<CTestWindow> top;
};

// Salt takes 1000 and Open, though inside the sub menu, takes 1001 from the same counter. Removing
// Salt does not free 1000, so New gets 1002.
TEST_F(Menus, IdentifiersComeFromTheTopLevelMenuAndAreNeverReused)
{
    P<gui::CWindowMenu> bar = createObject<gui::CWindowMenu>();
    P<gui::CMenuItem> salt = item("Salt & Pepper");
    P<gui::CSubMenu> file = createObject<gui::CSubMenu>("File");
    bar->addElement(salt.get());
    bar->addElement(file.get());
    file->addElement(item("Open").get());
    const wa::HMENU native = handleOf(bar.get());
    ASSERT_EQ(wa::GetMenuItemCount(native), 2);
    EXPECT_EQ(wa::GetMenuItemID(native, 0), 1000u);
    // A single & would mark a mnemonic in a native menu, so the portable text has it doubled on
    // the way to Windows.
    EXPECT_EQ(itemText(native, 0), u"Salt && Pepper");
    EXPECT_EQ(itemText(native, 1), u"File");
    const wa::HMENU sub = wa::GetSubMenu(native, 1);
    EXPECT_EQ(sub, handleOf(file.get()));
    EXPECT_EQ(wa::GetMenuItemID(sub, 0), 1001u);

    EXPECT_TRUE(bar->removeElement(salt.get()));
    EXPECT_EQ(wa::GetMenuItemCount(native), 1);
    file->insertElement(0, item("New").get());
    EXPECT_EQ(wa::GetMenuItemID(sub, 0), 1002u);
    EXPECT_EQ(itemText(sub, 0), u"New");
    EXPECT_EQ(itemText(sub, 1), u"Open");
    // Items inserted in the middle keep the native order the portable one.
    bar->insertElement(0, createObject<gui::CMenuSeparator>().get());
    EXPECT_EQ(wa::GetMenuState(native, 0, wa::MF_BYPOSITION) & wa::MF_SEPARATOR, wa::MF_SEPARATOR);

    // A sub menu that goes takes its items with it.
    EXPECT_TRUE(bar->removeElement(file.get()));
    EXPECT_EQ(wa::GetMenuItemCount(native), 1);
    EXPECT_FALSE(wa::IsMenu(sub));
    // The element is no longer in the bar, so a second removal answers false instead of failing.
    EXPECT_FALSE(bar->removeElement(file.get()));
}

// Grey on the native side means that the item or its menu is disabled. The item keeps its own flag
// meanwhile, and enabling the menu brings back what that flag says by then, not what it said when
// the menu was disabled.
TEST_F(Menus, DisablingTheMenuGreysItsEnabledItemsAndRestoresThemOnly)
{
    P<gui::CPopupMenu> menu = createObject<gui::CPopupMenu>();
    P<gui::CMenuItem> open = item("Open");
    P<gui::CMenuItem> save = item("Save");
    P<gui::CMenuItem> late = item("Late");
    save->setEnabled(false);
    menu->addElement(open.get());
    menu->addElement(save.get());
    menu->addElement(late.get());
    const wa::HMENU native = handleOf(menu.get());
    EXPECT_FALSE(isGrey(native, 0));
    EXPECT_TRUE(isGrey(native, 1));

    menu->setEnabled(false);
    EXPECT_TRUE(isGrey(native, 0));
    EXPECT_TRUE(isGrey(native, 1));
    EXPECT_TRUE(isGrey(native, 2));
    // Enabled while the menu is disabled: waits for the menu.
    late->setEnabled(false);
    save->setEnabled(true);
    EXPECT_TRUE(isGrey(native, 1));
    // Added while the menu is disabled: grey.
    P<gui::CMenuItem> added = item("Added");
    menu->addElement(added.get());
    EXPECT_TRUE(isGrey(native, 3));

    menu->setEnabled(true);
    EXPECT_FALSE(isGrey(native, 0));
    // Save was disabled at the start but enabled during the disabled phase, so it comes back
    // usable.
    EXPECT_FALSE(isGrey(native, 1));
    EXPECT_TRUE(isGrey(native, 2)) << "disabled while the menu was: stays disabled";
    EXPECT_FALSE(isGrey(native, 3));
}

TEST_F(Menus, ItemBitmapsSurviveTextsAndAClearedImage)
{
    P<gui::CPopupMenu> menu = createObject<gui::CPopupMenu>();
    P<gui::CMenuItem> open = item("Open");
    open->setImage(guitest::imageOf(16, 16, 0xFF00FF00).get());
    menu->addElement(open.get());
    const wa::HMENU native = handleOf(menu.get());
    const wa::HBITMAP shown = bitmapOf(native, 0);
    ASSERT_NE(shown, nullptr);
    wa::BITMAP info{};
    ASSERT_NE(wa::GetObjectW(shown, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 16);
    open->setText("Open & Close");
    EXPECT_EQ(itemText(native, 0), u"Open && Close");
    // The same handle is expected, so changing the text must neither drop the bitmap nor build a
    // new one.
    EXPECT_EQ(bitmapOf(native, 0), shown);
    open->setImage(nullptr);
    // Clearing the portable image leaves the bitmap already shown in place.
    EXPECT_EQ(bitmapOf(native, 0), shown);
    // A separator has no state of its own.
    P<gui::CMenuSeparator> separator = createObject<gui::CMenuSeparator>();
    menu->addElement(separator.get());
    separator->setEnabled(false);
    EXPECT_FALSE(isGrey(native, 1));
}

// Each top-level menu numbers its items from 1000, so Open is 1000 here while the other menu holds
// 1000 to 1002. The same number can therefore mean different items, and a menu must look only
// among its own.
TEST_F(Menus, ACommandReachesOnlyItsOwnMenusItem)
{
    ChoiceTarget open{"open"};
    ChoiceTarget other{"other"};
    P<gui::CPopupMenu> menu = createObject<gui::CPopupMenu>();
    menu->addElement(item("Open", &open).get());
    P<gui::CPopupMenu> another = createObject<gui::CPopupMenu>();
    for (int i = 0; i < 3; ++i) {
        another->addElement(item("Other", &other).get());
    }
    P<IBase> core = menu->getCoreElement();
    auto* native = checkedCast<gui::win32::IWin32CoreMenu>(core.get());
    native->dispatchCommand(1002); // an identifier of the other menu
    // One below the first identifier, so it belongs to no item.
    native->dispatchCommand(999);
    EXPECT_TRUE(g_chosen.empty());
    native->dispatchCommand(1000);
    EXPECT_EQ(g_chosen, (std::vector<std::string>{"open"}));
}

TEST_F(Menus, APopupDispatchesItsChoiceAndNothingWhenDismissed)
{
    ChoiceTarget open{"open"};
    ChoiceTarget save{"save"};
    P<gui::CPopupMenu> menu = createObject<gui::CPopupMenu>();
    menu->addElement(item("Open", &open).get());
    menu->addElement(item("Save", &save).get());
    const wa::HMENU native = handleOf(menu.get());
    // show() does not return until the popup closes, so the key press has to be waiting before the
    // call.
    whileWaiting({[] { wa::test::key(wa::VK_ESCAPE); }});
    menu->show(top.get(), {20, 20});
    EXPECT_TRUE(g_chosen.empty());

    whileWaiting({[&] {
        // #32768 is the window class Windows gives to popup menus. The window exists only while
        // the menu is open, which is why it is looked up inside the step.
        wa::HWND popup = wa::test::findWindow({u"#32768", std::nullopt, std::nullopt, 0});
        wa::test::click(itemCentre(popup, native, 1));
    }});
    menu->show(top.get(), {20, 20});
    EXPECT_EQ(g_chosen, (std::vector<std::string>{"save"}));

    // This window was never linked, and show() reports that with an exception instead of opening
    // the menu.
    P<CTestWindow> unlinked = createObject<CTestWindow>(nullptr, system.get());
    EXPECT_THROW(menu->show(unlinked.get(), {0, 0}), CCastError);
}

TEST_F(Menus, AWindowMenuChoiceReachesTheItemThroughTheWindow)
{
    ChoiceTarget open{"open"};
    P<gui::CWindowMenu> bar = createObject<gui::CWindowMenu>();
    P<gui::CSubMenu> file = createObject<gui::CSubMenu>("File");
    bar->addElement(file.get());
    file->addElement(item("Open", &open).get());
    top->setMenu(bar.get());
    wa::test::pump();
    const wa::HMENU native = handleOf(bar.get());
    EXPECT_EQ(wa::GetMenu(top->handle()), native);
    EXPECT_EQ(bar->getWindow().get(), static_cast<gui::IWindow*>(top.get()));

    const wa::HMENU popup = handleOf(file.get());
    // Runs once the click below has opened the File menu, since only then does the item have a
    // place on the screen to click.
    whileWaiting({[&] { wa::test::click(itemCentre(top->handle(), popup, 0)); }});
    wa::test::click(itemCentre(top->handle(), native, 0));
    wa::test::pump();
    EXPECT_EQ(g_chosen, (std::vector<std::string>{"open"}));

    // Closed without a choice: a later command of no control reaches nobody.
    g_chosen.clear();
    // The first Escape closes the dropped-down menu and the second leaves the menu bar, so two
    // steps are needed to end the loop.
    whileWaiting({[] { wa::test::key(wa::VK_ESCAPE); }, [] { wa::test::key(wa::VK_ESCAPE); }});
    wa::test::click(itemCentre(top->handle(), native, 0));
    wa::test::pump();
    // 1000 is the identifier of Open and an lParam of 0 names no control, so the message looks
    // just like a menu choice. It still must not reach the item, because no menu is open.
    wa::PostMessageW(top->handle(), wa::WM_COMMAND, 1000, 0);
    wa::test::pump();
    EXPECT_TRUE(g_chosen.empty());

    // A new core window gets the menu again.
    top->destroyCoreWindow();
    top->link();
    EXPECT_NE(wa::GetMenu(top->handle()), nullptr);
    // The handle is asked for again instead of compared with native, because Windows destroys a
    // menu together with the window it is attached to.
    EXPECT_EQ(wa::GetMenu(top->handle()), handleOf(bar.get()));
    EXPECT_EQ(itemText(handleOf(bar.get()), 0), u"File");
}

} // namespace
