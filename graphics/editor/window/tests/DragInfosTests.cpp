// The drag framework: the drag infos' bounds, rotation and candidates, the
// snapping of points and rectangles, the result lines, the snap distance,
// the key hints and the base controller's defaults.

#include "DragTestSupport.h"
#include "orvo/Exceptions.h"

#include "graphics/FreeForm.h"
#include "graphics/GraphicShape.h"
#include "graphics/components/DragMoveController.h"
#include "graphics/components/DragResizeController.h"
#include "graphics/components/DragRotateController.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/GuideLineDragController.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace dragtest;

namespace {

using Candidate = std::tuple<std::uint32_t, double, double>;

// Flattens the stored candidates into plain tuples of kind, x and y, so a test can compare a whole
// list, order included, in one expectation. The element or guide line behind a candidate is
// dropped here; a test that cares about it has to ask the candidate by index.
std::vector<Candidate> candidatesOf(CDragInfos& infos)
{
    std::vector<Candidate> list;
    for (std::int32_t i = 0; i < infos.getCandidateCount(); ++i) {
        const CDragInfo* c = infos.getCandidate(i);
        list.emplace_back(c->getKind(), c->getPoint().x, c->getPoint().y);
    }
    return list;
}

// Drag infos whose candidates are exactly these (no container).
orvo::P<CDragInfos> withCandidates(const std::vector<Candidate>& candidates)
{
    orvo::P<CDragInfos> infos = makeDragInfos();
    // The count is asked for its side effect: it makes the infos build their list now, while there
    // is no container to fill it. The hand-made candidates are then appended to a list that
    // already counts as built, so the next query finds exactly these.
    infos->getCandidateCount();
    for (const auto& [kind, x, y] : candidates) {
        // No element and no guide line is set as the source, since the snapping cases judge a
        // match by kind and point alone.
        orvo::P<CDragInfo> candidate = makeDragInfo();
        candidate->setKind(kind);
        candidate->setPoint(CDoublePoint(x, y));
        infos->addCandidate(candidate.get());
    }
    return infos;
}

// A type-10 element that is no shape.
class FakeShape : public CGraphicRectangle {
public:
    // Reports the shape type although the class derives from the plain rectangle, so code that
    // goes by the type number and then casts to the shape class fails on it.
    std::int32_t getType() const override { return kTypeShape; }
};

// The smallest concrete drag controller: the drag steps get empty answers, so whatever else a test
// reads from it comes from the base class. The inherited constructor lets createObject pass the
// base's five arguments straight through.
class Controller : public CDragController {
public:
    using CDragController::CDragController;
    bool drag(int, int, const CTransformMatrix&) override { return false; }
    orvo::P<COperation> getOperation() override { return nullptr; }
    void begin() override {}
    void cancel() override {}
    void finish() override {}
    bool usesDragImage() override { return false; }
};

} // namespace

// The infos keep one rotation for the whole selection: the shared value if the elements agree, 0
// if they differ. In these cases a rotation is odd when it is no multiple of 90, so 30 and 45 are
// odd while 90, 180 and 270 are not. The mixed pair 30 and 45 falls back to 0 and is therefore not
// odd.
TEST(DragInfos, BoundsUniteAndACommonRotationSurvivesOnlyWithin1e4)
{
    struct Case {
        std::vector<double> rotations;
        double rotation;
        bool odd;
    } cases[] = {
        {{45}, 45, true},     {{90}, 90, false},      {{180}, 180, false},      {{30, 30}, 30, true},
        {{30, 45}, 0, false}, {{0, 0, 91}, 0, false}, {{270, 270}, 270, false},
    };
    for (const Case& c : cases) {
        orvo::P<CDragInfos> infos = makeDragInfos();
        // Checked before the first element is added: empty infos answer with the default rectangle
        // instead of failing.
        EXPECT_EQ(infos->getBounds(), CDoubleRect());
        double x = 0;
        for (double rotation : c.rotations) {
            orvo::P<CGraphicElement> element = box(CDoubleRect(x, 10, 20, 20));
            element->setRotation(rotation);
            infos->addElement(element.get());
            x += 40;
        }
        EXPECT_EQ(infos->getRotation(), c.rotation) << c.rotations.size();
        EXPECT_EQ(infos->hasOddRotation(), c.odd) << c.rotation;
    }

    orvo::P<CDragInfos> infos = makeDragInfos();
    auto a = box(CDoubleRect(10, 10, 20, 20));
    auto b = box(CDoubleRect(50, 40, 10, 30));
    infos->addElement(a.get());
    infos->addElement(b.get());
    // The union runs from the smaller left and top (10, 10) to the larger right and bottom: x to
    // max(30, 60) = 60 and y to max(30, 70) = 70, hence 50 by 60.
    EXPECT_EQ(infos->getBounds(), CDoubleRect(10, 10, 50, 60));
    EXPECT_EQ(infos->getElementCount(), 2);
    infos->clearElements();
    EXPECT_EQ(infos->getElementCount(), 0);
}

// The list is compared as a whole because its order is part of what is fixed here. A point is
// offered as two candidates, one kind for x and the next higher bit for y, so that the axes can
// match independently. A guide line gives a single candidate, as it marks one axis.
TEST(DragInfos, CandidatesComeInOrderPageElementsControlsGuideLines)
{
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 200, 100), {});
    auto selected = box(CDoubleRect(10, 10, 20, 20));
    auto other = box(CDoubleRect(40, 20, 20, 40));
    orvo::P<CGraphicShape> star =
        CGraphicShape::create(CDoubleRect(100, 0, 80, 40), *wxBLACK_PEN, *wxRED_BRUSH);
    star->setShapeType(CGraphicShape::kFreeForm);
    // Stretched over the box (100, 0, 80, 40), the triangle has its tip at (140, 0) and its base
    // corners at (180, 40) and (100, 40). The outline is closed, so the tip is expected twice;
    // (180, 40) also comes twice, once as a corner of the box and once as an outline point.
    star->setFreeForm(CFreeFormManager::getInstance()->get("freeform.triangle"));
    document->addElement(selected);
    document->addElement(other);
    document->addElement(star);
    orvo::P<CGraphicControls> controls = CGraphicControls::create();
    controls->addControl(orvo::createObject<CGraphicHotspot>(CDoubleRect(0, 80, 10, 10)).get());
    // Only the first box is part of the drag. Its points are left out at first, since a dragged
    // element would otherwise align with itself.
    orvo::P<CDragInfos> infos = dragInfosFor(document.get(), {selected.get()});
    infos->setControls(controls.get());
    orvo::P<CGuideLine> horizontal = createGuideLine(0);
    horizontal->setPosition(CDoublePoint(0, 33));
    orvo::P<CGuideLine> vertical = createGuideLine(1);
    vertical->setPosition(CDoublePoint(77, 0));
    infos->addGuideLine(horizontal.get());
    infos->addGuideLine(vertical.get());

    const std::vector<Candidate> expected{// The page: centre, then top-left and bottom-right.
                                          {0x0400, 100, 50},
                                          {0x0800, 100, 50},
                                          {0x1000, 0, 0},
                                          {0x2000, 0, 0},
                                          {0x1000, 200, 100},
                                          {0x2000, 200, 100},
                                          // The unselected element: its box's corners and centre.
                                          {0x0001, 40, 20},
                                          {0x0002, 40, 20},
                                          {0x0001, 60, 60},
                                          {0x0002, 60, 60},
                                          {0x0100, 50, 40},
                                          {0x0200, 50, 40},
                                          // The free-form shape adds its outline points.
                                          {0x0001, 100, 0},
                                          {0x0002, 100, 0},
                                          {0x0001, 180, 40},
                                          {0x0002, 180, 40},
                                          {0x0100, 140, 20},
                                          {0x0200, 140, 20},
                                          {0x0001, 140, 0},
                                          {0x0002, 140, 0},
                                          {0x0001, 180, 40},
                                          {0x0002, 180, 40},
                                          {0x0001, 100, 40},
                                          {0x0002, 100, 40},
                                          {0x0001, 140, 0},
                                          {0x0002, 140, 0},
                                          // The control: centre, then corners.
                                          {0x0010, 5, 85},
                                          {0x0020, 5, 85},
                                          {0x0040, 0, 80},
                                          {0x0080, 0, 80},
                                          {0x0040, 10, 90},
                                          {0x0080, 10, 90},
                                          // Guide lines: a type-0 line marks a y, a type-1 line an x.
                                          {0x8000, 0, 33},
                                          {0x4000, 77, 0}};
    EXPECT_EQ(candidatesOf(*infos), expected);
    // The indexes follow from the block sizes. The page gives 6 candidates, so index 6 is the
    // first of the unselected element. That element adds 6, the free form 6 + 8 and the control 6,
    // which puts the first guide line at 6 + 6 + 14 + 6 = 32.
    EXPECT_EQ(infos->getCandidate(6)->getElement(), other.get());
    EXPECT_EQ(infos->getCandidate(0)->getElement(), nullptr);
    EXPECT_EQ(infos->getCandidate(32)->getGuideLine(), horizontal.get());
    // The argument is a mask of kind bits. The vertical line supplies 0x4000; an empty mask has no
    // bit to share with a candidate, so the answer is false even though the list is full.
    EXPECT_TRUE(infos->hasCandidateOfKinds(0x4000));
    EXPECT_FALSE(infos->hasCandidateOfKinds(0));

    // With include-selected the selected element offers its points too.
    infos->setIncludeSelected(true);
    EXPECT_EQ(infos->getCandidateCount(), std::int32_t(expected.size()) + 6);
    // Elements are walked in document order, and the selected one was added first. Its left edge
    // at x 10 therefore takes index 6, right behind the page, and pushes the other blocks back.
    EXPECT_EQ(std::get<1>(candidatesOf(*infos)[6]), 10);

    // Without a content box there are no page candidates; the guide line
    // removed is gone, an absent one changes nothing.
    orvo::P<CGraphicDocument> bare = page(CDoubleRect(), {CDoubleRect(0, 0, 10, 10)});
    // A new container replaces the page and element candidates but leaves the controls and guide
    // lines of the infos alone: 6 for the one box, 6 for the control and 1 for the remaining line.
    infos->setContainer(bare.get());
    infos->removeGuideLine(vertical.get());
    infos->removeGuideLine(vertical.get());
    const std::vector<Candidate> bareExpected{
        {0x0001, 0, 0},   {0x0002, 0, 0},   {0x0001, 10, 10}, {0x0002, 10, 10}, {0x0100, 5, 5},
        {0x0200, 5, 5},   {0x0010, 5, 85},  {0x0020, 5, 85},  {0x0040, 0, 80},  {0x0080, 0, 80},
        {0x0040, 10, 90}, {0x0080, 10, 90}, {0x8000, 0, 33}};
    EXPECT_EQ(candidatesOf(*infos), bareExpected);

    // A type-10 element that is no shape fails the query.
    bare->addElement(orvo::createObject<FakeShape>());
    // The comparison above has already built the list, and a change of the document alone would
    // not be noticed. Changing the controls makes the next query walk the container again, and
    // only then does it reach the fake shape.
    infos->setControls(nullptr);
    EXPECT_THROW(infos->getCandidateCount(), orvo::CCastError);
}

// Guards the rule that the list is a snapshot: it is built by the first query and kept until a
// setter of the infos is called, so the targets do not shift in the middle of a drag.
TEST(DragInfos, CandidatesAreBuiltOnceUntilTheInfosChange)
{
    orvo::P<CGraphicDocument> document = page(CDoubleRect(), {CDoubleRect(0, 0, 10, 10)});
    orvo::P<CDragInfos> infos = dragInfosFor(document.get(), {});
    // The empty content box gives no page candidates, so all six come from the one box: two
    // corners and the centre, each for x and for y.
    EXPECT_EQ(infos->getCandidateCount(), 6);
    // The document changes during a drag: the list stays as it was built.
    document->addElement(box(CDoubleRect(50, 50, 10, 10)));
    EXPECT_EQ(infos->getCandidateCount(), 6);
    double dx = 0, dy = 0;
    DragResults results;
    // The new box's corner at (50, 50) lies just 1 away on both axes, well inside the distance of
    // 4. The point still finds nothing, because matching reads the stored list and not the
    // document.
    EXPECT_FALSE(infos->alignPoint(kDragMaskObjects, 51, 51, 4, dx, dy, results));
    // A change of the infos builds it anew.
    infos->setIncludeSelected(false);
    // The flag already had this value, yet setting it still discards the list. The rebuild sees
    // both boxes: 2 * 6 = 12.
    EXPECT_EQ(infos->getCandidateCount(), 12);
}

// Each row runs one alignment at distance 4. The rows fix the limit, the mask, the separate axes,
// ties and the replacement of a result by a nearer one.
TEST(DragInfos, SnappingCases)
{
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        // The frequent value 0x30C3 joins the kinds 0x0001, 0x0002, 0x0040, 0x0080, 0x1000 and
        // 0x2000, that is the corners of elements, controls and page. Centres and guide lines are
        // not in it, which is why a 0x0100 candidate 2 away is ignored.
        std::uint32_t mask;
        // A point (width and height 0: alignPoint) or a rectangle (alignRect).
        CDoubleRect dragged;
        bool matched;
        // The offset is signed, candidate minus dragged position: 13.9 - 10 = 3.9. For a rectangle
        // the anchors are the two corners and the centre, so (10, 10, 20, 20) tries x 10, 20 and
        // 30. Candidates 12 and 32 both ask for +2 and are both kept. Candidates 12 and 8 ask a
        // point at 10 for +2 and -2; one move cannot satisfy both, so the first one found wins.
        double offsetX;
        double offsetY;
        // (kind, candidate x, candidate y, snapped x, snapped y), x results
        // first.
        std::vector<std::tuple<std::uint32_t, double, double, double, double>> results;
    } cases[] = {
        {"exactly at the distance does not snap", {{0x0001, 14, 0}}, 0x30C3, {10, 50, 0, 0}, false, 0, 0, {}},
        {"just inside snaps",
         {{0x0001, 13.9, 0}},
         0x30C3,
         {10, 50, 0, 0},
         true,
         3.9,
         0,
         {{1, 13.9, 0, 13.9, 50}}},
        {"a kind outside the mask is ignored", {{0x0100, 12, 0}}, 0x30C3, {10, 50, 0, 0}, false, 0, 0, {}},
        {"y candidates align y only",
         {{0x0002, 0, 52}},
         0x30C3,
         {10, 50, 0, 0},
         true,
         0,
         2,
         {{2, 0, 52, 10, 52}}},
        {"the same signed offset is a tie: both results",
         {{0x0001, 12, 0}, {0x1000, 12, 99}},
         0x30C3,
         {10, 50, 0, 0},
         true,
         2,
         0,
         {{0x0001, 12, 0, 12, 50}, {0x1000, 12, 99, 12, 50}}},
        {"-u after +u is skipped",
         {{0x0001, 12, 0}, {0x0001, 8, 0}},
         0x30C3,
         {10, 50, 0, 0},
         true,
         2,
         0,
         {{1, 12, 0, 12, 50}}},
        {"+u after -u is skipped",
         {{0x0001, 8, 0}, {0x0001, 12, 0}},
         0x30C3,
         {10, 50, 0, 0},
         true,
         -2,
         0,
         {{1, 8, 0, 8, 50}}},
        {"a nearer candidate replaces the results",
         {{0x0001, 13, 0}, {0x1000, 11, 0}},
         0x30C3,
         {10, 50, 0, 0},
         true,
         1,
         0,
         {{0x1000, 11, 0, 11, 50}}},
        {"rect: one offset for two anchors is a tie",
         {{0x0001, 12, 0}, {0x0001, 32, 0}},
         0x30C3,
         {10, 10, 20, 20},
         true,
         2,
         0,
         {{1, 12, 0, 12, 10}, {1, 32, 0, 32, 30}}},
        {"rect: a nearer candidate on a later anchor wins that axis only",
         {{0x0001, 13, 0}, {0x0002, 0, 12}, {0x0001, 31, 0}},
         0x30C3,
         {10, 10, 20, 20},
         true,
         1,
         2,
         {{1, 31, 0, 31, 30}, {2, 0, 12, 10, 12}}},
        {"rect: the centre is an anchor",
         {{0x0100, 21, 0}},
         0x0300,
         {10, 10, 20, 20},
         true,
         1,
         0,
         {{0x0100, 21, 0, 21, 20}}},
        {"an empty mask matches nothing", {{0x0001, 10, 50}}, 0, {10, 50, 0, 0}, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        orvo::P<CDragInfos> infos = withCandidates(c.candidates);
        // The offsets start at 99 and the list holds a leftover result, so a row also shows that
        // the call overwrites what it is given. Without a match the offsets must be 0 and the list
        // empty.
        double dx = 99, dy = 99;
        DragResults results;
        results.push_back(makeDragResult());
        // A row without width and height stands for a point, so a rectangle of zero size cannot be
        // tested through this table.
        const bool isPoint = c.dragged.width == 0 && c.dragged.height == 0;
        const bool matched = isPoint ? infos->alignPoint(c.mask, c.dragged.x, c.dragged.y, 4, dx, dy, results)
                                     : infos->alignRect(c.mask, c.dragged, 4, dx, dy, results);
        EXPECT_EQ(matched, c.matched) << c.name;
        EXPECT_DOUBLE_EQ(dx, c.offsetX) << c.name;
        EXPECT_DOUBLE_EQ(dy, c.offsetY) << c.name;
        ASSERT_EQ(results.size(), c.results.size()) << c.name;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const auto& [kind, cx, cy, sx, sy] = c.results[i];
            EXPECT_EQ(results[i]->getKind(), kind) << c.name;
            EXPECT_EQ(results[i]->getCandidatePoint(), CDoublePoint(cx, cy)) << c.name;
            // A snapped point carries the offset of its own axis only. In the row with offsets 1
            // and 2, the x result is (31, 30): the anchor (30, 30) moved by 1 in x, its y
            // untouched by the offset of 2.
            EXPECT_EQ(results[i]->getSnappedPoint(), CDoublePoint(sx, sy)) << c.name;
        }
    }
}

// The point matcher accumulates into variables owned by the caller, so several points can compete
// for one best match. Its return value speaks for the current call alone, not for what earlier
// calls found.
TEST(DragInfos, MatchPointAnswersForItsOwnCallWithTheCallersState)
{
    orvo::P<CDragInfos> infos = withCandidates({{0x0001, 12, 0}});
    // The best distances start at the snap distance, 4, and serve as limit and running best at
    // once: a match shrinks them, and later points have to beat the smaller value.
    double bestX = 4, bestY = 4, offsetX = 0, offsetY = 0;
    DragResults x, y;
    EXPECT_TRUE(infos->matchPoint(0x0001, 10, 0, bestX, bestY, offsetX, offsetY, x, y));
    EXPECT_EQ(bestX, 2);
    EXPECT_EQ(offsetX, 2);
    // A second point farther away appends nothing and leaves the state.
    EXPECT_FALSE(infos->matchPoint(0x0001, 5, 0, bestX, bestY, offsetX, offsetY, x, y));
    EXPECT_EQ(x.size(), 1u);
    EXPECT_EQ(offsetX, 2);
    // Kind 0x0001 works on x alone, so the y list stays untouched through both calls.
    EXPECT_TRUE(y.empty());
}

// The distance is kept in document units, so it shrinks as the view is enlarged: 4 / 2 = 2 at
// scale 2. The shift of the view by (30, 40) has no influence.
TEST(DragInfos, SnapDistanceIsFourDevicePixelsAtTheMeanScale)
{
    EXPECT_EQ(snapDistance(viewTransform(1)), 4);
    EXPECT_EQ(snapDistance(viewTransform(2, 30, 40)), 2);
    // Unequal scales are averaged: (1 + 3) / 2 = 2, and 4 / 2 = 2.
    EXPECT_EQ(snapDistance(CTransformMatrix::scaling(1, 3)), 2);
    // A scale of 0 would mean a division by zero; the answer is 0 instead, and as a match must lie
    // strictly inside the distance, nothing can snap.
    EXPECT_EQ(snapDistance(CTransformMatrix::scaling(0, 0)), 0) << "a singular view snaps to nothing";
}

// Paints one result per kind bit and probes a single pixel on the line. The points are the same
// for x and y kinds, so the kind alone decides whether the line appears.
TEST(DragResult, OnlyEdgeKindsDrawTheirLine)
{
    const std::uint32_t withLine[] = {0x0001, 0x0002, 0x0040, 0x0080, 0x1000, 0x2000};
    for (std::uint32_t kind = 1; kind <= 0x8000; kind <<= 1) {
        // These two bits belong to no candidate kind used in these tests, so nothing is expected
        // of them.
        if (kind == 0x0004 || kind == 0x0008) {
            continue;
        }
        wxBitmap bitmap(60, 60, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CPaintContext context(&dc, nullptr);
        // At scale 2 with a shift of 5, the points (10, 2) and (10, 20) land on (25, 9) and (25,
        // 45). The line is vertical at x 25, and the probe at (25, 25) lies well between its ends.
        context.matrix = viewTransform(2, 5, 5);
        orvo::P<CDragResult> result = makeDragResult();
        result->setKind(kind);
        result->setCandidatePoint(CDoublePoint(10, 2));
        result->setSnappedPoint(CDoublePoint(10, 20));
        result->paint(context);
        // The bitmap has to be taken out of the memory DC before it is converted; wxWidgets does
        // not promise a usable bitmap while it is still selected.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        const bool red = image.GetRed(25, 25) == 255 && image.GetGreen(25, 25) == 0;
        const bool expected = std::find(std::begin(withLine), std::end(withLine), kind) != std::end(withLine);
        EXPECT_EQ(red, expected) << std::hex << kind;
    }
}

TEST(DragController, KeyHintsBecomePictureMarkup)
{
    // The Alt placeholder stands at both ends of the text to show that repeated placeholders are
    // replaced too, not just the first.
    EXPECT_EQ(formatKeyHint("%ALTKEY% a %CONTROLKEY% b %SHIFTKEY% c %ALTKEY%"),
              "img[KEY_ALT] a img[KEY_CONTROL] b img[KEY_SHIFT] c img[KEY_ALT]");
    EXPECT_EQ(formatKeyHint("no keys"), "no keys");
}

TEST(DragController, BaseDefaultsAndTheStartPointInDocumentUnits)
{
    orvo::P<CDragInfos> infos = makeDragInfos();
    // The press is given in device pixels and kept in document units. With scale 2 and a shift of
    // 5, (25, 45) becomes ((25 - 5) / 2, (45 - 5) / 2) = (10, 20).
    auto controller = orvo::createObject<Controller>(nullptr, infos.get(), 25, 45, viewTransform(2, 5, 5));
    EXPECT_EQ(controller->getStartPoint(), CDoublePoint(10, 20));
    EXPECT_EQ(controller->getDragInfos(), infos);
    // The last position is not taken from the press: it is still (0, 0) after construction.
    EXPECT_EQ(controller->getLastPosition(), wxPoint(0, 0));
    EXPECT_TRUE(controller->updateHandles());
    EXPECT_FALSE(controller->cancelOnLeave());
    // Starts as true so the test can tell that the base class writes false, rather than leaving
    // the caller's value alone.
    bool end = true;
    EXPECT_FALSE(controller->onButtonDown(1, 1, end));
    EXPECT_FALSE(end);
    EXPECT_EQ(controller->getToolTip(), "");
    EXPECT_EQ(controller->getStatusHint(), "");
    EXPECT_EQ(controller->getCursor(), -1);
    EXPECT_EQ(controller->getCacheMode(), 1);
    EXPECT_TRUE(controller->usesBackgroundCache());
    controller->setCacheMode(0);
    // The background cache follows from the cache mode: mode 1 uses it, mode 0 does not.
    EXPECT_FALSE(controller->usesBackgroundCache());
    EXPECT_TRUE(controller->isActive());
    controller->setActive(false);
    EXPECT_FALSE(controller->isActive());
    EXPECT_FALSE(controller->paintsOverlayLast());
    EXPECT_TRUE(controller->showsHandles());
    EXPECT_FALSE(controller->hasLimitRect());
    controller->setLimitRect(CDoubleRect(1, 2, 3, 4));
    EXPECT_TRUE(controller->hasLimitRect());
    EXPECT_EQ(controller->getLimitRect(), CDoubleRect(1, 2, 3, 4));
}

// Compares what the controllers tell the view about cursor, drag image, overlay order, handles and
// caching. The move is the one with a drag image; the guide line differs from the others in
// overlay order, handles and cache mode.
TEST(DragController, TheFourControllersOverrideTheirLook)
{
    orvo::P<CGraphicDocument> document = page(CDoubleRect(0, 0, 100, 100), {CDoubleRect(10, 10, 20, 20)});
    orvo::P<CDragInfos> infos = dragInfosFor(document.get(), {document->getElement(0).get()});
    const CTransformMatrix t = viewTransform();
    struct Case {
        // More than a label: the check of cancelOnLeave compares it with "guide line", so renaming
        // that row changes what is expected.
        const char* name;
        orvo::P<CDragController> controller;
        std::int32_t cursor;
        bool dragImage;
        bool overlayLast;
        bool handles;
        std::int32_t cacheMode;
    } cases[] = {
        {"move", makeDragMoveController(nullptr, infos.get(), 0, 0, t), 6, true, false, true, 1},
        {"resize 0", orvo::createObject<CDragResizeController>(nullptr, infos.get(), 0, 0, t, 0), 20, false,
         false, true, 1},
        {"resize 6", orvo::createObject<CDragResizeController>(nullptr, infos.get(), 0, 0, t, 6), 19, false,
         false, true, 1},
        {"rotate", orvo::createObject<CDragRotateController>(nullptr, infos.get(), 0, 0, t), 6, false, false,
         true, 1},
        {"guide line", makeGuideLineDragController(nullptr, infos.get(), 0, 0, t, 1), 6, false, true, false,
         2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.controller->getCursor(), c.cursor) << c.name;
        EXPECT_EQ(c.controller->usesDragImage(), c.dragImage) << c.name;
        EXPECT_EQ(c.controller->paintsOverlayLast(), c.overlayLast) << c.name;
        EXPECT_EQ(c.controller->showsHandles(), c.handles) << c.name;
        EXPECT_EQ(c.controller->getCacheMode(), c.cacheMode) << c.name;
        EXPECT_EQ(c.controller->cancelOnLeave(), std::string(c.name) == "guide line") << c.name;
    }
}
