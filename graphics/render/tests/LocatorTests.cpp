// Nearest neighbours in the four directions on small containers.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDummy.h"
#include "graphics/GraphicElementRelativeLocator.h"

#include <gtest/gtest.h>

using graphics::CGraphicElement;
using graphics::CGraphicElementRelativeLocator;

namespace {

// Each test gets its own fixture object and so a fresh document. Elements are added first and the
// locator is made afterwards, because it knows only what the document held at that moment.
class Locator : public ::testing::Test {
protected:
    // All elements are 2 x 2, so only their centres tell them apart. The pointer returned owns
    // nothing: it relies on the document keeping the element alive.
    CGraphicElement* add(double x, double y)
    {
        orvo::P<CGraphicElement> element = graphics::CGraphicDummy::create();
        element->setSize(2, 2);
        element->setCenter(x, y);
        document->addElement(element);
        return element.get();
    }
    orvo::P<CGraphicElementRelativeLocator> locate()
    {
        return orvo::createObject<CGraphicElementRelativeLocator>(document.get());
    }
    static void expectNone(const CGraphicElementRelativeLocator& locator, const CGraphicElement* e)
    {
        EXPECT_EQ(locator.getLeftNeighbour(e), nullptr);
        EXPECT_EQ(locator.getRightNeighbour(e), nullptr);
        EXPECT_EQ(locator.getUpperNeighbour(e), nullptr);
        EXPECT_EQ(locator.getLowerNeighbour(e), nullptr);
    }

    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
};

TEST_F(Locator, OneElementHasNoNeighbours)
{
    CGraphicElement* a = add(0, 0);
    // The temporary pointer from locate() lives until the end of the full expression, so the
    // reference stays valid during the call.
    expectNone(*locate(), a);
}

TEST_F(Locator, RowOfThree)
{
    CGraphicElement* a = add(0, 0);
    CGraphicElement* b = add(10, 0);
    // One unit off the row: seen from b the offset is (10, 1), about 6 degrees from horizontal,
    // still a right neighbour and not a lower one.
    CGraphicElement* c = add(20, 1);
    auto locator = locate();
    EXPECT_EQ(locator->getRightNeighbour(a).get(), b);
    EXPECT_EQ(locator->getLeftNeighbour(b).get(), a);
    EXPECT_EQ(locator->getRightNeighbour(b).get(), c);
    EXPECT_EQ(locator->getLeftNeighbour(c).get(), b);
    EXPECT_EQ(locator->getLeftNeighbour(a), nullptr);
    EXPECT_EQ(locator->getRightNeighbour(c), nullptr);
    for (CGraphicElement* e : {a, b, c}) {
        EXPECT_EQ(locator->getUpperNeighbour(e), nullptr);
        EXPECT_EQ(locator->getLowerNeighbour(e), nullptr);
    }
}

TEST_F(Locator, ColumnAndConeEdges)
{
    CGraphicElement* a = add(0, 0);
    // y grows downwards, so the element at y = 10 is the lower one.
    CGraphicElement* below = add(1, 10);
    CGraphicElement* diagonal = add(-10, -10); // exactly 45 degrees from a
    auto locator = locate();
    EXPECT_EQ(locator->getLowerNeighbour(a).get(), below);
    EXPECT_EQ(locator->getUpperNeighbour(below).get(), a);
    // The offset from a to diagonal is (-10, -10), which belongs to neither the left nor the upper
    // cone.
    EXPECT_EQ(locator->getLeftNeighbour(a), nullptr);
    EXPECT_EQ(locator->getUpperNeighbour(a), nullptr);
    EXPECT_EQ(locator->getRightNeighbour(diagonal), nullptr);
    // From the diagonal one, below lies within the lower cone (29 degrees).
    EXPECT_EQ(locator->getLowerNeighbour(diagonal).get(), below);
}

TEST_F(Locator, DiagonalAtFortyFiveDegreesIsNoNeighbour)
{
    CGraphicElement* a = add(0, 0);
    add(10, 10);
    expectNone(*locate(), a);
}

TEST_F(Locator, EqualDistanceGoesToTheEarlierElement)
{
    CGraphicElement* a = add(0, 0);
    // Both candidates are sqrt(104), about 10.2, away and equally far off the axis, so only the
    // order of adding decides.
    CGraphicElement* b = add(10, 2);
    add(10, -2);
    EXPECT_EQ(locate()->getRightNeighbour(a).get(), b);
}

TEST_F(Locator, SameCentreIsNeverANeighbour)
{
    CGraphicElement* a = add(5, 5);
    CGraphicElement* b = add(5, 5);
    auto locator = locate();
    // An offset of zero has no direction; both elements are asked, so that neither order of adding
    // yields a neighbour.
    expectNone(*locator, a);
    expectNone(*locator, b);
}

TEST_F(Locator, ElementsAddedLaterAreUnknown)
{
    CGraphicElement* a = add(0, 0);
    auto locator = locate();
    CGraphicElement* late = add(10, 0);
    expectNone(*locator, late);
    EXPECT_EQ(locator->getRightNeighbour(a), nullptr);
    // This search takes a direction vector and does see the late element, unlike the neighbour
    // queries on the same locator.
    EXPECT_EQ(locator->findNearestInDirection(a, {1, 0}).get(), late);
}

} // namespace
