// The graphic editor in a real window: the single edit entry and its
// listener, undo and redo, the menus it fills, keys, zoom, painting and the
// event forwarder.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicText.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/Operation.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <tuple>
#include <vector>

using namespace graphics;
using namespace graphics::components;

namespace {

// Answers onBeforeOperation with `allow` and keeps every question.
class Listener : public IEditorListener {
public:
    void appendInsertMenuItems(wxMenu*) override {}
    void appendContextMenuItems(wxMenu*) override {}
    // Raw pointers in the order of the calls, with no ownership: whoever reads them must know that
    // the document still holds the element.
    void onElementAdded(CGraphicElement* element) override { added.push_back(element); }
    bool onBeforeOperation(COperation* operation, bool undoing, bool redoing) override
    {
        // The question is stored before the answer is given, so a refused operation shows up here
        // too. The pointer does not keep the operation alive; tests only dereference it while the
        // editor's history or a local still does.
        asked.emplace_back(operation, undoing, redoing);
        return allow;
    }
    void onAfterOperation(COperation*, bool, bool) override { ++after; }
    orvo::P<COperation> createEditOperation(CGraphicElement*, bool&) override { return nullptr; }
    void onSelectionChanged() override { ++selectionChanges; }
    void onDragStarted() override {}
    void onFolderChosen(int, const wxFileName&) override {}

    // Read anew at every question, so a test can flip it between two steps on the same editor.
    bool allow = true;
    std::vector<std::tuple<COperation*, bool, bool>> asked;
    std::vector<CGraphicElement*> added;
    int after = 0;
    int selectionChanges = 0;
};

// The frame and the editor are plain pointers because wxWidgets deletes them, while the document
// and the listener belong to the fixture and live until after the destructor's body.
struct EditorWindow {
    EditorWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxDefaultPosition, wxSize(420, 300));
        // As a child of the frame the editor is deleted together with it, so nothing here deletes
        // it separately.
        editor = new CEditor(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // Applies the sizer at once, so the editor has its real size before a document is fitted
        // into it.
        frame->Layout();
        testsupport::letToolkitWork(5);
        document = CGraphicDocument::create();
        document->setContentBox(CDoubleRect(0, 0, 160, 90));
        editor->setDocument(document.get());
        // Attached last, so nothing that happens during the setup lands in the recorded lists.
        editor->setEditorListener(&listener);
    }
    ~EditorWindow()
    {
        // The listener is a member and dies right after this body, so the editor must let go of it
        // before the window is torn down.
        editor->setEditorListener(nullptr);
        // Destroy() on a top-level window only queues the deletion; the toolkit has to run
        // afterwards for it to take place before the next test.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // Pen and brush share the colour, so the box paints as one solid block. The caller gets a
    // counted pointer; the box is in no document yet.
    orvo::P<CGraphicElement> box(double x, double y, double w, double h, const wxColour& colour)
    {
        orvo::P<CGraphicElement> element =
            CGraphicRectangle::create(CDoubleRect(x, y, w, h), wxPen(colour), wxBrush(colour));
        element->setSelectable(true);
        return element;
    }

    // Takes the route of a menu click through the event handler. ProcessEvent() runs the handler
    // before it returns, so the effect can be checked on the next line.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
    CEditor* editor;
    orvo::P<CGraphicDocument> document;
    Listener listener;
};

// Only prepares the operation: the document stays as it is until the editor executes it.
orvo::P<COperationNewElement> addOperation(CGraphicDocument* document, CGraphicElement* element)
{
    // The undo and redo labels are built from this name, so the label checks depend on it.
    auto operation = makeOperationNewElement(document, "Add Text");
    operation->addElement(element);
    return operation;
}

} // namespace

TEST(Editor, ExecuteAsksTheListenerAndARefusalChangesNothing)
{
    EditorWindow w;
    auto red = w.box(10, 10, 20, 20, *wxRED);
    auto operation = addOperation(w.document.get(), red.get());

    w.listener.allow = false;
    EXPECT_FALSE(w.editor->executeOperation(operation));
    ASSERT_EQ(w.listener.asked.size(), 1u);
    // Both flags false stand for a first execution; (true, false) is an undo and (false, true) a
    // redo. The cast gives the tuple the base pointer type that the listener recorded.
    EXPECT_EQ(w.listener.asked[0], std::make_tuple(static_cast<COperation*>(operation.get()), false, false));
    EXPECT_EQ(w.document->getElementCount(), 0);
    EXPECT_FALSE(w.editor->canUndo());
    EXPECT_EQ(operation->getEditor(), nullptr) << "a vetoed operation is not bound";

    w.listener.allow = true;
    // The refused operation object can be handed in again and now runs.
    EXPECT_TRUE(w.editor->executeOperation(operation));
    EXPECT_EQ(w.document->getElementCount(), 1);
    EXPECT_EQ(w.editor->getUndoOperation(), operation);
    EXPECT_EQ(operation->getEditor(), w.editor);

    // Undo and redo ask too; a refusal keeps the state.
    w.listener.allow = false;
    w.editor->undo();
    EXPECT_EQ(w.listener.asked.back(),
              std::make_tuple(static_cast<COperation*>(operation.get()), true, false));
    EXPECT_EQ(w.document->getElementCount(), 1);
    w.listener.allow = true;
    w.command(CEditor::kIdUndo);
    EXPECT_EQ(w.document->getElementCount(), 0);
    w.listener.allow = false;
    w.editor->redo();
    EXPECT_EQ(w.listener.asked.back(),
              std::make_tuple(static_cast<COperation*>(operation.get()), false, true));
    EXPECT_EQ(w.document->getElementCount(), 0);
    w.listener.allow = true;
    w.command(CEditor::kIdRedo);
    EXPECT_EQ(w.document->getElementCount(), 1);
    EXPECT_EQ(w.document->getElement(0), red) << "the same element comes back";

    // A new document starts a new history.
    w.editor->setDocument(CGraphicDocument::create().get());
    // The redone operation could still be undone just before the switch, so the empty history
    // comes from setting the document.
    EXPECT_FALSE(w.editor->canUndo());
    EXPECT_FALSE(w.editor->canRedo());
}

TEST(Editor, UndoDisabledIgnoresUndoAndRedoAndTheLabelsNameTheOperation)
{
    EditorWindow w;
    ASSERT_TRUE(w.editor->executeOperation(addOperation(w.document.get(), w.box(0, 0, 5, 5, *wxRED).get())));
    // wxWidgets asks for a menu item's state with this event: the handler writes the enabled flag
    // and the label into it, and the test reads them back.
    wxUpdateUIEvent update(CEditor::kIdUndo);
    w.editor->GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetEnabled());
    EXPECT_EQ(update.GetText(), "Undo: Add Text\tCtrl+Z");

    // Locking blocks the command but keeps the history: the same undo works again once the lock is
    // lifted.
    w.editor->setLocked(true);
    w.command(CEditor::kIdUndo);
    EXPECT_EQ(w.document->getElementCount(), 1);
    wxUpdateUIEvent disabled(CEditor::kIdUndo);
    w.editor->GetEventHandler()->ProcessEvent(disabled);
    EXPECT_FALSE(disabled.GetEnabled());

    w.editor->setLocked(false);
    w.command(CEditor::kIdUndo);
    EXPECT_EQ(w.document->getElementCount(), 0);
    wxUpdateUIEvent redo(CEditor::kIdRedo);
    w.editor->GetEventHandler()->ProcessEvent(redo);
    EXPECT_EQ(redo.GetText(), "Redo: Add Text\tCtrl+Y");
}

TEST(Editor, TextWithAnIdIsOneUndoableSelectedElementWithoutADialog)
{
    EditorWindow w;
    orvo::P<CGraphicElement> text = w.editor->addText(-1, -1, true, "title");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getType(), kTypeText);
    EXPECT_EQ(text->getContentId(), "title");
    // The middle of the 160 x 90 content box is (80, 45); the text's centre is expected 20 to the
    // left of it and 10 above.
    EXPECT_EQ(text->getCenter().x, 60);
    EXPECT_EQ(text->getCenter().y, 35);
    EXPECT_EQ(w.editor->getSelectionCount(), 1);
    EXPECT_EQ(w.editor->getSelectedElement(0), text);
    EXPECT_EQ(w.listener.added, std::vector<CGraphicElement*>{text.get()});
    // One question for the whole call: selecting the new text is not an operation of its own.
    ASSERT_EQ(w.listener.asked.size(), 1u);
    EXPECT_EQ(std::get<0>(w.listener.asked[0])->getType(), kOperationNewElement);
    EXPECT_EQ(std::get<0>(w.listener.asked[0])->getName(), "Add Text");

    w.listener.allow = false;
    EXPECT_FALSE(w.editor->addText(-1, -1, true, "refused"));
    EXPECT_EQ(w.document->getElementCount(), 1);
}

TEST(Editor, DeleteAndDrawingOrderOfTheSelection)
{
    EditorWindow w;
    auto a = w.box(0, 0, 10, 10, *wxRED);
    auto b = w.box(20, 0, 10, 10, *wxGREEN);
    // Added straight to the document, past the history, so the two commands below are the only
    // steps to undo.
    w.document->addElement(a);
    w.document->addElement(b);
    w.editor->select(a.get());
    EXPECT_TRUE(a->hasFlagBit1());
    w.command(CEditor::kIdToFront);
    // A higher index is nearer the front: the order went from a, b to b, a.
    EXPECT_EQ(w.document->getElement(1), a);
    EXPECT_EQ(std::get<0>(w.listener.asked.back())->getType(), kOperationFrontBack);
    w.command(CEditor::kIdDelete);
    EXPECT_EQ(w.document->getElementCount(), 1);
    EXPECT_EQ(w.editor->getSelectionCount(), 0);
    w.editor->undo();
    // Undoing the delete must restore the place as well as the element; the next undo then reverts
    // the move and brings a back to index 0.
    EXPECT_EQ(w.document->getElement(1), a);
    w.editor->undo();
    EXPECT_EQ(w.document->getElement(0), a);
}

TEST(Editor, ZoomCommandsAndConsumedKeys)
{
    EditorWindow w;
    // 16 x 9 has the proportions of the 160 x 90 content box, so the selection can fill the same
    // view without a margin and the bounds can be compared exactly.
    auto small = w.box(10, 10, 16, 9, *wxRED);
    w.document->addElement(small);
    w.editor->select(small.get());
    const CDoubleRect whole = w.document->getContentBox();
    EXPECT_EQ(w.editor->getDocumentBounds(false), whole);
    w.command(CEditor::kIdZoomSelection);
    EXPECT_EQ(w.editor->getDocumentBounds(false), small->getBoundingRect()) << "the selection fills the view";
    // The visible area shrank to the selection while the factor stayed 1: this command changes the
    // area being fitted, not the zoom factor.
    EXPECT_DOUBLE_EQ(w.editor->getZoom(), 1.0);
    w.command(CView::kIdZoomAll);
    EXPECT_EQ(w.editor->getDocumentBounds(false), whole);
    // Key events end in the editor: the accelerators come before them.
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR}) {
        wxKeyEvent event(type);
        event.m_keyCode = WXK_ESCAPE;
        event.SetEventObject(w.editor);
        // ProcessEvent() returns true only if a handler took the event and did not skip it.
        EXPECT_TRUE(w.editor->GetEventHandler()->ProcessEvent(event)) << type;
    }
    EXPECT_EQ(w.editor->getSelectionCount(), 1);
    w.editor->clearSelection();
    // Without a selection the zoom shows the whole document.
    w.command(CEditor::kIdZoomSelection);
    EXPECT_EQ(w.editor->getDocumentBounds(false), whole);
}

TEST(Editor, PaintsTheDocumentFittedAndThePainterOnTop)
{
    EditorWindow w;
    // Without a gradient the view paints its window colour.
    w.editor->setBackground(CGradient());
    w.editor->SetBackgroundColour(*wxBLACK);
    // Covers the left half of the content box, x 0 to 80. The sample at (40, 45) is its middle,
    // and (120, 45) is the middle of the empty right half.
    w.document->addElement(w.box(0, 0, 80, 90, wxColour(255, 0, 0)));
    struct Painter : orvo::CObject, IPainter {
        void paint(IView*, CPaintContext& context) override
        {
            // The drawing below uses device pixels, so the painter maps its document point through
            // the context's matrix itself.
            const CDoublePoint p = CTransformMatrix::transformPoint(context.matrix, CDoublePoint(120, 45));
            context.dc->SetPen(*wxTRANSPARENT_PEN);
            context.dc->SetBrush(*wxBLUE_BRUSH);
            // The square reaches from 5 pixels before the point to 4 after it, so the pixel
            // sampled later lies well inside despite rounding.
            context.dc->DrawRectangle(int(p.x) - 5, int(p.y) - 5, 10, 10);
            ++calls;
        }
        int calls = 0;
    };
    const auto painter = orvo::createObject<Painter>();
    w.editor->setOverlayPainter(painter.get());
    const wxImage shot = testsupport::grabWindow(w.editor);
    // The painter is declared after the window and so is released first; the editor must not keep
    // its pointer until then.
    w.editor->setOverlayPainter(nullptr);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GE(painter->calls, 1);
    const CTransformMatrix m = w.editor->getTransform();
    const CDoublePoint left = CTransformMatrix::transformPoint(m, CDoublePoint(40, 45));
    const CDoublePoint right = CTransformMatrix::transformPoint(m, CDoublePoint(120, 45));
    EXPECT_EQ(shot.GetRed(int(left.x), int(left.y)), 255);
    EXPECT_EQ(shot.GetBlue(int(left.x), int(left.y)), 0);
    EXPECT_EQ(shot.GetBlue(int(right.x), int(right.y)), 255);
    // Colour values are never negative, so a sum of 0 means that both channels are 0, as in the
    // black set above.
    EXPECT_EQ(shot.GetRed(1, 1) + shot.GetGreen(1, 1), 0) << "the background around the box";
    EXPECT_TRUE(shot.SaveFile(testsupport::testOutputFolder() + "/editor_document.png", wxBITMAP_TYPE_PNG));
}

TEST(EventForwarder, FrameForwardsUndoAndKeysToTheEditor)
{
    EditorWindow w;
    CEventForwarder forwarder;
    ASSERT_TRUE(w.editor->executeOperation(addOperation(w.document.get(), w.box(0, 0, 5, 5, *wxRED).get())));
    wxCommandEvent undo(wxEVT_MENU, CEditor::kIdUndo);
    // The result tells whether the editor handled the event, and the undo has already run when the
    // call returns.
    EXPECT_TRUE(forwarder.forward(undo, w.editor));
    EXPECT_EQ(w.document->getElementCount(), 0);
    // A command the editor does not know is not handled there.
    wxCommandEvent unknown(wxEVT_MENU, 6226);
    EXPECT_FALSE(forwarder.forward(unknown, w.editor));
    // Key events carry the id of their window, as the toolkit gives them.
    wxKeyEvent f8(wxEVT_KEY_DOWN);
    f8.m_keyCode = WXK_F8;
    f8.SetId(w.editor->GetId());
    EXPECT_TRUE(forwarder.forward(f8, w.editor));
    // The editor consumes every key down; its commands come as accelerators.
    wxKeyEvent letter(wxEVT_KEY_DOWN);
    letter.m_keyCode = 'A';
    letter.SetId(w.editor->GetId());
    EXPECT_TRUE(forwarder.forward(letter, w.editor));
}
