/*
 * Tests the graphic document as a container of elements and as something written to XML and read
 * back. The Container tests work on objects in memory: cached boxes, listeners, order, hit tests
 * and cloning. The DocumentXml tests write into a bare node, turn it into text and read that text
 * into a new document with a fresh store, so whatever survives has passed through the XML. They
 * also pin down the exact markup, the defaults for absent nodes and the error texts.
 */
#include "TestKinds.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicDummy.h"
#include "graphics/WXError.h"
#include "orvo/Exceptions.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>

using namespace graphics;
using testkinds::CTestBox;

namespace {

// The position is the centre, not a corner: box(10, 10, 20, 20) covers 0 to 20 in both directions.
// The expected rectangles below follow from this.
orvo::P<CTestBox> box(double x, double y, double w, double h)
{
    auto b = CTestBox::create();
    b->setCenter(x, y);
    b->setSize(w, h);
    return b;
}

void expectRect(const CDoubleRect& r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

// Gives null for text that is not well-formed XML. The returned document owns its nodes, so it has
// to live as long as a root taken from it.
std::unique_ptr<wxXmlDocument> parse(const wxString& xml)
{
    auto doc = std::make_unique<wxXmlDocument>();
    wxStringInputStream in(xml);
    if (!doc->Load(in)) {
        return nullptr;
    }
    return doc;
}

wxString serialize(wxXmlNode* root)
{
    wxXmlDocument doc;
    // wxXmlDocument deletes its root, while the callers pass nodes that live on the stack, so it
    // gets a deep copy.
    doc.SetRoot(new wxXmlNode(*root));
    wxStringOutputStream out;
    doc.Save(out, wxXML_NO_INDENTATION);
    return out.GetString();
}

// Reads a document node given as text through a fresh base64 store.
orvo::P<CGraphicDocument> readText(const wxString& xml)
{
    auto doc = parse(xml);
    EXPECT_TRUE(doc);
    orvo::P<CGraphicDocument> d = CGraphicDocument::create();
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    // Document and store are local to this call; the checks after it therefore also show that the
    // result does not need them any more.
    d->readXml(doc->GetRoot(), store.get());
    return d;
}

// Turns the outcome into a string, so that success and failure can be compared in one line. Only
// orvo::CException is caught; any other exception fails the calling test.
std::string errorOf(const wxString& xml)
{
    try {
        readText(xml);
    } catch (const orvo::CException& e) {
        return wxutil::toWxString(e.getText()).ToStdString();
    }
    return "<no error>";
}

// The factory is registered before each test of this fixture. The Container tests build their
// elements directly and read no XML, so they do without it.
class DocumentXml : public ::testing::Test {
protected:
    void SetUp() override { testkinds::registerTestFactory(); }
};

} // namespace

// Follows the cached bounding box through adding, moving and removing, together with the content
// box, the update depth and the listeners.
TEST(Container, BoxProtocol)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    expectRect(c->getBoundingBox(), 0, 0, 0, 0);
    expectRect(c->getContentBox(), 0, 0, 0, 0);

    auto a = box(10, 10, 20, 20);
    auto b = box(100, 50, 10, 10);
    c->addElement(a);
    c->addElement(b);
    // The first box covers 0 to 20 both ways, the second 95 to 105 by 45 to 55, so the union is
    // 105 wide and 55 high.
    expectRect(c->getBoundingBox(), 0, 0, 105, 55);
    b->setCenter(200, 50); // the element reports to the container
    expectRect(c->getBoundingBox(), 0, 0, 205, 55);

    c->setContentBox(CDoubleRect(1, 2, 3, 4));
    c->removeElement(a.get());
    expectRect(c->getContentBox(), 1, 2, 3, 4);
    expectRect(c->getBoundingBox(), 0, 0, 205, 55); // removal alone leaves the cache
    // Adding and removing an element inside an update leaves the list as it was but makes the box
    // stale, so the next query measures the one remaining element: 200 - 5 = 195 and 50 - 5 = 45.
    c->beginUpdate();
    c->addElement(a);
    c->removeElement(a.get());
    EXPECT_EQ(c->endUpdate(), 0);
    expectRect(c->getBoundingBox(), 195, 45, 10, 10);

    // An endUpdate without a matching beginUpdate must not push the depth below zero.
    EXPECT_EQ(c->endUpdate(), 0);
    EXPECT_EQ(c->getUpdateDepth(), 0);
    // Clearing drops the content box and also takes the container off its elements' listener
    // lists.
    c->clear();
    EXPECT_FALSE(c->hasContentBox());
    EXPECT_FALSE(b->hasListener(c.get()));
}

TEST(Container, InvisibleCountsAndPaintSkips)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    auto hidden = box(5, 5, 10, 10);
    hidden->setVisible(false);
    c->addElement(hidden);
    // Visibility affects painting, not measuring: the hidden element still gives the document its
    // 10 x 10 box.
    expectRect(c->getBoundingBox(), 0, 0, 10, 10);
    CPaintContext context(nullptr, c.get());
    c->paint(context);
    EXPECT_EQ(hidden->paintCount, 0);
    EXPECT_EQ(context.zoom, 1.0);
    // A fresh context starts with a zero in the matrix, not with the identity, while its zoom is
    // already 1.
    EXPECT_EQ(context.matrix.at(0, 0), 0);
    EXPECT_FALSE(context.direct);
    EXPECT_EQ(context.offscreen, 0);
    context.mode = 6;
    context.direct = true;
    context.offscreen = 1;
    // A derived context takes its container from the arguments, here null, but inherits mode,
    // direct and offscreen from the context it came from.
    CPaintContext derived = context.derive(nullptr, nullptr);
    EXPECT_EQ(derived.container, nullptr);
    EXPECT_EQ(derived.mode, 6);
    EXPECT_TRUE(derived.direct);
    EXPECT_EQ(derived.offscreen, 1);
}

TEST(Container, TwiceAddedElementAndRemoval)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    auto e = box(0, 0, 2, 2);
    auto other = box(50, 50, 2, 2);
    c->addElement(e);
    c->addElement(other);
    c->addElement(e);
    // The list is e, other, e. Finding e at index 0 afterwards shows that the last occurrence
    // went; removing the first would have left other in front.
    EXPECT_TRUE(c->removeElement(e.get()));
    ASSERT_EQ(c->getElementCount(), 2);
    EXPECT_EQ(c->getElement(0), e);
    EXPECT_EQ(c->indexOf(e.get()), 0);
    EXPECT_FALSE(e->hasListener(c.get())); // every registration left
    // Removing an element that was never added reports false and changes nothing.
    EXPECT_FALSE(c->removeElement(box(0, 0, 1, 1).get()));

    other->addTag("gone");
    e->addTag("gone");
    EXPECT_TRUE(c->hasElementWithTag("gone"));
    // The search follows the order of the list, not of tagging: other got the tag first, but e
    // stands at index 0.
    EXPECT_EQ(c->findElementWithTag("gone"), e);
    EXPECT_TRUE(c->removeElementsWithTag("gone"));
    EXPECT_TRUE(c->isEmpty());
}

TEST(Container, ReplaceMoveAndBulk)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    auto a = box(0, 0, 1, 1), b = box(1, 1, 1, 1), d = box(2, 2, 1, 1);
    c->addElement(a);
    c->addElement(b);
    // The new element takes the old one's place and its listener registration, so the list is d,
    // b. Moving d to index 1 then gives b, d.
    c->replaceElement(a.get(), d);
    EXPECT_EQ(c->getElement(0), d);
    EXPECT_FALSE(a->hasListener(c.get()));
    EXPECT_TRUE(d->hasListener(c.get()));
    c->moveElementTo(d.get(), 1);
    EXPECT_EQ(c->getElement(1), d);
    EXPECT_EQ(c->getElement(0), b);

    c->setAllVisible(false);
    EXPECT_FALSE(b->isVisible());
    c->addTagToAll("all");
    EXPECT_TRUE(d->hasTag("all"));

    orvo::P<CGraphicDocument> shared = CGraphicDocument::create();
    // The elements themselves are shared, not cloned, so the second document holds the very same d
    // and registers with it as well.
    shared->addElementsFrom(*c);
    EXPECT_EQ(shared->getElement(1), d);
    EXPECT_TRUE(d->hasListener(shared.get()));
}

TEST(Container, FitIntoStretchesAboutCentres)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    auto e = box(50, 25, 100, 50);
    c->addElement(e);
    c->setContentBox(CDoubleRect(0, 0, 100, 50));
    // Each axis has its own factor, so proportions are not kept: 200 / 100 = 2 across and 200 / 50
    // = 4 down. The centre goes from (50, 25) to (100, 100), and the size from 100 x 50 to 200 x
    // 200.
    c->fitInto(CDoubleRect(0, 0, 200, 200));
    EXPECT_NEAR(e->getCenter().x, 100, 1e-9);
    EXPECT_NEAR(e->getCenter().y, 100, 1e-9);
    EXPECT_NEAR(e->getSize().width, 200, 1e-9);
    EXPECT_NEAR(e->getSize().height, 200, 1e-9);

    // A zero content box leaves everything as it was.
    c->setContentBox(CDoubleRect(0, 0, 0, 50));
    // A zero width alone is enough to stop the fitting, even with a height of 50, since there
    // would be no factor for that axis.
    c->fitInto(CDoubleRect(0, 0, 200, 200));
    EXPECT_NEAR(e->getSize().width, 200, 1e-9);
}

TEST(Container, HitTestWithoutTransparency)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    auto low = box(10, 10, 20, 20);
    auto high = box(15, 15, 20, 20);
    c->addElement(low);
    c->addElement(high);
    CPaintContext context(nullptr, c.get());
    // The low box covers 0 to 20 and the high one 5 to 25, so (15, 15) lies in both. With no flag
    // set nothing is hit; with 0x01 the element added later wins, as it lies on top.
    EXPECT_FALSE(c->hitTest(15, 15, context, 0));
    EXPECT_EQ(c->hitTest(15, 15, context, 0x01), high);
    EXPECT_EQ(c->hitTest(2, 2, context, 0x01), low);
    // Outside every box there is no hit, whatever flags are set.
    EXPECT_FALSE(c->hitTest(100, 100, context, 0xffff));
}

TEST(Container, CloneIsDeep)
{
    orvo::P<CGraphicDocument> c = CGraphicDocument::create();
    auto a = box(1, 2, 3, 4);
    a->setName("a");
    c->addElement(a);
    c->setContentBox(CDoubleRect(0, 0, 10, 10));
    c->getXDatas()->setInt("n", 4);
    // The static type is the base container, but the copy must keep the concrete document type,
    // which the cast below confirms.
    orvo::P<CGraphicContainer> copy = c->clone();
    ASSERT_NE(orvo::dynamicCast<CGraphicDocument>(copy.get()), nullptr);
    ASSERT_EQ(copy->getElementCount(), 1);
    // The copy has its own elements with equal values. Each listens to its own container, so a
    // change in the copy cannot reach the original.
    EXPECT_NE(copy->getElement(0), a);
    EXPECT_EQ(copy->getElement(0)->getName(), "a");
    EXPECT_TRUE(copy->getElement(0)->hasListener(copy.get()));
    EXPECT_FALSE(a->hasListener(copy.get()));
    EXPECT_NE(copy->getXDatas(), c->getXDatas());
    EXPECT_EQ(copy->getXDatas()->getInt("n"), 4);
    EXPECT_TRUE(copy->hasContentBox());

    // Copying adds to what is there and does not replace it. With itself as the source the list
    // grows while being read, and this must still end after one round: 1 becomes 2.
    c->copyFrom(*c); // into itself: doubles the elements
    EXPECT_EQ(c->getElementCount(), 2);
}

TEST_F(DocumentXml, EmptyDocument)
{
    orvo::P<CGraphicDocument> d = CGraphicDocument::create();
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    d->writeXml(&root, store.get());
    wxString text = serialize(&root);
    // Cuts off the XML declaration before "<doc" and the line end after it. An empty document
    // still writes its bounding box, but no content box.
    EXPECT_EQ(text.Mid(text.Find("<doc")).Trim().ToStdString(),
              "<doc version=\"1\"><bounding-box x=\"0\" y=\"0\" width=\"0\" height=\"0\"/></doc>");
    orvo::P<CGraphicDocument> back = readText(serialize(&root));
    EXPECT_TRUE(back->isEmpty());
    EXPECT_FALSE(back->hasContentBox());
}

TEST_F(DocumentXml, ContentBoxAndXdata)
{
    orvo::P<CGraphicDocument> d = CGraphicDocument::create();
    d->setContentBox(CDoubleRect(10, 20, 300, 200));
    d->getXDatas()->setString("theme", "blue");
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    d->writeXml(&root, store.get());
    ASSERT_NE(findXmlChild(&root, "content-box"), nullptr);
    ASSERT_NE(findXmlChild(&root, "xdata"), nullptr);

    orvo::P<CGraphicDocument> back = readText(serialize(&root));
    EXPECT_TRUE(back->hasContentBox());
    expectRect(back->getContentBox(), 10, 20, 300, 200);
    auto* theme = orvo::dynamicCast<CStringXData>(back->getXDatas()->getItem("theme").get());
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->getValue(), "blue");

    // Without the child: the flag clears, the rectangle and the xdata stay.
    back->readXml(parse("<doc version=\"1\"/>")->GetRoot(), CBase64Resources::create().get());
    EXPECT_FALSE(back->hasContentBox());
    EXPECT_TRUE(back->getXDatas()->getItem("theme"));
    // The node name is matched without regard to case, and attributes that are missing keep their
    // former values: x turns from 10 to 5, while 20, 300 and 200 stay.
    back->readXml(parse("<doc><Content-Box x=\"5\"/></doc>")->GetRoot(), CBase64Resources::create().get());
    expectRect(back->getContentBox(), 5, 20, 300, 200);
}

TEST_F(DocumentXml, SharedElementReadsBackAsOneObject)
{
    orvo::P<CGraphicDocument> d = CGraphicDocument::create();
    auto e = box(5, 5, 10, 10);
    e->setName("shared");
    d->addElement(e);
    d->addElement(e);
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    // Both references must go through one store within a single write, because the store is what
    // recognises the second one as already written.
    d->writeXml(&root, CBase64Resources::create().get());
    std::vector<wxXmlNode*> nodes;
    // Other children such as the bounding box sit beside the elements, so the nodes are picked out
    // by name.
    for (wxXmlNode* c = root.GetChildren(); c; c = c->GetNext()) {
        if (c->GetName() == "rectangle") {
            nodes.push_back(c);
        }
    }
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->GetAttribute("unique"), nodes[1]->GetAttribute("unique"));
    EXPECT_EQ(nodes[0]->GetAttribute("type"), "test-box");
    EXPECT_TRUE(nodes[0]->HasAttribute("name"));
    // The second node is a mere reference: it has the unique number but neither attributes such as
    // the name nor any children.
    EXPECT_FALSE(nodes[1]->HasAttribute("name"));
    EXPECT_EQ(nodes[1]->GetChildren(), nullptr);

    orvo::P<CGraphicDocument> back = readText(serialize(&root));
    ASSERT_EQ(back->getElementCount(), 2);
    // Compares identity, not content: the number must lead back to a single object held twice.
    EXPECT_EQ(back->getElement(0), back->getElement(1));
    EXPECT_EQ(back->getElement(0)->getName(), "shared");
}

TEST_F(DocumentXml, CommonElementAttributes)
{
    auto e = CTestBox::create();
    e->setName("");
    e->setCenter(1.5, -2);
    e->setSize(10, 20);
    e->setRotation(30);
    // Tags and groups are added out of order on purpose; the markup must list them sorted, groups
    // by value: 3, 1, -4 comes out as -4, 1, 3.
    e->addTag("b");
    e->addTag("a");
    e->addToGroup(3);
    e->addToGroup(1);
    e->addToGroup(-4);
    e->setContentIndex(2);
    e->setContentId("cid");
    // Flag 1 shows up as mirror-y. Flags that are off, such as mirror-x, are left out altogether.
    e->setAttributeFlag(1, true);
    wxXmlNode node(wxXML_ELEMENT_NODE, "rectangle");
    e->writeXml(&node, nullptr);
    wxString text = serialize(&node);
    // An empty name that was set is still written as an attribute.
    EXPECT_NE(text.Find("name=\"\""), wxNOT_FOUND);
    EXPECT_NE(text.Find("<tags><a/><b/></tags>"), wxNOT_FOUND);
    EXPECT_NE(text.Find("<groups><group nr=\"-4\"/><group nr=\"1\"/><group nr=\"3\"/></groups>"),
              wxNOT_FOUND);
    EXPECT_NE(text.Find("mirror-y=\"true\""), wxNOT_FOUND);
    EXPECT_EQ(text.Find("mirror-x"), wxNOT_FOUND);
    EXPECT_EQ(text.Find("modified"), wxNOT_FOUND);
    EXPECT_NE(text.Find("rotation=\"30\""), wxNOT_FOUND);

    auto plain = CTestBox::create();
    wxXmlNode plainNode(wxXML_ELEMENT_NODE, "rectangle");
    plain->writeXml(&plainNode, nullptr);
    // Empty collections produce no node at all.
    EXPECT_EQ(findXmlChild(&plainNode, "tags"), nullptr);
    EXPECT_EQ(findXmlChild(&plainNode, "groups"), nullptr);

    auto read = CTestBox::create();
    // These earlier values must be gone after reading, which replaces tags and groups and does not
    // merge them.
    read->addTag("old");
    read->addToGroup(9);
    read->readXml(
        parse("<r rotation=\"45.5\"><GROUPS><group nr=\"0\"/><group nr=\"-2\"/><x nr=\"4\"/></GROUPS>"
              "<tags><t1/></tags></r>")
            ->GetRoot(),
        CBase64Resources::create().get());
    EXPECT_EQ(read->getRotation(), 45.5);
    // Of the numbers 0, -2 and 4 just the 4 is kept, although it sits in a node called x: the
    // child's name is not looked at, and zero and negative numbers are passed over.
    EXPECT_EQ(read->getGroups(), std::vector<std::int32_t>{4});
    EXPECT_EQ(read->getTagsText(), "t1");
    EXPECT_TRUE(read->isVisible());
    EXPECT_TRUE(read->isColoured());

    auto bare = CTestBox::create();
    bare->addTag("gone");
    bare->readXml(parse("<r/>")->GetRoot(), CBase64Resources::create().get());
    // A missing tags node empties the tags too, in contrast to the xdata of a document, which stay
    // when their node is absent.
    EXPECT_TRUE(bare->getTags().empty());
    EXPECT_EQ(bare->getSize(), CDoubleSize(0, 0));
}

TEST_F(DocumentXml, NamesTypesAndPrecedence)
{
    // Node names ignore case; "type" beats the node name, "type-name" beats "type".
    orvo::P<CGraphicDocument> d =
        readText("<doc><DUMMY/><image type=\"dummy\"/>"
                 "<text type=\"image\" type-name=\"test-box\"/><bounding-box/><other/></doc>");
    // Five child nodes give three elements; the bounding box and the unknown "other" are passed
    // over without an error.
    ASSERT_EQ(d->getElementCount(), 3);
    EXPECT_EQ(d->getElement(0)->getType(), 14);
    EXPECT_EQ(d->getElement(1)->getType(), 14);
    EXPECT_EQ(d->getElement(2)->getTypeName(), "test-box");

    // Kinds that have not landed, and names no factory knows.
    EXPECT_EQ(errorOf("<doc><custom/></doc>"), "CSheetItemFormat.NewInstance unknwown type");
    EXPECT_EQ(readText("<doc><text/><table-content/></doc>")->getElement(1)->getType(), kTypeTable);
    // The type attribute decides over the node name here too, and the message then ends with that
    // type. Without the attribute, as in the cases around it, nothing is appended. The texts are
    // compared letter for letter.
    EXPECT_EQ(errorOf("<doc><state-button type=\"skin-button\"/></doc>"),
              "CSheetItemFormat.NewInstance unknwown type: skin-button");
    EXPECT_EQ(errorOf("<doc><animation/></doc>"), "CSheetItemFormat.NewInstance unknwown type");
    EXPECT_EQ(errorOf("<doc><Table-Content/><dummy/></doc>"), "<no error>");
    // The whole attribute has to be a number; leading digits are not enough.
    EXPECT_EQ(errorOf("<doc><dummy unique=\"1x\"/></doc>"), "Error parsing integer.");
    // A unique number that was read as one type cannot be used again for another.
    EXPECT_EQ(errorOf("<doc><dummy unique=\"7\"/><rectangle type=\"test-box\" unique=\"7\"/></doc>"),
              "Error get reuseable resource. Type different");

    // Elements read before an error stay.
    orvo::P<CGraphicDocument> partial = CGraphicDocument::create();
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    EXPECT_THROW(partial->readXml(parse("<doc><dummy/><base/></doc>")->GetRoot(), store.get()),
                 wxutil::CWXError);
    EXPECT_EQ(partial->getElementCount(), 1);
    // The update begun for reading must be closed even when an exception cuts it short, otherwise
    // the document would stay in update mode.
    EXPECT_EQ(partial->getUpdateDepth(), 0);
}

TEST_F(DocumentXml, RoundTripKeepsElementsAndXdata)
{
    orvo::P<CGraphicDocument> d = CGraphicDocument::create();
    auto a = box(10, 20, 30, 40);
    a->setName("first");
    a->addTag("title");
    a->addToGroup(2);
    a->setRotation(15);
    a->payload = "payload bytes";
    d->addElement(a);
    auto dummy = CGraphicDummy::create();
    dummy->setCenter(-5, 0);
    dummy->setSize(1, 1);
    d->addElement(dummy);
    d->getXDatas()->setInt("movie", 3);
    wxXmlNode root(wxXML_ELEMENT_NODE, "doc");
    d->writeXml(&root, CBase64Resources::create().get());

    // Writing used another store than the one readText creates, so the payload and the names can
    // only have come through the text.
    orvo::P<CGraphicDocument> back = readText(serialize(&root));
    ASSERT_EQ(back->getElementCount(), 2);
    auto* b = orvo::dynamicCast<CTestBox>(back->getElement(0).get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getName(), "first");
    EXPECT_EQ(b->getRotation(), 15);
    EXPECT_EQ(b->payload, "payload bytes");
    EXPECT_TRUE(b->hasTag("title"));
    EXPECT_TRUE(b->isInGroup(2));
    EXPECT_EQ(back->getElement(1)->getType(), 14);
    EXPECT_EQ(back->getXDatas()->getInt("movie"), 3);
    // The box is compared with the original's own, so the test holds however rotation enters into
    // it.
    expectRect(back->getBoundingBox(), d->getBoundingBox().x, d->getBoundingBox().y,
               d->getBoundingBox().width, d->getBoundingBox().height);
}
