// The resize and rotate controllers: proportional corners, edges, Ctrl's
// pinned centre, elements with a minimum size, the limit rectangle,
// snapping, the snap angles and keys, handles, hints, the operations with
// undo, the angle scale, the guards against flat selections and a pointer
// on the centre, and every controller over a grid of pointer positions.

#include "DragTestSupport.h"

#include "graphics/components/DragMoveController.h"
#include "graphics/components/DragResizeController.h"
#include "graphics/components/DragRotateController.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/GuideLineDragController.h"
#include "graphics/components/Operation.h"

#include <wx/dcmemory.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace dragtest;

namespace {

// Refuses to become narrower than its minimum.
class MinimumWidthBox : public CGraphicRectangle {
public:
    // The minimum is fixed for the object's life, and the constructor does not apply it: a size
    // counts as too narrow only once setSize is called.
    explicit MinimumWidthBox(double minimum) : m_minimum(minimum) {}
    // Takes part silently: a request for 40 x 50 with a minimum of 80 is stored as 80 x 50 and the
    // caller is not told. A controller finds out only by reading the element's size or bounds
    // afterwards. The height passes through unchanged.
    void setSize(const CDoubleSize& size) override
    {
        CGraphicRectangle::setSize(CDoubleSize(std::max(size.width, m_minimum), size.height));
    }

private:
    double m_minimum;
};

// One element on a page with itself as the whole selection. The default box spans x 100 to 200 and
// y 100 to 150, centre (150, 125); most expected numbers in the resize tests are worked out from
// these.
struct ResizePage {
    explicit ResizePage(const CDoubleRect& rect = CDoubleRect(100, 100, 100, 50))
    {
        document = page(CDoubleRect(), {rect});
        element = document->getElement(0);
        infos = dragInfosFor(document.get(), {element.get()});
    }
    // Pressed on the handle's point of the selection's 9-point polygon.
    orvo::P<CDragResizeController> press(std::int32_t index)
    {
        // The press lies exactly on the handle, so there is no offset between pointer and edge,
        // and later drag coordinates read directly as the wanted edge positions. Going by the
        // expected rectangles, 0 to 3 are the corners clockwise from the top left, and 5, 6, 7, 8
        // are left, top, right, bottom.
        const CDoubleRect b = infos->getBounds();
        const CDoublePoint at = CPolygon::fromRect(b.x, b.y, b.width, b.height).getPoint(index);
        auto resize = orvo::createObject<CDragResizeController>(nullptr, infos.get(), at.x, at.y,
                                                                viewTransform(), index);
        resize->begin();
        return resize;
    }
    // The upright bounds, which equal the element's own size only while it is not rotated.
    CDoubleRect rect() const { return element->getBoundingRect(); }

    // Declared first and so released last: infos is built from raw pointers to the document and
    // the element.
    orvo::P<CGraphicDocument> document;
    orvo::P<CGraphicElement> element;
    orvo::P<CDragInfos> infos;
};

// Elements centred on (0, 0); the press at (100, 0).
struct RotatePage {
    // With several boxes the common bounds must still be centred on (0, 0), otherwise the angles
    // and the radius of 100 in the tests no longer hold.
    explicit RotatePage(std::initializer_list<CDoubleRect> boxes = {CDoubleRect(-50, -50, 100, 100)})
    {
        document = page(CDoubleRect(), boxes);
        infos = makeDragInfos();
        infos->setContainer(document.get());
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            infos->addElement(document->getElement(i).get());
        }
        // Kept in the fixture because updateHandles() on the controller moves this very handle,
        // and tests read its centre.
        handle = makeGraphicHandleRotate();
    }
    // Goes through the handle instead of constructing the controller directly, which is what ties
    // the two together. The press at (100, 0) lies at angle 0 from the centre, so the pointer's
    // angle is also the turn.
    orvo::P<CDragRotateController> press()
    {
        orvo::P<CDragController> controller =
            handle->createDragController(infos.get(), 100, 0, viewTransform());
        // The handle returns the base type; the cast gives access to the angle, snap and radius
        // getters.
        orvo::P<CDragRotateController> rotate(orvo::dynamicCast<CDragRotateController>(controller.get()));
        rotate->begin();
        return rotate;
    }
    CGraphicElement* element(std::int32_t index = 0) const { return document->getElement(index).get(); }

    orvo::P<CGraphicDocument> document;
    orvo::P<CDragInfos> infos;
    orvo::P<CGraphicHandleRotate> handle;
};

// Compares with a tolerance because the rectangles come out of scaling factors and, for rotated
// elements, trigonometry. The text names the table row or the step in a failure.
void expectRect(const CDoubleRect& actual, const CDoubleRect& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

} // namespace

TEST(DragResize, CornersKeepTheProportionsAndTheOppositeCornerEdgesOneCoordinate)
{
    // Edge rows carry a wild second coordinate to show that it is ignored: index 5 at (50, 999)
    // moves only the left edge, giving a width of 200 - 50 = 150. For corner 0 at (-100, 50) the
    // factors are 3 and 2; with 2 the box is 200 x 100, and since (200, 150) stays put it starts
    // at (0, 50).
    struct Case {
        std::int32_t index;
        int x, y;
        CDoubleRect expected;
    } cases[] = {
        // 100 x 50 dragged to 300 x 100: the smaller factor, 2.
        {2, 400, 200, {100, 100, 200, 100}}, {0, -100, 50, {0, 50, 200, 100}},
        {1, 400, 50, {100, 50, 200, 100}},   {3, -100, 200, {0, 100, 200, 100}},
        {5, 50, 999, {50, 100, 150, 50}},    {6, 999, 80, {100, 80, 100, 70}},
        {7, 260, 0, {100, 100, 160, 50}},    {8, 0, 170, {100, 100, 100, 70}},
    };
    for (const Case& c : cases) {
        ResizePage p;
        orvo::P<CDragResizeController> resize = p.press(c.index);
        // The result tells whether the step was applied.
        EXPECT_TRUE(resize->drag(c.x, c.y, viewTransform()));
        expectRect(p.rect(), c.expected, "index " + std::to_string(c.index));
        // Unlike finish followed by an operation, cancel is checked only for putting the starting
        // rectangle back.
        resize->cancel();
        expectRect(p.rect(), CDoubleRect(100, 100, 100, 50), "cancelled");
    }
}

TEST(DragResize, PastTheOppositeCornerTheLastValidSizeStaysAndIsTheOperation)
{
    ResizePage p;
    orvo::P<CDragResizeController> resize = p.press(2);
    resize->drag(400, 200, viewTransform());
    // The pointer is left of and above the fixed corner (100, 100), so both factors would be
    // negative. The step is dropped and the element keeps the 200 x 100 of the step before.
    resize->drag(50, 50, viewTransform());
    expectRect(p.rect(), CDoubleRect(100, 100, 200, 100), "negative factor");
    // The factors are 4 / 100 = 0.04 and 100 / 50 = 2; the smaller one gives 4 x 2, which is too
    // small, so this step is dropped as well.
    resize->drag(104, 200, viewTransform());
    expectRect(p.rect(), CDoubleRect(100, 100, 200, 100), "4 x 2 is not above 5");
    // Finishing returns the element to its start, and the change lives on only in the operation.
    // That lets the history perform the first execution itself without applying the resize twice.
    resize->finish();
    expectRect(p.rect(), CDoubleRect(100, 100, 100, 50), "finish puts it back");

    const orvo::P<COperation> operation = resize->getOperation();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->getName(), "Resize");
    orvo::P<COperationHistory> history = createOperationHistory();
    // Adding also executes, as the next expectation shows.
    ASSERT_TRUE(history->add(operation.get()));
    expectRect(p.rect(), CDoubleRect(100, 100, 200, 100), "executed");
    history->undo();
    // Exact comparison on purpose: undo has to give back the stored size and centre, not values
    // scaled back to nearly the same.
    EXPECT_EQ(p.element->getSize(), CDoubleSize(100, 50));
    EXPECT_EQ(p.element->getCenter(), CDoublePoint(150, 125));
    ASSERT_TRUE(history->redo());
    expectRect(p.rect(), CDoubleRect(100, 100, 200, 100), "redone");

    // No applied step, no operation.
    orvo::P<CDragResizeController> still = p.press(2);
    still->finish();
    EXPECT_FALSE(still->getOperation());
}

TEST(DragResize, CtrlPinsTheCentreAndTheLimitRectangleComesAfterTheProportions)
{
    {
        ResizePage p;
        // The arguments are Alt, Ctrl, Shift. The block confines the held key to this half; the
        // second half expects the left edge to stay at 100, which a pinned centre would move.
        Keys control(false, true, false);
        orvo::P<CDragResizeController> resize = p.press(7);
        // The growth of 20 is shared between both sides, so the right edge ends at 210 and not
        // under the pointer at 220.
        resize->drag(220, 125, viewTransform());
        expectRect(p.rect(), CDoubleRect(90, 100, 120, 50), "+20 on the right: 10 on each side");
        // Not active: the keys are not read.
        resize->setActive(false);
        // The same pointer position again, now with the left edge fixed: 100 to 220. The step is
        // worked out from the start of the drag, so the earlier centred result leaves no trace.
        resize->drag(220, 125, viewTransform());
        expectRect(p.rect(), CDoubleRect(100, 100, 120, 50), "inactive");
        EXPECT_EQ(resize->getStatusHint(), "");
    }
    ResizePage p;
    orvo::P<CDragResizeController> resize = p.press(2);
    resize->setLimitRect(CDoubleRect(0, 0, 250, 400));
    // The factors are 3 and 2, so scaling gives 200 x 100 with its right edge at 300. The limit
    // then cuts that edge to 250, leaving 150 x 100. Limiting first would have kept the
    // proportions.
    resize->drag(400, 200, viewTransform());
    expectRect(p.rect(), CDoubleRect(100, 100, 150, 100), "clamped after scaling by 2: no longer 2:1");
}

TEST(DragResize, AnElementThatRefusesToShrinkGrowsTheTargetOnTheDraggedSide)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    // ResizePage cannot be used here because the element has to be of the subclass; size and
    // centre give the same box as its default.
    auto stubborn = orvo::createObject<MinimumWidthBox>(80);
    stubborn->setSize(CDoubleSize(100, 50));
    stubborn->setCenter(CDoublePoint(150, 125));
    document->addElement(stubborn);
    orvo::P<CDragInfos> infos = dragInfosFor(document.get(), {stubborn.get()});
    auto resize =
        orvo::createObject<CDragResizeController>(nullptr, infos.get(), 100, 125, viewTransform(), 5);
    resize->begin();
    // The left edge is asked to go to 160, a width of 40, but the box answers with 80. The target
    // grows back on the dragged side: 200 - 80 = 120. Growing it on the other side would push the
    // fixed edge away from 200.
    resize->drag(160, 125, viewTransform());
    expectRect(stubborn->getBoundingRect(), CDoubleRect(120, 100, 80, 50), "the right side stays at 200");
}

TEST(DragResize, AltSnapsByTheHandlesMaskAndGuideLinesSnapWithoutIt)
{
    // In the third row the other element's edge at 230 is nearer to 231 than the guide line at
    // 233, so landing on 233 shows that objects are not considered without Alt. The last column
    // counts the snap results the controller reports.
    struct Case {
        const char* name;
        bool alt;
        bool guideLine;
        int x;
        double right;
        std::size_t results;
    } cases[] = {
        {"Alt: the other element's left edge", true, false, 228, 230, 1},
        {"no key, no guide line: free", false, false, 228, 228, 0},
        {"no key: the guide line", false, true, 231, 233, 1},
        {"Alt: objects only, no guide lines", true, true, 231, 230, 1},
    };
    for (const Case& c : cases) {
        ResizePage p;
        // Not part of the selection, so its left edge at 230 can serve as a snap target. It lies
        // above the dragged box and matters through its x position.
        p.document->addElement(box(CDoubleRect(230, 0, 20, 20)));
        if (c.guideLine) {
            orvo::P<CGuideLine> line = createGuideLine(1);
            // This kind of line acts on x; the y given here plays no part in the expected result.
            line->setPosition(CDoublePoint(233, 0));
            p.infos->addGuideLine(line.get());
        }
        Keys keys(c.alt, false, false);
        orvo::P<CDragResizeController> resize = p.press(7);
        resize->drag(c.x, 125, viewTransform());
        EXPECT_EQ(p.rect().x + p.rect().width, c.right) << c.name;
        EXPECT_EQ(resize->getResults().size(), c.results) << c.name;
    }
}

TEST(DragResize, StatusHints)
{
    // A hint is offered only for a key that is not held yet, and the one for aligning also needs
    // another element on the page, as the last row shows.
    struct Case {
        bool alt, control;
        bool objects;
        const char* hint;
    } cases[] = {
        {false, false, true, "img[KEY_ALT] Align to objects img[KEY_CONTROL] Pin down at center "},
        {true, false, true, "img[KEY_CONTROL] Pin down at center "},
        {false, true, true, "img[KEY_ALT] Align to objects "},
        {false, false, false, "img[KEY_CONTROL] Pin down at center "},
    };
    for (const Case& c : cases) {
        ResizePage p;
        if (c.objects) {
            p.document->addElement(box(CDoubleRect(230, 0, 20, 20)));
        }
        Keys keys(c.alt, c.control, false);
        // No drag is needed: the hints are available as soon as the controller has begun.
        EXPECT_EQ(p.press(2)->getStatusHint(), c.hint) << c.alt << c.control << c.objects;
    }
}

TEST(DragResize, ARotatedElementComesBackToItsOwnSize)
{
    ResizePage p;
    // The bounds are now about 111.6 x 93.3 around an element of 100 x 50. The handles work on the
    // bounds, so the element's own size has to be derived from them, and converting back would
    // leave rounding errors.
    p.element->setRotation(30);
    const CDoubleSize size = p.element->getSize();
    const CDoublePoint centre = p.element->getCenter();
    orvo::P<CDragResizeController> resize = p.press(7);
    resize->drag(400, 0, viewTransform());
    // Makes sure the drag had an effect; otherwise the restore checks below would pass on an
    // untouched element.
    EXPECT_NE(p.element->getSize(), size);
    resize->finish();
    EXPECT_EQ(p.element->getSize(), size) << "finish restores the size itself";
    EXPECT_EQ(p.element->getCenter(), centre);
    orvo::P<COperationHistory> history = createOperationHistory();
    ASSERT_TRUE(history->add(resize->getOperation().get()));
    history->undo();
    // Undo is held to a tolerance here, while finish above has to match exactly.
    EXPECT_NEAR(p.element->getSize().width, size.width, 1e-9);
    EXPECT_NEAR(p.element->getSize().height, size.height, 1e-9);
    EXPECT_NEAR(p.element->getCenter().x, centre.x, 1e-9);
    EXPECT_NEAR(p.element->getCenter().y, centre.y, 1e-9);
}

// A side of length 0 gives no usable factor, as it would mean dividing by zero. Such an axis is
// left out: the horizontal line dragged by its corner to x = 300 gets the factor 200 / 100 = 2
// from its width alone and keeps its height of 0.
TEST(DragResize, AFlatSelectionScalesOnlyTheAxisThatHasASize)
{
    struct Case {
        const char* name;
        CDoubleRect line;
        std::int32_t index;
        int x, y;
        CDoubleRect expected;
        // Whether an operation is expected. Dragging the bottom edge of a horizontal line changes
        // nothing visible yet still yields one; only the point, with no axis to scale, yields
        // none.
        bool operation;
    } cases[] = {
        {"horizontal line, corner", {100, 100, 100, 0}, 2, 300, 180, {100, 100, 200, 0}, true},
        {"horizontal line, bottom edge", {100, 100, 100, 0}, 8, 150, 180, {100, 100, 100, 0}, true},
        {"vertical line, corner", {100, 100, 0, 50}, 0, 50, 0, {100, 0, 0, 150}, true},
        {"vertical line, right edge", {100, 100, 0, 50}, 7, 300, 120, {100, 100, 0, 50}, true},
        {"a point: nothing to scale", {100, 100, 0, 0}, 2, 300, 300, {100, 100, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ResizePage p(c.line);
        orvo::P<CDragResizeController> resize = p.press(c.index);
        resize->drag(c.x, c.y, viewTransform());
        // Checked before the rectangle so that a NaN or infinity is reported as such.
        EXPECT_TRUE(isFinite(p.element.get())) << c.name;
        expectRect(p.rect(), c.expected, c.name);
        resize->finish();
        const orvo::P<COperation> operation = resize->getOperation();
        // Has to be an assertion that stops, together with the test below, since a missing
        // operation cannot be executed.
        ASSERT_EQ(bool(operation), c.operation) << c.name;
        if (operation) {
            // After finish the element is back at its start, so this shows that the operation
            // alone reproduces the dragged result.
            ASSERT_TRUE(operation->execute()) << c.name;
            expectRect(p.rect(), c.expected, c.name);
        }
    }
}

TEST(DragRotate, SnapAnglesByTheFirstKeyHeld)
{
    // The points lie about 100000 from the centre, so whole pixel coordinates still hit an angle
    // closely: 100000 times the cosine and sine of 33 degrees are about 83867 and 54464. The Alt
    // rows bracket the catch range: 41 is 4 degrees from 45 and snaps, while 35 and 40, about 5
    // degrees from a multiple of 15, stay free.
    struct Case {
        const char* name;
        bool alt, control, shift;
        int x, y;
        // A snap to 0 is a real result, so the free state needs a value outside the angles.
        double snapped; // -1: free
        double turn;
    } cases[] = {
        {"Alt 33 -> 30", true, false, false, 83867, 54463, 30, 30},
        {"Alt 41 -> 45", true, false, false, 75470, 65605, 45, 45},
        {"Alt 35 free", true, false, false, 81915, 57358, -1, 35},
        {"Alt 37 free", true, false, false, 79863, 60181, -1, 37},
        {"Alt 40 free", true, false, false, 76605, 64278, -1, 40},
        {"Shift 3 -> 0", false, false, true, 99862, 5233, 0, 0},
        {"Shift 87 -> 90", false, false, true, 5233, 99862, 90, 90},
        {"Shift 45 stays", false, false, true, 70710, 70710, -1, 45},
        {"Ctrl 47 -> 45", false, true, false, 68200, 73135, 45, 45},
        {"Ctrl 33 free", false, true, false, 83867, 54463, -1, 33},
        {"Alt before Ctrl", true, true, false, 83867, 54463, 30, 30},
        {"Ctrl before Shift", false, true, true, 68200, 73135, 45, 45},
        {"no key", false, false, false, 83867, 54463, -1, 33},
    };
    for (const Case& c : cases) {
        RotatePage p;
        Keys keys(c.alt, c.control, c.shift);
        orvo::P<CDragRotateController> rotate = p.press();
        EXPECT_TRUE(rotate->drag(c.x, c.y, viewTransform()));
        EXPECT_EQ(rotate->getSnappedAngle(), c.snapped) << c.name;
        // Exact, because the turn is rounded to whole degrees even when no key is held; the
        // pointer's own angle is only close to 33.
        EXPECT_EQ(rotate->getTurn(), c.turn) << c.name;
        EXPECT_EQ(p.element()->getRotation(), c.turn) << c.name;
        // The order mirrors the precedence under test: Alt, then Ctrl, then Shift. The controller
        // reports the step in radians, unlike the snapped angle and the turn, which are in
        // degrees.
        const double step = c.alt ? 15 : c.control ? 45 : c.shift ? 90 : -1;
        EXPECT_NEAR(rotate->getSnapStep(), step > 0 ? step * std::numbers::pi / 180 : -1, 1e-12) << c.name;
        // One held key hides all the rotate hints, whereas in the resize hints a held key hides
        // only its own.
        EXPECT_EQ(rotate->getStatusHint().empty(), c.alt || c.control || c.shift) << c.name;
    }
    RotatePage p;
    EXPECT_EQ(p.press()->getStatusHint(), "img[KEY_ALT] Snap to 15 degree img[KEY_CONTROL] Snap to 45 degree "
                                          "img[KEY_SHIFT] Snap to 90 degree ");
}

TEST(DragRotate, ElementsTurnAboutTheCommonCentreAndTheOperationUndoesExactly)
{
    // The centres are (-50, 0) and (50, 0), so the common bounds are centred on (0, 0) and a turn
    // about that point moves both elements.
    RotatePage p({CDoubleRect(-60, -10, 20, 20), CDoubleRect(40, -10, 20, 20)});
    p.element(1)->setRotation(90);
    orvo::P<CDragRotateController> rotate = p.press();
    EXPECT_EQ(rotate->getStartRotation(), 0) << "rotations differ";
    // The distance from the common centre to the press; the handle is kept on this circle.
    EXPECT_NEAR(rotate->getRadius(), 100, 1e-9);
    rotate->updateHandles();
    EXPECT_NEAR(p.handle->getCenter().x, 100, 1e-9) << "at the start rotation before a step";
    EXPECT_NEAR(p.handle->getCenter().y, 0, 1e-9);

    // 90 degrees, clockwise on screen: the left element goes up.
    rotate->drag(0, 100000, viewTransform());
    EXPECT_NEAR(p.element(0)->getCenter().x, 0, 1e-9);
    EXPECT_NEAR(p.element(0)->getCenter().y, -50, 1e-9);
    EXPECT_NEAR(p.element(1)->getCenter().y, 50, 1e-9);
    // The turn is added to each element's own rotation, 0 + 90 and 90 + 90, not set as a common
    // value.
    EXPECT_EQ(p.element(0)->getRotation(), 90);
    EXPECT_EQ(p.element(1)->getRotation(), 180);
    rotate->updateHandles();
    EXPECT_NEAR(p.handle->getCenter().x, 0, 1e-9);
    EXPECT_NEAR(p.handle->getCenter().y, 100, 1e-9);

    // A fractional angle turns by whole degrees, centres included.
    rotate->drag(83867, 54464, viewTransform());
    EXPECT_EQ(rotate->getTurn(), 33);
    rotate->finish();
    EXPECT_EQ(p.element(0)->getRotation(), 0);
    EXPECT_EQ(p.element(0)->getCenter(), CDoublePoint(-50, 0));
    const orvo::P<COperation> operation = rotate->getOperation();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->getName(), "Rotate");
    orvo::P<COperationHistory> history = createOperationHistory();
    ASSERT_TRUE(history->add(operation.get()));
    EXPECT_EQ(p.element(0)->getRotation(), 33);
    EXPECT_EQ(p.element(1)->getRotation(), 123);
    // The left centre ends at about (-41.93, -27.23). The pointer's angle is off 33 degrees by
    // about a millionth of a radian, which over a radius of 50 is far more than 1e-9, so using it
    // unrounded for the centres would fail here.
    const double r = 33 * std::numbers::pi / 180;
    EXPECT_NEAR(p.element(0)->getCenter().x, -50 * std::cos(r), 1e-9);
    EXPECT_NEAR(p.element(0)->getCenter().y, -50 * std::sin(r), 1e-9);
    history->undo();
    EXPECT_EQ(p.element(0)->getRotation(), 0);
    EXPECT_EQ(p.element(1)->getRotation(), 90);
    EXPECT_NEAR(p.element(0)->getCenter().x, -50, 1e-9);
    EXPECT_NEAR(p.element(0)->getCenter().y, 0, 1e-9);

    // A press and release without a step: no operation.
    orvo::P<CDragRotateController> still = p.press();
    still->finish();
    EXPECT_FALSE(still->getOperation());
}

TEST(DragRotate, APointerOnTheCentreKeepsThePreviousStep)
{
    RotatePage p;
    orvo::P<CDragRotateController> first = p.press();
    // From the centre there is no direction and so no angle. Before the first step there is
    // nothing to keep either: the drag reports false, the angle stays at -1 and no operation comes
    // of it.
    EXPECT_FALSE(first->drag(0, 0, viewTransform()));
    EXPECT_EQ(first->getAngle(), -1);
    EXPECT_TRUE(isFinite(p.element()));
    first->finish();
    EXPECT_FALSE(first->getOperation());

    orvo::P<CDragRotateController> rotate = p.press();
    rotate->drag(0, 100000, viewTransform());
    // The same position after a valid step: the 90 degrees already reached stay in force.
    rotate->drag(0, 0, viewTransform());
    EXPECT_NEAR(rotate->getAngle(), 90, 1e-9);
    EXPECT_EQ(p.element()->getRotation(), 90);
    EXPECT_TRUE(isFinite(p.element()));
}

TEST(DragRotate, TheAngleScaleHasLabelsOnlyAroundLargeSelections)
{
    // Red pixels in a ring about the device centre (150, 150), in units of
    // the scale's radius R0, away from the line to the handle (down right).
    const auto redInRing = [](const wxImage& image, double r0, double from, double to) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                // Leaves out a diagonal band around the line to the handle, which is red as well
                // and would be counted as ticks or labels. The band runs at 45 degrees because the
                // Ctrl snap below puts the handle there.
                if (x >= 148 && std::abs(x - y) <= 4) {
                    continue;
                }
                const double d = std::hypot(x - 150.0, y - 150.0) / r0;
                // The thresholds leave room for smoothed edges; the white background fails the
                // green test.
                if (d >= from && d <= to && image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 80) {
                    ++count;
                }
            }
        }
        return count;
    };
    for (double scale : {1.0, 0.5}) {
        RotatePage p;
        Keys control(false, true, false);
        orvo::P<CDragRotateController> rotate = p.press();
        // This point is at 47 degrees and snaps to 45. The drag uses the plain view, and only the
        // painting below is scaled, so both rounds have the same rotation state.
        rotate->drag(68200, 73135, viewTransform());
        rotate->updateHandles();
        // Puts the document's origin, the centre of rotation, on pixel (150, 150), the middle of
        // the bitmap.
        const CTransformMatrix matrix = viewTransform(scale, 150, 150);
        wxBitmap bitmap(300, 300, 24);
        {
            // The device context lives in its own block so that the bitmap is released from it
            // before being converted to an image.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            CPaintContext context(&dc, nullptr);
            context.matrix = matrix;
            rotate->paintOverlay(context);
        }
        const wxImage image = bitmap.ConvertToImage();
        // Half the diagonal of the 100 x 100 box in pixels: about 70.7 at scale 1 and 35.4 at
        // scale 0.5. The rings are fractions of it, so one set of bounds serves both scales.
        const double r0 = 100 * scale * std::sqrt(2.0) / 2;
        EXPECT_GT(redInRing(image, r0, 0.22, 0.38), 10) << "ticks at " << scale;
        if (scale == 1) {
            EXPECT_GT(redInRing(image, r0, 0.5, 1.2), 20) << "labels";
        } else {
            EXPECT_EQ(redInRing(image, r0, 0.5, 1.2), 0) << "R0 of 35 pixels: no labels";
        }
        // The line from the centre to the handle: red when snapped.
        const wxColour line(image.GetRed(150 + 35, 150 + 35), image.GetGreen(150 + 35, 150 + 35),
                            image.GetBlue(150 + 35, 150 + 35));
        EXPECT_EQ(line, wxColour(255, 0, 0)) << scale;
    }
}

TEST(DragControllers, EveryValueADragWritesIsFinite)
{
    // Three elements centred on (150, 45): a box, a flat line and a rotated
    // box; the sweep passes the centre, the corners and far outside.
    const auto makePage = [] {
        // The flat line and the rotated box are the risky ones: a height of 0 invites a division
        // by zero, and a rotation forces the conversion between bounds and own size.
        orvo::P<CGraphicDocument> document =
            page(CDoubleRect(0, 0, 300, 90),
                 {CDoubleRect(100, 20, 100, 50), CDoubleRect(120, 45, 60, 0), CDoubleRect(130, 35, 40, 20)});
        document->getElement(2)->setRotation(30);
        return document;
    };
    using Make = std::function<orvo::P<CDragController>(CDragInfos*)>;
    // Factories rather than controllers, since each run needs one built on its own document,
    // selection and held keys.
    std::vector<std::pair<std::string, Make>> makers{
        {"move", [](CDragInfos* i) { return makeDragMoveController(nullptr, i, 150, 45, viewTransform()); }},
        {"rotate",
         [](CDragInfos* i) {
             return orvo::createObject<CDragRotateController>(nullptr, i, 200, 45, viewTransform());
         }},
        {"guide line 0",
         [](CDragInfos* i) { return makeGuideLineDragController(nullptr, i, 5, 30, viewTransform(), 0); }},
        {"guide line 1",
         [](CDragInfos* i) { return makeGuideLineDragController(nullptr, i, 30, 5, viewTransform(), 1); }},
    };
    for (std::int32_t index : {0, 1, 2, 3, 5, 6, 7, 8}) {
        // The index is captured by value because the loop variable is gone when the factory runs.
        // Every handle is pressed at (200, 70), the box's bottom right corner, so the index alone
        // decides which sides move.
        makers.emplace_back("resize " + std::to_string(index), [index](CDragInfos* i) {
            return orvo::createObject<CDragResizeController>(nullptr, i, 200, 70, viewTransform(), index);
        });
    }
    // No key, each key alone, then all three, where the precedence between keys comes into play.
    const HeldKeys keyCombinations[] = {
        {}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& [name, make] : makers) {
        for (const HeldKeys& held : keyCombinations) {
            for (bool limited : {false, true}) {
                // Built anew for every combination, because the operation executed at the end
                // leaves the elements changed.
                orvo::P<CGraphicDocument> document = makePage();
                orvo::P<CDragInfos> infos = dragInfosFor(document.get(), {document->getElement(0).get(),
                                                                          document->getElement(1).get(),
                                                                          document->getElement(2).get()});
                orvo::P<CGuideLine> line = createGuideLine(1);
                line->setPosition(CDoublePoint(60, 0));
                infos->addGuideLine(line.get());
                Keys keys(held.alt, held.control, held.shift);
                orvo::P<CDragController> controller = make(infos.get());
                if (limited) {
                    controller->setLimitRect(CDoubleRect(0, 0, 300, 90));
                }
                controller->begin();
                for (const wxPoint& point : sweepPoints()) {
                    // The same pixel is dragged under two views, so successive steps also jump
                    // between distant document positions.
                    for (const CTransformMatrix& t : {viewTransform(), viewTransform(0.5, 3, 7)}) {
                        controller->drag(point.x, point.y, t);
                        controller->updateHandles();
                        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
                            // Stops at the first bad value, since later steps would only repeat
                            // the failure for the rest of the sweep.
                            ASSERT_TRUE(isFinite(document->getElement(i).get()))
                                << name << " at " << point.x << ", " << point.y;
                        }
                    }
                }
                controller->finish();
                // A sweep may end without an operation, which is allowed. When there is one, it
                // writes the values once more, so its result is checked too.
                if (orvo::P<COperation> operation = controller->getOperation()) {
                    ASSERT_TRUE(operation->execute()) << name;
                    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
                        EXPECT_TRUE(isFinite(document->getElement(i).get())) << name;
                    }
                }
            }
        }
    }
}
