// The table editor frame: its menus, tools and buttons, the width rule, the
// row and column commands with their refusals, the enabling and the Undo
// texts, the format toggles, the column list, help, and real runs ended by
// keys through XTest.

#include "DialogTestSupport.h"
#include "TableTestSupport.h"

#include "graphics/SkinManager.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/EditTableDialog.h"
#include "graphics/components/TableCtrl.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/menu.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/toolbar.h>

#include <functional>
#include <memory>

namespace {

using namespace dialogtests;
using namespace tabletests;
using Dialog = CEditTableDialog;

// Looks at the style at position 0 only, so a cell with mixed weights counts by its first
// character. The cell must have a text buffer, since the pointer is used unchecked.
bool isBold(const Cell* cell)
{
    wxRichTextAttr style;
    return cell->getRichTextBuffer()->GetStyle(0, style) && style.GetFontWeight() == wxFONTWEIGHT_BOLD;
}

struct TableEditor : testing::Test {
    void SetUp() override
    {
        loadResources();
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        table = makeTable(4, 5);
    }
    // Lets go of the guard on the previous dialog before building the next one, so a test may call
    // this several times. Help handler and units are fixed at construction, so a test that wants
    // others than the defaults calls this before run().
    Dialog* make(IHelpHandler* help = nullptr, bool pixels = false)
    {
        end.reset();
        dialog = new Dialog(help, pixels, parent.frame);
        end = std::make_unique<CDestroyOnExit>(dialog);
        return dialog;
    }
    // Runs the editor on the table with the script as its modal run.
    bool run(const std::function<int()>& script)
    {
        // An existing dialog is used again, with whatever state its last run left. A test that
        // wants a fresh one for a second run calls make() first.
        if (!dialog) {
            make();
        }
        // The script takes the place of the modal loop, and its return value is the modal result:
        // kConfirmed makes showModalFor() return true, wxID_CANCEL false. The control is fetched
        // only here, so scripts may use it while code before the first run may not.
        runner.modal = [this, script](wxTopLevelWindow*) {
            control = dialog->getTableCtrl();
            return script();
        };
        return dialog->showModalFor(table.get());
    }
    // The event goes straight to the dialog and is handled before this returns, so results can be
    // checked on the next line. A disabled menu item or button does not stop it. Menu entries and
    // push buttons share ids, and the type tells which of them is imitated.
    void command(int id, wxEventType type = wxEVT_MENU)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(dialog);
        dialog->ProcessWindowEvent(event);
    }
    void toggleColumn(int index, bool on)
    {
        // Check() changes the box without sending an event, so the event a click would cause
        // follows by hand. The box must change first, as it does for a real click, so that the
        // handler finds the new state.
        dialog->getColumnList()->Check(unsigned(index), on);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, Dialog::ID_COLUMN_LIST);
        event.SetInt(index);
        event.SetEventObject(dialog->getColumnList());
        dialog->getColumnList()->GetEventHandler()->ProcessEvent(event);
    }
    wxMenuItem* item(int id) { return dialog->GetMenuBar()->FindItem(id); }
    wxWindow* button(int id) { return dialog->FindWindow(id); }
    // Enabling, check marks and the Undo texts are set by update events that normally arrive in
    // idle time. Scripts have no idle time, so they call this after a change and before they look;
    // the recursion reaches the buttons inside panels.
    void updateUi() { dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE); }

    Parent parent;
    ScriptRunner runner;
    orvo::P<CGraphicTable> table;
    Dialog* dialog = nullptr;
    CTableCtrl* control = nullptr;
    // Declared last and therefore destroyed first, while the parent frame and the script runner
    // still exist.
    std::unique_ptr<CDestroyOnExit> end;
};

TEST_F(TableEditor, MenusToolsAndControlsAsTheTablesSay)
{
    run([&]() -> int {
        EXPECT_EQ(dialog->GetTitle(), "Table Editor");
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
        EXPECT_EQ(dialog->GetSize().GetHeight(), 500);
        wxMenuBar* bar = dialog->GetMenuBar();
        EXPECT_EQ(bar->GetMenuCount(), 3u);
        EXPECT_EQ(bar->GetMenuLabel(0), "&Edit");
        EXPECT_EQ(bar->GetMenuLabel(1), "F&ormat");
        EXPECT_EQ(bar->GetMenuLabel(2), "&Table");
        struct Key {
            int id;
            int flags;
            int code;
        };
        for (const Key& k :
             {Key{Dialog::ID_UNDO, wxACCEL_CTRL, 'Z'}, Key{Dialog::ID_SELECT_ALL, wxACCEL_CTRL, 'A'},
              Key{Dialog::ID_BOLD, wxACCEL_CTRL, 'B'}, Key{Dialog::ID_ADD_ROW, 0, WXK_INSERT},
              Key{Dialog::ID_DELETE_ROWS, 0, WXK_DELETE},
              Key{Dialog::ID_DELETE_COLUMNS, wxACCEL_CTRL | wxACCEL_SHIFT, WXK_DELETE}}) {
            // GetAccel() hands over a new object that the caller must delete, or null when the
            // label carries no key. A missing key is reported and skipped, so the remaining
            // entries are still checked.
            std::unique_ptr<wxAcceleratorEntry> accel(item(k.id)->GetAccel());
            if (!accel) {
                ADD_FAILURE() << "no accelerator on " << k.id;
                continue;
            }
            EXPECT_EQ(accel->GetFlags(), k.flags) << k.id;
            EXPECT_EQ(accel->GetKeyCode(), k.code) << k.id;
        }
        EXPECT_FALSE(item(Dialog::ID_ALIGN_LEFT)->GetAccel());
        EXPECT_TRUE(item(Dialog::ID_BOLD)->IsCheckable());
        EXPECT_TRUE(item(Dialog::ID_ALIGN_CENTER)->IsCheckable());
        EXPECT_FALSE(item(Dialog::ID_FONT)->IsCheckable());
        EXPECT_EQ(item(Dialog::ID_DELETE_COLUMNS)->GetItemLabelText(), "Delete Column(s)");
        EXPECT_EQ(item(Dialog::ID_MOVE_ROW_DOWN)->GetItemLabelText(), "Move Row down");

        wxToolBar* tools = dialog->GetToolBar();
        EXPECT_TRUE(tools->FindById(Dialog::ID_BOLD)->CanBeToggled());
        EXPECT_FALSE(tools->FindById(Dialog::ID_INSERT_COLUMN)->CanBeToggled());
        EXPECT_EQ(tools->GetToolShortHelp(Dialog::ID_CLEAR_CELLS), "Clear cells");
        EXPECT_EQ(tools->FindById(Dialog::ID_COLOUR)->GetControl(), dialog->getColourCombo());
        EXPECT_EQ(dialog->getColourCombo()->GetSize().GetWidth(), 50);

        EXPECT_EQ(control->GetId(), Dialog::ID_TABLE);
        EXPECT_EQ(button(Dialog::ID_ADD_ROW)->GetLabel(), "New Row");
        EXPECT_EQ(button(Dialog::ID_DELETE_ROWS)->GetLabel(), "Remove");
        EXPECT_EQ(button(Dialog::ID_MOVE_ROW_UP)->GetLabel(), "Move Up");
        EXPECT_EQ(button(Dialog::ID_OK)->GetLabel(), "&Ok");
        EXPECT_EQ(button(Dialog::ID_CANCEL)->GetLabel(), "&Cancel");
        EXPECT_FALSE(button(Dialog::ID_HELP)) << "no help handler, no Help";
        EXPECT_EQ(dialog->getColumnList()->GetCount(), 4u);
        EXPECT_TRUE(dialog->getColumnList()->IsChecked(3));
        // No help handler: F1's command does nothing.
        command(Dialog::ID_HELP);
        return int(wxID_CANCEL);
    });
    // Still valid after the run, because the dialog lives until its guard goes. run() built it
    // without the pixel flag, so its unit is the millimetre and both scales must agree.
    EXPECT_EQ(dialog->getPixelsPerUnit().x, control->getPixelsPerMillimetre().x);
}

TEST_F(TableEditor, TheFrameWidthFollowsTheTableWithin600And1024)
{
    // Pixel units: the table's width is its width in pixels.
    int narrowControl = 0;
    // One column of 10 pixels is far narrower than any frame, so this run shows the lower limit of
    // 600 and measures how wide the control is at that size.
    table = makeTable(1, 3, 10);
    make(nullptr, true);
    run([&]() -> int {
        EXPECT_EQ(dialog->GetSize(), wxSize(600, 500));
        narrowControl = control->GetSize().GetWidth();
        return int(wxID_CANCEL);
    });
    // Had the script not run, the width would still be 0 and the cases below would be computed
    // from nothing.
    ASSERT_GT(narrowControl, 0);
    struct Case {
        int tableWidth;
        int frameWidth;
    };
    // A table 20 pixels wider than the control had at 600 asks for a frame of 700, more than the
    // bare difference. One 500 wider would need at least 1100, which is cut to the upper limit of
    // 1024.
    for (const Case& c : {Case{narrowControl + 20, 700}, Case{narrowControl + 500, 1024}}) {
        // Two columns share the width, so each gets half and their sum is the width of the case.
        table = makeTable(2, 3, c.tableWidth / 2.0);
        make(nullptr, true);
        run([&]() -> int {
            EXPECT_EQ(dialog->GetSize(), wxSize(c.frameWidth, 500)) << c.tableWidth;
            return int(wxID_CANCEL);
        });
    }
}

TEST_F(TableEditor, RowAndColumnCommandsWithTheirRefusals)
{
    run([&]() -> int {
        // Cells are addressed column first, so this is column 1 of row 2. With that row gone, the
        // old row 3 moves up and its text "0,3" is found in row 2.
        control->setCurrentCell(1, 2);
        command(Dialog::ID_DELETE_ROWS);
        EXPECT_EQ(control->getRowCount(), 4) << "no marks: the current row";
        EXPECT_EQ(cellText(control->getCell(0, 2).get()), "0,3");
        control->undo();
        // The undo brought back five rows. The marks lie in columns 0 to 1 and rows 2 to 4, so the
        // enclosing rectangle starts at (0, 2) and measures 2 by 3. Deleting its three rows leaves
        // two.
        control->getCell(0, 2)->setSelected(true);
        control->getCell(1, 3)->setSelected(true);
        control->getCell(0, 4)->setSelected(true);
        EXPECT_EQ(dialog->getSelectionRect(), wxRect(0, 2, 2, 3));
        command(Dialog::ID_DELETE_ROWS, wxEVT_BUTTON);
        EXPECT_EQ(control->getRowCount(), 2);

        // With everything marked, either command would leave an empty table. Both are refused with
        // a message, in the order of the commands, and the counts stay at 2 rows and 4 columns.
        control->setAllCellsSelected(true);
        command(Dialog::ID_DELETE_ROWS);
        command(Dialog::ID_DELETE_COLUMNS);
        EXPECT_EQ(control->getRowCount(), 2);
        EXPECT_EQ(control->getColumnCount(), 4);
        EXPECT_EQ(runner.messages, (std::vector<wxString>{"You need to have at least one row.",
                                                          "You need to have minimum 1 column."}));

        control->setAllCellsSelected(false);
        // The marks are in columns 2 and 0 only, yet the rectangle around them spans three
        // columns. Column 1 is deleted along with them although none of its cells is marked: 4 - 3
        // = 1.
        control->getCell(2, 0)->setSelected(true);
        control->getCell(0, 1)->setSelected(true);
        EXPECT_EQ(dialog->getSelectionRect(), wxRect(0, 0, 3, 2));
        command(Dialog::ID_DELETE_COLUMNS);
        EXPECT_EQ(control->getColumnCount(), 1);
        EXPECT_EQ(dialog->getColumnList()->GetCount(), 1u);

        control->setAllCellsSelected(false);
        control->setCurrentCell(0, 0);
        command(Dialog::ID_INSERT_COLUMN);
        EXPECT_EQ(control->getColumnCount(), 2);
        EXPECT_EQ(dialog->getColumnList()->GetCount(), 2u);
        EXPECT_TRUE(dialog->getColumnList()->IsChecked(0) && dialog->getColumnList()->IsChecked(1));
        // The new row goes to the end and becomes the current one, at index 2. The insert that
        // follows works at the current row and so pushes it down to index 3.
        command(Dialog::ID_ADD_ROW, wxEVT_BUTTON);
        EXPECT_EQ(control->getRowCount(), 3);
        EXPECT_EQ(control->getCurrentCell(), CDoublePoint(0, 2));
        command(Dialog::ID_INSERT_ROW);
        EXPECT_EQ(control->getRowCount(), 4);
        EXPECT_EQ(cellText(control->getCell(1, 3).get()), "") << "the added row went down";
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(table->getRowCount(), 5) << "Cancel leaves the caller's table";
    EXPECT_EQ(table->getColumnCount(), 4);
}

TEST_F(TableEditor, MoveRowIsOneStepAndTheEnablingFollowsTheRow)
{
    // Six rows, so row 5 is the last one, where moving down must be disabled.
    table = makeTable(4, 6);
    run([&]() -> int {
        control->setCurrentCell(2, 0);
        updateUi();
        EXPECT_FALSE(item(Dialog::ID_MOVE_ROW_UP)->IsEnabled());
        EXPECT_FALSE(button(Dialog::ID_MOVE_ROW_UP)->IsEnabled());
        EXPECT_TRUE(item(Dialog::ID_MOVE_ROW_DOWN)->IsEnabled());
        control->setCurrentCell(2, 5);
        updateUi();
        EXPECT_TRUE(button(Dialog::ID_MOVE_ROW_UP)->IsEnabled());
        EXPECT_FALSE(item(Dialog::ID_MOVE_ROW_DOWN)->IsEnabled());
        EXPECT_FALSE(button(Dialog::ID_MOVE_ROW_DOWN)->IsEnabled());

        // Row 3 changes places with row 2, and the current cell travels with the moved row. The
        // exchange is a single undo step, so one Undo is enough to restore both rows.
        control->setCurrentCell(2, 3);
        command(Dialog::ID_MOVE_ROW_UP, wxEVT_BUTTON);
        EXPECT_EQ(cellText(control->getCell(0, 2).get()), "0,3");
        EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 2));
        EXPECT_EQ(control->getUndoOperation()->getName(), "Exchange rows");
        command(Dialog::ID_UNDO);
        EXPECT_EQ(cellText(control->getCell(0, 2).get()), "0,2");
        // Undo restores the texts but not the current cell, which stays in row 2. The move down
        // below therefore takes row 2 to row 3, with its text "0,2".
        EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 2));
        command(Dialog::ID_MOVE_ROW_DOWN);
        EXPECT_EQ(cellText(control->getCell(0, 3).get()), "0,2");
        EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 3));
        command(Dialog::ID_SELECT_ALL);
        EXPECT_TRUE(control->isCellSelected(0, 0) && control->isCellSelected(3, 5));
        EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 3));
        return int(Dialog::kConfirmed);
    });
    EXPECT_EQ(cellText(table->getCell(0, 3).get()), "0,2") << "OK copies the edit over";
}

TEST_F(TableEditor, UndoTextsNameTheStep)
{
    run([&]() -> int {
        updateUi();
        EXPECT_EQ(item(Dialog::ID_UNDO)->GetItemLabel(), "Undo\tCtrl+Z");
        EXPECT_FALSE(item(Dialog::ID_UNDO)->IsEnabled());
        command(Dialog::ID_INSERT_ROW);
        updateUi();
        // The step's name goes between the command and the tab, so the key after the tab stays in
        // force whatever the text says.
        EXPECT_EQ(item(Dialog::ID_UNDO)->GetItemLabel(), "Undo: Insert rows\tCtrl+Z");
        EXPECT_TRUE(item(Dialog::ID_UNDO)->IsEnabled());
        EXPECT_EQ(item(Dialog::ID_REDO)->GetItemLabel(), "Redo\tCtrl+Y");
        command(Dialog::ID_UNDO);
        updateUi();
        EXPECT_EQ(item(Dialog::ID_REDO)->GetItemLabel(), "Redo: Insert rows\tCtrl+Y");
        return int(wxID_CANCEL);
    });
}

TEST_F(TableEditor, FormatTogglesFollowTheFirstCellWithText)
{
    run([&]() -> int {
        // These plain pointers are used again after the commands and the undo below, so the test
        // relies on format steps changing the cells in place and not replacing them.
        Cell* first = control->getCell(1, 0).get();
        Cell* second = control->getCell(2, 0).get();
        // Cell (0, 0) is marked but empty, which makes (1, 0) the first marked cell with text and
        // the one that decides the check marks.
        control->getCell(0, 0)->clearContent();
        for (int c = 0; c < 3; ++c) {
            control->getCell(c, 0)->setSelected(true);
        }
        updateUi();
        EXPECT_FALSE(item(Dialog::ID_BOLD)->IsChecked());
        EXPECT_TRUE(dialog->getColourCombo()->IsEnabled());
        command(Dialog::ID_BOLD);
        EXPECT_TRUE(isBold(first) && isBold(second));
        EXPECT_EQ(control->getUndoOperation()->getName(), "Change style");
        updateUi();
        EXPECT_TRUE(item(Dialog::ID_BOLD)->IsChecked());
        // Only the first cell with text decides: bold there, so off for all.
        command(Dialog::ID_UNDO);
        // Written directly into the buffer, past the undo list, to get a mixed selection: the
        // first cell bold, the second plain. The flags confine the change to the weight.
        wxRichTextAttr bold;
        bold.SetFontWeight(wxFONTWEIGHT_BOLD);
        bold.SetFlags(wxTEXT_ATTR_FONT_WEIGHT);
        first->getRichTextBuffer()->SetStyle(first->getRichTextBuffer()->GetOwnRange(), bold);
        command(Dialog::ID_BOLD);
        EXPECT_FALSE(isBold(first) || isBold(second));
        EXPECT_TRUE(control->getCell(0, 0)->isEmpty());

        command(Dialog::ID_ALIGN_RIGHT);
        updateUi();
        EXPECT_TRUE(item(Dialog::ID_ALIGN_RIGHT)->IsChecked());
        EXPECT_FALSE(item(Dialog::ID_ALIGN_LEFT)->IsChecked());

        // Without text there is no cell to take a format from, so the colour combo is disabled and
        // the alignment set just before no longer shows a check.
        command(Dialog::ID_CLEAR_CELLS);
        EXPECT_TRUE(first->isEmpty() && second->isEmpty());
        updateUi();
        EXPECT_FALSE(dialog->getColourCombo()->IsEnabled()) << "no text selected";
        EXPECT_FALSE(item(Dialog::ID_ALIGN_RIGHT)->IsChecked());
        return int(wxID_CANCEL);
    });
}

TEST_F(TableEditor, TheColumnListShowsAndHidesButKeepsOneColumn)
{
    run([&]() -> int {
        // The current cell sits in the column about to be hidden. It has to move to a visible one
        // and keeps its row: (1, 2) becomes (0, 2).
        control->setCurrentCell(1, 2);
        toggleColumn(1, false);
        EXPECT_FALSE(control->getColumn(1)->isVisible());
        EXPECT_EQ(control->getCurrentCell(), CDoublePoint(0, 2)) << "the first visible column";
        EXPECT_FALSE(control->getUndoOperation()) << "no undo step";
        toggleColumn(0, false);
        toggleColumn(2, false);
        EXPECT_TRUE(runner.messages.empty());
        // Columns 0, 1 and 2 are hidden by now, so this is the last one showing. The helper has
        // already cleared its box, so a checked box afterwards proves that the dialog put it back.
        toggleColumn(3, false);
        EXPECT_EQ(runner.messages, std::vector<wxString>{"You need to have minimum 1 column visible."});
        EXPECT_TRUE(control->getColumn(3)->isVisible());
        EXPECT_TRUE(dialog->getColumnList()->IsChecked(3)) << "the list restored";
        toggleColumn(1, true);
        EXPECT_TRUE(control->getColumn(1)->isVisible());
        return int(Dialog::kConfirmed);
    });
    // Visibility makes no undo step but is still part of what a confirmed run copies to the
    // caller's table.
    EXPECT_FALSE(table->getColumn(0)->isVisible());
    EXPECT_TRUE(table->getColumn(1)->isVisible());
}

TEST_F(TableEditor, HelpOnlyWithAHandler)
{
    orvo::P<RecordingHelp> help(new RecordingHelp, orvo::takeOver);
    make(help.get());
    run([&]() -> int {
        EXPECT_TRUE(button(Dialog::ID_HELP));
        command(Dialog::ID_HELP);
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(help->topics, std::vector<wxString>{"graphics_edit_table"});
}

TEST_F(TableEditor, OkKeepsTheRotationAndCancelChangesNothing)
{
    table->setRotation(30);
    run([&]() -> int {
        command(Dialog::ID_INSERT_COLUMN);
        control->resizeColumn(0, 35);
        return int(Dialog::kConfirmed);
    });
    EXPECT_EQ(table->getColumnCount(), 5);
    EXPECT_EQ(table->getColumn(0)->getWidth(), 35);
    EXPECT_EQ(table->getRotation(), 30);
    // A new dialog for the second run on the same table, which now has five columns and still five
    // rows. Adding a row would make six if Cancel let the change through.
    make();
    run([&]() -> int {
        command(Dialog::ID_ADD_ROW);
        command(Dialog::ID_CLEAR_CELLS);
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(table->getRowCount(), 5);
}

// Real runs: keys typed through XTest end them (a guard ends a run that a
// key failed to end, so the test fails instead of hanging).
TEST_F(TableEditor, KeysEndTheRunLikeTheButtons)
{
    struct Case {
        int key;
        int modifiers;
        bool confirmed;
    };
    for (const Case& c : {Case{WXK_RETURN, wxMOD_CONTROL, true}, Case{'s', wxMOD_ALT, true},
                          Case{WXK_ESCAPE, wxMOD_NONE, false}}) {
        table = makeTable(4, 5);
        make();
        // No script takes over here, so showModalFor() runs a real event loop and only a key or
        // the guard can end it.
        runner.modal = nullptr;
        bool guarded = false;
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // The guard closes with Cancel, just as Escape does, so the result alone could not
            // tell them apart; the flag does.
            guarded = true;
            dialog->closeModal(wxID_CANCEL);
        });
        // Has to be set up before showModalFor(), which does not return until the run is over.
        WhenShown script(dialog, [&] {
            wxUIActionSimulator input;
            clickOn(dialog->getTableCtrl());
            EXPECT_EQ(wxWindow::FindFocus(), dialog->getTableCtrl());
            // The copy key deletes nothing.
            input.Char('c', wxMOD_CONTROL);
            // Simulated keys arrive as events, so the loop must turn before their effect, or the
            // lack of one, can be seen.
            testsupport::letToolkitWork(5);
            EXPECT_EQ(dialog->getTableCtrl()->getColumnCount(), 4);
            // An edit to tell the endings by: a confirmed run gives the caller's table six rows, a
            // cancelled one leaves it at five.
            dialog->getTableCtrl()->insertRows(0, 1);
            input.Char(c.key, c.modifiers);
            guard.StartOnce(10000);
        });
        const bool confirmed = dialog->showModalFor(table.get());
        EXPECT_TRUE(script.ran());
        EXPECT_FALSE(guarded) << "key " << c.key;
        EXPECT_EQ(confirmed, c.confirmed) << "key " << c.key;
        EXPECT_EQ(table->getRowCount(), c.confirmed ? 6 : 5);
    }
}

} // namespace
