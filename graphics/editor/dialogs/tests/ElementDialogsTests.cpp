// The number dialogs: units, decimal marks, texts, help and refused numbers;
// one typed into through XTest and confirmed by a click on OK (screenshot
// dialog_move_resize.png).

#include "DialogTestSupport.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/MoveResizeDialog.h"
#include "graphics/components/ScaleMarginsDialog.h"
#include "testsupport/WxTesting.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

namespace {

using namespace dialogtests;

// Constructing the runner installs it as the dialog runner. It is declared after the parent, so it
// is destroyed first and puts the previous runner back while the frame still exists. A failed
// resource load in SetUp() keeps the test body from running.
struct NumberDialogs : testing::Test {
    void SetUp() override { loadResources(); }
    Parent parent;
    ScriptRunner runner;
};

TEST_F(NumberDialogs, MoveResizeShowsTheLocaleUnitAndReadsItBack)
{
    // Mode 0 converts from millimetres: 125 shows as 12,50 cm (divided by 10) and 25.4 as 1.000
    // inches, and typing 2 inches gives 2 * 25.4 = 50.8. Mode 1 shows pixels unconverted whatever
    // the system. The second row types a point under a comma locale and must still read 3.5.
    const struct {
        int system;
        const char* separator;
        std::int32_t mode;
        double left;
        const char* shown;
        const char* unit;
        const char* typed;
        double read;
    } cases[] = {
        {1, ",", 0, 125, "12,50", "cm", "3,5", 35},
        {1, ",", 0, 125, "12,50", "cm", "3.5", 35},
        {2, ".", 0, 25.4, "1.000", "inches", "2", 50.8},
        {0, ".", 0, 7, "7.00", "mm", "8.25", 8.25},
        {2, ".", 1, 1500, "1500.00", "Pixels", "1500", 1500},
        {1, ",", 1, 1500, "1500,00", "Pixels", "99999", 99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const Locale locale(c.system, c.separator);
        auto* dialog = new CMoveResizeDialog(nullptr, parent.frame);
        const CDestroyOnExit end(dialog);
        CDoubleRect rect(c.left, 0, 10, 20);
        // Runs in place of the modal loop, after showModalFor() has filled the fields; returning
        // wxID_OK makes it read them back into rect.
        runner.modal = [&](wxTopLevelWindow*) {
            EXPECT_EQ(dialog->getField(0)->GetValue(), c.shown);
            EXPECT_EQ(dialog->getUnitLabel(0)->GetLabel(), c.unit);
            EXPECT_EQ(dialog->getUnitLabel(3)->GetLabel(), c.unit);
            dialog->getField(0)->SetValue(c.typed);
            return int(wxID_OK);
        };
        ASSERT_TRUE(dialog->showModalFor(c.mode, rect));
        EXPECT_NEAR(rect.x, c.read, 1e-9);
        // In inches the untouched height of 20 mm shows as 0.787, which reads back as 19.9898, so
        // the tolerance has to allow for about 0.01.
        EXPECT_NEAR(rect.height, 20, 0.03) << "read back as shown (inches to three places)";
    }
}

TEST_F(NumberDialogs, TextsComeFromTheKeysAndHelpOnlyWithAHandler)
{
    auto* dialog = new CMoveResizeDialog(nullptr, parent.frame);
    const CDestroyOnExit end(dialog);
    EXPECT_EQ(dialog->GetTitle(), "Move or Resize");
    EXPECT_EQ(dialog->getHeaderLabel()->GetLabel(), "Define position and size");
    EXPECT_EQ(dialog->getRowLabel(2)->GetLabel(), "Width:");
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL))->GetLabel(), "Abort");
    EXPECT_FALSE(dialog->getHelpButton()->IsShown());
    EXPECT_GE(dialog->GetSize().x, 359);
    EXPECT_GE(dialog->GetSize().y, 191);

    // Declared before the dialog's guard, so the handler is still alive when the guard ends the
    // dialog that was given its raw pointer.
    orvo::P<RecordingHelp> help(new RecordingHelp, orvo::takeOver);
    auto* margins = new CScaleMarginsDialog(help.get(), parent.frame);
    const CDestroyOnExit endMargins(margins);
    EXPECT_EQ(margins->GetTitle(), "Change Scale Margins");
    EXPECT_EQ(margins->getHeaderLabel()->GetLabel(), "Define the margins for scaling");
    ASSERT_TRUE(margins->getHelpButton()->IsShown());
    wxCommandEvent click(wxEVT_BUTTON, margins->getHelpButton()->GetId());
    margins->getHelpButton()->GetEventHandler()->ProcessEvent(click);
    // F1 comes as the accelerator's command with the Help button's id.
    wxCommandEvent f1(wxEVT_MENU, margins->getHelpButton()->GetId());
    margins->GetEventHandler()->ProcessEvent(f1);
    // One entry comes from the button event and one from the menu event, so both routes must ask
    // for the same topic.
    EXPECT_EQ(help->topics, (std::vector<wxString>{"graphics_scale_margins", "graphics_scale_margins"}));
}

TEST_F(NumberDialogs, ScaleMarginsRowsAreLeftTopRightBottomInPixels)
{
    // Centimetres are set on purpose: the margins must still show as 20.00 pixels, not 2.00.
    const Locale locale(1, ".");
    auto* dialog = new CScaleMarginsDialog(nullptr, parent.frame);
    const CDestroyOnExit end(dialog);
    CScaleMargins margins;
    // Four different values, so that two swapped rows can't pass unnoticed.
    margins.top = 10;
    margins.left = 20;
    margins.right = 30;
    margins.bottom = 40;
    runner.modal = [&](wxTopLevelWindow*) {
        const char* shown[] = {"20.00", "10.00", "30.00", "40.00"};
        const char* labels[] = {"Left:", "Top:", "Right:", "Bottom:"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog->getField(i)->GetValue(), shown[i]);
            EXPECT_EQ(dialog->getRowLabel(i)->GetLabel(), labels[i]);
            EXPECT_EQ(dialog->getUnitLabel(i)->GetLabel(), "Pixels");
        }
        // Row 1 is the top margin. The comma must be accepted although the locale's mark is a
        // point, giving 12.5.
        dialog->getField(1)->SetValue("12,5");
        return int(wxID_OK);
    };
    ASSERT_TRUE(dialog->showModalFor(margins));
    EXPECT_EQ(margins.top, 12.5);
    EXPECT_EQ(margins.left, 20);
    EXPECT_EQ(margins.bottom, 40);

    // Zero is a valid entry, so it is the cancel result alone that must keep the bottom margin at
    // 40.
    runner.modal = [&](wxTopLevelWindow*) {
        dialog->getField(3)->SetValue("0");
        return int(wxID_CANCEL);
    };
    EXPECT_FALSE(dialog->showModalFor(margins));
    EXPECT_EQ(margins.bottom, 40) << "Abort changes nothing";
}

TEST_F(NumberDialogs, NumbersOutsideTheRangeKeepTheDialogOpen)
{
    auto* dialog = new CMoveResizeDialog(nullptr, parent.frame);
    const CDestroyOnExit end(dialog);
    CDoubleRect rect(10, 10, 100, 50);
    // Covers a negative number, empty and non-numeric text, one more than the limit of 99999, an
    // exponent, trailing text, and nan, which slips through checks written as "less than" or
    // "greater than" because such comparisons are false for it.
    for (const char* bad : {"-20", "", "abc", "100000", "1e9", "nan", "12 cm"}) {
        SCOPED_TRACE(bad);
        runner.messages.clear();
        // Answers OK despite the bad width in row 2, so showModalFor() has to refuse the value
        // itself. Validate(), the search for the field and the refusal may together produce just
        // one message.
        runner.modal = [&](wxTopLevelWindow*) {
            dialog->getField(2)->SetValue(bad);
            EXPECT_FALSE(dialog->Validate());
            EXPECT_EQ(dialog->findInvalidField(), 2);
            return int(wxID_OK);
        };
        EXPECT_FALSE(dialog->showModalFor(1, rect)) << "a confirmed bad field is refused";
        EXPECT_EQ(runner.messages, (std::vector<wxString>{"Please enter a number from 0 to 99999."}));
        EXPECT_NEAR(rect.width, 100, 1e-9);
    }
    // Another mode neither fills nor reads the rows.
    runner.modal = [&](wxTopLevelWindow*) {
        // The last mode 1 call filled this row from rect.x = 10. Mode 2 leaves that text in place
        // and, though it returns true, ignores the 77 typed below.
        EXPECT_EQ(dialog->getField(0)->GetValue(), "10.00") << "left from the last call";
        dialog->getField(0)->SetValue("77");
        return int(wxID_OK);
    };
    EXPECT_TRUE(dialog->showModalFor(2, rect));
    EXPECT_NEAR(rect.x, 10, 1e-9);
}

TEST_F(NumberDialogs, TheMoveResizeDialogTypedIntoAndConfirmed)
{
    const Locale locale(1, ",");
    auto* dialog = new CMoveResizeDialog(nullptr, parent.frame);
    const CDestroyOnExit end(dialog);
    CDoubleRect rect(10, 10, 100, 50);
    bool stayedOpen = false;
    // runner.modal stays unset, so the runner answers wxID_NONE and the real modal loop runs. The
    // script's timer fires inside that loop, which is why it must be set up before showModalFor().
    // Messages still go to the runner, so no message box blocks the script.
    WhenShown script(dialog, [&] {
        // Centimetres: the document's millimetres divided by 10.
        EXPECT_EQ(dialog->getField(2)->GetValue(), "10,00");
        // Only the last row is bad, so the first click on OK must be refused because of the height
        // and leave the dialog open.
        const char* values[] = {"2", "3", "20", "abc"};
        for (int i = 0; i < 4; ++i) {
            typeInto(dialog->getField(i), values[i]);
        }
        clickOn(dialog->FindWindow(wxID_OK));
        stayedOpen = dialog->IsShown() && dialog->IsModal();
        long from = 0, to = 0;
        dialog->getField(3)->GetSelection(&from, &to);
        // The selection covers the three characters of "abc".
        EXPECT_EQ(to - from, 3) << "the bad field is selected";
        typeInto(dialog->getField(3), "0,5");
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "dialog_move_resize.png");
        clickOn(dialog->FindWindow(wxID_OK));
    });
    EXPECT_TRUE(dialog->showModalFor(0, rect));
    EXPECT_TRUE(script.ran());
    EXPECT_TRUE(stayedOpen);
    // The single message belongs to the first click; the second click, with 0,5 in the height, is
    // accepted.
    EXPECT_EQ(runner.messages.size(), 1u);
    // Centimetres times 10: 2, 3, 20 and 0,5 come back as 20, 30, 200 and 5 mm.
    EXPECT_NEAR(rect.x, 20, 1e-9);
    EXPECT_NEAR(rect.y, 30, 1e-9);
    EXPECT_NEAR(rect.width, 200, 1e-9);
    EXPECT_NEAR(rect.height, 5, 1e-9);
}

TEST(ElementDialogs, ARunnerThatAnswersNothingLeavesTheRealDialogs)
{
    // Uses the interface's own default answers: wxID_NONE, the value ScriptRunner also gives
    // without a script, and a file choice that tests as false.
    IDialogRunner silent;
    EXPECT_EQ(silent.runModal(nullptr), wxID_NONE);
    EXPECT_FALSE(silent.chooseFile(nullptr, "", "", "", 0));
}

} // namespace
