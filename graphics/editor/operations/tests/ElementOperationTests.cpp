// The element operations on a real document: every one executed, undone and
// redone with the same element objects in the right drawing order, then the
// edge cases of each.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/OperationNames.h"
#include "orvo/Exceptions.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace graphics;
using namespace graphics::components;
using graphics::animation::CAnimation;
using graphics::animation::CGraphicAnimationImage;

namespace {

using Elements = std::vector<orvo::P<CGraphicElement>>;
using Order = std::vector<CGraphicElement*>;

// The red value varies the content, but state prints only a bitmap's width, so bitmaps that a test
// must tell apart there need different widths.
wxBitmap solidBitmap(int width, int height, unsigned char red)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 20, 30);
    return wxBitmap(image, 32);
}

orvo::P<CGraphicElement> rectangle(double x, double y)
{
    return CGraphicRectangle::create(CDoubleRect(x, y, 20, 10), *wxBLACK_PEN, *wxRED_BRUSH);
}

orvo::P<CGraphicElement> image(int side)
{
    orvo::P<CGraphicElement> element = CGraphicImage::create();
    orvo::checkedCast<CGraphicImage>(element.get())->setBitmap(solidBitmap(side, side, 200));
    element->setCenter(50, 50);
    element->setSize(side, side);
    return element;
}

orvo::P<CGraphicElement> text(const char* content)
{
    orvo::P<CGraphicElement> element = CGraphicText::create();
    orvo::checkedCast<CGraphicText>(element.get())->setText(content, false);
    return element;
}

// Collects raw addresses from the first drawn to the last, so comparing two orders tells whether
// the very same objects are in place, not just equal ones. The pointers own nothing and are usable
// while the document or the page holds the elements.
Order order(const CGraphicContainer& document)
{
    Order elements;
    for (std::int32_t i = 0; i < document.getElementCount(); ++i) {
        elements.push_back(document.getElement(i).get());
    }
    return elements;
}

// Everything the operations change, element by element, as text.
std::string state(const CGraphicContainer& document)
{
    // A property that is not printed here can be lost by an undo without the snapshot comparisons
    // noticing; a new operation that changes something else needs it added.
    std::ostringstream out;
    for (std::int32_t i = 0; i < document.getElementCount(); ++i) {
        const orvo::P<CGraphicElement> e = document.getElement(i);
        out << i << ": c(" << e->getCenter().x << "," << e->getCenter().y << ") s(" << e->getSize().width
            << "," << e->getSize().height << ") r" << e->getRotation() << " m" << e->getAttributeFlag(0)
            << e->getAttributeFlag(1) << " mod" << e->isModified() << " f" << e->getFlags() << " name '"
            << e->getName().utf8_str() << "' g";
        for (std::int32_t n : e->getGroups()) {
            out << n << ",";
        }
        if (const auto* picture = orvo::dynamicCast<CGraphicImage>(e.get())) {
            const CScaleMargins& m = picture->getScaleMargins();
            out << " margins " << m.left << "," << m.top << "," << m.right << "," << m.bottom;
            const wxBitmap* bitmap = picture->getBitmap();
            out << " bitmap " << (bitmap ? bitmap->GetWidth() : -1) << " file '"
                << picture->getFileName().GetFullPath().utf8_str() << "'";
        }
        if (const auto* words = orvo::dynamicCast<CGraphicText>(e.get())) {
            const wxRichTextBuffer* buffer = words->getRichTextBuffer();
            // A missing buffer prints as (none), which keeps it apart from a buffer with empty
            // text; clearing a text leaves it without a buffer.
            out << " text '" << (buffer ? buffer->GetText().utf8_str() : "(none)") << "'";
        }
        if (const auto* moving = orvo::dynamicCast<CGraphicAnimationImage>(e.get())) {
            out << " animation " << moving->getAnimation().get();
        }
        out << "\n";
    }
    return out.str();
}

// Five elements of several kinds: a rectangle, an image, a text, an
// animation and an image, in that drawing order.
struct Page {
    Page()
    {
        elements = {rectangle(10, 10), image(4), text("hello"), CGraphicAnimationImage::create(), image(6)};
        orvo::checkedCast<CGraphicAnimationImage>(elements[3].get())->setAnimation(CAnimation::create());
        // The text is in groups 7 and 9 and the last image in 9. The grouping tests count on 9
        // being the largest number in use and on the shared 9 being found in two elements.
        elements[2]->setGroups({7, 9});
        elements[4]->setGroups({9});
        for (const auto& element : elements) {
            document->addElement(element);
        }
    }

    // Turns indexes into addresses for comparison with order. They refer to the starting positions
    // in elements, not to current ones, so {0, 2, 4} after a delete names the three survivors. A
    // negative index means added, which is not in the document at the start.
    Order at(std::initializer_list<int> indexes) const
    {
        Order result;
        for (int i : indexes) {
            result.push_back(i < 0 ? added.get() : elements[std::size_t(i)].get());
        }
        return result;
    }

    // Adds the elements in the order of the indexes, which matters to operations such as front and
    // back. Returning the operation lets a case build and fill it in one expression.
    template <class Operation>
    orvo::P<Operation> with(orvo::P<Operation> operation, std::initializer_list<int> indexes)
    {
        for (int i : indexes) {
            operation->addElement(elements[std::size_t(i)].get());
        }
        return operation;
    }

    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    Elements elements;
    orvo::P<CGraphicElement> added = rectangle(70, 70);
};

// One row of the table test. build gets a fresh page and may still prepare it, since the starting
// state is recorded after it returns. The array behind after belongs to the table the row was
// written in, so a copy of a row must not outlive that table.
struct OperationCase {
    const char* title;
    std::function<orvo::P<COperation>(Page&)> build;
    // The drawing order after execute; -1 is the added element.
    std::initializer_list<int> after;
};

} // namespace

TEST(ElementOperations, EachRunsUndoesAndRedoesOnTheSameObjects)
{
    const wxBitmap newBitmap = solidBitmap(10, 10, 90);
    wxRichTextBuffer world;
    world.AddParagraph("world");
    const OperationCase cases[] = {
        {"new",
         [](Page& p) {
             auto op = makeOperationNewElement(p.document.get(), "Add Text");
             op->addElement(p.added.get());
             return op;
         },
         {0, 1, 2, 3, 4, -1}},
        {"delete",
         [](Page& p) {
             return p.with(makeOperationDeleteElement(p.document.get(), ""), {3, 1});
         },
         {0, 2, 4}},
        {"to front",
         [](Page& p) {
             // Each element goes to the end in turn: 0 gives 1, 2, 3, 4, 0, then 1 gives 2, 3, 4,
             // 0, 1.
             return p.with(makeOperationFrontBack(p.document.get(), "", true), {0, 1});
         },
         {2, 3, 4, 0, 1}},
        {"to back",
         [](Page& p) {
             // Each goes to the start in turn, which reverses the pair: 3 gives 3, 0, 1, 2, 4,
             // then 4 gives 4, 3, 0, 1, 2.
             return p.with(makeOperationFrontBack(p.document.get(), "", false), {3, 4});
         },
         {4, 3, 0, 1, 2}},
        {"move",
         [](Page& p) {
             auto op = p.with(makeOperationMove(p.document.get(), ""), {0, 2});
             op->setOffset(CDoublePoint(10, -5));
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"resize size",
         [](Page& p) {
             auto op = p.with(makeOperationResize(p.document.get(), "", COperationResize::kSize), {0});
             op->setDelta(5, 6);
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"resize rotated size",
         [](Page& p) {
             // Turned before the starting state is recorded, so undo must return to 90 degrees and
             // not to 0.
             p.elements[0]->setRotation(90);
             auto op = p.with(makeOperationResize(p.document.get(), "", COperationResize::kRotatedSize), {0});
             op->setDelta(5, 6);
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"rotate",
         [](Page& p) { return p.with(makeOperationRotate(p.document.get(), "", 90), {2}); },
         {0, 1, 2, 3, 4}},
        {"mirror",
         [](Page& p) {
             auto op = p.with(makeOperationMirror(p.document.get(), ""), {0});
             op->setMirror(0, true);
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"scale margins",
         [](Page& p) {
             auto op = p.with(makeOperationSetScaleMargins(p.document.get(), ""), {1, 4});
             op->setScaleMargins(CScaleMargins(1, 2, 3, 4));
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"group",
         [](Page& p) {
             return p.with(makeOperationGroupElements(p.document.get(), ""), {0, 1});
         },
         {0, 1, 2, 3, 4}},
        {"ungroup",
         [](Page& p) {
             auto op = p.with(makeOperationUngroupElements(p.document.get(), ""), {2, 4});
             // Removing 9 leaves the text in 7 and the image in no group.
             op->addGroup(9);
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"change animation",
         [](Page& p) {
             auto op = p.with(makeOperationChangeAnimation(p.document.get(), ""), {3});
             op->setAnimation(CAnimation::create().get());
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"set modified",
         [](Page& p) {
             return p.with(makeOperationSetModified(p.document.get(), "", true), {0, 1});
         },
         {0, 1, 2, 3, 4}},
        {"image change bitmap",
         [&newBitmap](Page& p) {
             auto op = p.with(makeOperationImageChangeBitmap(p.document.get(), ""), {1});
             // The operation does not read the old bitmap from the image; undo puts back what is
             // given here. The old names are left unset, which fits an image that was never given
             // a name.
             op->setOldBitmap(*orvo::checkedCast<CGraphicImage>(p.elements[1].get())->getBitmap());
             op->setNewBitmap(newBitmap);
             op->setNewName("photo");
             op->setNewFileName(wxFileName("/pictures/photo.png"));
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"assign",
         [](Page& p) {
             // source goes out of scope when the lambda returns, so the operation must keep what
             // it needs of it.
             auto source = rectangle(30, 40);
             source->setSize(7, 8);
             return p.with(makeOperationAssignElement(p.document.get(), "", source.get()), {0});
         },
         {0, 1, 2, 3, 4}},
        {"rich text",
         [&world](Page& p) {
             auto op = p.with(makeOperationSetRichTextBuffer(p.document.get(), ""), {2});
             op->setRichTextBuffer(world);
             return op;
         },
         {0, 1, 2, 3, 4}},
        {"clear",
         [](Page& p) {
             return p.with(makeOperationClearElement(p.document.get(), ""), {1, 2});
         },
         {0, 1, 2, 3, 4}},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.title);
        Page page;
        auto operation = c.build(page);
        const Order before = order(*page.document);
        const std::string original = state(*page.document);
        auto history = createOperationHistory();
        ASSERT_TRUE(history->add(operation.get()));
        EXPECT_EQ(order(*page.document), page.at(c.after));
        const std::string changed = state(*page.document);
        // Without this, an operation that changes nothing could pass the undo and redo checks
        // below.
        EXPECT_NE(changed, original) << "the operation changed something";
        history->undo();
        EXPECT_EQ(order(*page.document), before);
        EXPECT_EQ(state(*page.document), original);
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(order(*page.document), page.at(c.after));
        EXPECT_EQ(state(*page.document), changed);
        EXPECT_EQ(page.document->getUpdateDepth(), 0) << "every update bracket closed";
    }
}

TEST(ElementOperations, TypeCodesAndTheFrontFlag)
{
    auto document = CGraphicDocument::create();
    EXPECT_EQ(makeOperationNewElement(document.get(), "")->getType(), kOperationNewElement);
    EXPECT_EQ(makeOperationDeleteElement(document.get(), "")->getType(), kOperationDeleteElement);
    auto front = makeOperationFrontBack(document.get(), "", true);
    EXPECT_EQ(front->getType(), kOperationFrontBack);
    EXPECT_TRUE(front->isToFront());
    EXPECT_FALSE(makeOperationFrontBack(document.get(), "", false)->isToFront());
    EXPECT_EQ(makeOperationMove(document.get(), "")->getType(), kOperationPlain);
    EXPECT_EQ(makeOperationClearElement(document.get(), "Clear")->getName(), "Clear");
}

TEST(ElementOperations, OperationNamesKeepTheirKeys)
{
    const std::vector<OperationName>& names = getOperationNames();
    // Pins the size of the list, so adding or removing a name in getOperationNames needs a new
    // number here.
    EXPECT_EQ(names.size(), 36u);
    // Keys are lookup identifiers, so their exact spelling is pinned here, letter for letter; a
    // changed key would no longer match translations stored under this one.
    EXPECT_STREQ(operationname::kDelete.key, "graphics.CEditor.DelteElement");
    EXPECT_STREQ(operationname::kFitPlaceholder.key, "graphics.CEdit.PlaceholderFitToImage");
    for (const OperationName& name : names) {
        // Holds while no translation is in effect for these keys; localizing then gives the name's
        // own text.
        EXPECT_EQ(localizeOperationName(name), wxString(name.text)) << name.key;
    }
}

TEST(ElementOperations, DeleteRestoresPositionsWhateverTheListOrder)
{
    struct Case {
        std::vector<int> deleted;
    } cases[] = {{{1, 3}}, {{3, 1}}, {{0, 4, 2}}};
    // Deleting 1 first moves 3 down to position 2, while deleting 3 first leaves 1 where it is.
    // Undo has to reach the same order from both lists, and from the three-element list that takes
    // both ends.
    for (const Case& c : cases) {
        Page page;
        const Order before = order(*page.document);
        auto operation = makeOperationDeleteElement(page.document.get(), "Delete Element");
        for (int index : c.deleted) {
            operation->addElement(page.elements[std::size_t(index)].get());
        }
        ASSERT_TRUE(operation->execute());
        EXPECT_EQ(page.document->getElementCount(), 5 - std::int32_t(c.deleted.size()));
        operation->undo();
        EXPECT_EQ(order(*page.document), before) << "case with " << c.deleted.front() << " first";
        // A redo captures afresh and an undo restores again.
        ASSERT_TRUE(operation->execute());
        operation->undo();
        EXPECT_EQ(order(*page.document), before);
    }
}

TEST(ElementOperations, AnElementAddedTwiceComesBackOnce)
{
    Page page;
    auto operation = makeOperationDeleteElement(page.document.get(), "Clear Background");
    operation->addElement(page.elements[1].get());
    operation->addElement(page.elements[3].get());
    operation->addElement(page.elements[1].get());
    // The second entry for element 1 is refused by addElement. Were it kept, undo would have two
    // entries for one object and could insert it twice.
    EXPECT_EQ(operation->getElementCount(), 2);
    ASSERT_TRUE(operation->execute());
    operation->undo();
    EXPECT_EQ(order(*page.document), page.at({0, 1, 2, 3, 4}));
}

TEST(ElementOperations, FrontAndBackMoveInListOrderAndUndoRestores)
{
    auto document = CGraphicDocument::create();
    auto a = rectangle(0, 0);
    auto b = rectangle(1, 1);
    auto c = rectangle(2, 2);
    for (auto* e : {&a, &b, &c}) {
        document->addElement(*e);
    }
    const Order start{a.get(), b.get(), c.get()};
    struct Case {
        bool toFront;
        Order moved;
        Order expected;
    } cases[] = {
        {true, {a.get(), b.get()}, {c.get(), a.get(), b.get()}},
        {true, {b.get(), a.get()}, {c.get(), b.get(), a.get()}},
        {false, {b.get(), c.get()}, {c.get(), b.get(), a.get()}},
        {false, {c.get()}, {c.get(), a.get(), b.get()}},
    };
    // The cases share one document, so each undo must bring back a, b, c before the next case
    // starts.
    for (const Case& k : cases) {
        auto operation = makeOperationFrontBack(document.get(), "", k.toFront);
        // List order decides: moving b and then a to the front gives a, c, b and then c, b, a,
        // while a and then b gives c, a, b.
        for (CGraphicElement* e : k.moved) {
            operation->addElement(e);
        }
        ASSERT_TRUE(operation->execute());
        EXPECT_EQ(order(*document), k.expected);
        operation->undo();
        EXPECT_EQ(order(*document), start);
    }
}

TEST(ElementOperations, DeletingAPlayingAnimationStopsItFirst)
{
    auto document = CGraphicDocument::create();
    orvo::P<CGraphicAnimationImage> animation = CGraphicAnimationImage::create();
    animation->setAnimation(CAnimation::create());
    document->addElement(animation);
    animation->play();
    ASSERT_TRUE(animation->isPlaying());
    auto operation = makeOperationDeleteElement(document.get(), "Delete Element");
    operation->addElement(animation.get());
    ASSERT_TRUE(operation->execute());
    // Deletion must stop the animation, since the element outlives its removal and a running one
    // would play on outside a document.
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(document->getElementCount(), 0);
    operation->undo();
    EXPECT_EQ(document->getElement(0).get(), animation.get());
    // Undo puts the same object back but does not start it again; the playing state is not part of
    // what is restored.
    EXPECT_FALSE(animation->isPlaying());
}

TEST(ElementOperations, MoveAndResizeNeedElementsAndResizeModeTwoChangesNothing)
{
    Page page;
    auto history = createOperationHistory();
    // Without elements execute returns false, and add then stores nothing. The operation is a
    // temporary, alive until the end of the statement, and add holds its own reference meanwhile.
    EXPECT_FALSE(history->add(makeOperationMove(page.document.get(), "Move").get()));
    EXPECT_FALSE(history->add(makeOperationResize(page.document.get(), "", COperationResize::kSize).get()));
    EXPECT_EQ(history->getCount(), 0) << "neither is stored";

    const CDoublePoint centre = page.elements[0]->getCenter();
    auto move = page.with(makeOperationMove(page.document.get(), "Move"), {0});
    move->setOffset(CDoublePoint(10, -5));
    EXPECT_EQ(move->getOffset().x, 10);
    ASSERT_TRUE(history->add(move.get()));
    EXPECT_DOUBLE_EQ(page.elements[0]->getCenter().x, centre.x + 10);
    EXPECT_DOUBLE_EQ(page.elements[0]->getCenter().y, centre.y - 5);
    history->undo();
    // Compared with a tolerance, since adding an offset to a double and taking it away again need
    // not give back the exact bits.
    EXPECT_NEAR(page.elements[0]->getCenter().x, centre.x, 1e-9);
    EXPECT_NEAR(page.elements[0]->getCenter().y, centre.y, 1e-9);

    const std::string before = state(*page.document);
    // Mode 2 is accepted: execute returns true and the history stores an entry although no element
    // changes, so a caller cannot read a true result as a change.
    auto other = page.with(makeOperationResize(page.document.get(), "", 2), {0, 1});
    other->setDelta(5, 5);
    EXPECT_TRUE(history->add(other.get()));
    EXPECT_EQ(history->getUndoOperation(), other) << "stored";
    EXPECT_EQ(state(*page.document), before);
}

namespace {

// Keeps every rotation it is asked for.
class RotationProbe : public CGraphicRectangle {
public:
    void setRotation(double degrees) override
    {
        // Recorded before the base class brings the angle into its range, so a test sees the value
        // the operation passed and not the stored one.
        asked.push_back(degrees);
        CGraphicRectangle::setRotation(degrees);
    }
    std::vector<double> asked;
};

} // namespace

TEST(ElementOperations, RotateAsksForTheSumAndUndoForTheDifference)
{
    auto document = CGraphicDocument::create();
    auto probe = orvo::createObject<RotationProbe>();
    // Starting at 300 makes the sum pass a full turn: 300 + 90 is asked as 390 and stored as 30.
    // Undo takes 90 from the current 30 and asks for -60, so it works from the present rotation
    // and not from a saved one.
    probe->setRotation(300);
    document->addElement(probe);
    auto operation = makeOperationRotate(document.get(), "", 90);
    operation->addElement(probe.get());
    ASSERT_TRUE(operation->execute());
    EXPECT_EQ(probe->asked.back(), 390);
    EXPECT_EQ(probe->getRotation(), 30);
    operation->undo();
    EXPECT_EQ(probe->asked.back(), -60);
    EXPECT_TRUE(makeOperationRotate(document.get(), "", 90)->execute()) << "true without elements";
}

TEST(ElementOperations, MirrorSetsTheStatedAxesAndUndoSetsTheOpposite)
{
    Page page;
    CGraphicElement* plain = page.elements[0].get();
    CGraphicElement* mirrored = page.elements[2].get();
    mirrored->setAttributeFlag(0, true);
    mirrored->setAttributeFlag(1, true);
    auto operation = page.with(makeOperationMirror(page.document.get(), ""), {0, 2});
    // -1 marks an axis that setMirror has not stated; execute and undo leave such an axis alone.
    EXPECT_EQ(operation->getMirrorState(1), -1);
    operation->setMirror(0, true);
    ASSERT_TRUE(operation->execute());
    EXPECT_TRUE(plain->getAttributeFlag(0));
    EXPECT_FALSE(plain->getAttributeFlag(1)) << "mirror-y left alone";
    EXPECT_TRUE(mirrored->getAttributeFlag(1));
    // Axis 0 was stated as true, so undo sets it to false on both elements, including the one that
    // had it set before execute.
    operation->undo();
    EXPECT_FALSE(plain->getAttributeFlag(0));
    EXPECT_FALSE(mirrored->getAttributeFlag(0)) << "the state before is not captured";
    EXPECT_TRUE(mirrored->getAttributeFlag(1));
}

TEST(ElementOperations, GroupTakesOneMoreThanTheLargestNumberInUse)
{
    Page page; // groups in use: 7 and 9
    // 3 is below the 9 used elsewhere on the page, so the next number is 10. The search thus
    // covers the whole document and not just the two elements being grouped.
    page.elements[0]->setGroups({3});
    auto group = page.with(makeOperationGroupElements(page.document.get(), "Group Elements"), {0, 1});
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(group.get()));
    EXPECT_EQ(group->getGroup(), 10);
    EXPECT_EQ(page.elements[0]->getGroups(), (std::vector<std::int32_t>{3, 10}));
    EXPECT_EQ(page.elements[1]->getGroups(), (std::vector<std::int32_t>{10}));
    history->undo();
    EXPECT_EQ(page.elements[0]->getGroups(), (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(page.elements[1]->getGroups().empty());

    // 10 taken in the meantime: the redo takes another number.
    page.elements[3]->setGroups({10});
    ASSERT_TRUE(history->redo());
    // With 10 now in use the number is worked out again as 11, so getGroup answers for the latest
    // execute and its value must not be kept across a redo.
    EXPECT_EQ(group->getGroup(), 11);
    EXPECT_TRUE(page.elements[1]->isInGroup(11));

    // An empty document starts at 1; two groupings never collide.
    auto empty = CGraphicDocument::create();
    auto a = rectangle(0, 0);
    auto b = rectangle(1, 1);
    empty->addElement(a);
    empty->addElement(b);
    auto first = makeOperationGroupElements(empty.get(), "");
    first->addElement(a.get());
    auto second = makeOperationGroupElements(empty.get(), "");
    second->addElement(b.get());
    // The number is taken at execute, not when the operation is made: both exist before either
    // runs, yet the second finds 1 in use and takes 2.
    ASSERT_TRUE(first->execute());
    ASSERT_TRUE(second->execute());
    EXPECT_EQ(first->getGroup(), 1);
    EXPECT_EQ(second->getGroup(), 2);
}

TEST(ElementOperations, UngroupRemovesEveryListedNumberAndUndoRestoresTheLists)
{
    Page page; // element 2 in 7 and 9, element 4 in 9
    // Element 4 is now in 9 and 12, and 12 is not listed for removal, so it must survive. Element
    // 0 is in no group and shows that an element without a listed number is accepted.
    page.elements[4]->addToGroup(12);
    auto operation =
        page.with(makeOperationUngroupElements(page.document.get(), "Ungroup Elements"), {2, 4, 0});
    operation->addGroup(7);
    operation->addGroup(9);
    ASSERT_TRUE(operation->execute());
    EXPECT_TRUE(page.elements[2]->getGroups().empty());
    EXPECT_EQ(page.elements[4]->getGroups(), (std::vector<std::int32_t>{12}));
    operation->undo();
    EXPECT_EQ(page.elements[2]->getGroups(), (std::vector<std::int32_t>{7, 9}));
    // The comparison includes the order, so 9 must return to its place before 12; adding it back
    // at the end would give 12, 9.
    EXPECT_EQ(page.elements[4]->getGroups(), (std::vector<std::int32_t>{9, 12}));
    EXPECT_TRUE(page.elements[0]->getGroups().empty());
}

TEST(ElementOperations, AssignKeepsTheFlagWordOfUndoTimeAndMarksModified)
{
    Page page;
    CGraphicElement* target = page.elements[0].get();
    target->setFlags(target->getFlags() | CGraphicBase::kFlagSelected);
    const CDoubleSize size = target->getSize();
    auto source = rectangle(0, 0);
    source->setSize(7, 8);
    auto operation = makeOperationAssignElement(page.document.get(), "", source.get());
    operation->addElement(target);
    ASSERT_TRUE(operation->execute());
    EXPECT_EQ(target->getSize().width, 7);
    EXPECT_TRUE(target->isModified());

    // Selected at undo time too, and a new bit set since: both stay.
    target->setFlags(target->getFlags() | CGraphicBase::kFlagSelected | CGraphicBase::kFlagBit3);
    const std::uint32_t flags = target->getFlags();
    // Undo restores the size from the backup but takes the flag word from the element as it is
    // now, so bits set after execute are kept.
    operation->undo();
    EXPECT_EQ(target->getSize().width, size.width);
    EXPECT_EQ(target->getFlags(), flags);

    // The backup was taken without the selected mark: an element that is
    // no longer selected at undo time is not selected by the undo.
    ASSERT_TRUE(operation->execute());
    target->setFlags(target->getFlags() & ~CGraphicBase::kFlagSelected);
    operation->undo();
    EXPECT_FALSE(target->hasFlagBit1());
    EXPECT_FALSE(makeOperationAssignElement(page.document.get(), "", nullptr)->execute()) << "no source";
}

// Tags and template ids are changed outside the history: restoring a
// backup must not take them back.
TEST(ElementOperations, AssignAndClearKeepTagsAndTemplateIdsOfTheirTime)
{
    Page page;
    CGraphicElement* target = page.elements[2].get();
    auto source = page.elements[2]->clone();
    source->copyFrom(target);
    auto assign = page.with(makeOperationAssignElement(page.document.get(), "", source.get()), {2});
    auto clear = page.with(makeOperationClearElement(page.document.get(), ""), {2});
    for (COperationElement* operation :
         std::initializer_list<COperationElement*>{assign.get(), clear.get()}) {
        ASSERT_TRUE(operation->execute());
        // Set between execute and undo, so the backup holds the older values; the undo has to skip
        // these fields.
        target->setContentId("photo");
        target->setTextId("name");
        target->setContentIndex(3);
        target->addTag("acquired");
        operation->undo();
        EXPECT_EQ(target->getContentId(), "photo");
        EXPECT_EQ(target->getTextId(), "name");
        EXPECT_EQ(target->getContentIndex(), 3);
        EXPECT_TRUE(target->hasTag("acquired"));
        // Taken back so that the second operation's backup does not already hold the tag and the
        // content id.
        target->removeTag("acquired");
        target->setContentId("");
    }
}

TEST(ElementOperations, ClearTakesFreshBackupsAtEveryExecute)
{
    Page page;
    auto* words = orvo::checkedCast<CGraphicText>(page.elements[2].get());
    auto operation = page.with(makeOperationClearElement(page.document.get(), "Clear"), {2});
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(operation.get()));
    EXPECT_EQ(words->getRichTextBuffer(), nullptr);
    history->undo();
    EXPECT_EQ(words->getRichTextBuffer()->GetText(), "hello");

    // Changed outside the history, between undo and redo. The redo must back up this text; a
    // backup kept from the first execute would bring back hello.
    words->setText("changed", false);
    ASSERT_TRUE(history->redo());
    history->undo();
    EXPECT_EQ(words->getRichTextBuffer()->GetText(), "changed") << "the redo's backup";
}

TEST(ElementOperations, RichTextOnlyTheFirstTextAndItsBufferOfTheFirstExecute)
{
    wxRichTextBuffer world;
    world.AddParagraph("world");
    Page page;
    orvo::P<CGraphicElement> bare = CGraphicText::create();
    auto* words = orvo::checkedCast<CGraphicText>(bare.get());
    ASSERT_EQ(words->getRichTextBuffer(), nullptr);
    auto operation = makeOperationSetRichTextBuffer(page.document.get(), "Change Text");
    EXPECT_FALSE(operation->execute()) << "no elements";
    operation->addElement(bare.get());
    EXPECT_FALSE(operation->execute()) << "no buffer";
    operation->setRichTextBuffer(world);
    // The second element is listed but ignored by execute; a caller that wants to change several
    // texts needs an operation for each.
    operation->addElement(page.elements[2].get());
    ASSERT_TRUE(operation->execute());
    EXPECT_EQ(words->getRichTextBuffer()->GetText(), "world");
    EXPECT_EQ(orvo::checkedCast<CGraphicText>(page.elements[2].get())->getRichTextBuffer()->GetText(),
              "hello")
        << "only the first element";
    operation->undo();
    EXPECT_EQ(words->getRichTextBuffer(), nullptr) << "a text without a buffer is emptied";

    // A text with a buffer gets that buffer back, even after several runs.
    auto again = page.with(makeOperationSetRichTextBuffer(page.document.get(), ""), {2});
    again->setRichTextBuffer(world);
    auto* hello = orvo::checkedCast<CGraphicText>(page.elements[2].get());
    ASSERT_TRUE(again->execute());
    again->undo();
    ASSERT_TRUE(again->execute());
    again->undo();
    EXPECT_EQ(hello->getRichTextBuffer()->GetText(), "hello");

    auto wrong = page.with(makeOperationSetRichTextBuffer(page.document.get(), ""), {1});
    wrong->setRichTextBuffer(world);
    EXPECT_THROW(wrong->execute(), orvo::CCastError);
}

TEST(ElementOperations, ImageChangeBitmapWithoutAnOldBitmapEmptiesTheImage)
{
    Page page;
    auto* picture = orvo::checkedCast<CGraphicImage>(page.elements[1].get());
    picture->setName("before");
    auto operation = page.with(makeOperationImageChangeBitmap(page.document.get(), "Change Image"), {1});
    EXPECT_FALSE(operation->execute()) << "no new bitmap";
    operation->setNewBitmap(solidBitmap(12, 12, 10));
    operation->setNewName("after");
    // Undo takes the old name from here, not from the image. No old bitmap is given, so the same
    // undo leaves the image without one.
    operation->setOldName("before");
    ASSERT_TRUE(operation->execute());
    EXPECT_EQ(picture->getBitmap()->GetWidth(), 12);
    EXPECT_EQ(picture->getName(), "after");
    // The new bitmap is the only one there is to count: 12 by 12 pixels at 4 bytes make 576.
    EXPECT_EQ(operation->getBitmapBytes(), 12u * 12 * 4);
    operation->undo();
    EXPECT_EQ(picture->getBitmap(), nullptr);
    EXPECT_EQ(picture->getName(), "before");
}

TEST(ElementOperations, AnElementOfTheWrongKindThrowsWithTheEarlierOnesPutBack)
{
    Page page; // 1 and 4 images, 2 a text, 3 an animation
    auto* first = orvo::checkedCast<CGraphicImage>(page.elements[1].get());
    auto* last = orvo::checkedCast<CGraphicImage>(page.elements[4].get());
    // Nonzero margins make the rollback visible: 9 can only come from restoring, while 1 would be
    // the new value and 0 the starting one.
    first->setScaleMargins(CScaleMargins(9, 9, 9, 9));
    const std::string before = state(*page.document);

    auto margins =
        page.with(makeOperationSetScaleMargins(page.document.get(), "Change scale margins"), {1, 2, 4});
    margins->setScaleMargins(CScaleMargins(1, 2, 3, 4));
    auto history = createOperationHistory();
    // Image 1 is changed first, then the cast of text 2 throws, and image 4 is not reached. The
    // exception passes through add, which stores an entry only after execute returns true.
    EXPECT_THROW(history->add(margins.get()), orvo::CCastError);
    EXPECT_EQ(first->getScaleMargins().left, 9) << "the image before the text is back as it was";
    EXPECT_EQ(last->getScaleMargins().left, 0) << "the image after it never changed";
    EXPECT_EQ(history->getCount(), 0);

    auto animation = page.with(makeOperationChangeAnimation(page.document.get(), ""), {3, 4});
    // With no animation to set, element 3 would lose its own before image 4 fails the cast, so its
    // animation has to be put back.
    animation->setAnimation(nullptr);
    EXPECT_THROW(animation->execute(), orvo::CCastError);

    auto bitmap = page.with(makeOperationImageChangeBitmap(page.document.get(), ""), {4, 0});
    bitmap->setNewBitmap(solidBitmap(3, 3, 1));
    // Image 4 comes before the rectangle and is changed first; the old bitmap is what the rollback
    // puts back.
    bitmap->setOldBitmap(*last->getBitmap());
    bitmap->setNewName("new");
    EXPECT_THROW(bitmap->execute(), orvo::CCastError);
    EXPECT_EQ(page.elements[0]->getName(), "") << "the rectangle keeps its name";
    // One comparison at the end covers all three failures, since each must leave the page exactly
    // as it started.
    EXPECT_EQ(state(*page.document), before);
    EXPECT_EQ(page.document->getUpdateDepth(), 0);
}
