// The editor's commands in the real main window: New text opens the text
// editor, a double click on the title opens it again, New image adds a
// chosen picture fitted, a quarter turn and a flip; each one named undo step,
// and undoing them all gives the page back. Under Xvfb, the double click
// through XTest, the dialogs answered through the editor's dialog runner.

#include "DialogTestEnvironment.h"
#include "OnePictureFrame.h"
#include "ScreenButtons.h"
#include "halv/BrindeckFrame.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/uiaction.h>

#include <cmath>
#include <deque>

namespace {

using graphics::CDoublePoint;
using graphics::CDoubleSize;
using namespace graphics::components;

// The text editor answered by typing into it and OK; file choosers from a
// queue. Puts the environment's runner back at its end.
class TypingRunner : public IDialogRunner {
public:
    TypingRunner() : m_previous(setDialogRunner(this)) {}
    ~TypingRunner() override { setDialogRunner(m_previous); }

    int runModal(wxTopLevelWindow* window) override
    {
        auto* dialog = dynamic_cast<CEditTextDialog*>(window);
        if (!dialog || typing.empty()) {
            return wxID_CANCEL;
        }
        ++textEditorRuns;
        dialog->getTextControl()->MoveEnd();
        dialog->getTextControl()->WriteText(typing.front());
        typing.pop_front();
        return wxID_OK;
    }
    std::optional<wxString> chooseFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                                       long) override
    {
        if (files.empty()) {
            return wxString();
        }
        wxString path = files.front();
        files.pop_front();
        return path;
    }

    std::deque<wxString> typing;
    std::deque<wxString> files;
    int textEditorRuns = 0;

private:
    IDialogRunner* m_previous;
};

wxString plainText(const orvo::P<graphics::CGraphicElement>& element)
{
    auto* text = dynamic_cast<graphics::CGraphicText*>(element.get());
    return text ? text->getPlainText() : wxString("(no text)");
}

} // namespace

TEST(MainFrameEditorCommands, TextImageTurnAndFlipAreStepsThatUndoTakesBack)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    orvo::P<graphics::CGraphicDocument> page = editor->getDocument();
    ASSERT_TRUE(page);
    const int elements0 = page->getElementCount();
    TypingRunner runner;

    // New text: the text editor types "Hello".
    runner.typing = {"Hello"};
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    testsupport::letToolkitWork(3);
    EXPECT_EQ(runner.textEditorRuns, 1);
    ASSERT_EQ(page->getElementCount(), elements0 + 1);
    const orvo::P<graphics::CGraphicElement> title = page->getElement(page->getElementCount() - 1);
    EXPECT_EQ(plainText(title), "Hello");
    halv::CTrackListBoxSubtitleRow* row = frame->getTrackList()->getSubtitleRow();
    ASSERT_EQ(row->getItemCount(), 1);
    const orvo::P<halv::CTrackListBoxSubtitleItem> subtitle = row->getSubtitleAt(0);
    EXPECT_EQ(subtitle->peekDocument()->getElement(0), title);
    subtitle->updateTitle();
    EXPECT_EQ(subtitle->getLabel(), "Hello");
    ASSERT_TRUE(editor->canUndo());
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Add Text");
    const CDoublePoint titleCentre = title->getCenter();

    // A double click on it, left of the centre and away from the handles that
    // its first click brings (the rotate handle lies right of the centre):
    // the text editor again, " world" typed.
    editor->clearSelection(true);
    editor->layoutView();
    frame->Raise();
    testsupport::letToolkitWork(10);
    runner.typing = {" world"};
    {
        const CDoublePoint p = editor->documentToScreen(title->getCenter());
        const CDoublePoint side =
            editor->documentToScreen(title->getCenter() + CDoublePoint(title->getSize().width / 2, 0));
        const double x = p.x - 0.3 * (side.x - p.x);
        wxUIActionSimulator input;
        input.MouseMove(editor->ClientToScreen(wxPoint(int(std::lround(x)), int(std::lround(p.y)))));
        testsupport::letToolkitWork(4);
        input.MouseDblClick();
        testsupport::letToolkitWork(10);
    }
    EXPECT_EQ(runner.textEditorRuns, 2);
    EXPECT_EQ(plainText(title), "Hello world");
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Change Text");

    // New image with a chosen picture: fitted into its default box.
    const std::string logo = pictures.file("logo.png");
    wxImage wide(400, 100);
    wide.SetRGB(wxRect(0, 0, 400, 100), 240, 200, 0);
    ASSERT_TRUE(wide.SaveFile(wxString::FromUTF8(logo), wxBITMAP_TYPE_PNG));
    runner.files = {wxString::FromUTF8(logo)};
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewImage);
    testsupport::letToolkitWork(3);
    ASSERT_EQ(page->getElementCount(), elements0 + 2);
    const orvo::P<graphics::CGraphicElement> image = page->getElement(page->getElementCount() - 1);
    ASSERT_EQ(image->getType(), graphics::kTypeImage);
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Add Image");
    EXPECT_NEAR(image->getSize().width / image->getSize().height, 4.0, 1e-6) << "fitted to the picture";
    EXPECT_EQ(image->getName(), "logo.png");
    const CDoublePoint imageCentre = image->getCenter();
    const CDoubleSize imageSize = image->getSize();

    // Rotate Right and a horizontal flip of the picture.
    editor->clearSelection(false);
    editor->select(image.get());
    ASSERT_TRUE(editor->rotate(90));
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Rotate");
    EXPECT_NEAR(image->getRotation(), 90, 1e-9);
    ASSERT_TRUE(editor->mirror(1));
    EXPECT_EQ(editor->getUndoOperation()->getName(), "Flip horizontal");
    EXPECT_TRUE(image->getAttributeFlag(1));
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "mainframe_editor_commands.png");

    // Undo, step by step back to the page as it was.
    editor->undo();
    EXPECT_FALSE(image->getAttributeFlag(1));
    editor->undo();
    EXPECT_NEAR(image->getRotation(), 0, 1e-9);
    EXPECT_EQ(image->getCenter(), imageCentre);
    EXPECT_EQ(image->getSize(), imageSize);
    editor->undo();
    EXPECT_EQ(page->getElementCount(), elements0 + 1);
    editor->undo();
    EXPECT_EQ(plainText(title), "Hello");
    editor->undo();
    EXPECT_EQ(page->getElementCount(), elements0);
    EXPECT_EQ(row->getItemCount(), 0);
    EXPECT_EQ(title->getCenter(), titleCentre);
    EXPECT_FALSE(editor->canUndo());
}
