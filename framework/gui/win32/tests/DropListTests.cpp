/*
 * Checks that a CDropList and its native combo box stay in step, by changing one side and asking
 * the other. SetUp fills the list with five items but does not attach it; each test calls link(),
 * which adds the list to the linked top window and fetches the control's handle. From then on the
 * tests send CB_ messages to read the control directly, while the Selections listener records the
 * indexes the list reports.
 */
#include "CTestWindow.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/CDropList.h"
#include "orvo/gui/win32/CCoreDropList.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/StringText.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvo;
using gui::CDropList;
using gui::CDropListItem;
using guitest::CTestWindow;
namespace wa = winapi;

class Selections : public CObject, public virtual gui::IDropListSelectionListener {
public:
    void selectionChanged(gui::IDropList*, std::int32_t index) override { indexes.push_back(index); }
    std::vector<std::int32_t> indexes;
};

class DropList : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = createObject<gui::win32::CWindowSystem>();
        // The factories have to be registered before anything is linked, since linking creates the
        // native windows.
        system->registerFactories();
        top = CTestWindow::createTopLevel(system.get(), {0, 0, 400, 300});
        top->link();
        for (const char16_t* text : {u"Zero", u"One", u"Two", u"Three", u"Four"}) {
            // Kept as well as inserted, so that tests can rename an item later on.
            items.push_back(createObject<CDropListItem>(text));
            list->insertItem(-1, items.back().get());
        }
        list->addSelectionListener(selections.get());
    }
    void TearDown() override
    {
        list->removeSelectionListener(selections.get());
        top->removeChild(list.get());
        top = nullptr;
        wa::test::pump();
    }
    void link(CRect bounds = {10, 10, 150, 24})
    {
        // Set before the list joins its parent, so that the control is created with these bounds.
        list->setBounds(bounds);
        top->addChild(list.get(), nullptr);
        // The native control exists only after addChild, because the parent is already linked by
        // then.
        combo = dynamicCast<gui::win32::IWin32CoreWindow>(list->coreList())->getHandle();
    }
    std::u16string textAt(int index)
    {
        // CB_GETLBTEXTLEN does not count the terminator, so "Zero" needs 4 + 1 units.
        std::vector<char16_t> text(
            static_cast<std::size_t>(wa::SendMessageW(combo, wa::CB_GETLBTEXTLEN, index, 0)) + 1);
        wa::SendMessageW(combo, wa::CB_GETLBTEXT, index, reinterpret_cast<wa::LPARAM>(text.data()));
        return text.data();
    }
    wa::LRESULT current() { return wa::SendMessageW(combo, wa::CB_GETCURSEL, 0, 0); }
    wa::LRESULT count() { return wa::SendMessageW(combo, wa::CB_GETCOUNT, 0, 0); }

    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
    P<CDropList> list = createObject<CDropList>();
    std::vector<P<CDropListItem>> items;
    P<Selections> selections = createObject<Selections>();
    wa::HWND combo = nullptr;
};

TEST_F(DropList, TheControlMirrorsTheItemsAndTheSelection)
{
    // Selected before the control exists; creating it has to carry the index over.
    list->setSelectedIndex(3);
    link();
    const auto style = static_cast<wa::DWORD>(wa::GetWindowLongW(combo, wa::GWL_STYLE));
    // The low 16 bits hold the styles of the control class. Equality also rules out CBS_SORT,
    // which would break the match between item and control indexes.
    EXPECT_EQ(style & 0xFFFFu, wa::CBS_DROPDOWNLIST);
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(list->getSelectedIndex(), 3);

    list->removeItem(0);
    // Removing "Zero" leaves "One" at 0, so the new item lands between "One" and "Two".
    list->insertItem(1, createObject<CDropListItem>(u"Inserted").get());
    EXPECT_EQ(textAt(0), u"One");
    EXPECT_EQ(textAt(1), u"Inserted");
    list->clearItems();
    EXPECT_EQ(count(), 0);
}

TEST_F(DropList, ChangingATextKeepsTheSelection)
{
    link();
    list->setSelectedIndex(2);
    // A combo box has no message for changing an entry's text, so the entry must be replaced, and
    // deleting the selected one drops the selection. Both a selected item and, below, the last one
    // are tried.
    items[2]->setText(u"Two, renamed");
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(textAt(2), u"Two, renamed");
    items[4]->setText(u"Four, renamed");
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(textAt(4), u"Four, renamed");
    EXPECT_EQ(count(), 5);
    P<CDropListItem> stranger = createObject<CDropListItem>(u"x");
    // An item that is not in the list is answered with -1.
    EXPECT_EQ(list->coreList()->itemChanged(stranger.get()), -1);
}

TEST_F(DropList, ARefusedNewTextDeletesNothing)
{
    link();
    list->setSelectedIndex(1);
    // With the insertion failing, the old entry can survive only if the new text goes in before
    // the old one is deleted. The reverse order would leave four entries.
    wa::test::failCall("COMBOBOX/CB_INSERTSTRING", wa::ERROR_NOT_ENOUGH_MEMORY);
    items[1]->setText(u"lost");
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(textAt(1), u"One");
    EXPECT_EQ(textAt(2), u"Two");
    EXPECT_EQ(current(), 1);
}

TEST_F(DropList, OneNotificationPerUserSelection)
{
    link();
    // Linking itself reports -1, as the next but one line of expectations in the following test
    // shows, so the record starts afresh here.
    selections->indexes.clear();
    wa::SetFocus(combo);
    wa::test::key(wa::VK_DOWN);
    wa::test::pump();
    // With nothing selected, the first key press selects entry 0, and the second moves on to 1;
    // each adds exactly one report.
    EXPECT_EQ(selections->indexes, (std::vector<std::int32_t>{0}));
    wa::test::key(wa::VK_DOWN);
    wa::test::pump();
    EXPECT_EQ(selections->indexes, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(list->getSelectedIndex(), 1);
}

TEST_F(DropList, ASelectionSetByTheProgramReportsTheAcceptedIndex)
{
    link();
    list->setSelectedIndex(2);
    list->setSelectedIndex(9);
    // The first -1 comes from linking, 2 is accepted, and 9 lies beyond the last index 4, so the
    // list reports -1 instead of the index asked for.
    EXPECT_EQ(selections->indexes, (std::vector<std::int32_t>{-1, 2, -1}));
    EXPECT_EQ(list->getSelectedIndex(), -1);
    EXPECT_EQ(current(), wa::CB_ERR);
}

TEST_F(DropList, TheWindowHoldsTwentyLinesMoreThanAsked)
{
    link({0, 0, 0, 0});
    auto* core = dynamicCast<gui::win32::CCoreDropList>(list->coreList());
    EXPECT_EQ(core->getSize(), (gui::CSize{0, 0}));
    EXPECT_EQ(core->getBounds(), CRect(0, 0, 0, 0));

    list->setSize({150, 24});
    const std::int32_t line = core->measureTextInWindowFont(u"").height;
    ASSERT_GT(line, 0);
    wa::RECT dropped{};
    wa::SendMessageW(combo, wa::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<wa::LPARAM>(&dropped));
    // The native window includes the space for the dropped list. With a line of 16 pixels it would
    // be 24 + 20 * 16 = 344 high, while getSize() still gives the 24 asked for.
    EXPECT_EQ(dropped.bottom - dropped.top, 24 + 20 * line);
    EXPECT_EQ(dropped.right - dropped.left, 150);
    EXPECT_EQ(core->getSize(), (gui::CSize{150, 24}));

    list->setBounds({20, 30, 120, 22});
    wa::SendMessageW(combo, wa::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<wa::LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 22 + 20 * line);
    EXPECT_EQ(core->getBounds(), CRect(20, 30, 120, 22));
    core->setPosition({60, 70});
    EXPECT_EQ(core->getBounds(), CRect(20, 30, 120, 22));
}

TEST_F(DropList, LayoutHints)
{
    // Emptied before linking, so that the first hints contain no text width.
    list->clearItems();
    link();
    gui::ICoreWindow* core = list->coreList();
    const std::int32_t line =
        dynamicCast<gui::win32::CCoreDropList>(core)->measureTextInWindowFont(u"").height;
    const std::int32_t edges = 2 * wa::GetSystemMetrics(wa::SM_CXEDGE);
    gui::LayoutHints empty = core->getDefaultLayoutHints(0);
    EXPECT_EQ(empty.width, wa::GetSystemMetrics(wa::SM_CXVSCROLL) + edges + 8);
    // The taller of a text line and the scroll bar's arrow sets the height, to which both edges
    // and 3 pixels are added.
    EXPECT_EQ(empty.height, std::max(line, wa::GetSystemMetrics(wa::SM_CYVSCROLL)) +
                                2 * wa::GetSystemMetrics(wa::SM_CYEDGE) + 3);
    list->insertItem(-1, createObject<CDropListItem>(u"A fairly long entry").get());
    EXPECT_GT(core->getDefaultLayoutHints(1).width, empty.width);
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
}

TEST_F(DropList, CreateRefusesAFailedWindow)
{
    link();
    // Armed only after link(), which creates a combo box of its own and would otherwise meet the
    // failure first.
    wa::test::failCall("CreateWindowExW", u"COMBOBOX", wa::ERROR_NOT_ENOUGH_MEMORY);
    try {
        gui::win32::CCoreDropList::create(list.get(), system.get());
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "Error creating window.");
    }
}

} // namespace
