// The element dialogs through the real main window, run for real over the
// editor panel, changed through their controls, confirmed with OK and undone
// in one step: the text editor and the shape dialog (screenshots
// element_text_editor.png, element_shape_dialog.png). The number dialogs run
// under the real locale of VELMORA_TEST_LOCALE (CTest entries per locale;
// skipped without it): element_move_resize_<locale>.png and
// element_scale_margins_<locale>.png.

#include "DialogTestEnvironment.h"
#include "OnePictureFrame.h"
#include "ScreenButtons.h"
#include "halv/BrindeckFrame.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"

#include "graphics/GraphicShape.h"
#include "graphics/GraphicText.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/MoveResizeDialog.h"
#include "graphics/components/Operation.h"
#include "graphics/components/ScaleMarginsDialog.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using graphics::CDoublePoint;
using namespace graphics::components;

// Runs `script` inside the modal loop of the first dialog or editor frame
// that opens; the dialog an insert opens (New text, New shape) is answered
// at once by `answer`.
class FirstRealRun : public IDialogRunner {
public:
    // setDialogRunner hands back the runner it replaces, and the destructor puts that one back.
    // Runners therefore have to nest: one made later must be gone before this one is.
    FirstRealRun() : m_previous(setDialogRunner(this))
    {
        // The timer has no owner window and sends its events to itself, which is why the handler
        // is bound on the timer.
        m_timer.Bind(wxEVT_TIMER, &FirstRealRun::onTimer, this);
    }
    ~FirstRealRun() override { setDialogRunner(m_previous); }

    // A waiting answer settles the window here, and its result is returned without a modal loop.
    // Otherwise wxID_NONE leaves the window to run in a real loop, in which the timer finds it and
    // starts the script.
    int runModal(wxTopLevelWindow* window) override
    {
        if (answer) {
            // Taken out and cleared before the call, so that a window opened from inside the
            // answer does not get it again. A moved-from std::function has no defined content,
            // hence the explicit nullptr.
            const auto once = std::move(answer);
            answer = nullptr;
            return once(window);
        }
        m_window = window;
        // Repeats every 50 ms until the window is on the screen; ticks that come too early are
        // passed over in onTimer.
        m_timer.Start(50);
        return wxID_NONE;
    }
    void expect(std::function<void(wxTopLevelWindow*)> next)
    {
        // Needed before each real run: ran left over from an earlier one would keep the script
        // from starting, and an empty script would throw std::bad_function_call in onTimer.
        script = std::move(next);
        ran = false;
    }

    std::function<int(wxTopLevelWindow*)> answer;
    std::function<void(wxTopLevelWindow*)> script;
    // Guard against a second start and result for the test at once: still false after the run
    // means that the script was not reached.
    bool ran = false;

private:
    void onTimer(wxTimerEvent&)
    {
        if (!m_window || !m_window->IsShownOnScreen() || ran) {
            return;
        }
        // Stopped and marked before anything else, because the script gives the toolkit time to
        // handle events, and another tick arriving then would start it again inside itself.
        m_timer.Stop();
        ran = true;
        testsupport::letToolkitWork(10);
        script(m_window);
    }

    IDialogRunner* m_previous;
    wxTimer m_timer;
    wxTopLevelWindow* m_window = nullptr;
};

// A press of the button, as a click sends it. (XTest input does not reach
// windows opened from inside the frame's tests' event handlers.)
void press(wxWindow* button)
{
    // ProcessEvent calls the handlers directly, so they are done when it returns. A command event
    // climbs from the button through its parents, which lets the dialog handle it.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    testsupport::letToolkitWork(3);
}

// The element's edit dialog, as a double click opens it; not through XTest,
// whose button release would land in the pointer grab of the disabled
// editor while the dialog runs.
void editElement(CEditor* editor, const orvo::P<graphics::CGraphicElement>& element)
{
    // Emptied first so that editSelection works on this element alone. The call returns after the
    // dialog is closed, so expect() has to come before editElement.
    editor->clearSelection(true);
    editor->select(element.get());
    editor->editSelection();
    testsupport::letToolkitWork(5);
}

wxString undoName(CEditor* editor)
{
    // An empty name stands for an empty undo list, so a comparison with a real name fails cleanly
    // instead of asking for an operation that is not there.
    return editor->canUndo() ? editor->getUndoOperation()->getName() : wxString();
}

// Uses both paths of the runner: answer fills the dialog of the new element, then a script drives
// the editor in its own loop. "Former" and "Hello" differ so that the last check can tell whether
// the undo worked.
TEST(MainFrameElementDialogs, TheTextEditorConfirmedAndUndone)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    // A failed assertion in a helper does not end the test that called it, so the test asks for
    // failures itself before it uses the frame.
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    orvo::P<graphics::CGraphicDocument> page = editor->getDocument();
    ASSERT_TRUE(page);
    FirstRealRun runner;

    // New text, then the text editor over the panel for real.
    runner.answer = [](wxTopLevelWindow* window) {
        dynamic_cast<CEditTextDialog*>(window)->getTextControl()->WriteText("Former");
        return int(wxID_OK);
    };
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    testsupport::letToolkitWork(3);
    // The new element is expected at the end of the page, in front of which the show's picture may
    // stand.
    const orvo::P<graphics::CGraphicElement> text = page->getElement(page->getElementCount() - 1);
    ASSERT_EQ(text->getType(), graphics::kTypeText);
    frame->Raise();
    runner.expect([](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditTextDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        CRichTextCtrl* text = dialog->getTextControl();
        text->SelectAll();
        text->DeleteSelection();
        text->WriteText("Hello");
        // Selected again because bold and colour are applied to a selection, and writing text
        // leaves just the caret.
        text->SelectAll();
        wxCommandEvent bold(wxEVT_MENU, CEditTextDialog::ID_BOLD);
        dialog->ProcessWindowEvent(bold);
        CColorComboBox* colour = dialog->getColourCombo();
        // SetSelection sends no event of its own, so the wxEVT_COMBOBOX below tells the dialog.
        // Entry 5 is the colour expected after the run as (255, 0, 0).
        colour->SetSelection(5);
        wxCommandEvent chosen(wxEVT_COMBOBOX, colour->GetId());
        chosen.SetEventObject(colour);
        colour->GetEventHandler()->ProcessEvent(chosen);
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "element_text_editor.png");
        press(dialog->FindWindow(CEditTextDialog::ID_OK));
    });
    editElement(editor, text);
    EXPECT_TRUE(runner.ran);
    auto* textElement = static_cast<graphics::CGraphicText*>(text.get());
    EXPECT_EQ(textElement->getPlainText(), "Hello");
    wxRichTextAttr style;
    // "Hello" takes positions 0 to 4, so position 2 reads the style of a letter well inside the
    // text.
    ASSERT_TRUE(textElement->getRichTextBuffer()->GetStyle(2, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(style.GetTextColour(), wxColour(255, 0, 0));
    EXPECT_EQ(undoName(editor), "Change Text");
    // One undo has to bring the old text back, although the script replaced, emboldened and
    // coloured it in separate steps.
    editor->undo();
    EXPECT_EQ(textElement->getPlainText(), "Former");
}

TEST(MainFrameElementDialogs, TheShapeDialogConfirmedAndUndone)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    orvo::P<graphics::CGraphicDocument> page = editor->getDocument();
    ASSERT_TRUE(page);
    FirstRealRun runner;

    // Accepted unchanged, so the shape starts with the defaults from which the script then
    // departs.
    runner.answer = [](wxTopLevelWindow*) { return int(wxID_OK); };
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewShape);
    testsupport::letToolkitWork(3);
    const orvo::P<graphics::CGraphicElement> element = page->getElement(page->getElementCount() - 1);
    ASSERT_EQ(element->getType(), graphics::kTypeShape);
    auto* shape = static_cast<graphics::CGraphicShape*>(element.get());
    const std::int32_t formerType = shape->getShapeType();
    // If new shapes were ellipses already, neither the change nor the undo could be seen in the
    // type.
    ASSERT_NE(formerType, graphics::CGraphicShape::kEllipse);
    frame->Raise();
    runner.expect([](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditShapeDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        // The page around the shape: the picture is in the preview too.
        EXPECT_GE(dialog->getPreviewDocument()->getElementCount(), 2);
        wxRadioButton* ellipse = dialog->getShapeButton(graphics::CGraphicShape::kEllipse);
        // SetValue changes the control silently, here as for the check box and the slider below,
        // so each is followed by the event that a user would cause.
        ellipse->SetValue(true);
        wxCommandEvent chosen(wxEVT_RADIOBUTTON, ellipse->GetId());
        chosen.SetEventObject(ellipse);
        ellipse->GetEventHandler()->ProcessEvent(chosen);
        wxCheckBox* noPen = dialog->getNoPenBox();
        noPen->SetValue(true);
        wxCommandEvent ticked(wxEVT_CHECKBOX, noPen->GetId());
        ticked.SetEventObject(noPen);
        noPen->GetEventHandler()->ProcessEvent(ticked);
        wxSlider* transparency = dialog->getTransparencySlider();
        // Transparency runs against alpha: 128 here has to give a brush alpha of 255 - 128 = 127,
        // which is checked after the run.
        transparency->SetValue(128);
        wxScrollEvent scrolled(wxEVT_SCROLL_THUMBTRACK, transparency->GetId(), 128);
        scrolled.SetEventObject(transparency);
        transparency->GetEventHandler()->ProcessEvent(scrolled);
        testsupport::letToolkitWork(3);
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "element_shape_dialog.png");
        press(dialog->FindWindow(wxID_OK));
    });
    editElement(editor, element);
    EXPECT_TRUE(runner.ran);
    EXPECT_EQ(shape->getShapeType(), graphics::CGraphicShape::kEllipse);
    EXPECT_EQ(shape->getPen().GetStyle(), wxPENSTYLE_TRANSPARENT);
    EXPECT_EQ(shape->getBrush().GetColour().Alpha(), 127);
    ASSERT_TRUE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(shape->getShapeType(), formerType);
    EXPECT_NE(shape->getPen().GetStyle(), wxPENSTYLE_TRANSPARENT);
}

void command(CEditor* editor, int id)
{
    // The handler runs inside ProcessEvent, so for a command that opens a dialog the script is
    // over when this function returns.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(event);
    testsupport::letToolkitWork(5);
}

TEST(MainFrameElementDialogsInLocale, MoveResizeAndScaleMarginsFollowTheLocale)
{
    const char* localeName = std::getenv("VELMORA_TEST_LOCALE");
    if (!localeName || !*localeName) {
        GTEST_SKIP() << "runs as its own CTest entries, one per locale";
    }
    const std::string locale = localeName;
    // With start position 0 rfind can match at the front alone, which makes this a prefix test:
    // "de_DE" matches, "en_US" does not. Other locales are expected to show a point and inches;
    // one that differs needs its own case here.
    const bool german = locale.rfind("de_", 0) == 0;
    const wxString mark = german ? "," : ".";

    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    FirstRealRun runner;
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 240, 200, 0);
    const orvo::P<graphics::CGraphicElement> image = editor->addImage(40, 40, true, wxBitmap(picture));
    ASSERT_TRUE(image);
    // Both commands below act on the selection, so the image has to be the only element in it.
    editor->clearSelection(false);
    editor->select(image.get());
    frame->Raise();

    // Move or Resize: the left edge shown with the locale's mark, a typed
    // value with it read back.
    const double formerX = image->getBoundingRect().x;
    // Filled by the script before it overwrites the field, and checked after the run, so it lives
    // outside the lambda that captures it by reference.
    wxString shown;
    runner.expect([&](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CMoveResizeDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->getField(0)->GetValue();
        EXPECT_EQ(dialog->getUnitLabel(0)->GetLabel(), german ? "cm" : "inches");
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                    ("element_move_resize_" + locale + ".png").c_str());
        dialog->getField(0)->SetValue(german ? "10,5" : "10.5");
        press(dialog->FindWindow(wxID_OK));
    });
    command(editor, CEditor::kIdMoveOrResize);
    // Stops here if the dialog did not open: shown would be empty, and the next check would
    // wrongly point to the number format.
    ASSERT_TRUE(runner.ran);
    EXPECT_NE(shown.Find(mark), wxNOT_FOUND) << shown;
    EXPECT_NE(image->getBoundingRect().x, formerX);
    // Kept for the redo, which has to reach the same place as the dialog did.
    const double movedX = image->getBoundingRect().x;
    EXPECT_EQ(undoName(editor).empty(), false);
    editor->undo();
    EXPECT_NEAR(image->getBoundingRect().x, formerX, 1e-6);
    editor->redo();
    EXPECT_NEAR(image->getBoundingRect().x, movedX, 1e-6);

    // Scale margins of the picture: four fields with the locale's mark.
    editor->clearSelection(false);
    editor->select(image.get());
    wxString margin;
    runner.expect([&](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CScaleMarginsDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        margin = dialog->getField(0)->GetValue();
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                    ("element_scale_margins_" + locale + ".png").c_str());
        // Cancelled because this part looks at the number format alone; the picture's margins stay
        // as they were.
        press(dialog->FindWindow(wxID_CANCEL));
    });
    command(editor, CEditor::kIdScaleMargins);
    ASSERT_TRUE(runner.ran);
    EXPECT_NE(margin.Find(mark), wxNOT_FOUND) << margin;
}

} // namespace
