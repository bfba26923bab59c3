// The move controller (snapping by keys and pointer speed, the limit
// rectangle, its operation, feedback and hints) and the selection's handles.

#include "DragTestSupport.h"

#include "graphics/SkinManager.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/DragMoveController.h"
#include "graphics/components/DragResizeController.h"
#include "graphics/components/DragRotateController.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/Operation.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <cstdlib>
#include <functional>

using namespace dragtest;

namespace {

// A at (20, 20, 40, 30) is dragged; B at (100, 60, 40, 30) is an object to
// align with: only B's left edge (x 100) lies near A's right edge when A
// has moved by about 38 along x.
struct MovePage {
    // Builds the page and drag infos with A as the sole dragged element, which leaves B and the
    // page as targets. The members hold counted pointers, so a and b stay valid even when a test
    // replaces the document.
    MovePage()
    {
        document =
            page(CDoubleRect(0, 0, 300, 200), {CDoubleRect(20, 20, 40, 30), CDoubleRect(100, 60, 40, 30)});
        a = document->getElement(0);
        b = document->getElement(1);
        infos = dragInfosFor(document.get(), {a.get()});
    }
    // A move pressed on A's centre.
    orvo::P<CDragMoveController> press()
    {
        // (40, 35) is A's centre: 20 + 40 / 2 and 20 + 30 / 2. The default view maps pixels to
        // document units one to one, so as long as nothing snaps, the pointer's x equals the x of
        // A's centre. Most expected values below rest on this.
        orvo::P<CDragMoveController> move =
            makeDragMoveController(nullptr, infos.get(), 40, 35, viewTransform());
        move->begin();
        return move;
    }
    void addGuideLine(std::int32_t type, double at)
    {
        // A type-0 line is horizontal and takes its place from y, a type-1 line is vertical and
        // takes it from x; the other coordinate stays 0.
        orvo::P<CGuideLine> line = createGuideLine(type);
        line->setPosition(type == 0 ? CDoublePoint(0, at) : CDoublePoint(at, 0));
        infos->addGuideLine(line.get());
    }
    double ax() const { return a->getCenter().x; }

    orvo::P<CGraphicDocument> document;
    orvo::P<CGraphicElement> a;
    orvo::P<CGraphicElement> b;
    orvo::P<CDragInfos> infos;
};

// Makes one drag call per x. The gap between neighbouring values is the pointer speed the
// controller sees, so the lists in the tests choose between slow and fast motion. The default y is
// the height of the press and keeps the move horizontal.
void steps(CDragController& controller, std::initializer_list<int> xs, int y = 35)
{
    for (int x : xs) {
        controller.drag(x, y, viewTransform());
    }
}

// Dotted lines come out slightly blended: each channel within 40 counts.
int countInColumn(const wxImage& image, int x, const wxColour& colour)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        const wxColour c = at(image, x, y);
        count += std::abs(c.Red() - colour.Red()) < 40 && std::abs(c.Green() - colour.Green()) < 40 &&
                         std::abs(c.Blue() - colour.Blue()) < 40
                     ? 1
                     : 0;
    }
    return count;
}

// An animation whose state is two public flags, so a test can set them directly and see whether
// the handle reads them anew. There is no real animation behind it, and getAnimation answers null.
class FakeAnimation : public orvo::CObject, public animation::IAnimationElement {
public:
    void stop() override { playing = false; }
    void play() override { playing = true; }
    bool isPlaying() const override { return playing; }
    bool hasAnimation() const override { return true; }
    bool isHighlighted() const override { return highlighted; }
    orvo::P<animation::IAnimation> getAnimation() const override { return nullptr; }

    bool playing = false;
    bool highlighted = false;
};

// Points the shared skin manager at the art in the source data. The setting lives in a singleton
// and is not put back, so it also holds for tests that run later in the same process.
void useArtFolder()
{
    CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
}

} // namespace

// Follows a move through its possible ends. While dragging, the element itself moves; finish and
// cancel put it back, and after finish the change survives only as an operation, which the history
// then carries out.
TEST(DragMove, NoMotionOrAReturnToTheStartGivesNoOperation)
{
    MovePage p;
    orvo::P<CDragMoveController> still = p.press();
    still->finish();
    EXPECT_FALSE(still->getOperation());

    orvo::P<CDragMoveController> back = p.press();
    // What counts is the net motion at the end: the pointer went 20 to the right and came back to
    // the press, so there is nothing to undo.
    steps(*back, {60, 40});
    back->finish();
    EXPECT_FALSE(back->getOperation());

    orvo::P<CDragMoveController> move = p.press();
    steps(*move, {60});
    EXPECT_EQ(p.ax(), 60) << "the element follows the pointer live";
    move->finish();
    EXPECT_EQ(p.ax(), 40) << "finish puts it back";
    const orvo::P<COperation> operation = move->getOperation();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->getName(), "Move");
    orvo::P<COperationHistory> history = createOperationHistory();
    // Adding the operation also runs it. A stood at 40 again after finish, and the move to 60 now
    // comes from the history, which is why undo can take it back to 40.
    ASSERT_TRUE(history->add(operation.get()));
    EXPECT_EQ(p.ax(), 60);
    history->undo();
    EXPECT_EQ(p.ax(), 40);

    orvo::P<CDragMoveController> cancelled = p.press();
    steps(*cancelled, {70});
    cancelled->cancel();
    EXPECT_EQ(p.ax(), 40);
}

// Each row gives the pointer's path and the final x of A's centre. Steps of 4 pixels count as fast
// and suppress the snap, steps of 3 or less allow it. With Alt at pointer 78, A's right edge is at
// 98, and B's edge at 100 pulls the centre to 80. With Ctrl at 148, the page centre pulls it to
// 150.
TEST(DragMove, KeysSnapOnlyWhileThePointerMovesSlowly)
{
    struct Case {
        const char* name;
        bool alt, control, shift;
        // A repeated last value is a step without motion, the slowest there is. It gives the snap
        // a fair chance in the rows that expect none, so that speed cannot be the reason.
        std::vector<int> xs;
        double centre;
    } cases[] = {
        {"Alt, 4-pixel steps: fast, no snap", true, false, false, {66, 70, 74, 78}, 78},
        {"Alt, 3-pixel steps: slow, to B's left edge", true, false, false, {66, 69, 72, 75, 78}, 80},
        {"Alt, a step without motion snaps", true, false, false, {66, 70, 74, 78, 78}, 80},
        {"no key, no guide lines: never", false, false, false, {66, 69, 72, 75, 78, 78}, 78},
        {"Ctrl: the page centre", false, true, false, {140, 143, 146, 148}, 150},
        {"Ctrl: element centres are no candidates", false, true, false, {110, 113, 116, 118, 118}, 118},
        {"Ctrl+Shift: element centres too", false, true, true, {110, 113, 116, 118, 118}, 120},
        {"Ctrl before Alt: centres only", true, true, false, {66, 69, 72, 75, 78, 78}, 78},
    };
    for (const Case& c : cases) {
        MovePage p;
        // The keys count as held for as long as this object lives, so it has to stay in scope for
        // the whole path.
        Keys keys(c.alt, c.control, c.shift);
        orvo::P<CDragMoveController> move = p.press();
        for (int x : c.xs) {
            move->drag(x, 35, viewTransform());
        }
        EXPECT_EQ(p.ax(), c.centre) << c.name;
        // A snap is recognised by the centre differing from the last pointer position. A row that
        // snapped with an offset of 0 would break this check.
        EXPECT_EQ(move->getResults().empty(), c.centre == c.xs.back()) << c.name;
        move->cancel();
    }
}

TEST(DragMove, GuideLinesSnapWithoutKeysAtAnySpeed)
{
    MovePage p;
    p.addGuideLine(1, 200);
    p.addGuideLine(0, 100);
    orvo::P<CDragMoveController> move = p.press();
    // A single jump from 40 to 178, far too fast for a snap by key. A's right edge is at 198, and
    // the line at 200 still draws it 2 further.
    steps(*move, {178});
    EXPECT_EQ(p.ax(), 180) << "A's right edge on the line at x 200";
    // One result, because the horizontal line at y 100 is still 50 below A's bottom edge.
    ASSERT_EQ(move->getResults().size(), 1u);
    EXPECT_EQ(move->getResults()[0]->getKind(), kDragGuideLineX);
    // The y of the other line: A's bottom (50 + 48) comes near 100.
    move->drag(178, 83, viewTransform());
    // The pointer went down by 83 - 35 = 48, which brings A's bottom from 50 to 98; the line at
    // 100 adds the missing 2.
    EXPECT_EQ(p.a->getBoundingRect().y + 30, 100);
}

// The limit holds A's box, not its centre. Far to the right the box ends at 300, so the centre
// stops at 300 - 20 = 280; far down it stops at 200 - 15 = 185. In the last row A is 40 by 30 in a
// limit of 30 by 20. It cannot fit, and the right and bottom borders win: the box starts at (-10,
// -10), its centre is (10, 5).
TEST(DragMove, TheLimitRectangleStopsAtEachBorderUnsnapped)
{
    struct Case {
        const char* name;
        CDoubleRect limit;
        int x, y;
        CDoublePoint centre;
    } cases[] = {
        {"left", {0, 0, 300, 200}, -1000, 35, {20, 35}},
        {"right", {0, 0, 300, 200}, 1000, 35, {280, 35}},
        {"top", {0, 0, 300, 200}, 40, -1000, {40, 15}},
        {"bottom", {0, 0, 300, 200}, 40, 1000, {40, 185}},
        {"inside: free", {0, 0, 300, 200}, 50, 45, {50, 45}},
        {"larger content ends flush right and bottom", {0, 0, 30, 20}, -1000, -1000, {10, 5}},
    };
    for (const Case& c : cases) {
        MovePage p;
        orvo::P<CDragMoveController> move = p.press();
        // Set after the press and before the first drag step, as the limit is applied while
        // dragging.
        move->setLimitRect(c.limit);
        move->drag(c.x, c.y, viewTransform());
        EXPECT_EQ(p.a->getCenter(), c.centre) << c.name;
        move->cancel();
    }

    // A snap found while a limit rectangle is set is drawn but not applied.
    MovePage p;
    p.addGuideLine(1, 100);
    orvo::P<CDragMoveController> move = p.press();
    move->setLimitRect(CDoubleRect(0, 0, 300, 200));
    // A's right edge at 98 is 2 short of the line at 100. Without the limit the centre would go on
    // to 80.
    steps(*move, {78});
    EXPECT_EQ(p.ax(), 78);
    EXPECT_EQ(move->getResults().size(), 1u);
}

// The hint names the keys that would still add something. Once Alt is held, or Ctrl and Shift
// together, nothing is left to offer. Without a content box there is no page centre, so the Ctrl
// part is missing; the blank behind the Alt part stays in the text.
TEST(DragMove, StatusHintsFollowTheKeysAndTheCandidates)
{
    struct Case {
        bool alt, control, shift;
        bool contentBox;
        const char* hint;
    } cases[] = {
        {false, false, false, true, "img[KEY_ALT] Align to objects img[KEY_CONTROL] Align to centers"},
        {false, false, false, false, "img[KEY_ALT] Align to objects "},
        {true, false, false, true, ""},
        {false, true, false, true, "img[KEY_SHIFT] Also align to object centers"},
        {false, true, true, true, ""},
    };
    for (const Case& c : cases) {
        MovePage p;
        if (!c.contentBox) {
            // Replaces the page and the infos together, as the old infos would still refer to the
            // old page. p.a and p.b keep pointing to the former elements and must not be used in
            // this row.
            p.document = page(CDoubleRect(), {CDoubleRect(20, 20, 40, 30), CDoubleRect(100, 60, 40, 30)});
            p.infos = dragInfosFor(p.document.get(), {p.document->getElement(0).get()});
        }
        Keys keys(c.alt, c.control, c.shift);
        EXPECT_EQ(p.press()->getStatusHint(), c.hint) << c.alt << c.control << c.shift << c.contentBox;
    }
}

TEST(DragMove, FeedbackFramesSourcesButNotTheBackgroundAndCtrlDrawsCentreLines)
{
    const wxColour red(255, 0, 0);
    const wxColour grey(200, 200, 200);
    // Both passes make the same snap to B. The tag takes away the frame around B but leaves B as a
    // target, so the result line is expected both times.
    for (bool background : {false, true}) {
        MovePage p;
        if (background) {
            p.b->addTag("background");
        }
        Keys alt(true, false, false);
        orvo::P<CDragMoveController> move = p.press();
        steps(*move, {66, 69, 72, 75, 78});
        ASSERT_FALSE(move->getResults().empty());
        const wxImage image = paintedBy([&](CPaintContext& context) { move->paintOverlay(context); });
        // B covers (100, 60) to (140, 90), so (120, 90) is the middle of its bottom edge.
        EXPECT_EQ(at(image, 120, 90) == red, !background) << "the frame's bottom edge around B";
        // After the snap A's corner is at (100, 50) and B's at (100, 60). The pixel between them
        // at y 55 is above B's frame and can be red only through the result line.
        EXPECT_EQ(at(image, 100, 55), red) << "the result line from B's corner to A's";
        move->cancel();
    }

    MovePage p;
    orvo::P<CDragMoveController> move = p.press();
    {
        Keys control(false, true, false);
        const wxImage image = paintedBy([&](CPaintContext& context) { move->paintOverlay(context); });
        // The two bounds together describe a dotted line: more than 40 red pixels show that there
        // is a line, fewer than 190 that it is not solid over the page's height of 200.
        EXPECT_GT(countInColumn(image, 150, red), 40) << "dotted through the page centre";
        EXPECT_LT(countInColumn(image, 150, red), 190);
        // x 120 is the centre of B. Its line belongs to Ctrl with Shift, so Ctrl alone must leave
        // the column empty.
        EXPECT_EQ(countInColumn(image, 120, grey), 0);
    }
    {
        Keys both(false, true, true);
        const wxImage image = paintedBy([&](CPaintContext& context) { move->paintOverlay(context); });
        EXPECT_GT(countInColumn(image, 120, grey), 40) << "B's centre in grey";
    }
    // No key is held any more, and the centre lines are gone without another drag step: the
    // overlay looks at the keys at the moment it is painted.
    const wxImage none = paintedBy([&](CPaintContext& context) { move->paintOverlay(context); });
    EXPECT_EQ(countInColumn(none, 150, red), 0);
}

// The index decides which controller a handle creates. Index 4 is the centre and gives a move; the
// other eight give a resize that carries the index along, as the resize needs it to know the
// corner or side. Each controller also remembers the handle it came from.
TEST(GraphicHandles, TheCentreMovesAndEveryOtherIndexResizes)
{
    MovePage p;
    for (std::int32_t index = 0; index < 9; ++index) {
        orvo::P<CGraphicHandleMoveResize> handle = makeGraphicHandleMoveResize();
        handle->setIndex(index);
        orvo::P<CDragController> controller =
            handle->createDragController(p.infos.get(), 40, 35, viewTransform());
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->getControl(), handle.get());
        if (index == 4) {
            EXPECT_TRUE(orvo::dynamicCast<CDragMoveController>(controller.get())) << index;
        } else {
            auto* resize = orvo::dynamicCast<CDragResizeController>(controller.get());
            ASSERT_TRUE(resize) << index;
            EXPECT_EQ(resize->getIndex(), index);
        }
    }
    orvo::P<CGraphicHandleRotate> rotate = makeGraphicHandleRotate();
    EXPECT_TRUE(orvo::dynamicCast<CDragRotateController>(
        rotate->createDragController(p.infos.get(), 40, 35, viewTransform()).get()));
    auto animation = orvo::createObject<FakeAnimation>();
    // The play and stop handle reacts to clicks alone, so it offers no drag controller and answers
    // null.
    EXPECT_FALSE(makeGraphicHandleAnimation(animation.get())
                     ->createDragController(p.infos.get(), 0, 0, viewTransform()));
}

// Opposite corners share a cursor (0 with 2, 1 with 3), as do opposite sides (5 with 7, 6 with 8).
// Indexes outside 0 to 8 give -1 and an empty tip instead of failing.
TEST(GraphicHandles, CursorsTipsAndFlags)
{
    struct Case {
        std::int32_t index;
        int cursor;
        const char* tip;
    } cases[] = {
        {0, 20, "Resize proportional from top left"},
        {1, 18, "Resize proportional from top right"},
        {2, 20, "Resize proportional from bottom right"},
        {3, 18, "Resize proportionally from bottom left"},
        {4, 6, ""},
        {5, 21, "Resize from left"},
        {6, 19, "Resize from top"},
        {7, 21, "Resize from right"},
        {8, 19, "Resize from bottom"},
        {9, -1, ""},
        {-1, -1, ""},
    };
    for (const Case& c : cases) {
        orvo::P<CGraphicHandleMoveResize> handle = makeGraphicHandleMoveResize();
        handle->setIndex(c.index);
        EXPECT_EQ(handle->getHoverCursor(), c.cursor) << c.index;
        EXPECT_EQ(handle->getHint(), c.tip) << c.index;
        // The cursor shown during the drag has to match the one shown while hovering. Null drag
        // infos are enough here, since the cursor depends on the index alone.
        EXPECT_EQ(CDragResizeController(nullptr, nullptr, 0, 0, viewTransform(), c.index).getCursor(),
                  c.cursor);
    }
    // A handle without an explicit index is the centre one, so it moves instead of resizing.
    EXPECT_EQ(makeGraphicHandleMoveResize()->getIndex(), 4);

    orvo::P<CGraphicHandleRotate> rotate = makeGraphicHandleRotate();
    EXPECT_EQ(rotate->getHint(), "Rotate");
    EXPECT_EQ(rotate->getHoverCursor(), 6);
    for (const orvo::P<CGraphicHandle>& handle :
         {orvo::P<CGraphicHandle>(makeGraphicHandleMoveResize()), orvo::P<CGraphicHandle>(rotate)}) {
        // The mask picks two bits, and comparing with 0x08 demands both that this one is set and
        // that 0x10 is clear.
        EXPECT_EQ(handle->getFlags() & 0x18u, 0x08u) << "draggable, not selectable";
        EXPECT_EQ(handle->getControlType(), 0);
    }
    auto animation = orvo::createObject<FakeAnimation>();
    orvo::P<CGraphicHandleAnimation> play = makeGraphicHandleAnimation(animation.get());
    // Here the mask 0x58 covers the bits 0x40, 0x10 and 0x08, and only the first may be set.
    EXPECT_EQ(play->getFlags() & 0x58u, 0x40u) << "clickable, no drag, not selectable";
    EXPECT_EQ(play->getHoverCursor(), 6);
    EXPECT_EQ(play->getHint(), "Play");
    animation->playing = true;
    EXPECT_EQ(play->getHint(), "Stop");
}

// The hit area is a square in device pixels, whatever the scale of the view. It includes its left
// and top border and excludes the right and bottom one: with half 4 it spans 46 up to, but not
// including, 54. Rounding 50.6 to 51 would shift it to 47, and the first probe at 46 would miss.
TEST(GraphicHandles, HitSquaresStartAtTheFlooredDevicePoint)
{
    CPaintContext context(nullptr, nullptr);
    context.matrix = viewTransform(2, 10, 10);
    // Centre (20.3, 20.3) -> device (50.6, 50.6), floored (50, 50).
    auto animation = orvo::createObject<FakeAnimation>();
    struct Case {
        orvo::P<CGraphicHandle> handle;
        int half;
    } cases[] = {
        {makeGraphicHandleMoveResize(), 4},
        {makeGraphicHandleRotate(), 4},
        {makeGraphicHandleAnimation(animation.get()), 30},
    };
    for (Case& c : cases) {
        c.handle->setCenter(CDoublePoint(20.3, 20.3));
        EXPECT_TRUE(c.handle->hitTest(50 - c.half, 50 - c.half, context)) << c.half;
        EXPECT_TRUE(c.handle->hitTest(50 + c.half - 0.5, 50, context)) << c.half;
        EXPECT_FALSE(c.handle->hitTest(50 + c.half, 50, context)) << c.half;
        EXPECT_FALSE(c.handle->hitTest(50, 50 + c.half, context)) << c.half;
        EXPECT_FALSE(c.handle->hitTest(50 - c.half - 0.5, 50, context)) << c.half;
    }
}

TEST(GraphicHandles, SquaresAndCirclesFillRedWhileHighlighted)
{
    orvo::P<CGraphicHandleMoveResize> square = makeGraphicHandleMoveResize();
    orvo::P<CGraphicHandleRotate> circle = makeGraphicHandleRotate();
    circle->setLinePoint(CDoublePoint(10, 10));
    EXPECT_TRUE(circle->hasLinePoint());
    for (bool highlighted : {false, true}) {
        // The casts to the common base give the list a single element type, which the loop needs
        // to deduce it.
        for (CGraphicHandle* handle :
             {static_cast<CGraphicHandle*>(square.get()), static_cast<CGraphicHandle*>(circle.get())}) {
            handle->setCenter(CDoublePoint(30, 30));
            handle->setHighlighted(highlighted);
            const wxImage image = paintedBy([&](CPaintContext& context) { handle->paint(context); }, 60, 60);
            EXPECT_EQ(at(image, 30, 30), highlighted ? wxColour(255, 0, 0) : wxColour(255, 255, 255));
        }
    }
    // The line runs from the handle's centre (30, 30) to the line point (10, 10). The probe at
    // (18, 18) is on that diagonal and well outside the small circle, so only the line can colour
    // it.
    const wxImage line = paintedBy([&](CPaintContext& context) { circle->paint(context); }, 60, 60);
    EXPECT_NE(at(line, 18, 18), wxColour(255, 255, 255)) << "the line to the line point";
}

TEST(GraphicHandles, ThePlayStopHandleShowsOverLargeSelectionsAndToggles)
{
    // The handle paints pictures from the skin's art, so the folder has to be known before the
    // first paint.
    useArtFolder();
    auto animation = orvo::createObject<FakeAnimation>();
    orvo::P<CGraphicHandleAnimation> handle = makeGraphicHandleAnimation(animation.get());
    CPaintContext context(nullptr, nullptr);
    context.matrix = viewTransform();
    // The selection must be larger than 60 device pixels in both directions, the width of the
    // handle itself. Exactly 60 is not enough, and the scale counts: 30 at scale 2 is 60 and stays
    // hidden, 31 gives 62 and shows.
    struct Case {
        CDoubleRect bounds;
        double scale;
        bool visible;
    } cases[] = {
        {{0, 0, 60, 100}, 1, false}, {{0, 0, 100, 60}, 1, false}, {{0, 0, 61, 61}, 1, true},
        {{0, 0, 30, 30}, 2, false},  {{0, 0, 31, 31}, 2, true},
    };
    for (const Case& c : cases) {
        orvo::P<CDragInfos> infos = makeDragInfos();
        orvo::P<CGraphicElement> selection = box(c.bounds);
        infos->addElement(selection.get());
        context.matrix = viewTransform(c.scale);
        handle->updateFromDragInfos(context, infos.get());
        EXPECT_EQ(handle->isVisible(), c.visible) << c.bounds.width << " at " << c.scale;
        // The centre follows the selection even in the rows where the handle stays hidden.
        EXPECT_EQ(handle->getCenter(), c.bounds.getCenter());
    }
    handle->updateFromDragInfos(context, nullptr);
    // (15.5, 15.5) is left over from the last row, the centre of a box of 31 by 31.
    EXPECT_EQ(handle->getCenter(), CDoublePoint(15.5, 15.5)) << "without infos nothing changes";

    // The picture: play while stopped, nothing while playing unless the
    // element is highlighted; the hover look while the handle is.
    handle->setCenter(CDoublePoint(30, 30));
    const auto picture = [&]() {
        const wxImage image = paintedBy([&](CPaintContext& c) { handle->paint(c); }, 60, 60);
        // The probe is 15 pixels left of the handle's centre, on the disc and clear of the middle,
        // so the play and the stop picture give the same colour there.
        return at(image, 15, 30);
    };
    const wxColour white(255, 255, 255);
    const wxColour stopped = picture();
    EXPECT_NE(stopped, white);
    animation->playing = true;
    EXPECT_EQ(picture(), white);
    animation->highlighted = true;
    EXPECT_EQ(picture(), stopped) << "the stop picture's disc";
    handle->setHighlighted(true);
    const wxColour hover = picture();
    EXPECT_NE(hover, stopped);
    EXPECT_GT(hover.Blue(), hover.Red() + 40) << "the hover look is blue";

    // A click toggles the animation while the handle is visible.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "handles");
    // The flag is set by hand so that the clicks do not depend on the rows above. The animation is
    // playing at this point, so the first click stops it and the second starts it again; the third
    // meets a hidden handle and changes nothing.
    handle->setVisible(true);
    handle->onClick(frame);
    EXPECT_FALSE(animation->playing);
    handle->onClick(frame);
    EXPECT_TRUE(animation->playing);
    handle->setVisible(false);
    handle->onClick(frame);
    EXPECT_TRUE(animation->playing);
    // A wxWidgets frame is given back through Destroy and not through delete, as events may still
    // be waiting for it.
    frame->Destroy();
}
