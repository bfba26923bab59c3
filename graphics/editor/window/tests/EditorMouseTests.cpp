// The editor in a real window under Xvfb: clicks and drags through XTest
// (real button presses and held keys), the handles, hubs and veto, the
// auto-scroll ticks, tool tips, copying and the XRC class.

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/DragMoveController.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/GuideLine.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace graphics;
using namespace graphics::components;

// Editor size in pixels. EditorWindow gives its document a content box of the same 400 by 300
// units and makes the frame a little larger, so the whole editor fits inside it.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Counts popups instead of showing them; a nested right press tries a
// second one while the first shows.
class TestEditor : public CEditor {
public:
    using CEditor::CEditor;
    int popups = 0;
    // Arms one nested press. popupMenu clears it again, so a test has to set it before the click
    // it is meant for.
    bool nestedPress = false;

protected:
    // Replaces the real popup, which would wait in a menu loop for a choice that no test makes.
    void popupMenu(wxMenu*, int x, int y) override
    {
        // Counting comes before the nested press, so a second popup opened by that press would
        // show up as one more.
        ++popups;
        if (nestedPress) {
            // Cleared before the event is sent. If the editor did open a second popup, the call
            // would come back here, and a flag still set would recurse without end.
            nestedPress = false;
            wxMouseEvent press(wxEVT_RIGHT_DOWN);
            press.m_x = x;
            press.m_y = y;
            press.SetEventObject(this);
            // The event is handled synchronously, so the editor sees the second press while its
            // first popup call is still on the stack.
            ProcessWindowEvent(press);
        }
    }
};

// One handler object per hub, so the order of hubs fired is recorded.
struct HubLog {
    // Appends its own name to the shared log when its hub fires. The name lives in the handler
    // object because onNotify ignores the event it is given.
    struct Tap : wxEvtHandler {
        std::string name;
        std::vector<std::string>* log = nullptr;
        void onNotify(CNotifyEvent&) { log->push_back(name); }
    };
    // The taps are held by pointer because connect gets the raw address of a tap. Growth of the
    // vector then moves only the pointers, never the handlers. The taps also keep the address of
    // log, so a HubLog has to stay where it is once watch has run.
    std::vector<std::unique_ptr<Tap>> taps;
    std::vector<std::string> log;

    void watch(const char* name, const orvo::P<CNotifyEventHub>& hub)
    {
        auto tap = std::make_unique<Tap>();
        tap->name = name;
        tap->log = &log;
        hub->connect(tap.get(), &Tap::onNotify);
        taps.push_back(std::move(tap));
    }
    // The order of these calls does not matter to the tests. The log shows the order in which the
    // hubs fire.
    void watchAll(CEditor* editor)
    {
        watch("history", editor->getHistoryHub());
        watch("structure", editor->getStructureHub());
        watch("selection", editor->getSelectionHub());
        watch("modified", editor->getModifiedHub());
    }
};

// Stands in for the application around the editor. With veto set, onBeforeOperation refuses the
// operation. The counters after and drags tell a test how often the editor reported back.
struct Listener : IEditorListener {
    bool veto = false;
    int after = 0;
    int drags = 0;
    void appendInsertMenuItems(wxMenu*) override {}
    void appendContextMenuItems(wxMenu*) override {}
    void onElementAdded(CGraphicElement*) override {}
    bool onBeforeOperation(COperation*, bool, bool) override { return !veto; }
    void onAfterOperation(COperation*, bool, bool) override { ++after; }
    orvo::P<COperation> createEditOperation(CGraphicElement*, bool&) override { return nullptr; }
    void onSelectionChanged() override {}
    void onDragStarted() override { ++drags; }
    void onFolderChosen(int, const wxFileName&) override {}
};

// Gets past the listener's check but reports failure from execute, which separates a failed
// operation from a vetoed one.
class FailingOperation : public COperationElement {
public:
    FailingOperation() : COperationElement(nullptr, "Fails") {}
    bool execute() override { return false; }
    void undo() override {}
};

// The fixture the tests build on: a shown frame, the editor in it and a document with three
// elements of 80 by 50. The centres are a (80, 65), b (240, 65) and mate (80, 205). Because a and
// mate share group 1, a plain click on a selects both, while b stands alone.
struct EditorWindow {
    EditorWindow()
    {
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(40, 40), wxSize(kWidth + 40, kHeight + 60));
        auto* panel = new wxPanel(frame);
        editor = new TestEditor(panel, wxID_ANY, wxPoint(10, 10), wxSize(kWidth, kHeight));
        frame->Show();
        frame->Raise();
        // The window has to be on the display before real input can reach it, so pending events
        // are handled before the document is built.
        testsupport::letToolkitWork(10);
        document = CGraphicDocument::create();
        document->setContentBox(CDoubleRect(0, 0, 400, 300));
        a = add("a", CDoubleRect(40, 40, 80, 50));
        b = add("b", CDoubleRect(200, 40, 80, 50));
        mate = add("mate", CDoubleRect(40, 180, 80, 50));
        a->addToGroup(1);
        mate->addToGroup(1);
        editor->setDocument(document.get());
        editor->setEditorListener(&listener);
        editor->layoutView();
        editor->Update();
    }
    ~EditorWindow()
    {
        // A test that stops at a failed ASSERT may leave the button pressed. The button state
        // belongs to the X server and would carry over into the next test.
        input.MouseUp();
        // The listener is a member of this object and dies with it, while the editor can live on
        // until the frame is really deleted.
        editor->setEditorListener(nullptr);
        // Destroy only schedules a top-level window for deletion. Letting the toolkit work
        // afterwards gives that deletion its chance while the document member still exists.
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }

    // The order of the calls fixes the element's index in the document: a is 0, b is 1 and mate is
    // 2. Selection and the copy test rely on the names and indices set up here.
    orvo::P<CGraphicElement> add(const char* name, const CDoubleRect& rect)
    {
        orvo::P<CGraphicElement> element =
            CGraphicRectangle::create(rect, wxPen(wxColour(40, 90, 160)), wxBrush(wxColour(90, 140, 210)));
        element->setSelectable(true);
        element->setName(name);
        document->addElement(element);
        return element;
    }

    // The document point in screen pixels.
    wxPoint screen(const CDoublePoint& point)
    {
        // documentToScreen yields coordinates relative to the editor's client area, so
        // ClientToScreen still has to add the window's position. Rounding to the nearest pixel
        // keeps the error within half a pixel, where truncation could lose almost a whole one.
        const CDoublePoint p = editor->documentToScreen(point);
        return editor->ClientToScreen(wxPoint(int(std::lround(p.x)), int(std::lround(p.y))));
    }
    wxPoint screenOf(const orvo::P<CGraphicElement>& element) { return screen(element->getCenter()); }

    // Lets the toolkit handle the motion before the next input is sent, so the steps of a drag
    // reach the editor one after another.
    void moveTo(const wxPoint& p)
    {
        input.MouseMove(p);
        testsupport::letToolkitWork(4);
    }
    void click(const wxPoint& p, int button = wxMOUSE_BTN_LEFT)
    {
        moveTo(p);
        input.MouseClick(button);
        testsupport::letToolkitWork(6);
    }
    // Presses at from, moves there in steps, releases.
    void drag(const wxPoint& from, const wxPoint& to, int steps = 12)
    {
        moveTo(from);
        input.MouseDown();
        testsupport::letToolkitWork(4);
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing keeps the integer steps even, and the last one lands
            // exactly on the target. A way of 200 pixels in 12 steps gives 16, 33, 50 and so on up
            // to 200.
            moveTo(wxPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
        }
        input.MouseUp();
        testsupport::letToolkitWork(6);
    }

    // Returns names in a set, so the tests compare which elements are selected and not the order
    // in which they were added.
    std::set<std::string> selection() const
    {
        std::set<std::string> names;
        for (std::int32_t i = 0; i < editor->getSelectionCount(); ++i) {
            names.insert(editor->getSelectedElement(i)->getName().ToStdString());
        }
        return names;
    }
    // Selects exactly the given elements. No click is involved, so group mates are not pulled in:
    // selecting a leaves mate out. The handles are rebuilt once at the end, when the selection is
    // complete.
    void selectOnly(std::initializer_list<orvo::P<CGraphicElement>> elements)
    {
        editor->clearSelection(false);
        for (const auto& element : elements) {
            editor->select(element.get(), false);
        }
        editor->rebuildHandles();
    }

    // The frame owns the panel and the panel owns the editor, as wx parents do. These raw pointers
    // are valid until the destructor calls Destroy.
    wxFrame* frame;
    TestEditor* editor;
    orvo::P<CGraphicDocument> document;
    orvo::P<CGraphicElement> a, b, mate;
    Listener listener;
    wxUIActionSimulator input;
};

// The pointer and the keys of the drags driven step by step.
wxPoint g_pointer;
int g_heldKey = 0;
// Takes the place of the real pointer. The value is in screen pixels, so tests pass client points
// through ClientToScreen before storing them.
wxPoint fakePointer()
{
    return g_pointer;
}
// Reports at most one key as held, the one in g_heldKey. A test sets it to 0 for a drag without
// keys.
bool heldKeySource(int code)
{
    return code == g_heldKey;
}

// The client area as the display shows it now, without a repaint.
wxImage shownPixels(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    wxClientDC screen(window);
    wxBitmap shot(size);
    {
        // The inner scope ends the memory DC before the bitmap is converted. A bitmap still
        // selected into a DC must not be read.
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.ConvertToImage();
}

struct HubCount : wxEvtHandler {
    int fired = 0;
    void onNotify(CNotifyEvent&) { ++fired; }
};

} // namespace

// Runs a table of clicks against one window. A row sets up the selection, the option and the lock,
// clicks on a or on an empty spot, compares the selection and puts the option and the lock back
// for the next row.
TEST(EditorClicks, SelectionRulesByCase)
{
    EditorWindow w;
    HubCount selectionFired;
    w.editor->getSelectionHub()->connect(&selectionFired, &HubCount::onNotify);
    const wxPoint empty = w.screen(CDoublePoint(330, 250));
    // One row of the table. before is selected directly, without group mates. onEmpty moves the
    // click from a to the empty point (330, 250), and after is the full set expected, so surplus
    // elements fail too.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        int key; // 0, WXK_CONTROL or WXK_SHIFT
        bool onEmpty;
        bool optionOff;
        bool locked;
        std::set<std::string> after;
    };
    // The rows with a and b selected show the difference between the keys. A plain click on a
    // reduces the selection to a and its mate, Shift keeps b and adds mate, and Ctrl leaves a and
    // b as they are. While locked, a click on an element changes nothing, but one on empty space
    // still clears.
    const Case cases[] = {
        {"plain click", {}, 0, false, false, false, {"a", "mate"}},
        {"ctrl adds", {"b"}, WXK_CONTROL, false, false, false, {"a", "b", "mate"}},
        {"shift adds", {"b"}, WXK_SHIFT, false, false, false, {"a", "b", "mate"}},
        {"one of several", {"a", "b"}, 0, false, false, false, {"a", "mate"}},
        {"shift adds mates", {"a", "b"}, WXK_SHIFT, false, false, false, {"a", "b", "mate"}},
        {"ctrl keeps", {"a", "b"}, WXK_CONTROL, false, false, false, {"a", "b"}},
        {"empty clears", {"a"}, 0, true, false, false, {}},
        {"option off", {}, 0, false, true, false, {}},
        {"locked keeps", {"b"}, 0, false, false, true, {"b"}},
        {"locked empty clears", {"b"}, 0, true, false, true, {}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Alternating points: two presses at one spot would make a double
        // click.
        const wxPoint shift((round++ % 2) * 12, 0);
        w.editor->clearSelection(false);
        for (const std::string& name : c.before) {
            // Names other than "a" and "b" fall through to mate, so a misspelt name in the table
            // would select mate without an error.
            w.editor->select(name == "a" ? w.a.get() : name == "b" ? w.b.get() : w.mate.get(), false);
        }
        w.editor->rebuildHandles();
        if (c.optionOff) {
            w.editor->clearViewFlags(CEditor::kOptionSelectByClick);
        }
        w.editor->setLocked(c.locked);
        // Taken after the setup, so changes made while preparing the row do not count.
        const int firedBefore = selectionFired.fired;
        if (c.key) {
            // The key goes down before the click and comes up after it, with time to be handled on
            // both sides, so press and release both see the modifier.
            w.input.KeyDown(c.key);
            testsupport::letToolkitWork(3);
        }
        w.click((c.onEmpty ? empty : w.screenOf(w.a)) + shift);
        if (c.key) {
            w.input.KeyUp(c.key);
            testsupport::letToolkitWork(3);
        }
        EXPECT_EQ(w.selection(), c.after);
        if (c.onEmpty) {
            EXPECT_GT(selectionFired.fired, firedBefore);
        }
        w.editor->setViewFlags(CEditor::kOptionSelectByClick);
        w.editor->setLocked(false);
    }
    // Selecting is not an undoable operation: after all these clicks the history is still empty.
    EXPECT_EQ(w.editor->getHistory()->getCount(), 0);
}

// The first click lands on b with nothing selected, so the selection is made before the menu
// opens. The second part checks that a right press arriving during a popup is ignored.
TEST(EditorClicks, RightClickSelectsFirstAndMenusNeverNest)
{
    EditorWindow w;
    w.click(w.screenOf(w.b), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(w.selection(), std::set<std::string>{"b"});
    EXPECT_EQ(w.editor->popups, 1);

    // A control with a context entry makes the menu; a press during the
    // popup opens none.
    orvo::P<CGraphicControls> controls = CGraphicControls::create();
    // The hotspot covers 300 to 380 across and 200 to 280 down, clear of the three elements. The
    // click at (340, 240) hits its centre.
    orvo::P<CGraphicHotspot> spot = orvo::createObject<CGraphicHotspot>(CDoubleRect(300, 200, 80, 80));
    spot->setFlags(spot->getFlags() | 0x80 | 0x10);
    spot->setCommandId(7);
    spot->setLabel("Spot");
    controls->addControl(spot.get());
    w.editor->setControls(controls.get());
    w.editor->addEditorControlsLayer(2, controls.get(), false);
    w.editor->clearSelection(true);
    w.editor->nestedPress = true;
    w.click(w.screen(CDoublePoint(340, 240)), wxMOUSE_BTN_RIGHT);
    // One popup from the click on b and one from this click. A menu opened by the nested press
    // would make it three.
    EXPECT_EQ(w.editor->popups, 2);
    EXPECT_FALSE(w.editor->isMenuShowing());
}

// Follows one element through rotation, restricting flags and deselection, then an animation
// image, and compares which of the nine move and resize handles exist and show.
TEST(EditorHandles, ShownByRotationFlagsAndAnimation)
{
    EditorWindow w;
    // A box of 200 by 100, larger than the fixture's 80 by 50, is the size at which all nine
    // handles are expected to show.
    w.b->setSize(200, 100);
    w.b->setCenter(260, 110);
    w.selectOnly({w.b});
    // Writes one character per handle index: x for visible, h for present but hidden, and - for
    // not created. Hidden and absent are kept apart because layoutHandles changes the former and
    // rebuildHandles the latter.
    auto shown = [&w] {
        std::string pattern;
        for (int i = 0; i < 9; ++i) {
            CGraphicHandleMoveResize* handle = w.editor->getMoveResizeHandle(i);
            pattern += handle ? (handle->isVisible() ? 'x' : 'h') : '-';
        }
        return pattern;
    };
    EXPECT_EQ(shown(), "xxxxxxxxx");
    ASSERT_NE(w.editor->getRotateHandle(), nullptr);
    const CDoublePoint centre = w.b->getBoundingRect().getCenter();
    // The rotate handle sits at 0.6 times half the diagonal of a square on the shorter side. For
    // 200 by 100 that is 0.6 * 100 * 1.4142 / 2, about 42.43 units to the right of the centre.
    const double r = 0.6 * 100 * std::sqrt(2.0) / 2;
    EXPECT_NEAR(w.editor->getRotateHandle()->getBoundingRect().x - centre.x, r, 1e-6);
    EXPECT_NEAR(w.editor->getRotateHandle()->getBoundingRect().y - centre.y, 0, 1e-6);
    w.editor->layoutView();
    w.editor->Refresh();
    w.editor->Update();
    testsupport::saveScreenshot(w.editor, testsupport::testOutputFolder(), "editor_handles.png");

    // At 45 degrees handles 5 to 8 are hidden while 0 to 4 stay. At a quarter or half turn all
    // nine show again.
    const struct {
        double degrees;
        const char* pattern;
    } rotations[] = {{45, "xxxxxhhhh"}, {90, "xxxxxxxxx"}, {180, "xxxxxxxxx"}};
    for (const auto& rotation : rotations) {
        SCOPED_TRACE(rotation.degrees);
        w.b->setRotation(rotation.degrees);
        w.editor->layoutHandles();
        EXPECT_EQ(shown(), rotation.pattern);
    }
    w.editor->layoutHandles();
    w.b->setRotation(90);
    w.editor->layoutHandles();
    const CDoublePoint turned = w.b->getBoundingRect().getCenter();
    // The rotate handle turns with the element. At 90 degrees the offset r that lay along x now
    // lies along y, below the centre.
    EXPECT_NEAR(w.editor->getRotateHandle()->getBoundingRect().y - turned.y, r, 1e-6);
    w.b->setRotation(0);

    // The flag keeps handles 5 to 8 from being created at all, hence the dashes instead of h. It
    // takes a rebuild to have effect here, where rotation only needed a new layout.
    w.b->setFlags(w.b->getFlags() | CEditor::kFlagRestrictedHandles);
    w.editor->rebuildHandles();
    EXPECT_EQ(shown(), "xxxxx----");
    // Both bits are cleared first, so the next line leaves kFlagNoRotate as the only one of the
    // two in force and the missing rotate handle can be put down to it.
    w.b->setFlags(w.b->getFlags() & ~std::uint32_t(CEditor::kFlagRestrictedHandles | CEditor::kFlagNoRotate));
    w.b->setFlags(w.b->getFlags() | CEditor::kFlagNoRotate);
    w.editor->rebuildHandles();
    EXPECT_EQ(w.editor->getRotateHandle(), nullptr);

    orvo::P<graphics::animation::CGraphicAnimationImage> animation =
        graphics::animation::CGraphicAnimationImage::create();
    animation->setAnimation(graphics::animation::CAnimation::create());
    animation->setSize(200, 200);
    animation->setCenter(120, 120);
    animation->setSelectable(true);
    w.document->addElement(animation);
    w.selectOnly({animation});
    // For an animation image slot 4, the centre, stays empty, and the animation handle is there as
    // well.
    EXPECT_EQ(shown(), "xxxx-xxxx");
    EXPECT_NE(w.editor->getAnimationHandle(), nullptr);

    w.editor->clearSelection(true);
    EXPECT_EQ(shown(), "---------");
    // With nothing selected the bounds are a default rectangle, not the last selection's box.
    EXPECT_EQ(w.editor->getSelectionBounds(), CDoubleRect());
}

// Takes one move operation through a veto and then a success, with a failing operation in between,
// and checks the history, the listener and the order of the hubs after each outcome.
TEST(EditorHubs, VetoFailureOrderAndUndo)
{
    EditorWindow w;
    HubLog hubs;
    hubs.watchAll(w.editor);

    w.listener.veto = true;
    orvo::P<COperationMove> move = makeOperationMove(w.document.get(), "Move");
    move->addElement(w.a.get());
    move->setOffset(CDoublePoint(10, 0));
    EXPECT_FALSE(w.editor->executeOperation(move));
    EXPECT_EQ(w.editor->getHistory()->getCount(), 0);
    EXPECT_TRUE(hubs.log.empty());
    // A veto stops before execution, so the listener hears nothing afterwards. The failed
    // operation below does reach onAfterOperation, which is why after becomes 1 there.
    EXPECT_EQ(w.listener.after, 0);
    w.listener.veto = false;

    EXPECT_FALSE(w.editor->executeOperation(orvo::createObject<FailingOperation>()));
    EXPECT_EQ(w.editor->getHistory()->getCount(), 0);
    EXPECT_TRUE(hubs.log.empty());
    EXPECT_EQ(w.listener.after, 1);

    // The same move object is used again. The veto left it unexecuted, so it can still run as new.
    EXPECT_TRUE(w.editor->executeOperation(move));
    EXPECT_EQ(hubs.log, (std::vector<std::string>{"modified", "history"}));
    hubs.log.clear();

    orvo::P<COperationAddGuideline> line = orvo::createObject<COperationAddGuideline>(
        "Add Guideline", orvo::createObject<CGuideLineVertical>().get());
    EXPECT_TRUE(w.editor->executeOperation(line));
    EXPECT_EQ(w.editor->getGuideLineCount(), 1);
    // Adding a guide line is undoable, as the first undo below shows, yet none of the four watched
    // hubs fires for it.
    EXPECT_TRUE(hubs.log.empty());

    w.editor->undo(); // the guide line
    // Gives the coming undo a selection to drop. The log is cleared afterwards so that it holds
    // only what undoing the move fires.
    w.selectOnly({w.a});
    hubs.log.clear();
    w.editor->undo();
    // Undo fires all four hubs and in another order than execution, which fired only modified and
    // then history. Handlers that depend on the order need to know both.
    EXPECT_EQ(hubs.log, (std::vector<std::string>{"history", "structure", "selection", "modified"}));
    EXPECT_EQ(w.editor->getSelectionCount(), 0);
    // The rectangle of a runs from 40 to 120, so its centre is back at 80 after the move by 10.
    EXPECT_NEAR(w.a->getCenter().x, 80, 1e-9);
}

TEST(EditorDrags, MoveTwoByTheBodyWithTheGhost)
{
    EditorWindow w;
    // The press selects the element with its group mate.
    w.selectOnly({w.b});
    // a0 holds the starting centre of mate and b0 that of a. The checks below pair them the same
    // way.
    const CDoublePoint a0 = w.mate->getCenter();
    const CDoublePoint b0 = w.a->getCenter();
    const wxPoint from = w.screenOf(w.a);
    w.moveTo(from);
    w.input.MouseDown();
    testsupport::letToolkitWork(4);
    // Ten motions of 3 and 2 pixels, 30 and 20 in all. The button stays down afterwards so the
    // running drag can be examined.
    for (int i = 1; i <= 10; ++i) {
        w.moveTo(from + wxPoint(3 * i, 2 * i));
    }
    ASSERT_NE(dynamic_cast<CDragMoveController*>(w.editor->getDragController()), nullptr);
    EXPECT_TRUE(w.editor->HasCapture());
    // Update paints at once what Refresh marks, so the drag has been drawn before the ghost is
    // read.
    w.editor->Refresh(false);
    w.editor->Update();
    EXPECT_NE(w.editor->getDragGhost(), nullptr);
    testsupport::saveScreenshot(w.editor, testsupport::testOutputFolder(), "editor_move_ghost.png");
    w.input.MouseUp();
    testsupport::letToolkitWork(6);
    EXPECT_EQ(w.editor->getDragController(), nullptr);
    EXPECT_FALSE(w.editor->HasCapture());
    ASSERT_EQ(w.editor->getHistory()->getCount(), 1);
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Move");
    EXPECT_EQ(w.selection(), (std::set<std::string>{"a", "mate"}));
    // Only a minimum is asked of the distance, since the exact value depends on view scale and
    // pixel rounding. What must hold exactly is that a and mate move by the same offset.
    const double dx = w.mate->getCenter().x - a0.x;
    EXPECT_GT(dx, 10);
    EXPECT_NEAR(w.a->getCenter().x - b0.x, dx, 1e-9);
    EXPECT_NEAR(w.a->getCenter().y - b0.y, w.mate->getCenter().y - a0.y, 1e-9);
    EXPECT_EQ(w.listener.drags, 1);
}

TEST(EditorDrags, CropRectCentreClickAndLostCapture)
{
    EditorWindow w;
    // The crop rectangle stops the move at its border.
    w.editor->setCropRect(CDoubleRect(0, 0, 300, 300));
    w.selectOnly({w.b});
    w.drag(w.screenOf(w.b), w.screenOf(w.b) + wxPoint(200, 0));
    // The right edge of b starts at 280, so only 20 units are free before the border at 300. The
    // drag asks for far more and must end exactly there.
    EXPECT_NEAR(w.b->getBoundingRect().x + w.b->getBoundingRect().width, 300, 1e-6);

    // A press and release on the centre handle without motion: no step.
    const std::int32_t count = w.editor->getHistory()->getCount();
    w.click(w.screenOf(w.b));
    EXPECT_EQ(w.editor->getHistory()->getCount(), count);

    // Another window takes the pointer mid-drag: everything goes back.
    const CDoublePoint before = w.b->getCenter();
    const wxPoint from = w.screenOf(w.b);
    w.moveTo(from);
    w.input.MouseDown();
    testsupport::letToolkitWork(4);
    // Moves 24 pixels left and 18 down in six steps, enough to start a drag that has something to
    // take back.
    for (int i = 1; i <= 6; ++i) {
        w.moveTo(from + wxPoint(-4 * i, 3 * i));
    }
    ASSERT_NE(w.editor->getDragController(), nullptr);
    // What wx delivers when another client breaks the grab (under Xvfb
    // the button's own grab keeps other clients from taking the pointer).
    wxMouseCaptureLostEvent lost(w.editor->GetId());
    lost.SetEventObject(w.editor);
    w.editor->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(w.editor->getDragController(), nullptr);
    EXPECT_FALSE(w.editor->HasCapture());
    // The button is released only after the drag was cancelled. This late release must neither
    // move b nor add a step to the history.
    w.input.MouseUp();
    testsupport::letToolkitWork(6);
    EXPECT_NEAR(w.b->getCenter().x, before.x, 1e-9);
    EXPECT_NEAR(w.b->getCenter().y, before.y, 1e-9);
    EXPECT_EQ(w.editor->getHistory()->getCount(), count);
}

// Creates a guide line from the top ruler, switches to the left ruler, snaps an element to the
// line and removes the line again. The parts build on each other, as lineX from the first click is
// used to the end.
TEST(EditorGuideLines, FromTheRulers)
{
    EditorWindow w;
    w.editor->setShowRulers(true);
    w.editor->layoutView();
    w.editor->Update();
    const int s = w.editor->getRulerSize();
    // Starts over the document, so the next motion enters the ruler from outside. No button is
    // pressed: entering the ruler alone starts the guide line drag.
    w.moveTo(w.editor->ClientToScreen(wxPoint(200, 150)));
    w.moveTo(w.editor->ClientToScreen(wxPoint(160, s / 2)));
    auto* guide = dynamic_cast<CGuideLineDragController*>(w.editor->getDragController());
    ASSERT_NE(guide, nullptr);
    // Type 1 comes from the top ruler and gives a line that is placed by its x. Type 0 comes from
    // the left ruler.
    EXPECT_EQ(guide->getType(), 1);
    EXPECT_EQ(w.editor->GetToolTip()->GetTip(), "Click to add guideline");
    w.input.MouseClick();
    testsupport::letToolkitWork(6);
    ASSERT_EQ(w.editor->getGuideLineCount(), 1);
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Add Guideline");
    const double lineX = w.editor->getGuideLine(0)->getPosition().x;

    // Through the document into the left ruler: the type switches.
    w.moveTo(w.editor->ClientToScreen(wxPoint(150, 120)));
    // Leaving the ruler without a click drops the pending guide line.
    EXPECT_EQ(w.editor->getDragController(), nullptr);
    w.moveTo(w.editor->ClientToScreen(wxPoint(s / 2, 140)));
    guide = dynamic_cast<CGuideLineDragController*>(w.editor->getDragController());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getType(), 0);
    // The corner square starts none.
    w.moveTo(w.editor->ClientToScreen(wxPoint(150, 120)));
    w.moveTo(w.editor->ClientToScreen(wxPoint(s / 2, s / 2)));
    EXPECT_EQ(w.editor->getDragController(), nullptr);

    // A later move snaps the element's edge to the line.
    w.selectOnly({w.b});
    const CDoubleRect box = w.b->getBoundingRect();
    const wxPoint from = w.screenOf(w.b);
    // Aims the left edge of b 1.2 units past the line, so only a snap can bring it onto lineX.
    // With a line at 150, box.x of 200 and a centre of 240, the target is 240 - 50 + 1.2 = 191.2,
    // which puts the edge at 151.2.
    const wxPoint to = w.screen(CDoublePoint(w.b->getCenter().x + (lineX - box.x) + 1.2, w.b->getCenter().y));
    w.moveTo(from);
    w.input.MouseDown();
    testsupport::letToolkitWork(4);
    for (int i = 1; i <= 20; ++i) {
        w.moveTo(wxPoint(from.x + (to.x - from.x) * i / 20, from.y));
    }
    w.editor->Refresh(false);
    w.editor->Update();
    testsupport::saveScreenshot(w.editor, testsupport::testOutputFolder(), "editor_guide_lines.png");
    w.input.MouseUp();
    testsupport::letToolkitWork(6);
    EXPECT_NEAR(w.b->getBoundingRect().x, lineX, 1e-6);

    // A click on the line in the ruler removes it.
    const CDoublePoint onLine = w.editor->documentToScreen(CDoublePoint(lineX, 0));
    // Enters the ruler away from the line first and then moves onto it, so the click comes from a
    // pointer already travelling along the ruler.
    w.moveTo(w.editor->ClientToScreen(wxPoint(200, s / 2)));
    w.moveTo(w.editor->ClientToScreen(wxPoint(int(std::lround(onLine.x)), s / 2)));
    w.input.MouseClick();
    testsupport::letToolkitWork(6);
    EXPECT_EQ(w.editor->getGuideLineCount(), 0);
}

// Drives the scrolling by hand. The pointer is a fake one, the drag starts without a button press
// and the timer is stopped, so the speeds depend only on the number of ticks.
TEST(EditorAutoScroll, SpeedsAndScrollHints)
{
    EditorWindow w;
    w.editor->setScrollBarMode(CView::kBarsBoth);
    // At this zoom the content no longer fits the view, so both scroll bars have a range to move
    // in.
    w.editor->zoomAt(3.0);
    w.editor->layoutView();
    w.editor->updateScrollBars();
    w.editor->Update();
    testsupport::letToolkitWork(4);
    wxScrollBar* bar = w.editor->getHorizontalBar();
    ASSERT_TRUE(bar && bar->IsShown());
    bar->SetThumbPosition(0);
    const MousePositionSource previous = setMousePositionSource(fakePointer);
    w.selectOnly({w.a});
    orvo::P<CDragInfos> infos = w.editor->createSelectionDragInfos();
    const wxPoint start(200, 150);
    g_pointer = w.editor->ClientToScreen(start);
    w.editor->beginDrag(
        makeDragMoveController(nullptr, infos.get(), start.x, start.y, w.editor->getTransform()).get(),
        start.x, start.y);
    // The zone as the drag's status line leaves it.
    const CDoubleRect zone = w.editor->getScrollHintRect(2);
    g_pointer =
        w.editor->ClientToScreen(wxPoint(int(zone.x + zone.width / 2), int(zone.y + zone.height / 2)));
    // A tick from the running timer between two calls would add speed and spoil the list below.
    w.editor->getDragTimer()->Stop();
    std::vector<double> speeds;
    for (int i = 0; i < 11; ++i) {
        w.editor->autoScrollTick();
        speeds.push_back(w.editor->getScrollSpeed(2));
    }
    // The speed grows by 0.5 a tick and is capped at 5. The tenth tick reaches the cap and the
    // eleventh shows that it holds.
    EXPECT_EQ(speeds, (std::vector<double>{0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.0}));
    EXPECT_GT(bar->GetThumbPosition(), 0);
    g_pointer = w.editor->ClientToScreen(wxPoint(kWidth / 2, kHeight / 2));
    w.editor->autoScrollTick();
    // Once the pointer leaves the zone, a single tick drops the speed to 0 with no slowing down.
    EXPECT_EQ(w.editor->getScrollSpeed(2), 0);
    w.editor->endDrag(true);
    setMousePositionSource(previous);

    // Direction 0 needs a thumb position above 10. These two values sit on both sides of that
    // limit.
    bar->SetThumbPosition(10);
    EXPECT_FALSE(w.editor->canScrollTowards(0));
    bar->SetThumbPosition(11);
    EXPECT_TRUE(w.editor->canScrollTowards(0));
}

TEST(EditorAutoScroll, BottomHintRectangle)
{
    EditorWindow w;
    w.editor->setStatusText("status");
    const wxBitmap* bottom = CSkinManager::getInstance()->getHandleBitmap(3);
    ASSERT_TRUE(bottom && bottom->IsOk());
    const CDoubleRect area = w.editor->getViewArea(false);
    const CDoubleRect r = w.editor->getScrollHintRect(3);
    EXPECT_EQ(r.width, bottom->GetWidth());
    // With a status text set, the hint rises by the height of the status line, so the two do not
    // overlap.
    EXPECT_EQ(r.y + r.height, area.y + area.height - CView::kStatusLineHeight);
    // Both halves are rounded down separately, so the expectation does the same. In a view 400
    // wide, a bitmap of 25 would start at 200 - 12 = 188.
    EXPECT_EQ(r.x, int(area.x + area.width / 2) - bottom->GetWidth() / 2);
    EXPECT_EQ(w.editor->getScrollHintRect(4), CDoubleRect());
}

TEST(EditorToolTips, ContentSizeAndControlHints)
{
    EditorWindow w;
    w.moveTo(w.screen(CDoublePoint(330, 260)));
    ASSERT_NE(w.editor->GetToolTip(), nullptr);
    // Only the start of the text is fixed; the rest is printed if the check fails.
    EXPECT_TRUE(w.editor->GetToolTip()->GetTip().StartsWith("Content: ")) << w.editor->GetToolTip()->GetTip();
    w.editor->clearViewFlags(CEditor::kOptionToolTips);
    w.moveTo(w.screenOf(w.a));
    // With the option off, the tip's text becomes empty on the next motion, while the tool tip
    // object itself stays in place.
    EXPECT_EQ(w.editor->GetToolTip()->GetTip(), "");
}

TEST(EditorCopy, ClipboardCompositeAnimationTimerAndTags)
{
    EditorWindow w;
    w.selectOnly({w.a, w.b});
    w.editor->copySelection();
    orvo::P<CGraphicDocument> pasted = CClipboard::getInstance()->getGraphicDocument();
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->getElementCount(), 2);
    // Index 1 is b, so the copy keeps both the order and the place of the elements.
    EXPECT_TRUE(pasted->getElement(1)->getBoundingRect().isNear(w.b->getBoundingRect(), 1e-6));

    orvo::P<CGraphicDocument> lower = CGraphicDocument::create();
    orvo::P<CGraphicElement> under =
        CGraphicRectangle::create(CDoubleRect(0, 0, 10, 10), *wxBLACK_PEN, *wxRED_BRUSH);
    lower->addElement(under);
    // The negative index puts this layer below the document, which is why its element comes first
    // in the composite. The four elements are this one plus a, b and mate.
    w.editor->addContentLayer(-1, lower.get(), nullptr, false);
    orvo::P<CGraphicDocument> composite = w.editor->createCompositeDocument();
    ASSERT_EQ(composite->getElementCount(), 4);
    // The pointers are compared, not the contents: the composite holds the very same elements, so
    // a change made through it would reach the originals.
    EXPECT_EQ(composite->getElement(0).get(), under.get());
    EXPECT_EQ(composite->getElement(1).get(), w.a.get());

    // F30: a tag switch marks modified and fires the hub; not undoable.
    HubCount modified;
    w.editor->getModifiedHub()->connect(&modified, &HubCount::onNotify);
    // Only a carries the tag while a and b are both selected. Toggling such a mixed selection
    // takes the tag away instead of giving it to b, and the hub fires once for the whole
    // selection.
    w.a->addTag("transparent-hit");
    w.editor->toggleTransparentHit();
    EXPECT_FALSE(w.a->hasTag("transparent-hit"));
    EXPECT_FALSE(w.b->hasTag("transparent-hit"));
    EXPECT_TRUE(w.a->isModified());
    EXPECT_EQ(modified.fired, 1);
    EXPECT_EQ(w.editor->getHistory()->getCount(), 0);
}

// Creates the editor through the resource loader instead of the full constructor, and checks that
// this way sets it up completely too.
TEST(EditorXrc, TestEditorLoadsWorking)
{
    wxXmlResource::Get()->InitAllHandlers();
    // The resource object takes ownership of the handler, so it is not deleted here.
    wxXmlResource::Get()->AddHandler(new CEditorXmlHandler);
    ASSERT_TRUE(wxXmlResource::Get()->Load(VELMORA_EDITOR_TEST_XRC));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "xrc");
    auto* editor = dynamic_cast<CEditor*>(wxXmlResource::Get()->LoadObject(frame, "TestEditor", "CEditor"));
    ASSERT_NE(editor, nullptr);
    // Exactly one initialisation is expected. The hubs checked next must exist on this route as
    // well.
    EXPECT_EQ(editor->getInitCount(), 1);
    EXPECT_NE(editor->getModifiedHub(), nullptr);
    EXPECT_NE(editor->getEditedHub(), nullptr);
    EXPECT_EQ(editor->GetSize(), wxSize(320, 240));
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

// Four drags of b with real input, with undo between them so that the next starts from the
// original box: a slow and a fast move with Alt, resizing by the corner, and rotating.
TEST(EditorDrags, AltSnapsSlowlyResizeAndRotateByTheirHandles)
{
    EditorWindow w;
    // Slow motion with Alt: b's left edge snaps to a's right edge (120).
    w.selectOnly({w.b});
    const wxPoint from = w.screenOf(w.b);
    // The gap between b's left edge at 200 and a's right edge at 120 is 80. Moving by 78.5 leaves
    // the edge at 121.5, and the snap has to cover the last 1.5.
    const wxPoint to = w.screen(CDoublePoint(w.b->getCenter().x - 78.5, w.b->getCenter().y));
    w.moveTo(from);
    w.input.MouseDown();
    testsupport::letToolkitWork(4);
    w.input.KeyDown(WXK_ALT);
    testsupport::letToolkitWork(3);
    // Keeps the motions at about 3 pixels, slow enough to snap: 78 pixels give 26 steps. The lower
    // limit of 1 avoids a loop without any motion.
    const int steps = std::max(1, (from.x - to.x) / 3);
    for (int i = 1; i <= steps; ++i) {
        w.moveTo(wxPoint(from.x + (to.x - from.x) * i / steps, from.y));
    }
    w.editor->Refresh(false);
    w.editor->Update();
    testsupport::saveScreenshot(w.editor, testsupport::testOutputFolder(), "editor_snap.png");
    w.input.MouseUp();
    testsupport::letToolkitWork(4);
    // Alt is let go only after the button, so the release still happens with the key held.
    w.input.KeyUp(WXK_ALT);
    testsupport::letToolkitWork(4);
    EXPECT_NEAR(w.b->getBoundingRect().x, 120, 1e-6);

    // Fast motion with Alt: no snap.
    w.editor->undo();
    w.selectOnly({w.b});
    w.moveTo(from);
    w.input.MouseDown();
    testsupport::letToolkitWork(4);
    w.input.KeyDown(WXK_ALT);
    testsupport::letToolkitWork(3);
    // Covers the same way in just two leaps. The end point is the one that snapped before, so the
    // speed alone makes the difference.
    w.moveTo(from + wxPoint(-30, 0));
    w.moveTo(to);
    w.input.MouseUp();
    testsupport::letToolkitWork(4);
    w.input.KeyUp(WXK_ALT);
    testsupport::letToolkitWork(4);
    // Without a snap the edge stays near 121.5, well over 0.5 away from 120.
    EXPECT_GT(std::abs(w.b->getBoundingRect().x - 120), 0.5);
    w.editor->undo();

    // The bottom-right handle outwards: proportional, one "Resize"; with
    // Ctrl the centre stays.
    w.selectOnly({w.b});
    const CDoubleRect box = w.b->getBoundingRect();
    const std::int32_t before = w.editor->getHistory()->getIndex();
    // The pull of 40 by 25 has the same ratio as the box of 80 by 50, namely 1.6. The twelve
    // motions of the drag must end up as one history step.
    w.drag(w.screen(CDoublePoint(box.x + box.width, box.y + box.height)),
           w.screen(CDoublePoint(box.x + box.width + 40, box.y + box.height + 25)));
    ASSERT_EQ(w.editor->getHistory()->getIndex(), before + 1);
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Resize");
    const CDoubleRect grown = w.b->getBoundingRect();
    EXPECT_GT(grown.width, box.width + 10);
    EXPECT_NEAR(grown.width / grown.height, box.width / box.height, 0.02);
    w.editor->undo();
    w.selectOnly({w.b});
    w.input.KeyDown(WXK_CONTROL);
    testsupport::letToolkitWork(3);
    w.drag(w.screen(CDoublePoint(box.x + box.width, box.y + box.height)),
           w.screen(CDoublePoint(box.x + box.width + 20, box.y + box.height + 12)));
    w.input.KeyUp(WXK_CONTROL);
    testsupport::letToolkitWork(3);
    // Dragging the corner with Ctrl grows the box on both sides, so the centre stays put. The
    // tolerance is wider than for moves because position and size are both recalculated.
    EXPECT_NEAR(w.b->getCenter().x, box.getCenter().x, 0.01);
    EXPECT_NEAR(w.b->getCenter().y, box.getCenter().y, 0.01);
    w.editor->undo();

    // The rotate handle with Shift to 90 degrees.
    w.selectOnly({w.b});
    ASSERT_NE(w.editor->getRotateHandle(), nullptr);
    const CDoublePoint centre = w.b->getCenter();
    const CDoublePoint handle = w.editor->getRotateHandle()->getCenter();
    // The unrotated handle lies level with the centre, so the difference in x is the whole radius
    // of the circle followed below.
    const double r = handle.x - centre.x;
    w.input.KeyDown(WXK_SHIFT);
    testsupport::letToolkitWork(3);
    w.moveTo(w.screen(handle));
    w.input.MouseDown();
    testsupport::letToolkitWork(4);
    for (int i = 1; i <= 12; ++i) {
        // Steps of about 7.3 degrees lead to 88, deliberately short of 90. Only the rounding that
        // Shift applies can produce the exact 90 expected at the end.
        const double t = graphics::degreesToRadians(88.0 * i / 12);
        w.moveTo(w.screen(CDoublePoint(centre.x + r * std::cos(t), centre.y + r * std::sin(t))));
    }
    w.input.MouseUp();
    testsupport::letToolkitWork(4);
    w.input.KeyUp(WXK_SHIFT);
    testsupport::letToolkitWork(3);
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Rotate");
    EXPECT_NEAR(w.b->getRotation(), 90, 1e-9);
}

TEST(EditorDrags, EachStepShowsWhatAWholeRepaintShows)
{
    // The steps repaint only what changes; after many of them the window
    // holds the same pixels as a repaint of all of it.
    EditorWindow w;
    w.editor->setShowRulers(true);
    w.editor->setShowStatusLine(true);
    orvo::P<CGraphicElement> picture = CGraphicImage::create();
    wxImage pixels(60, 40);
    for (int i = 0; i < 60 * 40 * 3; ++i) {
        // The cast wraps the product at 256, so byte 7 becomes 259 - 256 = 3. The varied pattern
        // makes a picture painted in the wrong place differ in its pixels, which a plain colour
        // could hide.
        pixels.GetData()[i] = static_cast<unsigned char>(i * 37);
    }
    static_cast<CGraphicImage*>(picture.get())->setBitmap(wxBitmap(pixels));
    picture->setSize(100, 70);
    picture->setCenter(250, 160);
    picture->setSelectable(true);
    w.document->addElement(picture);
    orvo::P<CGraphicElement> text = CGraphicText::create();
    static_cast<CGraphicText*>(text.get())->setText("Title\nsecond line", true);
    text->setSize(120, 50);
    text->setCenter(90, 130);
    text->setSelectable(true);
    w.document->addElement(text);
    w.editor->layoutView();
    // Both sources are global, so they are reset at the end of the test. Otherwise later tests
    // would read a pointer that never moves.
    setMousePositionSource(fakePointer);
    graphics::setKeyStateSource(heldKeySource);
    // Gives client coordinates, unlike EditorWindow::screen, because the drag controllers take
    // their start point in the client area.
    const auto screenAt = [&](const CDoublePoint& p) {
        const CDoublePoint s = w.editor->documentToScreen(p);
        return wxPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    };
    // Runs one drag without real input: the handle makes the controller, path maps progress from
    // above 0 up to 1 to a client point, and feedDrag takes in the pointer. A failed ASSERT leaves
    // only this lambda, so the test goes on with the next drag.
    const auto drag = [&](const char* name, CGraphicControl* handle, const wxPoint& start, int key,
                          const std::function<wxPoint(double)>& path) {
        SCOPED_TRACE(name);
        ASSERT_NE(handle, nullptr);
        g_heldKey = key;
        g_pointer = w.editor->ClientToScreen(start);
        orvo::P<CDragInfos> infos = w.editor->createSelectionDragInfos();
        orvo::P<CDragController> controller =
            handle->createDragController(infos.get(), start.x, start.y, w.editor->getTransform());
        w.editor->beginDrag(controller.get(), start.x, start.y);
        // Without the timer nothing scrolls or moves between the two pictures that are compared.
        w.editor->getDragTimer()->Stop();
        w.editor->Update();
        constexpr int kSteps = 24;
        for (int i = 1; i <= kSteps; ++i) {
            g_pointer = w.editor->ClientToScreen(path(double(i) / kSteps));
            w.editor->feedDrag();
            // Compares at steps 12 and 24, so the steps before have had time to leave traces. The
            // stepped picture must be read before Refresh, which would paint over them.
            if (i % 12 == 0) {
                const wxImage stepped = shownPixels(w.editor);
                w.editor->Refresh(false);
                w.editor->Update();
                const wxImage whole = shownPixels(w.editor);
                // memcmp reads the same number of bytes from both images, so their sizes have to
                // agree first. An image holds three bytes per pixel.
                ASSERT_EQ(stepped.GetSize(), whole.GetSize());
                EXPECT_EQ(0, std::memcmp(stepped.GetData(), whole.GetData(),
                                         std::size_t(whole.GetWidth()) * whole.GetHeight() * 3))
                    << "after step " << i;
            }
        }
        // Ends the drag so that it is recorded; the checks after the calls read the name of that
        // step.
        w.editor->endDrag(false);
        g_heldKey = 0;
    };

    w.selectOnly({w.b, picture, text});
    const CDoublePoint centre = w.editor->getSelectionBounds().getCenter();
    const wxPoint middle = screenAt(centre);
    const wxPoint rotateStart = screenAt(w.editor->getRotateHandle()->getCenter());
    // Measured in pixels, so the path stays on the handle's circle at whatever scale the view has.
    // The path covers 2.5 radians, about 143 degrees.
    const double radius = std::hypot(rotateStart.x - middle.x, rotateStart.y - middle.y);
    drag("rotate with Shift", w.editor->getRotateHandle(), rotateStart, WXK_SHIFT, [&](double t) {
        return middle + wxPoint(int(radius * std::cos(t * 2.5)), int(radius * std::sin(t * 2.5)));
    });
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Rotate");
    testsupport::saveScreenshot(w.editor, testsupport::testOutputFolder(), "editor_rotated_steps.png");

    w.selectOnly({w.a, picture});
    const wxPoint from = screenAt(w.a->getCenter());
    // Handle 4 is the centre handle and moves the selection. The path goes 150 pixels right while
    // swinging up to 30 down and up again, so areas once covered are uncovered from several sides.
    drag("move with Alt", w.editor->getMoveResizeHandle(4), from, WXK_ALT,
         [&](double t) { return from + wxPoint(int(150 * t), int(30 * std::sin(t * 6))); });
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Move");

    // Read after the move, so the corner belongs to the selection's new place. Handle 2 is the
    // bottom right corner, and pulling it inwards shrinks the box, which uncovers background at
    // the edges.
    const CDoubleRect bounds = w.editor->getSelectionBounds();
    const wxPoint corner = screenAt(CDoublePoint(bounds.x + bounds.width, bounds.y + bounds.height));
    drag("corner resize", w.editor->getMoveResizeHandle(2), corner, 0,
         [&](double t) { return corner + wxPoint(int(-60 * t), int(-40 * t)); });
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Resize");
    // The drags painted the picture through the page's rendering: none kept
    // for a drag of its own.
    EXPECT_EQ(static_cast<CGraphicImage*>(picture.get())->getRenderCount(), 1u);
    setMousePositionSource(nullptr);
    graphics::setKeyStateSource(nullptr);
}
