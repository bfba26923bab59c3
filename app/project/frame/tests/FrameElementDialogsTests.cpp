// The element dialogs through the real main window, run for real over the
// editor panel, changed through their controls, confirmed with OK and undone
// in one step: the text editor (screenshot element_text_editor.png).

#include "DialogTestEnvironment.h"
#include "OnePictureFrame.h"
#include "ScreenButtons.h"
#include "halv/BrindeckFrame.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"

#include "graphics/GraphicText.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <cmath>
#include <functional>

namespace {

using graphics::CDoublePoint;
using namespace graphics::components;

// Runs `script` inside the modal loop of the first dialog or editor frame
// that opens; the first text editor (New text) is answered with a text.
class FirstRealRun : public IDialogRunner {
public:
    FirstRealRun() : m_previous(setDialogRunner(this))
    {
        m_timer.Bind(wxEVT_TIMER, &FirstRealRun::onTimer, this);
    }
    ~FirstRealRun() override { setDialogRunner(m_previous); }

    int runModal(wxTopLevelWindow* window) override
    {
        if (!answerText.empty()) {
            auto* editor = dynamic_cast<CEditTextDialog*>(window);
            editor->getTextControl()->WriteText(answerText);
            answerText.clear();
            return wxID_OK;
        }
        m_window = window;
        m_timer.Start(50);
        return wxID_NONE;
    }
    void expect(std::function<void(wxTopLevelWindow*)> next)
    {
        script = std::move(next);
        ran = false;
    }

    wxString answerText;
    std::function<void(wxTopLevelWindow*)> script;
    bool ran = false;

private:
    void onTimer(wxTimerEvent&)
    {
        if (!m_window || !m_window->IsShownOnScreen() || ran) {
            return;
        }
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
    editor->clearSelection(true);
    editor->select(element.get());
    editor->editSelection();
    testsupport::letToolkitWork(5);
}

wxString undoName(CEditor* editor)
{
    return editor->canUndo() ? editor->getUndoOperation()->getName() : wxString();
}

TEST(MainFrameElementDialogs, TheTextEditorConfirmedAndUndone)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    orvo::P<graphics::CGraphicDocument> page = editor->getDocument();
    ASSERT_TRUE(page);
    FirstRealRun runner;

    // New text, then the text editor over the panel for real.
    runner.answerText = "Former";
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    testsupport::letToolkitWork(3);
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
        text->SelectAll();
        wxCommandEvent bold(wxEVT_MENU, CEditTextDialog::ID_BOLD);
        dialog->ProcessWindowEvent(bold);
        CColorComboBox* colour = dialog->getColourCombo();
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
    ASSERT_TRUE(textElement->getRichTextBuffer()->GetStyle(2, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(style.GetTextColour(), wxColour(255, 0, 0));
    EXPECT_EQ(undoName(editor), "Change Text");
    editor->undo();
    EXPECT_EQ(textElement->getPlainText(), "Former");
}

} // namespace
