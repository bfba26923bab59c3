// The table editor through the real main window: a table inserted over the
// picture in the editor panel, edited for real in the table editor and the
// text editor over a cell, confirmed as one "Change Table" step and undone;
// Cancel after edits changes nothing (screenshots table_editor.png,
// table_cell_editor.png).

#include "OnePictureFrame.h"
#include "halv/TrackListBoxPictureItem.h"

#include "graphics/GraphicTable.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditTableDialog.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "graphics/components/TableCtrl.h"

#include <gtest/gtest.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/timer.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

namespace {

using namespace graphics;
using namespace graphics::components;

// Runs the next script inside the modal loop of each window that opens,
// once it is on screen; one timer per window, as a timer's handler does not
// run again inside itself.
class RealRuns : public IDialogRunner {
public:
    // Installs itself as the dialog runner for its own lifetime and puts the previous one back
    // when destroyed, so the replacement ends with the test, also when an assertion leaves it
    // early.
    RealRuns() : m_previous(setDialogRunner(this)) {}
    ~RealRuns() override { setDialogRunner(m_previous); }

    // Takes the next script and arranges for it to run later; the window is not shown here, and
    // wxID_NONE is returned with or without a script. Scripts are taken in the order in which
    // windows open, so a test has to queue them in that order, nested windows included.
    int runModal(wxTopLevelWindow* window) override
    {
        if (scripts.empty()) {
            return wxID_NONE;
        }
        std::function<void(wxTopLevelWindow*)> script = std::move(scripts.front());
        scripts.pop_front();
        auto timer = std::make_unique<wxTimer>();
        wxTimer* raw = timer.get();
        // The script is captured by value because the local one is gone once runModal returns. The
        // timer repeats every 50 ms until the window is on screen.
        raw->Bind(wxEVT_TIMER, [this, raw, window, script](wxTimerEvent&) {
            if (!window->IsShownOnScreen()) {
                return;
            }
            // Stopped before anything else, since both the wait below and the script handle events
            // and the timer would otherwise fire again. This way a script runs once.
            raw->Stop();
            testsupport::letToolkitWork(10);
            ++ran;
            script(window);
        });
        raw->Start(50);
        // The timers are kept until the runner is destroyed; one cannot be deleted from inside its
        // own handler.
        m_timers.push_back(std::move(timer));
        return wxID_NONE;
    }

    std::deque<std::function<void(wxTopLevelWindow*)>> scripts;
    int ran = 0;

private:
    IDialogRunner* m_previous;
    std::vector<std::unique_ptr<wxTimer>> m_timers;
};

// A button press as its click sends it (XTest input does not reach windows
// opened from the tests' own handlers).
void press(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    testsupport::letToolkitWork(3);
}

void command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// The button counts as held for the press and for the motion, and as released for the up event. A
// motion without it would not be a drag.
void mouse(CTableCtrl* control, wxEventType type, const wxPoint& at)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(type != wxEVT_LEFT_UP);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

int windowX(CTableCtrl* control, double x)
{
    return int(std::lround(control->documentToScreen(CDoublePoint(x, 0)).x));
}

// Looks at the first character's style alone, which is enough for the one-letter cells used here.
// A cell without a text buffer is not bold.
bool isBold(const CGraphicTable::CCell* cell)
{
    wxRichTextAttr style;
    wxRichTextBuffer* buffer = cell->getRichTextBuffer();
    return buffer && buffer->GetStyle(0, style) && style.GetFontWeight() == wxFONTWEIGHT_BOLD;
}

wxString cellText(const CGraphicTable::CCell* cell)
{
    const wxRichTextBuffer* buffer = cell->getRichTextBuffer();
    return buffer ? buffer->GetText() : wxString();
}

// Empty when there is nothing to undo, so callers can compare names without checking canUndo
// first.
wxString undoName(CEditor* editor)
{
    return editor->canUndo() ? editor->getUndoOperation()->getName() : wxString();
}

// Opens the table editor on one element and returns after the scripts have closed it, so they must
// be queued before the call.
void editElement(CEditor* editor, CGraphicElement* element)
{
    editor->clearSelection(true);
    editor->select(element);
    editor->editSelection();
    testsupport::letToolkitWork(5);
}

TEST(MainFrameTableEditor, EditedOverThePageConfirmedAsOneStepAndCancelled)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    // A failed ASSERT in the helper leaves only the helper. This check ends the test before it
    // uses a frame that may not be set up.
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    orvo::P<CGraphicDocument> page = editor->getDocument();
    ASSERT_TRUE(page);
    command(editor, CEditor::kIdAddTable);
    testsupport::letToolkitWork(3);
    ASSERT_GT(page->getElementCount(), 0);
    // A new table goes to the end of the page, so it is the last element. Its type is checked
    // before the static_cast below relies on it.
    const orvo::P<CGraphicElement> element = page->getElement(page->getElementCount() - 1);
    ASSERT_EQ(element->getType(), kTypeTable);
    auto* table = static_cast<CGraphicTable*>(element.get());
    ASSERT_EQ(table->getColumnCount(), 1);
    const double firstWidth = table->getColumn(0)->getWidth();
    frame->Raise();

    RealRuns runner;
    wxString firstInput;
    runner.scripts.push_back([&](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditTableDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        CTableCtrl* control = dialog->getTableCtrl();
        // A 3 × 3 table: two rows and two columns more.
        press(dialog->FindWindow(CEditTableDialog::ID_ADD_ROW));
        press(dialog->FindWindow(CEditTableDialog::ID_ADD_ROW));
        control->setCurrentCell(0, 0);
        command(dialog, CEditTableDialog::ID_INSERT_COLUMN);
        command(dialog, CEditTableDialog::ID_INSERT_COLUMN);
        // Cells are addressed by column, then row. The table started as 1 × 1, so two more of each
        // make 3 × 3 and (1, 1) is the middle cell.
        control->setCurrentCell(1, 1);

        // "A" typed on cell (1, 1) opens the text editor with it; "B" on (0, 1).
        const auto type = [control](int code) {
            wxKeyEvent key(wxEVT_CHAR);
            key.m_keyCode = code;
            key.m_uniChar = wxChar(code);
            key.SetId(control->GetId());
            key.SetEventObject(control);
            control->GetEventHandler()->ProcessEvent(key);
        };
        type('A');
        EXPECT_EQ(cellText(control->getCell(1, 1).get()), "A");
        control->setCurrentCell(0, 1);
        type('B');
        control->setColumnSelected(1, true);
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "table_editor.png");
        // The column was selected for the screenshot. It is deselected so that just the two cells
        // chosen below are selected when bold is applied.
        control->setColumnSelected(1, false);

        // A column in front, then bold on both texts, now at (2, 1) and (1, 1).
        control->setCurrentCell(0, 0);
        command(dialog, CEditTableDialog::ID_INSERT_COLUMN);
        EXPECT_EQ(control->getColumnCount(), 4);
        // Inserting at (0, 0) moves the existing columns one to the right: "A" goes from (1, 1) to
        // (2, 1) and "B" from (0, 1) to (1, 1).
        control->getCell(2, 1)->setSelected(true);
        control->getCell(1, 1)->setSelected(true);
        command(dialog, CEditTableDialog::ID_BOLD);

        // The new column (20 units wide) dragged by its right border to 35.
        control->updateLayout();
        const double left = control->getTable()->getTopLeft().x;
        EXPECT_NEAR(control->getColumn(0)->getLaidOutWidth(), 20, 1e-9);
        mouse(control, wxEVT_LEFT_DOWN, wxPoint(windowX(control, left + 20), 10));
        // The border is released at 35.4 units, yet the width must end up as the whole number 35.
        const wxPoint release(windowX(control, left + 35.4), 10);
        mouse(control, wxEVT_MOTION, release);
        mouse(control, wxEVT_LEFT_UP, release);
        EXPECT_EQ(control->getColumn(0)->getWidth(), 35);
        press(dialog->FindWindow(CEditTableDialog::ID_OK));
    });
    runner.scripts.push_back([&](wxTopLevelWindow* window) {
        auto* text = dynamic_cast<CEditTextDialog*>(window);
        ASSERT_NE(text, nullptr);
        firstInput = text->getTextControl()->GetValue();
        testsupport::saveScreenshot(text, testsupport::testOutputFolder(), "table_cell_editor.png");
        press(text->FindWindow(CEditTextDialog::ID_OK));
    });
    runner.scripts.push_back([&](wxTopLevelWindow* window) {
        auto* text = dynamic_cast<CEditTextDialog*>(window);
        ASSERT_NE(text, nullptr);
        press(text->FindWindow(CEditTextDialog::ID_OK));
    });
    editElement(editor, element.get());
    // One table editor and two text editors. A lower number would mean that a typed letter did not
    // open its editor.
    EXPECT_EQ(runner.ran, 3);
    EXPECT_EQ(firstInput, "A");
    EXPECT_EQ(undoName(editor), "Change Table");
    // The change is applied to the element itself and not to a replacement, so the table pointer
    // taken earlier remains valid for the checks below and after the undo.
    EXPECT_EQ(page->getElement(page->getElementCount() - 1), element) << "the same element, changed";
    ASSERT_EQ(table->getColumnCount(), 4);
    ASSERT_EQ(table->getRowCount(), 3);
    EXPECT_EQ(cellText(table->getCell(2, 1).get()), "A");
    EXPECT_EQ(cellText(table->getCell(1, 1).get()), "B");
    EXPECT_TRUE(isBold(table->getCell(2, 1).get()));
    EXPECT_TRUE(isBold(table->getCell(1, 1).get()));
    EXPECT_EQ(table->getColumn(0)->getWidth(), 35);

    // The rows, columns, texts, bold and width were many edits in the dialog but form one step in
    // the document, so a single undo brings back the 1 × 1 table with its first width.
    editor->undo();
    EXPECT_EQ(table->getColumnCount(), 1) << "one step back";
    EXPECT_EQ(table->getRowCount(), 1);
    EXPECT_EQ(table->getColumn(0)->getWidth(), firstWidth);

    // Cancel after edits leaves the document's table as it was.
    const int steps = editor->canUndo() ? 1 : 0;
    runner.scripts.push_back([&](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditTableDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        press(dialog->FindWindow(CEditTableDialog::ID_ADD_ROW));
        command(dialog, CEditTableDialog::ID_INSERT_COLUMN);
        press(dialog->FindWindow(CEditTableDialog::ID_CANCEL));
    });
    editElement(editor, element.get());
    // The counter runs on from the three earlier scripts.
    EXPECT_EQ(runner.ran, 4);
    EXPECT_EQ(table->getColumnCount(), 1);
    EXPECT_EQ(table->getRowCount(), 1);
    EXPECT_EQ(editor->canUndo() ? 1 : 0, steps);
    // The undo above took the earlier "Change Table" off, so finding that name here would mean
    // that Cancel had recorded a step.
    EXPECT_NE(undoName(editor), "Change Table");
}

} // namespace
