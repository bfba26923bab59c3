/*
 * Checks graphic elements through their public methods: geometry and rotation, change
 * notifications, tags and groups, type lookup, extra data with its XML form, and the sorting of
 * elements into layers. Many tests build a bare CTestBox, set a few values and read back what the
 * element made of them. Where notification matters, a CCountingListener is attached first, its
 * count is compared after the setters have run, and it is removed again. Expected error texts are
 * compared through whatOf. The type test has to register the test factory before it can create a
 * test box by name.
 */
#include "TestKinds.h"

#include "graphics/GraphicDummy.h"
#include "graphics/GraphicLayers.h"
#include "graphics/WXError.h"
#include "graphics/XData.h"
#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

#include "wxutil/WxString.h"

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <functional>

#include <cmath>

using namespace graphics;
using testkinds::CCountingListener;
using testkinds::CTestBox;

namespace {

orvo::P<CGraphicDummy> newDummy()
{
    return orvo::P<CGraphicDummy>(new CGraphicDummy(), orvo::takeOver);
}

// Runs f and returns the text of the orvo exception it throws. A marker text stands for "nothing
// thrown", so a missing error shows up as a readable mismatch; exceptions of other types pass
// through and fail the test.
std::string whatOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orvo::CException& e) {
        return wxutil::toWxString(e.getText()).ToStdString();
    }
    return "<no error>";
}

} // namespace

TEST(ElementBase, RotationNormalisation)
{
    // The fraction is cut towards zero before negative angles are wrapped: -90.7 becomes -90 and
    // then 270, where rounding down would give 269. Positive full turns end at 360 (720 gives
    // 360), negative ones at 0. One element serves all cases, so a result must not depend on the
    // angle set before.
    auto e = CTestBox::create();
    struct Case {
        double in, out;
    } cases[] = {{360, 360}, {725, 5},   {-450, 270}, {89.99, 89}, {720, 360}, {-90.7, 270},
                 {-360, 0},  {45.9, 45}, {0, 0},      {-0.5, 0},   {NAN, 0}};
    for (const Case& c : cases) {
        e->setRotation(c.in);
        EXPECT_EQ(e->getRotation(), c.out) << c.in;
        // -0.0 compares equal to 0.0, so the check above would let a negative zero through, for
        // instance from -0.5.
        EXPECT_FALSE(std::signbit(e->getRotation())) << c.in;
    }
}

TEST(ElementBase, NewBaseDefaults)
{
    auto e = CTestBox::create();
    EXPECT_EQ(e->getFlags(), 0x01u);
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(e->getAttributeFlag(0));
    EXPECT_FALSE(e->getAttributeFlag(1));
    EXPECT_EQ(e->getRotation(), 0);
    EXPECT_EQ(e->getCenter(), CDoublePoint(0, 0));
    EXPECT_EQ(e->getSize(), CDoubleSize(0, 0));
    EXPECT_TRUE(e->getName().empty());
    EXPECT_TRUE(e->getTags().empty());
    // An index beyond the two flags tested above simply reads as false.
    EXPECT_FALSE(e->getAttributeFlag(7));
}

TEST(ElementBase, RotatedSizesAndTopLeft)
{
    auto e = CTestBox::create();
    e->setSize(100, 50);
    e->setCenter(200, 100);
    e->setRotation(90);
    EXPECT_NEAR(e->getRotatedSize().width, 50, 1e-9);
    EXPECT_NEAR(e->getRotatedSize().height, 100, 1e-9);
    e->setRotation(45);
    // The bounding box of a turned rectangle is w * cos + h * sin wide, here (100 + 50) *
    // sqrt(0.5), about 106.07.
    EXPECT_NEAR(e->getRotatedSize().width, 150 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(e->getRotatedSize().height, 150 * std::sqrt(0.5), 1e-9);
    for (double angle : {0.0, 33.0, 90.0, 271.0}) {
        e->setRotation(angle);
        // The top left belongs to the unrotated rectangle, whatever the angle: 200 - 100 / 2 = 150
        // and 100 - 50 / 2 = 75.
        EXPECT_EQ(e->getTopLeft(), CDoublePoint(150, 75)) << angle;
    }

    e->setRotation(90);
    // The inverse direction: the caller gives the bounding box and the element works out its own
    // size, so at 90 degrees 50 x 100 is stored as 100 x 50.
    e->setRotatedSize(50, 100);
    EXPECT_NEAR(e->getSize().width, 100, 1e-9);
    EXPECT_NEAR(e->getSize().height, 50, 1e-9);
    e->setRotation(0);
    // At angle 0 a size below 1 is taken as it is; at 45 degrees, below, both sides are kept at 1
    // or more.
    e->setRotatedSize(0.5, 0.5);
    EXPECT_EQ(e->getSize(), CDoubleSize(0.5, 0.5));
    e->setRotation(45);
    e->setRotatedSize(0.5, 0.5);
    EXPECT_GE(e->getSize().width, 1.0);
    EXPECT_GE(e->getSize().height, 1.0);
    e->setRotatedSize(300, 300);
    EXPECT_NEAR(e->getRotatedSize().width, 300, 1e-6);

    // A zero extent off-axis keeps the size instead of storing infinities.
    e->setSize(0, 0);
    e->setRotatedSize(10, 10);
    EXPECT_EQ(e->getSize(), CDoubleSize(0, 0));

    CPolygon poly = e->getRotatedPolygon();
    // The polygon has 9 points even for this element of zero size.
    EXPECT_EQ(poly.getCount(), 9);
}

TEST(ElementBase, TransformationNotifiesTwice)
{
    auto e = CTestBox::create();
    e->setSize(40, 20);
    e->setCenter(5, 5);
    auto listener = orvo::createObject<CCountingListener>();
    e->addListener(listener.get());
    e->applyTransformation(CTransformMatrix::translation(10, 20));
    EXPECT_EQ(e->getCenter(), CDoublePoint(15, 25));
    EXPECT_NEAR(e->getSize().width, 40, 1e-9);
    EXPECT_NEAR(e->getSize().height, 20, 1e-9);
    // One call to applyTransformation reaches the listener twice. Code that reacts to changes has
    // to cope with being called again for the same transformation.
    EXPECT_EQ(listener->count, 2);

    // A mirroring matrix still leaves positive extents.
    e->applyTransformation(CTransformMatrix::scaling(-1, 1));
    // Scaling by -1 works about the origin, so the centre moves from 15 to -15, while the width
    // stays 40 instead of turning into -40.
    EXPECT_NEAR(e->getSize().width, 40, 1e-9);
    EXPECT_NEAR(e->getCenter().x, -15, 1e-9);
    // The listener handle was declared after the element and is released first, so the listener is
    // detached while both still exist.
    e->removeListener(listener.get());
}

TEST(ElementBase, TagsAndListeners)
{
    auto e = CTestBox::create();
    e->addTag("b");
    e->addTag("a");
    e->addTag("B");
    // Tags are case-sensitive and listed by character code rather than in the order they were
    // added, which puts "B" before "a".
    EXPECT_EQ(e->getTagsText(), "B,a,b");
    e->removeTag("a");
    EXPECT_EQ(e->getTagsText(), "B,b");
    EXPECT_FALSE(e->hasTag("never"));
    EXPECT_TRUE(e->hasTag("b"));
    // A tag may hold no space and may not start with a digit. The rejected text must leave no tag
    // behind.
    EXPECT_THROW(e->addTag("two words"), wxutil::CWXError);
    EXPECT_THROW(e->addTag("1st"), wxutil::CWXError);
    EXPECT_FALSE(e->hasTag("two words"));

    auto listener = orvo::createObject<CCountingListener>();
    e->addListener(listener.get());
    // Adding the same listener twice registers it twice, so the single notification below counts
    // 2. One removeListener then clears both entries, and the count stays at 2.
    e->addListener(listener.get());
    e->notifyChanged();
    EXPECT_EQ(listener->count, 2);
    EXPECT_TRUE(e->hasListener(listener.get()));
    e->removeListener(listener.get());
    EXPECT_FALSE(e->hasListener(listener.get()));
    e->notifyChanged();
    EXPECT_EQ(listener->count, 2);
}

TEST(ElementBase, SilentSwitchesAndNotifyingSetters)
{
    auto e = CTestBox::create();
    auto listener = orvo::createObject<CCountingListener>();
    e->addListener(listener.get());
    // These setters change state without telling listeners. A caller that needs a redraw after one
    // of them has to call notifyChanged itself.
    e->setAttributeFlag(0, true);
    e->setName("n");
    e->setSelectable(true);
    e->setHighlighted(true);
    e->setPressed(true);
    e->orFlags(0x20);
    e->addTag("t");
    EXPECT_EQ(listener->count, 0);
    EXPECT_TRUE(e->getAttributeFlag(0));
    EXPECT_EQ(e->getFlags(), 0x01u | 0x10 | 0x04 | 0x100 | 0x20);
    EXPECT_TRUE(e->isDoubleClickEditable());
    e->setVisible(false);
    e->setCenter(1, 1);
    e->setSize(2, 2);
    e->setRotation(3);
    // A box of 2 x 2 with its top left at (0, 0) has its centre at (1, 1), where it already was.
    // The call still notifies, which makes five notifications for five setters.
    e->setTopLeft(CDoublePoint(0, 0));
    EXPECT_EQ(listener->count, 5);
    EXPECT_EQ(e->getCenter(), CDoublePoint(1, 1));
    e->removeListener(listener.get());
}

TEST(Dummy, MinimumSizeAndClone)
{
    auto d = newDummy();
    auto listener = orvo::createObject<CCountingListener>();
    d->addListener(listener.get());
    d->setMinimumSize(CDoubleSize(100, 50));
    d->setSize(20, 80);
    // The minimum works on each side separately: 20 is raised to 100, while 80 already exceeds 50
    // and stays.
    EXPECT_EQ(d->getSize(), CDoubleSize(100, 80));
    EXPECT_EQ(listener->count, 1);
    d->removeListener(listener.get());

    auto small = newDummy();
    small->setSize(10, 10);
    // Setting a minimum does not enlarge an element that is already smaller. It takes effect at
    // the next resize, through setRotatedSize or applyTransformation as well as setSize.
    small->setMinimumSize(CDoubleSize(200, 200));
    EXPECT_EQ(small->getSize(), CDoubleSize(10, 10));
    small->setRotation(45);
    small->setRotatedSize(5, 5);
    EXPECT_GE(small->getSize().width, 200);
    small->setRotation(0);
    small->applyTransformation(CTransformMatrix::scaling(0.1, 0.1));
    // Scaling a side of 200 by 0.1 would leave 20; the minimum brings it back to 200.
    EXPECT_EQ(small->getSize(), CDoubleSize(200, 200));

    d->setName("place");
    d->setCenter(3, 4);
    d->setRotation(30);
    d->addTag("x");
    orvo::P<CGraphicElement> copy = d->clone();
    auto* cd = orvo::dynamicCast<CGraphicDummy>(copy.get());
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->getName(), "place");
    EXPECT_EQ(cd->getCenter(), CDoublePoint(3, 4));
    EXPECT_EQ(cd->getSize(), CDoubleSize(100, 80));
    EXPECT_EQ(cd->getRotation(), 30);
    EXPECT_EQ(cd->getTagsText(), "x");
    // The minimum size is not carried over to a clone, unlike name, centre, size, rotation and
    // tags.
    EXPECT_EQ(cd->getMinimumSize(), CDoubleSize(0, 0));
    EXPECT_EQ(cd->getType(), 14);
    // A clone needs an id of its own, because the resource store writes an object whose id it has
    // already seen as a mere reference.
    EXPECT_NE(cd->getUniqueId(), d->getUniqueId());

    EXPECT_FALSE(d->isSelectable());
    d->setSelectable(true);
    EXPECT_TRUE(d->isSelectable());
    orvo::P<CIdGenerator> generator = orvo::createObject<CIdGenerator>();
    // createObject hands over its first reference, so the P holds the one and only count.
    EXPECT_EQ(generator->getReferenceCount(), 1);
}

TEST(ElementTypes, TableAndErrors)
{
    // Type names are matched without regard to case.
    EXPECT_EQ(GraphicTypeFromXml("Text"), 3);
    EXPECT_EQ(GraphicTypeFromXml("STATE-BUTTON"), 15);
    EXPECT_EQ(GraphicTypeToXml(4), "text-circle");
    EXPECT_EQ(whatOf([] { GraphicTypeToXml(19); }), "GraphicTypeToXml. Unknwown type");
    EXPECT_EQ(whatOf([] { GraphicTypeFromXml("blob"); }), "GraphicTypeFromXml. Unknwown type:blob");
    EXPECT_TRUE(isGraphicTypeXml("Mirror"));
    EXPECT_FALSE(isGraphicTypeXml("table-content"));

    EXPECT_EQ(getElementTypeDisplayName(9), "Unknown");
    EXPECT_EQ(getElementTypeDisplayName(2), "Image");
    EXPECT_EQ(getElementTypeDisplayName(4), "Circular Text");
    EXPECT_EQ(getElementTypeDisplayName(15), "Button");
    EXPECT_EQ(getElementTypeDisplayName(99), "Unknown");

    // These names are refused with a text that leaves out the name, whereas "skin-button" below is
    // reported with it.
    for (const char* name : {"base", "custom", "animation", "CUSTOM"}) {
        EXPECT_EQ(whatOf([name] { CSheetItemFormat::NewInstance(name); }),
                  "CSheetItemFormat.NewInstance unknwown type")
            << name;
    }
    EXPECT_EQ(whatOf([] { CSheetItemFormat::NewInstance("skin-button"); }),
              "CSheetItemFormat.NewInstance unknwown type: skin-button");
    EXPECT_EQ(CSheetItemFormat::NewInstance("Dummy")->getType(), 14);
    EXPECT_EQ(createElementOfType(14)->getType(), 14);

    // Has to run before the next line, which asks for the type this factory makes.
    testkinds::registerTestFactory();
    orvo::P<CGraphicElement> box = CSheetItemFormat::NewInstance("TEST-BOX");
    EXPECT_EQ(box->getTypeName(), "test-box");
    EXPECT_EQ(box->getDisplayName(), "Unknown");
    box->setName("named");
    // A name given to the element takes precedence over the display name of its type.
    EXPECT_EQ(box->getDisplayName(), "named");
    EXPECT_FALSE(getTextIdResolver());

    // Cloning through the base class must keep the concrete type as well as the message, or a
    // handler for CWXError would miss the copy.
    wxutil::CWXError error("text");
    orvo::P<orvo::CException> copy = error.clone();
    ASSERT_NE(orvo::dynamicCast<wxutil::CWXError>(copy.get()), nullptr);
    EXPECT_EQ(orvo::dynamicCast<wxutil::CWXError>(copy.get())->getMessage(), "text");
}

TEST(Element, HintGroupsAndPlaceholders)
{
    auto e = CTestBox::create();
    EXPECT_TRUE(e->getHint().empty());
    e->setHint("own");
    EXPECT_EQ(e->getHint(), "own");

    e->addToGroup(1);
    e->addToGroup(2);
    e->removeFromGroup(1);
    EXPECT_EQ(e->getGroups(), std::vector<std::int32_t>{2});
    EXPECT_TRUE(e->hasGroups());
    auto other = CTestBox::create();
    EXPECT_FALSE(e->isInSameGroup(other.get()));
    // One group in common is enough, in whatever position: {2} and {5, 2} share 2.
    other->setGroups({5, 2});
    EXPECT_TRUE(e->isInSameGroup(other.get()));

    wxString text = "a %NAME% and %NAME%";
    // Replaces every occurrence in place and returns whether there was one; without a match the
    // text stays as it was.
    EXPECT_TRUE(replacePlaceholder(text, "NAME", "x"));
    EXPECT_EQ(text, "a x and x");
    EXPECT_FALSE(replacePlaceholder(text, "OTHER", "y"));
    EXPECT_EQ(text, "a x and x");
    wxString numbered = "Page %N%";
    EXPECT_TRUE(formatIndex(numbered, "N", 7));
    EXPECT_EQ(numbered, "Page 7");
    EXPECT_EQ(formatPlaceholder("%A%-%A%", "A", "z"), "z-z");
    EXPECT_EQ(copyText("same"), "same");
}

TEST(Element, IntersectionsWithoutCircles)
{
    // Reports a type chosen by the test, so that the rules intersectsElement applies to pairs of
    // types can be tried without building the real elements.
    struct Kind : CTestBox {
        explicit Kind(std::int32_t t) : type(t) {}
        std::int32_t getType() const override { return type; }
        std::int32_t type;
    };
    auto make = [](std::int32_t type, double x, double y, double w) {
        orvo::P<Kind> k(new Kind(type), orvo::takeOver);
        k->setCenter(x, y);
        k->setSize(w, w);
        return k;
    };
    // r1 spans -5 to 5 on both axes and r2 spans 0 to 10, so they overlap; r3 starts at x = 95.
    auto r1 = make(9, 0, 0, 10), r2 = make(9, 5, 5, 10), r3 = make(9, 100, 0, 10);
    auto s1 = make(10, 0, 0, 10), s2 = make(10, 4, 4, 10);
    EXPECT_TRUE(r1->intersectsElement(r2.get()));
    EXPECT_FALSE(r1->intersectsElement(r3.get()));
    EXPECT_TRUE(s1->intersectsElement(s2.get()));
    // Types 9 and 10 at the very same place do not intersect, whichever of them is asked.
    EXPECT_FALSE(r1->intersectsElement(s1.get()));
    EXPECT_FALSE(s1->intersectsElement(r1.get()));
    auto img = make(2, 0, 0, 10);
    EXPECT_FALSE(img->intersectsElement(r1.get()));
    // Elements of type 8 that are 10 wide meet when their centres are less than 10 apart. At
    // exactly 10 they touch, which does not count.
    auto c1 = make(8, 0, 0, 10), c2 = make(8, 9.9, 0, 10), c3 = make(8, 10, 0, 10);
    EXPECT_TRUE(c1->intersectsElement(c2.get()));
    EXPECT_FALSE(c1->intersectsElement(c3.get()));
}

TEST(Element, ContainsPointRotated)
{
    auto e = CTestBox::create();
    e->setCenter(50, 50);
    e->setSize(100, 10);
    EXPECT_TRUE(e->containsPoint(95, 50));
    EXPECT_FALSE(e->containsPoint(50, 90));
    // The box spans x 0 to 100 and y 45 to 55. After the quarter turn these ranges swap, and so do
    // the two answers.
    e->setRotation(90);
    EXPECT_FALSE(e->containsPoint(95, 50));
    EXPECT_TRUE(e->containsPoint(50, 90));
}

TEST(ExtraData, ItemsAndEmptiness)
{
    orvo::P<CXDatas> x = CXDatas::create();
    x->setString("theme", "blue");
    // Setting an empty string removes the item, so neither isEmpty nor the written XML shows a
    // trace of "theme".
    x->setString("theme", "");
    EXPECT_TRUE(x->isEmpty());
    auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "xdata");
    x->writeXml(node.get(), nullptr);
    EXPECT_EQ(node->GetChildren(), nullptr);

    x->setString("text", "t");
    EXPECT_EQ(x->getInt("text"), 0);
    EXPECT_EQ(x->getInt("never"), 0);
    x->setInt("zero", 0);
    x->setItem("rect", CRectXData::create(CDoubleRect(0, 10, 20, 30)));
    EXPECT_FALSE(x->isEmpty());
    EXPECT_EQ(x->getInt("zero"), 0);
    // getInt gives 0 for a missing item and for one of another type too, so getItem is what tells
    // a stored zero from none.
    ASSERT_TRUE(x->getItem("zero"));
    EXPECT_FALSE(x->getItem("rect")); // a 0 value counts as empty
    // Item names become XML element names when written, which is why a space or a leading digit is
    // refused.
    EXPECT_THROW(x->setInt("two words", 1), wxutil::CWXError);
    EXPECT_THROW(x->setInt("9lives", 1), wxutil::CWXError);

    x->setInt("B", 2);
    x->setInt("a", 1);
    x->writeXml(node.get(), nullptr);
    std::vector<wxString> names;
    for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext()) {
        names.push_back(c->GetName());
    }
    // Items are written by character code of their names, not in the order they were set.
    EXPECT_EQ(names, (std::vector<wxString>{"B", "a", "text", "zero"}));
    EXPECT_EQ(findXmlChild(node.get(), "zero")->GetAttribute("value"), "0");
    EXPECT_EQ(findXmlChild(node.get(), "zero")->GetAttribute("type"), "int");
}

TEST(ExtraData, ReadingAndClone)
{
    wxString xml = "<xdata>"
                   "<r type=\"rect\"><value x=\"0\" y=\"10\" width=\"20\" height=\"30\"/></r>"
                   "<c type=\"colour\" value=\"1\"/>"
                   "<n value=\"5\"/>"
                   "<i type=\"int\" value=\"1\"/>"
                   "<i type=\"int\" value=\"2\"/>"
                   "<s type=\"string\"/>"
                   "</xdata>";
    wxStringInputStream in(xml);
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(in));
    orvo::P<CXDatas> x = CXDatas::create();
    // Reading adds to what is there: "kept" survives, and of the two "i" entries the later one
    // wins. Entries with an unknown type or no type are skipped.
    x->setInt("kept", 3);
    x->readXml(doc.GetRoot(), nullptr);
    EXPECT_EQ(x->getInt("i"), 2);
    EXPECT_EQ(x->getInt("kept"), 3);
    EXPECT_FALSE(x->getItem("c"));
    EXPECT_FALSE(x->getItem("n"));
    auto* rect = orvo::dynamicCast<CRectXData>(x->getItem("r").get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->getValue(), CDoubleRect(0, 10, 20, 30));
    ASSERT_TRUE(x->getItem("s")); // stored as read, without the empty test

    orvo::P<CXDatas> copy = x->clone();
    // Unlike reading, cloning applies the empty test, so the rectangle with x = 0 and the string
    // without a value are both lost in the copy.
    EXPECT_FALSE(copy->getItem("r"));
    EXPECT_FALSE(copy->getItem("s"));
    EXPECT_EQ(copy->getInt("i"), 2);
    EXPECT_FALSE(CXData::create("String"));
}

TEST(Layers, GroupingByKind)
{
    CGraphicLayers layers;
    EXPECT_FALSE(layers.getLastLayer());
    // Neighbouring elements of kind 0 share a layer, while each element of kind 1 gets its own.
    // The last 0 does not rejoin the first layer, as that would move it beneath the layers of kind
    // 1 added in between.
    for (int kind : {0, 0, 1, 1, 0}) {
        layers.getOrAddLayer(kind)->addElement(CTestBox::create());
    }
    ASSERT_EQ(layers.getLayers().size(), 4u);
    const int kinds[] = {0, 1, 1, 0};
    const size_t counts[] = {2, 1, 1, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layers.getLayers()[i]->getKind(), kinds[i]);
        EXPECT_EQ(layers.getLayers()[i]->getElements().size(), counts[i]);
    }
    orvo::P<CGraphicLayer> empty = layers.addNewLayer(1);
    // A layer of kind 1 that is still empty is used before another one is added.
    EXPECT_EQ(layers.getOrAddLayer(1), empty);
    EXPECT_EQ(layers.getLastLayer(), empty);
}

TEST(CheckedCast, RaisesCastError)
{
    orvo::P<CGraphicElement> box = CTestBox::create();
    EXPECT_EQ(orvo::checkedCast<CTestBox>(box.get()), box.get());
    // Null passes through as null; a cast to the wrong type throws instead.
    EXPECT_EQ(orvo::checkedCast<CTestBox>(static_cast<orvo::IBase*>(nullptr)), nullptr);
    EXPECT_THROW(orvo::checkedCast<CGraphicDummy>(box.get()), orvo::CCastError);
}
