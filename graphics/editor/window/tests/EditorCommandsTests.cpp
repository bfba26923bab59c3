// The editor's commands in a real window: inserts, the change commands with
// their dialogs answered through the dialog runner, and the selection
// commands; each one named undo step that undo takes back. The prompt of a
// template id once for real through XTest.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicMirror.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/animation/GIFAnimation.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics/components/EditTableDialog.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/MoveResizeDialog.h"
#include "graphics/components/Operation.h"
#include "graphics/components/ScaleMarginsDialog.h"
#include "graphics/components/TableCtrl.h"
#include "graphics/components/TableOperations.h"
#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>
#include <wx/zipstrm.h>

#include <cmath>
#include <deque>
#include <functional>

namespace {

using namespace graphics;
using namespace graphics::components;

// Answers the editor's dialogs as a test scripts them: modal runs through
// `modal` (Cancel without one), file choosers and prompts from queues
// (Cancel when empty), message boxes with OK, all of them recorded.
class ScriptedRunner : public IDialogRunner {
public:
    // Installs itself as the process-wide runner for as long as it lives. The destructor sets null
    // and not an earlier runner, so two of these must not overlap. As a member of the fixture it
    // is in place before the fixture's constructor body runs and goes after its destructor body.
    ScriptedRunner() { setDialogRunner(this); }
    ~ScriptedRunner() override { setDialogRunner(nullptr); }

    int runModal(wxTopLevelWindow* window) override
    {
        // Counted before the answer is chosen, so a run that ends in Cancel for want of a script
        // counts too.
        ++modalRuns;
        // The script runs inside the editor's command, while the dialog exists but is not shown by
        // this runner. It may work on the dialog's controls and then returns the code the dialog
        // would have ended with.
        return modal ? modal(window) : wxID_CANCEL;
    }
    // Records the request and answers from the queue. An empty queue gives an optional that holds
    // an empty string, which stands for Cancel. That is not the same as no value, which
    // getTextFromUser uses to decline the prompt.
    std::optional<wxString> chooseFile(wxWindow*, const wxString& title, const wxString& wildcard,
                                       const wxString& folder, long style) override
    {
        lastTitle = title;
        lastWildcard = wildcard;
        lastFolder = folder;
        lastStyle = style;
        return pop(files);
    }
    std::optional<wxString> getTextFromUser(wxWindow*, const wxString& message, const wxString& caption,
                                            const wxString& value) override
    {
        // No value means the runner does not answer and the real prompt appears. Nothing is
        // recorded in this case, so the last... fields keep what an earlier call left.
        if (realPrompt) {
            return std::nullopt;
        }
        lastTitle = caption;
        lastMessage = message;
        lastValue = value;
        return pop(texts);
    }
    // The caption and style are dropped; tests compare the text alone, in the order the boxes
    // came.
    std::optional<int> showMessage(wxWindow*, const wxString& message, const wxString&, long) override
    {
        messages.push_back(message);
        return wxOK;
    }

    // Must be set before the command that opens the dialog, because the command calls it before it
    // returns. It stays set for later dialogs until a test replaces it or assigns nullptr.
    std::function<int(wxTopLevelWindow*)> modal;
    std::deque<wxString> files;
    std::deque<wxString> texts;
    std::vector<wxString> messages;
    wxString lastTitle, lastWildcard, lastFolder, lastMessage, lastValue;
    // Still 0 as long as no file chooser was asked for, which a test uses to show that none was
    // opened.
    long lastStyle = 0;
    int modalRuns = 0;
    bool realPrompt = false;

private:
    // Takes answers first in, first out. An empty string pushed by a test and an exhausted queue
    // look the same to the caller.
    static wxString pop(std::deque<wxString>& queue)
    {
        if (queue.empty()) {
            return wxString();
        }
        wxString answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// Records what the editor tells its host. Additions and selection changes go into one list, so
// that a test can check which came first and not just that both happened.
struct Listener : IEditorListener {
    void appendInsertMenuItems(wxMenu*) override {}
    void appendContextMenuItems(wxMenu*) override {}
    void onElementAdded(CGraphicElement* element) override
    {
        added.push_back(element);
        order.push_back("added");
    }
    // With veto set, the operation is refused before it runs; the commands then have to leave the
    // document as it was.
    bool onBeforeOperation(COperation*, bool, bool) override { return !veto; }
    void onAfterOperation(COperation*, bool, bool) override {}
    orvo::P<COperation> createEditOperation(CGraphicElement*, bool&) override { return nullptr; }
    void onSelectionChanged() override { order.push_back("selection"); }
    void onDragStarted() override {}
    void onFolderChosen(int kind, const wxFileName& folder) override
    {
        folderKind = kind;
        chosenFolder = folder;
    }

    bool veto = false;
    // Plain pointers that keep nothing alive; good for counting and comparing while the document
    // holds the elements.
    std::vector<CGraphicElement*> added;
    std::vector<std::string> order;
    // Stays -1 until a folder is reported, so a test can tell "kind 0" from "never told".
    int folderKind = -1;
    wxFileName chosenFolder;
};

// Counts what one hub fires.
struct HubCount : wxEvtHandler {
    int count = 0;
    void onNotify(CNotifyEvent&) { ++count; }
};

// A fresh frame, editor and 400 x 300 page for each test, with the scripted runner, the listener
// and two hub counters attached. The three suites below are aliases of this one type. Tests build
// their elements with box or directly on the document, select them with selectOnly and then call
// an editor command, so that the undo history holds nothing but the commands under test.
struct Fixture : ::testing::Test {
    Fixture()
    {
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        // A function-local static: the resource handlers and the layouts are loaded by the first
        // fixture of the process, and later ones reuse the result. The check below still runs for
        // every fixture, so a failed load shows up in each test.
        static const bool resources = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(VELMORA_DATA_DIR "/skins/default/halv.xrc");
        }();
        // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(resources) << "the number dialogs' layouts";
        // Set here and put back in the destructor so that numbers in the dialogs do not depend on
        // the machine. The move and resize test needs the fields to show page coordinates one to
        // one: a left edge of 10 has to read as 10.
        detail::overrideMeasurementSystem(0);
        // The frame is a wxWidgets top-level window and owns the editor as its child. Neither
        // pointer is deleted here; the destructor asks the frame to destroy itself and the editor
        // goes with it.
        frame = new wxFrame(nullptr, wxID_ANY, "commands", wxPoint(30, 30), wxSize(640, 480));
        editor = new CEditor(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // Gives the toolkit a chance to handle the show and the layout, so the editor has its real
        // size before it gets a document.
        testsupport::letToolkitWork(5);
        document = CGraphicDocument::create();
        // Its centre (200, 150) and its shorter side of 300 turn up in the expected values of
        // several tests.
        document->setContentBox(CDoubleRect(0, 0, 400, 300));
        editor->setDocument(document.get());
        editor->setEditorListener(&listener);
        // Connected after the document is set, so what setDocument may fire is not counted.
        editor->getModifiedHub()->connect(&modified, &HubCount::onNotify);
        editor->getStructureHub()->connect(&structure, &HubCount::onNotify);
    }
    // The listener is taken off first, so nothing is reported to it during teardown. Destroy on a
    // frame is deferred, so the toolkit needs some turns to really delete it; this happens while
    // the members, which the editor may still refer to, are alive.
    ~Fixture() override
    {
        editor->setEditorListener(nullptr);
        frame->Destroy();
        testsupport::letToolkitWork(2);
        detail::overrideMeasurementSystem(-1);
    }

    // Adds the rectangle straight to the document and not through the editor, so it leaves no undo
    // step and historyCount does not see it.
    orvo::P<CGraphicElement> box(double x, double y, double w, double h)
    {
        orvo::P<CGraphicElement> element =
            CGraphicRectangle::create(CDoubleRect(x, y, w, h), *wxBLACK_PEN, *wxBLUE_BRUSH);
        element->setSelectable(true);
        document->addElement(element.get());
        return element;
    }
    // Replaces the selection without going through a command. The handles are rebuilt once at the
    // end, when all elements are in; an empty list leaves nothing selected.
    void selectOnly(std::initializer_list<CGraphicElement*> elements)
    {
        editor->clearSelection(false);
        for (CGraphicElement* element : elements) {
            editor->select(element, false);
        }
        editor->rebuildHandles();
    }
    // Falls back to an empty string when there is nothing to undo, so a wrong expectation fails as
    // a comparison and does not call getName on a missing operation.
    wxString undoName() const
    {
        return editor->canUndo() ? editor->getUndoOperation()->getName() : wxString();
    }
    // Finds the number of undoable steps by undoing them all and then redoing exactly as many.
    // Steps already undone before the call are not counted and stay redoable. It drives the
    // history itself and not editor->undo(), and callers rely on that: the insert test still
    // expects its selection afterwards, and the arrange test an unchanged structure count.
    int historyCount() const
    {
        int count = 0;
        auto* history = editor->getHistory();
        while (history->canUndo()) {
            history->undo();
            ++count;
        }
        for (int i = 0; i < count; ++i) {
            history->redo();
        }
        return count;
    }
    // Fills the picture with one colour and writes PNG data whatever extension the name has. The
    // same name used twice overwrites the first file.
    wxString writePicture(const char* name, int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 40, 40);
        const wxString path = wxString::FromUTF8(dir.file(name));
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    // Members are destroyed in reverse order and after the destructor's body. The folder therefore
    // outlives the rest, and the runner, the listener and the counters are still there while the
    // frame is being deleted.
    testsupport::TempDir dir;
    ScriptedRunner runner;
    wxFrame* frame = nullptr;
    CEditor* editor = nullptr;
    orvo::P<CGraphicDocument> document;
    Listener listener;
    HubCount modified;
    HubCount structure;
};

// Allows for rounding, since scaling and rotating work in doubles. A failure is reported at these
// lines, which is why the loops over cases add a trace naming the case.
void expectNear(const CDoublePoint& actual, const CDoublePoint& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectNear(const CDoubleSize& actual, const CDoubleSize& expected)
{
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// ---- change commands ----

using EditorChange = Fixture;

TEST_F(EditorChange, APictureFitsItsPlaceholderAndLargePicturesAreLimited)
{
    // width and height are the picture file's pixels, storedWidth and storedHeight those of the
    // bitmap kept in the element. placeholder and size are in page units, before and after the
    // command.
    struct Case {
        int width, height;
        CDoubleSize placeholder, size;
        int storedWidth, storedHeight;
    };
    // The first picture is scaled by the smaller of 200/400 and 100/400, so the square becomes 100
    // x 100. The second exceeds 3000 pixels and is stored at half size, 3000 x 1500, keeping its
    // 2:1 shape. The third lies exactly on the limit and is stored unchanged.
    const Case cases[] = {
        {400, 400, {200, 100}, {100, 100}, 400, 400},
        {6000, 3000, {200, 100}, {200, 100}, 3000, 1500},
        {3000, 3000, {100, 100}, {100, 100}, 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        orvo::P<CGraphicElement> image = CGraphicImage::create();
        image->setSize(c.placeholder);
        image->setCenter(200, 150);
        image->setSelectable(true);
        // The name appears in the file dialog's title and is replaced by the loaded file's name,
        // so undo has to bring it back.
        image->setName("Placeholder");
        document->addElement(image.get());
        selectOnly({image.get()});
        // Queued before the command, which asks for the file and finishes before editSelection
        // returns.
        runner.files.push_back(writePicture("picture.png", c.width, c.height));
        ASSERT_TRUE(editor->editSelection());
        EXPECT_EQ(undoName(), "Change Image");
        auto* picture = static_cast<CGraphicImage*>(image.get());
        ASSERT_TRUE(picture->getBitmap());
        EXPECT_EQ(picture->getBitmap()->GetWidth(), c.storedWidth);
        EXPECT_EQ(picture->getBitmap()->GetHeight(), c.storedHeight);
        expectNear(image->getSize(), c.size);
        // The size may shrink to the picture's proportions, but about the centre, so the element
        // does not wander on the page.
        expectNear(image->getCenter(), CDoublePoint(200, 150));
        EXPECT_TRUE(image->isModified());
        // One undo has to take back the bitmap, the size and the name together.
        editor->undo();
        EXPECT_FALSE(picture->getBitmap());
        expectNear(image->getSize(), c.placeholder);
        EXPECT_EQ(image->getName(), "Placeholder");
        // Clears the page for the next case; the command is already undone, so the image is as it
        // was added.
        document->removeElement(image.get());
    }
    EXPECT_EQ(runner.lastTitle, "Open image Placeholder");
    EXPECT_EQ(runner.lastWildcard,
              "All valid formats (*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;"
              "*.tif|All files (*.*)|*.*");
    EXPECT_EQ(runner.lastStyle, 257);
}

TEST_F(EditorChange, ThePictureFileGivesNameAndPathAndItsFolderIsRemembered)
{
    orvo::P<CGraphicElement> image = CGraphicImage::create();
    image->setSize(100, 100);
    image->setSelectable(true);
    document->addElement(image.get());
    selectOnly({image.get()});
    const wxString path = writePicture("Logo.PNG", 20, 10);
    runner.files.push_back(path);
    ASSERT_TRUE(editor->editSelection());
    // The name is the file name without its folder and with its case kept, while getFileName holds
    // the full path.
    EXPECT_EQ(image->getName(), "Logo.PNG");
    EXPECT_EQ(static_cast<CGraphicImage*>(image.get())->getFileName().GetFullPath(), path);
    const wxString folder = wxFileName(path).GetPath();
    EXPECT_EQ(editor->getLastFileName(0).GetPath(), folder);
    // The folder reaches the host as well as the editor's own memory, under the same kind 0.
    EXPECT_EQ(listener.folderKind, 0);
    EXPECT_EQ(listener.chosenFolder.GetPath(), folder);

    // The next dialog opens there; a file that is no picture is answered with
    // a message and no step.
    const wxString broken = wxString::FromUTF8(dir.file("broken.png"));
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete when the editor reads it. 13 is the length of the text without its terminating
    // zero.
    wxFFileOutputStream(broken).Write("not a picture", 13);
    runner.files.push_back(broken);
    EXPECT_FALSE(editor->editSelection());
    // Compares just the beginning, so a separator or more after the folder does not matter.
    EXPECT_EQ(runner.lastFolder.substr(0, folder.size()), folder);
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0], "The image could not be loaded.");
    // The failed load must not leave an empty step: the one step is the picture changed above.
    EXPECT_EQ(historyCount(), 1);
    // Cancel: nothing.
    EXPECT_FALSE(editor->editSelection());
    // The file queue is empty by now, so the chooser answered with an empty string.
    EXPECT_EQ(historyCount(), 1);
}

// The reader is chosen by the file's extension and not by its contents. Three files must load,
// each as the right kind of animation, and a GIF named as a zip must be refused without a trace in
// the history, the element or the folder memory.
TEST_F(EditorChange, AnimationsAreReadByTheirExtension)
{
    // One GIF (4 x 4) and one zip of frames (24 x 12), each also under the
    // other's name.
    wxImage frame(24, 12);
    frame.SetRGB(wxRect(0, 0, 24, 12), 10, 200, 10);
    const wxString gif = wxString::FromUTF8(dir.file("ANIM.GIF"));
    // The upper-case extension checks that the comparison ignores case.
    ASSERT_TRUE(wxCopyFile(VELMORA_TEST_GIF, gif));
    const wxString zip = wxString::FromUTF8(dir.file("frames.zip"));
    {
        wxMemoryOutputStream bytes;
        {
            wxZipOutputStream archive(bytes, -1, wxConvISO8859_1);
            for (int i = 1; i <= 2; ++i) {
                archive.PutNextEntry(wxString::Format("frame%d.png", i));
                wxMemoryOutputStream png;
                ASSERT_TRUE(frame.SaveFile(png, wxBITMAP_TYPE_PNG));
                // A memory output stream hands out its contents by copying, so each finished
                // stream goes through a vector of its exact size.
                std::vector<char> data(png.GetSize());
                png.CopyTo(data.data(), data.size());
                archive.Write(data.data(), data.size());
            }
            // Closing writes the archive's directory of entries. It has to happen before the bytes
            // are copied below, or the file could not be read as a zip.
            archive.Close();
        }
        std::vector<char> data(bytes.GetSize());
        bytes.CopyTo(data.data(), data.size());
        wxFFileOutputStream(zip).Write(data.data(), data.size());
    }
    // An extension that is neither gif nor zip is expected to be read as a zip of frames.
    const wxString zipAsOther = wxString::FromUTF8(dir.file("frames.anim"));
    ASSERT_TRUE(wxCopyFile(zip, zipAsOther));
    const wxString gifAsZip = wxString::FromUTF8(dir.file("anim.zip"));
    ASSERT_TRUE(wxCopyFile(gif, gifAsZip));

    orvo::P<animation::CGraphicAnimationImage> element = animation::CGraphicAnimationImage::create();
    element->setSize(100, 100);
    element->setSelectable(true);
    document->addElement(element.get());
    selectOnly({element.get()});
    for (const wxString& path : {gif, zip, zipAsOther}) {
        SCOPED_TRACE(path.ToStdString());
        runner.files.push_back(path);
        // Undo at the end of the round before has cleared the selection, and editSelection works
        // on the selected element.
        selectOnly({element.get()});
        ASSERT_TRUE(editor->editSelection());
        EXPECT_EQ(undoName(), "Change Animation");
        ASSERT_TRUE(element->hasAnimation());
        orvo::P<animation::IAnimation> loaded = element->getAnimation();
        // Checks both directions: the GIF must be a CGIFAnimation and the two archives must not
        // be.
        EXPECT_EQ(path == gif, orvo::dynamicCast<animation::CGIFAnimation>(loaded.get()) != nullptr);
        EXPECT_EQ(loaded->getWidth(), path == gif ? 4 : 24);
        // The GIF is square and fills the 100 x 100 element. The frames are 24 x 12, so the width
        // of 100 gives a height of 50.
        expectNear(element->getSize(), path == gif ? CDoubleSize(100, 100) : CDoubleSize(100, 50));
        editor->undo();
        EXPECT_FALSE(element->hasAnimation());
        expectNear(element->getSize(), CDoubleSize(100, 100));
    }
    // A GIF under a zip name is no zip of frames: a message, no step, and the
    // remembered folder stays as it was.
    selectOnly({element.get()});
    runner.files.push_back(gifAsZip);
    EXPECT_FALSE(editor->editSelection());
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0], "The animation could not be loaded.");
    // Three animations were loaded before this point and still nothing is remembered: the folder
    // under 0 and the host's notice belong to pictures, not to animations.
    EXPECT_FALSE(editor->getLastFileName(0).IsOk());
    EXPECT_EQ(listener.folderKind, -1);
}

TEST_F(EditorChange, TheTableDialogConfirmedIsOneStepThatUndoRestores)
{
    orvo::P<CGraphicElement> element = CGraphicTable::create();
    auto* table = static_cast<CGraphicTable*>(element.get());
    // With these arguments the dialog's control is expected to report two columns, and the test
    // then uses the cell (1, 0).
    table->setRowColumnCount(2, 1);
    element->setSize(120, 40);
    element->setSelectable(true);
    document->addElement(element.get());
    selectOnly({element.get()});
    // Looks at the document's own table every time it is called, so it can show the state during
    // the dialog, after OK and after undo. A cell without a buffer reads as empty.
    const auto cellText = [table] {
        const wxRichTextBuffer* buffer = table->getCell(1, 0)->getRichTextBuffer();
        return buffer ? buffer->GetText() : wxString();
    };
    // Runs inside editSelection below. The checks are EXPECT because ASSERT needs a function that
    // returns nothing, and this one must return the dialog's result; the same holds for the other
    // scripts that return a code.
    runner.modal = [&](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditTableDialog*>(window);
        EXPECT_TRUE(dialog);
        EXPECT_FALSE(dialog->isTableMode());
        CTableCtrl* control = dialog->getTableCtrl();
        EXPECT_EQ(control->getColumnCount(), 2);
        EXPECT_NE(control->getTable(), table) << "the editor works on a copy";
        orvo::P<COperationGraphicTableCellSetRichTextBuffer> change(
            new COperationGraphicTableCellSetRichTextBuffer("Change text"), orvo::takeOver);
        // The operation is aimed at the control's cell and run by the control, so it changes the
        // dialog's copy and belongs to the dialog's work, not to the editor's history.
        change->addObject(control->getCell(1, 0).get());
        wxRichTextBuffer text;
        text.AddParagraph("Cell text");
        change->setRichTextBuffer(&text);
        EXPECT_TRUE(control->runOperation(change.get()));
        EXPECT_EQ(cellText(), "") << "the document's table waits for OK";
        // This dialog reports acceptance with its own code; wxID_OK is what the shape and text
        // dialogs return.
        return int(CEditTableDialog::kConfirmed);
    };
    ASSERT_TRUE(editor->editSelection());
    EXPECT_EQ(undoName(), "Change Table");
    EXPECT_EQ(cellText(), "Cell text");
    EXPECT_EQ(document->getElement(0), element) << "the same element, changed";
    editor->undo();
    EXPECT_EQ(cellText(), "");
    // After one undo nothing is left, so the change made inside the dialog did not become a step
    // of its own.
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(EditorChange, TheShapeDialogPreviewsThePageAndConfirmsTheKind)
{
    // Added first, so it has index 0 and the edited shape index 1; the preview must keep that
    // order.
    orvo::P<CGraphicElement> other = box(10, 10, 50, 50);
    orvo::P<CGraphicShape> shape =
        CGraphicShape::create(CDoubleRect(100, 100, 80, 60), *wxBLACK_PEN, *wxRED_BRUSH);
    shape->setSelectable(true);
    document->addElement(shape.get());
    selectOnly({shape.get()});
    runner.modal = [&](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditShapeDialog*>(window);
        EXPECT_TRUE(dialog);
        CGraphicDocument* preview = dialog->getPreviewDocument();
        EXPECT_EQ(preview->getElementCount(), 2);
        EXPECT_EQ(preview->getElement(0), other) << "the page's elements themselves";
        EXPECT_EQ(preview->getElement(1).get(), dialog->getWorkingShape()) << "in the edited shape's place";
        EXPECT_EQ(dialog->getPreview()->getBackground().start, editor->getBackground().start);
        wxRadioButton* ellipse = dialog->getShapeButton(CGraphicShape::kEllipse);
        // SetValue changes the button without sending an event. The dialog learns of the choice
        // through the event built and processed by hand below.
        ellipse->SetValue(true);
        wxCommandEvent choice(wxEVT_RADIOBUTTON, ellipse->GetId());
        ellipse->GetEventHandler()->ProcessEvent(choice);
        return int(wxID_OK);
    };
    ASSERT_TRUE(editor->editSelection());
    EXPECT_EQ(undoName(), "Change shape");
    EXPECT_EQ(shape->getShapeType(), CGraphicShape::kEllipse);
    editor->undo();
    EXPECT_EQ(shape->getShapeType(), CGraphicShape::kRectangle);
}

TEST_F(EditorChange, TheTextEditorConfirmedChangesTheTextCancelledAddsNothing)
{
    // Cancelled: no element, no step.
    EXPECT_FALSE(editor->addText(-1, -1, true, wxString()));
    EXPECT_EQ(document->getElementCount(), 0);
    EXPECT_FALSE(editor->canUndo());
    // The dialog was really opened and answered with Cancel, since no script is set yet. With an
    // empty id the text has to come from the dialog.
    EXPECT_EQ(runner.modalRuns, 1);

    runner.modal = [](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditTextDialog*>(window);
        EXPECT_TRUE(dialog);
        // Written into the dialog's control; the element gets it when the dialog ends with OK.
        dialog->getTextControl()->WriteText("Hello");
        return int(wxID_OK);
    };
    orvo::P<CGraphicElement> text = editor->addText(-1, -1, true, wxString());
    ASSERT_TRUE(text);
    EXPECT_EQ(static_cast<CGraphicText*>(text.get())->getPlainText(), "Hello");
    EXPECT_EQ(undoName(), "Add Text");
    // Adding the element and giving it its text count as a single step, and the cancelled attempt
    // left none.
    EXPECT_EQ(historyCount(), 1);

    // Set directly on the element, so it adds no step; the next dialog must show this id as its
    // title.
    text->setContentId("title");
    runner.modal = [](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CEditTextDialog*>(window);
        EXPECT_EQ(dialog->getTitleText(), "title");
        // Without moving to the end first, the new text could land in front of "Hello".
        dialog->getTextControl()->MoveEnd();
        dialog->getTextControl()->WriteText(" world");
        return int(wxID_OK);
    };
    ASSERT_TRUE(editor->editSelection());
    EXPECT_EQ(undoName(), "Change Text");
    EXPECT_EQ(static_cast<CGraphicText*>(text.get())->getPlainText(), "Hello world");
    EXPECT_TRUE(text->isModified());

    runner.modal = [](wxTopLevelWindow* window) {
        dynamic_cast<CEditTextDialog*>(window)->getTextControl()->WriteText("lost");
        return int(wxID_CANCEL);
    };
    EXPECT_FALSE(editor->editSelection());
    EXPECT_EQ(static_cast<CGraphicText*>(text.get())->getPlainText(), "Hello world");
    // Two steps are left, as the cancelled edit added none: the first undo takes back the changed
    // text, the second the element itself.
    editor->undo();
    EXPECT_EQ(static_cast<CGraphicText*>(text.get())->getPlainText(), "Hello");
    editor->undo();
    EXPECT_EQ(document->getElementCount(), 0);
}

// ---- inserts ----

using EditorInsert = Fixture;

TEST_F(EditorInsert, PlacesOnTheFreeDiagonalOrAtTheGivenTopLeft)
{
    // A text is 120 x 20, so the centre (60, 35) means a top left of (0, 25). That place is taken
    // for the next text, which moves 10 to the right and 10 down, and so does the third. The id
    // given keeps the text dialog closed.
    for (const CDoublePoint expected : {CDoublePoint(60, 35), CDoublePoint(70, 45), CDoublePoint(80, 55)}) {
        orvo::P<CGraphicElement> text = editor->addText(-1, -1, true, "id");
        ASSERT_TRUE(text);
        expectNear(text->getCenter(), expected);
        expectNear(text->getSize(), CDoubleSize(120, 20));
        EXPECT_EQ(undoName(), "Add Text");
    }
    // Unlike a text with an id, a new shape goes through its dialog, which has to be confirmed.
    runner.modal = [](wxTopLevelWindow*) { return int(wxID_OK); };
    orvo::P<CGraphicElement> shape = editor->addShape(10, 20, true, CGraphicShape::kEllipse, nullptr);
    ASSERT_TRUE(shape);
    // Both coordinates are given, so they are the top left corner and not the centre; the diagonal
    // is not used.
    expectNear(shape->getTopLeft(), CDoublePoint(10, 20));
    expectNear(shape->getSize(), CDoubleSize(120, 90));
    EXPECT_EQ(static_cast<CGraphicShape*>(shape.get())->getShapeType(), CGraphicShape::kEllipse);
    EXPECT_EQ(undoName(), "Add shape");
    // One coordinate below 0 takes the diagonal.
    orvo::P<CGraphicElement> animation = editor->addAnimation(-1, 10, true);
    ASSERT_FALSE(animation) << "the file dialog was cancelled";
    // Three texts and the shape; the cancelled animation added neither an element nor a step.
    EXPECT_EQ(document->getElementCount(), 4);
    EXPECT_EQ(historyCount(), 4);
    // An insert selects the new element alone, and the cancelled one left that selection in place.
    // historyCount has replayed all four steps just before, so the selection must survive that
    // too.
    EXPECT_EQ(editor->getSelectionCount(), 1);
    EXPECT_EQ(editor->getSelectedElement(0), shape);
    EXPECT_TRUE(shape->isSelectable() && shape->isDoubleClickEditable());
    editor->undo();
    EXPECT_EQ(document->getElementCount(), 3);
}

TEST_F(EditorInsert, ATextIdTakesTheResolversTextWithoutADialog)
{
    struct Resolver : orvo::CObject, ITextIdResolver {
        // An id it does not know gives an empty string, which is the second case tested here.
        wxString resolveText(const wxString& id) override { return id == "name" ? "Jane" : wxString(); }
    };
    orvo::P<Resolver> resolver = orvo::createObject<Resolver>();
    setTextIdResolver(resolver.get());
    orvo::P<CGraphicElement> known = editor->addText(-1, -1, true, "name");
    orvo::P<CGraphicElement> unknown = editor->addText(-1, -1, true, "other");
    // The resolver is set for the whole process, so it is taken off before this object goes and
    // before the first ASSERT, which could leave the test early.
    setTextIdResolver(nullptr);
    ASSERT_TRUE(known && unknown);
    EXPECT_EQ(static_cast<CGraphicText*>(known.get())->getPlainText(), "Jane");
    EXPECT_EQ(known->getContentId(), "name");
    // An id that cannot be resolved still adds the element: it keeps the id and has no text, and
    // no dialog steps in.
    EXPECT_EQ(static_cast<CGraphicText*>(unknown.get())->getPlainText(), "");
    EXPECT_EQ(unknown->getContentId(), "other");
    EXPECT_EQ(runner.modalRuns, 0);
}

TEST_F(EditorInsert, AVetoAddsNothingAndTheTableTellsFirst)
{
    // The listener now answers false in onBeforeOperation. The command must return nothing, leave
    // the page empty and not announce an element.
    listener.veto = true;
    EXPECT_FALSE(editor->addText(-1, -1, true, "id"));
    EXPECT_EQ(document->getElementCount(), 0);
    EXPECT_TRUE(listener.added.empty());
    listener.veto = false;

    orvo::P<CGraphicElement> table = CGraphicTable::create();
    static_cast<CGraphicTable*>(table.get())->setRowColumnCount(1, 1);
    listener.order.clear();
    // The table passed in is the one added and returned, not a copy.
    ASSERT_EQ(editor->addTable(-1, -1, static_cast<CGraphicTable*>(table.get()), true), table);
    // A table is announced before it is selected, a text after. The list is cleared before each
    // insert so that it holds that insert's events alone.
    EXPECT_EQ(listener.order, (std::vector<std::string>{"added", "selection"}));
    EXPECT_EQ(undoName(), "Add Table");
    listener.order.clear();
    ASSERT_TRUE(editor->addText(-1, -1, true, "id"));
    EXPECT_EQ(listener.order, (std::vector<std::string>{"selection", "added"}));
}

TEST_F(EditorInsert, APictureGivenOpensNoDialogAndIsLimited)
{
    wxImage large(6000, 3000);
    orvo::P<CGraphicElement> image = editor->addImage(-1, -1, true, wxBitmap(large));
    ASSERT_TRUE(image);
    EXPECT_EQ(runner.modalRuns, 0);
    // 0 is the runner's starting value, so chooseFile was not called.
    EXPECT_EQ(runner.lastStyle, 0) << "no file dialog";
    const wxBitmap* stored = static_cast<CGraphicImage*>(image.get())->getBitmap();
    ASSERT_TRUE(stored);
    // The limit for files applies to a bitmap handed over as well: 6000 x 3000 is halved to 3000 x
    // 1500.
    EXPECT_EQ(stored->GetWidth(), 3000);
    EXPECT_EQ(stored->GetHeight(), 1500);
    EXPECT_EQ(undoName(), "Add Image");
    // Without one, a cancelled file dialog adds nothing.
    EXPECT_FALSE(editor->addImage(-1, -1, true, wxNullBitmap));
    EXPECT_EQ(runner.lastStyle, 257);
    EXPECT_EQ(document->getElementCount(), 1);
}

// The side is 0.3 times the shorter side of the area the text goes into, and the centre is that
// area's centre. The area is the topmost control under the point, or else the content box.
TEST_F(EditorInsert, CircularTextsFitTheControlUnderThePoint)
{
    orvo::P<CGraphicControls> controls = CGraphicControls::create();
    // Covers x 100 to 200 and y 100 to 150. The later one covers x 150 to 190 and y 100 to 180, so
    // they overlap and (160, 120) lies in both.
    orvo::P<CGraphicHotspot> first = orvo::createObject<CGraphicHotspot>(CDoubleRect(100, 100, 100, 50));
    orvo::P<CGraphicHotspot> later = orvo::createObject<CGraphicHotspot>(CDoubleRect(150, 100, 40, 80));
    controls->addControl(first.get());
    controls->addControl(later.get());
    editor->setControls(controls.get());

    struct Case {
        CDoublePoint point;
        CDoublePoint centre;
        double side;
    };
    // Worked out: 0.3 x 50 = 15 for the first control, 0.3 x 40 = 12 for the later one and 0.3 x
    // 300 = 90 for the page. In the last case one negative coordinate is enough to count as no
    // point.
    const Case cases[] = {
        {{110, 110}, {150, 125}, 15}, // the first control only
        {{160, 120}, {170, 140}, 12}, // both: the later one wins
        {{10, 10}, {200, 150}, 90},   // none: the content box
        {{-1, 120}, {200, 150}, 90},  // no point: the content box
    };
    // The texts of earlier rounds stay on the page; they must not influence where the next one
    // goes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        orvo::P<CGraphicElement> text = editor->addCircularText(c.point.x, c.point.y, true, "id");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->getType(), kTypeTextCircle);
        expectNear(text->getCenter(), c.centre);
        expectNear(text->getSize(), CDoubleSize(c.side, c.side));
        EXPECT_EQ(undoName(), "Add Circular Text");
    }
    // The editor outlives this test's body, while the controls are held by a local; so it lets go
    // of them here.
    editor->setControls(nullptr);
}

// The two boxes together span (10, 20) to (100, 100). The mirror therefore starts at x 10 and y
// 100, the lower edge, and is 90 wide.
TEST_F(EditorInsert, TheMirrorLiesBelowTheSelectionAndShowsTheElementsThemselves)
{
    orvo::P<CGraphicElement> a = box(10, 20, 40, 40);
    orvo::P<CGraphicElement> b = box(60, 40, 40, 60);
    selectOnly({a.get(), b.get()});
    orvo::P<CGraphicElement> mirror = editor->addMirror(true);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(undoName(), "Add Mirror for selection");
    expectNear(mirror->getTopLeft(), CDoublePoint(10, 100));
    expectNear(mirror->getSize(), CDoubleSize(90, 20));
    // The mirror has a document of its own that holds the page's very elements, so a change to one
    // of them concerns both.
    orvo::P<CGraphicDocument> shown = static_cast<CGraphicMirror*>(mirror.get())->getDocument();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->getElementCount(), 2);
    EXPECT_EQ(shown->getElement(0), a) << "no copies";
    EXPECT_EQ(shown->getElement(1), b);
    // Nothing selected: an empty mirror at the origin, no NaN.
    editor->clearSelection(true);
    // There are no bounds to work from here; the command still succeeds and the geometry has to be
    // plain zeros.
    orvo::P<CGraphicElement> empty = editor->addMirror(true);
    ASSERT_TRUE(empty);
    expectNear(empty->getSize(), CDoubleSize(0, 0));
    expectNear(empty->getTopLeft(), CDoublePoint(0, 0));
}

// ---- selection commands ----

using EditorSelectionCommand = Fixture;

// The centres are (0, 0) and (10, 0), so the selection turns about (5, 0). After 90 degrees both
// centres have x 5 and lie 5 above and 5 below the axis, and each box has turned by 90 as well.
TEST_F(EditorSelectionCommand, RotateTurnsAboutTheSelectionsCentre)
{
    orvo::P<CGraphicElement> a = box(-2, -2, 4, 4);
    orvo::P<CGraphicElement> b = box(8, -2, 4, 4);
    selectOnly({a.get(), b.get()});
    ASSERT_TRUE(editor->rotate(90));
    EXPECT_EQ(undoName(), "Rotate");
    EXPECT_NEAR(a->getRotation(), 90, 1e-9);
    EXPECT_NEAR(b->getRotation(), 90, 1e-9);
    EXPECT_NEAR(a->getCenter().x, 5, 1e-9);
    EXPECT_NEAR(b->getCenter().x, 5, 1e-9);
    // The absolute value leaves the direction of the turn open; the next line then requires the
    // two to lie on opposite sides.
    EXPECT_NEAR(std::abs(a->getCenter().y), 5, 1e-9);
    EXPECT_NEAR(a->getCenter().y, -b->getCenter().y, 1e-9);
    editor->undo();
    expectNear(a->getCenter(), CDoublePoint(0, 0));
    EXPECT_NEAR(a->getRotation(), 0, 1e-9);
    editor->clearSelection(true);
    // With nothing selected the command reports false.
    EXPECT_FALSE(editor->rotate(90));
}

TEST_F(EditorSelectionCommand, FlipsToggleTheSwitchAndSwapSides)
{
    orvo::P<CGraphicElement> a = box(0, 0, 20, 10);
    orvo::P<CGraphicElement> b = box(40, 0, 20, 10);
    selectOnly({a.get()});
    // The argument is also the number of the flag that changes: 1 flips horizontally and 0
    // vertically. A single element is its own axis, so its centre stays put.
    ASSERT_TRUE(editor->mirror(1));
    EXPECT_EQ(undoName(), "Flip horizontal");
    EXPECT_TRUE(a->getAttributeFlag(1));
    EXPECT_FALSE(a->getAttributeFlag(0));
    expectNear(a->getCenter(), CDoublePoint(10, 5));
    // Flipping again switches the flag off; it is toggled, not set.
    ASSERT_TRUE(editor->mirror(1));
    EXPECT_FALSE(a->getAttributeFlag(1));

    selectOnly({a.get(), b.get()});
    ASSERT_TRUE(editor->mirror(1));
    // The pair spans x 0 to 60, so the axis is at 30 and the centres 10 and 50 trade places. Both
    // flags are switched on as well.
    expectNear(a->getCenter(), CDoublePoint(50, 5));
    expectNear(b->getCenter(), CDoublePoint(10, 5));
    EXPECT_TRUE(a->getAttributeFlag(1) && b->getAttributeFlag(1));
    // Both centres lie on the horizontal axis at y 5, so the vertical flip changes the flags and
    // no position.
    ASSERT_TRUE(editor->mirror(0));
    EXPECT_EQ(undoName(), "Flip vertical");
    EXPECT_TRUE(a->getAttributeFlag(0));
    // Takes back the vertical flip and then the flip of the pair. The two single flips before them
    // cancel out, so the element ends as it began.
    editor->undo();
    editor->undo();
    expectNear(a->getCenter(), CDoublePoint(10, 5));
    EXPECT_FALSE(a->getAttributeFlag(1) || a->getAttributeFlag(0));
}

// The four fields are left, top, width and height of the selection. The new values give a scale
// for each axis, and every selected element is carried from the old rectangle to the new one.
TEST_F(EditorSelectionCommand, MoveOrResizeScalesFromTheOldRectangleToTheNew)
{
    orvo::P<CGraphicElement> a = box(10, 10, 100, 50);
    selectOnly({a.get()});
    runner.modal = [](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CMoveResizeDialog*>(window);
        EXPECT_EQ(dialog->getField(0)->GetValue(), formatNumber(10, 1, 2));
        const char* values[] = {"20", "30", "200", "50"};
        for (int i = 0; i < 4; ++i) {
            dialog->getField(i)->SetValue(values[i]);
        }
        return int(wxID_OK);
    };
    ASSERT_TRUE(editor->moveOrResize());
    EXPECT_EQ(undoName(), "Move or Resize");
    // The width goes from 100 to 200 while the height stays 50. The left edge 20 plus half of 200
    // gives 120, the top 30 plus half of 50 gives 55.
    expectNear(a->getCenter(), CDoublePoint(120, 55));
    expectNear(a->getSize(), CDoubleSize(200, 50));
    editor->undo();
    expectNear(a->getCenter(), CDoublePoint(60, 35));
    expectNear(a->getSize(), CDoubleSize(100, 50));

    // A flat selection is moved, never scaled by a division by zero.
    orvo::P<CGraphicElement> line = box(0, 100, 80, 0);
    selectOnly({line.get()});
    runner.modal = [](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CMoveResizeDialog*>(window);
        const char* values[] = {"10", "110", "160", "30"};
        // The height of 30 is asked for on purpose: the line's height is 0, and 30 / 0 would give
        // an infinite scale.
        for (int i = 0; i < 4; ++i) {
            dialog->getField(i)->SetValue(values[i]);
        }
        return int(wxID_OK);
    };
    ASSERT_TRUE(editor->moveOrResize());
    EXPECT_TRUE(std::isfinite(line->getSize().height));
    // The width doubles from 80 to 160 and the height stays 0. The centre is then 10 + 80 across
    // and simply the new top, 110, down.
    expectNear(line->getSize(), CDoubleSize(160, 0));
    expectNear(line->getCenter(), CDoublePoint(90, 110));
    // Cancelled: nothing.
    runner.modal = nullptr;
    EXPECT_FALSE(editor->moveOrResize());
    EXPECT_EQ(historyCount(), 1) << "the undone step was replaced";
}

TEST_F(EditorSelectionCommand, ArrangeMovesAndFitsAgainstTheTarget)
{
    orvo::P<CGraphicElement> a = box(0, 0, 20, 40);
    orvo::P<CGraphicElement> b = box(30, 60, 20, 40);
    selectOnly({a.get(), b.get()});
    // The selection is (0, 0, 50, 100), its centre (25, 50).
    ASSERT_TRUE(editor->arrange(0, CDoubleRect(25, 30, 100, 100)));
    EXPECT_EQ(undoName(), "Arrange");
    // Mode 0 brings centre to centre. The target's is (75, 80), so everything moves by 50 and 30:
    // (10, 20) becomes (60, 50) and (40, 80) becomes (90, 110).
    expectNear(a->getCenter(), CDoublePoint(60, 50));
    expectNear(b->getCenter(), CDoublePoint(90, 110));
    // Undo clears the selection.
    editor->undo();
    selectOnly({a.get(), b.get()});
    ASSERT_TRUE(editor->arrange(1, CDoubleRect(25, 30, 100, 100)));
    // Mode 1 moves along y alone, by the same 30; x stays 10.
    expectNear(a->getCenter(), CDoublePoint(10, 50));
    editor->undo();
    selectOnly({a.get(), b.get()});
    ASSERT_TRUE(editor->arrange(4, CDoubleRect(300, 0, 10, 200)));
    // Mode 4 fits the height: 100 becomes 200, so heights and vertical positions double, and the
    // centre at y 80 goes to 160. The target's x and its width of 10 are not used.
    expectNear(a->getSize(), CDoubleSize(20, 80));
    expectNear(b->getSize(), CDoubleSize(20, 80));
    EXPECT_NEAR(a->getCenter().x, 10, 1e-9);
    EXPECT_NEAR(b->getCenter().x, 40, 1e-9);
    EXPECT_NEAR(b->getCenter().y, 160, 1e-9);
    editor->undo();

    // Fit against a flat selection: moved along the flat side, not scaled.
    orvo::P<CGraphicElement> line = box(0, 200, 50, 0);
    selectOnly({line.get()});
    ASSERT_TRUE(editor->arrange(3, CDoubleRect(10, 210, 100, 30)));
    EXPECT_TRUE(std::isfinite(line->getSize().height));
    // Mode 3 fits the width, from 50 to 100. The target's height of 30 has no effect on the flat
    // side.
    expectNear(line->getSize(), CDoubleSize(100, 0));

    // Nothing selected: nothing runs, nothing fires.
    editor->clearSelection(true);
    // Read before historyCount on the next line, so the comparison below also covers that call's
    // undoing and redoing.
    const int structures = structure.count;
    const int steps = historyCount();
    EXPECT_FALSE(editor->arrange(0, CDoubleRect(0, 0, 10, 10)));
    EXPECT_EQ(structure.count, structures);
    EXPECT_EQ(historyCount(), steps);
}

// Index 0 is the back and the highest index the front. The boxes lie on top of each other, so
// nothing but the order tells them apart.
TEST_F(EditorSelectionCommand, FrontThenUndoRestoresTheOrderInOneStep)
{
    orvo::P<CGraphicElement> a = box(0, 0, 10, 10);
    orvo::P<CGraphicElement> b = box(0, 0, 10, 10);
    orvo::P<CGraphicElement> c = box(0, 0, 10, 10);
    selectOnly({a.get()});
    ASSERT_TRUE(editor->changeZOrder(true));
    EXPECT_EQ(undoName(), "Selection to front");
    EXPECT_EQ(document->indexOf(a.get()), 2);
    editor->undo();
    EXPECT_EQ(document->indexOf(a.get()), 0);
    // Undo must put the element back at its old index, with the others in their old places.
    EXPECT_EQ(document->indexOf(c.get()), 2);
    selectOnly({c.get()});
    ASSERT_TRUE(editor->changeZOrder(false));
    EXPECT_EQ(undoName(), "Selection to back");
    EXPECT_EQ(document->indexOf(c.get()), 0);
    // With c moved to index 0 the other two keep their order behind it, so b ends at 2.
    EXPECT_EQ(document->indexOf(b.get()), 2);
}

TEST_F(EditorSelectionCommand, GroupFitScaleMarginsEachOneStep)
{
    orvo::P<CGraphicElement> a = box(0, 0, 10, 10);
    orvo::P<CGraphicElement> image = CGraphicImage::create();
    static_cast<CGraphicImage*>(image.get())->setBitmap(wxBitmap(wxImage(400, 100)));
    image->setSize(100, 100);
    image->setSelectable(true);
    document->addElement(image.get());
    selectOnly({a.get(), image.get()});
    ASSERT_TRUE(editor->groupElements());
    EXPECT_EQ(undoName(), "Group Elements");
    // Grouping is checked from one member to another; both stay elements of the page that can be
    // selected alone.
    EXPECT_TRUE(a->isInSameGroup(image.get()));

    // The image alone, although it is grouped now. The rectangle must not come along, as fitting
    // throws for an element that is no image.
    selectOnly({image.get()});
    ASSERT_TRUE(editor->fitPlaceholderToImage());
    EXPECT_EQ(undoName(), "Fit placeholder to image");
    // The bitmap is 400 x 100, so a width of 100 gives a height of 25.
    expectNear(image->getSize(), CDoubleSize(100, 25));

    runner.modal = [](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CScaleMarginsDialog*>(window);
        // Field 1 is the top margin and field 3 the bottom one, as the checks below show; the
        // other two are left as the dialog filled them.
        dialog->getField(1)->SetValue("4");
        dialog->getField(3)->SetValue("0");
        return int(wxID_OK);
    };
    ASSERT_TRUE(editor->changeScaleMargins());
    EXPECT_EQ(undoName(), "Change scale margins");
    const CScaleMargins margins = static_cast<CGraphicImage*>(image.get())->getScaleMargins();
    EXPECT_EQ(margins.top, 4);
    EXPECT_EQ(margins.bottom, 0);
    editor->undo();
    EXPECT_EQ(static_cast<CGraphicImage*>(image.get())->getScaleMargins().top, 0);
    selectOnly({a.get()});
    // A rectangle in the selection is an error and not a quiet false.
    EXPECT_THROW(editor->fitPlaceholderToImage(), orvo::CCastError);
}

TEST_F(EditorSelectionCommand, TemplateIdsChangeTheElementAndTellTheHost)
{
    orvo::P<CGraphicElement> a = box(0, 0, 10, 10);
    selectOnly({a.get()});
    // One answer for each prompt, in the order of the calls below: text id, content id and three
    // times the index. The empty last one acts like Cancel.
    runner.texts = {"greeting", "photo", "12a", "42", ""};
    editor->insertTextId();
    EXPECT_EQ(runner.lastMessage, "Text Id:");
    EXPECT_EQ(runner.lastTitle, "Insert Text Id");
    EXPECT_EQ(a->getTextId(), "greeting");
    editor->insertContentId();
    EXPECT_EQ(runner.lastTitle, "Insert Content Id");
    EXPECT_EQ(a->getContentId(), "photo");
    EXPECT_TRUE(a->isModified());
    // One notice for each id changed. These commands go around the undo history, so this count is
    // how the host hears of the change.
    EXPECT_EQ(modified.count, 2);

    // Not a whole number: a message and no change.
    editor->insertContentIndex();
    EXPECT_EQ(runner.lastMessage, "Content Index:");
    // The prompt starts with the element's present index.
    EXPECT_EQ(runner.lastValue, "0");
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0], "Error parsing integer.");
    EXPECT_EQ(a->getContentIndex(), 0);
    // The answer "12a" is refused as a whole and not read as 12, and no change is announced.
    EXPECT_EQ(modified.count, 2);
    editor->insertContentIndex();
    EXPECT_EQ(a->getContentIndex(), 42);
    // An empty answer leaves the index.
    editor->insertContentIndex();
    EXPECT_EQ(a->getContentIndex(), 42);
    EXPECT_FALSE(editor->canUndo()) << "no operation";
}

// The prompt blocks insertContentId until it is closed, so the typing has to come from a timer
// that fires inside the prompt's own event loop. Every tick looks for the dialog until it is on
// screen, then clicks into its field, types and presses Return.
TEST_F(EditorSelectionCommand, TheContentIdPromptTypedForReal)
{
    orvo::P<CGraphicElement> a = box(0, 0, 10, 10);
    selectOnly({a.get()});
    runner.realPrompt = true;
    bool typed = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxTextEntryDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            // A dialog may be in the list before it is visible; clicks at its position would then
            // go elsewhere.
            if (auto* entry = dynamic_cast<wxTextEntryDialog*>(window); entry && entry->IsShownOnScreen()) {
                dialog = entry;
            }
        }
        wxTextCtrl* field = nullptr;
        // Without a dialog this runs over an empty list, and the tick ends at the check below.
        for (wxWindow* child : dialog ? dialog->GetChildren() : wxWindowList()) {
            field = field ? field : dynamic_cast<wxTextCtrl*>(child);
        }
        // Either the prompt is not up yet and the next tick tries again, or the typing has begun.
        // The second matters because letToolkitWork below can deliver another tick while this one
        // is still running.
        if (!field || typed) {
            return;
        }
        // Set before any toolkit work, so that a nested tick finds it.
        typed = true;
        timer.Stop();
        // Typed where the pointer is: into the field, once it has the focus.
        wxUIActionSimulator input;
        // In screen coordinates: 10 pixels in from the field's left edge and halfway down. The
        // pauses between the steps let the toolkit take in one input before the next.
        input.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(10, field->GetSize().y / 2));
        testsupport::letToolkitWork(5);
        input.MouseClick();
        testsupport::letToolkitWork(5);
        input.Text("cover");
        testsupport::letToolkitWork(5);
        // Return confirms the prompt, which lets insertContentId below go on with the typed text.
        input.Char(WXK_RETURN);
        testsupport::letToolkitWork(5);
    });
    timer.Start(50);
    editor->insertContentId();
    timer.Stop();
    // Tells a prompt that never came up from one that lost or changed the text.
    EXPECT_TRUE(typed);
    EXPECT_EQ(a->getContentId(), "cover");
}

} // namespace
