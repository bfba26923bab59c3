// The drawn element kinds: their pictures (screenshots in <build>/screenshots),
// geometry, intersections, XML and copies.

#include "FigureTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/FreeForm.h"
#include "graphics/GraphicElementTextReplacer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicLabel.h"
#include "graphics/GraphicMirror.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicStateButton.h"
#include "graphics/GraphicTextCircle.h"
#include "graphics/SkinManager.h"
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"

#include <gtest/gtest.h>

#include <wx/xml/xml.h>

using namespace graphics;
using namespace figuretests;

namespace {

// Builds a new element and returns it under its concrete type. The pointer is detached from the
// one create() returns and adopted with takeOver, so ownership moves along. The static_cast is
// unchecked: Kind::create() has to build a Kind.
template <class Kind> orvo::P<Kind> make()
{
    return orvo::P<Kind>(static_cast<Kind*>(Kind::create().detach()), orvo::takeOver);
}

// The transparent pen leaves the fill as the only ink, so pixel checks near an edge see no
// outline.
orvo::P<CGraphicShape> shapeIn(const CDoubleRect& rect, std::int32_t type)
{
    orvo::P<CGraphicShape> shape = CGraphicShape::create(rect, *wxTRANSPARENT_PEN, *wxBLACK_BRUSH);
    shape->setShapeType(type);
    // Just the free-form type gets an outline, the star. It is a fresh copy from the registry, so
    // a test may move its vertices without touching other tests.
    if (type == CGraphicShape::kFreeForm) {
        shape->setFreeForm(CFreeFormManager::getInstance()->get("freeform.star"));
    }
    return shape;
}

// Cairo antialiases edges and line ends: "painted" is clearly darker than
// white, "clear" nearly white.
bool isPainted(const wxImage& image, int x, int y)
{
    // The limit is an average of 200 per channel. Pure red (sum 255) and the grey 191 (sum 573)
    // count as painted, the grey 200 (sum 600) does not.
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 600;
}

// Writes the element into a document node and reads it into a fresh element
// of the same XML name.
orvo::P<CGraphicElement> roundTrip(CGraphicElement& element)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    // Wrapped without takeOver, unlike in make(), because the caller still holds its own pointer
    // to the element.
    document->addElement(orvo::P<CGraphicElement>(&element));
    wxXmlNode root(wxXML_ELEMENT_NODE, "graphic-document");
    document->writeXml(&root, CBase64Resources::create().get());
    orvo::P<CGraphicDocument> read = CGraphicDocument::create();
    read->readXml(&root, CBase64Resources::create().get());
    // An ASSERT cannot be used in a function that returns a value. On a wrong count this records
    // the failure and returns null, which the callers' dynamic_cast passes on to their
    // ASSERT_TRUE.
    EXPECT_EQ(read->getElementCount(), 1);
    return read->getElementCount() == 1 ? read->getElement(0) : nullptr;
}

// A free form keeps its outline as a document whose elements are the vertices in drawing order;
// the centre of each element is the vertex.
std::vector<CDoublePoint> outlinePoints(const CFreeForm& freeForm)
{
    std::vector<CDoublePoint> points;
    orvo::P<CGraphicDocument> outline = freeForm.getDocument();
    for (std::int32_t i = 0; i < outline->getElementCount(); ++i) {
        points.push_back(outline->getElement(i)->getCenter());
    }
    return points;
}

void expectPoints(const std::vector<CDoublePoint>& actual, const std::vector<CDoublePoint>& expected)
{
    // Guards the indexing below. A failing ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

} // namespace

// Paints 16 pictures, each shape type under each gradient direction, and expects the same red to
// blue course from left to right in all of them.
TEST(Shape, FourTypesFillLeftToRightWhateverTheDirection)
{
    const CDoubleRect rect(10, 10, 100, 100);
    for (std::int32_t direction = 0; direction < 4; ++direction) {
        for (std::int32_t type = 0; type < 4; ++type) {
            orvo::P<CGraphicShape> shape = shapeIn(rect, type);
            shape->setGradient(CGradient(wxColour(255, 0, 0), wxColour(0, 0, 255), direction));
            const wxImage image = paintOnWhite(120, 120, [&](CPaintContext& c) { shape->paint(c); });
            // The file names carry no direction, so saving the other three would overwrite the
            // first pictures. The names are indexed by shape type, 0 to 3.
            if (direction == 0) {
                const char* names[] = {"figure_shape_rectangle", "figure_shape_rounded",
                                       "figure_shape_ellipse", "figure_shape_star"};
                saveScreenshot(image, names[type]);
            }
            // Names the type and direction in each failure message, since the same checks run in
            // all 16 rounds.
            SCOPED_TRACE(testing::Message() << "type " << type << " direction " << direction);
            // Left of the centre reddish, right of it bluish, at the middle row.
            EXPECT_GT(image.GetRed(35, 60), 150);
            EXPECT_LT(image.GetBlue(35, 60), 110);
            EXPECT_GT(image.GetBlue(85, 60), 150);
            EXPECT_LT(image.GetRed(85, 60), 110);
            // Only the rectangle reaches the corner.
            EXPECT_EQ(isPainted(image, 10, 10), type == CGraphicShape::kRectangle);
            // The shape spans 10 to 110 in both axes, so 5 and 115 lie five pixels outside it.
            EXPECT_TRUE(isWhite(image, 5, 60));
            EXPECT_TRUE(isWhite(image, 115, 60));
        }
    }
}

TEST(Shape, CornerRadiusIsScaledAndClamped)
{
    // Only 20 wide, so a radius of 50 cannot fit: it is cut to half the shorter side, 20 / 2 = 10.
    orvo::P<CGraphicShape> shape = shapeIn(CDoubleRect(10, 10, 20, 100), CGraphicShape::kRoundedRectangle);
    shape->setCornerRadius(50);
    const wxImage image = paintOnWhite(40, 120, [&](CPaintContext& c) { shape->paint(c); });
    saveScreenshot(image, "figure_shape_rounded_clamped");
    // Radius 10: the corner is cut, the long sides are straight from 10 down.
    EXPECT_TRUE(isWhite(image, 11, 11));
    EXPECT_TRUE(isPainted(image, 11, 22));
    EXPECT_TRUE(isPainted(image, 11, 98));
    EXPECT_TRUE(isPainted(image, 20, 11));

    // At zoom 2 the radius doubles before it is clamped.
    shape->setCornerRadius(2);
    // The shape now covers (20, 20) to (60, 220) in pixels, hence the larger bitmap. The radius
    // becomes 2 * 2 = 4, far below the limit of 20, so this checks the scaling and not the
    // clamping.
    const wxImage zoomed = paintOnWhite(120, 240, [&](CPaintContext& c) {
        c.matrix = CTransformMatrix::scaling(2, 2);
        shape->paint(c);
    });
    // Radius 4 leaves the corner pixel (20, 20) clear; radius 2 would not.
    EXPECT_TRUE(isWhite(zoomed, 20, 20));
    EXPECT_TRUE(isPainted(zoomed, 22, 26));
}

// Mirroring at the x axis swaps top and bottom. The triangle has its apex at the top and its base
// at the bottom, so the two left corners tell the pictures apart.
TEST(Shape, MirrorXTurnsItUpsideDown)
{
    orvo::P<CGraphicShape> shape =
        CGraphicShape::create(CDoubleRect(10, 10, 100, 100), *wxTRANSPARENT_PEN, *wxBLACK_BRUSH);
    shape->setShapeType(CGraphicShape::kFreeForm);
    shape->setFreeForm(CFreeFormManager::getInstance()->get("freeform.triangle"));
    const wxImage upright = paintOnWhite(120, 120, [&](CPaintContext& c) { shape->paint(c); });
    shape->setAttributeFlag(CGraphicBase::kSwitchMirrorX, true);
    const wxImage flipped = paintOnWhite(120, 120, [&](CPaintContext& c) { shape->paint(c); });
    saveScreenshot(flipped, "figure_shape_mirror_x");
    // At y 105 the upright triangle's left edge is at 60 - 50 * 0.95 = 12.5, so x 15 is just
    // inside. At y 15 it is at 57.5, far to the right of x 15.
    EXPECT_TRUE(isPainted(upright, 15, 105));
    EXPECT_TRUE(isWhite(upright, 15, 15));
    EXPECT_TRUE(isPainted(flipped, 15, 15));
    EXPECT_TRUE(isWhite(flipped, 15, 105));
}

TEST(Shape, FreeFormOutlineFollowsTheShapeAndAFlatOutlineDrawsNothing)
{
    orvo::P<CGraphicShape> shape = shapeIn(CDoubleRect(0, 0, 200, 100), CGraphicShape::kFreeForm);
    shape->setFreeForm(CFreeFormManager::getInstance()->get("freeform.triangle"));
    // The triangle's own vertices run from -1 to 1. They are scaled by 100 and 50 and moved to the
    // centre (100, 50), so (0, -1) becomes (100, 0) and (1, 1) becomes (200, 100). The last point
    // repeats the first to close the outline.
    expectPoints(shape->getFreeFormOutline(), {{100, 0}, {200, 100}, {0, 100}, {100, 0}});
    EXPECT_EQ(shape->getDisplayName(), "Triangle");

    // The free form stays set while the type changes; outline and display name follow the type,
    // not the stored form.
    shape->setShapeType(CGraphicShape::kEllipse);
    EXPECT_TRUE(shape->getFreeFormOutline().empty());
    EXPECT_EQ(shape->getDisplayName(), "Ellipse");

    // Every vertex on one horizontal line: no scale, no drawing.
    orvo::P<CGraphicDocument> line = CGraphicDocument::create();
    line->addElement(CGraphicPoint::create(CDoublePoint(0, 5)));
    line->addElement(CGraphicPoint::create(CDoublePoint(10, 5)));
    // The star is only the vessel: reading the node built below replaces its outline with the two
    // points of the line.
    orvo::P<CFreeForm> flat = CFreeFormStar::create();
    shape->setShapeType(CGraphicShape::kFreeForm);
    wxXmlNode node(wxXML_ELEMENT_NODE, "free-form");
    // Given a parent, the node is inserted there and deleted with it, so it must not be deleted
    // here.
    wxXmlNode* outline = new wxXmlNode(&node, wxXML_ELEMENT_NODE, "graphic-document");
    line->writeXml(outline, CBase64Resources::create().get());
    flat->readXml(&node, CBase64Resources::create().get());
    shape->setFreeForm(flat);
    // With a black fill, anything drawn would show at (100, 50), the middle of the shape.
    shape->setBrush(*wxBLACK_BRUSH);
    EXPECT_TRUE(shape->getFreeFormOutline().empty());
    const wxImage image = paintOnWhite(220, 120, [&](CPaintContext& c) { shape->paint(c); });
    EXPECT_TRUE(isWhite(image, 100, 50));
}

TEST(ShapeXml, TypeTextsAndErrors)
{
    // Reading a type ignores upper and lower case, while writing gives the lower-case form.
    EXPECT_EQ(ShapeTypeFromXml("Rounded-Rectangle"), 1);
    EXPECT_EQ(ShapeTypeFromXml("FREE-FORM"), 3);
    EXPECT_EQ(ShapeTypeToXml(2), "ellipse");
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared too.
    // ADD_FAILURE reports a call that returns without throwing.
    try {
        ShapeTypeFromXml("circle");
        ADD_FAILURE() << "no error";
    } catch (const wxutil::CWXError& error) {
        EXPECT_EQ(error.getMessage(), "ShapeTypeFromXml. Unknwown type:circle");
    }
    try {
        // The types run from 0 to 3, so 4 is the first number past the end. The -1 below tests the
        // other end.
        ShapeTypeToXml(4);
        ADD_FAILURE() << "no error";
    } catch (const wxutil::CWXError& error) {
        EXPECT_EQ(error.getMessage(), "ShapeTypeToXml. Unknwown type");
    }
    EXPECT_THROW(CGraphicShape::getShapeTypeName(-1), wxutil::CWXError);
}

TEST(ShapeXml, ANewShapeAndItsRoundTrip)
{
    orvo::P<CGraphicShape> shape = make<CGraphicShape>();
    // The whole flag word is compared, so a changed default of any single flag fails here.
    EXPECT_EQ(shape->getFlags(), 0x31u);
    EXPECT_EQ(shape->getCornerRadius(), 5.0);
    EXPECT_EQ(shape->getPen(), *wxBLACK_PEN);
    EXPECT_EQ(shape->getBrush().GetColour(), *wxBLACK);

    shape->setShapeType(CGraphicShape::kRoundedRectangle);
    shape->setCornerRadius(7.5);
    shape->setGradient(CGradient(wxColour(1, 2, 3), wxColour(4, 5, 6), 2));
    orvo::P<CGraphicElement> read = roundTrip(*shape);
    // The raw pointer is valid only as long as the smart pointer beside it holds the element. The
    // cast also yields null if the XML name produced another class or nothing was read.
    auto* copy = dynamic_cast<CGraphicShape*>(read.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getShapeType(), 1);
    EXPECT_EQ(copy->getCornerRadius(), 7.5);
    EXPECT_TRUE(copy->getGradient().ok);
    EXPECT_EQ(copy->getGradient().end, wxColour(4, 5, 6));
    // No free form was set on the source, and reading does not invent one.
    EXPECT_FALSE(copy->getFreeForm());
}

// A missing child means "leave as is" when reading, which differs from a child with an unknown
// name: that one clears the free form, as the FreeForms test below shows.
TEST(ShapeXml, WithoutFreeFormNoChildIsWrittenAndReadingKeepsTheOwnOne)
{
    orvo::P<CGraphicShape> plain = make<CGraphicShape>();
    wxXmlNode node(wxXML_ELEMENT_NODE, "shape");
    plain->writeXml(&node, CBase64Resources::create().get());
    EXPECT_FALSE(findXmlChild(&node, "free-form"));

    orvo::P<CGraphicShape> target = make<CGraphicShape>();
    orvo::P<CFreeForm> own = CFreeFormManager::getInstance()->get("freeform.trapeze");
    // The target owns a free form that the node knows nothing about. Comparing the pointers
    // afterwards proves that it was neither dropped nor replaced by an equal copy.
    target->setFreeForm(own);
    target->readXml(&node, CBase64Resources::create().get());
    EXPECT_EQ(target->getFreeForm().get(), own.get());
}

// The XML stores the vertices along with the name. If reading took the outline from the registry
// by name alone, the moved vertex would be back at its standard place.
TEST(FreeForms, WrittenOutlineSurvivesReadingIntoAFreshCopy)
{
    orvo::P<CGraphicShape> shape = shapeIn(CDoubleRect(0, 0, 10, 10), CGraphicShape::kFreeForm);
    // A changed outline: the star's first vertex moved.
    shape->getFreeForm()->getDocument()->getElement(0)->setCenter(-200, 0);
    wxXmlNode node(wxXML_ELEMENT_NODE, "shape");
    shape->writeXml(&node, CBase64Resources::create().get());

    orvo::P<CGraphicShape> read = make<CGraphicShape>();
    read->readXml(&node, CBase64Resources::create().get());
    ASSERT_TRUE(read->getFreeForm());
    // Reading must create an own free form, so that a later change to one shape's outline leaves
    // the other alone.
    EXPECT_NE(read->getFreeForm().get(), shape->getFreeForm().get());
    EXPECT_EQ(read->getFreeForm()->getName(), "freeform.star");
    expectPoints(outlinePoints(*read->getFreeForm()), outlinePoints(*shape->getFreeForm()));
    // Checked against the literal point as well: comparing only the two outlines would also pass
    // if the change had been lost in both.
    EXPECT_EQ(read->getFreeForm()->getDocument()->getElement(0)->getCenter(), CDoublePoint(-200, 0));

    // An unknown name leaves the shape without a free form.
    wxXmlNode* child = findXmlChild(&node, "free-form");
    // AddAttribute appends without replacing, so the old name has to go first or it would still be
    // the one found.
    child->DeleteAttribute("name");
    child->AddAttribute("name", "freeform.moon");
    orvo::P<CGraphicShape> unknown = make<CGraphicShape>();
    // Set beforehand, so that the null afterwards shows that reading removed it and not that it
    // was never there.
    unknown->setFreeForm(CFreeFormStar::create());
    unknown->readXml(&node, CBase64Resources::create().get());
    EXPECT_FALSE(unknown->getFreeForm());
}

// Each get() returns a new object with equal vertices, which is what allows tests and shapes to
// edit an outline freely.
TEST(FreeForms, RegistryHandsOutCentredFreshCopies)
{
    const orvo::P<CFreeFormManager>& registry = CFreeFormManager::getInstance();
    orvo::P<CFreeForm> first = registry->get("freeform.star");
    orvo::P<CFreeForm> second = registry->get("freeform.star");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    expectPoints(outlinePoints(*first), outlinePoints(*second));
    // Names must match exactly: neither another case nor a mere beginning of the name finds the
    // star.
    EXPECT_FALSE(registry->get("freeform.Star"));
    EXPECT_FALSE(registry->find("freeform.sta"));
    EXPECT_EQ(first->getDisplayName(), "Star");

    // The box is symmetric around the origin: -154.5 + 309 = 154.5 and -156 + 312 = 156. Shapes
    // can therefore scale an outline and then just move it to their centre.
    const CDoubleRect box = first->getDocument()->getBoundingBox();
    EXPECT_NEAR(box.x, -154.5, 1e-9);
    EXPECT_NEAR(box.width, 309, 1e-9);
    EXPECT_NEAR(box.y, -156, 1e-9);
    EXPECT_NEAR(box.height, 312, 1e-9);

    expectPoints(outlinePoints(*registry->get("freeform.triangle")), {{0, -1}, {1, 1}, {-1, 1}, {0, -1}});
    // The top edge runs from -0.5 to 0.3 and the bottom edge from -0.3 to 0.5, so both are 0.8
    // long and the slant is 0.2.
    expectPoints(outlinePoints(*registry->get("freeform.parallelogram")),
                 {{-0.5, -0.5}, {0.3, -0.5}, {0.5, 0.5}, {-0.3, 0.5}, {-0.5, -0.5}});
    EXPECT_EQ(registry->get("freeform.trapeze")->getDisplayName(), "Trapeze");
}

TEST(Arrow, HeadCornersAndCloning)
{
    orvo::P<CGraphicArrow> arrow = make<CGraphicArrow>();
    arrow->setEndPoints(CDoublePoint(0, 0), CDoublePoint(100, 0));
    // The translation moves the arrow off the bitmap's edge, so that both halves of the head are
    // visible.
    const wxImage image = paintOnWhite(120, 40, [&](CPaintContext& c) {
        c.matrix = CTransformMatrix::translation(10, 20);
        arrow->paint(c);
    });
    saveScreenshot(image, "figure_arrow");
    // Shaft (10, 20)-(110, 20); head (110, 20), (102, 15), (102, 25).
    EXPECT_TRUE(isPainted(image, 10, 20));
    // The head is 8 long and 5 high on each side. At x 104, 6 behind the tip, it reaches 5 * 6 / 8
    // = 3.75 from the shaft: rows 17 and 23 are inside, 14 and 26 outside. At x 100 only the shaft
    // is left.
    EXPECT_TRUE(isPainted(image, 60, 20));
    EXPECT_TRUE(isPainted(image, 104, 17));
    EXPECT_TRUE(isPainted(image, 104, 23));
    EXPECT_TRUE(isWhite(image, 104, 14));
    EXPECT_TRUE(isWhite(image, 104, 26));
    EXPECT_TRUE(isWhite(image, 100, 17));
    EXPECT_TRUE(isWhite(image, 112, 20));

    arrow->setPen(wxPen(*wxGREEN, 2));
    // The clone takes centre and size, here (50, 0) and (100, 0), but not the end points or the
    // green pen. Code that clones an arrow cannot rely on those two.
    orvo::P<CGraphicElement> clone = arrow->clone();
    auto* copy = dynamic_cast<CGraphicArrow*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getCenter(), CDoublePoint(50, 0));
    EXPECT_EQ(copy->getSize(), CDoubleSize(100, 0));
    EXPECT_EQ(copy->getStartPoint(), CDoublePoint());
    EXPECT_EQ(copy->getEndPoint(), CDoublePoint());
    EXPECT_EQ(copy->getPen(), *wxBLACK_PEN);
}

// The centre is the middle of the end points, (10 + 40) / 2 = 25 and (20 + 60) / 2 = 40. The size
// is end minus start.
TEST(Line, EndPointsGiveCentreAndSignedSize)
{
    orvo::P<CGraphicLine> line = make<CGraphicLine>();
    line->setEndPoints(CDoublePoint(10, 20), CDoublePoint(40, 60));
    EXPECT_EQ(line->getCenter(), CDoublePoint(25, 40));
    EXPECT_EQ(line->getSize(), CDoubleSize(30, 40));
    // Swapping the ends keeps the centre and turns the signs of the size, so the size can be
    // negative and also tells the direction.
    line->setEndPoints(CDoublePoint(40, 60), CDoublePoint(10, 20));
    EXPECT_EQ(line->getCenter(), CDoublePoint(25, 40));
    EXPECT_EQ(line->getSize(), CDoubleSize(-30, -40));

    // Reading keeps the stored points even where centre and size disagree.
    line->setCenter(0, 0);
    orvo::P<CGraphicElement> read = roundTrip(*line);
    auto* copy = dynamic_cast<CGraphicLine*>(read.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getStartPoint(), CDoublePoint(40, 60));
    EXPECT_EQ(copy->getEndPoint(), CDoublePoint(10, 20));
    EXPECT_EQ(copy->getCenter(), CDoublePoint(0, 0));

    // The points move to (41, 62) and (11, 22). The clone's centre is their middle, (26, 42), and
    // not the (0, 0) set above moved by (1, 2): it follows the points again.
    line->applyTransformation(CTransformMatrix::translation(1, 2));
    EXPECT_EQ(line->getStartPoint(), CDoublePoint(41, 62));
    EXPECT_EQ(line->clone()->getCenter(), CDoublePoint(26, 42));
}

TEST(Dimension, PointsTicksAndCopies)
{
    orvo::P<CGraphicDimension> horizontal = make<CGraphicDimension>();
    horizontal->setPoints(CDoublePoint(10, 10), CDoublePoint(30, 10));
    EXPECT_EQ(horizontal->getCenter(), CDoublePoint(20, 10));
    // Both end pixels count: 30 - 10 + 1 = 21 and 10 - 10 + 1 = 1. A line's size, by contrast, is
    // the plain difference.
    EXPECT_EQ(horizontal->getSize(), CDoubleSize(21, 1));
    orvo::P<CGraphicDimension> vertical = make<CGraphicDimension>();
    vertical->setPoints(CDoublePoint(5, 20), CDoublePoint(5, 40));
    // The two dimensions lie apart, one on row 10 and one in column 5, so a single picture serves
    // both.
    const wxImage image = paintOnWhite(50, 50, [&](CPaintContext& c) {
        horizontal->paint(c);
        vertical->paint(c);
    });
    saveScreenshot(image, "figure_dimension");
    // Vertical ticks of half-length 3 on the horizontal one...
    EXPECT_TRUE(isPainted(image, 10, 7));
    EXPECT_TRUE(isPainted(image, 30, 12));
    EXPECT_TRUE(isWhite(image, 10, 5));
    // ...horizontal ones on the vertical one.
    EXPECT_TRUE(isPainted(image, 2, 20));
    // The ticks span columns 2 to 8 at rows 20 and 40. Row 44 is past the lower end, so nothing
    // may be drawn there.
    EXPECT_TRUE(isPainted(image, 7, 40));
    EXPECT_TRUE(isWhite(image, 5, 44));

    orvo::P<CGraphicDimension> reversed = make<CGraphicDimension>();
    reversed->setPoints(CDoublePoint(30, 10), CDoublePoint(10, 10));
    // The one pixel is added to the signed difference: 10 - 30 + 1 = -19, not -21.
    EXPECT_EQ(reversed->getSize(), CDoubleSize(-19, 1));

    // Copying takes only the common attributes: the target keeps its points.
    reversed->copyFrom(horizontal.get());
    // The source's first point is (10, 10), so (30, 10) can only be the target's own.
    EXPECT_EQ(reversed->getFirstPoint(), CDoublePoint(30, 10));
    EXPECT_EQ(reversed->getCenter(), CDoublePoint(20, 10));
}

// Pins which attributes go through the XML. Circle and dimension come back with stock drawing
// tools whatever was set, while the rectangle keeps its pen and brush colours.
TEST(Figures, CircleAndDimensionReadBackWithTheStockPen)
{
    orvo::P<CGraphicCircle> circle = make<CGraphicCircle>();
    circle->setPen(wxPen(*wxRED, 3));
    circle->setBrush(*wxGREEN_BRUSH);
    orvo::P<CGraphicElement> readCircle = roundTrip(*circle);
    auto* c = dynamic_cast<CGraphicCircle*>(readCircle.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getPen(), *wxBLACK_PEN);
    EXPECT_EQ(c->getBrush().GetColour(), *wxBLACK);
    // A copy takes them, though.
    EXPECT_EQ(dynamic_cast<CGraphicCircle*>(circle->clone().get())->getPen(), circle->getPen());

    orvo::P<CGraphicDimension> dimension = make<CGraphicDimension>();
    dimension->setPen(wxPen(*wxRED, 3));
    dimension->setPoints(CDoublePoint(1, 2), CDoublePoint(3, 4));
    orvo::P<CGraphicElement> readDimension = roundTrip(*dimension);
    auto* d = dynamic_cast<CGraphicDimension*>(readDimension.get());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getPen(), *wxBLACK_PEN);
    // The end points of a dimension are not restored either: (1, 2) comes back as the default
    // point.
    EXPECT_EQ(d->getFirstPoint(), CDoublePoint());

    // The counterpart to the two above, with the same red and green, to show that here the colours
    // do survive.
    orvo::P<CGraphicRectangle> rectangle =
        CGraphicRectangle::create(CDoubleRect(0, 0, 4, 2), wxPen(*wxRED, 2), *wxGREEN_BRUSH);
    orvo::P<CGraphicElement> readRectangle = roundTrip(*rectangle);
    auto* r = dynamic_cast<CGraphicRectangle*>(readRectangle.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getPen().GetColour(), *wxRED);
    EXPECT_EQ(r->getBrush().GetColour(), *wxGREEN);
    EXPECT_EQ(r->getCenter(), CDoublePoint(2, 1));
}

// The radius is 40 / 2 = 20; the height 10 and the rotation play no part. A distance of 19.9 is
// inside, exactly 20 is already outside.
TEST(Figures, CircleHitTestUsesHalfTheWidth)
{
    orvo::P<CGraphicCircle> circle = make<CGraphicCircle>();
    circle->setCenter(50, 50);
    circle->setSize(40, 10);
    circle->setRotation(45);
    EXPECT_TRUE(circle->containsPoint(50, 69.9));
    EXPECT_FALSE(circle->containsPoint(50, 70));
    EXPECT_TRUE(circle->containsPoint(30.1, 50));
    const wxImage image = paintOnWhite(100, 100, [&](CPaintContext& c) { circle->paint(c); });
    // 18 above the centre. An ellipse of height 10 would end 5 above it, so this pixel shows that
    // drawing uses the width as well.
    EXPECT_TRUE(isPainted(image, 50, 32));
    EXPECT_TRUE(isWhite(image, 50, 26));
}

TEST(Figures, Intersections)
{
    // The temporaries live until the end of the full expression, so the raw pointers passed to
    // intersectsElement stay valid during the call.
    auto circleAt = [](double x) {
        orvo::P<CGraphicCircle> circle = make<CGraphicCircle>();
        circle->setCenter(x, 0);
        circle->setSize(10, 10);
        return circle;
    };
    // Both radii are 5, so the circles meet at distance 10. Touching does not count as
    // intersecting.
    EXPECT_TRUE(circleAt(0)->intersectsElement(circleAt(9.9).get()));
    EXPECT_FALSE(circleAt(0)->intersectsElement(circleAt(10).get()));

    orvo::P<CGraphicRectangle> rectangle =
        CGraphicRectangle::create(CDoubleRect(0, 0, 100, 50), *wxBLACK_PEN, *wxBLACK_BRUSH);
    // The rectangle grown by half the circle's width on every side.
    EXPECT_TRUE(circleAt(104.9)->intersectsElement(rectangle.get()));
    // The limits are -5 on the left and 105 on the right. The test is run from the circle and from
    // the rectangle, since either may be asked.
    EXPECT_TRUE(rectangle->intersectsElement(circleAt(-4.9).get()));
    EXPECT_FALSE(circleAt(105.1)->intersectsElement(rectangle.get()));

    orvo::P<CGraphicShape> shape =
        CGraphicShape::create(CDoubleRect(0, 0, 100, 50), *wxBLACK_PEN, *wxBLACK_BRUSH);
    // Rectangle and shape cover the same box, yet the pair counts as not intersecting in both
    // directions. Two shapes in the same place do intersect.
    EXPECT_FALSE(rectangle->intersectsElement(shape.get()));
    EXPECT_FALSE(shape->intersectsElement(rectangle.get()));
    EXPECT_TRUE(shape->intersectsElement(shape->clone().get()));
}

TEST(Paper, SheetAndShadowLines)
{
    orvo::P<CGraphicElement> paper = CGraphicPaper::create();
    // Integral bounds (10, 10, 100, 50).
    paper->setCenter(59.5, 34.5);
    // 59.5 - 99 / 2 = 10 and 59.5 + 99 / 2 = 109. Integral bounds include both end pixels, so the
    // sheet is 100 wide and the shadow starts right behind it at x 110 and y 60.
    paper->setSize(99, 49);
    const wxImage image = paintOnWhite(130, 70, [&](CPaintContext& c) { paper->paint(c); });
    saveScreenshot(image, "figure_paper");
    // The grey 100 is the border, the 240 further down the sheet itself. The corner needs a
    // tolerance because two antialiased border lines meet there.
    EXPECT_TRUE(isColour(image, 10, 30, 100, 100, 100));
    EXPECT_TRUE(isColour(image, 10, 10, 100, 100, 100, 12));
    EXPECT_TRUE(isColour(image, 50, 30, 240, 240, 240));
    // Shadow (12, 60)-(111, 60) and (110, 11)-(110, 60); cairo shades the
    // line ends partly.
    for (int x = 13; x <= 110; ++x) {
        EXPECT_TRUE(isColour(image, x, 60, 0, 0, 0)) << x;
    }
    for (int y = 12; y <= 60; ++y) {
        EXPECT_TRUE(isColour(image, 110, y, 0, 0, 0)) << y;
    }
    // The partly shaded end is left out of the loop and checked here with a wide tolerance.
    EXPECT_TRUE(isColour(image, 12, 60, 0, 0, 0, 40));
    // These four pixels lie just beyond the shadow: left of its start, right of its end, above it
    // and beside it.
    EXPECT_TRUE(isWhite(image, 11, 60));
    EXPECT_TRUE(isWhite(image, 112, 60));
    EXPECT_TRUE(isWhite(image, 110, 9));
    EXPECT_TRUE(isWhite(image, 111, 30));
    // The sheet is the background, so it must not be picked like the other elements.
    EXPECT_FALSE(paper->isSelectable());
}

TEST(Mirror, ReflectionFadesFromTopToBottom)
{
    orvo::P<CGraphicDocument> shown = CGraphicDocument::create();
    // Integral bounds (0, 0, 100, 200): the band just above the mirror.
    shown->addElement(CGraphicRectangle::create(CDoubleRect(0, 0, 99, 199), *wxBLACK_PEN, *wxBLACK_BRUSH));
    orvo::P<CGraphicMirror> mirror = make<CGraphicMirror>();
    // The mirror covers rows 200 to 400 and reflects the 200 rows above its top edge, which the
    // black rectangle fills completely.
    mirror->setCenter(50, 300);
    mirror->setSize(100, 200);
    mirror->setDocument(shown);
    const wxImage image = paintOnWhite(100, 400, [&](CPaintContext& c) {
        // Draws the original too, so the screenshot shows it together with its reflection.
        shown->paint(c);
        mirror->paint(c);
    });
    saveScreenshot(image, "figure_mirror");
    // Black under alpha a over white gives 255 - a.
    EXPECT_NEAR(image.GetRed(50, 200), 255 - 100, 2);
    // Alpha falls evenly from 100 at the top to 0 at the bottom. Row 300 is halfway, so 50 is left
    // and black over white gives 205.
    EXPECT_NEAR(image.GetRed(50, 300), 255 - 50, 2);
    EXPECT_NEAR(image.GetRed(50, 399), 255, 1);
    EXPECT_GT(image.GetRed(50, 250), image.GetRed(50, 200));
}

TEST(Mirror, CopiesShareTheDocumentClonesDoNot)
{
    orvo::P<CGraphicDocument> shown = CGraphicDocument::create();
    shown->addElement(CGraphicPaper::create());
    orvo::P<CGraphicMirror> mirror = make<CGraphicMirror>();
    mirror->setDocument(shown);
    orvo::P<CGraphicMirror> other = make<CGraphicMirror>();
    // copyFrom takes over the pointer: both mirrors now show one document, and a change to it
    // appears in both.
    other->copyFrom(mirror.get());
    EXPECT_EQ(other->getDocument().get(), shown.get());

    orvo::P<CGraphicElement> clone = mirror->clone();
    // The smart pointer keeps the cloned document alive on its own, independent of the clone.
    orvo::P<CGraphicDocument> own = dynamic_cast<CGraphicMirror*>(clone.get())->getDocument();
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), shown.get());
    EXPECT_EQ(own->getElementCount(), 1);

    // Without a "graphic-document" child the shown document stays.
    wxXmlNode bare(wxXML_ELEMENT_NODE, "mirror");
    other->readXml(&bare, CBase64Resources::create().get());
    EXPECT_EQ(other->getDocument().get(), shown.get());
    // The shown document is written inside the mirror's node, so the paper has to come back with
    // it.
    orvo::P<CGraphicElement> read = roundTrip(*mirror);
    auto* readMirror = dynamic_cast<CGraphicMirror*>(read.get());
    ASSERT_TRUE(readMirror && readMirror->getDocument());
    EXPECT_EQ(readMirror->getDocument()->getElement(0)->getType(), kTypePaper);
}

// A plain clone of each element would leave the copied page with a mirror that shows elements of
// the old page or stray copies. Cloning the container must map them to the new page's elements.
TEST(Mirror, ContainerCopiesRedirectMirrorsToTheCopies)
{
    orvo::P<CGraphicDocument> page = CGraphicDocument::create();
    orvo::P<CGraphicElement> a = CGraphicPaper::create();
    orvo::P<CGraphicElement> b = CGraphicLine::create();
    orvo::P<CGraphicElement> foreign = CGraphicPoint::create();
    page->addElement(a);
    page->addElement(b);
    orvo::P<CGraphicDocument> shown = CGraphicDocument::create();
    shown->addElement(a);
    // This element is shown by the mirror but is not on the page, so cloning the page makes no
    // counterpart for it.
    shown->addElement(foreign);
    orvo::P<CGraphicMirror> mirror = make<CGraphicMirror>();
    mirror->setDocument(shown);
    page->addElement(mirror);

    orvo::P<CGraphicContainer> copy = page->clone();
    // Elements keep their order when copied, so index 2 is the mirror.
    auto* copiedMirror = dynamic_cast<CGraphicMirror*>(copy->getElement(2).get());
    ASSERT_TRUE(copiedMirror);
    orvo::P<CGraphicDocument> redirected = copiedMirror->getDocument();
    ASSERT_EQ(redirected->getElementCount(), 2);
    // The pointers are compared, since an equal but separate paper would not follow later changes
    // on the copied page.
    EXPECT_EQ(redirected->getElement(0).get(), copy->getElement(0).get());
    // Without a counterpart the original stays in place and is shared by both mirrors.
    EXPECT_EQ(redirected->getElement(1).get(), foreign.get());

    // Replacing recurses into the documents of the mirrors.
    orvo::P<CGraphicElement> replacement = CGraphicPaper::create();
    // One call has to change the page and the mirror's document, or the mirror would go on showing
    // the removed paper.
    page->replaceElementRecursive(a.get(), replacement);
    EXPECT_EQ(page->getElement(0).get(), replacement.get());
    EXPECT_EQ(shown->getElement(0).get(), replacement.get());
}

// Painting has a lasting effect: a text too large for its box gets a smaller font, which stays in
// the label afterwards. The font never goes below 4 points, even if the text still does not fit.
TEST(Label, ShrinksToFourPointsOrIsCentred)
{
    orvo::P<CGraphicLabel> label = make<CGraphicLabel>();
    label->setText("A label far too long for its box");
    label->setFont(wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    label->setCenter(20, 10);
    label->setSize(20, 10);
    const wxImage cramped = paintOnWhite(200, 40, [&](CPaintContext& c) { label->paint(c); });
    saveScreenshot(cramped, "figure_label_cramped");
    EXPECT_EQ(label->getFont().GetPointSize(), 4);
    // Drawn from the box's top-left (10, 5), overflowing to the right.
    bool beyond = false;
    // The box ends at x 30, so ink in column 40 proves that the text is not clipped.
    for (int y = 5; y < 15; ++y) {
        beyond = beyond || isPainted(cramped, 40, y);
    }
    EXPECT_TRUE(beyond);
    // Row 3 is above the box, which starts at y 5. The overflow must go sideways only.
    for (int x = 0; x < 200; ++x) {
        EXPECT_TRUE(isWhite(cramped, x, 3)) << x;
    }

    orvo::P<CGraphicLabel> fitting = make<CGraphicLabel>();
    fitting->setText("Hi");
    fitting->setCenter(50, 20);
    fitting->setSize(100, 40);
    // Remembered before painting because painting may change the font. A text that fits must leave
    // it alone.
    const int size = fitting->getFont().GetPointSize();
    const wxImage centred = paintOnWhite(100, 40, [&](CPaintContext& c) { fitting->paint(c); });
    EXPECT_EQ(fitting->getFont().GetPointSize(), size);
    int left = 100;
    int right = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (isPainted(centred, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0, 50, 3);

    // The label was painted before, so the shrunken size of 4 is written, not the 20 it was
    // created with.
    orvo::P<CGraphicElement> read = roundTrip(*label);
    auto* copy = dynamic_cast<CGraphicLabel*>(read.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getText(), label->getText());
    EXPECT_EQ(copy->getFont().GetPointSize(), 4);
    copy->clearContent();
    EXPECT_TRUE(copy->isEmpty());
    EXPECT_EQ(copy->getHint(), "");
}

TEST(StateButton, FiveLooks)
{
    struct Look {
        const char* name;
        std::int32_t mode;
        bool pressed;
        bool highlighted;
        wxColour fill;
    };
    // The editor look wins over both states, and pressed together with highlighted has a colour of
    // its own instead of one state hiding the other.
    const Look looks[] = {
        {"editor", 1, true, true, wxColour(200, 200, 200)},
        {"pressed_highlighted", 0, true, true, wxColour(0, 0, 255)},
        {"pressed", 0, true, false, wxColour(0, 255, 0)},
        {"highlighted", 0, false, true, wxColour(255, 0, 0)},
        {"neutral", 0, false, false, wxColour(200, 200, 200)},
    };
    wxImage strip(5 * 70, 30);
    // A new wxImage is black, so the strip is made white before the pictures are pasted side by
    // side.
    strip.SetRGB(wxRect(0, 0, 5 * 70, 30), 255, 255, 255);
    for (int i = 0; i < 5; ++i) {
        const Look& look = looks[i];
        orvo::P<CGraphicStateButton> button = make<CGraphicStateButton>();
        EXPECT_EQ(button->getSize(), CDoubleSize(60, 20));
        // With the size 60 by 20 this puts the button at (5, 5) to (65, 25), leaving a margin of 5
        // around it.
        button->setCenter(35, 15);
        button->setPressed(look.pressed);
        button->setHighlighted(look.highlighted);
        const wxImage image = paintOnWhite(70, 30, [&](CPaintContext& c) {
            c.mode = look.mode;
            button->paint(c);
        });
        strip.Paste(image, i * 70, 0);
        SCOPED_TRACE(look.name);
        // Two rows below the top edge, where the fill is free of label ink.
        EXPECT_TRUE(isColour(image, 35, 7, look.fill.Red(), look.fill.Green(), look.fill.Blue()));
        EXPECT_TRUE(isWhite(image, 2, 15));
        // The label's ink: white on the coloured looks, black on the grey.
        bool white = false;
        bool black = false;
        // The window lies wholly inside the button, so the white margin cannot pass as white ink.
        // Nor can the grey fill: 255 - 200 = 55 is more than the tolerance of 40.
        for (int x = 15; x < 55; ++x) {
            for (int y = 8; y < 22; ++y) {
                white = white || isColour(image, x, y, 255, 255, 255, 40);
                black = black || isColour(image, x, y, 0, 0, 0, 60);
            }
        }
        const bool coloured = look.mode == 0 && (look.pressed || look.highlighted);
        EXPECT_EQ(white, coloured);
        EXPECT_EQ(black, !coloured);
    }
    saveScreenshot(strip, "figure_state_buttons");
}

TEST(StateButton, LabelRotationAndXml)
{
    orvo::P<CGraphicStateButton> button = make<CGraphicStateButton>();
    EXPECT_EQ(button->getLabel(), "StateButton");
    button->setRotation(90);
    // Setting a rotation has no effect on a button; it stays upright.
    EXPECT_EQ(button->getRotation(), 0);
    EXPECT_EQ(button->getHoverCursor(), 6);

    // Without a label the middle row is bare fill from side to side. Any text would leave ink
    // there.
    button->setLabel("");
    button->setCenter(35, 15);
    const wxImage image = paintOnWhite(70, 30, [&](CPaintContext& c) { button->paint(c); });
    for (int x = 8; x < 62; ++x) {
        EXPECT_TRUE(isColour(image, x, 15, 200, 200, 200)) << x;
    }

    wxXmlNode node(wxXML_ELEMENT_NODE, "state-button");
    // The node comes from a new button and then loses its label, so it stands for a file without
    // that attribute.
    make<CGraphicStateButton>()->writeXml(&node, CBase64Resources::create().get());
    node.DeleteAttribute("label");
    button->setButtonHint("kept");
    button->readXml(&node, CBase64Resources::create().get());
    // A missing label keeps the current one, which is empty here and the default text on the fresh
    // button below. The hint, in contrast, is overwritten.
    EXPECT_EQ(button->getLabel(), "");
    EXPECT_EQ(button->getButtonHint(), "");
    orvo::P<CGraphicStateButton> fresh = make<CGraphicStateButton>();
    fresh->readXml(&node, CBase64Resources::create().get());
    EXPECT_EQ(fresh->getLabel(), "StateButton");
}

// Runs each name through the whole chain: name to element, element to type, clone to type and type
// back to name. A new kind has to be known at all of these places.
TEST(ElementKinds, EveryFigureNameReads)
{
    const std::pair<const char*, std::int32_t> names[] = {
        {"paper", kTypePaper},   {"line", kTypeLine},           {"point", kTypePoint},
        {"circle", kTypeCircle}, {"rectangle", kTypeRectangle}, {"shape", kTypeShape},
        {"arrow", kTypeArrow},   {"dimension", kTypeDimension}, {"state-button", kTypeStateButton},
        {"mirror", kTypeMirror}, {"label", kTypeLabel},
    };
    for (const auto& [name, type] : names) {
        orvo::P<CGraphicElement> element = CSheetItemFormat::NewInstance(name);
        ASSERT_TRUE(element) << name;
        EXPECT_EQ(element->getType(), type) << name;
        // Catches a class that inherits clone() from its base and so produces the wrong kind.
        EXPECT_EQ(element->clone()->getType(), type) << name;
        EXPECT_EQ(GraphicTypeToXml(element->getType()), name);
    }
}

TEST(TextCircle, LaysTheTextOnTheCircleAtRotationMinusNinety)
{
    orvo::P<CGraphicElement> made = CSheetItemFormat::NewInstance("text-circle");
    auto* circle = dynamic_cast<CGraphicTextCircle*>(made.get());
    ASSERT_TRUE(circle);
    circle->setCenter(160, 110);
    circle->setSize(300, 200);
    circle->setRotation(30);
    // A box of 300 by 200 turned by 30 degrees would be about 360 wide. The text circle reports
    // its plain size instead, as turning only moves the start of the text.
    EXPECT_EQ(circle->getRotatedSize(), CDoubleSize(300, 200));
    // Back to 0 so that the start angle checked below is 0 - 90 = -90 degrees.
    circle->setRotation(0);

    // Without text: only the editing frame and the placeholder, and only
    // in the editing views.
    const wxImage output = paintOnWhite(320, 220, [&](CPaintContext& c) {
        c.unitMode = 2;
        circle->paint(c);
    });
    bool any = false;
    // Scans the entire picture, since neither frame nor placeholder may leave a trace in the
    // output. Both loops stop at the first pixel that is not white.
    for (int y = 0; y < 220 && !any; ++y) {
        for (int x = 0; x < 320 && !any; ++x) {
            any = !isWhite(output, x, y);
        }
    }
    EXPECT_FALSE(any);
    const wxImage editing = paintOnWhite(320, 220, [&](CPaintContext& c) {
        c.unitMode = 2;
        c.mode = 1;
        circle->paint(c);
    });
    // The frame is the square of side 200 around the centre.
    EXPECT_TRUE(isColour(editing, 60, 110, 191, 191, 191));
    // Column 30 is inside the element's box, which starts at 10, but outside the square, which
    // starts at 160 - 100 = 60. The frame thus follows the shorter side.
    EXPECT_TRUE(isWhite(editing, 30, 110));

    circle->setText("Around and around we go", false);
    const wxImage drawn = paintOnWhite(320, 220, [&](CPaintContext& c) {
        c.unitMode = 2;
        circle->paint(c);
    });
    saveScreenshot(drawn, "figure_text_circle");
    // Read after painting, so these values belong to the picture just drawn.
    EXPECT_NEAR(circle->getLastTextAngle(), degreesToRadians(-90), 1e-12);
    EXPECT_EQ(circle->getLastTextAdvance(), 100);
    // Ink near the top of the circle (angle -90 starts there), none at the centre.
    int ink = 0;
    // The circle's top is at y 110 - 100 = 10. Ink is counted instead of checking single pixels
    // because glyph shapes depend on the installed font.
    for (int y = 5; y < 40; ++y) {
        for (int x = 100; x < 220; ++x) {
            ink += isPainted(drawn, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20);
    EXPECT_TRUE(isWhite(drawn, 160, 110));

    orvo::P<CGraphicElement> read = roundTrip(*circle);
    auto* copy = dynamic_cast<CGraphicTextCircle*>(read.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getPlainText(), circle->getPlainText());
}

// The result tells whether the label was changed: true for the replaced placeholder, false for an
// empty label, which is left alone.
TEST(StateButton, TheTextReplacerChangesNonEmptyLabels)
{
    CGraphicElementTextReplacer replacer;
    replacer.addReplacement("%TITLE%", "Play");
    orvo::P<CGraphicStateButton> button = make<CGraphicStateButton>();
    button->setLabel("%TITLE% all");
    EXPECT_TRUE(replacer.replaceInRichText(*button));
    EXPECT_EQ(button->getLabel(), "Play all");
    button->setLabel("");
    EXPECT_FALSE(replacer.replaceInRichText(*button));
}

TEST(Shape, SkinManagerPreviewsAreRenderedOnceAndCached)
{
    const orvo::P<CSkinManager>& skins = CSkinManager::getInstance();
    // The manager hands out a plain pointer to the bitmap it keeps, so the caller must not delete
    // it.
    const wxBitmap* rounded = skins->getShapeBitmap(16, 16, CGraphicShape::kRoundedRectangle, nullptr);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->GetSize(), wxSize(16, 16));
    // The same pointer again means that the second call was served from the cache and drew nothing
    // new.
    EXPECT_EQ(skins->getShapeBitmap(16, 16, CGraphicShape::kRoundedRectangle, nullptr), rounded);
    orvo::P<CFreeForm> star = CFreeFormManager::getInstance()->get("freeform.star");
    const wxBitmap* starPicture = skins->getShapeBitmap(32, 32, CGraphicShape::kFreeForm, star.get());
    ASSERT_TRUE(starPicture);
    EXPECT_NE(starPicture, rounded);
    const wxImage image = starPicture->ConvertToImage();
    // GetAlpha may only be called on an image that has an alpha channel, hence the ASSERT before
    // the two checks.
    ASSERT_TRUE(image.HasAlpha());
    // The star's middle is drawn, its top corners stay transparent.
    EXPECT_EQ(image.GetAlpha(16, 16), 255);
    EXPECT_EQ(image.GetAlpha(1, 1), 0);
}
