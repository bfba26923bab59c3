/*
 * Checks that a portable tab view and the native tab control behind it stay in step in both
 * directions. A test fills a view with tabs first and then places it in the test window with add,
 * and that is when the control is built and receives its items. Messages caught by a spy and the
 * control's own answers are then compared with what the view reports. A spy on the window class
 * has to exist before add to see construction; a spy on the handle comes after it and sees later
 * traffic alone. Selections that reach the portable view are logged by an override of selectTab.
 */
#include "ValueControlsFixture.h"
#include "orvo/gui/CTabView.h"
#include "orvo/gui/win32/CCoreTabView.h"

#include <string>
#include <vector>

namespace {

using namespace valuetest;

// Records the selections the core window reports.
class RecordingTabView : public gui::CTabView {
public:
    // Pairs stand in order of arrival. The tab pointers hold no reference, so they are good for
    // comparing while the view still has its tabs.
    std::vector<std::pair<gui::ITab*, std::int32_t>> selections;
    void selectTab(gui::ITab* tab, std::int32_t index) override
    {
        // The base class still does the selecting, so a recorded view behaves like a plain one.
        selections.emplace_back(tab, index);
        gui::CTabView::selectTab(tab, index);
    }
};

class TabView : public ValueControls {
protected:
    // Any negative value skips selectIndex and leaves the view without a selection; 0 to 2 picks a
    // tab. No native control is needed yet.
    P<RecordingTabView> threeTabs(std::int32_t selected)
    {
        P<RecordingTabView> view = createObject<RecordingTabView>();
        for (const char16_t* text : {u"One", u"Two", u"Three"}) {
            P<CTestWindow> page = createObject<CTestWindow>();
            view->addTab(String(text), page.get());
        }
        if (selected >= 0) {
            view->selectIndex(selected);
        }
        // Drops whatever the initial selection may have recorded, so that a test sees only the
        // selections made after this helper.
        view->selections.clear();
        return view;
    }

    // Reads the label back from the control rather than from the portable tab. The buffer starts
    // zeroed, so a read that fills nothing gives an empty text. It has room for 63 characters and
    // the terminator.
    std::u16string itemText(wa::HWND handle, std::int32_t index)
    {
        char16_t buffer[64] = {};
        wa::TCITEMW item{};
        item.mask = wa::TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 64;
        wa::SendMessageW(handle, wa::TCM_GETITEMW, static_cast<wa::WPARAM>(index),
                         reinterpret_cast<wa::LPARAM>(&item));
        return buffer;
    }
};

TEST_F(TabView, ConstructionInsertsEveryTabAndSelectsNone)
{
    // The control has no handle yet, so the spy watches the window class instead.
    auto spy = wa::test::MessageSpy::ofClass(wa::WC_TABCONTROLW);
    P<RecordingTabView> view = add(threeTabs(-1), {10, 10, 300, 200});
    wa::HWND handle = handleOf(view.get());
    // The low word holds the styles particular to the control class; the mask drops general window
    // styles such as WS_CHILD.
    EXPECT_EQ(wa::GetWindowLongW(handle, wa::GWL_STYLE) & 0xFFFF, 0);
    auto sent = spy.records();
    std::vector<std::pair<wa::UINT, long long>> tabMessages;
    for (const auto& record : sent) {
        if (record.message == wa::TCM_INSERTITEMW || record.message == wa::TCM_SETCURSEL) {
            // wParam is unsigned. The cast to a signed type turns "no selection" back into -1, so
            // it can be compared with the expected list.
            tabMessages.emplace_back(record.message, static_cast<wa::INT_PTR>(record.wParam));
        }
    }
    // An insertion is followed at once by a selection of -1, so the control shows no selected tab
    // after any of the three steps.
    const std::vector<std::pair<wa::UINT, long long>> expected = {
        {wa::TCM_INSERTITEMW, 0}, {wa::TCM_SETCURSEL, -1},  {wa::TCM_INSERTITEMW, 1},
        {wa::TCM_SETCURSEL, -1},  {wa::TCM_INSERTITEMW, 2}, {wa::TCM_SETCURSEL, -1}};
    EXPECT_EQ(tabMessages, expected);
    EXPECT_EQ(coreOf<gw::CCoreTabView>(view.get())->getTabCount(), 3);
    EXPECT_EQ(itemText(handle, 1), u"Two");
    EXPECT_EQ(wa::SendMessageW(handle, wa::TCM_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(coreOf<gw::CCoreTabView>(view.get())->usesNarrowMessages());
}

TEST_F(TabView, ASelectionMadeBeforeIsToldAfterTheInsertions)
{
    auto spy = wa::test::MessageSpy::ofClass(wa::WC_TABCONTROLW);
    P<RecordingTabView> view = add(threeTabs(1), {10, 10, 300, 200});
    EXPECT_EQ(spy.recordsOf(wa::TCM_INSERTITEMW).size(), 3u);
    // Construction sends no selection; the portable view then tells its own.
    auto selections = spy.recordsOf(wa::TCM_SETCURSEL);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].wParam, 1u);
    // The order matters: tab 1 exists in the control only after the second insertion, so a
    // selection sent earlier would name a missing item.
    EXPECT_EQ(spy.messages({wa::TCM_INSERTITEMW, wa::TCM_SETCURSEL}).back(), wa::TCM_SETCURSEL);
    // Passing the selection down to the new control must not come back as a call of selectTab.
    EXPECT_TRUE(view->selections.empty());
}

TEST_F(TabView, ClearingDeletesAsManyAsWereInserted)
{
    P<RecordingTabView> view = add(threeTabs(0), {10, 10, 300, 200});
    auto spy = wa::test::MessageSpy(handleOf(view.get()));
    view->clearTabs();
    auto deletions = spy.recordsOf(wa::TCM_DELETEITEM);
    ASSERT_EQ(deletions.size(), 3u);
    for (const auto& deletion : deletions) {
        // Deleting at index 0 moves the remaining tabs down by one, so three deletions at 0 empty
        // the control without an index running past its end.
        EXPECT_EQ(deletion.wParam, 0u);
    }
    EXPECT_EQ(wa::SendMessageW(handleOf(view.get()), wa::TCM_GETITEMCOUNT, 0, 0), 0);
    spy.clear();
    // With no tabs left, clearing again must not send even one deletion.
    view->clearTabs();
    EXPECT_TRUE(spy.recordsOf(wa::TCM_DELETEITEM).empty());
}

TEST_F(TabView, RemovingAndRenamingFollowThePortableList)
{
    P<RecordingTabView> view = add(threeTabs(2), {10, 10, 300, 200});
    wa::HWND handle = handleOf(view.get());
    // The selected tab was at 2. Taking out the one in front of it moves it to 1, so the same tab
    // stays selected under a new index.
    EXPECT_TRUE(view->removeTabAt(0));
    EXPECT_EQ(view->getSelectedIndex(), 1);
    EXPECT_EQ(coreOf<gw::CCoreTabView>(view.get())->getTabCount(), 2);
    EXPECT_EQ(itemText(handle, 0), u"Two");
    view->setTabText(1, String(u"Drei"));
    EXPECT_EQ(itemText(handle, 1), u"Drei");
    // Two tabs are left, so 5 is out of range and the call reports false.
    EXPECT_FALSE(view->removeTabAt(5));

    // A tab the view does not know goes out at -1, which the control refuses.
    P<gui::CTab> stranger = createObject<gui::CTab>(String(u"Stranger"), nullptr);
    auto spy = wa::test::MessageSpy(handle);
    coreOf<gw::CCoreTabView>(view.get())->onTabChanged(stranger.get());
    auto sets = spy.recordsOf(wa::TCM_SETITEMW);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(static_cast<wa::INT_PTR>(sets[0].wParam), -1);
    EXPECT_EQ(itemText(handle, 0), u"Two");
    EXPECT_EQ(itemText(handle, 1), u"Drei");
}

TEST_F(TabView, AClickSelectsThroughThePortableView)
{
    P<RecordingTabView> view = add(threeTabs(-1), {10, 10, 300, 200});
    wa::HWND handle = handleOf(view.get());
    wa::RECT item{};
    // The control answers in client coordinates, which is why the middle of the rectangle goes
    // through clientPoint before the click.
    ASSERT_TRUE(wa::SendMessageW(handle, wa::TCM_GETITEMRECT, 1, reinterpret_cast<wa::LPARAM>(&item)));
    wa::test::click(
        wa::test::clientPoint(handle, (item.left + item.right) / 2, (item.top + item.bottom) / 2));
    wa::test::pump();
    ASSERT_EQ(view->selections.size(), 1u);
    EXPECT_EQ(view->selections[0].first, view->getTabAt(1).get());
    EXPECT_EQ(view->selections[0].second, 1);
    EXPECT_EQ(view->getSelectedIndex(), 1);
    // The selection also switches the pages: the one of tab 1 is shown while that of tab 0 stays
    // hidden.
    EXPECT_TRUE(view->getTabAt(1)->getPage()->isVisible());
    EXPECT_FALSE(view->getTabAt(0)->getPage()->isVisible());

    // Selecting through the core window tells nobody.
    view->selections.clear();
    auto spy = wa::test::MessageSpy(handle);
    // This is the direction from view to control. TCM_SETCURSEL raises no selection-change
    // notification, so nothing returns to selectTab.
    coreOf<gw::CCoreTabView>(view.get())->onTabSelected(view->getTabAt(2).get(), 2);
    auto selections = spy.recordsOf(wa::TCM_SETCURSEL);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].wParam, 2u);
    EXPECT_EQ(wa::SendMessageW(handle, wa::TCM_GETCURSEL, 0, 0), 2);
    // Pumping first gives a late notification the chance to arrive; without it the empty list
    // would prove less.
    wa::test::pump();
    EXPECT_TRUE(view->selections.empty());
}

TEST_F(TabView, BoundsGiveThePageGroupTheDisplayArea)
{
    P<RecordingTabView> view = add(threeTabs(0), {10, 10, 100, 100});
    // The view starts at another size, so the page group has to follow a change of bounds and not
    // just the bounds it was built with.
    view->setBounds({10, 10, 300, 200});
    wa::RECT display{0, 0, 300, 200};
    // With FALSE the control turns a window rectangle into its display area. Starting at 0, 0
    // makes the result relative to the tab control.
    wa::SendMessageW(handleOf(view.get()), wa::TCM_ADJUSTRECT, wa::FALSE,
                     reinterpret_cast<wa::LPARAM>(&display));
    const CRect expected{display.left, display.top, display.right - display.left,
                         display.bottom - display.top};
    EXPECT_EQ(view->getPageGroup()->getBounds(), expected);
    // Guards the comparison above: a rectangle the control had left unchanged would have its top
    // at 0, with no room for the tab strip.
    EXPECT_GT(expected.y, 0);
    EXPECT_EQ(view->getTabAt(0)->getPage()->getBounds(), expected);

    auto* core = coreOf<gw::CCoreTabView>(view.get());
    // The two conversions must undo each other exactly, for a small size as well as for the
    // current one.
    for (gui::CSize size : {gui::CSize{300, 200}, gui::CSize{120, 80}}) {
        EXPECT_EQ(core->clientToWindowSize(core->windowToClientSize(size)), size);
    }
    EXPECT_EQ(core->windowToClientSize({300, 200}), (gui::CSize{expected.width, expected.height}));
}

TEST_F(TabView, NarrowModeSendsLatin1Texts)
{
    // The failed call makes the core window choose narrow messages. It has to be set up before
    // add, since the choice is already in force for the insertions.
    wa::test::failCall("CreatePropertySheetPageW", wa::ERROR_NOT_ENOUGH_MEMORY);
    auto spy = wa::test::MessageSpy::ofClass(wa::WC_TABCONTROLW);
    P<RecordingTabView> view = createObject<RecordingTabView>();
    view->addTab(String(u"M\u00fcller"), nullptr);
    // U+03A9 has no place in Latin-1 and arrives as a question mark, while U+00FC fits in the
    // single byte 0xFC.
    view->addTab(String(u"\u03a9"), nullptr);
    add(view, {10, 10, 300, 200});
    wa::HWND handle = handleOf(view.get());
    EXPECT_TRUE(coreOf<gw::CCoreTabView>(view.get())->usesNarrowMessages());
    EXPECT_EQ(spy.recordsOf(wa::TCM_INSERTITEMA).size(), 2u);
    EXPECT_TRUE(spy.recordsOf(wa::TCM_INSERTITEMW).empty());
    char buffer[32] = {};
    wa::TCITEMA item{};
    item.mask = wa::TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 32;
    wa::SendMessageW(handle, wa::TCM_GETITEMA, 0, reinterpret_cast<wa::LPARAM>(&item));
    EXPECT_EQ(std::string(buffer), "M\xfcller");
    wa::SendMessageW(handle, wa::TCM_GETITEMA, 1, reinterpret_cast<wa::LPARAM>(&item));
    EXPECT_EQ(std::string(buffer), "?");
    spy.clear();
    view->setTabText(0, String(u"Sch\u00f6n"));
    EXPECT_EQ(spy.recordsOf(wa::TCM_SETITEMA).size(), 1u);
    // Asking with the wide message still works: the control converts the narrow text it was given.
    EXPECT_EQ(itemText(handle, 0), u"Sch\u00f6n");
}

TEST_F(TabView, TheHooksSendNothing)
{
    P<RecordingTabView> view = add(threeTabs(0), {10, 10, 300, 200});
    auto* core = coreOf<gw::CCoreTabView>(view.get());
    auto spy = wa::test::MessageSpy(handleOf(view.get()));
    P<gui::ITab> tab = view->getTabAt(0);
    // The hooks are called directly, with no change to the tabs behind them. They must send no
    // message and leave the count at three, even the ones for removing and clearing.
    core->onTabInserting(0, tab.get());
    core->onTabRemoving(tab.get(), 0);
    core->onTabsClearing();
    core->reservedTabHook(1);
    EXPECT_TRUE(spy.records().empty());
    EXPECT_EQ(core->getTabCount(), 3);
}

} // namespace
