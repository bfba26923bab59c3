/*
 * Clicks table views and a drop list through the X server and checks what the controls make of it.
 * The fixture installs the X11 backend, builds one top window with the three controls and keeps
 * their rows for the tests to query. A test turns an item index into a point, sends a click there
 * and then waits for the row state, the click log or the selected index to change. The waiting is
 * needed because the input travels through the display before a window gets it.
 */
#include "TableTestSupport.h"
#include "orvo/gui/CDropList.h"
#include "testsupport/XTestInput.h"
#include "winapi/x11/Backend.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace guitest;
using gui::CTableViewColumn;
namespace wa = winapi;
namespace rowstate = gui::rowstate;

class TablesX11 : public TopWindowTest {
protected:
    // A failed ASSERT leaves SetUp at that point; googletest then skips the test body but still
    // calls TearDown. The backend is installed before the base SetUp runs.
    void SetUp() override
    {
        ASSERT_TRUE(wa::x11::install());
        ASSERT_TRUE(testsupport::xtestAvailable());
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        topBounds = {120, 90, 720, 400};
        TopWindowTest::SetUp();
        top->setBackgroundColour(0xF0F0F0);

        icons = {makeColourIcon(0x2050D0), makeColourIcon(0x20A040), makeColourIcon(0xD06020)};
        table = createObject<gui::CTableView>();
        table->setShowImages(true);
        const char16_t* titles[] = {u"Name", u"Size", u"Kind"};
        for (int i = 0; i < 3; ++i) {
            P<CTableViewColumn> column = createObject<CTableViewColumn>(titles[i], i);
            column->setWidthMode(1);
            column->setWidthLimits(createObject<gui::CWidthLimits>(60, 200).get());
            table->insertColumn(-1, column.get());
        }
        const char16_t* kinds[] = {u"Picture", u"Music", u"Title"};
        // The size runs from 100 to 999: i = 0 gives 100 KB, and i = 25 gives 925 % 900 + 100 =
        // 125 KB. Kind and icon share the index i % 3, so they match in each row.
        for (int i = 0; i < 200; ++i) {
            String name = String(u"Item ") + std::to_string(i + 1).c_str();
            String size = String(std::to_string((i * 37) % 900 + 100).c_str()) + u" KB";
            rows.push_back(textRow({name, size, kinds[i % 3]}, icons[static_cast<std::size_t>(i % 3)].get()));
            table->insertRow(-1, rows.back().get());
        }
        // Row 1 starts out selected so that the first test can see a click on another row take the
        // selection away.
        rows[1]->setState(rowstate::kSelected | rowstate::kFocused, rowstate::kAll);
        table->addRowClickListener(clicks.get());
        // Bounds are left, top, width and height; the check table's {400, 10, 300, 200} would make
        // no sense as right and bottom edges.
        place(table.get(), {10, 10, 380, 380});

        checks = createObject<gui::CCheckTableView>();
        P<CTableViewColumn> option = createObject<CTableViewColumn>(u"Option");
        option->setWidthMode(1);
        checks->insertColumn(-1, option.get());
        for (const char16_t* text :
             {u"Fade in", u"Fade out", u"Pan and zoom", u"Titles", u"Music", u"Menus"}) {
            checkRows.push_back(textRow({text}));
            checks->insertRow(-1, checkRows.back().get());
        }
        checkRows[0]->setState(rowstate::kChecked, rowstate::kChecked);
        checkRows[3]->setState(rowstate::kChecked, rowstate::kChecked);
        place(checks.get(), {400, 10, 300, 200});

        drop = createObject<gui::CDropList>();
        for (const char16_t* text : {u"DVD", u"Blu-ray", u"Video file", u"Web", u"Phone", u"Tablet"}) {
            drop->insertItem(-1, createObject<gui::CDropListItem>(text).get());
        }
        drop->setSelectedIndex(0);
        place(drop.get(), {400, 230, 200, 24});
        ASSERT_TRUE(waitFor([&] { return wa::IsWindowVisible(top->handle()) != 0; }));
    }
    // The base goes first, while the backend is still installed. The display is tested for null
    // because SetUp may have stopped before opening it.
    void TearDown() override
    {
        TopWindowTest::TearDown();
        if (display) {
            XCloseDisplay(display);
        }
        wa::x11::uninstall();
    }
    void place(gui::CWindow* window, CRect bounds) { add(P<gui::CWindow>(window), bounds); }
    bool waitFor(const std::function<bool()>& done) { return runUntil(system.get(), done); }
    // Lets the windows paint and the display show them.
    void settle()
    {
        wa::test::pump();
        int rounds = 0;
        // The condition counts its own calls and holds at the sixth, so this waits for a number of
        // rounds and not for an event.
        waitFor([&] { return ++rounds > 5; });
    }

    Display* display = nullptr;
    std::vector<P<gui::win32::CIcon>> icons;
    P<gui::CTableView> table;
    std::vector<P<gui::CTableViewRow>> rows;
    P<gui::CCheckTableView> checks;
    std::vector<P<gui::CTableViewRow>> checkRows;
    P<gui::CDropList> drop;
    std::vector<std::string> log;
    // Takes the address of log, which is declared above it and so is built earlier and destroyed
    // later.
    P<CRowClicks> clicks = createObject<CRowClicks>(&log, "clicked");
};

TEST_F(TablesX11, TableViewsClickedOnTheDisplay)
{
    settle();
    std::filesystem::create_directories(VELMORA_SCREENSHOTS);
    EXPECT_TRUE(wa::test::snapshotWindow(top->handle(), VELMORA_SCREENSHOTS "/table_views.png"));

    wa::HWND list = handleOf(table.get());
    // Item indexes count from 0, so this is rows[3], whose text is "Item 4".
    wa::POINT third = itemPoint(list, 3, 20);
    testsupport::clickAt(third.x, third.y);
    EXPECT_TRUE(waitFor([&] { return rows[3]->getState(rowstate::kSelected) != 0; }));
    EXPECT_EQ(rows[1]->getState(rowstate::kSelected), 0u);

    wa::POINT sixth = itemPoint(list, 6, 20);
    testsupport::doubleClickAt(sixth.x, sixth.y);
    // Comparing the whole log also shows that the earlier single click on row 3 logged nothing.
    EXPECT_TRUE(waitFor([&] { return log == std::vector<std::string>{"clicked 6"}; }));

    wa::HWND checkList = handleOf(checks.get());
    wa::POINT second = itemPoint(checkList, 2, 10);
    testsupport::clickAt(second.x, second.y);
    EXPECT_TRUE(waitFor([&] { return checkRows[2]->getState(rowstate::kChecked) != 0; }));
    // Checks are independent of each other: ticking row 2 leaves row 0 ticked.
    EXPECT_NE(checkRows[0]->getState(rowstate::kChecked), 0u);
    table->removeRowClickListener(clicks.get());
}

TEST_F(TablesX11, ADropListOpenedAndChosenFrom)
{
    wa::HWND combo = handleOf(drop.get());
    wa::RECT field{};
    wa::GetWindowRect(combo, &field);
    testsupport::clickAt((field.left + field.right) / 2, (field.top + field.bottom) / 2);
    // The rest needs the open list, hence ASSERT.
    ASSERT_TRUE(waitFor([&] { return wa::SendMessageW(combo, wa::CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    settle();
    std::filesystem::create_directories(VELMORA_SCREENSHOTS);
    // The root window is grabbed because the open list is a window of its own.
    EXPECT_FALSE(testsupport::grabXWindow(DefaultRootWindow(display), "drop_list_open.png").empty());

    wa::HWND popup = wa::test::findWindow({u"ComboLBox", std::nullopt, std::nullopt, 0});
    ASSERT_NE(popup, nullptr);
    const auto itemHeight = static_cast<int>(wa::SendMessageW(combo, wa::CB_GETITEMHEIGHT, 0, 0));
    // Aims at the middle of the item with index 2: with a height of 16, y is 2 * 16 + 8 = 40,
    // between its edges at 32 and 48.
    wa::POINT third = wa::test::clientPoint(popup, 20, 2 * itemHeight + itemHeight / 2);
    testsupport::clickAt(third.x, third.y);
    EXPECT_TRUE(waitFor([&] { return drop->getSelectedIndex() == 2; }));
    // The portable object and the native combo box must agree on the index.
    EXPECT_EQ(wa::SendMessageW(combo, wa::CB_GETCURSEL, 0, 0), 2);
}

} // namespace
