// Guide lines: the classes and their paint states, the controller that places
// them from the rulers (snapping, target line, tool tips, clicks) and the two
// operations over a fake editor through the undo history.

#include "DragTestSupport.h"

#include "graphics/components/GuideLineDragController.h"
#include "graphics/components/Operation.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace dragtest;

namespace {

// The editor's list of guide lines, as the editor keeps it.
class FakeEditor : public IEditor {
public:
    std::int32_t getGuideLineCount() override { return std::int32_t(lines.size()); }
    void addGuideLine(CGuideLine* line) override
    {
        lines.emplace_back(line);
        ++refreshes;
    }
    void removeGuideLine(CGuideLine* line) override
    {
        const auto it =
            std::find_if(lines.begin(), lines.end(), [&](const auto& p) { return p.get() == line; });
        if (it != lines.end()) {
            lines.erase(it);
            ++refreshes;
        }
    }
    std::vector<orvo::P<CGuideLine>> lines;
    int refreshes = 0;
};

// A page of 300 x 200 with A (20, 20, 40, 30) selected and B (100, 60, 40,
// 30); a vertical guide line (type 1) at x 200 and a horizontal one at y 150.
struct GuidePage {
    GuidePage()
    {
        document =
            page(CDoubleRect(0, 0, 300, 200), {CDoubleRect(20, 20, 40, 30), CDoubleRect(100, 60, 40, 30)});
        infos = dragInfosFor(document.get(), {document->getElement(0).get()});
        vertical = createGuideLine(1);
        vertical->setPosition(CDoublePoint(200, 0));
        horizontal = createGuideLine(0);
        horizontal->setPosition(CDoublePoint(0, 150));
        for (CGuideLine* line : {vertical.get(), horizontal.get()}) {
            infos->addGuideLine(line);
            editor.addGuideLine(line);
        }
        editor.refreshes = 0;
    }
    orvo::P<CGuideLineDragController> start(std::int32_t type, int x, int y)
    {
        orvo::P<CGuideLineDragController> drag =
            makeGuideLineDragController(nullptr, infos.get(), x, y, view, type);
        drag->begin();
        return drag;
    }
    // The click's operation, run through the history as the editor runs it.
    bool click(CGuideLineDragController& drag)
    {
        bool endDrag = true;
        orvo::P<COperation> operation = drag.onButtonDown(0, 0, endDrag);
        EXPECT_FALSE(endDrag);
        if (!operation) {
            return false;
        }
        static_cast<COperationGuideLine*>(operation.get())->setGuideLineEditor(&editor);
        return history->add(operation.get());
    }

    CTransformMatrix view = viewTransform(2);
    orvo::P<CGraphicDocument> document;
    orvo::P<CDragInfos> infos;
    orvo::P<CGuideLine> vertical;
    orvo::P<CGuideLine> horizontal;
    FakeEditor editor;
    orvo::P<COperationHistory> history = orvo::createObject<COperationHistory>();
};

// Dotted lines come out slightly blended.
bool near(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) < 40 && std::abs(a.Green() - b.Green()) < 40 &&
           std::abs(a.Blue() - b.Blue()) < 40;
}

} // namespace

TEST(GuideLines, TypesClonesAndTheRulerStripsThatStartThem)
{
    EXPECT_EQ(createGuideLine(0)->getType(), 0);
    EXPECT_EQ(createGuideLine(1)->getType(), 1);
    EXPECT_FALSE(createGuideLine(2));
    EXPECT_FALSE(createGuideLine(-1));
    orvo::P<CGuideLine> line = createGuideLine(1);
    EXPECT_EQ(line->getPosition(), CDoublePoint(0, 0));
    line->setPosition(CDoublePoint(12.5, 3));
    orvo::P<CGuideLine> copy = line->clone();
    EXPECT_NE(copy.get(), line.get());
    EXPECT_EQ(copy->getType(), 1);
    EXPECT_EQ(copy->getPosition(), CDoublePoint(12.5, 3));

    struct Case {
        int x, y;
        std::int32_t type;
    } cases[] = {
        {30, 5, 1},   {5, 30, 0},   {10, 10, -1}, {20, 40, -1},
        {40, 20, -1}, {30, 30, -1}, {-1, 5, -1},  {300, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guideLineTypeAt(c.x, c.y, 20), c.type) << c.x << ", " << c.y;
    }
}

TEST(GuideLines, EachStatePaintsItsHandleAndLine)
{
    // Scale 1: a type-1 line at x 100 (its handle at y 7), a type-0 one at
    // y 100 (its handle at x 7).
    struct Case {
        std::int32_t state;
        wxColour handle;
        wxColour line;
    } cases[] = {
        {CGuideLine::kStateNormal, wxColour(180, 180, 180), wxColour(128, 128, 128)},
        {CGuideLine::kStateTarget, wxColour(150, 0, 0), wxColour(255, 0, 0)},
        {CGuideLine::kStatePlacing, wxColour(150, 0, 0), wxColour(255, 0, 0)},
        {7, wxColour(0, 0, 0), wxColour(0, 0, 0)},
    };
    for (const Case& c : cases) {
        orvo::P<CGuideLine> vertical = createGuideLine(1);
        vertical->setPosition(CDoublePoint(100, 50));
        orvo::P<CGuideLine> horizontal = createGuideLine(0);
        horizontal->setPosition(CDoublePoint(50, 100));
        const wxImage image = paintedBy([&](CPaintContext& context) {
            vertical->paint(context, c.state);
            horizontal->paint(context, c.state);
        });
        EXPECT_EQ(at(image, 100, 7), c.handle) << c.state;
        EXPECT_EQ(at(image, 7, 100), c.handle) << c.state;
        // A dotted line leaves gaps: some pixel on a stretch has the colour.
        int onVertical = 0;
        int onHorizontal = 0;
        for (int i = 40; i < 180; ++i) {
            onVertical += near(at(image, 100, i), c.line) ? 1 : 0;
            onHorizontal += near(at(image, i + 60, 100), c.line) ? 1 : 0;
        }
        EXPECT_GT(onVertical, 5) << c.state;
        EXPECT_GT(onHorizontal, 5) << c.state;
        EXPECT_TRUE(at(image, 100, 0) == wxColour(255, 255, 255)) << "nothing above the handle";
    }
}

TEST(GuideLineDrag, AClickFarFromEverythingAddsALineAtThePointerAndUndoRedoKeepIt)
{
    GuidePage p;
    // Device 500 at scale 2: document x 250, more than 4 px from the line at
    // x 200 and the elements' edges and centres.
    orvo::P<CGuideLineDragController> drag = p.start(1, 500, 10);
    EXPECT_EQ(drag->getType(), 1);
    EXPECT_TRUE(drag->cancelOnLeave());
    EXPECT_FALSE(drag->getOperation());
    EXPECT_EQ(drag->getCacheMode(), CDragController::kCacheHidden);
    EXPECT_TRUE(drag->paintsOverlayLast());
    EXPECT_FALSE(drag->showsHandles());
    EXPECT_EQ(drag->getCursor(), CDragController::kCursorHand);
    EXPECT_EQ(drag->getNewGuideLine()->getPosition(), CDoublePoint(250, 5)) << "placed at the start point";

    EXPECT_TRUE(drag->drag(503, 10, p.view));
    EXPECT_EQ(drag->getNewGuideLine()->getPosition().x, 251.5);
    EXPECT_FALSE(drag->getTargetGuideLine());
    EXPECT_EQ(drag->getToolTip(), "Click to add guideline");
    ASSERT_TRUE(p.click(*drag));
    ASSERT_EQ(p.editor.getGuideLineCount(), 3);
    const orvo::P<CGuideLine> added = p.editor.lines.back();
    EXPECT_NE(added.get(), drag->getNewGuideLine()) << "a copy is added";
    EXPECT_EQ(added->getPosition().x, 251.5);
    EXPECT_EQ(p.history->getUndoOperation()->getName(), "Add Guideline");

    drag->drag(520, 10, p.view);
    EXPECT_EQ(added->getPosition().x, 251.5) << "later moves leave the added line";

    p.history->undo();
    EXPECT_EQ(p.editor.getGuideLineCount(), 2);
    ASSERT_TRUE(p.history->redo());
    ASSERT_EQ(p.editor.getGuideLineCount(), 3);
    EXPECT_EQ(p.editor.lines.back(), added) << "redo adds the same object";
}

TEST(GuideLineDrag, NearALineTheNewOneJumpsOnItAndAClickRemovesIt)
{
    GuidePage p;
    orvo::P<CGuideLineDragController> drag = p.start(1, 300, 10);
    // 3 device px from x 200 (scale 2): within the 4 px.
    EXPECT_TRUE(drag->drag(403, 10, p.view));
    EXPECT_EQ(drag->getTargetGuideLine(), p.vertical.get());
    EXPECT_EQ(drag->getNewGuideLine()->getPosition(), p.vertical->getPosition())
        << "the target's exact position";
    EXPECT_EQ(drag->getToolTip(), "Click to remove selected guideline");

    // The target is painted in state 1 (width 2, solid), the new line not.
    const wxImage image =
        paintedBy([&](CPaintContext& context) { drag->paintOverlay(context); }, 600, 400, p.view);
    int solid = 0;
    for (int y = 20; y < 400; ++y) {
        solid += at(image, 400, y) == wxColour(255, 0, 0) ? 1 : 0;
    }
    EXPECT_GT(solid, 360) << "a solid red line at device x 400";

    ASSERT_TRUE(p.click(*drag));
    EXPECT_EQ(p.history->getUndoOperation()->getName(), "Remove Guideline");
    EXPECT_EQ(p.editor.getGuideLineCount(), 1);
    EXPECT_EQ(p.editor.lines[0], p.horizontal);
    EXPECT_FALSE(drag->getTargetGuideLine()) << "released by the click";
    EXPECT_EQ(drag->getToolTip(), "Click to add guideline");
    p.history->undo();
    EXPECT_EQ(p.editor.getGuideLineCount(), 2);
    EXPECT_EQ(p.editor.lines.back(), p.vertical);

    // 5 device px away: no jump.
    drag->drag(405, 10, p.view);
    EXPECT_FALSE(drag->getTargetGuideLine());
    EXPECT_EQ(drag->getNewGuideLine()->getPosition().x, 202.5);
}

TEST(GuideLineDrag, TheLineSnapsOnlyAlongItsOwnAxisAndToSelectedElementsToo)
{
    GuidePage p;
    // Type 0 (y positions): near x 200 (the vertical line) and x 100 (B's
    // left edge) it stays at the pointer.
    orvo::P<CGuideLineDragController> horizontal = p.start(0, 10, 300);
    horizontal->drag(10, 249, p.view);
    EXPECT_EQ(horizontal->getNewGuideLine()->getPosition().y, 124.5);
    horizontal->drag(401, 249, p.view);
    EXPECT_EQ(horizontal->getNewGuideLine()->getPosition(), CDoublePoint(200.5, 124.5));
    // Near y 150 (its own kind) it jumps; near A's top (y 20, A selected) it
    // snaps to the edge, a source framed in red.
    horizontal->drag(10, 302, p.view);
    EXPECT_EQ(horizontal->getTargetGuideLine(), p.horizontal.get());
    horizontal->drag(10, 42, p.view);
    EXPECT_EQ(horizontal->getNewGuideLine()->getPosition().y, 20);
    EXPECT_FALSE(horizontal->getTargetGuideLine());
    ASSERT_FALSE(horizontal->getResults().empty());
    EXPECT_EQ(horizontal->getResults()[0]->getElement().get(), p.document->getElement(0).get());
    // B's centre (y 75).
    horizontal->drag(10, 151, p.view);
    EXPECT_EQ(horizontal->getNewGuideLine()->getPosition().y, 75);

    // Type 1 snaps to x only: near y 150 it does not jump.
    orvo::P<CGuideLineDragController> vertical = p.start(1, 300, 10);
    vertical->drag(251, 301, p.view);
    EXPECT_FALSE(vertical->getTargetGuideLine());
    EXPECT_EQ(vertical->getNewGuideLine()->getPosition(), CDoublePoint(125.5, 150.5));
}

TEST(GuideLineDrag, TwoClicksAddTwoLinesAtOnePlace)
{
    GuidePage p;
    orvo::P<CGuideLineDragController> drag = p.start(1, 500, 10);
    drag->drag(501, 10, p.view);
    ASSERT_TRUE(p.click(*drag));
    drag->drag(501, 10, p.view);
    EXPECT_FALSE(drag->getTargetGuideLine()) << "lines added during the drag are no targets";
    ASSERT_TRUE(p.click(*drag));
    ASSERT_EQ(p.editor.getGuideLineCount(), 4);
    EXPECT_NE(p.editor.lines[2], p.editor.lines[3]);
    EXPECT_EQ(p.editor.lines[2]->getPosition(), p.editor.lines[3]->getPosition());
}

TEST(GuideLineDrag, OperationsWithoutAnEditorFailAndAMissingLineIsLeftAlone)
{
    orvo::P<CGuideLine> line = createGuideLine(0);
    auto add = orvo::createObject<COperationAddGuideline>("Add Guideline", line.get());
    EXPECT_FALSE(add->getGuideLineEditor());
    EXPECT_FALSE(add->execute());
    EXPECT_EQ(add->getType(), kOperationPlain);

    FakeEditor editor;
    auto remove = orvo::createObject<COperationRemoveGuideline>("Remove Guideline", line.get());
    remove->setGuideLineEditor(&editor);
    EXPECT_TRUE(remove->execute()) << "a line no longer listed: nothing happens";
    EXPECT_EQ(editor.refreshes, 0);
    remove->undo();
    EXPECT_EQ(editor.getGuideLineCount(), 1);
}
